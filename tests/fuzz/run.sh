#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each for SECONDS (default 30) on
# a scratch copy of its seed corpus, at most FUZZ_JOBS (4) at a time. Prints for each target how
# long it ran, how many inputs it executed, its coverage and what it found; exits non-zero when
# any target found a crash, a leak, undefined behaviour, a broken expectation, a hang, or left
# files behind in its temporary folder. Inputs that fail are kept in build-fuzz/findings/.
# FUZZ_TARGETS="a b" runs only those targets; FUZZ_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-30}
jobs=${FUZZ_JOBS:-4}
build=${FUZZ_BUILD:-build-fuzz}
targets=(config_fuzzer batch_fuzzer report_fuzzer password_fuzzer archive_fuzzer command_line_fuzzer)
if [ -n "${FUZZ_TARGETS:-}" ]; then read -r -a targets <<<"$FUZZ_TARGETS"; fi

CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs} CC=clang CXX=clang++ scripts/build.sh "$build" -DCMAKE_CXX_COMPILER=clang++ -DHALVOREN_FUZZ=ON -DHALVOREN_TESTS=OFF

scratch=$(mktemp -d "${TMPDIR:-/tmp}/halvoren-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
findings=$(cd "$build" && pwd)/findings

run_one() {
  local name=$1 work=$scratch/$1
  mkdir -p "$work/corpus" "$work/tmp" "$findings/$name"
  cp tests/fuzz/corpus/"$name"/* "$work/corpus/"
  local start end rc=0
  start=$(date +%s)
  # The targets keep to a folder of their own under TMPDIR; a slow input counts as a hang.
  TMPDIR=$work/tmp LC_ALL=C TZ=Europe/Berlin \
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$name" -max_total_time="$seconds" -max_len=16384 -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/$name/" "$work/corpus" >"$work/log" 2>&1 || rc=$?
  end=$(date +%s)
  echo "$rc $((end - start))" >"$work/result"
}

running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
printf '%-22s %7s %11s %7s %7s %7s  %s\n' target seconds executions cov ft corpus found
for name in "${targets[@]}"; do
  work=$scratch/$name
  read -r rc took <"$work/result"
  log=$work/log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  progress=$(grep -E '^#[0-9]+' "$log" | tail -n1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$progress")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$progress")
  corpus=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$progress")
  found=nothing
  if [ "$rc" -ne 0 ]; then
    failed=1
    found=$(grep -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|halvoren fuzz:' "$log" ||
      echo "exit status $rc")
    unit=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n1)
    [ -n "$unit" ] && found="$found; input: $unit"
  elif [ -n "$(ls -A "$work/tmp")" ]; then
    failed=1
    found="left files in its temporary folder: $(ls -A "$work/tmp" | head -n3 | tr '\n' ' ')"
  fi
  printf '%-22s %7s %11s %7s %7s %7s  %s\n' "$name" "$took" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corpus:-?}" "$found"
  if [ "$rc" -ne 0 ]; then
    echo "---- $name: the report"
    if grep -q 'ERROR: LeakSanitizer' "$log" && [ -n "$unit" ]; then
      # The fuzzer's quick unwinder stops at libraries built without frame pointers; the input
      # runs once more with the full one, so the leak's stack reaches the program's code.
      TMPDIR=$work/tmp LC_ALL=C TZ=Europe/Berlin ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
        "$build/fuzz/$name" "$unit" 2>&1 | grep -A30 -m1 -E 'ERROR: LeakSanitizer' | head -n60 || true
    else
      grep -A40 -m1 -E 'ERROR: |runtime error:|halvoren fuzz:' "$log" | head -n60
    fi
    echo "----"
  fi
done
exit "$failed"
