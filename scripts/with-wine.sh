#!/usr/bin/env bash
# Runs a command with Wine prefixes and virtual X displays of its own, and
# removes them afterwards, whatever the command does. A prefix is what an
# operator's Windows is to the window: Wine's own fonts and a Russian locale
# (code page 1251), as the window was laid out for. A program that is to run
# under another locale gets LANG and LC_ALL of its own.
#   scripts/with-wine.sh win32|win64 COMMAND...
# QV_TEST_WORKERS=N (default 1) makes N slots, each a display and a prefix
# with a warm wineserver of their own, copied from one prepared prefix, for
# tests that run side by side without seeing each other's windows, tray
# icons, foreground or processes. A ctest COMMAND then gets "-j N" and the
# file that lists the slots to its resource allocation: ctest hands each
# Wine test a slot (RESOURCE_GROUPS wine:1), and scripts/wine and the test
# scripts take it (qv_take_wine_slot in lib.sh). The command itself, and
# ctest's listing of the tests, run in the first slot.
# QV_KEEP_DISPLAY=1 uses the caller's $DISPLAY instead of a private Xvfb
# (one slot only).
# QV_WINEPREFIX=DIR starts from that prefix, made beforehand, and leaves it in
# place (the emulated test guest, where making one takes a minute); the slots'
# copies then lie beside it, on the guest's disk rather than in its memory.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
root=$qv_root
usage="usage: scripts/with-wine.sh win32|win64 COMMAND [ARG...]"
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
case $1 in
  win32 | win64) winearch=$1 ;;
  *) echo "with-wine.sh: not a Wine architecture: $1" >&2; echo "$usage" >&2; exit 2 ;;
esac
shift
workers=${QV_TEST_WORKERS:-1}
[[ $workers =~ ^[1-9][0-9]*$ ]] ||
  { echo "with-wine.sh: QV_TEST_WORKERS is not a positive number: $workers" >&2; exit 2; }

if [ -n "${QV_WINEPREFIX:-}" ]; then
  pool=$(mktemp -d "$(dirname "$QV_WINEPREFIX")/quorvial-wine.XXXXXX")
  template=$QV_WINEPREFIX
else
  pool=$(mktemp -d /tmp/quorvial-wine.XXXXXX)
  template=$pool/template
fi
qv_wine_env "$winearch" "$template"
# Made once in the build folder, as scripts/run.sh makes it.
mapfile -t russian < <(qv_russian_locale "${QV_BUILD_DIR:-$root/build}")

# Every slot's wineserver and Xvfb end, whatever ends this script.
cleanup() {
  local slot
  set +e
  for slot in "$pool"/[0-9]*; do
    [ -f "$slot/env" ] && (
      . "$slot/env"
      wineserver -k >/dev/null 2>&1 || true
    )
    [ -f "$slot/xvfb" ] && kill "$(cat "$slot/xvfb")" >/dev/null 2>&1
  done
  WINEPREFIX=$template wineserver -k >/dev/null 2>&1 || true
  rm -rf "$pool"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Each slot's display, first: the preparation of the prefix runs on one.
for ((i = 0; i < workers; i++)); do
  mkdir -p "$pool/$i"
  if [ "$workers" = 1 ] && [ "${QV_KEEP_DISPLAY:-}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
    echo "$DISPLAY" >"$pool/$i/display"
  else
    read -r display xvfb_pid < <(qv_start_xvfb)
    echo ":$display" >"$pool/$i/display"
    echo "$xvfb_pid" >"$pool/$i/xvfb"
  fi
done

started=$(date +%s)
DISPLAY=$(cat "$pool/0/display") qv_prepare_prefix "$template" "${russian[@]}"
# The slots copy the prefix at rest: no server of the preparation may still
# be writing it.
wineserver -w
prepared=$(date +%s)

# Slot $1: its prefix (the template itself when it is the only one) and a
# warm, persistent wineserver. Without a warm server every test pays the
# start-up, and service processes that inherit a test runner's pipes can
# hang it.
make_slot() {
  local slot=$pool/$1 prefix
  if [ "$workers" = 1 ]; then
    prefix=$template
  else
    prefix=$slot/prefix
    cp -a "$template" "$prefix"
  fi
  printf 'export DISPLAY=%q WINEPREFIX=%q\n' "$(cat "$slot/display")" "$prefix" >"$slot/env"
  (
    . "$slot/env"
    wineserver -p
    qv_quiet_wine "${russian[@]}" cmd /c exit || true
  )
}

# The slots come up side by side: most of it is Wine's start-up, waiting.
pids=()
for ((i = 0; i < workers; i++)); do
  make_slot "$i" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
if [ "$workers" -gt 1 ]; then
  echo "with-wine.sh: $workers Wine slots ($winearch) ready in $(($(date +%s) - started)) s:" \
    "the prefix prepared in $((prepared - started)) s, then copied and warmed"
fi

export QV_WINE_SLOTS=$pool QV_WINE_TEMPLATE=$template
. "$pool/0/env"

command=("$@")
if [ "$workers" -gt 1 ] && [ "${command[0]##*/}" = ctest ]; then
  {
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"wine": ['
    for ((i = 0; i < workers; i++)); do
      printf '%s{"id": "%d", "slots": 1}' "$([ "$i" = 0 ] || echo ,)" "$i"
    done
    printf ']}]}\n'
  } >"$pool/slots.json"
  # ctest's option that hands it the file of slots, as its own help names it.
  # The help is read whole: a reader that stopped at the first match could
  # end ctest by SIGPIPE in the middle of its help, and did in the guest.
  help=$("${command[0]}" --help)
  [[ $help =~ --resource-[a-z]*-file ]] ||
    { echo "with-wine.sh: ${command[0]} offers no option for a file of resources" >&2; exit 2; }
  slots_option=${BASH_REMATCH[0]}
  command=("${command[0]}" -j "$workers" "$slots_option" "$pool/slots.json" "${command[@]:1}")
fi

# Not exec: the slots are ended when the command is done.
status=0
env "${russian[@]}" "${command[@]}" || status=$?
exit "$status"
