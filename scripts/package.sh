#!/usr/bin/env bash
# Builds the release archives that an operator copies to a Windows machine:
#   quorvial-VERSION-win32.zip   the i686 build, which runs on every Windows
#   quorvial-VERSION-win64.zip   the x86_64 build, for 64-bit Windows
# each holding the stripped quorvial.exe and the operator's README.txt, and
# SHA256SUMS beside them.
#   scripts/package.sh [OUTDIR]    (default: dist)
#
# VERSION is the project's, from the top CMakeLists.txt. The archives are
# reproducible: the same sources give the same bytes. Every time stamp in
# them, the executable's own included, is the sources' time (see
# qv_source_date_epoch in lib.sh), the entries come in a fixed order with
# fixed permissions, and no owner or extra attribute is stored.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
root=$qv_root
build=${QV_BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-$root/dist}")

"$root/scripts/setup.sh"
for arch in i686 x86_64; do
  qv_build_product "$build" "$arch"
done
version=$(qv_project_version "$build/i686")
epoch=$(qv_source_date_epoch)

stage=$(mktemp -d /tmp/quorvial-package.XXXXXX)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"
archives=()
for target in i686:win32 x86_64:win64; do
  arch=${target%:*} platform=${target#*:}
  name=quorvial-$version-$platform.zip
  files=$stage/$platform
  mkdir -p "$files"
  # strip stamps the executable with the time it runs, unless told the
  # sources' time.
  SOURCE_DATE_EPOCH=$epoch "$arch-w64-mingw32-strip" -o "$files/quorvial.exe" \
    "$build/$arch/bin/quorvial.exe"
  # Notepad on any Windows reads UTF-8 with its byte order mark and CRLF.
  { printf '\xef\xbb\xbf'; sed "s/@VERSION@/$version/g; s/\r\$//; s/\$/\r/" "$root/res/README.txt"; } \
    >"$files/README.txt"
  chmod 644 "$files/quorvial.exe" "$files/README.txt"
  touch -d "@$epoch" "$files/quorvial.exe" "$files/README.txt"
  # zip writes local time; -X leaves out owners and extra time fields.
  (cd "$files" && TZ=UTC0 zip -q -X -9 "$stage/$name" quorvial.exe README.txt)
  mv "$stage/$name" "$out/$name"
  archives+=("$name")
done
(cd "$out" && sha256sum "${archives[@]}" >SHA256SUMS)

echo "Release archives of Quorvial $version in $out:"
(cd "$out" && ls -l "${archives[@]}" SHA256SUMS)
