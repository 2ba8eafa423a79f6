#!/usr/bin/env bash
# Builds the fuzz harnesses of fuzz/ with clang and libFuzzer (ASan + UBSan)
# and runs them one after the other, each for the given number of seconds:
#
#   bash scripts/fuzz.sh [SECONDS_EACH] [HARNESS...]     (default: 300, all)
#
# Inputs that reach new code are kept in build-fuzz/corpus/HARNESS; a crash or
# a broken check leaves its input in build-fuzz/crashes/ and stops the run.
# Once the fault is mended, copy that input into fuzz/corpus/HARNESS so that
# every test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true

bash scripts/install-deps.sh
# clang and its libFuzzer runtime are only needed here, not by the tests.
if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "ok installed"; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends \
    clang libclang-rt-14-dev
fi

BUILD=build-fuzz
if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for f in fuzz/*_fuzz.cpp; do harnesses+=("$(basename "$f" .cpp)"); done
fi

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" --target "${harnesses[@]}"

mkdir -p "$BUILD/crashes"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
for h in "${harnesses[@]}"; do
  mkdir -p "$BUILD/corpus/$h"
  echo "== $h: $seconds s"
  # The first folder receives new inputs; the seeds are only read.
  "$BUILD/bin/$h" "$BUILD/corpus/$h" "fuzz/corpus/$h" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$BUILD/crashes/$h-" -print_final_stats=1
done
