#!/usr/bin/env bash
# The Debian package as users get it: lintian over it, then installed on
# this machine with apt-get; a saver made with the installed glimmerset
# (whose default player must be the installed Windows player) and played by
# the installed glimmerset-player under Xvfb, its melody through the
# installed media module. The package, and every package its installation
# brought in, is removed again at the end, so the machine is left as it was.
#
#   tests/package/installed.sh PACKAGE.deb
#
# Needs root (apt-get), and refuses to run where glimmerset is installed
# already. Ends with the line "N passed, M failed"; the exit status is
# non-zero when anything failed.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
deb="${1:-}"
abort() { echo "installed: $*" >&2; echo "0 passed, 1 failed"; exit 1; }
[ -f "$deb" ] || abort "usage: tests/package/installed.sh PACKAGE.deb"
deb="$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
[ "$(id -u)" -eq 0 ] || abort "apt-get needs root"
for c in lintian desktop-file-validate xdg-mime apt-get dpkg-query Xvfb xwd xdotool convert python3 timeout cmp; do
  command -v "$c" >/dev/null || abort "$c is missing (scripts/setup-deps.sh)"
done
if dpkg-query -W -f='${Status}' glimmerset 2>/dev/null | grep -q "install ok installed"; then
  abort "glimmerset is installed on this machine already; this check installs and removes it"
fi

work="$(mktemp -d /tmp/gs-deb-it.XXXXXX)"
xvfb_pid=""
pid=""
installed=0
installed_packages() { dpkg-query -W -f='${db:Status-Status} ${binary:Package}\n' | awk '$1 == "installed" {print $2}' | sort; }
# What the installation brought in: the package and the packages installed
# for it (marked as installed automatically, so that an install of someone
# else's at the same time is not taken for one of ours).
brought_in=()
# Whatever happens, the machine is left as it was: the player stopped, the
# package removed, and with it the packages its installation brought in.
uninstall() {
  [ "$installed" -eq 1 ] || return 0
  installed=0
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "${brought_in[@]}" >"$work/remove.log" 2>&1 ||
    { cat "$work/remove.log"; return 1; }
}
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  uninstall
  case "$work" in
    /tmp/gs-deb-it.?*) rm -rf -- "$work" ;;
  esac
}
trap cleanup EXIT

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

# --- the package as a file ------------------------------------------------------
# Errors and warnings fail; what is as meant is overridden in the package,
# each override with its reason.
lintian_clean() { lintian --fail-on error,warning --display-info "$deb"; }
check "lintian finds no error and no warning" lintian_clean
check "the studio's desktop entry is valid" desktop-file-validate "$root/packaging/glimmerset-studio.desktop"

# --- installed ----------------------------------------------------------------------
install_package() {
  installed_packages >"$work/before"
  installed=1
  brought_in=(glimmerset)
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; return 1; }
  local p
  while read -r p; do
    [ "$p" = glimmerset ] || brought_in+=("$p")
  done < <(installed_packages | comm -13 "$work/before" - | comm -12 - <(apt-mark showauto | sort))
  [ ${#brought_in[@]} -eq 1 ] || echo "  brought in: ${brought_in[*]:1}"
}
check "apt-get installs the package" install_package
has_files() {
  local f
  for f in /usr/bin/glimmerset /usr/bin/glimmerset-player /usr/lib/glimmerset/glimmerset-media.so \
           /usr/share/glimmerset/glimmerset-player.scr /usr/share/doc/glimmerset/copyright \
           /usr/share/doc/glimmerset/changelog.gz /usr/share/man/man1/glimmerset.1.gz \
           /usr/share/man/man1/glimmerset-player.1.gz; do
    [ -f "$f" ] || { echo "  missing $f"; return 1; }
  done
}
check "  ...with the programs, the Windows player, the media module and the texts" has_files
# The studio comes with its desktop entry and icon, or none of them.
studio_whole() {
  if [ -x /usr/bin/glimmerset-studio ]; then
    desktop-file-validate /usr/share/applications/glimmerset-studio.desktop &&
      [ -f /usr/share/icons/hicolor/scalable/apps/glimmerset-studio.svg ] &&
      [ -f /usr/share/icons/hicolor/48x48/apps/glimmerset-studio.png ] &&
      [ -f /usr/share/man/man1/glimmerset-studio.1.gz ]
  else
    [ ! -e /usr/share/applications/glimmerset-studio.desktop ]
  fi
}
check "  ...the studio with its desktop entry, icon and manual, or none of them" studio_whole

# --- a saver made with the installed tool ------------------------------------------------
# A picture whose left half is red and right half blue: stretched over any
# window, the middle of its left quarter is red and that of its right
# quarter blue.
python3 - "$root/scripts" "$work/halves.bmp" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import make_content
make_content.bmp24(sys.argv[2], 320, 240, lambda x, y: (200, 40, 40) if x < 160 else (40, 60, 200))
make_content.melody(sys.argv[2].replace("halves.bmp", "tune.wav"), [72, 76, 79, 84] * 8, tempo=0.25)
PY
saver="$work/Package Show.scr"
check "the installed glimmerset packs a saver without --player" \
  /usr/bin/glimmerset pack -o "$saver" --title "GS Package Show" --display stretch --seconds 60 \
  --effects none --no-loop --melody "$work/tune.wav" "$work/halves.bmp"
starts_with_installed_player() {
  local p=/usr/share/glimmerset/glimmerset-player.scr
  [ -f "$saver" ] && cmp -s -n "$(stat -c %s "$p")" "$p" "$saver" &&
    [ "$(stat -c %s "$saver")" -gt "$(stat -c %s "$p")" ]
}
check "  ...in front of its payload the installed Windows player" starts_with_installed_player
# File managers offer the studio for a saver by the type they find for it:
# shared-mime-info's (GIO, so GNOME's and most file managers) and xdg-mime's,
# which outside a known desktop asks file(1).
saver_type_in_entry() {
  local type types=()
  [ -f "$saver" ] || return 1
  types+=("$(xdg-mime query filetype "$saver")")
  command -v gio >/dev/null && types+=("$(gio info -a standard::content-type "$saver" | sed -n 's/.*content-type: //p')")
  echo "  the saver's type: ${types[*]}"
  for type in "${types[@]}"; do
    [ -n "$type" ] || return 1
    grep -E '^MimeType=' "$root/packaging/glimmerset-studio.desktop" | tr '=;' '\n' | grep -qxF "$type" ||
      { echo "  '$type' is not in the desktop entry"; return 1; }
  done
}
check "  ...of a type the studio's desktop entry names" saver_type_in_entry

# --- played by the installed player ------------------------------------------------------
display=""
for n in $(seq 120 149); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || abort "no free X display"
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset XSCREENSAVER_WINDOW XDG_CURRENT_DESKTOP
printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$work/alsa.conf"
export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf"

# Started directly, not under timeout(1), so that $pid is the player whose
# memory map is read below; the clean-up ends it on every path.
/usr/bin/glimmerset-player --window "$saver" >"$work/stdout" 2>"$work/stderr" &
pid=$!
win=""
for _ in $(seq 150); do
  win=$(xdotool search --onlyvisible --name '^GS Package Show$' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
check "the installed player shows the saver in a window" test -n "$win"
pixel() {  # pixel FILE X Y -> "r g b"
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/p' | head -1
}
near() {  # near "r g b" R G B: within 12 per channel
  local r g b
  read -r r g b <<<"$1"
  [ -n "${r:-}" ] && [ $(((r - $2) ** 2 < 145 && (g - $3) ** 2 < 145 && (b - $4) ** 2 < 145)) -eq 1 ]
}
halves_shown() {
  local WIDTH=0 HEIGHT=0 left right
  eval "$(xdotool getwindowgeometry --shell "$win" 2>/dev/null)"
  [ "$WIDTH" -gt 0 ] || return 1
  for _ in $(seq 40); do
    xwd -id "$win" -silent | convert xwd:- "$work/window.png"
    left=$(pixel "$work/window.png" $((WIDTH / 4)) $((HEIGHT / 2)))
    right=$(pixel "$work/window.png" $((WIDTH * 3 / 4)) $((HEIGHT / 2)))
    near "$left" 200 40 40 && near "$right" 40 60 200 && return 0
    sleep 0.25
  done
  echo "  ${WIDTH}x$HEIGHT: left quarter $left, right quarter $right"
  return 1
}
[ -n "$win" ] && check "  ...the picture stretched over it: red left, blue right" halves_shown
media_from_lib() {
  for _ in $(seq 100); do
    grep -q /usr/lib/glimmerset/glimmerset-media.so "/proc/$pid/maps" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
check "  ...its melody played through the installed media module" media_from_lib
[ -n "$win" ] && xdotool key --window "$win" space 2>/dev/null
ended=1
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || { ended=0; break; }; sleep 0.1; done
# A player still running (a message box it waits on) is ended here, not
# waited for.
[ "$ended" -eq 0 ] || kill "$pid" 2>/dev/null
status=0
wait "$pid" 2>/dev/null || status=$?
pid=""
check "  ...and a key ends it, with status 0" test "$ended" -eq 0 -a "$status" -eq 0
[ -s "$work/stderr" ] && sed 's/^/  player: /' "$work/stderr"

# --- removed ----------------------------------------------------------------------------
check "apt-get removes the package" uninstall
gone() {
  local f
  for f in /usr/bin/glimmerset /usr/bin/glimmerset-player /usr/lib/glimmerset /usr/share/glimmerset; do
    [ ! -e "$f" ] || { echo "  left: $f"; return 1; }
  done
  ! dpkg-query -W -f='${Status}' glimmerset 2>/dev/null | grep -q "install ok installed"
}
check "  ...and its files" gone
none_left() {
  local p left=()
  for p in "${brought_in[@]}"; do
    dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed && left+=("$p")
  done
  [ ${#left[@]} -eq 0 ] || { echo "  still installed: ${left[*]}"; return 1; }
}
check "  ...and the packages it brought in" none_left

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
