#!/bin/sh
# Installs every Debian package the build, the tests, the demo, the benchmarks,
# the sanitizer and fuzz runs (clang 16 with its runtimes, lld, llvm-symbolizer)
# and the Debian package with its checks (lintian, desktop-file-utils, appstream) need.
# Idempotent: when everything is present it only checks and returns.
set -e
PACKAGES="cmake g++ make pkg-config qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-l10n-tools \
libcurl4-openssl-dev zlib1g-dev libarchive-dev curl xvfb xauth fonts-dejavu-core python3 python3-pyftpdlib fonts-wqy-microhei \
fonts-liberation clang-16 libclang-rt-16-dev lld-16 llvm-16 \
dpkg-dev file lintian desktop-file-utils appstream"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -z "$missing" ]; then
    echo "setup: all packages present"
    exit 0
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "setup: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
