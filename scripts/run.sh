#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmora. Extra arguments go to
# the program (for example --debug).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DVELMORA_TESTS=OFF -DVELMORA_BENCHMARKS=OFF
exec "${VELMORA_BUILD_DIR:-build}/bin/velmora" "$@"
