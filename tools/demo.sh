#!/bin/sh
# Starts overlaydesk from the build tree. Usage: tools/demo.sh [build-dir]
BUILD="${1:-build}"
exec "$BUILD/bin/overlaydesk"
