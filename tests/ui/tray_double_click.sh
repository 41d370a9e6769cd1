#!/usr/bin/env bash
# A real double click on the tray icon: starts tray_helper with an active
# icon, finds Wine's tray window on the X display, double-clicks the icon with
# xdotool and expects the helper to report OnDblClick and end by itself.
#   tray_double_click.sh WINE-LAUNCHER TRAY-HELPER-EXE
set -uo pipefail
wine=$1
helper=$2
skip=77
wait_limit=30  # seconds for each wait below
. "$(dirname "$wine")/lib.sh"
# The display and prefix of the slot this test was given, if any: its tray
# window is then the only one there.
qv_take_wine_slot || exit 1

if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
  echo "skipped: needs an X display and xdotool (run under scripts/with-wine.sh)"
  exit $skip
fi

work=$(mktemp -d)
log="$work/events.log"
helper_pid=""
cleanup() {
  if [ -n "$helper_pid" ] && kill -0 "$helper_pid" 2>/dev/null; then
    kill "$helper_pid" 2>/dev/null
    wait "$helper_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$log" ] && { echo "events:"; cat "$log"; }
  exit 1
}

# The helper ends itself at the first double click, or after its own timeout.
# Wine sees the Unix file system as drive Z:.
"$wine" "$helper" click "Z:${log//\//\\}" $((wait_limit * 2000)) </dev/null >"$work/helper.out" 2>&1 &
helper_pid=$!

tray=""
for _ in $(seq $((wait_limit * 10))); do
  if grep -q '^Ready' "$log" 2>/dev/null; then
    tray=$(xdotool search --onlyvisible --name "Wine System Tray" 2>/dev/null | head -n 1)
    [ -n "$tray" ] && break
  fi
  kill -0 "$helper_pid" 2>/dev/null || fail "the helper ended before its icon was shown"
  sleep 0.1
done
[ -n "$tray" ] || fail "no visible \"Wine System Tray\" window"

eval "$(xdotool getwindowgeometry --shell "$tray")"
# Wine lays the icons out from the left as squares of the window's height,
# and the helper's is the only one: aim at the middle of the first square.
xdotool mousemove --window "$tray" $((HEIGHT / 2)) $((HEIGHT / 2))
sleep 0.3
xdotool click --repeat 2 --delay 80 1

ended=""
for _ in $(seq $((wait_limit * 10))); do
  if ! kill -0 "$helper_pid" 2>/dev/null; then
    ended=yes
    break
  fi
  sleep 0.1
done
[ -n "$ended" ] || fail "no double click reached the helper"
wait "$helper_pid"
status=$?
helper_pid=""
[ "$status" -eq 0 ] || fail "the helper exited with $status"
grep -q '^DblClick$' "$log" || fail "OnDblClick was not raised"
# The shell reports the first release of the button too, as a click.
grep -q '^Click$' "$log" || fail "OnClick was not raised for the first release"
echo "double click reported:"
cat "$log"
