#!/usr/bin/env bash
# CPU share of a running tesk while the pointer moves continuously and keys are
# typed (xdotool), beside its share while nothing happens, in one run.
#   bench/measure-input-cpu.sh [seconds] [path to tesk]
set -euo pipefail
seconds=${1:-60}
tesk=${2:-build/tesk}
source "$(dirname "$0")/session.sh"
start_session
start_tesk "$tesk"
sleep 5

start=$(cpu_ticks "$tesk_pid")
sleep "$seconds"
idle=$(share "$start" "$(cpu_ticks "$tesk_pid")" "$seconds")

# A hand that never rests: a small circle of pointer moves and a typed line,
# over and over, into the root window (nothing listens to the keys).
(
    end=$((SECONDS + seconds))
    while [ $SECONDS -lt $end ]; do
        for _ in $(seq 20); do xdotool mousemove_relative -- 7 3 mousemove_relative -- -3 7 \
            mousemove_relative -- -7 -3 mousemove_relative -- 3 -7; done
        xdotool type --delay 40 "the quick brown fox "
    done
) &
driver=$!
session_pids+=("$driver")
start=$(cpu_ticks "$tesk_pid")
wait "$driver"
busy=$(share "$start" "$(cpu_ticks "$tesk_pid")" "$seconds")

keys=$(DISPLAY=$DISPLAY "$tesk" snapshot --json 2>/dev/null | python3 -c 'import json,sys; r=json.load(sys.stdin)["rhythm"]; print(r["totalKeystrokes"], round(r["mouseDistanceMeters"], 2))')
echo "tesk idle: ${idle} % of one core; typing and moving: ${busy} % (keys and metres counted: ${keys})"
