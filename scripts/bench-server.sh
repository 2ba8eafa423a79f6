#!/usr/bin/env bash
# The register read from its file and from a PostgreSQL server, side by side:
# starts a private lab server (tests/support/pg_lab.sh), runs the benchmark
# against it, and stops the lab whatever the benchmark's outcome.
#   bash scripts/bench-server.sh [benchmark arguments...]
# Builds the benchmark first in $VELMORA_BUILD_DIR (default build/); the lab
# lives in $VELMORA_BUILD_DIR/bench-pg-lab.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VELMORA_BUILD_DIR:-build}
LAB_DIR=$PWD/$BUILD_DIR/bench-pg-lab
cmake --build "$BUILD_DIR" --target pg_register_reads_bench
bash tests/support/pg_lab.sh start "$LAB_DIR"
trap 'bash tests/support/pg_lab.sh stop "$LAB_DIR"' EXIT
VELMORA_PG_LAB_DIR=$LAB_DIR "$BUILD_DIR/bin/pg_register_reads_bench" "$@"
