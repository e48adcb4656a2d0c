#!/usr/bin/env bash
# The real ordinor-cli program file: it needs none of our libraries nor Qt beside it, compiles a project
# copied out of the source tree, and answers with the exit codes scripts rely on (0, 1, 2).
# Usage: cli_end_to_end.sh PROGRAM FIXTURES_FOLDER
set -uo pipefail
program=$1
fixtures=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
passed=0
failed=0

fail() {
  echo "FAIL: $*" >&2
  failed=$((failed + 1))
}

# expect CODE DESCRIPTION COMMAND...: runs the program with COMMAND..., its output kept in $folder/out.
expect() {
  local code=$1 description=$2
  shift 2
  "$program" "$@" >"$folder/out" 2>"$folder/err"
  local actual=$?
  if [ "$actual" -eq "$code" ]; then
    passed=$((passed + 1))
  else
    fail "$description: exit $actual, expected $code ($(head -c 300 "$folder/err"))"
  fi
}

if [ ! -x "$program" ]; then
  echo "FAIL: $program is not a program file" >&2
  exit 1
fi
if ldd "$program" | grep -E -i 'pugixml|ordinor|qt6|nlohmann'; then
  fail "the program file needs one of our libraries or Qt beside it"
fi

cp -r "$fixtures/good" "$folder/project"
mkdir "$folder/project/bin"
cd /

expect 0 "compile" compile "$folder/project"
size=$(stat -c %s "$folder/project/bin/bank.bin" 2>/dev/null || echo 0)
[ "$size" -eq 2560 ] || fail "bank.bin is $size bytes, not 2560"

expect 0 "inspect" inspect "$folder/project/bin/bank.bin"
grep -q '^Slave IP: *10\.1\.2\.3$' "$folder/out" || fail "inspect does not show the project's address"
expect 0 "inspect --json" inspect --json "$folder/project/bin/bank.bin"
grep -q '"checksum_ok": true' "$folder/out" || fail "inspect --json does not report a good checksum"

expect 0 "check of a good project" check "$folder/project"
expect 1 "check of a project with bad values" check "$fixtures/bad"
expect 0 "strings" strings "$fixtures/two_entries.lng"
expect 1 "inspect of a file that is no image" inspect "$fixtures/two_entries.lng"
expect 2 "no arguments"
expect 2 "an unknown command" frobnicate
expect 0 "help" compile --help
[ -s "$folder/out" ] || fail "help printed nothing on standard output"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
