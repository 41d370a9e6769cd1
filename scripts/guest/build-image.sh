#!/usr/bin/env bash
# Prints the directory that holds the test guest (disk.img, vmlinuz,
# initrd.img), building it first when this machine has none for the current
# version of the files that make it.
#
# The guest is Debian 12 amd64 with i386 multiarch, made by mmdebstrap from
# Debian's packages only, with the same sources as the host's apt: as an amd64
# system, every package script runs on the host, even one that cannot run
# 32-bit code. The tree becomes an ext4 image without mounting anything, and
# one boot then makes the 32-bit Wine prefix the test runs start from, ready
# for them, and their locale (make-prefix.sh).
#
# The image is kept outside any clone (QV_GUEST_CACHE, /var/cache/quorvial by
# default), keyed by a hash of the files that make it, so that a fresh clone
# of the same scripts reuses it and a change to them builds a new one.
# Needs root, as mmdebstrap and mke2fs keep file owners only then.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
cache=${QV_GUEST_CACHE:-/var/cache/quorvial}
# The functions of lib.sh that the image's making runs: those that
# make-prefix.sh and scripts/wine name, and those that these name in turn,
# sorted. The rest of lib.sh may change without a new image.
image_functions() {
  local todo name found=()
  mapfile -t todo < <(grep -oh 'qv_[a-z0-9_]*' "$here/make-prefix.sh" "$here/../wine")
  while [ ${#todo[@]} -gt 0 ]; do
    name=${todo[0]}
    todo=("${todo[@]:1}")
    # Variables such as qv_root, and what was seen already.
    declare -F "$name" >/dev/null || continue
    [[ " ${found[*]} " == *" $name "* ]] && continue
    found+=("$name")
    mapfile -t -O "${#todo[@]}" todo < <(declare -f "$name" | grep -o 'qv_[a-z0-9_]*')
  done
  printf '%s\n' "${found[@]}" | sort
}
# Every file that makes the image, the boot of run.sh included, and what
# make-prefix.sh and scripts/wine take from lib.sh.
mapfile -t functions < <(image_functions)
key=$({
  cat "$here/build-image.sh" "$here/init" "$here/make-prefix.sh" "$here/run.sh" "$here/../wine"
  declare -f "${functions[@]}"
} | sha256sum | cut -c1-16)
dir=$cache/guest-$key
[ -f "$dir/ready" ] && { echo "$dir"; exit 0; }

mkdir -p "$cache"
# One build at a time; whoever waited finds the image ready.
exec 9>"$dir.lock"
flock 9
[ -f "$dir/ready" ] && { echo "$dir"; exit 0; }

# unzip: the win32 test kit is run there from its zip, as on Windows.
packages=(
  wine wine64 wine32:i386 libwine libwine:i386 fonts-wine
  xvfb xauth x11-utils xdotool
  cmake locales procps unzip
  linux-image-amd64 initramfs-tools kmod
)
work=$(mktemp -d "$dir.build.XXXXXX")
trap 'rm -rf "$work"' EXIT
started=$(date +%s)

sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && grep -q '^[^#[:space:]]' "$f" && sources+=("$f")
done
echo "guest image: mmdebstrap into $work (sources: ${sources[*]:-none, so deb.debian.org})" >&2
# The tree only becomes the image's contents, so dpkg need not sync each file
# it unpacks.
mmdebstrap --quiet --variant=minbase --architectures=amd64,i386 --dpkgopt=force-unsafe-io \
  --include="$(IFS=,; echo "${packages[*]}")" \
  --customize-hook="upload $here/init /sbin/quorvial-init" \
  --customize-hook='chmod 755 "$1/sbin/quorvial-init"; echo quorvial-guest >"$1/etc/hostname"' \
  bookworm "$work/root" "${sources[@]}" >&2

kernel=$(ls "$work"/root/boot/vmlinuz-* | sort -V | tail -n 1)
cp "$kernel" "$work/vmlinuz"
cp "$work/root/boot/initrd.img-${kernel##*/vmlinuz-}" "$work/initrd.img"
# Room for the Wine prefix (a win32 one takes about 600 MB), the programs
# under test and what they write; the file is sparse.
size=$(($(du -sm "$work/root" | cut -f1) + 6144))
# mke2fs tells of the file it creates even with -q; stdout is the image path.
mke2fs -q -t ext4 -L quorvial -d "$work/root" "$work/disk.img" "${size}M" >&2
# Removing the tree waits on the disk for a minute or more on a busy machine:
# it goes on beside the guest's boot, which mostly waits on the processors.
rm -rf "$work/root" &
tree_removal=$!
echo "guest image: root file system ready after $(($(date +%s) - started))s; making the Wine prefix" >&2

mkdir -p "$work/share/scripts"
cp "$here/../lib.sh" "$here/../wine" "$work/share/scripts/"
cp "$here/make-prefix.sh" "$work/share/job.sh"
if ! "$here/run.sh" --write "$work" 1800 "$work/share" >&2; then
  echo "guest image: making the Wine prefix failed; end of the guest's console:" >&2
  tail -n 40 "$work/share/console.log" >&2 || true
  exit 1
fi
rm -rf "$work/share"
wait "$tree_removal"
# The guest's writes were not flushed (run.sh): the image is whole on the
# disk before it is called ready.
sync "$work/disk.img"
touch "$work/ready"
mv "$work" "$dir"
echo "guest image: built in $(($(date +%s) - started))s: $dir" >&2
echo "$dir"
