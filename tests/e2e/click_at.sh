#!/bin/sh
# Clicks the left mouse button once at a point of the X display with the
# real mouse, and writes its exit status into STATUS-FILE as it ends: Wine
# starts Unix programs for Windows callers but gives them no handle to wait on.
#   click_at.sh STATUS-FILE X Y
status_file=$1
xdotool mousemove "$2" "$3" && sleep 0.2 && xdotool click 1
echo $? >"$status_file"
