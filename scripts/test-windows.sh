#!/usr/bin/env bash
# Cross-builds the Windows printing backend, the plain printing code and
# their tests with mingw-w64 into $VELMORA_BUILD_DIR/windows, and runs them
# under wine through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VELMORA_BUILD_DIR:-build}/windows
cmake -S tests/windows -B "$BUILD_DIR" -G Ninja --toolchain "$PWD/cmake/mingw-w64.cmake" "$@"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

# A wine prefix of our own, quiet and without the Mono and Gecko prompts.
export WINEPREFIX=$PWD/$BUILD_DIR/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The server starts before ctest and stops after it: wine's services started
# inside a test would keep ctest's output pipe open.
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
status=0
(cd "$BUILD_DIR" && ctest --output-on-failure --timeout 300) || status=$?
wineserver -k </dev/null >/dev/null 2>&1 || true
exit $status
