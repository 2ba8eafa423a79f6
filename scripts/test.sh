#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs the whole
# test suite through ctest; then builds it once more with AddressSanitizer and
# UBSan and runs it again, where any report fails the run; then cross-builds
# the Windows printing backend and its tests and runs them under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/install-deps.sh
export VELMORA_BUILD_DIR=${VELMORA_BUILD_DIR:-build-test}
# Line tables only (-g1) beside -O2: the tests and benchmarks run the same
# code, and a third of the compile time goes (full debug info is for a
# developer's own build).
bash scripts/build.sh -DVELMORA_WERROR=ON -DVELMORA_TESTS=ON -DVELMORA_BENCHMARKS=ON \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
status=0
(cd "$VELMORA_BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300) ||
  status=$?

# Benchmarks measure speed, which a sanitized build does not show. Warnings
# were judged above: GCC's sanitizer instrumentation misleads some of them.
# -O1, as the sanitizers advise, and line tables only (-g1), which is all a
# report's stack needs: this halves the cost of the instrumented build.
# A unity build: up to 16 files of a target compiled as one, so the headers
# and the templates they instantiate are parsed and instrumented once per
# batch rather than once per file. The plain build above still compiles each
# file alone, which is what catches a file that misses an include.
SANITIZE_DIR=$VELMORA_BUILD_DIR-sanitize
VELMORA_BUILD_DIR=$SANITIZE_DIR bash scripts/build.sh -DVELMORA_WERROR=OFF -DVELMORA_TESTS=ON \
  -DVELMORA_BENCHMARKS=OFF -DVELMORA_SANITIZE=ON \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
(
  cd "$SANITIZE_DIR"
  export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
  export LSAN_OPTIONS=suppressions=$ROOT/tests/sanitizer/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600
) || status=$?

bash scripts/test-windows.sh || status=$?
exit $status
