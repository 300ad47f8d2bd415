#!/usr/bin/env bash
# Integration tests of the Windows screen saver under wine64 and Xvfb: the
# packed .scr is started as Windows starts it (/s, /c, /p HWND, /a) and the
# result is looked at from outside (screenshots, windows, registry, files).
#
#   tests/win32/integration.sh [WIN64_BUILD_DIR] [GLIMMERSET_TOOL]
#
# Defaults: build/win64 and build/native/bin/glimmerset. The win64 build
# must hold bin/glimmerset-player.scr and bin/wintest_helper.exe. Each run
# gets its own Xvfb display, its own copy of the wine prefix and its own
# work folder under /tmp, all removed at the end. Ends with the line
# "N passed, M failed"; the exit status is non-zero when anything failed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source-path=SCRIPTDIR source=../support/integration_helpers.sh
source "$root/tests/support/integration_helpers.sh"
win_build="$(cd "${1:-$root/build/win64}" && pwd)"
tool="$(realpath "${2:-$root/build/native/bin/glimmerset}")"
player="$win_build/bin/glimmerset-player.scr"
helper="$win_build/bin/wintest_helper.exe"
for f in "$player" "$helper" "$tool"; do
  [ -f "$f" ] || it_abort "missing $f"
done
it_require Xvfb xwd convert python3 timeout

it_begin gs-win32-it

# --- display -----------------------------------------------------------------
display=$(it_free_display 90 190) || it_abort "no free X display"
it_xvfb "$display" -screen 0 1024x768x24 || it_abort "no X server"
export DISPLAY=":$display"
screen_w=1024
screen_h=768

# --- wine prefix: a private copy of the project's ready prefix -----------------
it_null_sound
it_private_wine_prefix

winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
w() { timeout "${WAIT:-30}" wine64 "$@" 2>/dev/null | tr -d '\r'; }
help() { w "$helper" "$@"; }
temp_dir="$(ls -d "$WINEPREFIX"/drive_c/users/*/Temp 2>/dev/null | grep -v /Public/ | head -1)"
[ -n "$temp_dir" ] || temp_dir="$WINEPREFIX/drive_c/users/$USER/Temp"
mkdir -p "$temp_dir"

# --- content and screen savers --------------------------------------------------
python3 "$root/scripts/make_content.py" test "$work/content" >/dev/null
c="$work/content"
"$tool" pack -o "$work/show.scr" --player "$player" --title "GS Test Show" --exit "http://example.org/after-show" \
  --display stretch --seconds 20 --order sequential --effects none --speed 10 --no-loop --mute \
  "$c/red.bmp" "$c/green.bmp" >/dev/null
"$tool" pack -o "$work/music.scr" --player "$player" --title "GS Music" --display stretch --seconds 30 \
  --no-loop --melody "$c/short.wav" "$c/blue.bmp" >/dev/null
"$tool" pack -o "$work/video.scr" --player "$player" --title "GS Video" --display stretch --seconds 30 --mute \
  --effects none "$c/clip.avi" "$c/green.bmp" >/dev/null
"$tool" pack -o "$work/about.scr" --player "$player" --title "GS About Show" --about "Made by the test author" \
  --web "http://example.org/author" --mute "$c/red.bmp" >/dev/null
cp "$player" "$work/bare.scr"

"$tool" pack -o "$work/bare-exit.scr" --player "$player" --title "GS Bare Exit" --exit "www.example.org/after" \
  --display stretch --effects none --mute "$c/red.bmp" >/dev/null

# The stand-in browser: records every address the shell hands to "http" or
# "https".
opened="$work/opened.txt"
for scheme in http https; do
  w reg add "HKCR\\$scheme\\shell\\open\\command" /ve /t REG_SZ \
    /d "\"$(winpath "$helper")\" record \"$(winpath "$opened")\" \"%1\"" /f >/dev/null
done

# --- helpers ---------------------------------------------------------------------
start_saver() {  # start_saver FILE ARGS...: runs the saver in the background
  spawn "${SAVER_LIMIT:-120}" "${SAVER_LOG:-/dev/null}" + wine64 "$@"
}
stop_saver() {
  stop
  pid=""
}
wait_main() {  # waits for the visible main window with the given caption
  help wait-window TSSWindow "$1" 20000 >/dev/null
}
screen_is() {  # screen_is FILE R G B: five points across the screen
  local p
  for p in "10 10" "$((screen_w - 11)) 10" "$((screen_w / 2)) $((screen_h / 2))" "10 $((screen_h - 11))" \
           "$((screen_w - 11)) $((screen_h - 11))"; do
    # shellcheck disable=SC2086
    near "$(pixel "$1" $p)" "$2" "$3" "$4" || { note "pixel at $p is $(pixel "$1" $p)"; return 1; }
  done
}
reg_value() {  # reg_value KEY NAME -> "TYPE DATA"
  w reg query "$1" /v "$2" | sed -n -E "s/^ +$2 +(REG_[A-Z_]+) *(.*)$/\1 \2/p"
}
leftovers() { find "$temp_dir" -maxdepth 1 -iname 'SS*' -printf '%f\n' 2>/dev/null | sort; }

# --- the tests ----------------------------------------------------------------------
echo "integration: display $DISPLAY, prefix $WINEPREFIX"

t_bare() {
  start_saver "$work/bare.scr" /s
  local box
  box=$(help msgbox "Screen Saver" 20000) || { note "no message box"; stop_saver; return 1; }
  echo "$box" | grep -q "can not run" || { note "box text: $box"; stop_saver; return 1; }
  ended_within 10 || { note "still running after the box"; stop_saver; return 1; }
  # One box only: nothing else comes up after it.
  if help wait-window "#32770" - 1500 >/dev/null; then note "a second box"; return 1; fi
  stop_saver
}
check "bare program file shows the one box 'Screen Saver'" t_bare

t_show() {
  find "$temp_dir" -maxdepth 1 -iname 'SS*' -delete 2>/dev/null || true
  rm -f "$opened"
  help cursor 500 400 >/dev/null
  start_saver "$work/show.scr" /s
  wait_main "GS Test Show" || { note "no show window"; stop_saver; return 1; }
  local ok=0
  shot_becomes 10 "$work/show.png" "$DISPLAY" screen_is 200 40 40 || ok=1
  local info
  info=$(help wait-window TSSWindow "GS Test Show" 2000)
  echo "$info" | grep -q "rect=0,0,$screen_w,$screen_h" || { note "window: $info"; ok=1; }
  # Topmost (WS_EX_TOPMOST) and borderless (no WS_CAPTION, WS_THICKFRAME).
  local style ex
  style=$(sed -n -E 's/.* style=(0x[0-9a-f]+).*/\1/p' <<<"$info")
  ex=$(sed -n -E 's/.* ex=(0x[0-9a-f]+).*/\1/p' <<<"$info")
  { [ -n "$ex" ] && (( ex & 0x8 )); } || { note "not topmost: $info"; ok=1; }
  { [ -n "$style" ] && (( (style & 0x00C40000) == 0 )); } || { note "has a frame: $info"; ok=1; }
  help key 0x41 >/dev/null
  ended_within 10 || { note "a key press did not end the show"; stop_saver; return 1; }
  return $ok
}
check "/s shows the first picture full screen, topmost and borderless; a key press ends it" t_show

t_exit_address() {
  local i
  wait_for 30 test -s "$opened" || true
  grep -qx "http://example.org/after-show" "$opened" 2>/dev/null && return 0
  note "opened: $(cat "$opened" 2>/dev/null || echo '(no file)')"
  note "http command: $(w reg query 'HKCR\http\shell\open\command' /ve | grep REG_)"
  note "saver exit status: $status"
  return 1
}
check "the exit address is handed to the shell when the show ends" t_exit_address

t_bare_exit_address() {
  rm -f "$opened"
  help cursor 500 400 >/dev/null
  start_saver "$work/bare-exit.scr" /s
  wait_main "GS Bare Exit" || { note "no show window"; stop_saver; return 1; }
  help key 0x41 >/dev/null
  ended_within 10 || { note "a key press did not end the show"; stop_saver; return 1; }
  wait_for 30 test -s "$opened" || true
  grep -qx "https://www.example.org/after" "$opened" 2>/dev/null && return 0
  note "opened: $(cat "$opened" 2>/dev/null || echo '(no file)')"
  return 1
}
check "an exit address without a scheme is handed to the shell as https" t_bare_exit_address

t_no_leftovers() {
  local left
  left=$(leftovers)
  [ -z "$left" ] || { note "left in Temp: $left"; return 1; }
}
check "no temporary file remains after the show" t_no_leftovers

t_mouse() {
  start_saver "$work/show.scr" /s
  wait_main "GS Test Show" || { note "no show window"; stop_saver; return 1; }
  shot_becomes 10 "$work/mouse.png" "$DISPLAY" screen_is 200 40 40 >/dev/null || true
  # Measured from where the pointer was when the show started.
  local x y
  read -r x y <<<"$(help where)"
  help cursor $((x + 5)) $((y + 5)) >/dev/null
  holds_for 1.5 running || { note "a move of 5 pixels ended the show"; return 1; }
  help cursor $((x + 6)) "$y" >/dev/null
  ended_within 10 || { note "a move of 6 pixels did not end the show"; stop_saver; return 1; }
}
check "a mouse move of 5 pixels keeps the show, one of 6 ends it" t_mouse

t_wallpaper() {
  local wall="$WINEPREFIX/drive_c/windows/Screen Saver Wallpaper.bmp"
  rm -f "$wall"
  help cursor 500 400 >/dev/null
  start_saver "$work/show.scr" /s
  wait_main "GS Test Show" || { note "no show window"; stop_saver; return 1; }
  shot_becomes 10 "$work/wallpaper.png" "$DISPLAY" screen_is 200 40 40 >/dev/null || true
  help key 0x71 >/dev/null
  wait_for 10 cmp -s "$wall" "$c/red.bmp" || true
  local ok=0
  running || { note "F2 ended the show"; ok=1; }
  cmp -s "$wall" "$c/red.bmp" || { note "wallpaper file is not the shown picture"; ok=1; }
  local key='HKCU\Control Panel\Desktop'
  [ "$(reg_value "$key" Wallpaper)" = 'REG_SZ C:\windows\Screen Saver Wallpaper.bmp' ] ||
    { note "Wallpaper: $(reg_value "$key" Wallpaper)"; ok=1; }
  [ "$(reg_value "$key" WallpaperStyle)" = "REG_SZ 2" ] || { note "WallpaperStyle: $(reg_value "$key" WallpaperStyle)"; ok=1; }
  [ "$(reg_value "$key" TileWallpaper)" = "REG_SZ 0" ] || { note "TileWallpaper: $(reg_value "$key" TileWallpaper)"; ok=1; }
  help key 0x41 >/dev/null
  ended_within 10 || { note "the show did not end afterwards"; stop_saver; ok=1; }
  return $ok
}
check "F2 writes the wallpaper file and the desktop values; the show goes on" t_wallpaper

settings_key='HKCU\Software\Glimmerset\GS Test Show'
t_config() {
  w reg delete "$settings_key" /f >/dev/null 2>&1 || true
  start_saver "$work/show.scr" /c
  wait_main "GS Test Show" || { note "no configuration window"; stop_saver; return 1; }
  local ok=0
  wait_for 10 help click TSSWindow "GS Test Show" "Select All" || { note "no Select All button"; ok=1; }
  help close TSSWindow "GS Test Show" >/dev/null || { note "cannot close"; ok=1; }
  ended_within 10 || { note "closing did not end the program"; stop_saver; return 1; }
  local expect=("Seconds REG_DWORD 0x14" "Stretch REG_DWORD 0x1" "DisplayOrder REG_DWORD 0x0"
                "DesktopStart REG_DWORD 0x0" "Loop REG_DWORD 0x0" "Mute REG_DWORD 0x1"
                "ShuffleMelody REG_DWORD 0x0" "EffectSpeed REG_DWORD 0xa")
  local e name
  for e in "${expect[@]}"; do
    name=${e%% *}
    [ "$(reg_value "$settings_key" "$name")" = "${e#* }" ] || { note "$name: '$(reg_value "$settings_key" "$name")' expected '${e#* }'"; ok=1; }
  done
  # Select All: the 102 codes 1..102 as a string value.
  local effect_type
  effect_type=$(reg_value "$settings_key" Effect | cut -d' ' -f1)
  [ "$effect_type" = "REG_SZ" ] || { note "Effect type: $effect_type"; ok=1; }
  return $ok
}
check "/c opens the dialog; closing it writes the nine values" t_config

t_config_effects() {
  # 102 characters with the codes 1..102 and the terminator.
  local want
  want="type=1 codes=$(seq -s, 1 102),0"
  local got
  got=$(help regcodes 'Software\Glimmerset\GS Test Show' Effect)
  [ "$got" = "$want" ] || { note "Effect: $got"; return 1; }
}
check "Select All stores the 102-character effect list" t_config_effects

t_seconds_typed() {  # t_seconds_typed TYPED STORED [close|esc|enter]: what closing the dialog writes
  w reg delete "$settings_key" /f >/dev/null 2>&1 || true
  start_saver "$work/show.scr" /c
  wait_main "GS Test Show" || { note "no configuration window"; stop_saver; return 1; }
  local shown
  shown=$(help type TSSWindow "GS Test Show" Edit 0 "$1") || { note "no seconds field"; stop_saver; return 1; }
  case ${3:-close} in
    close) help close TSSWindow "GS Test Show" >/dev/null || { note "cannot close"; stop_saver; return 1; } ;;
    esc) help key 0x1B >/dev/null ;;
    enter) help key 0x0D >/dev/null ;;
  esac
  ended_within 10 || { note "${3:-close} did not end the program"; stop_saver; return 1; }
  local got
  got=$(reg_value "$settings_key" Seconds)
  [ "$got" = "REG_DWORD $2" ] || { note "typed '$1' (the field showed '$shown'), ${3:-close}: Seconds '$got', expected $2"; return 1; }
}
t_seconds_limits() {
  local ok=0 c
  # A number in range is kept, one outside goes to the nearer bound, and
  # text that is no number (the field takes no letters: it stays empty)
  # counts as 1.
  for c in "33 0x21" "60 0x3c" "99 0x3c" "0 0x1" "abc 0x1"; do
    # shellcheck disable=SC2086
    t_seconds_typed $c || ok=1
  done
  return $ok
}
check "the seconds typed into the dialog are stored within 1..60" t_seconds_limits
t_keys_close() {
  local ok=0
  t_seconds_typed 45 0x2d esc || ok=1
  t_seconds_typed 7 0x7 enter || ok=1
  return $ok
}
check "Esc and Enter close the dialog and save what was typed" t_keys_close

about_case() {  # about_case SAVER TITLE EXPECTED-CONTROL... ; "!TEXT" must not show
  local saver=$1 title=$2
  shift 2
  start_saver "$saver" /c
  wait_main "$title" || { note "no configuration window"; stop_saver; return 1; }
  wait_for 10 help press TSSWindow "$title" "About..." || { note "no About... button"; stop_saver; return 1; }
  local out ok=0 want
  out=$(help controls "#32770" About 20000) || { note "no About window"; stop_saver; return 1; }
  for want in "$@"; do
    if [ "${want#!}" != "$want" ]; then
      ! grep -qF "${want#!}" <<<"$out" || { note "shown: ${want#!}"; ok=1; }
    else
      grep -qxF "$want" <<<"$out" || { note "missing: $want"; ok=1; }
    fi
  done
  # Enter is the Close button's.
  help key 0x0D >/dev/null
  about_gone() { ! help wait-window "#32770" About 0; }
  wait_for 5 about_gone || { note "Enter did not close the About window"; ok=1; }
  help close TSSWindow "$title" >/dev/null || { note "cannot close"; ok=1; }
  ended_within 10 || { note "closing did not end the program"; stop_saver; return 1; }
  [ "$ok" -eq 0 ] || note "About window: $out"
  return $ok
}
t_about() {
  local ok=0
  about_case "$work/about.scr" "GS About Show" "Static: GS About Show" "Static: Made by the test author" \
    "Static: http://example.org/author" "Button: Close" || ok=1
  # No author text and no web address: the design text stays, the link goes.
  about_case "$work/show.scr" "GS Test Show" "Static: GS Test Show" "Static: Created by Unknown Author" \
    "!Created with" "Button: Close" || ok=1
  return $ok
}
check "About shows the saver's title, author text and link; Enter closes it" t_about

demo_image_is() {  # demo_image_is FILE brown|blue LEFT TOP RIGHT BOTTOM: the mean colour of the demo image
  local r g b
  read -r r g b <<<"$(mean_colour "$1" "$3" "$4" "$5" "$6")"
  case $2 in
    brown) [ "${r:-0}" -gt "${b:-0}" ] ;;
    blue) [ "${b:-0}" -gt "${r:-0}" ] ;;
  esac || { note "demo image: $r $g $b, not $2"; return 1; }
}
t_demo() {
  start_saver "$work/show.scr" /c
  wait_main "GS Test Show" || { note "no configuration window"; stop_saver; return 1; }
  local ok=0 tl tt tr tb
  wait_for 10 help rect TSSWindow "GS Test Show" SysTabControl32 0 || true
  read -r tl tt tr tb <<<"$(help rect TSSWindow "GS Test Show" SysTabControl32 0)"
  # Tabs are 70 pixels wide and 20 high: the second one is "Effects".
  help click-at $((tl + 105)) $((tt + 10)) >/dev/null
  local il it ir ib ll lt lr lb
  read -r il it ir ib <<<"$(help rect TSSWindow "GS Test Show" GlimmersetImage 0)"
  read -r ll lt lr lb <<<"$(help rect TSSWindow "GS Test Show" SysListView32 0)"
  if [ -z "${il:-}" ] || [ -z "${ll:-}" ]; then note "no demo image or effect list on the Effects page"; ok=1; else
    # The brown picture first, the blue one after the demo.
    shot_becomes 10 "$work/demo-before.png" "$DISPLAY" demo_image_is brown "$il" "$it" "$ir" "$ib" || ok=1
    # A click on the third item's name asks for a demo of effect 3.
    help click-at $((ll + 60)) $((lt + 40)) >/dev/null
    shot_becomes 15 "$work/demo-after.png" "$DISPLAY" demo_image_is blue "$il" "$it" "$ir" "$ib" || ok=1
  fi
  help close TSSWindow "GS Test Show" >/dev/null || { note "cannot close"; ok=1; }
  ended_within 10 || { note "closing did not end the program"; stop_saver; return 1; }
  return $ok
}
check "a click in the Effects list plays the demo from the brown picture to the blue one" t_demo

t_wrong_type() {
  w reg add "$settings_key" /v Seconds /t REG_SZ /d five /f >/dev/null
  # The show refuses a value it cannot read, with its one box...
  start_saver "$work/show.scr" /s
  local box
  box=$(help msgbox "Screen Saver" 20000) || { note "no message box"; stop_saver; return 1; }
  echo "$box" | grep -q "can not run" || { note "box text: $box"; stop_saver; return 1; }
  ended_within 10 || { note "still running after the box"; stop_saver; return 1; }
  if help wait-window "#32770" - 1500 >/dev/null; then note "a second box"; return 1; fi
  # ...while the dialog opens on the author's value, so closing it repairs it.
  start_saver "$work/show.scr" /c
  wait_main "GS Test Show" || { note "no configuration window"; stop_saver; return 1; }
  help close TSSWindow "GS Test Show" >/dev/null || { note "cannot close"; stop_saver; return 1; }
  ended_within 10 || { note "closing did not end the program"; stop_saver; return 1; }
  local seconds
  seconds=$(reg_value "$settings_key" Seconds)
  w reg delete "$settings_key" /v Seconds /f >/dev/null 2>&1 || true
  [ "$seconds" = "REG_DWORD 0x14" ] || { note "Seconds after the dialog: '$seconds'"; return 1; }
}
check "a setting of the wrong registry type stops the show with one box; the dialog repairs it" t_wrong_type

preview_case() {  # preview_case CLIENT-W CLIENT-H: the host window's client size
  local out
  out=$(WAIT=60 help preview "$(winpath "$work/show.scr")" 20000 "$1" "$2")
  echo "$out" | grep -q "host client w=$1 h=$2" || { note "$out"; return 1; }
  echo "$out" | grep -q "child parent_ok=1 x=0 y=0 w=$1 h=$2 child_style=1 disabled=1" || { note "$out"; return 1; }
  # The picture the preview draws is the host's size too.
  echo "$out" | grep -q "image found=1 w=$1 h=$2" || { note "$out"; return 1; }
  echo "$out" | grep -q "saver ended=1" || { note "$out"; return 1; }
}
t_preview() { preview_case 152 112 && preview_case 203 149; }
check "/p HWND makes a disabled child filling that window's client area (152 x 112, 203 x 149)" t_preview

visible_windows() { help windows | grep ' visible=1 ' | sort; }
t_password() {
  # Everything the program could write settings under, and every top-level
  # window, before and after: /a touches neither.
  local rc=0 ok=0 settings_before windows_before
  settings_before=$(w reg query 'HKCU\Software\Glimmerset' /s)
  windows_before=$(visible_windows)
  timeout 30 wine64 "$work/show.scr" /a 12345 >/dev/null 2>&1 || rc=$?
  [ "$rc" -eq 0 ] || { note "exit status $rc"; ok=1; }
  [ "$(w reg query 'HKCU\Software\Glimmerset' /s)" = "$settings_before" ] || { note "settings were written"; ok=1; }
  local windows_after
  windows_after=$(visible_windows)
  [ "$windows_after" = "$windows_before" ] || { note "windows left: $(comm -13 <(echo "$windows_before") <(echo "$windows_after"))"; ok=1; }
  return $ok
}
check "/a runs the password change or ends cleanly without it, writing no settings and leaving no window" t_password

t_wav() {
  find "$temp_dir" -maxdepth 1 -iname 'SS*' -delete 2>/dev/null || true
  help cursor 500 400 >/dev/null
  start_saver "$work/music.scr" /s
  local ok=0
  melody_copy() { [ -f "$temp_dir/SSSND.wav" ] || [ -f "$temp_dir/SSSND.WAV" ]; }
  if wait_for 15 melody_copy; then
    wait_for 15 eval '! melody_copy' || { note "the melody did not complete"; ok=1; }
  else
    note "the melody was never extracted"; ok=1
  fi
  running || { note "the show ended with the melody"; ok=1; }
  help key 0x41 >/dev/null
  ended_within 10 || { stop_saver; ok=1; }
  return $ok
}
check "a WAV melody plays to its end through MCI (completion handled)" t_wav

t_avi() {
  find "$temp_dir" -maxdepth 1 -iname 'SS*' -delete 2>/dev/null || true
  help cursor 500 400 >/dev/null
  start_saver "$work/video.scr" /s
  wait_main "GS Video" || { note "no show window"; stop_saver; return 1; }
  local ok=0
  after_video() {
    [ ! -f "$temp_dir/SSIMG.avi" ] && [ ! -f "$temp_dir/SSIMG.AVI" ] &&
      shot "$work/after-video.png" && screen_is "$work/after-video.png" 40 160 60
  }
  wait_for 20 after_video || { note "the picture after the video did not come"; ok=1; }
  running || { note "the show ended with the video"; ok=1; }
  help key 0x41 >/dev/null
  ended_within 10 || { stop_saver; ok=1; }
  return $ok
}
check "an AVI plays to its end through MCI and the next picture follows" t_avi

# --- a screen of 144 DPI (150 %) --------------------------------------------------
# Last, since it changes the prefix's DPI for every program that follows.
# GS_SCREENSHOT_DIR=DIR keeps the settings window's picture there.
layout_96="$work/layout-96.txt"
layout_144="$work/layout-144.txt"
settings_layout() {  # settings_layout FILE [SHOT]: the /c window's controls
  start_saver "$work/show.scr" /c
  wait_main "GS Test Show" || { note "no configuration window"; stop_saver; return 1; }
  # The layout is read once two readings in a row agree.
  : >"$1"
  layout_settled() { help layout TSSWindow "GS Test Show" >"$1.new" && cmp -s "$1" "$1.new" || { mv "$1.new" "$1"; false; }; }
  wait_for 10 layout_settled "$1" || { note "no layout"; stop_saver; return 1; }
  rm -f "$1.new"
  if [ -n "${2:-}" ]; then
    local l t r b
    IFS=, read -r l t r b <<<"$(help wait-window TSSWindow "GS Test Show" 2000 | sed -n -E 's/.* rect=([-0-9,]+) .*/\1/p')"
    shot "$work/screen-144.png"
    convert "$work/screen-144.png" -crop "$((r - l))x$((b - t))+$l+$t" +repage "$2"
  fi
  help close TSSWindow "GS Test Show" >/dev/null || { note "cannot close"; stop_saver; return 1; }
  ended_within 10 || { note "closing did not end the program"; stop_saver; return 1; }
}

# The settings panel's and the About window's moves to a monitor of another
# DPI, tested in the program itself: they need a display to make windows on.
dpi_unit() {
  local log="$work/dpi_test-$1.log"
  (cd "$win_build/bin" && timeout 120 wine64 dpi_test.exe) >"$log" 2>&1 || { sed 's/^/  /' "$log"; return 1; }
  grep -q "SKIPPED" "$log" && { note "skipped: $(grep SKIPPED "$log" | head -3)"; return 1; }
  grep -q "PASSED" "$log"
}
check "settings and About follow a move to a monitor of another DPI (dpi_test at 96 DPI)" dpi_unit 96

t_dpi_layout() {
  settings_layout "$layout_96" || return 1
  w reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
  settings_layout "$layout_144" "$work/config-dialog-144dpi.png" || return 1
  if [ -n "${GS_SCREENSHOT_DIR:-}" ]; then cp "$work/config-dialog-144dpi.png" "$GS_SCREENSHOT_DIR/"; fi
  # Each control of the window at 144 DPI against the same one at 96: half
  # as large again and half as far from its parent's corner, and none of
  # them reaching out of its parent.
  python3 - "$layout_96" "$layout_144" <<'PY'
import sys

def read(path):
    client, controls, outside = None, {}, None
    for line in open(path):
        f = line.split()
        if f[0] == "client":
            client = (int(f[1]), int(f[2]))
        elif f[0] == "outside":
            outside = int(f[1])
        elif f[0] == "ctl":
            controls[(f[1], f[2], f[3])] = tuple(int(v) for v in f[4:9])
    return client, controls, outside

c96, k96, _ = read(sys.argv[1])
c144, k144, out144 = read(sys.argv[2])
bad = []
if out144 != 0:
    bad += [f"{k[0]} id {k[1]} reaches out of its parent: {v}" for k, v in k144.items() if v[4] == 0]
for i, name in enumerate(("width", "height")):
    if not 1.35 <= c144[i] / c96[i] <= 1.65:
        bad.append(f"window client {name} {c96[i]} -> {c144[i]}")
if set(k96) != set(k144):
    bad.append(f"different controls: {sorted(set(k96) ^ set(k144))}")
for key in sorted(set(k96) & set(k144)):
    a, b = k96[key], k144[key]
    # The edit part of a drop-down list is as high as its font makes it.
    fields = ("left", "top", "width") if key[0] == "ComboBox" else ("left", "top", "width", "height")
    for i, name in enumerate(("left", "top", "width", "height")):
        if name not in fields or a[i] < 8:
            continue
        if not 1.3 <= b[i] / a[i] <= 1.7:
            bad.append(f"{key[0]} id {key[1]} #{key[2]} {name} {a[i]} -> {b[i]}")
for b in bad:
    print("  " + b)
print(f"  {len(k144)} controls compared, window {c96} -> {c144}")
sys.exit(1 if bad else 0)
PY
}
check "at 144 DPI the settings window and every control are 1.5 times as large; none is cut off" t_dpi_layout

t_dpi_show() {
  local ok=0 info image
  help cursor 500 400 >/dev/null
  start_saver "$work/show.scr" /s
  wait_main "GS Test Show" || { note "no show window"; stop_saver; return 1; }
  info=$(help wait-window TSSWindow "GS Test Show" 2000)
  echo "$info" | grep -q "rect=0,0,$screen_w,$screen_h" || { note "window: $info"; ok=1; }
  # The picture the show draws on has the screen's pixels, not fewer.
  image=$(help rect TSSWindow "GS Test Show" GlimmersetImage 0)
  [ "$image" = "0 0 $screen_w $screen_h" ] || { note "picture: $image"; ok=1; }
  help key 0x41 >/dev/null
  ended_within 10 || { note "a key press did not end the show"; stop_saver; return 1; }
  # 152 x 112 at 150 %: the preview takes the host's larger client area.
  preview_case 228 168 || ok=1
  return $ok
}
check "at 144 DPI the show covers the screen's pixels and the preview its host's client area" t_dpi_show
check "settings and About follow a move to a monitor of another DPI (dpi_test at 144 DPI)" dpi_unit 144
# --- paths outside the ANSI code page ------------------------------------------
# Last, since they change the private prefix's user environment: a temporary
# folder, an application data folder and the saver's own folder named in
# Greek, Cyrillic and Japanese, none of which wine's ANSI code page (1252)
# holds. Wine turns the command line's Unix path into Windows characters by
# the locale, so it must be a UTF-8 one.
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE
uni="Ωμέγα Дом 東京"
user_dir="$(dirname "$temp_dir")"
user_name="$(basename "$user_dir")"
uni_temp="$temp_dir/$uni"
uni_local="$user_dir/$uni/AppData"
mkdir -p "$uni_temp" "$uni_local" "$work/$uni"
# regedit takes the characters only from a UTF-16LE file.
python3 - "$work/unicode-env.reg" "$user_name" "$uni" <<'PY'
import sys
out, user, uni = sys.argv[1:]
temp = "C:\\\\users\\\\%s\\\\Temp\\\\%s" % (user, uni)
local = "C:\\\\users\\\\%s\\\\%s\\\\AppData" % (user, uni)
text = ("Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Environment]\r\n"
        '"TEMP"="%s"\r\n"TMP"="%s"\r\n\r\n'
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders]\r\n"
        '"Local AppData"="%s"\r\n') % (temp, temp, local)
open(out, "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
PY
w regedit /s "$(winpath "$work/unicode-env.reg")" >/dev/null || true
"$tool" pack -o "$work/$uni/$uni.scr" --player "$player" --title "GS Unicode" --display stretch --seconds 30 \
  --order sequential --effects none --no-loop --melody "$c/short.wav" "$c/red.bmp" "$c/green.bmp" >/dev/null
"$tool" pack -o "$work/$uni/$uni video.scr" --player "$player" --title "GS Unicode Video" --display stretch \
  --seconds 30 --mute --effects none "$c/clip.avi" "$c/green.bmp" >/dev/null
uni_leftovers() { find "$uni_temp" -maxdepth 1 \( -iname 'SS*' -o -iname '*.part' \) -printf '%f\n' 2>/dev/null | sort; }

t_unicode_env() {
  # The programs the saver runs under see the folders by their real names.
  local got
  got=$(help regpath Environment TEMP)
  [ "$got" = "C:\\users\\$user_name\\Temp\\$uni" ] || { note "TEMP: $got"; return 1; }
}
check "the prefix's temporary folder is named '$uni'" t_unicode_env

t_unicode_show() {
  local wall="$WINEPREFIX/drive_c/windows/Screen Saver Wallpaper.bmp"
  local fallback="$uni_local/Glimmerset/Screen Saver Wallpaper.bmp"
  rm -rf "$wall" "$fallback"
  help cursor 500 400 >/dev/null
  start_saver "$work/$uni/$uni.scr" /s
  # The melody starts before the window shows and plays faster than real
  # time here: watch for it at once.
  local ok=0
  if wait_for 15 test -f "$uni_temp/SSSND.wav"; then
    wait_for 15 test ! -f "$uni_temp/SSSND.wav" || { note "the melody did not play to its end"; ok=1; }
  else
    note "the melody was never extracted to the temporary folder"; ok=1
  fi
  wait_main "GS Unicode" || { note "no show window (the saver did not read its own file)"; stop_saver; return 1; }
  shot "$work/unicode-show.png"
  screen_is "$work/unicode-show.png" 200 40 40 || { note "the first picture is not on screen"; ok=1; }
  # F2 into the Windows folder...
  help key 0x71 >/dev/null
  wait_for 10 cmp -s "$wall" "$c/red.bmp" || true
  cmp -s "$wall" "$c/red.bmp" || { note "no wallpaper file in the Windows folder"; ok=1; }
  # ...and, where that place is taken, into the application data folder,
  # whose path the desktop values must hold intact.
  rm -f "$wall"
  mkdir "$wall"
  help key 0x71 >/dev/null
  wait_for 10 cmp -s "$fallback" "$c/red.bmp" || true
  cmp -s "$fallback" "$c/red.bmp" || { note "no wallpaper file in '$uni_local/Glimmerset'"; ok=1; }
  local want="C:\\users\\$user_name\\$uni\\AppData\\Glimmerset\\Screen Saver Wallpaper.bmp" got
  got=$(help regpath 'Control Panel\Desktop' Wallpaper)
  [ "$got" = "$want" ] || { note "Wallpaper: '$got', expected '$want'"; ok=1; }
  rmdir "$wall"
  running || { note "the show ended"; ok=1; }
  help key 0x41 >/dev/null
  ended_within 10 || { note "a key press did not end the show"; stop_saver; ok=1; }
  local left
  left=$(uni_leftovers)
  [ -z "$left" ] || { note "left in the temporary folder: $left"; ok=1; }
  return $ok
}
check "a saver in '$uni' with that temporary folder shows, plays its melody, sets the wallpaper (F2), leaves nothing" \
  t_unicode_show

t_unicode_video() {
  help cursor 500 400 >/dev/null
  start_saver "$work/$uni/$uni video.scr" /s
  # The two-second clip is the first item: it keeps its temporary file while
  # it plays, while a clip the player cannot open is skipped at once and its
  # file goes with it.
  local ok=0 t0 t1
  if wait_for 30 test -f "$uni_temp/SSIMG.avi"; then
    t0=$(it_now_ms)
    wait_for 30 test ! -f "$uni_temp/SSIMG.avi" || true
    t1=$(it_now_ms)
    [ $((t1 - t0)) -ge 800 ] || { note "the video's temporary file was there for $((t1 - t0)) ms"; ok=1; }
    shot_becomes 20 "$work/unicode-after-video.png" "$DISPLAY" screen_is 40 160 60 ||
      { note "the picture after the video did not come"; ok=1; }
  else
    note "the video's temporary file never appeared"; ok=1
  fi
  wait_main "GS Unicode Video" || { note "no show window"; stop_saver; return 1; }
  running || { note "the show ended with the video"; ok=1; }
  help key 0x41 >/dev/null
  ended_within 10 || { stop_saver; ok=1; }
  local left
  left=$(uni_leftovers)
  [ -z "$left" ] || { note "left in the temporary folder: $left"; ok=1; }
  return $ok
}
check "a video from the temporary folder '$uni' plays to its end and the next picture follows" t_unicode_video

# glimmerset.exe, the authoring tool built for Windows, packs a saver under
# wine from files whose names are outside the ANSI code page, and the saver
# it makes plays.
tool_exe="$win_build/bin/glimmerset.exe"
t_windows_tool() {
  [ -f "$tool_exe" ] || { note "missing $tool_exe"; return 1; }
  local from="$work/Φάκελος 東京"
  mkdir -p "$from"
  cp "$c/blue.bmp" "$from/Ωμέγα.bmp"
  cp "$c/red.bmp" "$from/κόκκινο.bmp"
  # The player is found beside the program, as an installed one is.
  local kit="$work/kit"
  mkdir -p "$kit"
  cp "$tool_exe" "$player" "$kit/"
  local out
  out=$(w "$kit/glimmerset.exe" pack -o "$(winpath "$from/Ωμέγα show.scr")" --title "GS Omega Tool" \
    --display stretch --seconds 30 --order sequential --effects none --mute \
    "$(winpath "$from/Ωμέγα.bmp")" "$(winpath "$from/κόκκινο.bmp")") || { note "pack failed: $out"; return 1; }
  [ -f "$from/Ωμέγα show.scr" ] || { note "no saver written: $out"; return 1; }
  # The saver is the player, unchanged, and a payload after it.
  cmp -s -n "$(stat -c %s "$player")" "$player" "$from/Ωμέγα show.scr" || { note "the player is not copied unchanged"; return 1; }
  local listing
  listing=$(w "$kit/glimmerset.exe" inspect "$(winpath "$from/Ωμέγα show.scr")")
  grep -q "GS Omega Tool" <<<"$listing" || { note "inspect: $listing"; return 1; }
  mkdir -p "$work/unpacked"
  w "$kit/glimmerset.exe" unpack "$(winpath "$from/Ωμέγα show.scr")" -o "$(winpath "$work/unpacked/Ωμέγα")" >/dev/null
  cmp -s "$work/unpacked/Ωμέγα/picture-001.bmp" "$c/blue.bmp" || { note "unpack did not give the picture back"; return 1; }
  # The saver plays from a plain name: what is tested here is the tool.
  cp "$from/Ωμέγα show.scr" "$work/tool-show.scr"
  help cursor 500 400 >/dev/null
  start_saver "$work/tool-show.scr" /s
  wait_main "GS Omega Tool" || { note "no show window"; stop_saver; return 1; }
  local ok=0
  # The first picture, blue, fills the screen once the show is up.
  shot_becomes 10 "$work/tool-show.png" "$DISPLAY" screen_is 40 60 200 || ok=1
  help key 0x41 >/dev/null
  ended_within 10 || { note "a key press did not end the show"; stop_saver; return 1; }
  return $ok
}
check "glimmerset.exe packs pictures with Greek and Japanese names under wine, and the saver plays them" t_windows_tool

# glimmerset.exe converts TIFFs of every compression it is built with (none,
# PackBits, LZW, Deflate, JPEG) into JPEGs of the same colours and refuses a
# TIFF whose header claims too many pixels; HEIF, AVIF and JPEG XL, whose
# libraries are not built for Windows, are refused with the message that
# says so. Nothing is written for a refused picture.
t_windows_tiff() {
  [ -f "$tool_exe" ] || { note "missing $tool_exe"; return 1; }
  local kit="$work/kit" from="$work/ΤΙΦ 東京" ok=0 compression n=0 pictures=()
  mkdir -p "$kit" "$from"
  cp "$tool_exe" "$player" "$kit/"
  # Orange left, teal right.
  # Truecolour: the AV1 encoder aborts on a palette PNG.
  convert -size 32x48 xc:'rgb(224,128,32)' -size 32x48 xc:'rgb(32,128,128)' +append "PNG24:$from/source.png"
  for compression in None RLE LZW Zip JPEG; do
    convert "$from/source.png" -compress "$compression" "$from/Φωτό $compression.tif"
    pictures+=("$(winpath "$from/Φωτό $compression.tif")")
  done
  local out
  out=$(timeout 60 wine64 "$kit/glimmerset.exe" pack -o "$(winpath "$from/tiff.scr")" --mute --effects none \
    "${pictures[@]}" 2>&1 | tr -d '\r') || { note "pack failed: $out"; return 1; }
  grep -q "5 pictures prepared" <<<"$out" || { note "pack: $out"; ok=1; }
  w "$kit/glimmerset.exe" unpack "$(winpath "$from/tiff.scr")" -o "$(winpath "$work/unpacked/tiff")" >/dev/null
  for compression in None RLE LZW Zip JPEG; do
    n=$((n + 1))
    local jpeg="$work/unpacked/tiff/picture-00$n.jpg"
    [ -f "$jpeg" ] || { note "$compression: no JPEG stored ($(ls "$work/unpacked/tiff" | tr '\n' ' '))"; ok=1; continue; }
    near "$(pixel "$jpeg" 8 24)" 224 128 32 || { note "$compression: left $(pixel "$jpeg" 8 24)"; ok=1; }
    near "$(pixel "$jpeg" 56 24)" 32 128 128 || { note "$compression: right $(pixel "$jpeg" 56 24)"; ok=1; }
  done
  # A TIFF of 138 bytes that claims 60000 x 60000 pixels is refused from its
  # header, naming the file.
  python3 - "$from/bomb.tif" <<'PY'
import struct, sys
entries = [(256, 4, 60000), (257, 4, 60000), (258, 3, 8), (259, 3, 1), (262, 3, 2), (273, 4, 122), (277, 3, 3),
           (278, 4, 60000), (279, 4, 16)]
ifd = struct.pack('<H', len(entries))
for tag, kind, value in entries:
    ifd += struct.pack('<HHI', tag, kind, 1) + (struct.pack('<HH', value, 0) if kind == 3 else struct.pack('<I', value))
open(sys.argv[1], 'wb').write(b'II' + struct.pack('<HI', 42, 8) + ifd + struct.pack('<I', 0) + bytes(16))
PY
  out=$(timeout 30 wine64 "$kit/glimmerset.exe" pack -o "$(winpath "$from/refused.scr")" "$(winpath "$from/bomb.tif")" \
    2>&1 | tr -d '\r')
  grep -qF 'bomb.tif: TIFF too large (60000 x 60000 pixels' <<<"$out" || { note "bomb.tif: $out"; ok=1; }
  [ ! -e "$from/refused.scr" ] || { note "bomb.tif: a saver was written"; rm -f "$from/refused.scr"; ok=1; }
  local kind ext make
  # AVIF is a HEIF file, and refused as one.
  for kind in HEIF:heic HEIF:avif "JPEG XL:jxl"; do
    ext=${kind#*:}
    case $ext in
      heic) make=(heif-enc -q 90 "$from/source.png" -o "$from/photo.$ext") ;;
      avif) make=(heif-enc -A -q 90 "$from/source.png" -o "$from/photo.$ext") ;;
      jxl) make=(cjxl -q 90 "$from/source.png" "$from/photo.$ext") ;;
    esac
    "${make[@]}" >/dev/null 2>&1 || { note "cannot make a .$ext"; ok=1; continue; }
    out=$(timeout 30 wine64 "$kit/glimmerset.exe" pack -o "$(winpath "$from/refused.scr")" \
      "$(winpath "$from/photo.$ext")" 2>&1 | tr -d '\r')
    grep -qF "${kind%%:*} pictures cannot be read by glimmerset on Windows" <<<"$out" ||
      { note ".$ext: $out"; ok=1; }
    [ ! -e "$from/refused.scr" ] || { note ".$ext: a saver was written"; rm -f "$from/refused.scr"; ok=1; }
  done
  return $ok
}
check "glimmerset.exe converts TIFFs of each compression it is built with, refuses a TIFF bomb; HEIF, AVIF, JPEG XL are refused" \
  t_windows_tiff

# A long show: the demo content and a video, a picture a second at effect
# speed 10, every effect, in random order, the melody looping. What the
# process holds is sampled once a minute and may not grow after the first
# minute. GS_SOAK_MINUTES sets the length (2 by default, 0 skips it).
soak_minutes=${GS_SOAK_MINUTES:-2}
soak_sample() {  # soak_sample MINUTE UNIX-PID: one line of figures
  local figures unix_private="" kb
  figures=$(help resources TSSWindow "GS Soak") || return 1
  # The least of five readings a second apart: a video's buffers come and
  # go within that, a leak stays.
  for _ in 1 2 3 4 5; do
    kb=$(awk '/^Private_(Clean|Dirty):/ { kb += $2 } END { print kb }' "/proc/$2/smaps_rollup" 2>/dev/null)
    if [ -n "$kb" ] && { [ -z "$unix_private" ] || [ "$kb" -lt "$unix_private" ]; }; then unix_private=$kb; fi
    sleep 1
  done
  echo "minute=$1 $figures unix_private_kb=${unix_private:--}"
}
soak_field() { sed -n -E "s/.* $1=([^ ]+).*/\1/p" <<<"$2"; }
t_soak() {
  # The temporary folder is the one named in Greek, Cyrillic and Japanese
  # by now; both are looked at.
  find "$temp_dir" "$uni_temp" -maxdepth 1 -iname 'SS*' -delete 2>/dev/null || true
  python3 "$root/scripts/make_content.py" demo "$work/demo" >/dev/null
  local d="$work/demo"
  "$tool" pack -o "$work/soak.scr" --player "$player" --title "GS Soak" --effects all --seconds 1 --speed 10 \
    --order random --display fit --loop --gradient 2 --melody "$d/melody.wav" \
    "$d/sunset.bmp" "$d/sea.bmp" "$c/clip.avi" "$d/rings.bmp" >/dev/null
  help cursor 500 400 >/dev/null
  SAVER_LIMIT=$((soak_minutes * 60 + 120)) SAVER_LOG="$work/soak.log" start_saver "$work/soak.scr" /s
  wait_main "GS Soak" || { note "no show window"; stop_saver; return 1; }
  local unix_pid
  unix_pid=$(pgrep -P "$pid" | head -1)
  local samples=() minute
  sleep 5
  samples+=("$(soak_sample 0 "$unix_pid")")
  for minute in $(seq "$soak_minutes"); do
    sleep 55
    if ! running; then
      wait "$pid" && status=0 || status=$?
      note "the show ended by itself after minute $((minute - 1)), with status $status"
      grep -a -i -m3 "unhandled\|exception\|fault" "$work/soak.log" | sed 's/^/  /' || true
      printf '  %s\n' "${samples[@]}"
      return 1
    fi
    samples+=("$(soak_sample "$minute" "$unix_pid")")
  done
  help key 0x41 >/dev/null
  ended_within 10 || { note "a key press did not end the show"; stop_saver; return 1; }
  printf '  %s\n' "${samples[@]}"
  # From the end of the first minute to the last sample: no window, object
  # or handle more, and private memory within 4 MiB (heap and media
  # buffers settle over the second minute by up to about 2 MiB; a leak of a
  # picture a second would be tens of megabytes a minute).
  local first=${samples[1]} last=${samples[-1]} ok=0 f a b
  for f in windows gdi user handles; do
    a=$(soak_field "$f" "$first"); b=$(soak_field "$f" "$last")
    [ "$a" = - ] || [ -z "$a" ] && continue
    [ "$b" -le "$a" ] || { note "$f grew from $a to $b"; ok=1; }
  done
  for f in private unix_private_kb; do
    a=$(soak_field "$f" "$first"); b=$(soak_field "$f" "$last")
    [ "$a" = - ] || [ -z "$a" ] && continue
    [ "$f" = private ] && { a=$((a / 1024)); b=$((b / 1024)); }
    [ $((b - a)) -le 4096 ] || { note "$f grew from $a KiB to $b KiB"; ok=1; }
  done
  local left
  left="$(leftovers)$(uni_leftovers)"
  [ -z "$left" ] || { note "left in the temporary folder: $left"; ok=1; }
  return $ok
}
if [ "$soak_minutes" -gt 0 ]; then
  check "a show of $soak_minutes minutes at speed 10 holds no more objects or memory after its first minute" t_soak
fi

it_summary
