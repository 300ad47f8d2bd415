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
win_build="$(cd "${1:-$root/build/win64}" && pwd)"
tool="$(realpath "${2:-$root/build/native/bin/glimmerset}")"
player="$win_build/bin/glimmerset-player.scr"
helper="$win_build/bin/wintest_helper.exe"
for f in "$player" "$helper" "$tool"; do
  [ -f "$f" ] || { echo "integration: missing $f" >&2; echo "0 passed, 1 failed"; exit 1; }
done
for c in Xvfb xwd convert python3 timeout; do
  command -v "$c" >/dev/null || { echo "integration: $c is missing (scripts/setup-deps.sh)" >&2; echo "0 passed, 1 failed"; exit 1; }
done

work="$(mktemp -d /tmp/gs-win32-it.XXXXXX)"
xvfb_pid=""
started=()

cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${WINEPREFIX:-}" ] && [ -d "${WINEPREFIX:-}" ]; then timeout 20 wineserver -k 2>/dev/null || true; fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  case "$work" in
    /tmp/gs-win32-it.?*) rm -rf -- "$work" ;;
  esac
}
trap cleanup EXIT

# --- display -----------------------------------------------------------------
display=""
for n in $(seq 90 190); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "integration: no free X display" >&2; echo "0 passed, 1 failed"; exit 1; }
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"
screen_w=1024
screen_h=768

# --- wine prefix: a private copy of the project's ready prefix -----------------
(unset GS_WINEPREFIX; timeout 300 "$root/scripts/wine-setup" >/dev/null 2>&1) || true
shared_prefix="$(source "$root/scripts/wine-env" && echo "$WINEPREFIX")"
# A running server keeps registry changes in memory; end it so that the copy
# below sees the whole registry on disk.
(source "$root/scripts/wine-env" && timeout 30 wineserver -k >/dev/null 2>&1; timeout 30 wineserver -w >/dev/null 2>&1) || true
[ -f "$shared_prefix/system.reg" ] || { echo "integration: no wine prefix at $shared_prefix" >&2; echo "0 passed, 1 failed"; exit 1; }
cp -a "$shared_prefix" "$work/prefix"
rm -f "$work/prefix/wineserver"
export GS_WINEPREFIX="$work/prefix"
source "$root/scripts/wine-env"
printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$work/alsa.conf"
export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf"
timeout 30 wineserver -p >/dev/null 2>&1 || true
timeout 120 wine64 wineboot >/dev/null 2>&1 || true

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

# The stand-in browser: records every address the shell hands to "http".
opened="$work/opened.txt"
w reg add 'HKCR\http\shell\open\command' /ve /t REG_SZ \
  /d "\"$(winpath "$helper")\" record \"$(winpath "$opened")\" \"%1\"" /f >/dev/null

# --- helpers ---------------------------------------------------------------------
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
note() { echo "  $*"; }

saver_pid=""
saver_status=""
start_saver() {  # start_saver FILE ARGS...: runs the saver in the background
  timeout 120 wine64 "$@" >/dev/null 2>&1 &
  saver_pid=$!
  started+=("$saver_pid")
}
running() { kill -0 "$saver_pid" 2>/dev/null; }
ended_within() {  # ended_within SECONDS
  local i
  for i in $(seq $(($1 * 10))); do
    if ! running; then
      saver_status=0
      wait "$saver_pid" 2>/dev/null || saver_status=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}
stop_saver() {
  if running; then kill "$saver_pid" 2>/dev/null || true; fi
  wait "$saver_pid" 2>/dev/null || true
  saver_pid=""
}
wait_main() {  # waits for the visible main window with the given caption
  help wait-window TSSWindow "$1" 20000 >/dev/null
}
shot() { xwd -root -silent -display "$DISPLAY" | convert xwd:- "$1"; }
pixel() {  # pixel FILE X Y -> "r g b"
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/p' | head -1
}
near() {  # near "r g b" R G B: within 12 per channel
  local r g b
  read -r r g b <<<"$1"
  [ -n "${r:-}" ] && [ $(((r - $2) ** 2 < 145 && (g - $3) ** 2 < 145 && (b - $4) ** 2 < 145)) -eq 1 ]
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
  sleep 1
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
  sleep 1.5
  shot "$work/show.png"
  local ok=0
  screen_is "$work/show.png" 200 40 40 || ok=1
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
  for i in $(seq 150); do [ -s "$opened" ] && break; sleep 0.2; done
  grep -qx "http://example.org/after-show" "$opened" 2>/dev/null && return 0
  note "opened: $(cat "$opened" 2>/dev/null || echo '(no file)')"
  note "http command: $(w reg query 'HKCR\http\shell\open\command' /ve | grep REG_)"
  note "saver exit status: $saver_status"
  return 1
}
check "the exit address is handed to the shell when the show ends" t_exit_address

t_no_leftovers() {
  local left
  left=$(leftovers)
  [ -z "$left" ] || { note "left in Temp: $left"; return 1; }
}
check "no temporary file remains after the show" t_no_leftovers

t_mouse() {
  start_saver "$work/show.scr" /s
  wait_main "GS Test Show" || { note "no show window"; stop_saver; return 1; }
  sleep 1
  # Measured from where the pointer was when the show started.
  local x y
  read -r x y <<<"$(help where)"
  help cursor $((x + 5)) $((y + 5)) >/dev/null
  sleep 1.5
  running || { note "a move of 5 pixels ended the show"; return 1; }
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
  sleep 1
  help key 0x71 >/dev/null
  sleep 2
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
  sleep 1
  shot "$work/config.png"
  local ok=0
  help click TSSWindow "GS Test Show" "Select All" >/dev/null || { note "no Select All button"; ok=1; }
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

about_case() {  # about_case SAVER TITLE EXPECTED-CONTROL... ; "!TEXT" must not show
  local saver=$1 title=$2
  shift 2
  start_saver "$saver" /c
  wait_main "$title" || { note "no configuration window"; stop_saver; return 1; }
  sleep 0.5
  help press TSSWindow "$title" "About..." >/dev/null || { note "no About... button"; stop_saver; return 1; }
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
  sleep 1
  if help wait-window "#32770" About 500 >/dev/null; then note "Enter did not close the About window"; ok=1; fi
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

mean_colour() {  # mean_colour FILE LEFT TOP RIGHT BOTTOM -> "r g b"
  convert "$1" -crop "$(($4 - $2))x$(($5 - $3))+$2+$3" +repage -resize '1x1!' -depth 8 txt:- |
    sed -n -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/p' | head -1
}
t_demo() {
  start_saver "$work/show.scr" /c
  wait_main "GS Test Show" || { note "no configuration window"; stop_saver; return 1; }
  sleep 1
  local ok=0 tl tt tr tb
  read -r tl tt tr tb <<<"$(help rect TSSWindow "GS Test Show" SysTabControl32 0)"
  # Tabs are 70 pixels wide and 20 high: the second one is "Effects".
  help click-at $((tl + 105)) $((tt + 10)) >/dev/null
  sleep 1
  local il it ir ib ll lt lr lb before after r g b
  read -r il it ir ib <<<"$(help rect TSSWindow "GS Test Show" GlimmersetImage 0)"
  read -r ll lt lr lb <<<"$(help rect TSSWindow "GS Test Show" SysListView32 0)"
  if [ -z "${il:-}" ] || [ -z "${ll:-}" ]; then note "no demo image or effect list on the Effects page"; ok=1; else
    shot "$work/demo-before.png"
    before=$(mean_colour "$work/demo-before.png" "$il" "$it" "$ir" "$ib")
    # A click on the third item's name asks for a demo of effect 3.
    help click-at $((ll + 60)) $((lt + 40)) >/dev/null
    sleep 4
    shot "$work/demo-after.png"
    after=$(mean_colour "$work/demo-after.png" "$il" "$it" "$ir" "$ib")
    # The brown picture first, the blue one after the demo.
    read -r r g b <<<"$before"
    [ "${r:-0}" -gt "${b:-0}" ] || { note "demo image before: $before"; ok=1; }
    read -r r g b <<<"$after"
    [ "${b:-0}" -gt "${r:-0}" ] || { note "demo image after: $after"; ok=1; }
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

t_preview() {
  local out
  out=$(WAIT=60 help preview "$(winpath "$work/show.scr")" 20000)
  echo "$out" | grep -q "child parent_ok=1 x=0 y=0 w=152 h=112 child_style=1 disabled=1" || { note "$out"; return 1; }
  echo "$out" | grep -q "saver ended=1" || { note "$out"; return 1; }
}
check "/p HWND makes a disabled 152 x 112 child of that window" t_preview

t_password() {
  local rc=0
  timeout 30 wine64 "$work/show.scr" /a 12345 >/dev/null 2>&1 || rc=$?
  [ "$rc" -eq 0 ] || { note "exit status $rc"; return 1; }
}
check "/a runs the password change or ends cleanly without it" t_password

t_wav() {
  find "$temp_dir" -maxdepth 1 -iname 'SS*' -delete 2>/dev/null || true
  help cursor 500 400 >/dev/null
  start_saver "$work/music.scr" /s
  local seen=0 gone=0 i
  for i in $(seq 150); do
    if [ -f "$temp_dir/SSSND.wav" ] || [ -f "$temp_dir/SSSND.WAV" ]; then
      seen=1
    elif [ $seen -eq 1 ]; then
      gone=1; break
    fi
    sleep 0.1
  done
  local ok=0
  [ $seen -eq 1 ] || { note "the melody was never extracted"; ok=1; }
  [ $gone -eq 1 ] || { note "the melody did not complete"; ok=1; }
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
  local i ok=1
  for i in $(seq 40); do
    sleep 0.5
    if [ ! -f "$temp_dir/SSIMG.avi" ] && [ ! -f "$temp_dir/SSIMG.AVI" ]; then
      shot "$work/after-video.png"
      if screen_is "$work/after-video.png" 40 160 60; then ok=0; break; fi
    fi
  done
  [ $ok -eq 0 ] || note "the picture after the video did not come"
  running || { note "the show ended with the video"; ok=1; }
  help key 0x41 >/dev/null
  ended_within 10 || { stop_saver; ok=1; }
  return $ok
}
check "an AVI plays to its end through MCI and the next picture follows" t_avi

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
  local i ok=1
  # The first picture, blue, fills the screen once the show is up.
  for i in $(seq 40); do
    shot "$work/tool-show.png"
    if screen_is "$work/tool-show.png" 40 60 200 >/dev/null; then ok=0; break; fi
    sleep 0.25
  done
  [ $ok -eq 0 ] || screen_is "$work/tool-show.png" 40 60 200 || true
  help key 0x41 >/dev/null
  ended_within 10 || { note "a key press did not end the show"; stop_saver; return 1; }
  return $ok
}
check "glimmerset.exe packs pictures with Greek and Japanese names under wine, and the saver plays them" t_windows_tool

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
