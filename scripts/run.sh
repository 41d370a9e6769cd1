#!/usr/bin/env bash
# Builds Quorvial and runs it. On Linux it runs under Wine, on your X display
# when DISPLAY is set and on a virtual one otherwise; Ctrl+C ends it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}

. "$root/scripts/lib.sh"

"$root/scripts/setup.sh"
qv_pick_arch
qv_build_product "$build"
exe="$build/$arch/bin/quorvial.exe"

# A prefix of its own that persists between runs, so the second start is quick.
qv_wine_env "$winearch" "${QV_WINEPREFIX:-$build/wine-$winearch}"
xvfb_pid=""
trap qv_stop_wine EXIT INT TERM

if [ -z "${DISPLAY:-}" ]; then
  qv_start_xvfb
  echo "No X display was set: Quorvial runs on the virtual display $DISPLAY."
  echo "scripts/screenshot.sh shows what its window looks like."
fi

echo "Running $exe (settings and log beside it). Ctrl+C ends it."
"$root/scripts/wine" "$exe"
