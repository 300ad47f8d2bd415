#!/usr/bin/env bash
# The demo in one command, on a fresh Debian machine: installs what is
# needed, builds the authoring tool and the Linux player (native, Qt 6),
# draws three pictures and synthesizes a melody, packs them into
# "build/demo/Glimmerset Demo.scr" and plays it full screen with the Linux
# player for a few seconds. On the user's display when there is one;
# otherwise under Xvfb, with a screenshot in build/demo/screenshot.png.
#
#   scripts/demo.sh [SECONDS]             how long the show runs (default 20)
#   scripts/demo.sh --windows [SECONDS]   the same with the Windows player
#                                         under wine64 (cross-built first)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
windows=0
if [ "${1:-}" = "--windows" ]; then
  windows=1
  shift
fi
seconds="${1:-20}"
case "$seconds" in
  '' | *[!0-9]*) echo "demo: SECONDS must be a whole number" >&2; exit 2 ;;
esac
cd "$root"
jobs=2
demo="$root/build/demo"

# Pictures, melody and preview, and the pack options both players share.
make_content() {
  mkdir -p "$demo"
  echo "demo: making the pictures and the melody" >&2
  python3 "$root/scripts/make_content.py" demo "$demo/content"
}
pack_demo() {  # pack_demo PLAYER
  "$root/build/native/bin/glimmerset" pack -o "$scr" --player "$1" \
    --title "Glimmerset Demo" --about "Pictures drawn and a melody synthesized by the Glimmerset demo script." \
    --effects all --seconds 4 --speed 6 --display fit --loop --gradient 2 --color1 101030 --color2 303070 \
    --preview "$demo/content/preview.bmp" --melody "$demo/content/melody.wav" \
    "$demo/content/sunset.bmp" "$demo/content/sea.bmp" "$demo/content/rings.bmp"
}
scr="$demo/Glimmerset Demo.scr"

xvfb_pid=""
show_pid=""
cleanup() {
  [ -n "$show_pid" ] && kill "$show_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# A display: the user's, or a private Xvfb.
headless=0
open_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  headless=1
  local display="" n
  for n in $(seq 80 180); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
  done
  [ -n "$display" ] || { echo "demo: no free X display number" >&2; exit 1; }
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  export DISPLAY=":$display"
  # No sound card here: a null ALSA device lets the melody play silently.
  mkdir -p "$demo"
  printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$demo/alsa-null.conf"
  export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$demo/alsa-null.conf"
}

if [ "$windows" -eq 0 ]; then
  echo "demo: installing packages" >&2
  "$root/scripts/setup-deps.sh"
  echo "demo: building" >&2
  cmake --preset native >/dev/null
  cmake --build --preset native -j "$jobs" --target glimmerset glimmerset-player
  make_content
  # The Linux player reads the payload from the end of the file it is
  # given, so a saver for it needs no Windows program in front.
  : >"$demo/no-player"
  pack_demo "$demo/no-player"
  open_display
  echo "demo: running the show for $seconds s on $DISPLAY" >&2
  timeout $((seconds + 60)) "$root/build/native/bin/glimmerset-player" "$scr" &
  show_pid=$!
  sleep "$seconds"
  if [ "$headless" -eq 1 ]; then
    xwd -root -silent -display "$DISPLAY" | convert xwd:- "$demo/screenshot.png"
    echo "demo: screenshot in $demo/screenshot.png" >&2
  fi
  # A key press ends the show as a user's would.
  xdotool key space 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$show_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$show_pid" 2>/dev/null; then kill "$show_pid" 2>/dev/null || true; fi
  wait "$show_pid" 2>/dev/null || true
  show_pid=""
  echo "demo: done; play it again with build/native/bin/glimmerset-player \"$scr\"" >&2
  exit 0
fi

echo "demo: installing packages" >&2
"$root/scripts/setup-deps.sh"
bash "$root/scripts/build-win-deps.sh" x86_64

echo "demo: building" >&2
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target glimmerset
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs" --target glimmerset-player wintest_helper

make_content
pack_demo "$root/build/win64/bin/glimmerset-player.scr"

open_display

"$root/scripts/wine-setup"
source "$root/scripts/wine-env"
helper="$root/build/win64/bin/wintest_helper.exe"

echo "demo: running the show for $seconds s on $DISPLAY" >&2
timeout $((seconds + 60)) wine64 "$scr" /s >/dev/null 2>&1 &
show_pid=$!
timeout 60 wine64 "$helper" wait-window TSSWindow "Glimmerset Demo" 45000 >/dev/null 2>&1 || true
sleep "$seconds"
if [ "$headless" -eq 1 ]; then
  xwd -root -silent -display "$DISPLAY" | convert xwd:- "$demo/screenshot.png"
  echo "demo: screenshot in $demo/screenshot.png" >&2
fi
# A key press ends the show as a user's would.
timeout 30 wine64 "$helper" key 0x20 >/dev/null 2>&1 || true
for _ in $(seq 100); do kill -0 "$show_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$show_pid" 2>/dev/null; then kill "$show_pid" 2>/dev/null || true; fi
wait "$show_pid" 2>/dev/null || true
show_pid=""
echo "demo: done; the screen saver is $scr" >&2
