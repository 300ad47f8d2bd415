#!/usr/bin/env bash
# Sets up, builds and runs every test: the core natively (plain and with
# sanitizers), the Linux player under Xvfb, the Windows build under wine64 (unit and integration tests),
# the i686 build compiled, and the fuzz targets of the payload reader and the
# picture decoders for a bounded time; the Debian package is made, installed,
# used and removed again.
#   FUZZ_SECONDS=60   how long the fuzz target runs (0 skips it)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/setup-deps.sh" || exit 1

jobs=$(nproc)
passed=0
failed=0
failures=()

step() { printf '\n=== %s (at %d s) ===\n' "$*" "$SECONDS"; }

# ctest's summary line gives the counts of one run.
run_ctest() {
  local name=$1 dir=$2
  shift 2
  local log
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") 2>&1 | tee "$log"
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$line" ]; then
    failures+=("$name: ctest did not finish")
    failed=$((failed + 1))
  else
    local total bad
    bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    [ "$bad" -eq 0 ] || failures+=("$name: $bad failed")
    # The names, so that the summary at the end of a long log says which.
    local t
    while read -r t; do failures+=("$name:   $t"); done < <(sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^\s+[0-9]+ - ' | sed -E 's/^\s+//')
  fi
  rm -f "$log"
}

# Failed tests whose program printed nothing at all, from ctest's JUnit
# file: under wine these are processes that died before main.
silent_failures() {
  python3 - "$1" <<'PY'
import sys
import xml.etree.ElementTree as ET
for case in ET.parse(sys.argv[1]).getroot().iter('testcase'):
    out = case.find('system-out')
    if case.get('status') == 'fail' and (out is None or not ''.join(out.itertext()).strip()):
        print(case.get('name'))
PY
}

# As run_ctest, for the Windows build under wine64. A wine process now and
# then dies before main() under load, with no output at all; only such
# tests get one more run, and a test that fails with anything to say fails.
run_ctest_wine() {
  local name=$1 dir=$2
  shift 2
  local log junit
  log=$(mktemp)
  junit=$(mktemp)
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --output-junit "$junit" "$@") 2>&1 | tee "$log"
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$line" ]; then
    failures+=("$name: ctest did not finish")
    failed=$((failed + 1))
    rm -f "$log" "$junit"
    return
  fi
  local total bad
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
  local names silent
  names=$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^\s+[0-9]+ - ' | sed -E 's/^\s+[0-9]+ - (.*) \([^)]*\)$/\1/')
  silent=$(silent_failures "$junit")
  if [ -n "$silent" ]; then
    step "$name: once more, the tests whose process printed nothing"
    local pattern again again_line again_total again_bad
    pattern="^($(sed -E 's/[][\.*^$(){}+?|/]/\\&/g' <<<"$silent" | paste -sd'|'))\$"
    again=$(mktemp)
    (cd "$dir" && ctest --output-on-failure -j "$jobs" -R "$pattern" "$@") 2>&1 | tee "$again"
    again_line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$again" | tail -1)
    if [ -n "$again_line" ]; then
      again_bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$again_line")
      again_total=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$again_line")
      bad=$((bad - (again_total - again_bad)))
      # What is still failing: the tests that said something, and those
      # that failed again.
      names=$(grep -vxF -f <(printf '%s\n' "$silent") <<<"$names"
              sed -n '/The following tests FAILED:/,$p' "$again" | grep -E '^\s+[0-9]+ - ' |
                sed -E 's/^\s+[0-9]+ - (.*) \([^)]*\)$/\1/')
    fi
    rm -f "$again"
  fi
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  [ "$bad" -eq 0 ] || failures+=("$name: $bad failed")
  local t
  while read -r t; do [ -n "$t" ] && failures+=("$name:   $t"); done <<<"$names"
  rm -f "$log" "$junit"
}

build() {
  local preset=$1
  step "build $preset"
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset" -j "$jobs"; then
    failures+=("$preset: build failed")
    failed=$((failed + 1))
    return 1
  fi
}

build native && { step "test native"; run_ctest native build/native; }
# A long show on the test double's virtual clock: memory, open files and
# temporary files must stay flat. Four virtual hours here; 24 by hand.
if [ -x build/native/bin/soak ]; then
  step "a long show on the virtual clock"
  if build/native/bin/soak "${SOAK_HOURS:-4}"; then
    passed=$((passed + 1))
  else
    failures+=("soak: the long show failed")
    failed=$((failed + 1))
  fi
fi

# "N passed, M failed" of an integration script, counted into the tally.
count_integration() {
  local name=$1 log=$2 line ipass ifail
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -1)
  if [ -z "$line" ]; then
    failures+=("$name: did not finish")
    failed=$((failed + 1))
  else
    read -r ipass _ ifail _ <<<"$line"
    passed=$((passed + ipass))
    failed=$((failed + ifail))
    [ "$ifail" -eq 0 ] || failures+=("$name: $ifail failed")
    local t
    while read -r t; do failures+=("$name:   $t"); done < <(grep -E '^FAIL ' "$log")
  fi
}

if [ -x build/native/bin/glimmerset-player ]; then
  step "integration tests of the Linux player under Xvfb"
  log=$(mktemp)
  bash "$root/tests/qt/integration.sh" build/native 2>&1 | tee "$log"
  count_integration "Linux player integration" "$log"
  rm -f "$log"
  step "the Linux player in xscreensaver and xsecurelock"
  log=$(mktemp)
  bash "$root/tests/qt/hosts.sh" build/native 2>&1 | tee "$log"
  count_integration "Linux player in real hosts" "$log"
  rm -f "$log"
fi
if [ -x build/native/bin/glimmerset-studio ]; then
  step "integration test of Glimmerset Studio under Xvfb"
  log=$(mktemp)
  bash "$root/tests/qt/studio_integration.sh" build/native 2>&1 | tee "$log"
  count_integration "Studio integration" "$log"
  rm -f "$log"
fi
build native-asan && { step "test native-asan"; run_ctest native-asan build/native-asan; }

# The Windows builds link libjpeg-turbo and giflib cross-built from Debian's
# sources (cached, so only the first run pays).
step "Windows libraries"
if ! "$root/scripts/build-win-deps.sh"; then
  failures+=("Windows libraries: build failed")
  failed=$((failed + 1))
fi

if build win64; then
  step "test win64 under wine64"
  "$root/scripts/wine-setup"
  # Tests that make windows need a display: wine draws them on an Xvfb of
  # their own when there is none.
  win_display="${DISPLAY:-}"
  xvfb_pid=""
  if [ -z "$win_display" ] && command -v Xvfb >/dev/null; then
    for n in $(seq 150 199); do
      [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
    done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    win_display=":$n"
  fi
  DISPLAY="$win_display" run_ctest_wine win64 build/win64
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  step "integration tests of the screen saver under wine64 and Xvfb"
  log=$(mktemp)
  bash "$root/tests/win32/integration.sh" build/win64 build/native/bin/glimmerset 2>&1 | tee "$log"
  count_integration "Windows integration" "$log"
  rm -f "$log"
  step "integration test of Glimmerset Studio for Windows under wine64 and Xvfb"
  log=$(mktemp)
  bash "$root/tests/win32/studio_integration.sh" build/win64 build/native/bin/glimmerset 2>&1 | tee "$log"
  count_integration "Windows studio integration" "$log"
  rm -f "$log"
fi
build win32 || true

# Every saver carries the player, so its size is part of every download.
step "size of the Windows players"
max_player=1000000
for arch in win64 win32; do
  f="build/$arch/bin/glimmerset-player.scr"
  if [ ! -f "$f" ]; then
    failures+=("$arch player: not built")
    failed=$((failed + 1))
    continue
  fi
  size=$(stat -c %s "$f")
  echo "$f: $size bytes (at most $max_player)"
  if [ "$size" -le "$max_player" ]; then
    passed=$((passed + 1))
  else
    failures+=("$arch player: $size bytes, more than $max_player")
    failed=$((failed + 1))
  fi
done

# The Windows release: the authoring tool with the 64-bit player beside it
# (where pack looks for it), the studio when the build has it, the 32-bit
# player, and the texts; then what it holds, as users unpack it.
step "Windows archive"
if bash "$root/scripts/windows-archive.sh" build/win64 build/win32 build/release; then
  passed=$((passed + 1))
  win_version=$(sed -n -E 's/^project\(glimmerset VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
  log=$(mktemp)
  bash "$root/tests/package/windows-archive.sh" "build/release/glimmerset-$win_version-windows.zip" build/win64 2>&1 |
    tee "$log"
  count_integration "Windows archive" "$log"
  rm -f "$log"
else
  failures+=("Windows archive: not made")
  failed=$((failed + 1))
fi

# The Debian package: made from the native and win64 builds, then installed
# on this machine, used as users use it, and removed again.
step "Debian package"
version=$(sed -n -E 's/^project\(glimmerset VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
if bash "$root/scripts/debian-package.sh" build/native build/win64 build/release; then
  passed=$((passed + 1))
  step "the Debian package installed, used and removed"
  log=$(mktemp)
  bash "$root/tests/package/installed.sh" "build/release/glimmerset_${version}_amd64.deb" 2>&1 | tee "$log"
  count_integration "Debian package" "$log"
  rm -f "$log"
else
  failures+=("Debian package: not made")
  failed=$((failed + 1))
fi

if [ "${FUZZ_SECONDS:-60}" != 0 ] && [ -x "$root/scripts/fuzz.sh" ]; then
  step "fuzz the payload reader and the picture decoders, ${FUZZ_SECONDS:-60} s each"
  if "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}"; then
    passed=$((passed + 1))
  else
    failures+=("fuzz: a target crashed")
    failed=$((failed + 1))
  fi
fi

step "summary"
for f in "${failures[@]}"; do echo "FAILED: $f"; done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
