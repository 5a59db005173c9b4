#!/usr/bin/env bash
# Measures the CPU share of the wallpaper's windows alone (the demo of
# bench_wallpaper_windows: one window per display, a clock repainted every
# second) on a private 1920x1080 X session with openbox, and with picom when
# asked.
#   bench/measure-windows-cpu.sh [seconds] [path to bench_wallpaper_windows] [--compositor]
set -euo pipefail
seconds=${1:-60}
demo=${2:-build/bench/bench_wallpaper_windows}
compositor=${3:-}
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
openbox --sm-disable >/dev/null 2>&1 & pids+=($!)
if [ "$compositor" = "--compositor" ]; then
    picom --backend xrender --config /dev/null >/dev/null 2>&1 & pids+=($!)
fi
sleep 1

export QT_QPA_PLATFORM=xcb HOME="$work/home"
mkdir -p "$HOME"
"$demo" --demo 2>"$work/demo.log" & demo_pid=$!
pids+=("$demo_pid")
sleep 5  # start-up is not what is measured

cpu_ticks() { awk '{print $14 + $15}' "/proc/$demo_pid/stat"; }
start=$(cpu_ticks)
sleep "$seconds"
end=$(cpu_ticks)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$demo_pid/status")
awk -v d=$((end - start)) -v t="$ticks" -v s="$seconds" -v rss="$rss" -v c="${compositor:-no compositor}" 'BEGIN {
    printf "wallpaper windows (%s) over %d s: %.2f s of CPU, %.3f %% of one core; resident memory %.1f MiB\n",
           c, s, d / t, 100 * d / t / s, rss / 1024 }'
