#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (the whole project, JUCE included, with AddressSanitizer,
# UndefinedBehaviorSanitizer and coverage) and runs each for a number of seconds.
#
#     tools/fuzz.sh [seconds per target, default 30] [target ...]
#
# Targets: state preset ir_wav ir_aiff ir_flac embedded_ir extract_resources capture (all by default).
# Each run starts from the repository corpus (tests/fuzz/corpus/<target>); what it finds new goes to
# <build>/fuzz-corpus/<target>, crashes to <build>/fuzz-crashes/<target>. A crash input worth keeping
# belongs in the repository corpus once fixed: CTest replays that corpus in every build.
# Environment: CINDRAL_FUZZ_BUILD_DIR (default build-fuzz), JOBS, CINDRAL_FUZZ_MAX_LEN (default 65536).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${CINDRAL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${JOBS:-$(nproc)}"
seconds="${1:-30}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(state preset ir_wav ir_aiff ir_flac embedded_ir extract_resources capture)
fi

for tool in clang-14 clang++-14; do
  command -v "$tool" > /dev/null || { echo "fuzz.sh: $tool is missing (Debian: clang-14 libclang-rt-14-dev)" >&2; exit 1; }
done

# WITH_ASAN puts address and undefined-behaviour checks on everything, JUCE included; coverage
# instrumentation comes on top, and only the fuzz programs link libFuzzer itself.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWITH_ASAN=ON -DCINDRAL_BUILD_FUZZERS=ON \
  -DCINDRAL_BUILD_BENCH=OFF -DCINDRAL_BUILD_TOOLS=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" > /dev/null
cmake --build "$build" -j "$jobs" --target $(printf 'cindral_fuzz_%s ' "${targets[@]}")

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for target in "${targets[@]}"; do
  work="$build/fuzz-corpus/$target"
  crashes="$build/fuzz-crashes/$target"
  mkdir -p "$work" "$crashes"
  echo "== $target: ${seconds}s"
  log="$build/fuzz-$target.log"
  set +e
  "$build/tests/fuzz/cindral_fuzz_$target" "$work" "$root/tests/fuzz/corpus/$target" \
    -max_total_time="$seconds" -max_len="${CINDRAL_FUZZ_MAX_LEN:-65536}" -rss_limit_mb=4096 -timeout=25 \
    -print_final_stats=1 -artifact_prefix="$crashes/" > "$log" 2>&1
  rc=$?
  set -e
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)|^==[0-9]+==ERROR|^SUMMARY|^[a-z_]+: ' "$log" || true
  if [ $rc -ne 0 ]; then
    echo "== $target FAILED (exit $rc): see $log and $crashes" >&2
    status=1
  fi
done
exit $status
