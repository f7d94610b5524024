#!/bin/sh
# Redraws the shipped OSD fonts and the preview pictures made from the default one.
# Usage: resources/pages/regenerate.sh <build-dir>   (after building the fontgen target)
set -e
here="$(cd "$(dirname "$0")" && pwd)"
fontgen="${1:-build}/tools/fontgen/fontgen"
export QT_QPA_PLATFORM=offscreen
"$fontgen" font "$here/Chars/qor_osd.mcm"
"$fontgen" font "$here/Chars/qor_osd_large_bold.mcm" --large-bold
"$fontgen" previews "$here/Chars/qor_osd.mcm" "$here/images"
