#!/bin/sh
# Takes doc/fontdialog.png: overlaydesk under Xvfb, connected to the simulated
# module, with its "Fonts..." window open and the pointer on a character.
# Usage: tools/fontscreenshot.sh [build-dir] [output.png]
BUILD="${1:-build}"
OUT="${2:-doc/fontdialog.png}"
rm -f "$OUT"
xvfb-run -a -s "-screen 0 1280x800x24" sh -c "
    tools/demo.sh '$BUILD' & demo=\$!
    sleep 3
    # Connect, then Fonts... (the window sits at the screen's origin: no window manager).
    xdotool mousemove 803 74 click 1
    sleep 2
    xdotool mousemove 703 478 click 1
    sleep 1.5
    dialog=\$(xdotool search --name '^Fonts\$' | head -1)
    eval \$(xdotool getwindowgeometry --shell \$dialog)
    # The pointer on character 0x41 of the grid, which sits at the dialog's right.
    xdotool mousemove \$((X + WIDTH - 401 - 11 + 1 * 25 + 12)) \$((Y + 11 + 4 * 37 + 18))
    sleep 2
    import -window root -crop \${WIDTH}x\${HEIGHT}+\$X+\$Y '$OUT'
    kill \$demo 2>/dev/null
    wait \$demo || true
"
[ -s "$OUT" ] && echo "wrote $OUT"
