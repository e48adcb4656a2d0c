#!/usr/bin/env bash
# Adds the Ordinor configurator of this folder to the user's desktop menu, or removes it again.
# Usage: ./desktop-launcher.sh install | remove
set -euo pipefail

folder="$(cd "$(dirname "$0")" && pwd)"
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry="$applications/ordinor-configurator.desktop"

# Values of a desktop entry escape "\"; inside Exec the program's path is also quoted, which escapes
# '"', '`', '$' and "\" once more, and '%' stands for itself only when doubled.
escape_value() { printf '%s' "$1" | sed -e 's/\\/\\\\/g'; }
quote_exec() {
  local quoted
  quoted=$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g')
  escape_value "\"$quoted\""
}

case "${1:-}" in
  install)
    mkdir -p "$applications"
    {
      echo "[Desktop Entry]"
      echo "Type=Application"
      echo "Version=1.0"
      echo "Name=Ordinor configurator"
      echo "GenericName=DMX / Modbus TCP converter configurator"
      echo "Comment=Configure the QT812-V350 DMX / Modbus TCP Slave converter"
      echo "Exec=$(quote_exec "$folder/ordinor")"
      echo "Path=$(escape_value "$folder")"
      echo "Icon=$(escape_value "$folder/ordinor.svg")"
      echo "Terminal=false"
      echo "Categories=Utility;Electronics;"
    } > "$entry.tmp"
    mv "$entry.tmp" "$entry"
    command -v update-desktop-database >/dev/null && update-desktop-database "$applications" 2>/dev/null || true
    echo "Added $entry"
    ;;
  remove)
    rm -f "$entry"
    command -v update-desktop-database >/dev/null && update-desktop-database "$applications" 2>/dev/null || true
    echo "Removed $entry"
    ;;
  *)
    echo "Usage: $0 install | remove" >&2
    exit 2
    ;;
esac
