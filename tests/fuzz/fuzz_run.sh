#!/usr/bin/env bash
# Fuzzes the run loop for a bounded time from the seeds, then replays the
# corpus through the line-counting build and reports what it reached.
#   fuzz_run.sh FUZZER COVERAGE_FUZZER SEEDS WORKDIR SECONDS LOGIC_SOURCES...
set -euo pipefail
fuzzer=$1 coverage=$2 seeds=$3 work=$4 seconds=$5
shift 5

corpus=$work/corpus
mkdir -p "$corpus"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
# Both cores' worth of workers would shorten nothing that matters here.
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -max_len="${FUZZ_MAX_LEN:-2048}" \
  -timeout=10 -artifact_prefix="$work/" "$corpus" "$seeds" 2>"$work/fuzz.log" ||
  { tail -n 60 "$work/fuzz.log"; exit 1; }

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/fuzz.log")
edges=$(grep -a -o 'cov: [0-9]*' "$work/fuzz.log" | tail -n 1)
units=$(find "$corpus" -type f | wc -l)
echo "fuzz: $runs executions in ${seconds} s ($rate/s), $edges edges of the logic, corpus $units inputs"

rm -f "$work"/*.profraw
LLVM_PROFILE_FILE="$work/replay.profraw" "$coverage" -runs=0 "$corpus" \
  "$seeds" 2>/dev/null
llvm-profdata merge -sparse -o "$work/replay.profdata" "$work/replay.profraw"
llvm-cov report "$coverage" -instr-profile="$work/replay.profdata" "$@"
