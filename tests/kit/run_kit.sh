#!/usr/bin/env bash
# Runs a test kit's zip under Wine as an operator runs it on Windows: unzipped
# into the C: drive of a Wine prefix, then its one command, run-tests.exe.
# Run inside scripts/with-wine.sh: each of its slots (a prefix and a display
# of its own) gets a copy of the kit and runs every Nth test of it (--shard),
# side by side with the others. Each shard's lines are printed when all are
# done, then the closing line of the whole kit.
#   scripts/with-wine.sh win32|win64 tests/kit/run_kit.sh KIT.zip [RUNNER OPTION...]
# scripts/test.sh runs each kit with it where that build's tests run: the
# win64 kit on this host, the win32 kit on this host where it runs 32-bit
# Wine and, on the guest's path, in the emulated guest (the same command
# through scripts/guest/in-guest.sh, whose image holds unzip for it).
# Exit status 0 when no test failed.
set -uo pipefail
. "$(dirname "$0")/../../scripts/lib.sh"
root=$qv_root
[ $# -ge 1 ] && [ -f "$1" ] && [ -n "${QV_WINE_SLOTS:-}" ] ||
  { echo "usage: scripts/with-wine.sh win32|win64 tests/kit/run_kit.sh KIT.zip [OPTION...]" >&2; exit 2; }
zip=$(realpath "$1")
shift
slots=("$QV_WINE_SLOTS"/[0-9]*)
count=${#slots[@]}
out=$(mktemp -d /tmp/quorvial-kit.XXXXXX)
trap 'rm -rf "$out"' EXIT

# Where the slot $1's copy of the kit lies.
slot_kit() {
  (
    . "$1/env"
    echo "$WINEPREFIX/drive_c/quorvial-tests"
  )
}

pids=()
for ((i = 0; i < count; i++)); do
  (
    . "${slots[$i]}/env"
    kit=$(slot_kit "${slots[$i]}")
    rm -rf "$kit"
    unzip -q "$zip" -d "$kit" || exit 2
    exec "$root/scripts/wine" "$kit/run-tests.exe" --shard "$((i + 1))/$count" "$@"
  ) </dev/null >"$out/$i.txt" 2>&1 &
  pids+=($!)
done
status=0
for ((i = 0; i < count; i++)); do
  wait "${pids[$i]}" || status=1
done

passed=0 failed=0 skipped=0
for ((i = 0; i < count; i++)); do
  echo "-- shard $((i + 1)) of $count"
  cat "$out/$i.txt"
  # The output of each failed test, which the runner leaves in the kit's
  # results: the prefix goes when this run ends, and in the emulated guest
  # the guest's whole disk with it.
  tr -d '\r' <"$out/$i.txt" | sed -nE 's/.*; output in (results\\[^)]*\.log)\)$/\1/p' |
    while read -r log; do
      echo "---- $log"
      cat "$(slot_kit "${slots[$i]}")/${log//\\//}"
    done
  counts=$(qv_kit_counts "$out/$i.txt")
  if [ -z "$counts" ]; then
    echo "shard $((i + 1)) of $count gave no closing line"
    failed=$((failed + 1))
    continue
  fi
  read -r p f s <<<"$counts"
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
done
echo "$passed passed, $failed failed, $skipped skipped"
[ "$status" = 0 ] && [ "$failed" = 0 ]
