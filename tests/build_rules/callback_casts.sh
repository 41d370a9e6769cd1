#!/usr/bin/env bash
# The 32-bit Windows build's rules on callbacks, tried on small files: one
# passed as declared compiles; a cast to another calling convention or to
# another signature does not, and the compiler says which rule it broke.
#   callback_casts.sh SOURCE_ROOT WORK_DIR
set -euo pipefail
root=$1
work=$2

if ! command -v i686-w64-mingw32-g++-posix >/dev/null; then
  echo "skipped: no i686 cross compiler"
  exit 77
fi
cmake -S "$root/tests/build_rules/callbacks" -B "$work" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null

failures=0
# expect TARGET DIAGNOSTIC: the target must fail with DIAGNOSTIC in its output,
# or build when DIAGNOSTIC is empty.
expect() {
  local output rc=0
  output=$(cmake --build "$work" --target "$1" 2>&1) || rc=$?
  if [ -z "$2" ] && [ $rc -ne 0 ]; then
    echo "FAIL: $1 should build:"; echo "$output"; failures=$((failures + 1))
  elif [ -n "$2" ] && { [ $rc -eq 0 ] || ! grep -q -- "$2" <<<"$output"; }; then
    echo "FAIL: $1 should be refused with $2:"; echo "$output"; failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}
expect passed_as_declared ""
expect cast_to_another_convention "Werror,-Wcast-calling-convention"
expect cast_to_another_signature "Werror=cast-function-type"
exit $((failures > 0))
