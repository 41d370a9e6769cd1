#!/usr/bin/env bash
# Builds Quorvial and runs it. On Linux it runs under Wine, on your X display
# when DISPLAY is set and on a virtual one otherwise; Ctrl+C ends it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"

# The shipped build is 32-bit; a host that cannot run 32-bit Wine gets the
# 64-bit one, which behaves the same.
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  arch=i686 winearch=win32
else
  arch=x86_64 winearch=win64
fi
cmake -S "$root" -B "$build/$arch" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" >/dev/null
cmake --build "$build/$arch" --target quorvial -j "$(nproc)"
exe="$build/$arch/bin/quorvial.exe"

# A prefix of its own that persists between runs, so the second start is quick.
export WINEPREFIX=${QV_WINEPREFIX:-$build/wine-$winearch}
export WINEARCH=$winearch
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" >/dev/null 2>&1 || true
}
trap cleanup EXIT INT TERM

if [ -z "${DISPLAY:-}" ]; then
  fifo=$(mktemp -u /tmp/quorvial-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r display <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$display"
  echo "No X display was set: Quorvial runs on the virtual display $DISPLAY."
  echo "scripts/screenshot.sh shows what its window looks like."
fi

echo "Running $exe (settings and log beside it). Ctrl+C ends it."
"$root/scripts/wine" "$exe"
