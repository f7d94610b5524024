#!/bin/sh
# Redraws the shipped OSD font and the preview pictures made from it.
# Usage: resources/pages/regenerate.sh <build-dir>   (after building the fontgen target)
set -e
here="$(cd "$(dirname "$0")" && pwd)"
fontgen="${1:-build}/tools/fontgen/fontgen"
export QT_QPA_PLATFORM=offscreen
"$fontgen" font "$here/Chars/qor_osd.mcm"
"$fontgen" previews "$here/Chars/qor_osd.mcm" "$here/images"
