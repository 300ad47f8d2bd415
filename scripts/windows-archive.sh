#!/usr/bin/env bash
# Makes the Windows release archive from the win64 and win32 builds:
#   glimmerset-VERSION-windows/glimmerset.exe            the authoring tool (64-bit)
#   glimmerset-VERSION-windows/glimmerset-studio.exe     Glimmerset Studio (64-bit), when the build has it
#   glimmerset-VERSION-windows/glimmerset-player.scr     the player, 64-bit (pack's default)
#   glimmerset-VERSION-windows/32-bit/glimmerset-player.scr   the player for 32-bit Windows
#   glimmerset-VERSION-windows/README.md, INSTALL-SAVER.txt
#   glimmerset-VERSION-windows/licences/*.txt   the notices of the libraries linked in
#
#   scripts/windows-archive.sh [WIN64_BUILD] [WIN32_BUILD] [OUT_DIR]
#
# Defaults: build/win64, build/win32, build/release. Prints the archive's
# name and size; exits non-zero when a part is missing or zip fails. The
# studio is a part when the win64 build defines its target: then a missing
# program fails the archive rather than leaving the studio out unnoticed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
win64="${1:-build/win64}"
win32="${2:-build/win32}"
out="${3:-build/release}"
command -v zip >/dev/null || { echo "windows-archive: zip is missing (scripts/setup-deps.sh)" >&2; exit 1; }
parts=("$win64/bin/glimmerset.exe" "$win64/bin/glimmerset-player.scr" "$win32/bin/glimmerset-player.scr")
studio=""
targets=$(cmake --build "$win64" --target help 2>/dev/null) ||
  { echo "windows-archive: cannot list the targets of the build $win64" >&2; exit 1; }
if grep -Eq '^(\.\.\. )?glimmerset-studio(: .*)?$' <<<"$targets"; then
  studio="$win64/bin/glimmerset-studio.exe"
  parts+=("$studio")
fi
for f in "${parts[@]}"; do
  [ -f "$f" ] || { echo "windows-archive: missing $f" >&2; exit 1; }
done
version=$(sed -n -E 's/^project\(glimmerset VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
name="glimmerset-$version-windows"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
stage="$out/$name"
rm -rf -- "$stage" "$out/$name.zip"
# The layout cmake --install gives the win64 build, then the 32-bit player.
cmake --install "$win64" --prefix "$stage.install" >/dev/null
mkdir -p "$stage/32-bit"
cp "$stage.install/bin/glimmerset.exe" "$stage.install/bin/glimmerset-player.scr" "$stage/"
cp "$stage.install/README.md" "$stage.install/INSTALL-SAVER.txt" "$stage/"
cp "$win32/bin/glimmerset-player.scr" "$stage/32-bit/"
# The studio beside the player it plays shows with and puts in front of a
# new saver.
[ -z "$studio" ] || cp "$studio" "$stage/glimmerset-studio.exe"
# The programs carry the picture libraries and the compiler's runtime
# linked in, whose licences ask that their notices travel with them: taken
# from the sources the build's libraries were made from.
deps_src="$(dirname "$(sed -n 's/^GS_WIN_DEPS:[A-Z]*=//p' "$win64/CMakeCache.txt")")/src"
mkdir -p "$stage/licences"
licence() {  # licence NAME FILE...: the files, one after another, as licences/NAME.txt
  local name=$1 f
  shift
  for f in "$@"; do
    [ -f "$f" ] || { echo "windows-archive: missing the notice $f" >&2; exit 1; }
    printf '%s\n\n' "==> $(basename "$f") <==" >>"$stage/licences/$name.txt"
    cat "$f" >>"$stage/licences/$name.txt"
    printf '\n' >>"$stage/licences/$name.txt"
  done
}
source_tree() { ls -d "$deps_src/$1"-*/ 2>/dev/null | head -1; }
licence libjpeg-turbo "$(source_tree libjpeg-turbo)LICENSE.md" "$(source_tree libjpeg-turbo)README.ijg"
licence giflib "$(source_tree giflib)COPYING"
licence libpng "$(source_tree libpng1.6)LICENSE"
licence zlib "$(source_tree zlib)README"
licence lcms2 "$(source_tree lcms2)COPYING"
licence libwebp "$(source_tree libwebp)COPYING" "$(source_tree libwebp)PATENTS"
licence libtiff "$(source_tree tiff)LICENSE.md"
licence mingw-w64-runtime /usr/share/doc/mingw-w64-x86-64-dev/copyright \
  /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
# The programs' debug information stays in the build; the players come
# without theirs already.
x86_64-w64-mingw32-strip --strip-all "$stage/glimmerset.exe"
[ -z "$studio" ] || x86_64-w64-mingw32-strip --strip-all "$stage/glimmerset-studio.exe"
rm -rf -- "$stage.install"
(cd "$out" && zip -q -r -9 -X "$name.zip" "$name")
rm -rf -- "$stage"
echo "$out/$name.zip: $(stat -c %s "$out/$name.zip") bytes"
unzip -l "$out/$name.zip" | sed 's/^/  /'
