#!/usr/bin/env bash
# Runs a Windows program in a Wine prefix of its own whose screen has DPI
# pixels per inch, with QV_EXPECT_DPI telling the program so. Wine reads the
# setting from the prefix's registry when a process starts, so it cannot be
# changed for one test inside the shared prefix of the run.
#   at_dpi.sh WINE-LAUNCHER DPI PROGRAM [ARGUMENTS...]
# The prefix has the architecture of the caller's (WINEARCH); it is removed,
# and its wineserver ended, whatever the program does.
set -uo pipefail
wine=$1
dpi=$2
shift 2
skip=77

if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: needs an X display (run under scripts/with-wine.sh)"
  exit $skip
fi

prefix=$(mktemp -d /tmp/quorvial-dpi.XXXXXX)
export WINEPREFIX=$prefix
cleanup() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$prefix"
}
trap cleanup EXIT

quiet() { "$wine" "$@" </dev/null >/dev/null 2>&1; }
quiet cmd /c exit
quiet reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f ||
  { echo "FAIL: could not set $dpi pixels per inch"; exit 1; }
quiet reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
# Every process of the prefix ends, so the next one starts at the new DPI.
wineserver -w
QV_EXPECT_DPI=$dpi "$wine" "$@" </dev/null
