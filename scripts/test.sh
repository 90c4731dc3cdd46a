#!/usr/bin/env bash
# Installs what is missing, builds every preset and runs every test: the
# unit tests (also under the sanitizers), a bounded fuzz run, then the
# Windows programs of both architectures under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/fetch-sumatra.sh
jobs=$(nproc)
for preset in native native-asan fuzz win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
# The release zips: build/win32/pdfjump-<version>-win32.zip and the win64 one.
for preset in win32 win64; do
  cpack --preset "$preset"
done
# The Wine tests of one preset take turns; two presets would share the CPU
# and blur the timing checks, so they run one after the other too.
for preset in native native-asan fuzz win32 win64; do
  ctest --preset "$preset"
done
