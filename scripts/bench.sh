#!/usr/bin/env bash
# Measures Quorvial against floors of our own, side by side in one run under
# Wine, and prints one table.
#   scripts/bench.sh [--quick] [--write]
#     --quick: short runs to try the script out
#     --write: also put the table into docs/performance.md
set -euo pipefail
. "$(dirname "$0")/lib.sh"
root=$qv_root
build=${QV_BUILD_DIR:-$root/build}
jobs=$(qv_jobs)
doc=$root/docs/performance.md

sizes=10,50,200 rounds=10 block_ms=500 seconds=60
write=no
for option in "$@"; do
  case $option in
    --quick) sizes=2,10 rounds=2 block_ms=200 seconds=10 ;;
    --write) write=yes ;;
    *) echo "usage: scripts/bench.sh [--quick] [--write]" >&2; exit 2 ;;
  esac
done

"$root/scripts/setup.sh"

# The build that runs under Wine is the shipped i686 one where this host can
# run 32-bit Wine, else x86_64; both are measured for size and imports.
arch=$(qv_pick_arch)
for a in i686 x86_64; do
  echo "== $a: release build of the product and the benchmarks"
  qv_configure "$build" "$a"
  if [ "$a" = "$arch" ]; then
    cmake --build "$build/$a" -j "$jobs" --target qv_bench
  else
    cmake --build "$build/$a" -j "$jobs" --target quorvial qv_idle_floor
  fi
done

out=$(mktemp -d /tmp/quorvial-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT
bin=$build/$arch/bin

echo "== $arch: check cost ($sizes extra processes) and ${seconds} s idle, under Wine"
# The Wine programs write to files: a pipe could be inherited by Wine's
# service processes and hang the run.
"$root/scripts/with-wine.sh" "$(qv_winearch "$arch")" bash -c '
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
  qv_dll_imports "$1" | tr 'A-Z' 'a-z' | sort | paste -sd ' '
}

rows=$out/rows.txt
tr -d '\r' <"$out/check.txt" | grep '^ROW' | cut -f2- >"$rows"
tr -d '\r' <"$out/idle.txt" | grep '^ROW' | cut -f2- >>"$rows"
{ tr -d '\r' <"$out/check.txt"; tr -d '\r' <"$out/idle.txt"; } | grep '^INFO' | cut -f2- \
  >"$out/info.txt"

# Size is a figure we track, not a target: the stripped i686 build may grow by
# up to 10 % over the baseline that the document records; more needs a reason
# written there.
size_baseline=$(sed -n 's/^<!-- size-baseline-i686-bytes: \([0-9]*\) -->$/\1/p' "$doc")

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
  for a in i686 x86_64; do
    q=$(stripped_kb "$a" "$build/$a/bin/quorvial.exe")
    f=$(stripped_kb "$a" "$build/$a/bin/qv_idle_floor.exe")
    ratio=$(awk -v q="$q" -v f="$f" 'BEGIN { printf "%.2f", q / f }')
    if [ "$a" = i686 ] && [ -n "$size_baseline" ]; then
      limit=$(awk -v b="$size_baseline" 'BEGIN { printf "%.1f", 1.1 * b / 1024 }')
      met=$(awk -v q="$q" -v l="$limit" 'BEGIN { print (q <= l) ? "yes" : "NO: give the reason" }')
      echo "| stripped size, $a (KB) | $q | $f | $ratio | tracked: <= $limit KB (baseline + 10 %) | $met |"
    else
      echo "| stripped size, $a (KB) | $q | $f | $ratio | (tracked, for information) |  |"
    fi
    dlls=$(imports "$build/$a/bin/quorvial.exe")
    met=yes
    for dll in $dlls; do printf '%s\n' "$dll" | grep -Eq "$QV_SYSTEM_DLLS" || met=NO; done
    echo "| DLL imports, $a | $dlls | $(imports "$build/$a/bin/qv_idle_floor.exe") | | Windows' own only | $met |"
  done
} >"$table"

{
  echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(/usr/lib/wine/wine64 --version 2>/dev/null || echo Wine), $(x86_64-w64-mingw32-g++-posix -dumpversion | sed 's/^/mingw-w64 GCC /'); $arch build under $([ "$arch" = i686 ] && echo 32 || echo 64)-bit Wine."
  echo
  cat "$table"
  echo
  echo "Notes from the run:"
  echo
  sed 's/^/- /' "$out/info.txt"
} >"$out/figures.md"

cat "$out/figures.md"

[ "$write" = yes ] || exit 0
# The figures replace whatever stands between the markers of the document.
if ! grep -q '<!-- figures:begin -->' "$doc" 2>/dev/null; then
  echo "error: no figures markers in $doc" >&2
  exit 1
fi
awk -v figures="$out/figures.md" '
  /<!-- figures:end -->/ { skip = 0 }
  !skip { print }
  /<!-- figures:begin -->/ { while ((getline line < figures) > 0) print line; skip = 1 }
' "$doc" >"$out/doc.md"
cp "$out/doc.md" "$doc"
echo "Figures written to docs/performance.md"
