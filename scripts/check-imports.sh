#!/usr/bin/env bash
# Fails when a built executable needs a DLL that Windows itself does not ship:
# the product and its test programs are linked statically.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
dir=$1
status=0
while IFS= read -r exe; do
  while IFS= read -r dll; do
    if ! printf '%s\n' "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$QV_SYSTEM_DLLS"; then
      echo "error: $(basename "$exe") imports $dll" >&2
      status=1
    fi
  done < <(qv_dll_imports "$exe")
done < <(find "$dir" -maxdepth 2 -name '*.exe' -not -path '*/CMakeFiles/*')
exit $status
