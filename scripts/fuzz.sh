#!/usr/bin/env bash
# Fuzzes the pure core's text rules with libFuzzer. Builds the fuzz targets
# with clang into build/fuzz, then runs each one in turn for SECONDS (default
# 60) at low priority, growing a scratch corpus in build/fuzz/scratch that
# starts from the saved one in fuzz/corpus. The saved corpus is only read,
# unless --merge is given: then the scratch finds that add coverage are
# merged into it (review and commit them).
#
#   scripts/fuzz.sh [--merge] [SECONDS] [TARGET...]
#
# TARGET is a name from fuzz/CMakeLists.txt (integer_text, settings, ...);
# without one every target runs. A target that breaks a property or crashes
# leaves its input in build/fuzz/artifacts/TARGET and makes the script fail.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
root=$qv_root
build=${QV_BUILD_DIR:-$root/build}/fuzz
jobs=$(qv_jobs)

seconds=60
merge=0
targets=()
for arg in "$@"; do
  case $arg in
    --merge) merge=1 ;;
    ''|*[!0-9]*) targets+=("$arg") ;;
    *) seconds=$arg ;;
  esac
done

"$root/scripts/setup.sh"

echo "== fuzz: building the targets with clang"
qv_configure_fuzz "$build"
nice -n 10 cmake --build "$build" -j "$jobs" --target qv_fuzzers

if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/bin/fuzz_*; do targets+=("${binary##*/fuzz_}"); done
fi

mkdir -p "$build/logs"
failed=()
summary=()
for target in "${targets[@]}"; do
  binary=$build/bin/fuzz_$target
  saved=$root/fuzz/corpus/$target
  scratch=$build/scratch/$target
  artifacts=$build/artifacts/$target
  log=$build/logs/$target.log
  [ -x "$binary" ] || { echo "no fuzz target named $target" >&2; exit 2; }
  mkdir -p "$saved" "$scratch" "$artifacts"

  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/")
  # Prefixes and edge numbers that the mutations would take long to spell out.
  [ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")

  echo "== fuzz: $target for ${seconds}s (log: $log)"
  status=0
  # New inputs go to the first directory only, so the saved corpus stays as it is.
  nice -n 10 "$binary" "${options[@]}" "$scratch" "$saved" >"$log" 2>&1 || status=$?

  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  [ -n "$executions" ] || executions=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    summary+=("$(printf '%-14s %12s executions  FAILED, input in %s' "$target" "${executions:-?}" "$artifacts")")
    grep -E 'property broken|ERROR: |runtime error' "$log" | head -n 5 || true
    continue
  fi
  summary+=("$(printf '%-14s %12s executions  no findings' "$target" "${executions:-?}")")

  if [ "$merge" -eq 1 ]; then
    # Edges only, not hit counts: keeps the saved corpus at a few dozen inputs.
    nice -n 10 "$binary" -merge=1 -use_counters=0 "$saved" "$scratch" >>"$log" 2>&1
  fi
done

echo "== fuzz: ${seconds}s per target"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "Findings in: ${failed[*]}" >&2
  exit 1
fi
