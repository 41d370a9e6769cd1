#!/usr/bin/env bash
# Makes the release archives twice with scripts/package.sh and checks them:
# both runs give the same bytes; each archive holds exactly quorvial.exe and
# README.txt; the executable is this build's quorvial.exe stripped, for the
# archive's machine, with the project's version in its version resource and
# imports of Windows' own DLLs only; README.txt has CRLF line ends and the
# version; SHA256SUMS matches the archives.
#   tests/package/package_test.sh     (QV_BUILD_DIR as for the scripts)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
. "$root/scripts/lib.sh"

work=$(mktemp -d /tmp/quorvial-package-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# "1.0" and "1, 0, 0, 0" both read 1.0.0.0: a version with its four parts.
four_parts() {
  local IFS=. parts=()
  read -ra parts <<<"$(tr -d ' ' <<<"${1//,/.}")"
  while [ ${#parts[@]} -lt 4 ]; do parts+=(0); done
  echo "${parts[*]}"
}

for run in first second; do
  "$root/scripts/package.sh" "$work/$run" >"$work/$run.out" 2>&1 ||
    { cat "$work/$run.out" >&2; echo "FAIL: scripts/package.sh failed" >&2; exit 1; }
done

version=$(qv_project_version "$build/i686") || exit 1
epoch=$(qv_source_date_epoch)
expected="SHA256SUMS quorvial-$version-win32.zip quorvial-$version-win64.zip"
[ "$(cd "$work/first" && ls | sort | paste -sd ' ')" = "$expected" ] ||
  fail "the output is not: $expected"
for file in $expected; do
  cmp -s "$work/first/$file" "$work/second/$file" || fail "$file differs between two runs"
done
(cd "$work/first" && sha256sum --check --quiet SHA256SUMS) || fail "SHA256SUMS does not match"

for target in i686:win32:pei-i386 x86_64:win64:pei-x86-64; do
  IFS=: read -r arch platform format <<<"$target"
  archive=$work/first/quorvial-$version-$platform.zip
  files=$work/$platform
  [ -f "$archive" ] || continue
  echo "== $(basename "$archive")"

  [ "$(unzip -Z1 "$archive" | paste -sd ' ')" = "quorvial.exe README.txt" ] ||
    fail "$platform: the entries are $(unzip -Z1 "$archive" | paste -sd ' ')"
  unzip -q "$archive" -d "$files" || { fail "$platform: does not unpack"; continue; }
  exe=$files/quorvial.exe

  x86_64-w64-mingw32-objdump -f "$exe" | grep -q "file format $format\$" ||
    fail "$platform: quorvial.exe is not $format"
  x86_64-w64-mingw32-objdump -t "$exe" | grep -q '^no symbols$' ||
    fail "$platform: quorvial.exe keeps its symbols"
  SOURCE_DATE_EPOCH=$epoch "$arch-w64-mingw32-strip" -o "$work/expected-$platform.exe" \
    "$build/$arch/bin/quorvial.exe"
  cmp -s "$exe" "$work/expected-$platform.exe" ||
    fail "$platform: quorvial.exe is not this build's, stripped"

  # The version resource, as Windows shows it in the file's properties.
  resource=$("$arch-w64-mingw32-windres" -i "$exe" -O rc 2>/dev/null)
  fixed=$(sed -n 's/^ *FILEVERSION *//p' <<<"$resource")
  file_version=$(sed -n 's/^ *VALUE "FileVersion", "\(.*\)".*/\1/p' <<<"$resource")
  product_version=$(sed -n 's/^ *VALUE "ProductVersion", "\(.*\)".*/\1/p' <<<"$resource")
  for found in "FILEVERSION=$fixed" "FileVersion=$file_version" "ProductVersion=$product_version"; do
    [ -n "${found#*=}" ] && [ "$(four_parts "${found#*=}")" = "$(four_parts "$version")" ] ||
      fail "$platform: the version resource has ${found%%=*} '${found#*=}', the project $version"
  done

  "$root/scripts/check-imports.sh" "$files" || fail "$platform: imports beyond Windows' own DLLs"

  readme=$files/README.txt
  [ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] &&
    [ "$(tail -c 2 "$readme" | od -An -tx1 | tr -d ' ')" = 0d0a ] ||
    fail "$platform: README.txt does not end every line with CRLF"
  grep -q "Quorvial $version:" "$readme" || fail "$platform: README.txt does not name version $version"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures release archive check(s) failed" >&2
  exit 1
fi
echo "Release archives of Quorvial $version: reproducible, and hold what they should."
