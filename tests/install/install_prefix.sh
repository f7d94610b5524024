#!/bin/sh
# `cmake --install` under a prefix of its own, and the programs run from there:
# they load their library relative to themselves, take the project's version,
# find their translations in <prefix>/share/overlaydesk (the status bar says
# "Connected" in Chinese against the installed simulator) and leave nothing
# beside themselves.
# Usage: install_prefix.sh BUILD-DIR VERSION
set -eu
BUILD="$1"
VERSION="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/qor-prefix.XXXXXX")"
sim=""
app=""
cleanup() {
    for pid in $app $sim; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install_prefix: $*" >&2; exit 1; }

prefix="$work/opt/qor"
cmake --install "$BUILD" --prefix "$prefix" >/dev/null
for program in overlaydesk voxbox qorflash qorfont osdsim; do
    [ -x "$prefix/bin/$program" ] || fail "$program is not in $prefix/bin"
done
[ "$(env -u LD_LIBRARY_PATH "$prefix/bin/overlaydesk" --version)" = "overlaydesk $VERSION" ] || fail "overlaydesk --version"
[ "$("$prefix/bin/voxbox" --version)" = "voxbox $VERSION" ] || fail "voxbox --version"
"$prefix/bin/qorflash" --help >/dev/null || fail "qorflash --help"

mkdir -p "$work/ports" "$work/config/overlaydesk" "$work/data" "$work/tmp"
export QOR_COM_DIR="$work/ports" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp"
printf '[System]\nlang=1\n' > "$XDG_CONFIG_HOME/overlaydesk/sys.ini"
"$prefix/bin/osdsim" --port 2 >/dev/null &
sim=$!
tries=0
until [ -e "$QOR_COM_DIR/COM2" ]; do
    [ $tries -lt 300 ] || fail "the simulator did not publish COM2"
    sleep 0.1
    tries=$((tries + 1))
done
: > "$work/overlaydesk.log"
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qor.status.info=true" \
    "$prefix/bin/overlaydesk" --connect COM2 2>"$work/overlaydesk.log" &
app=$!
tries=0
until grep -q "qor.status: 已连接\$" "$work/overlaydesk.log"; do
    if [ $tries -ge 300 ] || ! kill -0 "$app" 2>/dev/null; then
        cat "$work/overlaydesk.log" >&2
        fail "overlaydesk under $prefix did not show 已连接 (Connected, from its Chinese translation)"
    fi
    sleep 0.1
    tries=$((tries + 1))
done
[ -z "$(ls "$prefix/bin" | grep -v -x -e overlaydesk -e voxbox -e qorflash -e qorfont -e osdsim)" ] || fail "files beside the programs: $(ls "$prefix/bin")"
echo "install_prefix: $prefix runs"
