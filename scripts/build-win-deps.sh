#!/usr/bin/env bash
# Cross-builds the picture libraries of the Windows build (libjpeg-turbo,
# giflib, and libpng with the zlib it needs; for the authoring tool also
# Little CMS, libwebp and libtiff) as static mingw-w64 libraries, from
# Debian's source packages, since Debian ships no mingw builds of them.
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
  for lib in jpeg gif png z lcms2 webp webpdemux tiff; do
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

# The source packages the libraries come from, in the order of the "built" list.
packages=(libjpeg-turbo giflib libpng1.6 zlib lcms2 libwebp tiff)
# The package lists are fetched only when a source is not unpacked yet.
for package in "${packages[@]}"; do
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
tiff_src=$(fetch_source tiff)

# --- cross builds -----------------------------------------------------------
# Two shapes: a library whose own CMake project is configured for mingw-w64
# and one target built (libjpeg-turbo and libtiff need their configure-time
# headers), and plain C files compiled and archived (the rest). Each
# library's function says only what differs: its sources, options and
# headers. $prefix, $arch, $out (the stage) and $build (a scratch folder,
# emptied before each library) are set per architecture below.

# cmake_target NAME SOURCE TARGET [CMAKE-OPTION...]: builds TARGET of the
# project at SOURCE in $build/NAME, for Release and static.
cmake_target() {
  local name=$1 source=$2 target=$3
  shift 3
  cmake -S "$source" -B "$build/$name" -G Ninja \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR="$arch" \
    -DCMAKE_C_COMPILER="$prefix-gcc-posix" -DCMAKE_CXX_COMPILER="$prefix-g++-posix" \
    -DCMAKE_RC_COMPILER="$prefix-windres" \
    -DCMAKE_FIND_ROOT_PATH="/usr/$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" -DBUILD_SHARED_LIBS=OFF \
    -Wno-dev --no-warn-unused-cli "$@" >/dev/null
  cmake --build "$build/$name" -j "$jobs" --target "$target" >/dev/null
}

# compile_archive NAME [FLAG...] -- SOURCE...: compiles each C file and
# archives the objects as $out/lib/libNAME.a. Object names carry their
# folder: libwebp has files of one name in several.
compile_archive() {
  local name=$1 flags=() objects=() c o
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$build/$name" "$out/lib"
  for c in "$@"; do
    o="$build/$name/$(basename "$(dirname "$c")")-$(basename "${c%.c}").o"
    "$prefix-gcc-posix" -O2 -w "${flags[@]}" -c "$c" -o "$o"
    objects+=("$o")
  done
  "$prefix-ar" rcs "$out/lib/lib$name.a" "${objects[@]}"
}

# headers [SUBFOLDER] -- FILE...: into $out/include (or a folder of it).
headers() {
  local into="$out/include"
  [ "$1" = -- ] || { into="$into/$1"; shift; }
  shift
  mkdir -p "$into"
  cp "$@" "$into/"
}

build_jpeg() {
  cmake_target libjpeg-turbo "$jpeg_src" jpeg-static \
    -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF
  mkdir -p "$out/lib"
  cp "$build/libjpeg-turbo/libjpeg.a" "$out/lib/libjpeg.a"
  headers -- "$build/libjpeg-turbo/jconfig.h" "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h"
}

build_gif() {
  local c sources=()
  for c in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    sources+=("$gif_src/$c.c")
  done
  compile_archive gif -std=gnu99 -I "$gif_src" -- "${sources[@]}"
  headers -- "$gif_src/gif_lib.h"
}

build_zlib() {
  # Only what inflating and deflating in memory need; gz* file calls are left out.
  local c sources=()
  for c in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    sources+=("$zlib_src/$c.c")
  done
  compile_archive z -I "$zlib_src" -- "${sources[@]}"
  headers -- "$zlib_src/zlib.h" "$zlib_src/zconf.h"
}

build_png() {
  # The default configuration, as the library's own build makes it.
  mkdir -p "$build/png-config"
  cp "$png_src/scripts/pnglibconf.h.prebuilt" "$build/png-config/pnglibconf.h"
  local c sources=()
  for c in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite \
    pngwtran pngwutil; do
    sources+=("$png_src/$c.c")
  done
  compile_archive png -I "$build/png-config" -I "$png_src" -I "$out/include" -- "${sources[@]}"
  headers -- "$png_src/png.h" "$png_src/pngconf.h" "$build/png-config/pnglibconf.h"
}

# Plain C without configuration: every source file of the library.
build_lcms() {
  compile_archive lcms2 -I "$lcms_src/include" -- "$lcms_src"/src/*.c
  headers -- "$lcms_src/include/lcms2.h"
}

# The decoder and the container reader only (no encoder, no threads).
build_webp() {
  compile_archive webp -I "$webp_src" -I "$webp_src/src" -- \
    "$webp_src"/src/dec/*.c "$webp_src"/src/dsp/*.c "$webp_src"/src/utils/*.c
  compile_archive webpdemux -I "$webp_src" -I "$webp_src/src" -- "$webp_src/src/demux/demux.c"
  headers webp -- "$webp_src"/src/webp/decode.h "$webp_src"/src/webp/demux.h "$webp_src"/src/webp/mux_types.h \
    "$webp_src"/src/webp/types.h
}

# libtiff with the codecs photos and scans use (none, PackBits, LZW,
# Deflate and JPEG, the last two on the zlib and libjpeg-turbo built above);
# no tools, tests, C++ stream interface or further codec libraries. Its
# Win32 file calls are left out too: pictures reach it from memory, and
# with them every source file would include <windows.h>, which made the
# build five times as long, and the library would declare its handles
# other than tiffio.h does for its users.
build_tiff() {
  local codec off=()
  for codec in ccitt thunder next logluv mdi pixarlog old-jpeg jpeg12 jbig lerc lzma zstd webp libdeflate cxx \
    win32-io tiff-tools tiff-tests tiff-contrib tiff-docs; do
    off+=("-D$codec=OFF")
  done
  cmake_target libtiff "$tiff_src" tiff "${off[@]}" -Dpackbits=ON -Dlzw=ON -Dzlib=ON -Djpeg=ON \
    -DZLIB_INCLUDE_DIR="$out/include" -DZLIB_LIBRARY="$out/lib/libz.a" \
    -DJPEG_INCLUDE_DIR="$out/include" -DJPEG_LIBRARY="$out/lib/libjpeg.a"
  mkdir -p "$out/lib"
  cp "$build/libtiff/libtiff/libtiff.a" "$out/lib/libtiff.a"
  headers -- "$tiff_src/libtiff/tiff.h" "$tiff_src/libtiff/tiffio.h" "$tiff_src/libtiff/tiffvers.h" \
    "$build/libtiff/libtiff/tiffconf.h"
}

# In the order they depend on each other: libpng and libtiff on zlib,
# libtiff on libjpeg-turbo.
steps=(jpeg gif zlib png lcms webp tiff)
for arch in "${todo[@]}"; do
  built "$arch" && continue
  prefix="$arch-w64-mingw32"
  out="$deps/$arch.partial"
  build="$deps/build/$arch"
  remove_own "$out"
  echo "build-win-deps: building libjpeg-turbo, giflib, zlib, libpng, lcms2, libwebp and libtiff for $arch" >&2
  for step in "${steps[@]}"; do
    remove_own "$build"
    mkdir -p "$build"
    started=$SECONDS
    "build_$step"
    echo "build-win-deps: $step for $arch in $((SECONDS - started)) s" >&2
  done
  for package in "${packages[@]}"; do
    tree=$(find "$src_dir" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | sort | tail -1)
    echo "$package $(basename "$tree")"
  done >"$out/built"
  remove_own "$deps/$arch"
  mv "$out" "$deps/$arch"
done
remove_own "$deps/build"
