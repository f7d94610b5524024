#!/bin/sh
# The demo: overlaydesk against the simulated OSD module, no hardware needed.
# Usage: tools/demo.sh [build-dir]
# The simulator publishes its pseudo-terminal as COM1 in a temporary port
# folder; overlaydesk lists exactly the ports of that folder.
set -eu
BUILD="${1:-build}"
BIN="$(cd "$BUILD/bin" && pwd)"

QOR_COM_DIR="$(mktemp -d "${TMPDIR:-/tmp}/qor-ports.XXXXXX")"
export QOR_COM_DIR

"$BIN/osdsim" --port 1 --firmware 12 --screen 1 --voltage 11.1 --sats 6 \
    --distance 2000 --height-max 500 --height-min 10 &
SIM=$!

cleanup() {
    kill "$SIM" 2>/dev/null || true
    wait "$SIM" 2>/dev/null || true
    rm -rf "$QOR_COM_DIR"
}
trap cleanup EXIT INT TERM

# Wait (at most ~5 s) for the simulator to publish its port.
tries=0
while [ ! -e "$QOR_COM_DIR/COM1" ] && [ $tries -lt 50 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
if [ ! -e "$QOR_COM_DIR/COM1" ]; then
    echo "demo: the simulator did not publish COM1" >&2
    exit 1
fi

status=0
"$BIN/overlaydesk" || status=$?
exit $status
