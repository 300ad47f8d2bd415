#!/usr/bin/env bash
# The Linux player inside the real screen-saver hosts it is made for, on an
# Xvfb with two screens: xscreensaver (one player per screen, ended with
# SIGTERM on -cycle and -deactivate), the preview pane of
# xscreensaver-settings, and xsecurelock (one saver on the
# default screen, reset with SIGUSR1 when its prompt closes). Each must show
# the saver's picture, end its players when the host says so, leave nothing
# in the temporary folders and open no address: the host, not the player,
# ends these shows.
#
#   tests/qt/hosts.sh [BUILD_DIR]
#
# BUILD_DIR (default build/native) must hold bin/glimmerset-player and
# bin/glimmerset. xscreensaver refuses to run as root: run as root, the
# hosts run as the user glimmerset-hosts (made when missing). Ends with the
# line "N passed, M failed"; the exit status is non-zero when anything
# failed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source-path=SCRIPTDIR source=../support/integration_helpers.sh
source "$root/tests/support/integration_helpers.sh"
build="$(cd "${1:-$root/build/native}" && pwd)"
for f in "$build/bin/glimmerset-player" "$build/bin/glimmerset"; do
  [ -x "$f" ] || it_abort "missing $f"
done
it_require Xvfb xwd xwininfo xdotool convert python3 timeout setpriv xscreensaver xscreensaver-command xscreensaver-settings xsecurelock pgrep

it_begin gs-hosts
chmod 755 "$work"

# --- the unprivileged user the hosts run as -------------------------------------
if [ "$(id -u)" -eq 0 ]; then
  user=glimmerset-hosts
  if ! id "$user" >/dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" ||
      it_abort "cannot make the user $user"
  fi
  as_user() { setpriv --reuid="$user" --regid="$user" --init-groups "$@"; }
else
  user=$(id -un)
  as_user() { "$@"; }
fi
uid=$(id -u "$user")

# Everything the user's programs see lies in the work folder: the player and
# its media module (a build folder may not be readable by that user), home,
# settings, data and the temporary folder.
mkdir -p "$work/player" "$work/home" "$work/tmp" "$work/bin" "$work/content"
cp "$build/bin/glimmerset-player" "$work/player/"
[ -f "$build/bin/glimmerset-media.so" ] && cp "$build/bin/glimmerset-media.so" "$work/player/"
player="$work/player/glimmerset-player"
opened="$work/opened.txt"
it_url_recorder "$work/bin" "$opened"
: >"$opened"

python3 "$root/scripts/make_content.py" test "$work/content" >/dev/null
: >"$work/no-player"
saver="$work/content/GS Hosts.scr"
"$build/bin/glimmerset" pack -o "$saver" --player "$work/no-player" --title "GS Hosts" \
  --exit "http://example.org/after-show" --display stretch --seconds 30 --order sequential --effects none \
  --mute "$work/content/red.bmp" "$work/content/green.bmp" >/dev/null
mkdir -m 700 "$work/run"
chown -R "$uid" "$work/home" "$work/tmp" "$work/bin" "$work/run"
chmod 666 "$opened"
chmod -R a+rX "$work/player" "$work/content" "$work/bin"

# --- two screens ------------------------------------------------------------------
display=$(it_free_display 400 499) || it_abort "no free X display"
w0=640 h0=480 w1=480 h1=360
# -ac: the hosts' user, not the one that started the server, connects.
it_xvfb "$display" -ac -screen 0 ${w0}x${h0}x24 -screen 1 ${w1}x${h1}x24 || it_abort "no X server"

user_env=(env -i HOME="$work/home" USER="$user" LOGNAME="$user" DISPLAY=":$display"
  PATH="$work/bin:/usr/local/bin:/usr/bin:/bin" BROWSER="$work/bin/xdg-open"
  TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
  XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run" ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf"
  LANG=C.UTF-8)
it_null_sound
chmod 644 "$work/alsa.conf"

players() { pgrep -u "$uid" -f "^$player " || true; }
player_count() { players | grep -c . || true; }
no_players() { [ "$(player_count)" -eq 0 ]; }
# Nothing of the players stays: no file anywhere in the temporary folder,
# and no folder but the user's own private one.
temp_clean() {
  local left
  left=$(find "$work/tmp" -mindepth 1 ! -path "$work/tmp/glimmerset-$uid" -printf '%P\n' 2>/dev/null | sort)
  [ -z "$left" ] || { note "left in the temporary folder: $(tr '\n' ' ' <<<"$left")"; return 1; }
}
nothing_opened() {
  [ ! -s "$opened" ] || { note "opened: $(tr '\n' ' ' <<<"$(cat "$opened")")"; return 1; }
}
# The exit address, were it opened, goes out as the player ends: a moment
# after the last one has gone nothing may have come.
nothing_opened_after() { holds_for 2 test ! -s "$opened"; nothing_opened; }
screen_is() {  # screen_is FILE W H R G B: corners and centre
  area_is "$1" 2 2 $(($2 - 3)) $(($3 - 3)) "$4" "$5" "$6"
}
both_screens_show() {  # both_screens_show R G B: within 20 s
  shot_becomes 20 "$work/screen0.png" ":$display.0" screen_is "$w0" "$h0" "$@" || return 1
  shot_becomes 20 "$work/screen1.png" ":$display.1" screen_is "$w1" "$h1" "$@"
}

# --- xscreensaver -------------------------------------------------------------------
# One module, never locking, never blanking by itself: -activate and
# -deactivate alone decide.
cat >"$work/home/.xscreensaver" <<EOF
mode:		one
selected:	0
lock:		False
timeout:	8:00:00
cycle:		8:00:00
splash:		False
fade:		False
unfade:		False
dpmsEnabled:	False
programs:	\\
  "GS Hosts" '$player' --root '$saver' \\n\\

EOF
chown "$uid" "$work/home/.xscreensaver"

xss() { as_user "${user_env[@]}" "$@"; }
xss timeout 600 xscreensaver --no-splash >"$work/xscreensaver.log" 2>&1 &
xss_pid=$!
started+=("$xss_pid")
xss_command() { xss timeout 10 xscreensaver-command "$@" >>"$work/xscreensaver-command.log" 2>&1; }
wait_for 15 xss_command -version || note "xscreensaver did not answer: $(tail -5 "$work/xscreensaver.log")"

xss_command -activate || true
players_are() { [ "$(player_count)" -eq "$1" ]; }
check "xscreensaver: -activate starts one player per screen" wait_for 20 players_are 2
check "  ...and each screen shows the saver's picture" both_screens_show 200 40 40
check "  ...and no address is opened" nothing_opened

before=$(players | sort)
xss_command -cycle || true
cycled() { [ "$(player_count)" -eq 2 ] && [ "$(players | sort)" != "$before" ]; }
check "xscreensaver: -cycle replaces both players" wait_for 20 cycled
check "  ...and each screen shows the picture again" both_screens_show 200 40 40
check "  ...and the players it ended opened no address" nothing_opened_after

xss_command -deactivate || true
check "xscreensaver: after -deactivate the players are gone" wait_for 15 no_players
check "  ...and nothing stays in the temporary folder" temp_clean
check "  ...and no address was opened" nothing_opened_after

# --- xscreensaver-settings ---------------------------------------------------------------
# Its preview pane runs the selected entry's line with --window-id added
# (and XSCREENSAVER_WINDOW set). The pointer over the pane is the settings
# window's own; when the settings end, so does the preview.
xss timeout 300 xscreensaver-settings >"$work/xscreensaver-settings.log" 2>&1 &
settings_pid=$!
started+=("$settings_pid")
pane_geometry() {  # prints X Y W H of the preview pane on screen 0
  xwininfo -display ":$display.0" -root -tree 2>/dev/null | sed -n -E \
    's/.*"XScreenSaver Settings Preview".* ([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\3 \4 \1 \2/p' |
    head -1
}
pane_is() {  # pane_is FILE R G B: the part of the pane on the screen
  local x y w h
  read -r x y w h < <(pane_geometry) || return 1
  [ -n "$h" ] || return 1
  area_is "$1" $((x + 2)) $((y + 2)) $(( (x + w < w0 ? x + w : w0) - 3 )) $(( (y + h < h0 ? y + h : h0) - 3 )) "$2" "$3" "$4"
}
check "xscreensaver-settings: its preview pane shows the saver" \
  shot_becomes 20 "$work/settings.png" ":$display.0" pane_is 200 40 40
preview_player=$(players)
read -r px py pw ph < <(pane_geometry) || true
DISPLAY=":$display.0" xdotool mousemove $((${px:-0} + 20)) $((${py:-0} + 20)) 2>/dev/null || true
sleep 0.3
DISPLAY=":$display.0" xdotool mousemove $((${px:-0} + 60)) $((${py:-0} + 50)) click 1 2>/dev/null || true
same_preview() { [ -n "$preview_player" ] && [ "$(players)" = "$preview_player" ]; }
check "  ...and a move and a click over the pane leave it running" holds_for 1 same_preview
# As a session's end ends it ($! is the shell that started it).
pkill -TERM -u "$uid" -f '^xscreensaver-settings' || true
wait "$settings_pid" 2>/dev/null || true
check "  ...and when the settings end, the preview ends" wait_for 10 no_players
check "  ...leaving nothing in the temporary folder" temp_clean
check "  ...and opening no address" nothing_opened_after
xss_command -exit || true
ended_xss() { ! kill -0 "$xss_pid" 2>/dev/null; }
wait_for 10 ended_xss || kill "$xss_pid" 2>/dev/null || true
wait "$xss_pid" 2>/dev/null || true

# --- xsecurelock ----------------------------------------------------------------------
# Its saver is a program of ours: the player on the window xsecurelock
# names in XSCREENSAVER_WINDOW. A key opens its prompt and Escape closes it,
# which resets the saver with SIGUSR1: the show starts again from its first
# picture. The unlock goes through the real prompt and PAM, with a password
# the run gives the hosts' user (possible only when run as root).
lock_saver="$work/content/GS Lock.scr"
"$build/bin/glimmerset" pack -o "$lock_saver" --player "$work/no-player" --title "GS Lock" \
  --exit "http://example.org/after-lock" --display stretch --seconds 6 --order sequential --effects none \
  --mute "$work/content/red.bmp" "$work/content/green.bmp" "$work/content/blue.bmp" >/dev/null
chmod a+r "$lock_saver"
printf '#!/bin/sh\nexec %q --root %q\n' "$player" "$lock_saver" >"$work/bin/lock-saver"
chmod 755 "$work/bin/lock-saver"
: >"$opened"
password=""
if [ "$(id -u)" -eq 0 ]; then
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  echo "$user:$password" | chpasswd || password=""
  # No password stays usable after the run.
  it_on_exit "passwd -l '$user' >/dev/null 2>&1"
fi

xss env XSECURELOCK_SAVER="$work/bin/lock-saver" XSECURELOCK_SAVER_RESET_ON_AUTH_CLOSE=1 \
  XSECURELOCK_NO_COMPOSITE=1 XSECURELOCK_BLANK_TIMEOUT=-1 timeout 300 xsecurelock >"$work/xsecurelock.log" 2>&1 &
lock_pid=$!
started+=("$lock_pid")
locked() { kill -0 "$lock_pid" 2>/dev/null; }
key() { DISPLAY=":$display.0" xdotool "$@" 2>/dev/null || true; }
prompt_open() { pgrep -u "$uid" -x auth_x11 >/dev/null; }
lock_shows() {  # lock_shows SECONDS R G B
  shot_becomes "$1" "$work/lock.png" ":$display.0" screen_is "$w0" "$h0" "$2" "$3" "$4"
}

check "xsecurelock: its saver is the player" wait_for 20 players_are 1
check "  ...showing the saver's picture" lock_shows 20 200 40 40
first=$(players)
lock_shows 20 40 160 60 >/dev/null || true
key key shift
wait_for 10 prompt_open || note "no prompt came up"
key key Escape
wait_for 10 eval '! prompt_open' || true
same_player() { [ -n "$first" ] && [ "$(players)" = "$first" ]; }
# Back to the first picture, before the third one would come.
check "  ...which SIGUSR1 (the prompt closed) restarts from its first picture" lock_shows 5 200 40 40
check "  ...in the same process" same_player
if [ -n "$password" ]; then
  key key shift
  wait_for 10 prompt_open || note "no prompt came up"
  key type --delay 20 "$password"
  key key Return
  check "xsecurelock: the unlock ends the lock" wait_for 20 eval '! locked'
  check "  ...and its player" wait_for 10 no_players
  check "  ...and nothing stays in the temporary folder" temp_clean
  check "  ...and no address was opened" nothing_opened_after
else
  echo "SKIP xsecurelock's unlock: it needs a password of the hosts' user, which only root can give it"
  kill "$lock_pid" 2>/dev/null || true
fi

it_summary
