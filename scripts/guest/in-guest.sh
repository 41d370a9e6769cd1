#!/usr/bin/env bash
# Runs a command in the emulated test guest, where 32-bit Wine runs even on
# a host that cannot run 32-bit code, and exits with its exit code.
#   scripts/guest/in-guest.sh LIMIT PATH... -- COMMAND [ARG...]
# Each PATH (absolute; a file or a directory, copied whole except .git and a
# build/ directory inside it) is copied onto the guest's own disk at the same
# path: CTest files name absolute paths, and a 32-bit program run straight
# from the shared folder crashes. COMMAND runs there as root with the
# guest's ready 32-bit Wine prefix in QV_WINEPREFIX and its Russian locale
# in QV_LOCALE_DIR, which scripts/with-wine.sh then uses, and is ended after
# LIMIT seconds. The guest itself gets a few minutes more for booting and
# copying before QEMU is ended, so that a hung guest cannot hang the caller
# either.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
limit=$1
shift
paths=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case $1 in
    /*) paths+=("${1%/}") ;;
    *) echo "in-guest.sh: not an absolute path: $1" >&2; exit 2 ;;
  esac
  shift
done
[ "${1:-}" = -- ] && [ $# -ge 2 ] || { echo "usage: in-guest.sh LIMIT PATH... -- COMMAND [ARG...]" >&2; exit 2; }
shift

image=$("$here/build-image.sh")
share=$(mktemp -d /tmp/quorvial-guest.XXXXXX)
trap 'rm -rf "$share"' EXIT

members=()
for p in "${paths[@]}"; do
  if [ -d "$p" ]; then
    for e in "$p"/* "$p"/.[!.]*; do
      [ -e "$e" ] || continue
      case ${e##*/} in .git | build) continue ;; esac
      members+=("${e#/}")
    done
  else
    members+=("${p#/}")
  fi
done
# Objects and static libraries are only linked, never run.
[ ${#members[@]} -eq 0 ] ||
  tar -C / -cf "$share/files.tar" --exclude='*.obj' --exclude='*.a' "${members[@]}"

{
  echo 'set -u'
  echo 'if [ -f /share/files.tar ]; then tar -C / -xf /share/files.tar || exit 1; fi'
  echo 'export QV_WINEPREFIX=/root/prefix-win32 QV_LOCALE_DIR=/root/locale'
  printf 'cd %q 2>/dev/null || cd /\n' "$PWD"
  printf 'exec timeout --kill-after=30 %q' "$limit"
  printf ' %q' "$@"
  echo
} >"$share/job.sh"

"$here/run.sh" "$(cd "$image" && pwd)" $((limit + 300)) "$share"
