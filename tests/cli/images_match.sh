#!/usr/bin/env bash
# ordinor-cli.exe under Wine compiles the same projects into the same bytes as ordinor-cli on Linux, and
# fails where it fails; a project folder named with letters outside ASCII compiles too.
# Usage: images_match.sh LINUX_CLI WINDOWS_CLI WINE_RUN WINEPREFIX FIXTURES EXAMPLE_PROJECT
set -uo pipefail
linux_cli=$1
windows_cli=$2
wine_run=$3
wineprefix=$4
fixtures=$5
example=$6
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
failed=0
compared=0

fail() {
  echo "FAIL: $*" >&2
  failed=$((failed + 1))
}

# Each project is copied twice, so that neither program sees the other's bank.bin.
add_project() { # name, then the files to copy into it
  local name=$1
  shift
  for side in linux windows; do
    mkdir -p "$folder/$side/$name/bin"
    cp "$@" "$folder/$side/$name/"
  done
}

copy_folder_files() { # name, folder
  local files=()
  for file in "$2"/ParGen.xml "$2"/DMX_Default_Values.xml; do
    [ -f "$file" ] && files+=("$file")
  done
  [ ${#files[@]} -gt 0 ] && add_project "$1" "${files[@]}"
}

copy_folder_files Example "$example"
copy_folder_files Bühne "$example"
for project in "$fixtures"/cli/*/; do
  copy_folder_files "cli-$(basename "$project")" "$project"
done
add_project pargen-typed "$fixtures/ParGen/typed.xml"
mv "$folder/linux/pargen-typed/typed.xml" "$folder/linux/pargen-typed/ParGen.xml"
mv "$folder/windows/pargen-typed/typed.xml" "$folder/windows/pargen-typed/ParGen.xml"
add_project typed-three-rows "$fixtures/ParGen/typed.xml" "$fixtures/DmxDefaults/three_rows.xml"
for side in linux windows; do
  mv "$folder/$side/typed-three-rows/typed.xml" "$folder/$side/typed-three-rows/ParGen.xml"
  mv "$folder/$side/typed-three-rows/three_rows.xml" "$folder/$side/typed-three-rows/DMX_Default_Values.xml"
done
add_project dmx-only "$fixtures/DmxDefaults/three_rows.xml"
mv "$folder/linux/dmx-only/three_rows.xml" "$folder/linux/dmx-only/DMX_Default_Values.xml"
mv "$folder/windows/dmx-only/three_rows.xml" "$folder/windows/dmx-only/DMX_Default_Values.xml"
add_project empty

cd "$folder/linux"
for project in */; do
  name=${project%/}
  "$linux_cli" compile "$folder/linux/$name" >/dev/null 2>&1
  linux_code=$?
  # The Windows program gets the project's folder relative to its working folder: the name travels
  # through the UTF-16 command line, and no Unix path has to be mapped to a Windows drive.
  (cd "$folder/windows" && "$wine_run" "$wineprefix" "$windows_cli" compile "$name" >"$folder/out" 2>&1)
  windows_code=$?
  if [ "$linux_code" -ne "$windows_code" ]; then
    fail "$name: exit $windows_code under Wine, $linux_code on Linux ($(head -c 300 "$folder/out"))"
    continue
  fi
  [ "$linux_code" -eq 0 ] || continue
  if ! cmp -s "$folder/linux/$name/bin/bank.bin" "$folder/windows/$name/bin/bank.bin"; then
    fail "$name: bin/bank.bin differs between Wine and Linux"
    continue
  fi
  compared=$((compared + 1))
done

# The example project and the one named with letters outside ASCII must have been compiled, not skipped.
for name in Example Bühne; do
  [ -s "$folder/windows/$name/bin/bank.bin" ] || fail "$name: no bin/bank.bin under Wine"
done
echo "$compared images identical"
[ "$failed" -eq 0 ]
