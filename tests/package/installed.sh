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
# shellcheck source=../support/integration_helpers.sh
source "$root/tests/support/integration_helpers.sh"
deb="${1:-}"
[ -f "$deb" ] || it_abort "usage: tests/package/installed.sh PACKAGE.deb"
deb="$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
[ "$(id -u)" -eq 0 ] || it_abort "apt-get needs root"
it_require lintian desktop-file-validate xdg-mime apt-get apt-mark dpkg-query Xvfb xwd xdotool convert python3 cmp
if dpkg-query -W -f='${Status}' glimmerset 2>/dev/null | grep -q "install ok installed"; then
  it_abort "glimmerset is installed on this machine already; this check installs and removes it"
fi

it_begin gs-deb-it
installed=0
installed_packages() { dpkg-query -W -f='${db:Status-Status} ${binary:Package}\n' | awk '$1 == "installed" {print $2}' | sort; }
# What the installation brought in: the package and the packages installed
# for it (marked as installed automatically, so that an install of someone
# else's at the same time is not taken for one of ours).
brought_in=()
# Whatever happens, the machine is left as it was: the package removed, and
# with it the packages its installation brought in (the clean-up has ended
# the programs by then).
uninstall() {
  [ "$installed" -eq 1 ] || return 0
  installed=0
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "${brought_in[@]}" >"$work/remove.log" 2>&1 ||
    { cat "$work/remove.log"; return 1; }
}
it_on_exit uninstall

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
display=$(it_free_display 120 149) || it_abort "no free X display"
it_xvfb "$display" -screen 0 1024x768x24 || it_abort "no X server"
export DISPLAY=":$display"
it_private_user

# Started directly, not under timeout(1), so that $pid is the player whose
# memory map is read below; the clean-up ends it on every path.
/usr/bin/glimmerset-player --window "$saver" >"$work/stdout" 2>"$work/stderr" &
pid=$!
started+=("$pid")
win=""
shown() { win=$(xdotool search --onlyvisible --name '^GS Package Show$' 2>/dev/null | head -1) && [ -n "$win" ]; }
wait_for 15 shown
check "the installed player shows the saver in a window" test -n "$win"
halves() {  # halves FILE WIDTH HEIGHT: red in the middle of the left quarter, blue in that of the right
  points_are "$1" 200 40 40 "$(($2 / 4)) $(($3 / 2))" && points_are "$1" 40 60 200 "$(($2 * 3 / 4)) $(($3 / 2))"
}
halves_now() { xwd -id "$win" -silent | convert xwd:- "$work/window.png" && halves "$work/window.png" "$WIDTH" "$HEIGHT"; }
halves_shown() {
  WIDTH=0 HEIGHT=0
  eval "$(xdotool getwindowgeometry --shell "$win" 2>/dev/null)"
  [ "$WIDTH" -gt 0 ] || return 1
  wait_for 10 halves_now || { note "${WIDTH}x$HEIGHT"; halves_now; }
}
[ -n "$win" ] && check "  ...the picture stretched over it: red left, blue right" halves_shown
media_from_lib() { grep -q /usr/lib/glimmerset/glimmerset-media.so "/proc/$pid/maps" 2>/dev/null; }
check "  ...its melody played through the installed media module" wait_for 10 media_from_lib
[ -n "$win" ] && xdotool key --window "$win" space 2>/dev/null
# A player still running then (on a message box it waits on) is ended, not
# waited for.
ended_ok() { ended_within 15 && [ "$status" -eq 0 ]; }
check "  ...and a key ends it, with status 0" ended_ok
stop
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

it_summary
