#!/usr/bin/env bash
# Builds the libraries that core, the platform layer, ordinor-cli and their tests need on Windows
# (pugixml, libcsv, libmodbus, googletest; nlohmann_json is header-only and copied from the host) with
# mingw-w64, from Debian's own source packages, into a prefix inside a cache folder outside the work
# tree. A prefix already built from the same source packages is reused.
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

. scripts/debian-sources.sh
# libmodbus talks to devices on the network: its sources are the host's exact version, security updates
# included. The others are Debian's newest.
modbus_version=$(dpkg-query -W -f='${Version}' libmodbus-dev)
if ! ls "$sources/libmodbus_${modbus_version#*:}.dsc" >/dev/null 2>&1; then
  fetch_debian_source "$sources" "libmodbus=$modbus_version"
fi
packages=(pugixml libcsv libmodbus googletest)
for package in "${packages[@]}"; do
  ls "$sources/${package}"_*.dsc >/dev/null 2>&1 || fetch_debian_source "$sources" "$package"
done

# The newest downloaded revision of each package is built. The stamp names exactly those, so a newer Debian
# revision, or a package added to or dropped from the list, rebuilds the prefix.
newest_dsc() {
  local dsc version best="" best_version=""
  for dsc in "$sources/$1"_*.dsc; do
    version=${dsc##*/"$1"_}
    version=${version%.dsc}
    if [ -z "$best" ] || dpkg --compare-versions "$version" gt "$best_version"; then
      best=$dsc
      best_version=$version
    fi
  done
  echo "$best"
}
stamp_text=$(for package in "${packages[@]}"; do basename "$(newest_dsc "$package")"; done | tr '\n' ' ')
stamp=$prefix/.built-from
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ]; then
  echo "$prefix"
  exit 0
fi

rm -rf "$prefix" "$cache/work"
mkdir -p "$prefix/include" "$prefix/lib" "$cache/work"
work=$cache/work
for package in "${packages[@]}"; do
  dsc=$(newest_dsc "$package")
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

# libmodbus: its four C files with the configuration its sources carry for Windows (winsock2, no
# getaddrinfo, no strlcpy), which autotools would only reproduce after an autoreconf.
modbus=$work/libmodbus
modbus_upstream=$(sed -n 's/^Version: \([0-9.]*\).*/\1/p' "$(newest_dsc libmodbus)")
IFS=. read -r modbus_major modbus_minor modbus_micro <<<"$modbus_upstream"
mkdir -p "$work/modbus-config" "$prefix/include/modbus"
cp "$modbus/src/win32/config.h.win32" "$work/modbus-config/config.h"
sed -e "s/@LIBMODBUS_VERSION_MAJOR@/$modbus_major/" -e "s/@LIBMODBUS_VERSION_MINOR@/$modbus_minor/" \
    -e "s/@LIBMODBUS_VERSION_MICRO@/$modbus_micro/" -e "s/@LIBMODBUS_VERSION@/$modbus_upstream/g" \
    "$modbus/src/modbus-version.h.in" >"$work/modbus-config/modbus-version.h"
modbus_objects=()
for unit in modbus modbus-data modbus-rtu modbus-tcp; do
  x86_64-w64-mingw32-gcc-posix -O2 -I"$work/modbus-config" -I"$modbus/src" -c "$modbus/src/$unit.c" \
    -o "$work/$unit.o"
  modbus_objects+=("$work/$unit.o")
done
x86_64-w64-mingw32-ar rcs "$prefix/lib/libmodbus.a" "${modbus_objects[@]}"
cp "$modbus"/src/modbus.h "$modbus"/src/modbus-tcp.h "$modbus"/src/modbus-rtu.h \
   "$work/modbus-config/modbus-version.h" "$prefix/include/modbus/"

# Header-only and the same on every system: the host's copy with its CMake package files.
cp -r /usr/include/nlohmann "$prefix/include/"
mkdir -p "$prefix/share/cmake"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

rm -rf "$work"
echo "$stamp_text" >"$stamp"
echo "$prefix"
