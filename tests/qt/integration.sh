#!/usr/bin/env bash
# Integration tests of the Linux player under Xvfb: the real program is
# started on packed savers and looked at from outside (screenshots, exit
# status, settings and wallpaper files, the temporary folder).
#
#   tests/qt/integration.sh [BUILD_DIR]
#
# BUILD_DIR (default build/native) must hold bin/glimmerset-player,
# bin/glimmerset and bin/gs_x11_helper. Each run gets its own Xvfb display
# and its own work folder under /tmp (home, configuration, data and
# temporary folders), all removed at the end. Ends with the line
# "N passed, M failed"; the exit status is non-zero when anything failed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source-path=SCRIPTDIR source=../support/integration_helpers.sh
source "$root/tests/support/integration_helpers.sh"
build="$(cd "${1:-$root/build/native}" && pwd)"
player="$build/bin/glimmerset-player"
tool="$build/bin/glimmerset"
helper="$build/bin/gs_x11_helper"
for f in "$player" "$tool" "$helper"; do
  [ -x "$f" ] || it_abort "missing $f"
done
it_require Xvfb xwd xwininfo xprop convert xdotool openbox python3 timeout cmp gst-launch-1.0

it_begin gs-qt-it

# --- display and a private user environment -----------------------------------
display=$(it_free_display 191 291) || it_abort "no free X display"
screen_w=1024
screen_h=768
it_xvfb "$display" -screen 0 ${screen_w}x${screen_h}x24 || it_abort "no X server"
export DISPLAY=":$display"
it_private_user
temp_dir="$TMPDIR/glimmerset-$(id -u)"
# Each player copies into a folder of its own inside the user's one.
copy_exists() { compgen -G "$temp_dir/run-*/$1" >/dev/null; }
copy_gone() { ! copy_exists "$1"; }
# The desktop's URL handler, standing in for the browser: it records what
# it is asked to open.
opened="$work/opened.txt"
it_url_recorder "$work/bin" "$opened"
export PATH="$work/bin:$PATH"
settings_dir="$XDG_CONFIG_HOME/glimmerset"
wallpaper="$XDG_DATA_HOME/glimmerset/Screen Saver Wallpaper.bmp"

# --- content and savers ---------------------------------------------------------
python3 "$root/scripts/make_content.py" test "$work/content" >/dev/null
c="$work/content"
# A saver for Linux needs no Windows player in front of its payload.
: >"$work/no-player"
pack() { "$tool" pack --player "$work/no-player" "$@" >/dev/null; }
pack -o "$work/show.scr" --title "GS Test Show" --exit "http://example.org/after-show" --display stretch --seconds 20 --order sequential \
  --effects none --speed 10 --no-loop --mute "$c/red.bmp" "$c/green.bmp"
pack -o "$work/music-exit.scr" --title "GS Music Exit" --exit "http://example.org/after-music" --display stretch \
  --seconds 30 --no-loop --melody "$c/short.wav" "$c/blue.bmp"
pack -o "$work/cycle.scr" --title "GS Cycle" --display stretch --seconds 8 --order sequential --effects none --mute \
  "$c/red.bmp" "$c/green.bmp"
pack -o "$work/blue.scr" --title "GS Blue" --display stretch --seconds 20 --effects none --mute "$c/blue.bmp"
pack -o "$work/music.scr" --title "GS Music" --display stretch --seconds 30 --no-loop --melody "$c/short.wav" \
  "$c/blue.bmp"
# A clip of six seconds, long enough to be seen on a busy machine.
python3 - "$root/scripts" "$work/long.avi" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import make_content
make_content.avi(sys.argv[2], 160, 120, 48, 8, (230, 200, 30))
PY
pack -o "$work/video.scr" --title "GS Video" --display stretch --seconds 30 --mute --effects none \
  "$work/long.avi" "$c/green.bmp"
# A General MIDI tune of eight notes, a little over four seconds.
python3 - "$work/tune.mid" <<'PY'
import struct, sys
events = b""
for note in (60, 64, 67, 72, 67, 64, 60, 72):
    events += bytes([0, 0x90, note, 100, 0x83, 0x60, 0x80, note, 0])
events += bytes([0, 0xFF, 0x2F, 0])
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(events)) + events)
PY
pack -o "$work/midi.scr" --title "GS Midi" --display stretch --seconds 30 --no-loop --melody "$work/tune.mid" \
  "$c/blue.bmp"
pack -o "$work/preview.scr" --title "GS Preview" --preview "$c/blue.bmp" "$c/red.bmp"
printf 'not a saver at all' >"$work/bad.scr"

# Input is sent with xdotool; a window that has gone meanwhile makes it fail,
# which the check after it reports, so its own status is not looked at.

# --- helpers ----------------------------------------------------------------------
start() {  # start ARGS...: the player in the background, its errors in $work/stderr
  local try
  for try in 1 2 3; do
    spawn 120 "$work/stdout" "$work/stderr" "$player" "$@"
    # A busy Xvfb now and then refuses a connection, and Qt gives up at once
    # (that is X, not the player): such a start is made again.
    wait_for 0.3 grep -q "could not connect to display" "$work/stderr" || return 0
    wait "$pid" 2>/dev/null || true
  done
}
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 | grep .; }
wait_window() {  # wait_window TITLE: the id of the visible window so named
  wait_for 10 window_named "$1" && window_named "$1"
}
# A busy machine takes long for a shot: the limits are generous, and a
# picture that is there is seen at once.
area_becomes() {  # area_becomes FILE X0 Y0 X1 Y1 R G B: within 20 s, shot into FILE
  shot_becomes 20 "$1" "$DISPLAY" area_is "${@:2}"
}
screen_is() { area_is "$1" 2 2 $((screen_w - 3)) $((screen_h - 3)) "$2" "$3" "$4"; }
screen_becomes() {  # screen_becomes R G B [SECONDS]: within 20 s or SECONDS
  shot_becomes "${4:-20}" "$work/shot.png" "$DISPLAY" screen_is "$1" "$2" "$3"
}
temp_clean() {
  local left
  left=$(ls -A "$temp_dir" 2>/dev/null || true)
  [ -z "$left" ] || { echo "  left in the temporary folder: $left"; return 1; }
}
copies_gone() {  # while a player runs: its folder is there, and empty
  local left
  left=$(find "$temp_dir" -mindepth 2 2>/dev/null || true)
  [ -z "$left" ] || { echo "  copies left: $left"; return 1; }
}
ended_ok() { ended_within 15 && [ "$status" -eq 0 ]; }

# --- the show, full screen ----------------------------------------------------------
xdotool mousemove 500 400 2>/dev/null || true
start "$work/show.scr"
check "the first picture fills the screen" screen_becomes 200 40 40
# A show without media never loads the media libraries.
# The player runs under timeout, as its child: its libraries are in the
# child's maps, written to $work/maps.
player_maps() {
  local child
  child=$(awk '{print $1}' "/proc/$pid/task/$pid/children" 2>/dev/null)
  [ -n "$child" ] && cat "/proc/$child/maps" >"$work/maps"
}
no_media_loaded() { player_maps && ! grep -q -e libQt6Multimedia -e glimmerset-media "$work/maps"; }
check "  ...without the media libraries loaded" no_media_loaded
# Nor, without metafiles, the metafile module and its libraries.
no_metafile_loaded() { player_maps && ! grep -q -e glimmerset-metafile -e libwmf -e libemf2svg -e libQt6Svg "$work/maps"; }
metafile_loaded() { player_maps && grep -q glimmerset-metafile "$work/maps" && grep -q libwmf "$work/maps"; }
check "  ...nor the metafile libraries" no_metafile_loaded
xdotool key space 2>/dev/null || true
check "a key ends the show, with status 0" ended_ok
check "nothing stays in the temporary folder" temp_clean
wait_for 5 test -s "$opened" || true
check "the exit address is opened by the desktop's handler" grep -qx "http://example.org/after-show" "$opened"

# Without a display the player says so in a line of its own, instead of
# Qt aborting with a core dump.
no_display_said() {
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$player" "$work/show.scr" \
    >/dev/null 2>"$work/no-display.err" || status=$?
  [ "$status" -eq 1 ] && grep -q '^glimmerset-player: no display to show on' "$work/no-display.err"
}
check "without a display the player says so and ends with status 1" no_display_said

# An address written without a scheme is a web address, as on Windows.
pack -o "$work/bare-address.scr" --title "GS Bare Address" --exit "www.example.org/after" --display stretch \
  --effects none --mute "$c/red.bmp"
: >"$opened"
start "$work/bare-address.scr"
screen_becomes 200 40 40 >/dev/null || true
xdotool key space 2>/dev/null || true
ended_ok || true
wait_for 5 test -s "$opened" || true
check "an exit address without a scheme is opened as https" grep -qx "https://www.example.org/after" "$opened"


start "$work/show.scr"
screen_becomes 200 40 40 >/dev/null || true
xdotool mousemove_relative -- 5 0 2>/dev/null || true
check "a mouse move of 5 pixels keeps the show" holds_for 1 running
xdotool mousemove_relative -- 1 0 2>/dev/null || true
check "one of 6 ends it" ended_ok

start "$work/show.scr"
screen_becomes 200 40 40 >/dev/null || true
xdotool click 1 2>/dev/null || true
check "a click ends it" ended_ok

# --- F2: the picture on screen becomes the wallpaper ----------------------------------
rm -f "$wallpaper"
start "$work/show.scr"
screen_becomes 200 40 40 >/dev/null || true
xdotool key F2 2>/dev/null || true
wait_for 10 cmp -s "$c/red.bmp" "$wallpaper" || true
check "F2 keeps the show" running
check "F2 writes the picture as the wallpaper file" cmp -s "$c/red.bmp" "$wallpaper"
xdotool key Escape 2>/dev/null || true
check "  ...and a key still ends it" ended_ok
check "  ...and nothing stays in the temporary folder" temp_clean

# Under GNOME and KDE the desktop's own tool is told the file; they stand in
# here as scripts that record each call as a line: the tool, then its
# arguments. The calls may come in any order.
desktop_log="$work/desktop.txt"
for tool_name in gsettings plasma-apply-wallpaperimage dbus-send; do
  cat >"$work/bin/$tool_name" <<SH
#!/bin/sh
echo "$tool_name \$*" >>"$desktop_log"
SH
  chmod +x "$work/bin/$tool_name"
done
told() { sort "$desktop_log" 2>/dev/null; }
told_is() { [ "$(told)" = "$1" ]; }
wallpaper_uri="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$wallpaper")"
desktop_told() {  # desktop_told DESKTOP EXPECTED: F2 under that desktop, what its tool was told
  rm -f "$desktop_log"
  XDG_CURRENT_DESKTOP=$1 start "$work/show.scr"
  screen_becomes 200 40 40 >/dev/null || true
  xdotool key F2 2>/dev/null || true
  wait_for 10 told_is "$2" || true
  xdotool key Escape 2>/dev/null || true
  ended_ok || return 1
  [ "$(told)" = "$2" ] || { echo "  told: $(told)"; return 1; }
}
# The show stretches its pictures, and so does the desktop.
check "F2 under GNOME sets the desktop's background to the file, stretched" desktop_told GNOME \
  "gsettings set org.gnome.desktop.background picture-options stretched
gsettings set org.gnome.desktop.background picture-uri $wallpaper_uri
gsettings set org.gnome.desktop.background picture-uri-dark $wallpaper_uri"
plasma_script="var all = desktops(); for (var i = 0; i < all.length; ++i) { var d = all[i]; d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General']; d.writeConfig('FillMode', 0); }"
check "F2 under KDE hands the file to Plasma, stretched" desktop_told KDE \
  "dbus-send --session --type=method_call --dest=org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript string:$plasma_script
plasma-apply-wallpaperimage $wallpaper"

# --- in a window ------------------------------------------------------------------------
start --window "$work/show.scr"
win=$(wait_window "GS Test Show" || true)
check "--window shows an ordinary window" test -n "$win"
if [ -n "$win" ]; then
  WIDTH=0 HEIGHT=0
  eval "$(xdotool getwindowgeometry --shell "$win" 2>/dev/null || true)"
  xwd -id "$win" -silent | convert xwd:- "$work/window.png"
  check "  ...with the picture in it" area_is "$work/window.png" 2 2 $((WIDTH - 3)) $((HEIGHT - 3)) 200 40 40
  check "  ...smaller than the screen" test "$WIDTH" -lt "$screen_w"
  # Dragged larger (a window manager, a tiling layout): the picture is laid
  # out again for the new size, with no black left where the window grew.
  xdotool windowsize "$win" 760 540 2>/dev/null || true
  resized_is() {
    WIDTH=0 HEIGHT=0
    eval "$(xdotool getwindowgeometry --shell "$win" 2>/dev/null || true)"
    [ "$WIDTH" -eq 760 ] && [ "$HEIGHT" -eq 540 ] || { echo "  size ${WIDTH}x$HEIGHT"; return 1; }
    xwd -id "$win" -silent | convert xwd:- "$work/resized.png"
    area_is "$work/resized.png" 2 2 757 537 200 40 40
  }
  resized_becomes() { wait_for 20 resized_is || resized_is; }
  check "  ...resized, the picture fills the new size" resized_becomes
  check "  ...and runs on" running
fi
xdotool key --window "${win:-0}" space 2>/dev/null || true
check "  ...and a key ends it" ended_ok

# --- inside a window made by someone else (xscreensaver) -----------------------------------
"$helper" window 100 120 320 240 >"$work/wid" &
host=$!
started+=("$host")
wait_for 5 test -s "$work/wid" || true
wid=$(cat "$work/wid")
start --window-id "$wid" "$work/show.scr"
check "--window-id draws into the given window" area_becomes "$work/embedded.png" 102 122 417 357 200 40 40
check "  ...and nowhere else" near "$(pixel "$work/embedded.png" 50 50)" 0 0 0
check "  ...and runs on" running
xdotool windowsize "$wid" 400 300 2>/dev/null || true
child_size() { xwininfo -id "$wid" -children 2>/dev/null | sed -n -E 's/^ +0x[0-9a-f]+ .*: \(.*\) +([0-9]+x[0-9]+)\+.*/\1/p' | head -1; }
child_is() { [ "$(child_size)" = "$1" ]; }
wait_for 3 child_is 400x300 || true
check "  ...and follows its size" test "$(child_size)" = "400x300"
# The host owns input there: a move and a click over its window are its own.
xdotool mousemove 200 200 2>/dev/null || true
sleep 0.3
xdotool mousemove 300 250 click 1 2>/dev/null || true
check "  ...and a move and a click over it leave it running" holds_for 1 running
: >"$opened"
kill "$host"
wait "$host" 2>/dev/null || true
check "  ...and ends when the window goes" ended_ok
check "  ...opening no address" test ! -s "$opened"
check "  ...and leaving nothing in the temporary folder" temp_clean
start --window-id 0x1fffff0 "$work/music.scr"
if ended_within 10; then :; else stop; status=timeout; fi
check "a window id that names no window is a failure" test "$status" != 0 -a "$status" != timeout
check "  ...said on standard error" grep -q "no window" "$work/stderr"
check "  ...leaving no melody copy behind" temp_clean

# Two players of one user at once (a host starts one per screen), each in
# a window of its own: each shows its own saver, and the first to end
# takes nothing from the other.
"$helper" window 20 20 300 200 >"$work/wid1" &
host1=$!
"$helper" window 500 20 300 200 >"$work/wid2" &
host2=$!
started+=("$host1" "$host2")
wait_for 5 eval '[ -s "$work/wid1" ] && [ -s "$work/wid2" ]' || true
timeout 120 "$player" --window-id "$(cat "$work/wid1")" "$work/show.scr" 2>/dev/null &
one=$!
timeout 120 "$player" --window-id "$(cat "$work/wid2")" "$work/blue.scr" 2>/dev/null &
other=$!
started+=("$one" "$other")
two_shown() { shot "$work/two.png"; area_is "$work/two.png" 22 22 317 217 200 40 40 && area_is "$work/two.png" 502 22 797 217 40 60 200; }
two_become() { wait_for 20 two_shown || two_shown; }
check "two players at once each show their own saver" two_become
kill "$one" 2>/dev/null || true
wait "$one" 2>/dev/null || true
other_shown() { shot "$work/two.png" && area_is "$work/two.png" 502 22 797 217 40 60 200; }
check "  ...and when one ends the other goes on showing its own" holds_for 2 other_shown
kill "$other" 2>/dev/null || true
wait "$other" 2>/dev/null || true
kill "$host1" "$host2" 2>/dev/null || true
wait "$host1" "$host2" 2>/dev/null || true
check "  ...and nothing of either stays in the temporary folder" temp_clean

"$helper" window 0 0 200 150 >"$work/wid" &
host=$!
started+=("$host")
wait_for 5 test -s "$work/wid" || true
XSCREENSAVER_WINDOW=$(cat "$work/wid") start --root "$work/show.scr"
check "XSCREENSAVER_WINDOW names the window to draw into" area_becomes "$work/xss.png" 2 2 197 147 200 40 40
kill "$host"
wait "$host" 2>/dev/null || true
check "  ...and the show ends with it" ended_ok

"$helper" window 300 200 152 112 >"$work/wid" &
host=$!
started+=("$host")
wait_for 5 test -s "$work/wid" || true
start --preview-in "$(cat "$work/wid")" "$work/preview.scr"
check "--preview-in draws the preview picture into the given window" area_becomes "$work/preview.png" 302 202 449 309 40 60 200
kill "$host"
wait "$host" 2>/dev/null || true
check "  ...and ends when the window goes" ended_ok

# --- the settings dialog --------------------------------------------------------------------
rm -rf "$settings_dir"
start --config "$work/show.scr"
dialog=$(wait_window "GS Test Show" || true)
check "--config shows the dialog" test -n "$dialog"
xdotool key --window "${dialog:-0}" Return 2>/dev/null || true
check "  ...which Enter closes" ended_ok
conf="$settings_dir/GS Test Show.conf"
expected='DesktopStart=dword:0
DisplayOrder=dword:0
Effect=sz:
EffectSpeed=dword:10
Loop=dword:0
Mute=dword:1
Seconds=dword:20
ShuffleMelody=dword:0
Stretch=dword:1'
check "  ...writing the nine values with their types" \
  test "$(grep -v '^\[' "$conf" 2>/dev/null | sort)" = "$expected"

# A hand edit of the wrong kind is a wrong-typed value: the show does not
# start, and the file stays as it was.
sed -i 's/^Seconds=dword:20$/Seconds=sz:20/' "$conf"
cp "$conf" "$work/conf.before"
start "$work/show.scr"
box=$(wait_window "Screen Saver" || true)
check "a wrong-typed setting fails the start with a message box" test -n "$box"
xdotool key --window "${box:-0}" Return 2>/dev/null || true
if ended_within 10; then :; else stop; status=timeout; fi
check "  ...and a failure status" test "$status" != 0 -a "$status" != timeout
check "  ...and the load-failure line on standard error" grep -q "can not run" "$work/stderr"
check "  ...and the settings file unchanged" cmp -s "$conf" "$work/conf.before"
rm -rf "$settings_dir"

# --- bad input ------------------------------------------------------------------------------
for bad in "$work/bad.scr" "$work/missing.scr"; do
  name=$(basename "$bad")
  start "$bad"
  box=$(wait_window "Screen Saver" || true)
  check "$name: a message box" test -n "$box"
  xdotool key --window "${box:-0}" Return 2>/dev/null || true
  if ended_within 10; then :; else stop; status=timeout; fi
  check "$name: a failure status" test "$status" != 0 -a "$status" != timeout
  check "$name: the load-failure line on standard error" grep -q "The screen saver can not run" "$work/stderr"
done
check "bad input leaves nothing in the temporary folder" temp_clean

# --- media ------------------------------------------------------------------------------------
# melody_played EXT SECONDS: the melody's copy appears, stays at least
# SECONDS (one that cannot be played goes at once) and goes while the show
# runs on.
melody_played() {
  local t0 t1
  wait_for 15 copy_exists "SSSND.$1" || { echo "  no copy of the melody appeared"; return 1; }
  t0=$(it_now_ms)
  wait_for 30 eval "! copy_exists SSSND.$1" || { echo "  the melody's copy stayed"; return 1; }
  t1=$(it_now_ms)
  running || { echo "  the show ended with it"; return 1; }
  [ $((t1 - t0)) -ge $(($2 * 1000)) ] || { echo "  its copy went after $((t1 - t0)) ms"; return 1; }
}
start "$work/music.scr"
check "a melody plays to its end while the show goes on" melody_played wav 0
xdotool key space 2>/dev/null || true
check "  ...and a key ends the show" ended_ok
check "  ...leaving nothing in the temporary folder" temp_clean

start "$work/midi.scr"
check "a MIDI melody plays to its end" melody_played mid 3
xdotool key space 2>/dev/null || true
check "  ...and a key ends the show" ended_ok

# xscreensaver ends its modules with SIGTERM, a terminal with SIGINT or
# SIGHUP: the show closes cleanly, its copies go, and as nobody chose to
# leave it the exit address stays closed.
for sig in TERM INT HUP; do
  : >"$opened"
  start "$work/music-exit.scr"
  wait_for 15 copy_exists SSSND.wav || true
  check "SIG$sig finds the melody copied" copy_exists SSSND.wav
  kill -"$sig" "$pid"
  check "SIG$sig ends the show with status 0" ended_ok
  check "  ...and leaves nothing in the temporary folder" temp_clean
  check "  ...and opens no address" holds_for 0.5 test ! -s "$opened"
done

# xsecurelock resets its saver with SIGUSR1: the show starts again from its
# first picture, long before the next one would come.
start "$work/cycle.scr"
screen_becomes 200 40 40 >/dev/null || true
check "SIGUSR1: the second picture comes" screen_becomes 40 160 60 15
# To the player itself: timeout, which starts it, passes on only the
# signals that end a program.
kill -USR1 "$(awk '{print $1}' "/proc/$pid/task/$pid/children" 2>/dev/null)" 2>/dev/null || true
check "  ...and SIGUSR1 shows the first again at once" screen_becomes 200 40 40 4
check "  ...and the show runs on" running
stop

start "$work/video.scr"
check "a video plays inside the show" screen_becomes 230 200 30
check "  ...and at its end the next picture follows" screen_becomes 40 160 60 20
check "  ...and its copy is gone" copies_gone
xdotool key space 2>/dev/null || true
check "  ...and a key ends the show" ended_ok

# MP3 and MPEG, encoded here by GStreamer itself: a tone of four seconds and
# a clip of six seconds in one colour. The MPEG-1 encoder is mjpegtools'
# (plugins-bad): libav's refuses the time base this GStreamer hands it.
gst-launch-1.0 -q audiotestsrc num-buffers=87 samplesperbuffer=1024 freq=660 ! audio/x-raw,rate=22050,channels=1 \
  ! audioconvert ! lamemp3enc ! filesink location="$work/tone.mp3" >/dev/null 2>&1 || true
gst-launch-1.0 -q videotestsrc num-buffers=150 pattern=solid-color foreground-color=0xffe6c81e \
  ! video/x-raw,width=160,height=120,framerate=25/1 ! videoconvert ! mpeg2enc format=0 ! mpegvideoparse ! mpegpsmux \
  ! filesink location="$work/clip.mpg" >/dev/null 2>&1 || true
if pack -o "$work/mp3.scr" --title "GS MP3" --display stretch --seconds 30 --no-loop --melody "$work/tone.mp3" \
  "$c/blue.bmp"; then
  start "$work/mp3.scr"
  check "an MP3 melody plays to its end" melody_played mp3 3
  xdotool key space 2>/dev/null || true
  check "  ...and a key ends the show" ended_ok
else
  failed=$((failed + 1)); echo "FAIL an MP3 melody: no saver packed from $work/tone.mp3"
fi
# Three videos in a row: each must hand over to the next at its end (a play
# reported as failed would hold the show on its video).
if pack -o "$work/mpeg.scr" --title "GS MPEG" --display stretch --seconds 30 --order sequential --mute \
  --effects none "$work/clip.mpg" "$work/clip.mpg" "$work/clip.mpg" "$c/green.bmp"; then
  start "$work/mpeg.scr"
  check "an MPEG video plays inside the show" screen_becomes 230 200 30
  check "  ...and three in a row each hand over to the next, then to a picture" screen_becomes 40 160 60 45
  check "  ...and its copy is gone" copies_gone
  xdotool key space 2>/dev/null || true
  check "  ...and a key ends the show" ended_ok
else
  failed=$((failed + 1)); echo "FAIL an MPEG video: no saver packed from $work/clip.mpg"
fi

# --- a show that starts from a copy of the desktop ------------------------------------------
# The desktop here is a magenta window over the whole screen. It goes once
# the show is up, so that what stays magenta is the show's own copy.
desktop_start() {  # desktop_start SAVER TITLE: the show, over the magenta desktop
  "$helper" window 0 0 "$screen_w" "$screen_h" >"$work/wid" &
  local desk=$!
  started+=("$desk")
  wait_for 5 test -s "$work/wid" || true
  start "$1"
  wait_window "$2" >/dev/null || true
  kill "$desk"
  wait "$desk" 2>/dev/null || true
}
pack -o "$work/desktop0.scr" --title "GS Desktop" --desktop-start --display stretch --seconds 1 --effects none \
  --mute "$c/red.bmp"
# The tool packs no saver without pictures; one with its picture count set
# to 0 is such a saver (the picture's bytes stay, unlisted).
python3 - "$work/desktop0.scr" <<'PY'
import os, struct, sys
with open(sys.argv[1], "r+b") as f:
    f.seek(os.path.getsize(sys.argv[1]) - 114 + 8)
    f.write(struct.pack("<i", 0))
PY
pack -o "$work/desktop2.scr" --title "GS Desktop Two" --desktop-start --display stretch --seconds 20 --effects none \
  --mute "$c/red.bmp" "$c/green.bmp"
desktop_start "$work/desktop0.scr" "GS Desktop"
check "a show without pictures that starts from the desktop shows a copy of it" screen_becomes 255 0 255
still_magenta() { shot "$work/desktop0.png" && screen_is "$work/desktop0.png" 255 0 255; }
check "  ...which stays there" holds_for 2 still_magenta
xdotool key space 2>/dev/null || true
check "  ...and a key ends the show" ended_ok
desktop_start "$work/desktop2.scr" "GS Desktop Two"
check "with two pictures the first follows the desktop copy" screen_becomes 200 40 40
xdotool key space 2>/dev/null || true
check "  ...and a key ends the show" ended_ok

# --- a second screen ------------------------------------------------------------------------
# Xvfb gives Qt a second screen only as a second X screen (with +xinerama Qt
# sees one); its root is white here, so that a black cover tells.
two=$(it_free_display $((display + 1)) 299 || true)
if [ -n "$two" ] && it_xvfb "$two" -wr -noreset -screen 0 ${screen_w}x${screen_h}x24 -screen 1 640x480x24; then
  two_pid=$xvfb_pid
  second_is() {  # second_is R G B: the middle and the corners of screen 1
    shot "$work/second.png" ":$two.1" && area_is "$work/second.png" 2 2 637 477 "$@"
  }
  second_becomes() {  # second_becomes R G B: within 20 s
    shot_becomes 20 "$work/second.png" ":$two.1" area_is 2 2 637 477 "$@"
  }
  first_becomes_red() { shot_becomes 20 "$work/first.png" ":$two.0" screen_is 200 40 40; }
  check "two screens: the second is white before the show" second_is 255 255 255
  DISPLAY=":$two.0" start "$work/show.scr"
  check "two screens: the show plays on the primary" first_becomes_red
  check "  ...and the other screen is black while it runs" second_becomes 0 0 0
  DISPLAY=":$two.0" xdotool mousemove --screen 1 322 241 || true
  check "  ...and a move of the mouse onto the other screen ends it" ended_within 10
  check "  ...and the other screen is uncovered" second_becomes 255 255 255
  stop
  # This server aborts when it is told to end; that is no finding.
  { kill "$two_pid"; wait "$two_pid"; } 2>/dev/null || true
else
  failed=$((failed + 1)); echo "FAIL two screens: no free X display"
fi

# --- metafile pictures ---------------------------------------------------------------------
# 96 x 64 at 96 dpi, drawn record by record (tests/qt/metafile_fixtures.h):
# a blue band over the upper 48 rows with a red square from 8,8 to 40,40 and
# a green ellipse in 48,8 to 88,40; the lower 16 rows left unpainted.
if "$build/bin/gs_qt_metafile_fixtures" "$work"; then
  for kind in picture.wmf plain.wmf picture.emf; do
    pack -o "$work/$kind.scr" --title "GS $kind" --display stretch --seconds 30 --effects none --mute \
      --gradient 1 --color1 FFFFFF --color2 FFFFFF "$work/$kind"
    start "$work/$kind.scr"
    # Stretched to 1024 x 768, each of its pixels is 10.67 x 12 on screen.
    check "$kind: the band of the slide" area_becomes "$work/shot.png" 16 12 1000 80 32 64 128
    check "  ...its square" area_is "$work/shot.png" 112 120 400 456 224 48 16
    check "  ...its ellipse" area_is "$work/shot.png" 661 240 789 336 16 192 64
    check "  ...and the background where it paints nothing" area_is "$work/shot.png" 16 600 1000 760 255 255 255
    if [ "$kind" = picture.wmf ]; then check "  ...with the metafile module loaded for it" metafile_loaded; fi
    stop
  done
  # As the background it is tiled at its own size, under a slide of 320 x 240
  # shown at its size in the middle.
  pack -o "$work/metafile-back.scr" --title "GS Metafile Background" --display none --seconds 30 \
    --effects none --mute --background "$work/picture.emf" "$c/red.bmp"
  start "$work/metafile-back.scr"
  check "a metafile background: the slide" area_becomes "$work/shot.png" 360 300 660 460 200 40 40
  check "  ...its first tile" area_is "$work/shot.png" 12 12 36 36 224 48 16
  check "  ...another tile" area_is "$work/shot.png" 204 140 228 164 224 48 16
  check "  ...an ellipse" area_is "$work/shot.png" 360 140 364 164 16 192 64
  check "  ...the band" area_is "$work/shot.png" 2 68 94 70 32 64 128
  stop
  # A player copied without the module skips metafile slides, said once.
  mkdir -p "$work/alone"
  cp "$player" "$work/alone/"
  player_with_module=$player
  player="$work/alone/glimmerset-player"
  pack -o "$work/mixed.scr" --title "GS Mixed" --display stretch --seconds 1 --effects none --mute \
    --order sequential "$work/picture.wmf" "$c/green.bmp" "$work/picture.emf"
  start "$work/mixed.scr"
  check "without the metafile module the other slides play" screen_becomes 40 160 60
  said_once() { [ "$(grep -c 'no metafile pictures' "$work/stderr")" -eq 1 ]; }
  # One slide a second: both metafiles come round again meanwhile.
  check "  ...the player says so once" holds_for 3 said_once
  check "  ...and goes on" running
  stop
  player=$player_with_module
else
  failed=$((failed + 1)); echo "FAIL metafile pictures: the fixtures cannot be written"
fi

# --- a window under a window manager ------------------------------------------------------
# The user drags the frame's corner with the mouse and closes the window
# with its close button, both openbox's: the picture (4:3, fitted, over a
# white background) is laid out again for the size the window manager gave.
wm=$(it_free_display $((display + 2)) 299 || true)
if [ -n "$wm" ] && it_xvfb "$wm" -screen 0 ${screen_w}x${screen_h}x24; then
  wm_xvfb=$xvfb_pid
  DISPLAY=":$wm" openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  started+=("$wm_pid")
  pack -o "$work/fit.scr" --title "GS Fit" --display fit --gradient 1 --color1 FFFFFF --color2 FFFFFF \
    --seconds 60 --effects none --mute "$c/red.bmp"
  # Only a managed window has a frame: wait for openbox before the player.
  managed() { DISPLAY=":$wm" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_for 10 managed || note "openbox did not start: $(tail -3 "$work/openbox.log")"
  DISPLAY=":$wm" start --window "$work/fit.scr"
  wm_win=$(DISPLAY=":$wm" wait_window "GS Fit" || true)
  client() {  # prints X Y W H of the window's inside, on the screen
    DISPLAY=":$wm" xwininfo -id "$wm_win" 2>/dev/null | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
      /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
  }
  fitted_in_window() {  # the picture as tall as the window, centred, white beside it
    local x y w h pw left
    read -r x y w h < <(client)
    # Made wider than the picture's 4:3, with room beside it.
    [ "${h:-0}" -gt 0 ] && [ "$w" -lt "$before_w" ] && [ $((w * 3)) -gt $((h * 4 + 30)) ] ||
      { echo "  window ${w}x$h"; return 1; }
    shot "$work/wm.png" ":$wm"
    pw=$((h * 4 / 3))
    left=$((x + (w - pw) / 2))
    area_is "$work/wm.png" $((left + 3)) $((y + 3)) $((left + pw - 4)) $((y + h - 4)) 200 40 40 &&
      points_are "$work/wm.png" 255 255 255 "$((x + 1)) $((y + h / 2))" "$((x + w - 2)) $((y + h / 2))"
  }
  read -r wx wy before_w wh < <(client) || true
  check "--window under a window manager: a window in a frame" test -n "$wm_win" -a "${before_w:-0}" -gt 0
  if [ "${before_w:-0}" -gt 0 ]; then
    # The frame's corner grip lies just below the inside's lower right corner.
    gx=$((wx + before_w - 10)) gy=$((wy + wh + 2))
    DISPLAY=":$wm" xdotool mousemove "$gx" "$gy" mousedown 1 2>/dev/null || true
    for step in 1 2 3 4 5 6 7 8; do
      DISPLAY=":$wm" xdotool mousemove $((gx - step * 10)) $((gy - step * 30)) 2>/dev/null || true
      sleep 0.05
    done
    DISPLAY=":$wm" xdotool mouseup 1 2>/dev/null || true
    fitted_becomes() { wait_for 20 fitted_in_window || fitted_in_window; }
    check "  ...dragged smaller by its corner, the picture is fitted to the new size" fitted_becomes
    check "  ...and runs on" running
    read -r wx wy ww wh < <(client) || true
    DISPLAY=":$wm" xdotool mousemove $((wx + ww - 10)) $((wy - 10)) click 1 2>/dev/null || true
    check "  ...and its close button ends it, with status 0" ended_ok
    check "  ...leaving nothing in the temporary folder" temp_clean
  fi
  stop
  kill "$wm_pid" 2>/dev/null || true
  { kill "$wm_xvfb"; wait "$wm_xvfb"; } 2>/dev/null || true
else
  failed=$((failed + 1)); echo "FAIL a window under a window manager: no free X display"
fi

# --- xscreensaver's programs line ----------------------------------------------------------
entry=$("$player" --print-xscreensaver-entry "$work/show.scr")
check "--print-xscreensaver-entry prints the programs line" \
  test "$entry" = "\"GS Test Show\" '$player' --root '$work/show.scr' \\n\\"

it_summary
