#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs the whole
# test suite through ctest; then cross-builds the Windows printing backend and
# its tests and runs them under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export VELMORA_BUILD_DIR=${VELMORA_BUILD_DIR:-build-test}
bash scripts/build.sh -DVELMORA_WERROR=ON -DVELMORA_TESTS=ON -DVELMORA_BENCHMARKS=ON
status=0
(cd "$VELMORA_BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300) ||
  status=$?
bash scripts/test-windows.sh || status=$?
exit $status
