#!/usr/bin/env bash
# Builds everything and runs every test: the pure core natively under ASan and
# UBSan, and both Windows builds under Wine, at the same time. The x86_64
# build runs here under 64-bit Wine. The i686 build runs here under 32-bit
# Wine where this host can run it, and otherwise in an emulated Linux guest
# that can (scripts/guest/). The Windows tests of each build run side by
# side, each with a virtual display and a Wine prefix of its own
# (scripts/with-wine.sh).
#   scripts/test.sh [--i686-guest]
# --i686-guest runs the i686 build in the guest even where this host could
# run it itself, so that the guest's path can be tried anywhere.
# QV_TEST_WORKERS=N runs N Windows tests at a time in each host stage (1: one
# after the other); QV_GUEST_WORKERS=N the same in the guest, which
# otherwise runs three on its two processors, for the i686 tests and for the
# win32 test kit, which runs there too on that path.
#
# Every stage that can run does, also after another has failed; a summary at
# the end gives each stage's tests passed and failed and its time, then the
# total on a line of its own. The exit status is 0 only when every stage
# passed.
set -uo pipefail
i686_guest=0
for arg in "$@"; do
  case $arg in
    --i686-guest) i686_guest=1 ;;
    *) echo "usage: scripts/test.sh [--i686-guest]" >&2; exit 2 ;;
  esac
done
test_started=$(date +%s)
. "$(dirname "$0")/lib.sh"
root=$qv_root
build=${QV_BUILD_DIR:-$root/build}
jobs=$(qv_jobs)

"$root/scripts/setup.sh" || { echo "the packages could not be installed"; exit 1; }

# A machine without the guest's image (scripts/guest/) builds it while the
# rest compiles. Where the i686 stage runs on this host, the image is needed
# only by the guest's own test at the end, so its processes yield to the
# compiles and the Windows tests, whose waits have deadlines. Where the i686
# stage runs in the guest, the image and the i686 build are what that stage,
# the longest by far, waits for: the image goes first (it needs root anyway),
# the i686 build is the first compile, and the x86_64 tests wait for the
# image (below). The image runs in a session of its own, and where the kernel
# schedules sessions as groups (autogroup), a group gets its share by the
# group's niceness, whatever its processes' is: the guest's path sets both.
# It is ended with this script, whatever ends it.
mkdir -p "$build/logs"
i686_on_host=0
if [ "$i686_guest" = 0 ] && qv_wine32_runs; then i686_on_host=1; fi
image_niceness=10 image_group_niceness=""
[ "$i686_on_host" = 1 ] || image_niceness=-10 image_group_niceness=-10
# setsid gives it a process group of its own, so that its children go too.
# Its exit status goes to a file, whole or not at all: the stage that waits
# for it runs in a shell of its own, which cannot wait for another's child.
rm -f "$build/guest-image.status"
setsid nice -n "$image_niceness" bash -c \
  'if [ -n "$3" ] && [ -w /proc/self/autogroup ]; then echo "$3" >/proc/self/autogroup 2>/dev/null; fi
   "$1" >"$2.log" 2>&1; echo $? >"$2.status.new"; mv "$2.status.new" "$2.status"' image \
  "$root/scripts/guest/build-image.sh" "$build/guest-image" "$image_group_niceness" &
image_pid=$!
i686_lane_pid="" kit_lane_pid=""
# Ends what this script started in the background and has not seen end. A
# PID that has ended soon belongs to another process: PIDs wrap around within
# minutes on a busy machine (32768 of them here), and a signal to a stale
# PID or process group could reach a stranger, such as the wineserver
# of a test that runs beside this script.
end_background() {
  [ -e "$build/guest-image.status" ] || kill -- -"$image_pid" 2>/dev/null
  [ -z "$i686_lane_pid" ] || kill "$i686_lane_pid" 2>/dev/null
  [ -z "$kit_lane_pid" ] || kill "$kit_lane_pid" 2>/dev/null
  return 0
}
trap end_background EXIT

# The summary's lines, one a stage, in the order of the stages (the first
# field); stages that run at the same time write them from their own shells.
stages=$build/logs/stages
: >"$stages"

# Records a stage for the summary: name, tests passed, tests failed, seconds
# since $2, and a note.
record() {
  local name=$1 start=$2 passed=$3 failed=$4 note=${5:-} order
  local seconds=$(($(date +%s) - start))
  case $name in
    native) order=1 ;; "fuzz replay") order=2 ;; archives) order=3 ;;
    "guest harness") order=4 ;; i686*) order=5 ;; kit*) order=7 ;; *) order=6 ;;
  esac
  printf '%d\t%d\t%d\t%s\n' "$order" "$passed" "$failed" \
    "$(printf '%-14s %4d passed, %3d failed  %5d s  %s' "$name:" "$passed" "$failed" "$seconds" "$note")" \
    >>"$stages"
}

# Records a stage run by ctest from the closing line of its log $3: the
# counts it gives, or one failure when there is none (ctest did not get that
# far) or its exit status says it failed all the same.
record_ctest() {
  local name=$1 start=$2 log=$3 rc=$4 line passed failed total
  line=$(tr -d '\r' <"$log" | grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' | tail -n 1)
  if [ -z "$line" ]; then
    record "$name" "$start" 0 1 "no test ran (exit status $rc)"
    return
  fi
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
  total=$(sed -E 's/.*failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((total - failed))
  if [ "$rc" != 0 ] && [ "$failed" = 0 ]; then
    record "$name" "$start" "$passed" 1 "ctest exit status $rc"
  else
    record "$name" "$start" "$passed" "$failed"
  fi
}

# Records a stage that is one test: passed when its status is 0.
record_one() {
  if [ "$3" = 0 ]; then record "$1" "$2" 1 0; else record "$1" "$2" 0 1 "exit status $3"; fi
}

# ctest writes its output to the terminal and, through -O, to a log that the
# summary reads: Wine's service processes may hold a pipe open, so the output
# is never piped. With --wine WINEARCH after the log, the tests run under
# scripts/with-wine.sh in prefixes of that architecture, $workers at a time.
run_ctest() {
  local log=$1 runner=()
  shift
  if [ "${1:-}" = --wine ]; then
    runner=(env QV_TEST_WORKERS="$workers" "$root/scripts/with-wine.sh" "$2")
    shift 2
  fi
  "${runner[@]}" ctest --output-on-failure -O "$log" "$@"
}

native_stage() {
  local start
  echo "== native: pure core with sanitizers"
  start=$(date +%s)
  if cmake -S "$root" -B "$build/native" -DCMAKE_BUILD_TYPE=Debug >/dev/null &&
    cmake --build "$build/native" -j "$jobs"; then
    run_ctest "$build/logs/native.log" --test-dir "$build/native" --timeout 120
    record_ctest native "$start" "$build/logs/native.log" $?
  else
    record native "$start" 0 1 "build failed"
  fi
}

# --- fuzz replay (begin): every saved fuzz input once; scripts/fuzz.sh fuzzes anew
fuzz_stage() {
  local start
  echo "== fuzz: replay of the saved corpus"
  start=$(date +%s)
  if qv_configure_fuzz "$build/fuzz" &&
    cmake --build "$build/fuzz" -j "$jobs" --target qv_fuzzers; then
    run_ctest "$build/logs/fuzz.log" --test-dir "$build/fuzz" --timeout 120 -L fuzz --no-tests=error
    record_ctest "fuzz replay" "$start" "$build/logs/fuzz.log" $?
  else
    record "fuzz replay" "$start" 0 1 "build failed"
  fi
}
# --- fuzz replay (end)

# The Windows tests run side by side (scripts/with-wine.sh's slots): on the
# host QV_TEST_WORKERS at a time in each stage (qv_test_workers: by default
# two for each processor), in the guest three on its two processors: under
# QEMU's software CPU a launch of a Windows program is mostly work for the
# processors, yet the tests also wait for checks and windows. On two
# processors three took 934 s where two took 1091 s with one processor kept
# busy, and 463 s where two took 559 s without.
workers=$(qv_test_workers)
guest_workers=${QV_GUEST_WORKERS:-3}

# The Windows build $1 (i686|x86_64): every test under Wine on this host,
# recorded as the stage $1 that started at $2.
host_windows_stage() {
  local target=$1 start=$2 winearch
  winearch=$(qv_winearch "$target")
  echo "== $target: all tests under ${winearch#win}-bit Wine on this host ($winearch prefixes, $workers workers)"
  run_ctest "$build/logs/$target.log" --wine "$winearch" --test-dir "$build/$target" --timeout 300
  record_ctest "$target" "$start" "$build/logs/$target.log" $?
}

# The i686 stage and the x86_64 stage, which share nothing, run at the same
# time: the first in the background with its output in a file, shown when
# both are done, the second here. The guest's own test runs after them,
# alone: under QEMU's software CPU it needs most of a core, and beside the
# Windows stages' tests it once took longer than its limit. Where the i686
# stage runs on this host, the guest's image is meanwhile built beside the
# stages, instead of holding them up.
guest_image_ready() {
  while [ ! -e "$build/guest-image.status" ] && kill -0 "$image_pid" 2>/dev/null; do sleep 5; done
  [ "$(cat "$build/guest-image.status" 2>/dev/null || echo 1)" = 0 ]
}

guest_harness() {
  # The guest must work on every host, not only where the i686 build needs it.
  echo "== guest: a 32-bit program in the emulated guest (harness test)"
  local start ready=0
  start=$(date +%s)
  guest_image_ready && ready=1
  cat "$build/guest-image.log"
  if [ "$ready" = 1 ]; then
    "$root/tests/guest/harness_test.sh"
    record_one "guest harness" "$start" $?
  else
    record "guest harness" "$start" 0 1 "the guest's image could not be built"
  fi
}

# Runs a command in the emulated guest under scripts/with-wine.sh win32 with
# $1 slots, the paths before "--" copied there first (in-guest.sh):
#   guest_with_wine SLOTS PATH... -- COMMAND [ARG...]
# The command gets an hour in the guest (QV_GUEST_LIMIT seconds), QEMU 5
# minutes more, so that a hung guest cannot hang this script: one test at a
# time on a busy machine once took over 40 minutes, three at a time on an
# idle one take about eight. QEMU, not Wine, holds the output: the guest's is
# the serial console. The guest has no compiler: the keeper of its displays'
# window states is built here and handed over.
guest_with_wine() {
  local slots=$1 paths=() wm_state
  shift
  while [ "$1" != -- ]; do
    paths+=("$1")
    shift
  done
  shift
  wm_state=$(qv_wm_state_helper) && [ -n "$wm_state" ] && paths+=("$(dirname "$wm_state")")
  "$root/scripts/guest/in-guest.sh" "${QV_GUEST_LIMIT:-3600}" "${paths[@]}" -- \
    sh -c "QV_WM_STATE='$wm_state' QV_TEST_WORKERS=$slots exec \"\$@\"" guest \
    "$root/scripts/with-wine.sh" win32 "$@"
}

i686_lane() {
  local start
  # The shipped target is i686. Some hosts cannot execute 32-bit Linux
  # binaries at all and so have no 32-bit Wine; there its Wine tests run in
  # the guest, under QEMU's software CPU. That is several times slower, so
  # the soak test, which counts leaks over thousands of watch cycles in the
  # same code on both builds, is left to the x86_64 run; every test that
  # drives Windows runs.
  start=$(($(date +%s) - ${build_seconds[i686]}))
  if [ "${built[i686]}" != 1 ]; then
    record i686 "$start" 0 1 "build failed"
  elif [ "$i686_on_host" = 1 ]; then
    host_windows_stage i686 "$start"
  else
    if ! guest_image_ready; then
      record i686 "$start" 0 1 "no guest to run it in"
      return
    fi
    if [ "$i686_guest" = 1 ]; then
      echo "== i686: Wine tests in the emulated guest (forced by --i686-guest), all but the soak test"
    else
      echo "== i686: this host cannot run 32-bit Wine; Wine tests in the emulated guest, all but the soak test"
    fi
    guest_with_wine "$guest_workers" "$root" "$build/i686" -- \
      ctest --test-dir "$build/i686" --output-on-failure --timeout 300 -LE soak |
      tee "$build/logs/i686.log"
    record_ctest "i686 (guest)" "$start" "$build/logs/i686.log" "${PIPESTATUS[0]}"
  fi
}
start_i686_lane() {
  i686_lane >"$build/logs/i686-lane.out" 2>&1 </dev/null &
  i686_lane_pid=$!
  echo "== i686 runs in the background; its output follows the x86_64 stage's"
}

# --- test kits (begin): each kit from its zip under Wine, with its one command
# The test kits of scripts/package.sh run through Wine as on a Windows
# machine, each unzipped into Wine prefixes of its own, QV_KIT_SHARDS of them
# side by side (tests/kit/run_kit.sh): by default as many as the Windows
# stages' workers, up to 8, as the soak test alone is most of the longest
# shard. The kits are made first and alone, as the archives' test configures
# and builds the same folders; their runs then go on beside the guest's test
# and the archives' test. The win32 kit runs where the i686 tests run: on
# this host, or on the guest's path in the emulated guest, through the same
# tests/kit/run_kit.sh under scripts/with-wine.sh, in a boot of its own with
# the guest's number of workers as its shards and the guest's limit. There
# the kits are made once the x86_64 stage is done, and the guest's kit runs
# beside the rest of the i686 stage, whose tests mostly wait: alone on two
# processors the kit took 488 s in the guest, and QEMU used one of them.
kit_shards=${QV_KIT_SHARDS:-$((workers < 8 ? workers : 8))}
# Runs the kit of $1 (win32|win64) from its zip, on this host or, with
# "guest" as $2, in the emulated guest, its output in the log of its stage.
run_kit() {
  local platform=$1 where=$2 zip
  zip=$build/kits/quorvial-$version-tests-$platform.zip
  if [ "$where" = guest ]; then
    echo "== kit $platform: its tests under 32-bit Wine in the emulated guest with run-tests.exe ($guest_workers shards)"
    # The source tree too: under Wine the tests that click for real run its
    # scripts (tests/e2e), as they do from ctest. The soak test (the tests
    # of ctest's label soak) is left to the x86_64 run and the win64 kit, as
    # in the i686 stage there: alone it took a shard's whole time.
    guest_with_wine "$guest_workers" "$root" "$zip" -- "$root/tests/kit/run_kit.sh" "$zip" \
      --except 'Soak.*'
  else
    echo "== kit $platform: its tests under Wine with run-tests.exe ($kit_shards shards)"
    QV_TEST_WORKERS=$kit_shards "$root/scripts/with-wine.sh" "$platform" "$root/tests/kit/run_kit.sh" "$zip"
  fi
}
kit_lane() {
  local start=$1 platform where name pids=() names=() logs=() counts passed failed skipped rc i
  for platform in win32 win64; do
    where=host name="kit $platform"
    if [ "$platform" = win32 ] && [ "$i686_on_host" = 0 ]; then
      where=guest name="kit win32 (guest)"
      guest_image_ready || { record "$name" "$start" 0 1 "no guest to run it in"; continue; }
    fi
    run_kit "$platform" "$where" >"$build/logs/kit-$platform.log" 2>&1 </dev/null &
    pids+=("$!") names+=("$name") logs+=("$build/logs/kit-$platform.log")
  done
  for i in "${!pids[@]}"; do
    rc=0
    wait "${pids[$i]}" || rc=$?
    cat "${logs[$i]}"
    counts=$(qv_kit_counts "${logs[$i]}")
    if [ -z "$counts" ]; then
      record "${names[$i]}" "$start" 0 1 "no closing line (exit status $rc)"
      continue
    fi
    read -r passed failed skipped <<<"$counts"
    [ "$rc" = 0 ] || [ "$failed" != 0 ] || failed=1
    record "${names[$i]}" "$start" "$passed" "$failed" "$skipped skipped (host only, or not on Windows)"
  done
}
start_kit_lane() {
  local start
  start=$(date +%s)
  echo "== test kits: made, then run under Wine in the background"
  version=$(qv_project_version "$build/i686" 2>/dev/null) &&
    QV_BUILD_DIR=$build QV_JOBS=$jobs "$root/scripts/package.sh" "$build/kits" \
      >"$build/logs/kits-package.log" 2>&1 ||
    { cat "$build/logs/kits-package.log"; record kits "$start" 0 1 "the kits could not be made"; return; }
  kit_lane "$start" >"$build/logs/kit-lane.out" 2>&1 </dev/null &
  kit_lane_pid=$!
}
start_kits() {
  if [ "${built[i686]}" = 1 ] && [ "${built[x86_64]}" = 1 ]; then
    start_kit_lane
  else
    record kits "$(date +%s)" 0 1 "not run: a Windows build failed"
  fi
}
finish_kit_lane() {
  [ -n "$kit_lane_pid" ] || return 0
  wait "$kit_lane_pid"
  kit_lane_pid=""
  echo
  cat "$build/logs/kit-lane.out"
}
# --- test kits (end)

declare -A built build_seconds
build_windows() {
  local target=$1 start
  echo "== $target: Windows build"
  start=$(date +%s)
  if qv_configure "$build" "$target" && cmake --build "$build/$target" -j "$jobs" &&
    "$root/scripts/check-imports.sh" "$build/$target"; then
    built[$target]=1
  else
    built[$target]=0
  fi
  build_seconds[$target]=$(($(date +%s) - start))
}

# Where the i686 tests run in the guest, their stage is the longest by far:
# their build comes first and their stage starts as soon as it is there, the
# native and fuzz stages after it. (The x86_64 build does not yield to the
# guest: at a lower priority it got next to nothing of processors that the
# guest keeps busy, and its stage came after the guest's.)
if [ "$i686_on_host" = 1 ]; then
  native_stage
  fuzz_stage
  build_windows i686
  build_windows x86_64
  start_i686_lane
else
  build_windows i686
  start_i686_lane
  native_stage
  fuzz_stage
  build_windows x86_64
fi

start=$(($(date +%s) - ${build_seconds[x86_64]}))
if [ "${built[x86_64]}" != 1 ]; then
  record x86_64 "$start" 0 1 "build failed"
else
  # Its tests wait on real time, and an image still in the making has the
  # processors first; the guest's stage, which starts then, leaves the
  # x86_64 stage enough of them.
  [ "$i686_on_host" = 1 ] || guest_image_ready || true
  host_windows_stage x86_64 "$start"
fi

# On the guest's path the i686 stage goes on in the guest long after the
# x86_64 stage: the kits are made now, and the win32 kit's own guest runs
# beside the rest of it (start_kits).
[ "$i686_on_host" = 1 ] || start_kits
wait "$i686_lane_pid"
i686_lane_pid=""
echo
cat "$build/logs/i686-lane.out"
echo
[ "$i686_on_host" = 0 ] || start_kits
guest_harness

# Last: making the archives configures both builds again, and the guest's
# stage copies the i686 build into the guest only once the guest's image is
# there, which on a new machine can be long after the builds.
echo "== release archives"
start=$(date +%s)
if [ "${built[i686]}" = 1 ] && [ "${built[x86_64]}" = 1 ]; then
  QV_BUILD_DIR=$build QV_JOBS=$jobs "$root/tests/package/package_test.sh"
  record_one "archives" "$start" $?
else
  record "archives" "$start" 0 1 "not run: a Windows build failed"
fi

finish_kit_lane

echo
echo "== summary (times include each Windows build; the i686 and x86_64 stages ran at the same time)"
total_passed=0
total_failed=0
while IFS=$'\t' read -r _ passed failed line; do
  echo "$line"
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
done < <(sort -s -n -k1,1 "$stages")
echo "total: $(($(date +%s) - test_started)) s, Windows tests $workers at a time in each host stage"
if [ "$total_failed" = 0 ]; then
  echo "All tests passed."
else
  echo "Some tests failed: see the stages above."
fi
echo "$total_passed passed, $total_failed failed"
[ "$total_failed" = 0 ]
