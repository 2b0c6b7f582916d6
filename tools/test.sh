#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${CINDRAL_BUILD_DIR:-$root/build}"
jobs="${JOBS:-$(nproc)}"

bash "$root/tools/build.sh"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900
