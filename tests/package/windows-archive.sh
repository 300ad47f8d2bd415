#!/usr/bin/env bash
# The Windows release archive as users unpack it: every part in its place,
# Glimmerset Studio beside glimmerset.exe exactly when the win64 build
# defines it, the programs stripped and of the right architecture, and the
# archive's glimmerset.exe running under wine64.
#
#   tests/package/windows-archive.sh ARCHIVE.zip [WIN64_BUILD]
#
# WIN64_BUILD (default build/win64) is the build the archive was made from.
# Ends with the line "N passed, M failed"; the exit status is non-zero when
# anything failed.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source-path=SCRIPTDIR source=../support/integration_helpers.sh
source "$root/tests/support/integration_helpers.sh"
zip="${1:-}"
[ -f "$zip" ] || it_abort "usage: tests/package/windows-archive.sh ARCHIVE.zip [WIN64_BUILD]"
win64="${2:-$root/build/win64}"
it_require unzip cmake x86_64-w64-mingw32-objdump
it_begin gs-winzip-it

unzip -q "$zip" -d "$work/unpacked" || it_abort "cannot unpack $zip"
name=$(basename "$zip" .zip)
top="$work/unpacked/$name"
[ -d "$top" ] || it_abort "$zip has no folder $name"

has_parts() {
  local f ok=0
  for f in glimmerset.exe glimmerset-player.scr 32-bit/glimmerset-player.scr README.md INSTALL-SAVER.txt; do
    [ -f "$top/$f" ] || { note "missing $f"; ok=1; }
  done
  return $ok
}
check "the archive holds the tool, both players and the texts" has_parts

# Each library linked into the programs with its notice, as its licence asks.
has_notices() {
  local f ok=0
  for f in libjpeg-turbo giflib libpng zlib lcms2 libwebp libtiff mingw-w64-runtime; do
    grep -qi 'copyright' "$top/licences/$f.txt" 2>/dev/null || { note "no notice in licences/$f.txt"; ok=1; }
  done
  return $ok
}
check "the notices of the libraries linked in are in licences/" has_notices

# The build says whether it has the studio: a target it defines must be
# shipped, and a studio is never shipped from a build that has none.
targets=$(cmake --build "$win64" --target help 2>/dev/null) || it_abort "cannot list the targets of $win64"
studio_built=0
if grep -Eq '^(\.\.\. )?glimmerset-studio(: .*)?$' <<<"$targets"; then studio_built=1; fi
studio_as_built() {
  if [ "$studio_built" -eq 1 ]; then
    [ -f "$top/glimmerset-studio.exe" ] || { note "the build has the studio; the archive lacks glimmerset-studio.exe"; return 1; }
  else
    [ ! -e "$top/glimmerset-studio.exe" ] || { note "the build has no studio target, yet the archive holds one"; return 1; }
  fi
}
if [ "$studio_built" -eq 1 ]; then
  check "glimmerset-studio.exe is beside glimmerset.exe (the build has the studio)" studio_as_built
else
  check "no glimmerset-studio.exe (the build has no studio)" studio_as_built
fi

# The debug information stays in the builds; a user's download is the
# programs alone.
pe_is() {  # pe_is FILE FORMAT: a stripped Windows program of that format
  local head
  head=$(x86_64-w64-mingw32-objdump -h "$1" 2>&1) || { note "$1: $head"; return 1; }
  grep -q "file format $2\$" <<<"$head" || { note "$(basename "$1"): not $2"; return 1; }
  ! grep -q '\.debug_' <<<"$head" || { note "$(basename "$1") keeps its debug information"; return 1; }
}
programs_stripped() {
  local ok=0
  pe_is "$top/glimmerset.exe" pei-x86-64 || ok=1
  pe_is "$top/glimmerset-player.scr" pei-x86-64 || ok=1
  pe_is "$top/32-bit/glimmerset-player.scr" pei-i386 || ok=1
  if [ -e "$top/glimmerset-studio.exe" ]; then pe_is "$top/glimmerset-studio.exe" pei-x86-64 || ok=1; fi
  return $ok
}
check "the programs are stripped, 64-bit and (in 32-bit/) 32-bit" programs_stripped

tool_runs() {
  local out version
  version=$(sed -n -E 's/^project\(glimmerset VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
  out=$(timeout 60 "$root/scripts/wine-run" "$top/glimmerset.exe" --version 2>&1 | tr -d '\r')
  [ "$out" = "glimmerset $version" ] || { note "glimmerset.exe --version: $out"; return 1; }
}
check "the archive's glimmerset.exe runs under wine64" tool_runs

it_summary
