#!/usr/bin/env bash
# Measures what scripts/test.sh costs on a machine without a compiler cache:
# clones the committed sources into a fresh directory and times each of its
# steps with the cache off, niced so that other work on the machine goes on.
# Prints CPU (user + sys) and wall seconds per step; compare the CPU figures,
# since wall time depends on whatever else the machine runs.
#   bash scripts/ci-cost.sh [CLONE_DIR]      (default /tmp/velmora-ci-cost)
set -euo pipefail
cd "$(dirname "$0")/.."
DEST=${1:-/tmp/velmora-ci-cost}
rm -rf "$DEST"
git clone -q . "$DEST"
cd "$DEST"
export CCACHE_DISABLE=1
LOG=$DEST/ci-cost.txt
: >"$LOG"
step() {
  local name=$1
  shift
  /usr/bin/time -f "$name cpu=%U+%S wall=%e" -a -o "$LOG" nice -n 10 "$@" >"$DEST/$name.log" 2>&1 ||
    echo "$name FAILED (see $DEST/$name.log)" >>"$LOG"
}
# The steps of test.sh, with its options: keep the two alike.
step native_build env VELMORA_BUILD_DIR=build-test bash scripts/build.sh -DVELMORA_WERROR=ON -DVELMORA_TESTS=ON \
  -DVELMORA_BENCHMARKS=ON \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
step native_tests bash -c 'cd build-test && QT_QPA_PLATFORM=offscreen ctest --parallel "$(nproc)" --timeout 300'
step sanitize_build env VELMORA_BUILD_DIR=build-test-sanitize bash scripts/build.sh -DVELMORA_WERROR=OFF \
  -DVELMORA_TESTS=ON -DVELMORA_BENCHMARKS=OFF -DVELMORA_SANITIZE=ON \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
step sanitize_tests bash -c "cd build-test-sanitize &&
  ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1 \
  LSAN_OPTIONS=suppressions=$DEST/tests/sanitizer/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  QT_QPA_PLATFORM=offscreen ctest --parallel \"\$(nproc)\" --timeout 600"
step windows env VELMORA_BUILD_DIR=build-test bash scripts/test-windows.sh
cat "$LOG"
