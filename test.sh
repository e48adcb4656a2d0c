#!/usr/bin/env bash
# Sets up, builds with the tests and benchmarks, and runs every test (windows offscreen).
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup-packages.sh --tests
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DORDINOR_BUILD_TESTS=ON -DORDINOR_BUILD_BENCH=ON -DORDINOR_WERROR=ON >/dev/null
cmake --build build/test
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
