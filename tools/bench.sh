#!/usr/bin/env bash
# Builds the product and convolution benchmarks and runs them. The peer rows
# need Debian's guitarix-lv2 and lsp-plugins-lv2: they are installed when this
# runs as root or with sudo; otherwise those rows are skipped with a note.
# Build dependencies: tools/install-deps.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${CINDRAL_BUILD_DIR:-$root/build}"
jobs="${JOBS:-$(nproc)}"

install_peer() {
  local peer="$1"
  dpkg -s "$peer" >/dev/null 2>&1 && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo="sudo -n"
    else
      echo "note: $peer is not installed and neither root nor sudo is available; its peer rows will be skipped" >&2
      return 0
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y -q "$peer" >/dev/null 2>&1 ||
    { $sudo apt-get update -q >/dev/null 2>&1 && $sudo apt-get install -y -q "$peer" >/dev/null 2>&1; } ||
    echo "note: $peer could not be installed; its peer rows will be skipped" >&2
}

install_peer guitarix-lv2
install_peer lsp-plugins-lv2
# The benchmark links the host tests' JUCE build, so the tests stay on.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCINDRAL_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --target cindral_bench_product cindral_bench_convolution -j "$jobs"
"$build/bench/cindral_bench_product"
echo
"$build/bench/cindral_bench_convolution"
