#!/usr/bin/env bash
# Screenshots of Glimmerset Studio for the README, under Xvfb: the window
# with a dozen of Debian's wallpapers (plasma-workspace-wallpapers), a
# slide in the preview at 4:3, and the effects page during a demo.
#
#   scripts/studio-screenshots.sh [BUILD_DIR]   -> docs/studio-*.png
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build/native}" && pwd)"
studio="$build/bin/glimmerset-studio"
[ -x "$studio" ] || { echo "missing $studio" >&2; exit 1; }
# shellcheck source=../tests/support/integration_helpers.sh
source "$root/tests/support/integration_helpers.sh"
mapfile -t pictures < <(it_wallpapers)
[ "${#pictures[@]}" -ge 12 ] || { echo "plasma-workspace-wallpapers is needed" >&2; exit 1; }

it_begin gs-studio-shots
display=$(it_free_display 393 493) || it_abort "no free X display"
it_xvfb "$display" -screen 0 1200x800x24 || it_abort "no X server"
export DISPLAY=":$display" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

# Each under the name of its wallpaper, as an author's photos have names.
mkdir -p "$work/photos"
named=()
for p in "${pictures[@]}"; do
  cp "${p%%:*}" "$work/photos/${p##*:}.jpg"
  named+=("$work/photos/${p##*:}.jpg")
done
"$studio" "${named[@]}" >"$work/studio.log" 2>&1 &
it_on_exit "kill $! 2>/dev/null"
win=""
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name "Glimmerset Studio" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "the studio did not open" >&2; cat "$work/studio.log" >&2; exit 1; }
xdotool windowmove "$win" 0 0 windowsize "$win" 1180 760
# The thumbnails come from worker threads; a busy machine needs a while.
sleep 8
shot() { xwd -silent -root | convert xwd:- -crop "$1" +repage -strip -define png:compression-level=9 "$2"; }
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-0.5}"; }
docs="$root/docs"

# One picture selected, its slide in the preview.
click 228 110 1
shot 1180x760+0+0 "$docs/studio-window.png"

# A portrait photo fitted to a 4:3 screen over the gradient.
click 77 278 1
click 943 634
xdotool key Down Down Return
sleep 0.5
click 508 67
xdotool key Down Down Return
sleep 1
shot 840x300+335+50 "$docs/studio-preview.png"

# The effects page: a click on an effect plays it in the demo picture.
click 461 408
click 500 560 0.6
shot 820x400+340+350 "$docs/studio-effects.png"
