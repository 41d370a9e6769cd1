#!/usr/bin/env bash
# Builds the release archives that an operator copies to a Windows machine:
#   quorvial-VERSION-win32.zip   the i686 build, which runs on every Windows
#   quorvial-VERSION-win64.zip   the x86_64 build, for 64-bit Windows
# each holding the stripped quorvial.exe and the operator's README.txt; the
# test kits that run the same builds' tests on a real Windows:
#   quorvial-VERSION-tests-win32.zip, quorvial-VERSION-tests-win64.zip
# each holding the runner (run-tests.exe), the manifest of the tests it runs
# (tests.txt), a README.txt, and in bin\ that build's quorvial.exe, as in the
# release archive, with every test program and helper the build makes; and
# SHA256SUMS beside them.
#   scripts/package.sh [OUTDIR]    (default: dist)
#
# VERSION is the project's, from the top CMakeLists.txt. The archives are
# reproducible: the same sources give the same bytes. Every time stamp in
# them, the executables' own included, is the sources' time (see
# qv_source_date_epoch in lib.sh), the entries come in a fixed order with
# fixed permissions, and no owner or extra attribute is stored.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
root=$qv_root
build=${QV_BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-$root/dist}")

"$root/scripts/setup.sh"
# The kits hold every program of the builds, the tests' too.
for arch in i686 x86_64; do
  qv_configure_if_new "$build" "$arch"
  cmake --build "$build/$arch" -j "${QV_JOBS:-$(nproc)}"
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

for target in i686:win32 x86_64:win64; do
  arch=${target%:*} platform=${target#*:}
  name=quorvial-$version-tests-$platform.zip
  kit=$stage/tests-$platform
  bin=$build/$arch/bin/
  mkdir -p "$kit/bin"
  while read -r program; do
    case $program in
      "$bin"run-tests.exe) into=$kit/run-tests.exe ;;
      "$bin"*) into=$kit/bin/${program#"$bin"} ;;
      *) echo "package.sh: $program lies outside $bin" >&2; exit 1 ;;
    esac
    mkdir -p "$(dirname "$into")"
    SOURCE_DATE_EPOCH=$epoch "$arch-w64-mingw32-strip" -o "$into" "$program"
  done <"$build/$arch/kit-files.txt"
  # Where this host cannot run 32-bit Wine, the i686 build's tests are listed
  # from the x86_64 build, which registers the same tests from the same files.
  listed=$arch
  [ "$arch" = i686 ] && ! qv_wine32_runs && listed=x86_64
  qv_registered_tests "$build/$listed" "$stage/prefix-$listed" >"$stage/tests-$platform.json"
  jq -r --arg bin "$build/$listed/bin/" --rawfile skips "$root/kit/windows-skips.txt" -f "$root/kit/manifest.jq" \
    "$stage/tests-$platform.json" | sed 's/$/\r/' >"$kit/tests.txt"
  grep -q '^test ' "$kit/tests.txt" || { echo "package.sh: ctest lists no test in $build/$arch" >&2; exit 1; }
  { printf '\xef\xbb\xbf'; sed "s/@VERSION@/$version/g; s/@PLATFORM@/$platform/g; s/\r\$//; s/\$/\r/" \
    "$root/kit/README.txt"; } >"$kit/README.txt"
  find "$kit" -type f -exec chmod 644 {} + -exec touch -d "@$epoch" {} +
  # Sorted entries, and no entries of their own for the folders, whose
  # times would be the time of this run.
  (cd "$kit" && find . -type f | sed 's|^\./||' | LC_ALL=C sort |
    TZ=UTC0 zip -q -X -9 -D "$stage/$name" -@)
  mv "$stage/$name" "$out/$name"
  archives+=("$name")
done
(cd "$out" && sha256sum "${archives[@]}" >SHA256SUMS)

echo "Release archives of Quorvial $version in $out:"
(cd "$out" && ls -l "${archives[@]}" SHA256SUMS)
