#!/bin/sh
# Takes doc/info-installed.png: the Info page of the INSTALLED overlaydesk
# (after `apt install ./build/overlaydesk_*.deb`), under Xvfb, connected to the
# installed simulator. Its own user folders and temporary folder, so neither a
# running copy nor the user's settings play a part.
# Usage: tools/screenshot-installed.sh [output.png]
OUT="${1:-doc/info-installed.png}"
[ -x /usr/bin/overlaydesk ] && [ -x /usr/bin/osdsim ] || { echo "install the package first" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/qor-shot.XXXXXX")"
mkdir -p "$work/ports" "$work/config" "$work/data" "$work/tmp"
rm -f "$OUT"
QOR_COM_DIR="$work/ports" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp" \
xvfb-run -a -s "-screen 0 850x600x24" sh -c "
    /usr/bin/osdsim --port 1 --firmware 12 >/dev/null & sim=\$!
    sleep 0.5
    /usr/bin/overlaydesk --connect COM1 & app=\$!
    sleep 2.5
    # The Info page's icon in the tool bar (the window sits at the screen's origin: no window manager).
    xdotool mousemove 108 70 click 1
    sleep 2
    import -window root -crop 850x600+0+0 '$OUT'
    kill \$app \$sim 2>/dev/null
    wait \$app \$sim 2>/dev/null || true
"
rm -rf "$work"
[ -s "$OUT" ] && echo "wrote $OUT"
