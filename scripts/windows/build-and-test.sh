#!/usr/bin/env bash
# The configurator for 64-bit Windows, made on this Debian machine: installs what is missing, builds the
# libraries and a static Qt once (kept in a cache outside the work tree), cross-builds the programs and
# their tests, runs the tests under Wine, checks that the programs need no DLL beside them, packs the
# portable zip into dist/ and starts the packed program under Wine for a smoke test.
# Usage: scripts/windows/build-and-test.sh   (./test.sh --windows runs it)
# Environment: ORDINOR_CACHE, ORDINOR_WINDOWS_CACHE (the caches), BUILD_DIR (default build/windows).
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
build=${BUILD_DIR:-build/windows}
started=$SECONDS

step() {
  echo "== $* ($((SECONDS - started)) s)"
}

step "Packages"
scripts/setup-packages.sh --windows

step "Libraries for Windows"
deps=$(scripts/windows-deps.sh)
step "Static Qt for Windows"
qt=$(scripts/windows/build-qt.sh)

step "Building in $build"
# The images of the Windows ordinor-cli are compared byte for byte with those of the Linux one, when
# ./test.sh has built it.
host_cli=$repo/build/test/src/cli/ordinor-cli
[ -x "$host_cli" ] || host_cli=""
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DORDINOR_WINDOWS_PREFIX="$deps;$qt" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DORDINOR_BUILD_TESTS=ON -DORDINOR_WERROR=ON -DORDINOR_HOST_CLI="$host_cli" >/dev/null
cmake --build "$build"

step "Programs import only system DLLs"
scripts/windows/check-imports.sh "$build/src/app/ordinor.exe" "$build/src/cli/ordinor-cli.exe"

step "Tests under Wine"
# The window tests draw with the windows platform on a virtual display of 1280 x 1024, the screen their
# scaling cases are made for.
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

step "Packing"
rm -f "$build"/Ordinor-*-windows-*.zip
(cd "$build" && cpack >/dev/null)
mkdir -p dist
zip=$(ls "$build"/Ordinor-*-windows-*.zip)
cp "$zip" dist/
zip=dist/$(basename "$zip")

step "Smoke test of the packed program"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$repo/$zip")
tests/windows/smoke-test.sh "$unpacked/$(basename "$zip" .zip)" "$build/main-window.png"

step "Done: $zip, $(du -k "$zip" | cut -f1) KiB"
