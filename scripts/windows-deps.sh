#!/usr/bin/env bash
# Builds the libraries that core, ordinor-cli and their tests need on Windows (pugixml, libcsv,
# googletest; nlohmann_json is header-only and copied from the host) with mingw-w64, from Debian's own
# source packages, into a prefix inside a cache folder outside the work tree. A prefix already built from
# the same source packages is reused.
# Usage: scripts/windows-deps.sh [CACHE]   (CACHE defaults to $ORDINOR_WINDOWS_CACHE or
#        /var/cache/ordinor-windows). Prints the prefix to pass as -DORDINOR_WINDOWS_PREFIX=... .
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
cache=${1:-${ORDINOR_WINDOWS_CACHE:-/var/cache/ordinor-windows}}
sources=$cache/src
prefix=$cache/mingw-deps
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
mkdir -p "$sources"

# Source packages downloaded earlier (here or by the lead's cache) are used as they are.
packages=(pugixml libcsv googletest)
for package in "${packages[@]}"; do
  if ! ls "$sources/${package}"_*.dsc >/dev/null 2>&1; then
    if ls /var/cache/ordinor-src/"${package}"_* >/dev/null 2>&1; then
      cp /var/cache/ordinor-src/"${package}"_* "$sources/"
    else
      (cd "$sources" && apt-get source --download-only "$package" >&2)
    fi
  fi
done

# The stamp names the exact source packages, so a newer Debian revision rebuilds the prefix.
stamp_text=$(cd "$sources" && ls ./*.dsc | sort | tr '\n' ' ')
stamp=$prefix/.built-from
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ]; then
  echo "$prefix"
  exit 0
fi

rm -rf "$prefix" "$cache/work"
mkdir -p "$prefix/include" "$prefix/lib" "$cache/work"
work=$cache/work
for package in "${packages[@]}"; do
  dsc=$(ls "$sources/${package}"_*.dsc | sort | tail -n 1)
  # Debian's patches are applied, as for the host's own libraries.
  dpkg-source --no-check -x "$dsc" "$work/$package" >/dev/null
done

cmake_build() { # source folder, build folder, extra options...
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$build" -j 2 >/dev/null
  cmake --install "$build" >/dev/null
}

cmake_build "$work/pugixml" "$work/pugixml-build" -DPUGIXML_BUILD_TESTS=OFF
cmake_build "$work/googletest" "$work/googletest-build" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON

# libcsv is one C file; its autotools build would need a host triplet dance for nothing.
x86_64-w64-mingw32-gcc-posix -O2 -c "$work/libcsv/libcsv.c" -o "$work/libcsv.o"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libcsv.a" "$work/libcsv.o"
cp "$work/libcsv/csv.h" "$prefix/include/"

# Header-only and the same on every system: the host's copy with its CMake package files.
cp -r /usr/include/nlohmann "$prefix/include/"
mkdir -p "$prefix/share/cmake"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

rm -rf "$work"
echo "$stamp_text" >"$stamp"
echo "$prefix"
