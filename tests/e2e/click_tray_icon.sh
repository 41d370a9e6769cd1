#!/bin/sh
# Double-clicks the first icon in Wine's notification area with the real
# mouse of the X display: Wine lays its icons out from the left edge of the
# "Wine System Tray" window as squares of the window's height.
# Exits 0 when it clicked, 1 when there was no tray window within 20 s.
# With an argument, writes its exit status into that file as it ends: Wine
# starts Unix programs for Windows callers but gives them no handle to wait on.
#   click_tray_icon.sh [STATUS-FILE]
status_file=${1:-}
finish() {
  [ -n "$status_file" ] && echo "$1" >"$status_file"
  exit "$1"
}
for _ in $(seq 200); do
  tray=$(xdotool search --onlyvisible --name "Wine System Tray" 2>/dev/null | head -n 1)
  [ -n "$tray" ] && break
  sleep 0.1
done
[ -n "$tray" ] || finish 1
eval "$(xdotool getwindowgeometry --shell "$tray")"
xdotool mousemove --window "$tray" $((HEIGHT / 2)) $((HEIGHT / 2))
sleep 0.3
xdotool click --repeat 2 --delay 80 1
finish $?
