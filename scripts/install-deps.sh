#!/usr/bin/env bash
# Installs what building and testing need on Debian 12: the host and
# mingw-w64 compilers, GoogleTest, GIO, libxcb, 64- and 32-bit Wine (i386
# multiarch), Xvfb, ImageMagick for screenshots, clang with libFuzzer, npm
# for the SumatraPDF peer, and what the packages are made and checked with.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libglib2.0-dev libxcb1-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
  binutils-mingw-w64-x86-64 wine wine64 wine32:i386 xvfb x11-utils
  imagemagick clang-format clang libclang-rt-14-dev llvm-14 llvm zlib1g-dev
  libz-mingw-w64-dev)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$package")
done
# The machine may bring its own Node.js and Python; Debian's serve otherwise.
command -v npm >/dev/null || missing+=(npm)
command -v python3 >/dev/null || missing+=(python3)
# The POSIX end-to-end tests drive Debian's PDF viewers and browsers, and
# each viewer on a private session bus too; the Linux bench calls zathura
# with gdbus and counts instructions with valgrind; the SyncTeX tests
# compile with TeX Live; the focus tests run two window managers (openbox,
# KDE's kwin_x11) with xterm for the editor and read the active window with
# xdotool. They work without their recommends, which would double what is
# downloaded (kwin's would bring the whole of Plasma), so they come without
# them.
# The packaging tests build the Debian package (dpkg-shlibdeps) and check it
# with lintian, the manual page with groff and man, the completions in bash,
# zsh and fish, the winget manifests with a YAML parser.
viewers=(evince atril okular zathura zathura-pdf-poppler mupdf xpdf qpdfview
  sioyek xdotool openbox kwin-x11 xterm chromium firefox-esr dbus-daemon
  libglib2.0-bin texlive-latex-base texlive-binaries dpkg-dev lintian man-db
  groff-base bash-completion zsh fish python3-yaml valgrind)
missing_viewers=()
for package in "${viewers[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing_viewers+=("$package")
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_viewers[@]} -eq 0 ] && exit 0

# One update and one install for both lists (a second of each would run
# apt's and dpkg's fixed costs again): the viewers without their
# recommends, the rest with theirs, named from what apt would bring in for
# the rest alone.
if [ ${#missing[@]} -gt 0 ] &&
  ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi
echo "installing: ${missing_viewers[*]} ${missing[*]}"
as_root apt-get update -q
wanted=("${missing_viewers[@]}" "${missing[@]}")
brought=()
if [ ${#missing[@]} -gt 0 ]; then
  simulated=$(apt-get install -s "${missing[@]}")
  mapfile -t brought < <(awk '$1 == "Inst" { print $2 }' <<<"$simulated")
  wanted+=("${brought[@]}")
fi
manual=$(apt-mark showmanual)
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
  --no-install-recommends "${wanted[@]}"
# What came in for another package stays marked so, as apt marks it.
auto=()
for package in "${brought[@]}"; do
  case " ${missing[*]} " in *" $package "*) continue ;; esac
  grep -qx "$package" <<<"$manual" || auto+=("$package")
done
if [ ${#auto[@]} -gt 0 ]; then
  as_root apt-mark auto "${auto[@]}" >/dev/null
fi
