#!/usr/bin/env bash
# Compiler launcher of the 32-bit Windows build (see warnings.cmake): clang
# parses the source with the compile's own arguments and fails on a cast
# between calling conventions; then the real compiler runs.
#   callconv-check.sh CLANG [CLANG OPTIONS...] -- COMPILER [ARGUMENTS...]
set -euo pipefail
check=()
while [ "$1" != "--" ]; do
  check+=("$1")
  shift
done
shift
compiler=$1
shift
# After the compile's own arguments, so its warning options (-Werror among
# them) cannot widen the check to clang's other warnings.
"${check[@]}" "$@" -fsyntax-only -Qunused-arguments -Wno-everything \
  -Werror=cast-calling-convention
exec "$compiler" "$@"
