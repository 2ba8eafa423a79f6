#!/usr/bin/env bash
# Makes the pictures of the help pages, headless, on the example form:
#   bash scripts/help-pictures.sh [FOLDER]
# Every picture goes to FOLDER (default $VELMORA_BUILD_DIR/help-pictures, the
# build folder being build/ unless set); those a help page shows
# (data/help*.html) are copied into data/ as well. Builds the test support
# if needed (configure with -DVELMORA_TESTS=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VELMORA_BUILD_DIR:-build}
OUT=${1:-$BUILD_DIR/help-pictures}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  VELMORA_BUILD_DIR=$BUILD_DIR bash scripts/build.sh -DVELMORA_TESTS=ON
fi
cmake --build "$BUILD_DIR" --target help_pictures --parallel "$(nproc)"
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
VELMORA_PICTURES=$OUT QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$BUILD_DIR/bin/help_pictures"
# The pictures the help pages name, as they name them.
for name in $(grep -ho 'src="[^"/]*\.png"' data/help*.html | sed 's/^src="//; s/"$//' | sort -u); do
  if [ -f "$OUT/$name" ]; then
    cp "$OUT/$name" "data/$name"
    echo "data/$name"
  fi
done
echo "all pictures in $OUT"
