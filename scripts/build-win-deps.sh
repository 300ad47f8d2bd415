#!/usr/bin/env bash
# Cross-builds the picture libraries of the Windows build (libjpeg-turbo,
# giflib, and libpng with the zlib it needs; for the authoring tool also
# Little CMS and libwebp) as static mingw-w64 libraries, from Debian's
# source packages, since Debian ships no mingw builds of them.
#
#   scripts/build-win-deps.sh [x86_64|i686 ...]      (default: both)
#
# Results: <deps>/<arch>/{include,lib}, where <deps> is GS_WIN_DEPS_ROOT or
# ${XDG_CACHE_HOME:-$HOME/.cache}/glimmerset/win-deps. An architecture that
# is already built is skipped, so calling this before every configure is
# cheap; one that lacks a library (a cache made before the library was
# added) is built again. The sources come through a private apt configuration under
# <deps>/apt (its own source list, state and cache); the machine's apt
# configuration, lists and cache are left as they are.
set -euo pipefail

deps="${GS_WIN_DEPS_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/glimmerset/win-deps}"
case "$deps" in
  /*) ;;
  *) echo "build-win-deps: the deps folder must be an absolute path: $deps" >&2; exit 1 ;;
esac
jobs=2

archs=("$@")
[ ${#archs[@]} -gt 0 ] || archs=(x86_64 i686)
for arch in "${archs[@]}"; do
  case "$arch" in
    x86_64 | i686) ;;
    *) echo "build-win-deps: unknown architecture '$arch' (x86_64 or i686)" >&2; exit 1 ;;
  esac
done

built() {
  local lib
  [ -f "$deps/$1/built" ] || return 1
  for lib in jpeg gif png z lcms2 webp webpdemux; do
    [ -f "$deps/$1/lib/lib$lib.a" ] || return 1
  done
  # The palette quantizer (used by glimmerset gallery) came later into libgif.
  "$1-w64-mingw32-nm" "$deps/$1/lib/libgif.a" 2>/dev/null | grep -q ' T _*GifQuantizeBuffer$' || return 1
}

todo=()
for arch in "${archs[@]}"; do
  built "$arch" || todo+=("$arch")
done
if [ ${#todo[@]} -eq 0 ]; then
  exit 0
fi

mkdir -p "$deps"
# Two builds at once (two test runs) would trample each other's folders.
exec 9>"$deps/lock"
flock 9

# Removes a folder this script made; refuses anything outside the deps folder.
remove_own() {
  local path=$1
  case "$path" in
    "$deps"/?*) ;;
    *) echo "build-win-deps: refusing to remove $path" >&2; exit 1 ;;
  esac
  case "$path" in
    *..*) echo "build-win-deps: refusing to remove $path" >&2; exit 1 ;;
  esac
  if [ -e "$path" ]; then rm -rf -- "$path"; fi
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Tools: the mingw compilers, cmake and ninja come with scripts/setup-deps.sh;
# unpacking a source package needs dpkg-source.
if ! command -v dpkg-source >/dev/null; then
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends dpkg-dev >/dev/null
fi
for tool in cmake ninja x86_64-w64-mingw32-gcc-posix i686-w64-mingw32-gcc-posix; do
  command -v "$tool" >/dev/null || { echo "build-win-deps: $tool is missing (run scripts/setup-deps.sh)" >&2; exit 1; }
done

# --- private apt configuration -------------------------------------------
apt_dir="$deps/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/status"

# deb-src lines for every deb entry of the machine, one-line and deb822 forms.
make_source_list() {
  if [ -f /etc/apt/sources.list ]; then
    sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' /etc/apt/sources.list
  fi
  local f
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # A stanza ends at an empty line; fields may be in any order.
    awk '
      function flush() {
        if (types ~ /(^|[[:space:]])deb([[:space:]]|$)/ && uris != "" && suites != "") {
          n = split(uris, u, /[[:space:]]+/); m = split(suites, s, /[[:space:]]+/)
          opt = (signed != "") ? "[signed-by=" signed "] " : ""
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
            if (u[i] != "" && s[j] != "") print "deb-src " opt u[i] " " s[j] " " comps
        }
        types = ""; uris = ""; suites = ""; comps = ""; signed = ""
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      {
        key = $1; sub(/:$/, "", key); val = $0; sub(/^[^:]*:[[:space:]]*/, "", val)
        if (key == "Types") types = val
        else if (key == "URIs") uris = val
        else if (key == "Suites") suites = val
        else if (key == "Components") comps = val
        else if (key == "Signed-By") signed = val
      }
      END { flush() }
    ' "$f"
  done
}
make_source_list >"$apt_dir/sources.list"
if [ ! -s "$apt_dir/sources.list" ]; then
  echo "build-win-deps: no deb entries found in the machine's apt sources" >&2
  exit 1
fi

apt_private=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State=$apt_dir/state"
  -o "Dir::State::Lists=$apt_dir/state/lists"
  -o "Dir::State::status=$apt_dir/status"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::Cache::archives=$apt_dir/cache/archives"
  -o "Dir::Cache::pkgcache="
  -o "Dir::Cache::srcpkgcache="
  -o "APT::Sandbox::User=root"
)

src_dir="$deps/src"
fetch_source() {
  local package=$1
  # Reuse an unpacked tree from an earlier run.
  local tree
  tree=$(find "$src_dir" -mindepth 1 -maxdepth 1 -type d -name "$package-*" 2>/dev/null | sort | tail -1)
  if [ -n "$tree" ] && [ -f "$tree/.unpacked" ]; then
    echo "$tree"
    return
  fi
  mkdir -p "$src_dir"
  # A mirror may list a version whose files it no longer serves (a security
  # update replaced by a newer one): older listed versions are tried next.
  local versions v fetched=""
  versions=$(apt-cache "${apt_private[@]}" showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -urV)
  for v in "" $versions; do
    if (cd "$src_dir" && apt-get -qq "${apt_private[@]}" source "$package${v:+=$v}" >&2); then
      fetched=yes
      break
    fi
  done
  [ -n "$fetched" ] || { echo "build-win-deps: apt-get source $package failed for every listed version" >&2; exit 1; }
  tree=$(find "$src_dir" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | sort | tail -1)
  [ -n "$tree" ] || { echo "build-win-deps: apt-get source $package unpacked nothing" >&2; exit 1; }
  touch "$tree/.unpacked"
  echo "$tree"
}

# The package lists are fetched only when a source is not unpacked yet.
for package in libjpeg-turbo giflib libpng1.6 zlib lcms2 libwebp; do
  if ! find "$src_dir" -mindepth 2 -maxdepth 2 -name .unpacked -path "*/$package-*" 2>/dev/null | grep -q .; then
    apt-get -qq "${apt_private[@]}" update
    break
  fi
done
jpeg_src=$(fetch_source libjpeg-turbo)
gif_src=$(fetch_source giflib)
png_src=$(fetch_source libpng1.6)
zlib_src=$(fetch_source zlib)
lcms_src=$(fetch_source lcms2)
webp_src=$(fetch_source libwebp)

# --- cross builds -----------------------------------------------------------
build_jpeg() {
  local prefix=$1 arch=$2 out=$3
  local build="$deps/build/$arch/libjpeg-turbo"
  remove_own "$build"
  mkdir -p "$build"
  cmake -S "$jpeg_src" -B "$build" -G Ninja \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR="$arch" \
    -DCMAKE_C_COMPILER="$prefix-gcc-posix" -DCMAKE_RC_COMPILER="$prefix-windres" \
    -DCMAKE_FIND_ROOT_PATH="/usr/$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" \
    -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_JPEG8=OFF -Wno-dev >/dev/null
  cmake --build "$build" -j "$jobs" --target jpeg-static >/dev/null
  mkdir -p "$out/lib" "$out/include"
  cp "$build/libjpeg.a" "$out/lib/libjpeg.a"
  cp "$build/jconfig.h" "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$out/include/"
  remove_own "$build"
}

build_gif() {
  local prefix=$1 arch=$2 out=$3
  local build="$deps/build/$arch/giflib"
  remove_own "$build"
  mkdir -p "$build"
  local objects=() c
  for c in dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c openbsd-reallocarray.c quantize.c; do
    "$prefix-gcc-posix" -O2 -std=gnu99 -w -c "$gif_src/$c" -I "$gif_src" -o "$build/${c%.c}.o"
    objects+=("$build/${c%.c}.o")
  done
  mkdir -p "$out/lib" "$out/include"
  "$prefix-ar" rcs "$out/lib/libgif.a" "${objects[@]}"
  cp "$gif_src/gif_lib.h" "$out/include/"
  remove_own "$build"
}

build_zlib() {
  local prefix=$1 arch=$2 out=$3
  local build="$deps/build/$arch/zlib"
  remove_own "$build"
  mkdir -p "$build"
  local objects=() c
  # Only what inflating and deflating in memory need; gz* file calls are left out.
  for c in adler32.c compress.c crc32.c deflate.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c; do
    "$prefix-gcc-posix" -O2 -w -c "$zlib_src/$c" -I "$zlib_src" -o "$build/${c%.c}.o"
    objects+=("$build/${c%.c}.o")
  done
  mkdir -p "$out/lib" "$out/include"
  "$prefix-ar" rcs "$out/lib/libz.a" "${objects[@]}"
  cp "$zlib_src/zlib.h" "$zlib_src/zconf.h" "$out/include/"
  remove_own "$build"
}

build_png() {
  local prefix=$1 arch=$2 out=$3
  local build="$deps/build/$arch/libpng"
  remove_own "$build"
  mkdir -p "$build"
  # The default configuration, as the library's own build makes it.
  cp "$png_src/scripts/pnglibconf.h.prebuilt" "$build/pnglibconf.h"
  local objects=() c
  for c in png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c pngset.c \
    pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c; do
    "$prefix-gcc-posix" -O2 -w -c "$png_src/$c" -I "$build" -I "$png_src" -I "$out/include" -o "$build/${c%.c}.o"
    objects+=("$build/${c%.c}.o")
  done
  mkdir -p "$out/lib" "$out/include"
  "$prefix-ar" rcs "$out/lib/libpng.a" "${objects[@]}"
  cp "$png_src/png.h" "$png_src/pngconf.h" "$build/pnglibconf.h" "$out/include/"
  remove_own "$build"
}

# Plain C without configuration: every source file of the library.
build_lcms() {
  local prefix=$1 arch=$2 out=$3
  local build="$deps/build/$arch/lcms2"
  remove_own "$build"
  mkdir -p "$build"
  local objects=() c
  for c in "$lcms_src"/src/*.c; do
    "$prefix-gcc-posix" -O2 -w -c "$c" -I "$lcms_src/include" -o "$build/$(basename "${c%.c}").o"
    objects+=("$build/$(basename "${c%.c}").o")
  done
  mkdir -p "$out/lib" "$out/include"
  "$prefix-ar" rcs "$out/lib/liblcms2.a" "${objects[@]}"
  cp "$lcms_src/include/lcms2.h" "$out/include/"
  remove_own "$build"
}

# The decoder and the container reader only (no encoder, no threads).
build_webp() {
  local prefix=$1 arch=$2 out=$3
  local build="$deps/build/$arch/libwebp"
  remove_own "$build"
  mkdir -p "$build"
  local objects=() c name
  for c in "$webp_src"/src/dec/*.c "$webp_src"/src/dsp/*.c "$webp_src"/src/utils/*.c; do
    name="$(basename "$(dirname "$c")")-$(basename "${c%.c}")"
    "$prefix-gcc-posix" -O2 -w -c "$c" -I "$webp_src" -I "$webp_src/src" -o "$build/$name.o"
    objects+=("$build/$name.o")
  done
  "$prefix-gcc-posix" -O2 -w -c "$webp_src/src/demux/demux.c" -I "$webp_src" -I "$webp_src/src" -o "$build/demux.o"
  mkdir -p "$out/lib" "$out/include/webp"
  "$prefix-ar" rcs "$out/lib/libwebp.a" "${objects[@]}"
  "$prefix-ar" rcs "$out/lib/libwebpdemux.a" "$build/demux.o"
  cp "$webp_src"/src/webp/decode.h "$webp_src"/src/webp/demux.h "$webp_src"/src/webp/mux_types.h \
    "$webp_src"/src/webp/types.h "$out/include/webp/"
  remove_own "$build"
}

for arch in "${todo[@]}"; do
  built "$arch" && continue
  prefix="$arch-w64-mingw32"
  stage="$deps/$arch.partial"
  remove_own "$stage"
  echo "build-win-deps: building libjpeg-turbo, giflib, zlib, libpng, lcms2 and libwebp for $arch" >&2
  build_jpeg "$prefix" "$arch" "$stage"
  build_gif "$prefix" "$arch" "$stage"
  build_zlib "$prefix" "$arch" "$stage"
  build_png "$prefix" "$arch" "$stage"
  build_lcms "$prefix" "$arch" "$stage"
  build_webp "$prefix" "$arch" "$stage"
  printf 'libjpeg-turbo %s\ngiflib %s\nzlib %s\nlibpng %s\nlcms2 %s\nlibwebp %s\n' "$(basename "$jpeg_src")" \
    "$(basename "$gif_src")" "$(basename "$zlib_src")" "$(basename "$png_src")" "$(basename "$lcms_src")" \
    "$(basename "$webp_src")" >"$stage/built"
  remove_own "$deps/$arch"
  mv "$stage" "$deps/$arch"
done
remove_own "$deps/build"
