#!/usr/bin/env bash
# Builds a static Qt for 64-bit Windows from Debian's own qt6-base source package, the same version as the
# host Qt whose tools (moc, rcc, uic) the cross-build uses. The result lives outside the work tree and is
# reused by every later build: a finished build leaves a stamp file; without it the build starts over.
# Usage: scripts/windows/build-qt.sh   (prints the Qt prefix on standard output, all else on standard error)
# Environment: ORDINOR_CACHE (default /var/cache/ordinor), ORDINOR_JOBS (default: number of cores).
set -euo pipefail
exec 3>&1 1>&2
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
cache=${ORDINOR_CACHE:-/var/cache/ordinor}
jobs=${ORDINOR_JOBS:-$(nproc)}

# The host Qt's Debian version, e.g. 6.4.2+dfsg-10; the sources must be exactly that.
deb_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
qt_version=${deb_version%%+*}
qt_version=${qt_version%%-*}
prefix="$cache/qt-$qt_version-mingw-static"

# Only what the configurator and its window tests use: Core, Gui, Widgets, Test and the windows platform
# plugin. tabletevent is off because Debian's sources lack the wintab headers; direct2d stays at its
# default since without it the windows platform plugin has no font database. The bundled zlib and friends
# are used so that nothing needs a DLL beside the program.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++
  -DBUILD_SHARED_LIBS=OFF
  -DFEATURE_static_runtime=ON
  -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=ON
  -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF
  -DFEATURE_zstd=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_jpeg=OFF
)
# The stamp names the sources and the options: a Qt built from others is built again.
stamp="$prefix/.ordinor-built-with"
stamp_text="$deb_version ${options[*]}"
# A second build started meanwhile (another work tree, CI) waits for the first and then reuses its Qt.
mkdir -p "$cache"
exec 9>"$cache/.qt-build.lock"
flock 9
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ]; then
  echo "$prefix" >&3
  exit 0
fi

src_dir="$cache/src"
mkdir -p "$src_dir"
dsc="$src_dir/qt6-base_${deb_version#*:}.dsc"
if [ ! -f "$dsc" ]; then
  . "$repo/scripts/debian-sources.sh"
  fetch_debian_source "$src_dir" "qt6-base=$deb_version"
fi

# Unpacked with Debian's patches applied (their security fixes included), in a fresh folder each time.
work="$cache/work-qt-$qt_version"
rm -rf "$work"
mkdir -p "$work"
dpkg-source --no-check -x "$dsc" "$work/src" >/dev/null

cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  "${options[@]}"
cmake --build "$work/build" -j "$jobs"
rm -rf "$prefix"
cmake --install "$work/build" >/dev/null
echo "$stamp_text" >"$stamp"
rm -rf "$work"
echo "$prefix" >&3
