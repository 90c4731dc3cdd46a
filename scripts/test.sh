#!/usr/bin/env bash
# Installs what is missing, builds every preset and runs every test: the
# unit tests (also under the sanitizers) and the POSIX program with real
# viewers, a bounded fuzz run, then the Windows programs of both
# architectures under Wine, each test module in a prefix and on a display
# of its own. Ends with how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
times=$(mktemp)
logs=$(mktemp -d)
trap 'rm -rf "$times" "$logs"' EXIT

# Runs a step and notes when it ended and how long it took, in seconds.
step() {
  local name=$1 began=$SECONDS status=0
  shift
  "$@" || status=$?
  printf '%5d %5d  %s%s\n' "$((SECONDS - start))" "$((SECONDS - began))" \
    "$name" "$([ "$status" -eq 0 ] || echo " (failed)")" >>"$times"
  return "$status"
}

step install scripts/install-deps.sh
step "fetch SumatraPDF" scripts/fetch-sumatra.sh
jobs=$(nproc)

# Configures and builds a preset, under the command given after it (nice).
configure_and_build() {
  local preset=$1
  shift
  "$@" cmake --preset "$preset" >/dev/null &&
    "$@" cmake --build --preset "$preset" -j "$jobs"
}
build() {
  step "build $1" configure_and_build "$@"
}

# The packages: build/native/pdfjump_<version>_<arch>.deb, and the release
# zips build/win32/pdfjump-<version>-win32.zip and the win64 one, gathered
# with their winget and Scoop manifests in build/release.
package() {
  step "package $1" cpack --preset "$1"
}

run_tests() {
  step "test $1" ctest --preset "$1"
}

# The streams run side by side, each preset's tests as soon as its own
# build is done. A failed build ends its stream, a failed test does not.
host() {
  build native || return 1
  local failed=0
  package native || failed=1
  run_tests native || failed=1
  return "$failed"
}

# The sanitizer and fuzz builds, at a lower priority, take mostly what the
# tests leave of the processors: the Wine tests wait on viewers much of the
# time. (Left only the idle processors, they would come last.)
quietly() {
  build "$1" nice -n 10 && run_tests "$1"
}

# Both zips are in build/release before either architecture's release_test
# reads the folder.
windows_builds() {
  local failed=0
  build win32 && package win32 || failed=1
  build win64 && package win64 || failed=1
  return "$failed"
}

# On a small machine the streams would blur each other's timing checks, so
# there they take turns.
failed=0
if [ "$jobs" -lt 4 ]; then
  for stream in host "quietly native-asan" "quietly fuzz" windows_builds \
    "run_tests win32" "run_tests win64"; do
    $stream || failed=1
  done
else
  # The Wine tests of the two architectures start together once both are
  # built.
  windows() {
    local failed=0
    windows_builds >"$logs/windows_builds.log" 2>&1 || return 1
    run_tests win32 >"$logs/win32.log" 2>&1 &
    local win32=$!
    run_tests win64 >"$logs/win64.log" 2>&1 || failed=1
    wait "$win32" || failed=1
    return "$failed"
  }
  host >"$logs/host.log" 2>&1 &
  pids=($!)
  quietly native-asan >"$logs/native-asan.log" 2>&1 &
  pids+=($!)
  quietly fuzz >"$logs/fuzz.log" 2>&1 &
  pids+=($!)
  windows &
  pids+=($!)
  for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
  done
  for name in host native-asan fuzz windows_builds win32 win64; do
    if [ -f "$logs/$name.log" ]; then
      echo "=== $name"
      cat "$logs/$name.log"
    fi
  done
fi
echo "=== steps: ended (s from the start), took (s), step"
sort -n "$times"
echo "=== all: $((SECONDS - start)) s"
exit "$failed"
