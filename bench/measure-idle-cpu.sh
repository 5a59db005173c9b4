#!/usr/bin/env bash
# CPU of a running tesk over a stretch of time in a private X session, from
# the threads' schedstat, and how often its main thread wakes. With a second
# binary, both are measured in turn in the same session.
#   bench/measure-idle-cpu.sh [seconds] [path to tesk] [path to another tesk]
set -euo pipefail
seconds=${1:-60}
source "$(dirname "$0")/session.sh"
start_session

measure() {
    rm -rf "$HOME" && mkdir -p "$HOME"
    start_tesk "$1"
    sleep 5  # start-up is not what is measured
    local cpu0 wakes0 cpu1 wakes1
    cpu0=$(cpu_ns "$tesk_pid") wakes0=$(wakes "$tesk_pid")
    sleep "$seconds"
    cpu1=$(cpu_ns "$tesk_pid") wakes1=$(wakes "$tesk_pid")
    awk -v c=$((cpu1 - cpu0)) -v w=$((wakes1 - wakes0)) -v s="$seconds" -v t="$1" \
        -v r="$(rss_mib "$tesk_pid")" 'BEGIN {
        printf "%s over %d s: %.2f ms CPU a second (%.3f %% of one core), main thread woken %.2f times a second; resident %s MiB\n",
            t, s, c / 1e6 / s, c / 1e7 / s, w / s, r }'
    kill "$tesk_pid"
    wait "$tesk_pid" 2>/dev/null || true
}

for tesk in "${2:-build/tesk}" ${3:+"$3"}; do measure "$tesk"; done
