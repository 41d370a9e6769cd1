#!/usr/bin/env bash
# Makes the release archives twice with scripts/package.sh and checks them:
# both runs give the same bytes; each archive holds exactly quorvial.exe and
# README.txt; the executable is this build's quorvial.exe stripped, for the
# archive's machine, with the project's version in its version resource and
# imports of Windows' own DLLs only; its header asks for Windows 7 (OS and
# subsystem version 6.1) and its manifest declares Windows 7 to 11, the
# project's version, and what it asked for before; README.txt has CRLF line
# ends and the version; SHA256SUMS matches the archives. The test kits, made
# and checked the same way: each holds the runner, its manifest, a README.txt
# and every program that its build makes (the build's own list), each this
# build's stripped, imports of Windows' own DLLs only, quorvial.exe the very
# file of the release archive; the manifest lists every test that ctest
# registers in that build, in its order, each program it names is in the
# kit, and both kits list the same tests.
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

# Whether every line of the file $1, the last included, ends with CR LF.
crlf_throughout() {
  [ "$(grep -c $'\r$' "$1")" = "$(wc -l <"$1")" ] &&
    [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a ]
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
expected="SHA256SUMS quorvial-$version-tests-win32.zip quorvial-$version-tests-win64.zip"
expected+=" quorvial-$version-win32.zip quorvial-$version-win64.zip"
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

  # The oldest Windows it runs on, in the header: an older one refuses the file.
  header=$(x86_64-w64-mingw32-objdump -p "$exe")
  for field in OSystem Subsystem; do
    found=$(sed -n "s/^Major${field}Version[[:space:]]*//p" <<<"$header").$(
      sed -n "s/^Minor${field}Version[[:space:]]*//p" <<<"$header")
    [ "$found" = 6.1 ] || fail "$platform: the header's ${field} version is '$found', not 6.1"
  done

  # The manifest (resource type 24) as Windows reads it from the file.
  manifest=$(sed -n '/^[0-9][0-9]* 24 /,/^END/p' <<<"$resource" |
    sed -n 's/^ *"\(.*\)"$/\1/p' | sed 's/\\n$//; s/""/"/g')
  [ -n "$manifest" ] || fail "$platform: quorvial.exe has no manifest"
  supported=$(grep -o 'supportedOS Id="{[^}]*}"' <<<"$manifest" | sed 's/.*{\(.*\)}.*/\1/' |
    paste -sd ' ')
  # Windows 7, 8, 8.1, and 10 with 11 (one for both), as Microsoft lists them.
  expected_os="35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38"
  expected_os+=" 1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"
  [ "$supported" = "$expected_os" ] ||
    fail "$platform: the manifest supports '$supported', not Windows 7, 8, 8.1, 10 and 11"
  identity=$(grep -o '<assemblyIdentity type="win32" name="Quorvial" version="[^"]*"' <<<"$manifest" |
    sed 's/.*version="//; s/"$//')
  [ -n "$identity" ] && [ "$(four_parts "$identity")" = "$(four_parts "$version")" ] ||
    fail "$platform: the manifest has version '$identity', the project $version"
  for kept in 'requestedExecutionLevel level="asInvoker"' \
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' '>true</dpiAware>'; do
    grep -q "$kept" <<<"$manifest" || fail "$platform: the manifest lacks $kept"
  done

  readme=$files/README.txt
  crlf_throughout "$readme" || fail "$platform: README.txt does not end every line with CRLF"
  grep -q "Quorvial $version:" "$readme" || fail "$platform: README.txt does not name version $version"
done

# The test kits.
for target in i686:win32 x86_64:win64; do
  IFS=: read -r arch platform <<<"$target"
  archive=$work/first/quorvial-$version-tests-$platform.zip
  kit=$work/tests-$platform
  bin=$build/$arch/bin/
  [ -f "$archive" ] || continue
  echo "== $(basename "$archive")"

  wanted=$({
    printf '%s\n' README.txt run-tests.exe tests.txt
    sed "s|^$bin|bin/|; /^bin\/run-tests.exe\$/d" "$build/$arch/kit-files.txt"
  } | LC_ALL=C sort | paste -sd ' ')
  [ "$(unzip -Z1 "$archive" | paste -sd ' ')" = "$wanted" ] ||
    fail "$platform kit: the entries are $(unzip -Z1 "$archive" | paste -sd ' '), not $wanted"
  unzip -q "$archive" -d "$kit" || { fail "$platform kit: does not unpack"; continue; }

  while read -r program; do
    inside=$kit/bin/${program#"$bin"}
    [ "$program" = "${bin}run-tests.exe" ] && inside=$kit/run-tests.exe
    SOURCE_DATE_EPOCH=$epoch "$arch-w64-mingw32-strip" -o "$work/expected" "$program"
    cmp -s "$inside" "$work/expected" || fail "$platform kit: ${inside#"$kit/"} is not this build's, stripped"
  done <"$build/$arch/kit-files.txt"
  cmp -s "$kit/bin/quorvial.exe" "$work/$platform/quorvial.exe" ||
    fail "$platform kit: quorvial.exe is not the release archive's"
  for folder in "$kit" "$kit/bin"; do
    "$root/scripts/check-imports.sh" "$folder" || fail "$platform kit: imports beyond Windows' own DLLs"
  done

  manifest=$kit/tests.txt
  crlf_throughout "$manifest" || fail "$platform kit: tests.txt does not end every line with CRLF"
  qv_registered_tests "$build/$arch" "$work/prefix-$arch" | jq -r '.tests[].name' >"$work/registered-$platform"
  [ -s "$work/registered-$platform" ] || fail "$platform: ctest lists no test"
  tr -d '\r' <"$manifest" | sed -n 's/^test //p' >"$work/listed-$platform"
  diff "$work/registered-$platform" "$work/listed-$platform" >&2 ||
    fail "$platform kit: tests.txt does not list the tests ctest registers, in its order"
  tr -d '\r' <"$manifest" | sed -n 's/^program //p' | sort -u | while read -r program; do
    [ -f "$kit/${program//\\//}" ] || echo "$program"
  done >"$work/missing"
  [ ! -s "$work/missing" ] || fail "$platform kit: no $(paste -sd ' ' "$work/missing") in the kit"
  for host_only in build.Layers ui.TrayIcon.RealDoubleClick; do
    tr -d '\r' <"$manifest" | grep -A1 -x "test $host_only" | grep -q '^host-only ' ||
      fail "$platform kit: $host_only is not host-only"
  done

  readme=$kit/README.txt
  crlf_throughout "$readme" || fail "$platform kit: README.txt does not end every line with CRLF"
  grep -q "Quorvial $version test kit ($platform)" "$readme" ||
    fail "$platform kit: README.txt does not name version $version and $platform"
done
cmp -s "$work/tests-win32/tests.txt" "$work/tests-win64/tests.txt" ||
  fail "the two kits list other tests"

if [ "$failures" -ne 0 ]; then
  echo "$failures release archive check(s) failed" >&2
  exit 1
fi
echo "Release archives and test kits of Quorvial $version: reproducible, and hold what they should."
