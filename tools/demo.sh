#!/bin/sh
# The demo: the whole suite offline, no hardware and no network needed.
# Usage: tools/demo.sh [build-dir]
#
# Brings up, all on 127.0.0.1 and in one temporary folder:
# - the simulated OSD module (application and bootloader) on a pseudo-terminal,
#   published as COM1 in a port folder (overlaydesk lists exactly its ports);
# - an update server (Python's http.server) whose description announces
#   firmware 1.30, newer than the module's 1.20, with release notes, its size
#   and its sha256; the firmware file beside it is made by the simulator for
#   itself, so once flashed the module reports 1.30;
# - a feedback server (pyftpdlib) with voxbox's account and UserFeedback/VARORA/;
# then runs overlaydesk with QOR_UPDATE_URL and QOR_FEEDBACK_URL naming the two
# servers. overlaydesk and voxbox keep their settings (port, language, font) in
# sys.ini beside the programs, as on any run from the build tree: the demo reads
# and changes the same file as every other run from this build folder.
# Everything it started stops when overlaydesk exits, on Ctrl-C or SIGTERM,
# and when the script is killed outright (the simulator and the servers watch
# it). QOR_DEMO_NO_DESK=1 brings up the rest without overlaydesk and waits
# for a signal.
set -eu
BUILD="${1:-build}"
BIN="$(cd "$BUILD/bin" && pwd)"
TOOLS="$(cd "$(dirname "$0")" && pwd)"
PYTHON=/usr/bin/python3   # Debian's, which has pyftpdlib

# voxbox's compiled-in account (voxbox/feedbackserver.cpp).
FTP_USER=qorvoxbox1
FTP_PASSWORD=Vb7qR2xK9mTz
MODULE_VERSION=12    # tenths: the simulator starts at 1.20
OFFERED_VERSION=13   # tenths: the update server offers 1.30
FIRMWARE_NAME=qor_osd_130.osdf

WORK="$(mktemp -d "${TMPDIR:-/tmp}/qor-demo.XXXXXX")"
QOR_COM_DIR="$WORK/ports"
UPDATE_ROOT="$WORK/update"
FIRMWARE_DIR="$UPDATE_ROOT/VORLANE/QOR_OSD/FirmwareUpdate"
FEEDBACK_ROOT="$WORK/feedback"
DESK_DIR="$WORK/overlaydesk"
mkdir -p "$QOR_COM_DIR" "$FIRMWARE_DIR" "$FEEDBACK_ROOT" "$DESK_DIR"
# As /proc/PID/cwd names it: resolved, whatever TMPDIR looks like.
DESK_DIR_RESOLVED="$(cd "$DESK_DIR" && pwd -P)"
export QOR_COM_DIR

PIDS=""
cleanup() {
    status=$?
    trap - EXIT INT TERM
    for pid in $PIDS; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $PIDS; do
        wait "$pid" 2>/dev/null || true
    done
    # voxbox, which overlaydesk starts detached, runs in overlaydesk's folder.
    for proc in /proc/[0-9]*; do
        if [ "${proc#/proc/}" != $$ ] && [ "$(cat "$proc/comm" 2>/dev/null)" = voxbox ] \
            && [ "$(readlink "$proc/cwd" 2>/dev/null)" = "$DESK_DIR_RESOLVED" ]; then
            kill "${proc#/proc/}" 2>/dev/null || true
        fi
    done
    # Kept when something failed (its logs tell why), or when it holds
    # feedback or downloads someone may want to look at.
    if [ $status -ne 0 ] && [ $status -ne 130 ] && [ $status -ne 143 ]; then
        rm -rf "$QOR_COM_DIR"
        echo "demo: kept $WORK (logs)" >&2
    elif [ -n "$(find "$FEEDBACK_ROOT/UserFeedback/VARORA" "$DESK_DIR" -mindepth 1 -print -quit 2>/dev/null)" ]; then
        rm -rf "$QOR_COM_DIR"
        echo "demo: kept $WORK (feedback and downloads)" >&2
    else
        rm -rf "$WORK"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits (at most ~10 s) for a file to appear; fails the demo otherwise.
await_file() {
    tries=0
    while [ ! -s "$1" ] && [ $tries -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    if [ ! -s "$1" ]; then
        echo "demo: $2 did not start (see $WORK/*.log)" >&2
        exit 1
    fi
}

# The firmware file and a description that announces it.
"$BIN/osdsim" --make-firmware "$OFFERED_VERSION" "$FIRMWARE_DIR/$FIRMWARE_NAME"
SIZE="$(wc -c < "$FIRMWARE_DIR/$FIRMWARE_NAME" | tr -d ' ')"
SHA256="$(sha256sum "$FIRMWARE_DIR/$FIRMWARE_NAME" | cut -d' ' -f1)"
cat > "$FIRMWARE_DIR/QOR_OSD_updateConfig.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<config name="qor-osd" version="${OFFERED_VERSION}0">
  <files>
    <file name="$FIRMWARE_NAME" size="$SIZE" sha256="$SHA256"/>
  </files>
  <update>
    <item content="Firmware 1.30 for the simulated module: a demo file made by osdsim, it runs on nothing else."/>
    <item content="Once flashed, the simulated module reports version 1.30 and the check finds no newer firmware."/>
    <item content="Served from a local folder by tools/demo.sh: no network needed."/>
  </update>
</config>
EOF

# --exit-with-parent: killed outright, this script runs no clean-up; the
# simulator then ends by itself and removes its port, as the servers do.
"$BIN/osdsim" --port 1 --firmware "$MODULE_VERSION" --screen 1 --voltage 11.1 --sats 6 \
    --distance 2000 --height-max 500 --height-min 10 --exit-with-parent > "$WORK/osdsim.log" 2>&1 &
PIDS="$PIDS $!"
"$PYTHON" "$TOOLS/demoservers/updateserver.py" "$UPDATE_ROOT" "$WORK/update.port" \
    > "$WORK/update.log" 2>&1 &
PIDS="$PIDS $!"
"$PYTHON" "$TOOLS/demoservers/feedbackserver.py" "$FEEDBACK_ROOT" "$FTP_USER" "$FTP_PASSWORD" \
    "$WORK/feedback.port" > "$WORK/feedback.log" 2>&1 &
PIDS="$PIDS $!"

tries=0
while [ ! -e "$QOR_COM_DIR/COM1" ] && [ $tries -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
if [ ! -e "$QOR_COM_DIR/COM1" ]; then
    echo "demo: the simulator did not publish COM1 (see $WORK/osdsim.log)" >&2
    exit 1
fi
await_file "$WORK/update.port" "the update server"
await_file "$WORK/feedback.port" "the feedback server"

QOR_UPDATE_URL="http://127.0.0.1:$(cat "$WORK/update.port")/"
QOR_FEEDBACK_URL="ftp://$FTP_USER:$FTP_PASSWORD@127.0.0.1:$(cat "$WORK/feedback.port")"
export QOR_UPDATE_URL QOR_FEEDBACK_URL

cat <<EOF
demo: simulated module  COM1 -> $(readlink "$QOR_COM_DIR/COM1"), firmware 1.20
demo: update server     $QOR_UPDATE_URL offers 1.30
demo:   serves          $UPDATE_ROOT
demo: feedback server   ftp://127.0.0.1:$(cat "$WORK/feedback.port") (user $FTP_USER)
demo:   submissions in  $FEEDBACK_ROOT/UserFeedback/VARORA
demo: overlaydesk runs in $DESK_DIR (downloads go to firmware/ there)
demo: settings kept in  $BIN/sys.ini (as on any run from this build)
demo: server logs in    $WORK
EOF

if [ "${QOR_DEMO_NO_DESK:-}" = 1 ]; then
    echo "demo: ready; Ctrl-C ends it"
    while :; do sleep 1; done
fi

# In the background and waited for, so that a signal to this script is acted
# on at once and ends overlaydesk with the rest.
cd "$DESK_DIR"
"$BIN/overlaydesk" &
DESK=$!
PIDS="$DESK $PIDS"
status=0
wait "$DESK" || status=$?
exit $status
