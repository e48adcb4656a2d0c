#!/usr/bin/env bash
# How long `ordinor-cli scan` takes over a /24 where nothing answers: inside a network namespace of its
# own, whose route for 10.200.0.0/16 leads to loopback, where every echo request and connection attempt
# to those addresses is dropped unanswered. Needs root or unprivileged user namespaces.
# Usage: bench/silent_scan.sh [ORDINOR_CLI] [RUNS]
set -euo pipefail
program=${1:-build/test/src/cli/ordinor-cli}
runs=${2:-3}
[ -x "$program" ] || { echo "No program file at $program: build first (./test.sh)." >&2; exit 2; }
if [ "$(id -u)" -eq 0 ]; then unshare=(unshare -n); else unshare=(unshare -rn); fi

"${unshare[@]}" bash -s "$program" "$runs" <<'INNER'
set -euo pipefail
program=$1 runs=$2
ip link set lo up
ip route add 10.200.0.0/16 dev lo
for run in $(seq "$runs"); do
  start=$(date +%s%N)
  "$program" scan 10.200.7.0/24 >/dev/null 2>&1 && { echo "something answered: not a silent network" >&2; exit 1; }
  end=$(date +%s%N)
  echo "run $run: silent /24 scanned in $(( (end - start) / 1000000 )) ms (goal: under 5000 ms)"
done
INNER
