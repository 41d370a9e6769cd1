#!/usr/bin/env bash
# Builds everything and runs every test: the pure core natively under ASan and
# UBSan, then the Windows builds under Wine with a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build}
jobs=${QV_JOBS:-$(nproc)}

. "$root/scripts/lib.sh"

"$root/scripts/setup.sh"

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

# The shipped target is i686. Some hosts cannot execute 32-bit Linux binaries
# at all and so have no 32-bit Wine; there the 64-bit build carries the Wine
# tests, which is why the code is kept word-size clean.
qv_pick_arch
other=""
if [ "$arch" = i686 ]; then
  other=x86_64
else
  echo "note: this host cannot run 32-bit Wine; the Wine tests run on the x86_64 build"
fi

echo "== $arch: all tests under Wine"
"$root/scripts/with-wine.sh" "$winearch" \
  ctest --test-dir "$build/$arch" --output-on-failure --timeout 300
if [ -n "$other" ]; then
  echo "== $other: unit tests under Wine"
  "$root/scripts/with-wine.sh" win64 \
    ctest --test-dir "$build/$other" --output-on-failure --timeout 120 -L unit
fi
echo "All tests passed."
