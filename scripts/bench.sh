#!/usr/bin/env bash
# Measures Quorvial against floors of our own, side by side in one run under
# Wine, prints one table and writes it into docs/performance.md.
#   scripts/bench.sh [--quick]    (--quick: short runs to try the script out)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
jobs=${QV_JOBS:-2}
doc=$root/docs/performance.md

sizes=10,50,200 rounds=10 block_ms=500 seconds=60
if [ "${1:-}" = --quick ]; then
  sizes=2,10 rounds=2 block_ms=200 seconds=10
fi

"$root/scripts/setup.sh"

for arch in i686 x86_64; do
  echo "== $arch: release build of the product and the benchmarks"
  cmake -S "$root" -B "$build/$arch" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" >/dev/null
  # Only the 64-bit programs can run on a host without 32-bit Wine; the
  # shipped i686 executable is measured for size and imports.
  if [ "$arch" = i686 ]; then
    cmake --build "$build/$arch" -j "$jobs" --target quorvial qv_idle_floor
  else
    cmake --build "$build/$arch" -j "$jobs" --target qv_bench
  fi
done

out=$(mktemp -d /tmp/quorvial-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT
bin=$build/x86_64/bin

echo "== x86_64: check cost ($sizes extra processes) and ${seconds} s idle, under Wine"
# The Wine programs write to files: a pipe could be inherited by Wine's
# service processes and hang the run.
"$root/scripts/with-wine.sh" win64 bash -c '
  "$1/scripts/wine" "$2/qv_check_bench.exe" --sizes "$4" --rounds "$5" --block-ms "$6" \
    >"$3/check.txt" 2>"$3/check.err" </dev/null || { cat "$3/check.err" >&2; exit 1; }
  "$1/scripts/wine" "$2/qv_idle_driver.exe" --seconds "$7" \
    >"$3/idle.txt" 2>"$3/idle.err" </dev/null || { cat "$3/idle.err" >&2; exit 1; }
' bench "$root" "$bin" "$out" "$sizes" "$rounds" "$block_ms" "$seconds"

# Size of a stripped copy, in KB, and the DLLs an executable imports.
stripped_kb() {
  local arch=$1 exe=$2 copy
  copy=$out/stripped-$arch-$(basename "$exe")
  cp "$exe" "$copy"
  "$arch-w64-mingw32-strip" "$copy"
  awk -v b="$(stat -c %s "$copy")" 'BEGIN { printf "%.1f", b / 1024 }'
}
imports() {
  x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' |
    sort | paste -sd ' '
}
windows_dlls='^(kernel32|user32|gdi32|shell32|comctl32|comdlg32|advapi32|msvcrt|ole32|oleaut32|shlwapi|uxtheme|version|psapi|ws2_32|ntdll)\.dll$'

rows=$out/rows.txt
tr -d '\r' <"$out/check.txt" | grep '^ROW' | cut -f2- >"$rows"
tr -d '\r' <"$out/idle.txt" | grep '^ROW' | cut -f2- >>"$rows"
{ tr -d '\r' <"$out/check.txt"; tr -d '\r' <"$out/idle.txt"; } | grep '^INFO' | cut -f2- \
  >"$out/info.txt"

table=$out/table.md
{
  echo "| measure | quorvial | floor | ratio | target | met? |"
  echo "|---|---|---|---|---|---|"
  awk -F'\t' '{
    ratio = ($3 > 0) ? sprintf("%.2f", $2 / $3) : "n/a"
    if ($4 == 0) { target = "(for information)"; met = "" }
    else {
      target = sprintf("<= %.2fx", $4)
      met = ($3 > 0 && $2 / $3 <= $4 + 1e-9) ? "yes" : "NO"
    }
    printf "| %s | %.1f | %.1f | %s | %s | %s |\n", $1, $2, $3, ratio, target, met
  }' "$rows"
  for arch in i686 x86_64; do
    q=$(stripped_kb "$arch" "$build/$arch/bin/quorvial.exe")
    f=$(stripped_kb "$arch" "$build/$arch/bin/qv_idle_floor.exe")
    met=$(awk -v q="$q" 'BEGIN { print (q <= 200) ? "yes" : "NO" }')
    echo "| stripped size, $arch (KB) | $q | $f | $(awk -v q="$q" -v f="$f" 'BEGIN { printf "%.2f", q / f }') | <= 200 KB | $met |"
    dlls=$(imports "$build/$arch/bin/quorvial.exe")
    met=yes
    for dll in $dlls; do printf '%s\n' "$dll" | grep -Eq "$windows_dlls" || met=NO; done
    echo "| DLL imports, $arch | $dlls | $(imports "$build/$arch/bin/qv_idle_floor.exe") | | Windows' own only | $met |"
  done
} >"$table"

{
  echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(/usr/lib/wine/wine64 --version 2>/dev/null || echo Wine), $(x86_64-w64-mingw32-g++-posix -dumpversion | sed 's/^/mingw-w64 GCC /'); x86_64 build under 64-bit Wine."
  echo
  cat "$table"
  echo
  echo "Notes from the run:"
  echo
  sed 's/^/- /' "$out/info.txt"
} >"$out/figures.md"

cat "$out/figures.md"

# The figures replace whatever stands between the markers of the document.
if [ -f "$doc" ] && grep -q '<!-- figures:begin -->' "$doc"; then
  awk -v figures="$out/figures.md" '
    /<!-- figures:end -->/ { skip = 0 }
    !skip { print }
    /<!-- figures:begin -->/ { while ((getline line < figures) > 0) print line; skip = 1 }
  ' "$doc" >"$out/doc.md"
  cp "$out/doc.md" "$doc"
  echo "Figures written to docs/performance.md"
fi
