#!/bin/sh
# Tamsel.dll must load on a plain Windows system: it may import only DLLs
# that every Windows system has, never a mingw run-time DLL.
set -eu
dll=$1
imports=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "no imports read from $dll" >&2; exit 1; }
status=0
for name in $imports; do
    case $(echo "$name" | tr 'A-Z' 'a-z') in
        kernel32.dll | msvcrt.dll | ntdll.dll | advapi32.dll | user32.dll | api-ms-win-*) echo "ok: $name" ;;
        *) echo "not a Windows system DLL: $name" >&2; status=1 ;;
    esac
done
exit $status
