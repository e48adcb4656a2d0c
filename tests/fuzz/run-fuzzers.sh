#!/usr/bin/env bash
# Configures the fuzz build (clang), builds every target and runs each for SECONDS (default 600) from
# its seed corpus, two at a time; then prints per target the executions and any finding.
# FUZZ_TARGETS="pargen dmx_csv" restricts the run to those targets.
set -euo pipefail

seconds=${1:-600}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$source_dir/build/fuzz}
corpus_root=${FUZZ_CORPUS_DIR:-/tmp/fuzz-corpus}
log_dir=${FUZZ_LOG_DIR:-/tmp/fuzz-logs}
targets=${FUZZ_TARGETS:-"settings_file language_file pargen dmx_defaults config_image cli_inspect dmx_csv
                         venue_csv ip_address version_check tab_block"}

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORDINOR_GUI=OFF -DORDINOR_BUILD_FUZZ=ON >/dev/null
cmake --build "$build_dir" --target fuzz_all
mkdir -p "$corpus_root" "$log_dir"

# Inputs large enough for a real file of each kind, small enough that one run stays quick.
max_len_of() {
    case $1 in
    ip_address | version_check) echo 256 ;;
    tab_block) echo 4096 ;;
    cli_inspect) echo 8192 ;;
    *) echo 16384 ;;
    esac
}

run_one() {
    local name=$1
    local corpus=$corpus_root/$name
    mkdir -p "$corpus"
    cp -n "$source_dir/tests/fixtures/fuzz/$name"/* "$corpus"/ 2>/dev/null || true
    "$build_dir/tests/fuzz/fuzz_$name" "$corpus" -max_total_time="$seconds" -print_final_stats=1 \
        -max_len="$(max_len_of "$name")" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$log_dir/$name-" >"$log_dir/$name.log" 2>&1 || true
}
export -f run_one max_len_of
export seconds source_dir build_dir corpus_root log_dir

# A pool of two: a target that stops early on a finding frees its slot for the next one.
printf '%s\n' $targets | xargs -P 2 -I{} bash -c 'run_one {}'

status=0
for name in $targets; do
    log=$log_dir/$name.log
    runs=$(grep -oP 'stat::number_of_executed_units:\s*\K\d+' "$log" || echo "?")
    speed=$(grep -oP 'stat::average_exec_per_sec:\s*\K\d+' "$log" || echo "?")
    files=$(find "$corpus_root/$name" -type f | wc -l)
    finding=$(grep -m1 -E 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer)|runtime error:|fuzz invariant broken' \
        "$log" || true)
    printf '%-14s executions %-10s exec/s %-7s corpus %-6s %s\n' "$name" "$runs" "$speed" "$files" \
        "${finding:-no finding}"
    if [ -n "$finding" ]; then
        status=1
        grep -oP 'Test unit written to \K\S+' "$log" | sed 's/^/               reproducer: /' || true
    fi
done
exit $status
