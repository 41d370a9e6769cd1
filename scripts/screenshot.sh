#!/usr/bin/env bash
# Takes a picture of Quorvial's window as it runs under Wine on a virtual
# display: launched with sample settings, brought back from the notification
# area by a real double click, and cut out of the screen.
#   scripts/screenshot.sh [OUTPUT.png]      (default: docs/window.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-$root/docs/window.png}")

. "$root/scripts/lib.sh"

"$root/scripts/setup.sh"
qv_pick_arch
qv_build_product "$build"

work=$(mktemp -d /tmp/quorvial-shot.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$build/$arch/bin/quorvial.exe" "$work/"
printf '[Process]\r\nProcess1=C:\\Kiosk\\KioskShell.exe\r\nProcess2=C:\\Kiosk\\CardReader.exe\r\nTestInterval=30\r\n' \
  >"$work/quorvial.ini"

export QV_SHOT_EXE="$work/quorvial.exe" QV_SHOT_OUT="$out" QV_ROOT="$root"
"$root/scripts/with-wine.sh" "$winearch" bash -c '
  set -euo pipefail
  "$QV_ROOT/scripts/wine" "$QV_SHOT_EXE" </dev/null >/dev/null 2>&1 &
  sleep 5
  sh "$QV_ROOT/tests/e2e/click_tray_icon.sh"
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^Тестирование" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "the window did not come back" >&2; exit 1; }
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  mkdir -p "$(dirname "$QV_SHOT_OUT")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$QV_SHOT_OUT"
'
echo "Saved $out"
