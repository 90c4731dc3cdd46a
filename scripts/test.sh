#!/usr/bin/env bash
# Installs what is missing, builds every preset and runs every test: the
# unit tests (also under the sanitizers) and the POSIX program with real
# viewers, a bounded fuzz run, then the Windows programs of both
# architectures under Wine, each in a prefix and on a display of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/fetch-sumatra.sh
jobs=$(nproc)
for preset in native native-asan fuzz win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
# The packages: build/native/pdfjump_<version>_<arch>.deb, and the release
# zips build/win32/pdfjump-<version>-win32.zip and the win64 one, gathered
# with their winget and Scoop manifests in build/release.
for preset in native win32 win64; do
  cpack --preset "$preset"
done

# Three streams that share nothing: the host's tests, and the Wine tests of
# each architecture. On a small machine they would blur each other's timing
# checks, so there they take turns.
streams=("native native-asan fuzz" "win32" "win64")
run_stream() {
  for preset in $1; do
    ctest --preset "$preset" || return 1
  done
}
if [ "$jobs" -lt 4 ]; then
  for stream in "${streams[@]}"; do
    run_stream "$stream"
  done
  exit 0
fi
logs=$(mktemp -d)
pids=()
for i in "${!streams[@]}"; do
  run_stream "${streams[$i]}" >"$logs/$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!streams[@]}"; do
  wait "${pids[$i]}" || failed=1
  echo "=== ctest: ${streams[$i]}"
  cat "$logs/$i.log"
done
rm -rf "$logs"
exit "$failed"
