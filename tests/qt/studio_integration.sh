#!/usr/bin/env bash
# Glimmerset Studio under Xvfb, as a user drives it: started with two photos
# on its command line (a path and a file:// address, as a file manager's
# "Open with" passes them), saved with the keyboard (Ctrl+S, a name typed
# into the save dialog, Return), and the saver it wrote played by the
# player.
#
#   tests/qt/studio_integration.sh [BUILD_DIR]
#
# BUILD_DIR (default build/native) must hold bin/glimmerset-studio and
# bin/glimmerset-player. Ends with the line "N passed, M failed"; the exit
# status is non-zero when anything failed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source-path=SCRIPTDIR source=../support/integration_helpers.sh
source "$root/tests/support/integration_helpers.sh"
build="$(cd "${1:-$root/build/native}" && pwd)"
studio="$build/bin/glimmerset-studio"
player="$build/bin/glimmerset-player"
for f in "$studio" "$player"; do
  [ -x "$f" ] || it_abort "missing $f"
done
it_require Xvfb xwd convert xdotool timeout

it_begin gs-studio-it

display=$(it_free_display 292 392) || it_abort "no free X display"
screen_w=1024
screen_h=768
it_xvfb "$display" -screen 0 ${screen_w}x${screen_h}x24 || it_abort "no X server"
export DISPLAY=":$display"
it_private_user
# The studio is looked at on the X server, whatever platform the caller chose.
unset QT_QPA_PLATFORM
mkdir -p "$work/photos"

wait_window() {  # wait_window PATTERN: the id of a visible window whose name matches
  local id
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
type_into() {  # type_into WINDOW TEXT: the text typed over the focused field, then Return
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  sleep 0.5
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$2"
  xdotool key --clearmodifiers Return
}

# Two photos of plain colours, so that the played show can be told by a pixel.
convert -size 320x240 xc:'rgb(200,40,40)' -quality 95 "$work/photos/red one.jpg"
convert -size 320x240 xc:'rgb(40,200,40)' -quality 95 "$work/photos/green.jpg"

spawn 120 "$work/studio.out" + "$studio" "$work/photos/red one.jpg" "file://$work/photos/green.jpg"
win=""
win=$(wait_window "Glimmerset Studio") || true
check "the studio opens its window with the photos given" test -n "$win"
if [ -n "$win" ]; then
  # Each photo's thumbnail in the grid (the window's left 300 pixels below
  # its bars), 320 x 240 shown at 128 x 96; the selection tints a colour
  # towards the highlight, so each is told by its dominant channel.
  thumbnails_shown() {
    local X Y WIDTH HEIGHT SCREEN red green
    eval "$(xdotool getwindowgeometry --shell "$win")"
    shot "$work/grid.png"
    convert "$work/grid.png" -crop "300x$((HEIGHT - 60))+$X+$((Y + 50))" +repage "$work/grid-left.png"
    red=$(convert "$work/grid-left.png" -fx '(r>0.47 && g<0.39) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:)
    green=$(convert "$work/grid-left.png" -fx '(g>0.59 && r<0.39 && b<0.47) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:)
    [ "$red" -ge 12000 ] && [ "$green" -ge 12000 ] && return 0
    echo "  pixels of the red and the green thumbnail: $red, $green"
    return 1
  }
  check "the grid shows both photos' thumbnails" wait_for 20 thumbnails_shown
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  sleep 0.5
  xdotool key --clearmodifiers ctrl+s
  dialog=""
  dialog=$(wait_window "^Save saver") || true
  check "Ctrl+S asks where to save a new saver" test -n "$dialog"
  [ -n "$dialog" ] && type_into "$dialog" "$HOME/Family"
  # A native build has no Windows player beside the studio: it asks for the
  # program the saver starts with, and any file will do for the Linux player.
  windows_player="$root/build/win64/bin/glimmerset-player.scr"
  if [ ! -f "$windows_player" ]; then
    windows_player="$work/stand-in player.scr"
    printf 'MZ' >"$windows_player"
  fi
  if [ ! -f "$(dirname "$studio")/glimmerset-player.scr" ]; then
    asked=""
    asked=$(wait_window "^Windows player") || true
    check "with no Windows player installed, the studio asks for one" test -n "$asked"
    [ -n "$asked" ] && type_into "$asked" "$windows_player"
  fi
  check "the saver is written under the name typed" wait_for 20 test -s "$HOME/Family.scr"
  saved_title() { xdotool getwindowname "$win" | grep -q '^Family.scr - Glimmerset Studio$'; }
  check "  ...and the title bar names it without the modified mark" saved_title

  # Play in a window (F5): the show as it stands, from a private copy.
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  sleep 0.3
  xdotool key --clearmodifiers F5
  red_shown() {  # the first photo, 320 x 240, somewhere on the screen
    local n
    for _ in $(seq 40); do
      shot "$work/play.png"
      n=$(convert "$work/play.png" -fuzz 4% -fill white -opaque 'rgb(200,40,40)' -fill black +opaque white \
            -format '%[fx:round(mean*w*h)]' info:)
      [ "$n" -ge 70000 ] && return 0
      sleep 0.25
    done
    echo "  red pixels on the screen: $n"
    return 1
  }
  check "F5 plays the show in a window with the player" red_shown
  private_copy() {
    local d
    d=$(ls -d "$TMPDIR"/glimmerset-studio-* 2>/dev/null | head -1)
    [ -n "$d" ] && [ "$(stat -c %a "$d")" = 700 ] && ls "$d"/*.scr >/dev/null 2>&1
  }
  check "  ...from a copy in a folder only the user can read" private_copy
  # The player was started on its own; it is ended by its id.
  for p in $(pgrep -f -- "--window $TMPDIR/glimmerset-studio-" || true); do kill "$p" 2>/dev/null || true; done
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  sleep 0.3
  xdotool key --clearmodifiers ctrl+q
  check "Ctrl+Q ends the studio when everything is saved" ended_within 10
  no_copy_left() { ! ls -d "$TMPDIR"/glimmerset-studio-* >/dev/null 2>&1; }
  check "  ...and the copy it played is gone" no_copy_left
fi
stop

if [ -s "$HOME/Family.scr" ]; then
  spawn 120 "$work/player.out" + "$player" "$HOME/Family.scr"
  # The first photo at its size in the middle of the screen, the gradient
  # around it.
  check "the player plays the saver the studio wrote: the first photo" \
    shot_becomes 10 "$work/show.png" "$DISPLAY" points_are 200 40 40 "$((screen_w / 2)) $((screen_h / 2))"
  stop
else
  failed=$((failed + 1)); echo "FAIL the player plays the saver the studio wrote: no saver"
fi

it_summary
