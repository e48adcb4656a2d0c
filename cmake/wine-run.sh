#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build folder's own, quietly.
# Usage: wine-run.sh WINEPREFIX PROGRAM.exe ARGUMENTS...
# The first run makes the prefix (wineboot takes a while); parallel test runs wait for it under a lock.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=-all
# No desktop integration, no Mono or Gecko installers: the tests need none of them.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine hands no QT_* variable on to a Windows program (they would describe the host's Qt); the window
# tests' program takes them from ORDINOR_HOST_QT_* instead.
for name in $(compgen -e); do
  case "$name" in
    QT_*) export "ORDINOR_HOST_$name=${!name}" ;;
  esac
done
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
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=$(command -v wineserver || echo wineserver)
mkdir -p "$(dirname "$WINEPREFIX")"
ready=$WINEPREFIX/.ordinor-prefix-ready
if [ ! -f "$ready" ]; then
  (
    flock 9
    if [ ! -f "$ready" ]; then
      "$wine" wineboot --init >/dev/null 2>&1 || true
      "$server" -w 2>/dev/null || true
      # Wine's own fonts (Tahoma among them) are not in a new prefix's Fonts folder; without them the
      # window tests would find no font to draw with.
      ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
      # The windows open on a desktop of Wine's own, 1280 x 1024 (the screen the window tests are made
      # for): on a display without a window manager Wine would wait 2 s for every window it hides.
      "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 || true
      "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1 || true
      "$server" -w 2>/dev/null || true
      touch "$ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"
