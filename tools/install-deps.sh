#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, test and benchmark.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  juce-modules-source libfftw3-dev libexpat1-dev libgtest-dev libsndfile1-dev nlohmann-json3-dev
  libebur128-dev
  lilv-utils liblilv-dev lv2-dev sordi
  xvfb xauth fonts-urw-base35
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q "${missing[@]}"
