#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build folder's own, quietly.
# Usage: wine-run.sh WINEPREFIX PROGRAM.exe ARGUMENTS...
# The first run creates the prefix (wineboot takes a while); parallel test runs wait for it under a lock.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=-all
# No desktop integration, no Mono or Gecko installers: the tests need none of them.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=${ORDINOR_WINE:-}
if [ -z "$wine" ]; then
  # The 64-bit loader directly: Debian's `wine` wrapper complains about a missing 32-bit Wine.
  for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
      wine=$candidate
      break
    fi
  done
fi
[ -n "$wine" ] || { echo "wine-run.sh: Wine is not installed" >&2; exit 127; }
mkdir -p "$(dirname "$WINEPREFIX")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot --init >/dev/null 2>&1 || true
      "$(dirname "$wine")/wineserver" -w 2>/dev/null || wineserver -w 2>/dev/null || true
      # Wine's own fonts (Tahoma among them) are not in a new prefix's Fonts folder; without them the
      # window tests would find no font to draw with.
      ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"
