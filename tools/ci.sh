#!/usr/bin/env bash
# The continuous-integration run: the README's test command (tools/test.sh), then, when the time
# budget still allows it, the layers that read untrusted input (host state, preset files, user IR
# files) rebuilt and tested under AddressSanitizer and UndefinedBehaviorSanitizer, together with the
# replay of the fuzz corpus and the processor stress run.
#
# Measured on 2 cores (taskset -c 0,1, -j2, CI=true, on a machine shared with other builds): the
# whole project under the sanitizers builds in 32.5 min and its suite runs in 3.2 min; this stage
# (JUCE and the library in full, the five test programs below) builds in 20.7 min and runs in 1.1 min.
# With tools/test.sh before it, the whole suite under the sanitizers would come close to the budget,
# so by default only the layers exposed to untrusted input run here.
#
# Environment:
#   CINDRAL_CI_MINUTES        whole budget in minutes (default 60)
#   CINDRAL_CI_ASAN_MINUTES   what the sanitizer stage needs (default 25, from the figures above)
#   CINDRAL_CI_ASAN_LABELS    CTest labels run under the sanitizers (default: core presets ir fuzz realtime)
#   CINDRAL_ASAN_BUILD_DIR    its build folder (default build-asan)
#   JOBS                      parallel jobs (default: number of processors)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export CI="${CI:-true}" # the stress run's lighter setting
jobs="${JOBS:-$(nproc)}"
budget=$((${CINDRAL_CI_MINUTES:-60} * 60))
asanNeeds=$((${CINDRAL_CI_ASAN_MINUTES:-25} * 60))
labels=(${CINDRAL_CI_ASAN_LABELS:-core presets ir fuzz realtime})
asanBuild="${CINDRAL_ASAN_BUILD_DIR:-$root/build-asan}"
start=$(date +%s)

minutes() { echo "$(($1 / 60)) min $(($1 % 60)) s"; }

echo "== tools/test.sh"
bash "$root/tools/test.sh"
elapsed=$(($(date +%s) - start))
echo "== tools/test.sh passed after $(minutes $elapsed)"

left=$((budget - elapsed))
if [ $left -lt $asanNeeds ]; then
  echo "=================================================================================="
  echo "== SKIPPED: the sanitizer stage needs about $(minutes $asanNeeds), $(minutes $left) of the budget are left."
  echo "== Run it by hand: CINDRAL_CI_MINUTES=999 bash tools/ci.sh, or see tools/fuzz.sh."
  echo "=================================================================================="
  exit 0
fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: ${labels[*]}"
cmake -S "$root" -B "$asanBuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWITH_ASAN=ON \
  -DCINDRAL_BUILD_BENCH=OFF -DCINDRAL_BUILD_TOOLS=OFF > /dev/null
targets=()
for label in "${labels[@]}"; do
  case "$label" in
    fuzz) targets+=(cindral_tests_fuzz_replay) ;;
    *) targets+=("cindral_tests_$label") ;;
  esac
done
cmake --build "$asanBuild" -j "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
pattern="^($(IFS='|'; echo "${labels[*]}"))\$"
ctest --test-dir "$asanBuild" --output-on-failure -j "$jobs" --timeout 1800 -L "$pattern"
echo "== sanitizer stage passed; whole run $(minutes $(($(date +%s) - start)))"
