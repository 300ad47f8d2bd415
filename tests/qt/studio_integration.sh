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
build="$(cd "${1:-$root/build/native}" && pwd)"
studio="$build/bin/glimmerset-studio"
player="$build/bin/glimmerset-player"
for f in "$studio" "$player"; do
  [ -x "$f" ] || { echo "studio integration: missing $f" >&2; echo "0 passed, 1 failed"; exit 1; }
done
for c in Xvfb xwd convert xdotool timeout; do
  command -v "$c" >/dev/null || { echo "studio integration: $c is missing (scripts/setup-deps.sh)" >&2; echo "0 passed, 1 failed"; exit 1; }
done

work="$(mktemp -d /tmp/gs-studio-it.XXXXXX)"
xvfb_pid=""
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  case "$work" in
    /tmp/gs-studio-it.?*) rm -rf -- "$work" ;;
  esac
}
trap cleanup EXIT

display=""
for n in $(seq 292 392); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "studio integration: no free X display" >&2; echo "0 passed, 1 failed"; exit 1; }
screen_w=1024
screen_h=768
Xvfb ":$display" -screen 0 ${screen_w}x${screen_h}x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$TMPDIR" "$work/photos"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset XSCREENSAVER_WINDOW XDG_CURRENT_DESKTOP QT_QPA_PLATFORM
printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$work/alsa.conf"
export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf"

passed=0
failed=0
check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1)); echo "PASS $name"
  else
    failed=$((failed + 1)); echo "FAIL $name"
  fi
}
shot() { xwd -root -silent | convert xwd:- "$1"; }
pixel() {  # pixel FILE X Y -> "r g b"
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/p' | head -1
}
near() {  # near "r g b" R G B: within 12 per channel
  local r g b
  read -r r g b <<<"$1"
  [ -n "${r:-}" ] && [ $(((r - $2) ** 2 < 145 && (g - $3) ** 2 < 145 && (b - $4) ** 2 < 145)) -eq 1 ]
}
wait_window() {  # wait_window PATTERN: the id of a visible window whose name matches
  local i id
  for i in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_file() {  # wait_file PATH: within 20 s
  local i
  for i in $(seq 200); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

# Two photos of plain colours, so that the played show can be told by a pixel.
convert -size 320x240 xc:'rgb(200,40,40)' -quality 95 "$work/photos/red one.jpg"
convert -size 320x240 xc:'rgb(40,200,40)' -quality 95 "$work/photos/green.jpg"

timeout 120 "$studio" "$work/photos/red one.jpg" "file://$work/photos/green.jpg" >"$work/studio.out" 2>&1 &
studio_pid=$!
started+=("$studio_pid")
win=""
win=$(wait_window "Glimmerset Studio") || true
check "the studio opens its window with the photos given" test -n "$win"
if [ -n "$win" ]; then
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  sleep 0.5
  xdotool key --clearmodifiers ctrl+s
  dialog=""
  dialog=$(wait_window "^Save saver") || true
  check "Ctrl+S asks where to save a new saver" test -n "$dialog"
  if [ -n "$dialog" ]; then
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    sleep 0.5
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$HOME/Family"
    xdotool key --clearmodifiers Return
  fi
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
    if [ -n "$asked" ]; then
      xdotool windowfocus --sync "$asked" 2>/dev/null || true
      sleep 0.5
      xdotool key --clearmodifiers ctrl+a
      xdotool type --delay 20 "$windows_player"
      xdotool key --clearmodifiers Return
    fi
  fi
  check "the saver is written under the name typed" wait_file "$HOME/Family.scr"
  saved_title() { xdotool getwindowname "$win" | grep -q '^Family.scr - Glimmerset Studio$'; }
  check "  ...and the title bar names it without the modified mark" saved_title

  # Play in a window (F5): the show as it stands, from a private copy.
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  sleep 0.3
  xdotool key --clearmodifiers F5
  red_shown() {  # the first photo, 320 x 240, somewhere on the screen
    local i n
    for i in $(seq 40); do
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
  ended() {
    local i
    for i in $(seq 100); do kill -0 "$studio_pid" 2>/dev/null || return 0; sleep 0.1; done
    return 1
  }
  check "Ctrl+Q ends the studio when everything is saved" ended
  no_copy_left() { ! ls -d "$TMPDIR"/glimmerset-studio-* >/dev/null 2>&1; }
  check "  ...and the copy it played is gone" no_copy_left
fi
kill "$studio_pid" 2>/dev/null || true
wait "$studio_pid" 2>/dev/null || true

if [ -s "$HOME/Family.scr" ]; then
  timeout 120 "$player" "$HOME/Family.scr" >"$work/player.out" 2>&1 &
  player_pid=$!
  started+=("$player_pid")
  # The first photo at its size in the middle of the screen, the gradient
  # around it.
  red_in_the_middle() {
    local i p
    for i in $(seq 40); do
      shot "$work/show.png"
      p=$(pixel "$work/show.png" $((screen_w / 2)) $((screen_h / 2)))
      near "$p" 200 40 40 && return 0
      sleep 0.25
    done
    echo "  the middle of the screen: $p"
    return 1
  }
  check "the player plays the saver the studio wrote: the first photo" red_in_the_middle
  kill "$player_pid" 2>/dev/null || true
  wait "$player_pid" 2>/dev/null || true
else
  failed=$((failed + 1)); echo "FAIL the player plays the saver the studio wrote: no saver"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
