#!/usr/bin/env bash
# Installs what is missing and builds everything (Release) into CINDRAL_BUILD_DIR
# (default build/), JOBS at a time: the first step of tools/test.sh and tools/demo.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${CINDRAL_BUILD_DIR:-$root/build}"
jobs="${JOBS:-$(nproc)}"

bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"
