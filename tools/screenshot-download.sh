#!/bin/sh
# Takes doc/download-dialog.png: the firmware download dialog under Xvfb, with
# the release notes the demo's update server offers (tools/demo.sh).
# Usage: tools/screenshot-download.sh [build-dir] [output.png]
BUILD="${1:-build}"
OUT="${2:-doc/download-dialog.png}"
rm -f "$OUT"
xvfb-run -a -s "-screen 0 850x600x24" sh -c "
    tools/demo.sh '$BUILD' > /dev/null & demo=\$!
    sleep 3
    # No window manager: the main window sits at the screen's origin.
    xdotool mousemove 803 74 click 1     # Connect
    sleep 2
    xdotool mousemove 108 70 click 1     # the Info page
    sleep 2
    xdotool mousemove 747 226 click 1    # New firmware available!
    sleep 2
    dialog=\$(xdotool search --name '^Bootflash\$' | head -n 1)
    [ -n \"\$dialog\" ] && import -window \"\$dialog\" '$OUT'
    kill \$demo 2>/dev/null
    wait \$demo || true
"
[ -s "$OUT" ] && echo "wrote $OUT"
