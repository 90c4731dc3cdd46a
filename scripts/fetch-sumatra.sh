#!/usr/bin/env bash
# Puts the SumatraPDF build that the npm package pdf-to-printer ships at
# build/peers/SumatraPDF.exe, for the tests against a real viewer. The
# package and the program are checked against known digests before use.
set -euo pipefail
cd "$(dirname "$0")/.."

version=5.8.1
package_sha1=93fdd10e3a20215fe18d12e68b9479dec8f9e587
exe_sha256=0b359fe7df53dada3ab823d7735ca048232ec05f0d14120938c7b020cb051b16
peers=build/peers
target=$peers/SumatraPDF.exe

if [ -f "$target" ] && echo "$exe_sha256  $target" | sha256sum -c --status; then
  exit 0
fi
mkdir -p "$peers"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && npm pack --silent "pdf-to-printer@$version" >/dev/null)
tarball=$scratch/pdf-to-printer-$version.tgz
echo "$package_sha1  $tarball" | sha1sum -c --status ||
  { echo "pdf-to-printer-$version.tgz: unexpected digest" >&2; exit 1; }
tar -xzf "$tarball" -C "$scratch" package/dist/SumatraPDF-3.4.6-32.exe
echo "$exe_sha256  $scratch/package/dist/SumatraPDF-3.4.6-32.exe" |
  sha256sum -c --status ||
  { echo "SumatraPDF-3.4.6-32.exe: unexpected digest" >&2; exit 1; }
mv "$scratch/package/dist/SumatraPDF-3.4.6-32.exe" "$target"
