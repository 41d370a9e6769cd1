#!/usr/bin/env bash
# Runs a Windows program in a Wine prefix of its own whose screen has DPI
# pixels per inch, with QV_EXPECT_DPI telling the program so. Wine reads the
# setting from the prefix's registry when a process starts, so it cannot be
# changed for one test inside the prefix that other tests share.
#   at_dpi.sh WINE-LAUNCHER DPI PROGRAM [ARGUMENTS...]
# The prefix has the architecture of the caller's (WINEARCH). It starts as a
# copy of the run's prepared prefix when scripts/with-wine.sh names one
# (QV_WINE_TEMPLATE), which is far quicker than a new one, and is made ready
# as every test prefix is (qv_prepare_prefix). It is removed, and its
# wineserver ended, whatever the program does.
set -uo pipefail
wine=$1
dpi=$2
shift 2
skip=77
. "$(dirname "$wine")/lib.sh"
# The display of the slot this test was given, if any.
qv_take_wine_slot || exit 1

if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: needs an X display (run under scripts/with-wine.sh)"
  exit $skip
fi

# Beside the prepared prefix: in the emulated guest, /tmp is memory.
template=${QV_WINE_TEMPLATE:-}
prefix=$(mktemp -d "$(dirname "${template:-/tmp/none}")/quorvial-dpi.XXXXXX")
export WINEPREFIX=$prefix
cleanup() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$prefix"
}
trap cleanup EXIT

if [ -n "$template" ]; then
  cp -a "$template/." "$prefix/" || { echo "FAIL: could not copy the prefix $template"; exit 1; }
fi
qv_prepare_prefix "$prefix"
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  </dev/null >/dev/null 2>&1 || { echo "FAIL: could not set $dpi pixels per inch"; exit 1; }
# Every process of the prefix ends, so the next one starts at the new DPI.
wineserver -w
QV_EXPECT_DPI=$dpi "$wine" "$@" </dev/null
