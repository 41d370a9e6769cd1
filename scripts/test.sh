#!/usr/bin/env bash
# Builds everything and runs every test: the pure core natively under ASan and
# UBSan, then both Windows builds under Wine with a virtual display. The
# x86_64 build runs here under 64-bit Wine. The i686 build runs here under
# 32-bit Wine where this host can run it, and otherwise in an emulated Linux
# guest that can (scripts/guest/).
#   scripts/test.sh [--i686-guest]
# --i686-guest runs the i686 build in the guest even where this host could
# run it itself, so that the guest's path can be tried anywhere.
set -euo pipefail
i686_guest=0
for arg in "$@"; do
  case $arg in
    --i686-guest) i686_guest=1 ;;
    *) echo "usage: scripts/test.sh [--i686-guest]" >&2; exit 2 ;;
  esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
jobs=${QV_JOBS:-$(nproc)}

. "$root/scripts/lib.sh"

"$root/scripts/setup.sh"

# A machine without the guest's image (scripts/guest/) builds it while the
# rest compiles: it mostly waits on package downloads and unpacking.
mkdir -p "$build"
"$root/scripts/guest/build-image.sh" >"$build/guest-image.log" 2>&1 &
image_pid=$!

echo "== native: pure core with sanitizers"
cmake -S "$root" -B "$build/native" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build/native" -j "$jobs"
ctest --test-dir "$build/native" --output-on-failure --timeout 120

# --- fuzz replay (begin): every saved fuzz input once; scripts/fuzz.sh fuzzes anew
echo "== fuzz: replay of the saved corpus"
cmake -S "$root" -B "$build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build/fuzz" -j "$jobs" --target qv_fuzzers
ctest --test-dir "$build/fuzz" --output-on-failure --timeout 120 -L fuzz --no-tests=error
# --- fuzz replay (end)

for target in i686 x86_64; do
  echo "== $target: Windows build"
  qv_configure "$build" "$target"
  cmake --build "$build/$target" -j "$jobs"
  "$root/scripts/check-imports.sh" "$build/$target"
done

echo "== release archives"
QV_BUILD_DIR=$build QV_JOBS=$jobs "$root/tests/package/package_test.sh"

# The guest must work on every host, not only where the i686 build needs it.
echo "== guest: a 32-bit program in the emulated guest (harness test)"
image_rc=0
wait "$image_pid" || image_rc=$?
cat "$build/guest-image.log"
[ "$image_rc" = 0 ] || { echo "the guest's image could not be built"; exit 1; }
"$root/tests/guest/harness_test.sh"

# The shipped target is i686. Some hosts cannot execute 32-bit Linux binaries
# at all and so have no 32-bit Wine; there its Wine tests run in the guest,
# under QEMU's software CPU. That is several times slower, so the soak test,
# which counts leaks over thousands of watch cycles in the same code on both
# builds, is left to the x86_64 run; every test that drives Windows runs.
if [ "$i686_guest" = 0 ] && qv_wine32_runs; then
  echo "== i686: all tests under 32-bit Wine on this host (win32 prefix)"
  "$root/scripts/with-wine.sh" win32 \
    ctest --test-dir "$build/i686" --output-on-failure --timeout 300
else
  if [ "$i686_guest" = 1 ]; then
    echo "== i686: Wine tests in the emulated guest (forced by --i686-guest), all but the soak test"
  else
    echo "== i686: this host cannot run 32-bit Wine; Wine tests in the emulated guest, all but the soak test"
  fi
  # ctest gets 40 minutes in the guest (about 15 are needed), QEMU 5 more.
  "$root/scripts/guest/in-guest.sh" 2400 "$root" "$build/i686" -- \
    "$root/scripts/with-wine.sh" win32 \
    ctest --test-dir "$build/i686" --output-on-failure --timeout 300 -LE soak
fi

echo "== x86_64: all tests under 64-bit Wine on this host (win64 prefix)"
"$root/scripts/with-wine.sh" win64 \
  ctest --test-dir "$build/x86_64" --output-on-failure --timeout 300
echo "All tests passed."
