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
arch=$1; shift

qv_wine_env "$arch" "${QV_WINEPREFIX:-$(mktemp -d /tmp/quorvial-wine.XXXXXX)}"
# Made once in the build folder, as scripts/run.sh makes it.
qv_russian_locale "${QV_BUILD_DIR:-$root/build}"
xvfb_pid=""

cleanup() {
  qv_stop_wine
  [ -n "${QV_WINEPREFIX:-}" ] || rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

if [ "${QV_KEEP_DISPLAY:-}" != 1 ] || [ -z "${DISPLAY:-}" ]; then
  qv_start_xvfb
fi

wine() { env "${qv_russian[@]}" "$here/wine" "$@" </dev/null >/dev/null 2>&1; }
# The first start makes the prefix; then it gets Wine's own fonts, and the
# server of the first start is gone, so that none keeps the old fonts.
wine cmd /c exit || true
qv_wine_fonts
wineserver -w
# A warm, persistent wineserver: without it every test pays the start-up, and
# service processes that inherit a test runner's pipes can hang it.
wineserver -p
wine cmd /c exit || true
# A crash must end the process at once, not wait for a click on a dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || true

env "${qv_russian[@]}" "$@"
