#!/usr/bin/env bash
# Measures the CPU share of the wallpaper's windows alone (the demo of
# bench_wallpaper_windows: one window per display, a clock repainted every
# second) on a private 1920x1080 X session, and with picom when asked.
#   bench/measure-windows-cpu.sh [seconds] [path to bench_wallpaper_windows] [--compositor]
set -euo pipefail
seconds=${1:-60}
demo=${2:-build/bench/bench_wallpaper_windows}
compositor=${3:-}
source "$(dirname "$0")/session.sh"
start_session
[ "$compositor" = "--compositor" ] && start_compositor
export QT_QPA_PLATFORM=xcb
"$demo" --demo 2>"$session_work/demo.log" &
demo_pid=$!
session_pids+=("$demo_pid")
sleep 5  # start-up is not what is measured

start=$(cpu_ticks "$demo_pid")
sleep "$seconds"
end=$(cpu_ticks "$demo_pid")
echo "wallpaper windows (${compositor:-no compositor}) over ${seconds} s: $(share "$start" "$end" "$seconds") % of one core; resident $(rss_mib "$demo_pid") MiB"
