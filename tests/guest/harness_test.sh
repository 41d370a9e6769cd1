#!/usr/bin/env bash
# The test of the emulated guest itself: a tiny 32-bit program, built here,
# must run in the guest under 32-bit Wine the way the i686 suite does there
# (through scripts/with-wine.sh and scripts/wine), print what a 32-bit
# process on the guest's machine prints, and hand its exit code back.
# Fails when the guest cannot run it, whatever the reason.
#   tests/guest/harness_test.sh [LIMIT_SECONDS]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
limit=${1:-300}
work=$(mktemp -d /tmp/quorvial-harness.XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  echo "guest output:"
  cat "$work/out"
  exit 1
}

i686-w64-mingw32-g++-posix -std=c++17 -O2 -static -Wall -Werror \
  -o "$work/word_size.exe" "$root/tests/guest/word_size.cpp" || { echo "FAIL: cannot build the 32-bit program"; exit 1; }

"$root/scripts/guest/in-guest.sh" "$limit" "$root/scripts" "$work/word_size.exe" -- \
  "$root/scripts/with-wine.sh" win32 "$root/scripts/wine" "$work/word_size.exe" >"$work/out" 2>&1
rc=$?
[ "$rc" = 42 ] || fail "exit code $rc, expected the program's 42"
tr -d '\r' <"$work/out" | grep -qx 'bits=32 computer=QUORVIAL-GUEST' ||
  fail "no line 'bits=32 computer=QUORVIAL-GUEST' from the program"
echo "guest harness: a 32-bit program ran in the guest under 32-bit Wine and returned its exit code"
