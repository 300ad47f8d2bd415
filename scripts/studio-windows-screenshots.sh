#!/usr/bin/env bash
# Screenshots of Glimmerset Studio for Windows, under wine64 and Xvfb: the
# list with the thumbnails of a dozen of Debian's wallpapers
# (plasma-workspace-wallpapers), the settings page during an effect demo,
# and both again at 144 DPI.
#
#   scripts/studio-windows-screenshots.sh [WIN64_BUILD_DIR]   -> docs/studio-windows-*.png
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
win_build="$(cd "${1:-$root/build/win64}" && pwd)"
studio="$win_build/bin/glimmerset-studio.exe"
[ -f "$studio" ] || { echo "missing $studio" >&2; exit 1; }
# shellcheck source=../tests/support/integration_helpers.sh
source "$root/tests/support/integration_helpers.sh"
mapfile -t pictures < <(it_wallpapers)
[ "${#pictures[@]}" -ge 12 ] || { echo "plasma-workspace-wallpapers is needed" >&2; exit 1; }

it_begin gs-studio-win-shots
display=$(it_free_display 520 620) || it_abort "no free X display"
it_xvfb "$display" -screen 0 1600x1100x24 || it_abort "no X server"
export DISPLAY=":$display" LC_ALL=C.UTF-8

it_private_wine_prefix
wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1

mkdir -p "$work/photos"
args=()
for p in "${pictures[@]}"; do
  ln -s "${p%%:*}" "$work/photos/${p##*:}.jpg"
  f="Z:$work/photos/${p##*:}.jpg"
  args+=("${f//\//\\}")
done

window_shot() {  # window_shot WINDOW FILE: the window with its frame, as a small PNG
  local geometry
  geometry=$(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print w "x" h "+" x "+" y}')
  xwd -root -silent | convert xwd:- -crop "$geometry" +repage -strip -colors 256 "$2"
}

run() {  # run SUFFIX: the two screenshots at the prefix's DPI
  local suffix=$1 pid win scale
  scale=$2
  wine64 "$studio" "${args[@]}" >/dev/null 2>&1 &
  pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --name "Glimmerset Studio" 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.2
  done
  [ -n "$win" ] || { echo "no studio window" >&2; exit 1; }
  sleep 8  # the thumbnails of twelve large photos
  # The photos added are selected; one is, as while working: a click on
  # the first.
  local x y
  eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/{print "x=" $NF} /Absolute upper-left Y/{print "y=" $NF}')"
  xdotool mousemove $((x + 90 * scale / 100)) $((y + 130 * scale / 100)) click 1
  sleep 0.5
  window_shot "$win" "$root/docs/studio-windows-list$suffix.png"
  xdotool key ctrl+2
  sleep 0.5
  # The settings panel's "Effects" tab, then an effect in its list.
  eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/{print "x=" $NF} /Absolute upper-left Y/{print "y=" $NF}')"
  xdotool mousemove $((x + 141 * scale / 100)) $((y + 97 * scale / 100)) click 1
  sleep 0.5
  xdotool mousemove $((x + 110 * scale / 100)) $((y + 236 * scale / 100)) click 1
  sleep 1.3
  window_shot "$win" "$root/docs/studio-windows-settings$suffix.png"
  kill "$pid" 2>/dev/null || true
  timeout 20 wineserver -k >/dev/null 2>&1 || true
}

run "" 100
timeout 30 wineserver -p >/dev/null 2>&1 || true
wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
timeout 20 wineserver -k >/dev/null 2>&1 || true
timeout 30 wineserver -p >/dev/null 2>&1 || true
run "-144dpi" 150
ls -la "$root"/docs/studio-windows-*.png
