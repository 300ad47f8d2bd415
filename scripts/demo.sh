#!/usr/bin/env bash
# The demo in one command, on a fresh Debian machine: installs what is
# needed, builds the authoring tool (native) and the screen saver (win64),
# draws three pictures and synthesizes a melody, packs them into
# "build/demo/Glimmerset Demo.scr" and runs it full screen under wine64 for
# a few seconds. On the user's display when there is one; otherwise under
# Xvfb, with a screenshot in build/demo/screenshot.png.
#
#   scripts/demo.sh [SECONDS]      how long the show runs (default 20)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
case "$seconds" in
  '' | *[!0-9]*) echo "demo: SECONDS must be a whole number" >&2; exit 2 ;;
esac
cd "$root"
jobs=2

echo "demo: installing packages" >&2
"$root/scripts/setup-deps.sh"
bash "$root/scripts/build-win-deps.sh" x86_64

echo "demo: building" >&2
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target glimmerset
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs" --target glimmerset-player wintest_helper

demo="$root/build/demo"
mkdir -p "$demo"
echo "demo: making the pictures and the melody" >&2
python3 "$root/scripts/make_content.py" demo "$demo/content"
scr="$demo/Glimmerset Demo.scr"
"$root/build/native/bin/glimmerset" pack -o "$scr" --player "$root/build/win64/bin/glimmerset-player.scr" \
  --title "Glimmerset Demo" --about "Pictures drawn and a melody synthesized by the Glimmerset demo script." \
  --effects all --seconds 4 --speed 6 --display fit --loop --gradient 2 --color1 101030 --color2 303070 \
  --preview "$demo/content/preview.bmp" --melody "$demo/content/melody.wav" \
  "$demo/content/sunset.bmp" "$demo/content/sea.bmp" "$demo/content/rings.bmp"

xvfb_pid=""
show_pid=""
cleanup() {
  [ -n "$show_pid" ] && kill "$show_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

headless=0
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  display=""
  for n in $(seq 80 180); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
  done
  [ -n "$display" ] || { echo "demo: no free X display number" >&2; exit 1; }
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  export DISPLAY=":$display"
  # No sound card here: a null ALSA device lets the melody play silently.
  printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$demo/alsa-null.conf"
  export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$demo/alsa-null.conf"
fi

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
