#!/usr/bin/env bash
# Runs a command with a Wine prefix and a virtual X display of its own, and
# removes both afterwards, whatever the command does.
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
xvfb_pid=""

cleanup() {
  qv_stop_wine
  [ -n "${QV_WINEPREFIX:-}" ] || rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

if [ "${QV_KEEP_DISPLAY:-}" != 1 ] || [ -z "${DISPLAY:-}" ]; then
  qv_start_xvfb
fi

# A warm, persistent wineserver: without it every test pays the start-up, and
# service processes that inherit a test runner's pipes can hang it.
wineserver -p
"$here/wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
# A crash must end the process at once, not wait for a click on a dialog.
"$here/wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
  </dev/null >/dev/null 2>&1 || true

"$@"
