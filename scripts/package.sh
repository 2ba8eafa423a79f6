#!/usr/bin/env bash
# Builds the Debian package velmora_<version>_amd64.deb into
# $VELMORA_BUILD_DIR/package/ (default build-package/package/), then checks
# it with desktop-file-validate, appstreamcli and lintian.
# Install it with: sudo apt-get install ./build-package/package/velmora_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export VELMORA_BUILD_DIR=${VELMORA_BUILD_DIR:-build-package}
# The program only, compiled as the test build compiles it (warnings as
# errors), so that the compiler cache serves it.
bash scripts/build.sh -DVELMORA_WERROR=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCHMARKS=OFF -DVELMORA_SANITIZE=OFF "$@"
app_id=$(sed -n 's/^VELMORA_APP_ID:STRING=//p' "$VELMORA_BUILD_DIR/CMakeCache.txt")
bash scripts/check-package.sh "$VELMORA_BUILD_DIR" "$app_id"
