#!/usr/bin/env bash
# Fails when a Windows program file imports a DLL that is not part of Windows itself, that is one which
# would have to be shipped beside it (the C++ runtime, Qt, ...).
# Usage: scripts/windows/check-imports.sh PROGRAM.exe ...
set -euo pipefail
# The system DLLs the configurator may use: the C runtime and the Win32 API sets the mingw runtime,
# Qt's windows platform plugin and our platform layer call.
allowed='^(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|comdlg32|imm32|winmm|ws2_32|iphlpapi|winhttp|uxtheme|dwmapi|version|shlwapi|setupapi|netapi32|userenv|wtsapi32|d3d9|d3d11|d3d12|dxgi|dwrite|d2d1|dxguid|crypt32|bcrypt|secur32|authz|rpcrt4|comctl32|shcore|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'
status=0
for program in "$@"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  if [ -z "$imports" ]; then
    echo "$program: no import table found" >&2
    status=1
    continue
  fi
  foreign=$(grep -Ev "$allowed" <<<"$imports" || true)
  if [ -n "$foreign" ]; then
    echo "$program needs DLLs that Windows does not have:" $foreign >&2
    status=1
  else
    echo "$program imports only system DLLs:" $imports
  fi
done
exit $status
