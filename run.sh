#!/usr/bin/env bash
# Sets up, builds (Release) and starts the configurator from its portable folder dist/Ordinor.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup-packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release
cmake --install build/release --prefix dist/Ordinor >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Built dist/Ordinor/ordinor, but there is no display to show it on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  exit 1
fi
exec dist/Ordinor/ordinor
