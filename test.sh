#!/usr/bin/env bash
# Sets up, builds with the tests and benchmarks, and runs every test (windows offscreen).
# Usage: ./test.sh [--sanitize | --windows]
#   --sanitize  builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer in build/sanitize
#               (no benchmarks) and runs them there; any report fails the run.
#   --windows   cross-builds for 64-bit Windows in build/windows, runs the tests under Wine and packs
#               dist/Ordinor-<version>-windows-x86_64.zip (scripts/windows/build-and-test.sh).
set -euo pipefail
cd "$(dirname "$0")"

mode=plain
case "${1:-}" in
  "") ;;
  --sanitize) mode=sanitize ;;
  --windows) exec scripts/windows/build-and-test.sh ;;
  *) echo "Usage: $0 [--sanitize | --windows]" >&2; exit 2 ;;
esac

scripts/setup-packages.sh --tests
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"

if [ "$mode" = plain ]; then
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DORDINOR_BUILD_TESTS=ON -DORDINOR_BUILD_BENCH=ON -DORDINOR_WERROR=ON >/dev/null
  cmake --build build/test
  ctest --test-dir build/test --output-on-failure -j "$(nproc)"
  exit 0
fi

# The options are exported before the build too: test discovery runs the test programs then.
sanitizer_dir="$PWD/tests/sanitizer"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export LSAN_OPTIONS="suppressions=$sanitizer_dir/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$sanitizer_dir/ubsan.supp"
# -O1 keeps the build and the run quick while leaving the stacks readable.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
      -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
      -DORDINOR_BUILD_TESTS=ON -DORDINOR_BUILD_BENCH=OFF -DORDINOR_SANITIZE=ON -DORDINOR_WERROR=ON >/dev/null
cmake --build build/sanitize
ctest --test-dir build/sanitize --output-on-failure -j "$(nproc)"
