#!/usr/bin/env bash
# Builds Quorvial and runs it under Wine, on your X display when DISPLAY is
# set and on a virtual one otherwise, and prints its log as it grows.
#   scripts/run.sh           the demonstration, unless you keep settings of your own
#   scripts/run.sh --plain   Quorvial with the settings beside build/ARCH/bin/quorvial.exe
# Ctrl+C ends Quorvial and every program it started.
#
# The demonstration runs a copy of Quorvial in build/demo-ARCH that watches
# qv_demo_hangs.exe, a helper program of the tests that stops answering 12 s
# after it starts, with the helper qv_healthy.exe as its companion, every
# 10 s. Within a minute the log shows both started, then both stopped and
# started again once a check has found the first one hung, and so on.
# Once build/ARCH/bin/quorvial.ini exists (Quorvial writes it when its
# window is closed), the plain run is the default.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
root=$qv_root
build=${QV_BUILD_DIR:-$root/build}

mode=demo
case "${1:-}" in
  "") ;;
  --plain) mode=plain ;;
  *)
    echo "usage: scripts/run.sh [--plain]" >&2
    exit 2
    ;;
esac

"$root/scripts/setup.sh"
arch=$(qv_pick_arch)
winearch=$(qv_winearch "$arch")
bin=$build/$arch/bin
[ -f "$bin/quorvial.ini" ] && mode=plain
qv_configure "$build" "$arch"
if [ "$mode" = demo ]; then
  cmake --build "$build/$arch" --target quorvial qv_demo_hangs qv_healthy -j "$(qv_jobs)"
else
  cmake --build "$build/$arch" --target quorvial -j "$(qv_jobs)"
fi
# The window was laid out for a Russian Windows; see scripts/screenshot.sh.
mapfile -t russian < <(qv_russian_locale "$build")

exe=$bin/quorvial.exe
if [ "$mode" = demo ]; then
  demo=$build/demo-$arch
  mkdir -p "$demo"
  cp "$exe" "$demo/"
  exe=$demo/quorvial.exe
  rm -f "$demo/quorvial.log"
  # Wine sees the Unix file system as drive Z:; the settings file is ANSI
  # text, and Wine runs with code page 1251.
  helpers="Z:$(cd "$bin" && pwd | tr / '\\')"
  qv_settings "$helpers\\qv_demo_hangs.exe" "$helpers\\qv_healthy.exe" 10 |
    iconv -f UTF-8 -t CP1251 >"$demo/quorvial.ini"
fi
log=$(dirname "$exe")/quorvial.log

# A prefix of this script's own that persists between runs, so the second
# start is quick. Ending its wineserver ends every process in it, and only
# those: Quorvial, whatever it started, and Wine's own services.
qv_wine_env "$winearch" "$build/wine-$winearch"
xvfb_pid=""
trap 'qv_stop_wine "$xvfb_pid"' EXIT
trap 'echo; echo "Ending Quorvial and the programs it started."; exit 130' INT TERM

if [ -z "${DISPLAY:-}" ]; then
  read -r display xvfb_pid < <(qv_start_xvfb)
  export DISPLAY=:$display
  echo "No X display was set: Quorvial runs unseen on the virtual display $DISPLAY"
  echo "(scripts/screenshot.sh shows what its window looks like)."
else
  echo "Quorvial's window shows at its start and then hides in the notification"
  echo "area: double-click its icon there to bring it back."
fi

qv_prepare_prefix "$WINEPREFIX" "${russian[@]}"

echo
if [ "$mode" = demo ]; then
  echo "Demonstration: Quorvial watches qv_demo_hangs.exe, which stops answering"
  echo "12 s after it starts, with qv_healthy.exe as its companion, checking every"
  echo "10 s. Expect both to be started, then both stopped and started again each"
  echo "time a check finds qv_demo_hangs.exe hung."
  echo "(scripts/run.sh --plain runs Quorvial with settings of your own.)"
else
  settings=$(dirname "$exe")/quorvial.ini
  if [ -f "$settings" ]; then
    echo "Quorvial runs with the settings in $settings."
  else
    echo "Quorvial runs with empty fields; closing its window saves them in $settings."
  fi
fi
echo "Its log, $log, follows; Ctrl+C ends it all."
echo

qv_quiet_wine "${russian[@]}" "$exe" &
quorvial_pid=$!
# The log is Windows-1251 text with CRLF line ends. iconv converts only at
# the end of its input, so each line goes through it on its own.
tail -n 0 -F --pid="$quorvial_pid" "$log" 2>/dev/null |
  while IFS= read -r line; do
    printf '%s\n' "${line%$'\r'}" | iconv -f CP1251 -t UTF-8 || true
  done
echo "Quorvial has ended."
