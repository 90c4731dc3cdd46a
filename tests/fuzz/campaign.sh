#!/usr/bin/env bash
# A long fuzz campaign, run by hand: each fuzz target in turn, for MINUTES
# (or until RUNS executions), with WORKERS jobs in libFuzzer's fork mode,
# then each target's executions and findings.
#   tests/fuzz/campaign.sh MINUTES [WORKERS [RUNS]]
# WORKERS defaults to every core. The corpus of each target stays in
# build/fuzz/campaign/ and grows from one campaign to the next; each
# campaign's logs and findings go to a folder of its own beside it.
# FUZZ_TARGETS (e.g. "synctex_fuzzer") runs only the targets it names.
# Exits 1 when anything was found.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "usage: $0 MINUTES [WORKERS [RUNS]]" >&2
  exit 2
fi
minutes=$1 workers=${2:-$(nproc)} runs=${3:--1}
cd "$(dirname "$0")/../.."
source=$PWD

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$workers" --target run_fuzzer synctex_fuzzer >/dev/null
bin=$source/build/fuzz/tests/fuzz
top=$source/build/fuzz/campaign
this=$top/$(date +%Y%m%d-%H%M%S)
mkdir -p "$this"

# The same options as the test's bounded run (fuzz_run.sh); findings do not
# end a campaign, so that one night finds all there is.
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
# target, seeds, longest input
targets=(
  "run_fuzzer tests/fuzz/seeds 2048"
  "synctex_fuzzer tests/fuzz/synctex_seeds 65536"
)
found=0
report=()
for row in "${targets[@]}"; do
  read -r target seeds max_len <<<"$row"
  case " ${FUZZ_TARGETS:-$target} " in *" $target "*) ;; *) continue ;; esac
  corpus=$top/$target-corpus findings=$this/$target
  mkdir -p "$corpus" "$findings"
  log=$this/$target.log
  echo "campaign: $target, $minutes min, $workers workers, log $log" >&2
  start=$(date +%s)
  status=0
  "$bin/$target" -fork="$workers" -ignore_crashes=1 \
    -max_total_time=$((minutes * 60)) -runs="$runs" -max_len="$max_len" \
    -timeout=10 -artifact_prefix="$findings/" "$corpus" "$source/$seeds" \
    >"$log" 2>&1 || status=$?
  if ! grep -a -q '^INFO: exiting: ' "$log" && [ "$status" -ne 0 ]; then
    tail -n 30 "$log" >&2
    exit 1
  fi
  wall=$(($(date +%s) - start))
  executions=$(grep -a -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
  count=$(find "$findings" -maxdepth 1 -type f \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  units=$(find "$corpus" -type f | wc -l)
  found=$((found + count))
  report+=("$(printf '%-15s %12s executions in %5d s (%s/s), %d findings, corpus %d inputs' \
    "$target" "${executions:-0}" "$wall" "$(((${executions:-0}) / (wall > 0 ? wall : 1)))" \
    "$count" "$units")")
done
echo "campaign: $workers workers, $(nproc) cores, $this"
printf '%s\n' "${report[@]}"
if [ "$found" -gt 0 ]; then
  find "$this" -maxdepth 2 -type f \( -name 'crash-*' -o -name 'leak-*' \
    -o -name 'timeout-*' -o -name 'oom-*' \) -print
  exit 1
fi
