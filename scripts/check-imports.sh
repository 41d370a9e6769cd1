#!/usr/bin/env bash
# Fails when a built executable needs a DLL that Windows itself does not ship:
# the product and its test programs are linked statically.
set -euo pipefail
dir=$1
allowed='^(kernel32|user32|gdi32|shell32|comctl32|comdlg32|advapi32|msvcrt|ole32|oleaut32|shlwapi|uxtheme|version|psapi|ws2_32|ntdll)\.dll$'
status=0
while IFS= read -r exe; do
  while IFS= read -r dll; do
    if ! printf '%s\n' "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$allowed"; then
      echo "error: $(basename "$exe") imports $dll" >&2
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
done < <(find "$dir" -maxdepth 2 -name '*.exe' -not -path '*/CMakeFiles/*')
exit $status
