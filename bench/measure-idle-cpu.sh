#!/usr/bin/env bash
# Measures the CPU share of a running tesk over a stretch of time, in a
# private X session (Xvfb, openbox, trayer, its own session bus).
#   bench/measure-idle-cpu.sh [seconds] [path to tesk]
set -euo pipefail
seconds=${1:-60}
tesk=${2:-build/tesk}
ticks=$(getconf CLK_TCK)
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1920x1080x24 >"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
openbox --sm-disable >/dev/null 2>&1 & pids+=($!)
trayer --edge top --height 24 >/dev/null 2>&1 & pids+=($!)
sleep 1

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
mkdir -p "$HOME"
"$tesk" 2>"$work/tesk.log" & tesk_pid=$!
pids+=("$tesk_pid")
sleep 5  # start-up is not what is measured

cpu_ticks() { awk '{print $14 + $15}' "/proc/$tesk_pid/stat"; }
start=$(cpu_ticks)
sleep "$seconds"
end=$(cpu_ticks)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$tesk_pid/status")
awk -v d=$((end - start)) -v t="$ticks" -v s="$seconds" -v rss="$rss" 'BEGIN {
    printf "tesk over %d s: %.2f s of CPU, %.3f %% of one core; resident memory %.1f MiB\n",
           s, d / t, 100 * d / t / s, rss / 1024 }'
