#!/usr/bin/env bash
# Glimmerset Studio for Windows under wine64 and Xvfb, as a user drives it:
# started with three photos on its command line (names in Greek and
# Japanese among them, as Explorer's "Open with" passes them), saved with
# the keyboard through the common Save dialog (Ctrl+S, a name typed,
# Return), the saver it wrote checked and played by the player, then opened
# again: its pictures are listed, a removal is undone, and the show as it
# stands is played.
#
#   tests/win32/studio_integration.sh [WIN64_BUILD_DIR] [GLIMMERSET_TOOL]
#
# Defaults: build/win64 and build/native/bin/glimmerset. The win64 build
# must hold bin/glimmerset-studio.exe and bin/glimmerset-player.scr. Ends
# with the line "N passed, M failed"; the exit status is non-zero when
# anything failed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source-path=SCRIPTDIR source=../support/integration_helpers.sh
source "$root/tests/support/integration_helpers.sh"
win_build="$(cd "${1:-$root/build/win64}" && pwd)"
tool="${2:-$root/build/native/bin/glimmerset}"
studio="$win_build/bin/glimmerset-studio.exe"
player="$win_build/bin/glimmerset-player.scr"
for f in "$studio" "$player"; do
  [ -f "$f" ] || it_abort "missing $f"
done
it_require Xvfb xwd convert xdotool xwininfo timeout

it_begin gs-win32-studio-it

display=$(it_free_display 400 499) || it_abort "no free X display"
it_xvfb "$display" -screen 0 1024x768x24 || it_abort "no X server"
export DISPLAY=":$display"
# Wine hands the command line's UTF-8 names to the program in UTF-16.
export LC_ALL=C.UTF-8

# --- wine prefix: a private copy of the project's ready prefix -----------------
it_private_wine_prefix
# Windows with their frames, which the keyboard is sent to, as without a
# window manager wine draws them itself.
timeout 30 wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true

winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
wait_window() {  # wait_window PATTERN: the id of a window whose name matches
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
keys() {  # keys WINDOW KEY...: the keys pressed in that window
  local w=$1
  shift
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  sleep 0.3
  xdotool key --clearmodifiers "$@"
}
# Pixels of a colour on the screen (within 6 %): a thumbnail of a photo of
# that plain colour is 128 x 96 of them. The list draws a selected
# thumbnail blended half and half with the selection's colour, which is
# counted too.
highlight=(48 150 250)
count_exactly() {  # count_exactly FILE R G B
  convert "$1" -fuzz 6% -fill black +opaque "rgb($2,$3,$4)" -fill white -opaque "rgb($2,$3,$4)" \
    -format '%[fx:round(mean*w*h)]' info:
}
count_colour() {  # count_colour FILE R G B: as it is, or drawn selected
  local plain blended
  plain=$(count_exactly "$1" "$2" "$3" "$4")
  blended=$(count_exactly "$1" $((($2 + highlight[0]) / 2)) $((($3 + highlight[1]) / 2)) $((($4 + highlight[2]) / 2)))
  echo $((plain + blended))
}
# The screen cut to the studio's list: the preview of the selected slide
# beside it, 360 pixels wide at 96 DPI, would count as a thumbnail.
list_shot() {  # list_shot FILE
  local x y w
  shot "$1"
  eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/{print "x=" $NF} /Absolute upper-left Y/{print "y=" $NF} /Width:/{print "w=" $NF}')"
  convert "$1" -crop "$((w - 380))x2000+$x+$y" +repage "$1"
}
listed() {  # listed R G B...: each colour's thumbnail is in the list
  local n
  list_shot "$work/list.png"
  while [ $# -ge 3 ]; do
    n=$(count_colour "$work/list.png" "$1" "$2" "$3")
    [ "$n" -ge 10000 ] || { note "rgb($1,$2,$3): $n pixels"; return 1; }
    shift 3
  done
}
not_listed() {  # not_listed R G B
  local n
  list_shot "$work/list.png"
  n=$(count_colour "$work/list.png" "$1" "$2" "$3")
  [ "$n" -lt 500 ] || { note "rgb($1,$2,$3): $n pixels"; return 1; }
}
title_is() { xdotool getwindowname "$1" 2>/dev/null | grep -qx -- "$2"; }

mkdir -p "$work/photos"
convert -size 320x240 xc:'rgb(200,40,40)' -quality 95 "$work/photos/red Ωμέγα.jpg"
convert -size 320x240 xc:'rgb(40,200,40)' -quality 95 "$work/photos/green 東京.jpg"
convert -size 320x240 xc:'rgb(40,40,200)' -quality 95 "$work/photos/blue.jpg"
saver="$work/Family.scr"

# --- a new saver from the command line, saved with the keyboard --------------------
spawn 120 "$work/studio.out" + wine64 "$studio" "$(winpath "$work/photos/red Ωμέγα.jpg")" \
  "$(winpath "$work/photos/green 東京.jpg")" "$(winpath "$work/photos/blue.jpg")"
win=""
win=$(wait_window "^Untitled\\* - Glimmerset Studio$") || true
check "the studio opens a new saver with the photos given" test -n "$win"
if [ -n "$win" ]; then
  check "  ...and lists their thumbnails, the Greek and the Japanese names too" \
    wait_for 15 listed 200 40 40 40 200 40 40 40 200
  keys "$win" ctrl+s
  dialog=""
  dialog=$(wait_window "^Save saver$") || true
  check "Ctrl+S asks where to save with the Save dialog" test -n "$dialog"
  if [ -n "$dialog" ]; then
    keys "$dialog" ctrl+a
    xdotool type --delay 20 "$(winpath "$saver")"
    xdotool key --clearmodifiers Return
  fi
  check "the saver is written under the name typed" wait_for 30 test -s "$saver"
  check "  ...and the title bar names it without the modified mark" \
    wait_for 10 title_is "$win" "Family.scr - Glimmerset Studio"
  keys "$win" alt+F4
  check "the studio ends when everything is saved" ended_within 15
fi
stop

# --- the saver it wrote ------------------------------------------------------------
if [ -s "$saver" ]; then
  size=$(stat -c %s "$player")
  check "the saver starts with the player installed beside the studio" cmp -s -n "$size" "$player" "$saver"
  if [ -x "$tool" ]; then
    holds_three() { "$tool" inspect "$saver" | grep -Eq '^ +ImageCount +3$'; }
    check "  ...and holds the three pictures" holds_three
  fi
  spawn 60 /dev/null + wine64 "$saver" /s
  check "the player plays the saver: the first photo fills the middle of the screen" \
    shot_becomes 20 "$work/show.png" "$DISPLAY" points_are 200 40 40 "512 384"
  stop
else
  failed=$((failed + 1)); echo "FAIL the player plays the saver: no saver"
fi

# --- opened again: its pictures listed, a removal undone ------------------------------
if [ -s "$saver" ]; then
  spawn 120 "$work/studio2.out" + wine64 "$studio" "$(winpath "$saver")"
  win=""
  win=$(wait_window "^Family.scr - Glimmerset Studio$") || true
  check "the studio opens the saver given on its command line" test -n "$win"
  if [ -n "$win" ]; then
    check "  ...and lists its three pictures" wait_for 15 listed 200 40 40 40 200 40 40 40 200
    # The first picture is selected when a saver opens.
    keys "$win" Delete
    check "Delete removes the selected picture" wait_for 5 not_listed 200 40 40
    check "  ...and marks the saver modified" wait_for 5 title_is "$win" "Family.scr\\* - Glimmerset Studio"
    keys "$win" ctrl+z
    check "Ctrl+Z brings it back" wait_for 5 listed 200 40 40 40 200 40 40 40 200
    check "  ...and the saver is as saved again" wait_for 5 title_is "$win" "Family.scr - Glimmerset Studio"

    # Play (F5): the show as it stands, from a private copy, full screen.
    keys "$win" F5
    check "F5 plays the show full screen with the player beside the studio" \
      shot_becomes 20 "$work/play.png" "$DISPLAY" points_are 200 40 40 "512 384"
    temp_dir="$(ls -d "$WINEPREFIX"/drive_c/users/*/Temp 2>/dev/null | grep -v /Public/ | head -1)"
    copy_there() { ls "$temp_dir"/glimmerset-studio-*/show-1.scr >/dev/null 2>&1; }
    check "  ...from a copy in the user's temporary folder" copy_there
    # The show ends as a screen saver does, on a move of the mouse.
    xdotool mousemove 20 20
    sleep 0.3
    xdotool mousemove 400 300
    show_gone() { ! xdotool search --name "^New Saver$" >/dev/null 2>&1; }
    check "  ...which ends on a move of the mouse" wait_for 10 show_gone
    keys "$win" alt+F4
    check "the studio ends without asking" ended_within 15
    copy_gone() { ! ls -d "$temp_dir"/glimmerset-studio-* >/dev/null 2>&1; }
    check "  ...and the copy it played is gone" copy_gone
  fi
  stop
fi

it_summary
