#!/usr/bin/env bash
# `cmake --install` lays out a working program folder, also under a path with a blank in it: the
# program, its companion, the languages with their flags, an empty MASTER, the example project, and the
# desktop launcher, which adds and removes a menu entry pointing at that folder.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$work/My Programs/Ordinor"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$folder" >/dev/null

for file in ordinor ordinor-cli desktop-launcher.sh; do
  [ -x "$folder/$file" ] || fail "$file is missing or not executable"
done
[ -f "$folder/ordinor.svg" ] || fail "the icon is missing"
[ -d "$folder/MASTER" ] && [ -z "$(ls -A "$folder/MASTER")" ] || fail "MASTER is not an empty folder"
for language in "$folder"/LANGUAGE/*.lng; do
  name=$(basename "$language" .lng)
  [ -f "$folder/LANGUAGE/$name.bmp" ] || fail "no flag for $name"
done
[ -f "$folder/LANGUAGE/DefaultFlag.bmp" ] || fail "no DefaultFlag.bmp"
# Qt's own texts for every shipped language but English.
[ "$(ls "$folder"/LANGUAGE/qt/qtbase_*.qm | wc -l)" = 7 ] || fail "Qt's translations are not in LANGUAGE/qt"
[ -d "$folder/PROJECTS/Example/bin" ] && [ -z "$(ls -A "$folder/PROJECTS/Example/bin")" ] \
  || fail "the example's bin folder is not there and empty"

# The example passes every check and compiles as Update Device would.
"$folder/ordinor-cli" check "$folder/PROJECTS/Example" >/dev/null || fail "the example project does not pass its checks"
"$folder/ordinor-cli" compile "$folder/PROJECTS/Example" >/dev/null
[ "$(stat -c %s "$folder/PROJECTS/Example/bin/bank.bin")" = 2560 ] || fail "the example does not compile"

export HOME="$work/home" XDG_DATA_HOME=
entry="$HOME/.local/share/applications/ordinor-configurator.desktop"
"$folder/desktop-launcher.sh" install >/dev/null
[ -f "$entry" ] || fail "no menu entry was written"
grep -qxF "Exec=\"$folder/ordinor\"" "$entry" || fail "the entry does not start this folder's program: $(grep Exec "$entry")"
grep -qxF "Icon=$folder/ordinor.svg" "$entry" || fail "the entry does not show this folder's icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the entry is not a valid desktop file"
fi
"$folder/desktop-launcher.sh" remove >/dev/null
[ ! -e "$entry" ] || fail "the menu entry was not removed"
set +e
"$folder/desktop-launcher.sh" >/dev/null 2>&1
[ $? -eq 2 ] || fail "wrong usage is not refused"
echo "install layout: ok"
