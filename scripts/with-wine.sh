#!/usr/bin/env bash
# Runs a command with a Wine prefix and a virtual X display of its own, and
# removes both afterwards, whatever the command does. The prefix is what an
# operator's Windows is to the window: Wine's own fonts and a Russian locale
# (code page 1251), as the window was laid out for. A program that is to run
# under another locale gets LANG and LC_ALL of its own.
#   scripts/with-wine.sh win32|win64 COMMAND...
# QV_KEEP_DISPLAY=1 uses the caller's $DISPLAY instead of a private Xvfb.
# QV_WINEPREFIX=DIR uses that prefix, made beforehand, and leaves it in place
# (the emulated test guest, where making one takes a minute).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
. "$here/lib.sh"
usage="usage: scripts/with-wine.sh win32|win64 COMMAND [ARG...]"
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
case $1 in
  win32 | win64) winearch=$1 ;;
  *) echo "with-wine.sh: not a Wine architecture: $1" >&2; echo "$usage" >&2; exit 2 ;;
esac
shift

qv_wine_env "$winearch" "${QV_WINEPREFIX:-$(mktemp -d /tmp/quorvial-wine.XXXXXX)}"
# Made once in the build folder, as scripts/run.sh makes it.
mapfile -t russian < <(qv_russian_locale "${QV_BUILD_DIR:-$root/build}")
xvfb_pid=""

cleanup() {
  qv_stop_wine "$xvfb_pid"
  [ -n "${QV_WINEPREFIX:-}" ] || rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

if [ "${QV_KEEP_DISPLAY:-}" != 1 ] || [ -z "${DISPLAY:-}" ]; then
  read -r display xvfb_pid < <(qv_start_xvfb)
  export DISPLAY=:$display
fi

qv_prepare_prefix "${russian[@]}"
# A warm, persistent wineserver: without it every test pays the start-up, and
# service processes that inherit a test runner's pipes can hang it. The
# server of the preparation goes first, or it would stay the one that runs.
wineserver -w
wineserver -p
qv_quiet_wine "${russian[@]}" cmd /c exit || true

env "${russian[@]}" "$@"
