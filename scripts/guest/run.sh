#!/usr/bin/env bash
# Boots the test guest from the image in IMAGE_DIR and runs SHARE/job.sh
# there, with SHARE as the guest's /share. Waits at most LIMIT seconds for
# the guest to power off, then ends QEMU.
#   scripts/guest/run.sh [--write] IMAGE_DIR LIMIT SHARE
# Shows the job's output as it is written and exits with the job's exit
# code. When the guest gives none (it hung, crashed or never booted), shows
# the end of its console and fails. Every boot leaves the image as it was
# (-snapshot); only --write, for the one boot that builds the image, keeps
# what the job changed.
set -euo pipefail
snapshot=-snapshot
if [ "${1:-}" = --write ]; then
  snapshot=""
  shift
fi
image=$1 limit=$2 share=$3

rm -f "$share/rc" "$share/console.log"
: >"$share/log"
# No network, no display: the job gets only the shared folder. smap=off,
# because with it on QEMU 7.2's software CPU kills every 32-bit Wine process
# (the guest kernel oopses at an iret). No erms or fsrm: with them the
# guest's kernel and C library copy memory with "rep movsb", which the
# software CPU carries out one byte at a time; without them a Wine start
# takes a tenth less time and reading files a quarter. The guest's flushes
# are not passed on (cache=unsafe): a test boot throws its writes away, and
# the boot that builds the image syncs the file once it is done; on a disk
# that other work keeps busy, each flush waited for all of it.
timeout --kill-after=30 "$limit" qemu-system-x86_64 \
  -accel tcg -cpu max,smap=off,-erms,-fsrm -m 2048 -smp 2 \
  -display none -monitor none -serial "file:$share/console.log" \
  -no-reboot -nic none $snapshot \
  -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
  -append "root=/dev/vda rw console=ttyS0 init=/sbin/quorvial-init quiet" \
  -drive "file=$image/disk.img,if=virtio,format=raw,cache=unsafe" \
  -virtfs "local,path=$share,mount_tag=share,security_model=none,id=share" \
  </dev/null &
qemu=$!
tail -n +1 -f --pid="$qemu" "$share/log" &
tail=$!
qemu_rc=0
wait "$qemu" || qemu_rc=$?
wait "$tail" || true

if [ ! -s "$share/rc" ]; then
  if [ "$qemu_rc" = 124 ] || [ "$qemu_rc" = 137 ]; then
    echo "guest: no result within ${limit}s; QEMU was ended" >&2
  else
    echo "guest: no result (QEMU exit code $qemu_rc)" >&2
  fi
  echo "guest: end of its console:" >&2
  tail -n 40 "$share/console.log" >&2 || true
  exit 1
fi
exit "$(cat "$share/rc")"
