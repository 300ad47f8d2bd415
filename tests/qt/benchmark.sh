#!/usr/bin/env bash
# Speed of the Linux player under Xvfb at 1920x1080:
#  - the time from the program's start to its first picture on screen, for a
#    small saver and for a large one (only the tables and the first picture
#    should be read, so both should take the same time);
#  - steps per second of transitions presented full screen with a step
#    delay of 0 (gs_qt_player_bench).
#
#   tests/qt/benchmark.sh [BUILD_DIR]     BIG_MB=1024 sets the large saver's size
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build/native}" && pwd)"
big_mb="${BIG_MB:-1024}"
# shellcheck source-path=SCRIPTDIR source=../support/integration_helpers.sh
source "$root/tests/support/integration_helpers.sh"
it_begin gs-qt-bench

display=$(it_free_display 292 392) || { echo "benchmark: no free X display" >&2; exit 1; }
it_xvfb "$display" -screen 0 1920x1080x24 || exit 1
export DISPLAY=":$display" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"
it_null_sound

python3 "$root/scripts/make_content.py" test "$work/content" >/dev/null
: >"$work/no-player"
"$build/bin/glimmerset" pack -o "$work/small.scr" --player "$work/no-player" --title "Small" --mute \
  --effects none "$work/content/red.bmp" "$work/content/green.bmp" >/dev/null
# The large saver's bulk is a video after the first picture.
head -c "$((big_mb * 1024 * 1024))" /dev/zero >"$work/bulk.avi"
"$build/bin/glimmerset" pack -o "$work/big.scr" --player "$work/no-player" --title "Big" --mute \
  --effects none --no-check "$work/content/red.bmp" "$work/bulk.avi" >/dev/null
rm -f "$work/bulk.avi"

first_picture_ms() {  # first_picture_ms SAVER: one start, in milliseconds
  local t0 line="" l t1 pid fifo="$work/stderr.fifo"
  rm -f "$fifo"
  mkfifo "$fifo"
  # The machine is left idle by the last start, as a saver finds it.
  sleep 0.5
  t0=$(date +%s%N)
  GLIMMERSET_TIMING=1 "$build/bin/glimmerset-player" "$1" 2>"$fifo" &
  pid=$!
  # A blocking read of the player's report: polling here would start
  # processes that compete with the start being measured.
  exec 3<"$fifo"
  while IFS= read -r -t 10 l <&3; do
    case $l in *"first picture at"*) line=$l; break ;; esac
  done
  cat <&3 >/dev/null &
  exec 3<&-
  xdotool key space 2>/dev/null || true
  wait_for 2 eval "! kill -0 $pid" || kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  t1=$(sed -E 's/.* at ([0-9]+) ns.*/\1/' <<<"$line")
  [ -n "$t1" ] && echo $(((t1 - t0) / 1000000)) || echo "none"
}

for saver in small big; do
  size=$(du -h "$work/$saver.scr" | cut -f1)
  runs=()
  first_picture_ms "$work/$saver.scr" >/dev/null  # warms the font and library caches
  for _ in 1 2 3 4 5; do runs+=("$(first_picture_ms "$work/$saver.scr")"); done
  echo "first picture, $saver saver ($size): ${runs[*]} ms"
done
"$build/bin/gs_qt_player_bench" 300 2>/dev/null
