#!/usr/bin/env bash
# The program file copied alone into an empty folder starts, whatever the working folder, and makes that
# folder its own: MASTER, PROJECTS and LANGUAGE appear beside it. Our libraries are inside the file.
set -euo pipefail
program=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/ordinor"

if ldd "$folder/ordinor" | grep -E 'pugixml|ordinor'; then
  echo "FAIL: the program file needs one of our libraries beside it" >&2
  exit 1
fi

cd /
QT_QPA_PLATFORM=offscreen "$folder/ordinor" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do
  [ -d "$folder/MASTER" ] && [ -d "$folder/PROJECTS" ] && [ -d "$folder/LANGUAGE" ] && break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

for sub in MASTER PROJECTS LANGUAGE; do
  if [ ! -d "$folder/$sub" ]; then
    echo "FAIL: $sub was not created beside the program" >&2
    exit 1
  fi
done
echo "1 passed, 0 failed"
