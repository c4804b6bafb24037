#!/usr/bin/env bash
# Fails when PROGRAM.exe imports a DLL that is not Windows' own: the program must run from its
# folder alone, with no MinGW runtime (libstdc++, libgcc, winpthread) beside it.
set -euo pipefail
program=$1
allowed='^(kernel32|msvcrt|user32|shell32|advapi32|ntdll|bcrypt|ws2_32|ole32)\.dll$'
imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
[[ -n "$imports" ]] || { echo "no import table read from $program"; exit 1; }
status=0
while read -r dll; do
  if ! [[ "${dll,,}" =~ $allowed ]]; then
    echo "$program imports $dll, which is not part of Windows"
    status=1
  fi
done <<<"$imports"
exit $status
