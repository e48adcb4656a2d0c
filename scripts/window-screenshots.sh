#!/usr/bin/env bash
# Saves a picture of every window in each shipped language, as the window-text test sees them:
# docs/screenshots/<language>/<window>.png at 100 %, <language>-200/ at 200 % scaling on a 1280 x 1024
# screen, and <language>-dark/ on a dark desktop palette. The test also checks that no text is cut, and
# the script fails when one is (the pictures are written all the same, to look at).
# Usage: scripts/window-screenshots.sh [LANGUAGE ...]   (no language: all of them)
# Environment: BUILD_DIR (default build/test), SCREENSHOT_DIR (default docs/screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BUILD_DIR:-build/test}"
out_dir="${SCREENSHOT_DIR:-docs/screenshots}"

# Each language is one data row of the test; naming rows runs only those.
rows=()
for language in "$@"; do
  if [ ! -f "data/LANGUAGE/$language.lng" ]; then
    echo "No language file data/LANGUAGE/$language.lng" >&2
    exit 2
  fi
  rows+=("everyWindowShowsItsTextsWhole:$language")
done

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDINOR_BUILD_TESTS=ON \
        -DORDINOR_WERROR=ON >/dev/null
fi
cmake --build "$build_dir" --target TestNoClippedText

mkdir -p "$out_dir"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
export ORDINOR_SCREENSHOT_DIR="$(cd "$out_dir" && pwd)"
screen_1280="offscreen:configfile=$PWD/tests/gui/screen-1280x1024.json"
status=0
for variant in "QT_QPA_PLATFORM=offscreen" \
               "QT_QPA_PLATFORM=$screen_1280 QT_SCALE_FACTOR=2" \
               "QT_QPA_PLATFORM=offscreen ORDINOR_TEST_PALETTE=dark"; do
  # shellcheck disable=SC2086 # the variant is a list of assignments
  env $variant "$build_dir/tests/TestNoClippedText" "${rows[@]}" || status=1
done
echo "Pictures in $out_dir/"
exit $status
