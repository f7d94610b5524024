#!/bin/sh
# fontgen still draws the committed fonts and preview pictures, byte for byte:
# the resources are its output, so a change to the glyphs must come with them.
# Usage: fontgen_reproduces.sh FONTGEN SOURCE_ROOT
set -e
fontgen="$1"
resources="$2/resources/pages"
out=$(mktemp -d "${TMPDIR:-/tmp}/fontgen.XXXXXX")
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen
"$fontgen" font "$out/qor_osd.mcm"
"$fontgen" font "$out/qor_osd_large_bold.mcm" --large-bold
"$fontgen" previews "$resources/Chars/qor_osd.mcm" "$out/images"
status=0
for font in qor_osd.mcm qor_osd_large_bold.mcm; do
    cmp "$out/$font" "$resources/Chars/$font" || status=1
done
for picture in "$resources"/images/*.png; do
    cmp "$out/images/$(basename "$picture")" "$picture" || status=1
done
[ $status = 0 ] && echo "fontgen reproduces the bundled fonts and the preview pictures"
exit $status
