#!/usr/bin/env bash
# Makes the Debian package glimmerset_VERSION_amd64.deb from a native build
# and the win64 build:
#   /usr/bin/glimmerset, glimmerset-player (and glimmerset-studio when built)
#   /usr/lib/glimmerset/*.so                      the player's modules
#   /usr/share/glimmerset/glimmerset-player.scr   the Windows player, pack's default
#   /usr/share/applications, /usr/share/icons     the studio's desktop entry and icon
#   /usr/share/man/man1, /usr/share/doc/glimmerset
#
#   scripts/debian-package.sh [NATIVE_BUILD] [WIN64_BUILD] [OUT_DIR]
#
# Defaults: build/native, build/win64, build/release. The files are what
# `cmake --install` of the native build lays out under /usr (the native
# build is configured again with GS_WINDOWS_PLAYER naming the win64
# player), stripped; the dependencies come from dpkg-shlibdeps. Prints the
# package's name and size; exits non-zero when a part is missing.
#   GS_WIN_DEPS_ROOT   where scripts/build-win-deps.sh put the Windows
#                      libraries, whose copyright notices the package carries
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
native="${1:-build/native}"
win64="${2:-build/win64}"
out="${3:-build/release}"
deps="${GS_WIN_DEPS_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/glimmerset/win-deps}"
maintainer="Glimmerset developers <glimmerset@example.org>"

fail() { echo "debian-package: $*" >&2; exit 1; }
for c in dpkg-deb dpkg-shlibdeps dpkg-architecture gzip strip; do
  command -v "$c" >/dev/null || fail "$c is missing (scripts/setup-deps.sh)"
done
[ "$(dpkg-architecture -qDEB_HOST_ARCH)" = amd64 ] || fail "this machine is not amd64"
for f in "$native/CMakeCache.txt" "$native/bin/glimmerset" "$native/bin/glimmerset-player" \
         "$win64/bin/glimmerset-player.scr"; do
  [ -f "$f" ] || fail "missing $f"
done
native="$(cd "$native" && pwd)"
win_player="$(cd "$win64/bin" && pwd)/glimmerset-player.scr"

version=$(sed -n -E 's/^project\(glimmerset VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt"
# The changelog's latest entry names the version it describes; a package
# whose changelog stops at an older version would say the wrong thing.
changelog_version=$(sed -n -E '1s/^glimmerset \(([^)]+)\).*/\1/p' packaging/debian/changelog)
[ "$changelog_version" = "$version" ] ||
  fail "packaging/debian/changelog begins with version '$changelog_version', the project is $version: add an entry"

# The notices of the libraries built into the Windows player, from the
# sources they were built from.
notices=()
for lib in libjpeg-turbo giflib libpng1.6 zlib; do
  f=$(find "$deps/src" -maxdepth 3 -path "*/$lib-[0-9]*/debian/copyright" 2>/dev/null | sort | tail -1)
  [ -n "$f" ] || fail "no copyright file of $lib under $deps/src (scripts/build-win-deps.sh)"
  notices+=("$lib:$f")
done
[ -f /usr/share/doc/mingw-w64-common/copyright ] || fail "mingw-w64-common's copyright file is missing"
notices+=("mingw-w64:/usr/share/doc/mingw-w64-common/copyright")

mkdir -p "$out"
out="$(cd "$out" && pwd)"
name="glimmerset_${version}_amd64"
stage="$out/$name"
rm -rf -- "$stage" "$out/$name.deb"
trap 'rm -rf -- "$stage" "$stage.shlibdeps"' EXIT
umask 022

# The layout `cmake --install` gives, with the Windows player taken in.
cmake -DGS_WINDOWS_PLAYER="$win_player" "$native" >/dev/null
cmake --install "$native" --prefix "$stage/usr" --strip >/dev/null
[ -f "$stage/usr/share/glimmerset/glimmerset-player.scr" ] || fail "the Windows player was not installed"
doc="$stage/usr/share/doc/glimmerset"
[ -d "$doc" ] || fail "no documentation was installed"

# Debian's documentation: the changelog and manual pages compressed, the
# copyright file with the notices of what the Windows player carries.
gzip -9n -c packaging/debian/changelog >"$doc/changelog.gz"
{
  cat packaging/debian/copyright
  for n in "${notices[@]}"; do
    printf '\n%s\n\n' "------------------------------------------------------------------------------"
    printf 'The copyright file of %s:\n\n' "${n%%:*}"
    cat "${n#*:}"
  done
} >"$doc/copyright"
find "$stage/usr/share/man" -type f -name '*.[0-9]' -exec gzip -9n {} +
# Longer texts are kept compressed, as Debian's policy asks of documentation.
find "$doc" -type f -size +4k ! -name copyright ! -name '*.gz' -exec gzip -9n {} +
# What lintian says of this package that is as meant, each with its reason.
if grep -q '^[^#]' packaging/debian/lintian-overrides 2>/dev/null; then
  install -D -m 644 packaging/debian/lintian-overrides "$stage/usr/share/lintian/overrides/glimmerset"
fi

# Packages own their directories as root with the usual modes.
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage/usr/bin/"*

# Dependencies: the libraries of every program and module, as dpkg-shlibdeps
# finds them, and the plug-ins Qt loads at run time, which it cannot see.
elves=()
while IFS= read -r -d '' f; do
  [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] && elves+=("-e$f")
done < <(find "$stage/usr/bin" "$stage/usr/lib" -type f -print0)
[ ${#elves[@]} -ge 2 ] || fail "the programs were not installed"
# As Debian's own packages are stripped: no compiler notes either.
for f in "${elves[@]}"; do
  strip --remove-section=.comment --remove-section=.note "${f#-e}"
done
# dpkg-shlibdeps reads the package's name from a debian/control.
mkdir -p "$stage.shlibdeps/debian"
printf 'Source: glimmerset\n\nPackage: glimmerset\nArchitecture: amd64\n' >"$stage.shlibdeps/debian/control"
shlibs=$(cd "$stage.shlibdeps" && dpkg-shlibdeps -O "${elves[@]}" 2>"$stage.shlibdeps/log") ||
  { cat "$stage.shlibdeps/log" >&2; fail "dpkg-shlibdeps failed"; }
shlibs=${shlibs#shlibs:Depends=}
[ -n "$shlibs" ] || fail "dpkg-shlibdeps found no dependencies"
# The X11 platform plug-in of Qt; and the GStreamer elements Qt Multimedia
# plays melodies and videos with (MPEG video needs libav, MIDI plugins-bad and
# a General MIDI sound font).
depends="$shlibs, qt6-qpa-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good"
recommends="gstreamer1.0-plugins-bad, gstreamer1.0-libav, timgm6mb-soundfont | fluid-soundfont-gm, xdg-utils"

installed_size=$(du -sk --apparent-size "$stage/usr" | cut -f1)
mkdir -p "$stage/DEBIAN"
cat >"$stage/DEBIAN/control" <<EOF
Package: glimmerset
Version: $version
Architecture: amd64
Maintainer: $maintainer
Installed-Size: $installed_size
Depends: $depends
Recommends: $recommends
Section: graphics
Priority: optional
Description: picture-show screen savers: player, authoring tool and studio
 Glimmerset makes and plays picture-show screen savers: a slideshow of
 photos and short videos with 108 animated transitions, music, texts and
 the author's default settings, all packed into one Windows screen saver
 file (.scr).
 .
 This package holds the Linux player (glimmerset-player), which plays any
 such saver full screen, in a window or inside xscreensaver; the authoring
 command line (glimmerset), whose "pack" puts the Windows player shipped
 here in front of the pictures; and, when built, Glimmerset Studio, a
 window in which savers are made by dropping photos and music into it.
EOF
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

dpkg-deb --root-owner-group -Zxz --build "$stage" "$out/$name.deb" >/dev/null
echo "$out/$name.deb: $(stat -c %s "$out/$name.deb") bytes"
dpkg-deb --contents "$out/$name.deb" | awk '{print "  " $6}'
