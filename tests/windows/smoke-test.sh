#!/usr/bin/env bash
# The Windows program under Wine on a virtual display: waits for the main window, creates a project
# through Step 1, closes the program with its Close button and checks what it left: the project folder
# and the settings file naming the project.
# Usage: tests/windows/smoke-test.sh PROGRAM_FOLDER [SCREENSHOT.png]
#   PROGRAM_FOLDER is the unpacked portable folder; the test works on a copy of it. A Linux program
#   folder (ordinor instead of ordinor.exe) is run the same way without Wine, for comparison.
#   SCREENSHOT.png, when given and ImageMagick's `import` is there, receives a picture of the main window.
set -euo pipefail

# The main window's client area and the places of two buttons in it, from UOrdinoreFirmWare.ui.
client_width=694
client_height=396
new_button=(165 130)
close_button=(657 33)
project=Smoke

fail() {
  echo "smoke test: $*" >&2
  exit 1
}

wait_for_window() { # name pattern, seconds; prints the window id
  local pattern=$1 seconds=$2 id
  for ((i = 0; i < seconds * 2; ++i)); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.5
  done
  return 1
}

# Clicks at a point of the main window's client area. Whether the X window holds Wine's own frame or
# only the client area, the frame's share is what the X window has beyond the client size.
click_in_client() { # window id, x, y
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
  local border=$(((WIDTH - client_width) / 2))
  local top=$((HEIGHT - client_height - border))
  xdotool mousemove --window "$1" $((border + $2)) $((top + $3)) click 1
}

inside() { # work folder
  local work=$1 wine program=$1/Ordinor
  local -a start
  if [ -f "$program/ordinor.exe" ]; then
    start_wine "$work"
    # Wine hands the environment on: an offscreen platform set for the Linux tests would be asked for.
    start=(env -u QT_QPA_PLATFORM "$wine" "$program/ordinor.exe")
  else
    start=(env QT_QPA_PLATFORM=xcb "$program/ordinor")
  fi
  "${start[@]}" >"$work/ordinor.log" 2>&1 &
  run_steps "$program" $!
}

start_wine() { # work folder; sets wine
  local work=$1
  export WINEPREFIX=$work/prefix WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # The 64-bit loader directly: Debian's `wine` wrapper complains about a missing 32-bit Wine.
  wine=/usr/lib/wine/wine64
  [ -x "$wine" ] || wine=$(command -v wine64 || command -v wine) || fail "Wine is not installed"
  "$wine" wineboot --init >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
  # Wine's own fonts (Tahoma among them) are not in a new prefix's Fonts folder; without them Qt finds
  # no font to draw the texts with.
  [ -d "$WINEPREFIX/drive_c/windows/Fonts" ] || fail "Wine made no prefix in $WINEPREFIX"
  ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
}

run_steps() { # program folder, process id
  local program=$1 pid=$2
  local main
  main=$(wait_for_window "Configurator QT812" 180) || fail "no main window after 3 minutes"
  echo "Main window shown."
  sleep 2
  if [ -n "${screenshot:-}" ] && command -v import >/dev/null; then
    import -window "$main" "$screenshot" || true
  fi

  click_in_client "$main" "${new_button[@]}"
  local dialog
  dialog=$(wait_for_window "Create New Configuration" 60) || fail "Step 1 opened no New Configuration window"
  xdotool windowfocus "$dialog" 2>/dev/null || true
  sleep 1
  xdotool type --delay 80 "$project"
  xdotool key Return
  for ((i = 0; i < 60; ++i)); do
    xdotool search --onlyvisible --name "Create New Configuration" >/dev/null 2>&1 || break
    sleep 0.5
  done
  [ -d "$program/PROJECTS/$project" ] || fail "no project folder PROJECTS/$project after Step 1"
  echo "Project $project created."

  click_in_client "$main" "${close_button[@]}"
  for ((i = 0; i < 120; ++i)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    fail "the program did not end after its Close button"
  fi
  [ -z "${WINEPREFIX:-}" ] || wineserver -k 2>/dev/null || true

  local settings=$program/Ordinor.xml
  [ -f "$settings" ] || fail "no settings file Ordinor.xml in the program folder"
  grep -q "<projectname>$project</projectname>" "$settings" ||
    fail "the settings file does not name the project $project: $(cat "$settings")"
  echo "Settings file names the project."
}

if [ "${1:-}" = --inside ]; then
  screenshot=${3:-}
  inside "$2"
  exit 0
fi

[ $# -ge 1 ] && { [ -f "$1/ordinor.exe" ] || [ -f "$1/ordinor" ]; } ||
  fail "usage: $0 PROGRAM_FOLDER [SCREENSHOT.png] (a folder with ordinor.exe or ordinor)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$1" "$work/Ordinor"
screenshot=${2:+$(realpath -m "$2")}
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "$work" "$screenshot"
echo "Smoke test passed."
