#!/usr/bin/env bash
# Installs the Debian packages the configurator needs, only those that are missing.
# Usage: scripts/setup-packages.sh [--tests] [--windows]
#   --windows  adds what the Windows build needs: the mingw-w64 compilers, Wine with its fonts, the
#              tools that unpack Debian source packages and render the pictures, and a virtual display.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev qt6-qpa-plugins libpugixml-dev
          libcsv-dev libmodbus-dev nlohmann-json3-dev libcurl4-openssl-dev fonts-dejavu-core
          qt6-translations-l10n)
for option in "$@"; do
  case "$option" in
    --tests) packages+=(googletest libgtest-dev libbenchmark-dev) ;;
    --windows)
      packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 wine wine64 fonts-wine
                 dpkg-dev perl librsvg2-bin icoutils xvfb xauth xdotool x11-utils) ;;
    *) echo "Usage: $0 [--tests] [--windows]" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]} (run as root, or install them with sudo apt-get install)." >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
