#!/bin/sh
# Takes doc/screenshot.png: overlaydesk under Xvfb, connected to the simulated module.
# Usage: tools/screenshot.sh [build-dir] [output.png]
BUILD="${1:-build}"
OUT="${2:-doc/screenshot.png}"
rm -f "$OUT"
xvfb-run -a -s "-screen 0 850x600x24" sh -c "
    tools/demo.sh '$BUILD' & demo=\$!
    sleep 3
    # Connect button of the tool bar (the window sits at the screen's origin: no window manager).
    xdotool mousemove 803 74 click 1
    sleep 2
    import -window root -crop 850x600+0+0 '$OUT'
    kill \$demo 2>/dev/null
    wait \$demo || true
"
[ -s "$OUT" ] && echo "wrote $OUT"
