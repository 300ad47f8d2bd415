# shellcheck shell=bash
# Helpers shared by the integration scripts (sourced, not run): a private
# work folder and X display, programs started in the background and ended
# on every path, waiting for what is looked for instead of a fixed time,
# screenshots and pixels, and the "N passed, M failed" tally.
#
# The sourcing script sets nothing beforehand; it calls it_begin PREFIX
# first, which makes $work and installs the clean-up on exit.

# --- the run and its clean-up -------------------------------------------------
it_abort() {  # it_abort MESSAGE: a run that cannot start counts as one failure
  echo "integration: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}

it_require() {  # it_require COMMAND...: each must be on PATH
  local c
  for c in "$@"; do
    command -v "$c" >/dev/null || it_abort "$c is missing (scripts/setup-deps.sh)"
  done
}

work=""
started=()
it_cleanups=()
it_begin() {  # it_begin PREFIX: $work is a new folder /tmp/PREFIX.XXXXXX
  work="$(mktemp -d "/tmp/$1.XXXXXX")"
  it_work_pattern="/tmp/$1.?*"
  trap it_cleanup EXIT
}
it_on_exit() { it_cleanups+=("$*"); }  # it_on_exit COMMAND: run at the end, before the folder goes
it_cleanup() {
  local pid c
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for c in "${it_cleanups[@]}"; do eval "$c" || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  # shellcheck disable=SC2254
  case "$work" in
    $it_work_pattern) rm -rf -- "$work" ;;
  esac
}

# --- X displays ---------------------------------------------------------------------
it_free_display() {  # it_free_display FIRST LAST: a display number no server holds
  local n
  for n in $(seq "$1" "$2"); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then echo "$n"; return 0; fi
  done
  return 1
}
it_xvfb() {  # it_xvfb N ARGS...: an Xvfb on :N, ready to take connections; its pid in $xvfb_pid
  local n=$1
  shift
  Xvfb ":$n" "$@" -nolisten tcp >"$work/xvfb-$n.log" 2>&1 &
  xvfb_pid=$!
  started+=("$xvfb_pid")
  wait_for 5 test -e "/tmp/.X11-unix/X$n" || { echo "  Xvfb :$n did not come up: $(cat "$work/xvfb-$n.log")"; return 1; }
}

it_private_user() {  # home, configuration, data, temporary and runtime folders in $work; no desktop around; silent sound
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp"
  export XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$HOME" "$TMPDIR"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset XSCREENSAVER_WINDOW XDG_CURRENT_DESKTOP
  it_null_sound
}

# --- waiting ---------------------------------------------------------------------------
it_now_ms() { local t=${EPOCHREALTIME/./}; echo $((10#$t / 1000)); }
it_ms() {  # it_ms SECONDS: in milliseconds; one decimal place is taken ("0.5")
  local whole=${1%.*} tenth=0
  [ "$whole" != "$1" ] && tenth=${1#*.} && tenth=${tenth:0:1}
  echo $((${whole:-0} * 1000 + tenth * 100))
}
wait_for() {  # wait_for SECONDS COMMAND...: true as soon as COMMAND is, false after SECONDS
  local end=$(($(it_now_ms) + $(it_ms "$1")))
  shift
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    [ "$(it_now_ms)" -lt "$end" ] || return 1
    sleep 0.1
  done
}
holds_for() {  # holds_for SECONDS COMMAND...: COMMAND stays true the whole time
  local end=$(($(it_now_ms) + $(it_ms "$1")))
  shift
  while [ "$(it_now_ms)" -lt "$end" ]; do
    "$@" >/dev/null 2>&1 || return 1
    sleep 0.1
  done
  "$@" >/dev/null 2>&1
}

# --- programs in the background --------------------------------------------------------
# One program at a time is "the" program: its pid in $pid, its exit status
# in $status once ended_within has seen it end.
pid=""
status=""
spawn() {  # spawn LIMIT OUT ERR COMMAND...: at most LIMIT seconds, output to OUT and ERR ("+": to OUT)
  local limit=$1 out=$2 err=$3
  shift 3
  if [ "$err" = + ]; then
    timeout "$limit" "$@" >"$out" 2>&1 &
  else
    timeout "$limit" "$@" >"$out" 2>"$err" &
  fi
  pid=$!
  started+=("$pid")
}
running() { kill -0 "$pid" 2>/dev/null; }
ended_within() {  # ended_within SECONDS: the program ended; its status in $status
  wait_for "$1" eval '! running' || return 1
  status=0
  # shellcheck disable=SC2034  # read by the sourcing script
  wait "$pid" 2>/dev/null || status=$?
  return 0
}
stop() {
  if running; then kill "$pid" 2>/dev/null || true; fi
  wait "$pid" 2>/dev/null || true
}

# --- screens and pixels ------------------------------------------------------------------
shot() { xwd -root -silent -display "${2:-$DISPLAY}" | convert xwd:- "$1"; }  # shot FILE [DISPLAY]
pixel() {  # pixel FILE X Y -> "r g b"
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/p' | head -1
}
near() {  # near "r g b" R G B: within 12 per channel
  local r g b
  read -r r g b <<<"$1"
  [ -n "${r:-}" ] && [ $(((r - $2) ** 2 < 145 && (g - $3) ** 2 < 145 && (b - $4) ** 2 < 145)) -eq 1 ]
}
points_are() {  # points_are FILE R G B "X Y"...: each point near the colour
  local f=$1 r=$2 g=$3 b=$4 p
  shift 4
  for p in "$@"; do
    # shellcheck disable=SC2086
    near "$(pixel "$f" $p)" "$r" "$g" "$b" || { echo "  $f at $p: $(pixel "$f" $p)"; return 1; }
  done
}
area_is() {  # area_is FILE X0 Y0 X1 Y1 R G B: the corners and the centre
  local f=$1 x0=$2 y0=$3 x1=$4 y1=$5
  points_are "$f" "$6" "$7" "$8" "$x0 $y0" "$x1 $y0" "$(((x0 + x1) / 2)) $(((y0 + y1) / 2))" "$x0 $y1" "$x1 $y1"
}
shot_becomes() {  # shot_becomes SECONDS FILE DISPLAY CHECK ARGS...: shots into FILE until CHECK FILE ARGS holds
  local f=$2 d=$3 end
  end=$(($(it_now_ms) + $(it_ms "$1")))
  shift 3
  while :; do
    shot "$f" "$d"
    "$1" "$f" "${@:2}" >/dev/null && return 0
    [ "$(it_now_ms)" -lt "$end" ] || break
    sleep 0.3
  done
  # Once more, saying what is there instead.
  "$1" "$f" "${@:2}"
}
mean_colour() {  # mean_colour FILE LEFT TOP RIGHT BOTTOM -> "r g b"
  convert "$1" -crop "$(($4 - $2))x$(($5 - $3))+$2+$3" +repage -resize '1x1!' -depth 8 txt:- |
    sed -n -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/p' | head -1
}

# --- photos for screenshots ---------------------------------------------------------
# Twelve of Debian's wallpapers (plasma-workspace-wallpapers), "PATH:NAME" a
# line, each at a size near a screen's; fewer where the package is missing.
it_wallpapers() {
  local n f
  for n in Autumn BytheWater SafeLanding ColorfulCups EveningGlow FallenLeaf Kite PastelHills Path ColdRipple Shell Volna; do
    f=$(ls /usr/share/wallpapers/$n/contents/images/*.jpg 2>/dev/null | sort -V |
          grep -m1 -E '/(1920x1080|1920x1200|1080x1920|2560x1600|1622x2880|720x1440)\.jpg$' || true)
    [ -n "$f" ] || f=$(ls /usr/share/wallpapers/$n/contents/images/*.jpg 2>/dev/null | sort -V | tail -1 || true)
    [ -z "$f" ] || echo "$f:$n"
  done
}

# --- wine ----------------------------------------------------------------------------
# A private copy of the project's ready wine prefix in $work/prefix, made
# with scripts/wine-setup and entered with scripts/wine-env (WINEPREFIX and
# the rest exported), its server started and ended with the run. Needs $root.
it_private_wine_prefix() {
  local shared
  (unset GS_WINEPREFIX; timeout 300 "$root/scripts/wine-setup" >/dev/null 2>&1) || true
  shared="$(source "$root/scripts/wine-env" && echo "$WINEPREFIX")"
  # A running server keeps registry changes in memory; end it so that the
  # copy sees the whole registry on disk.
  (source "$root/scripts/wine-env" && timeout 30 wineserver -k >/dev/null 2>&1; timeout 30 wineserver -w >/dev/null 2>&1) || true
  [ -f "$shared/system.reg" ] || it_abort "no wine prefix at $shared"
  cp -a "$shared" "$work/prefix"
  rm -f "$work/prefix/wineserver"
  export GS_WINEPREFIX="$work/prefix"
  # shellcheck source=../../scripts/wine-env
  source "$root/scripts/wine-env"
  # The private prefix's server goes before its folder does.
  it_on_exit 'if [ -n "${WINEPREFIX:-}" ] && [ -d "${WINEPREFIX:-}" ]; then timeout 20 wineserver -k 2>/dev/null; fi'
  timeout 30 wineserver -p >/dev/null 2>&1 || true
  timeout 120 wine64 wineboot >/dev/null 2>&1 || true
}

# --- a quiet sound device and a recording browser ------------------------------------------
it_null_sound() {  # no sound card here: a null ALSA device lets melodies play silently
  printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$work/alsa.conf"
  export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf"
}
it_url_recorder() {  # it_url_recorder BIN_DIR LOG: an xdg-open in BIN_DIR that appends each address to LOG
  mkdir -p "$1"
  # shellcheck disable=SC2016  # $1 is the stand-in's own argument
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$2" >"$1/xdg-open"
  chmod +x "$1/xdg-open"
}

# --- the tally -------------------------------------------------------------------------------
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
it_summary() {  # the last line every caller counts
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
