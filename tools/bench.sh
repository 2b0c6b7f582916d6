#!/usr/bin/env bash
# Builds the product benchmark and runs it. The peer rows need Debian's
# guitarix-lv2: it is installed when this runs as root or with sudo; otherwise
# those rows are skipped with a note. Build dependencies: tools/install-deps.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${CINDRAL_BUILD_DIR:-$root/build}"
jobs="${JOBS:-$(nproc)}"

install_peer() {
  dpkg -s guitarix-lv2 >/dev/null 2>&1 && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo="sudo -n"
    else
      echo "note: guitarix-lv2 is not installed and neither root nor sudo is available; peer rows will be skipped" >&2
      return 0
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y -q guitarix-lv2 >/dev/null 2>&1 ||
    { $sudo apt-get update -q >/dev/null 2>&1 && $sudo apt-get install -y -q guitarix-lv2 >/dev/null 2>&1; } ||
    echo "note: guitarix-lv2 could not be installed; peer rows will be skipped" >&2
}

install_peer
# The benchmark links the host tests' JUCE build, so the tests stay on.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCINDRAL_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --target cindral_bench_product -j "$jobs"
"$build/bench/cindral_bench_product"
