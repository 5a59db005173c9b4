#!/usr/bin/env bash
# CPU share of tesk with its default widgets beside conky (conky-std) drawing a
# comparable set (time, date, CPU, memory, disk, network, uptime, battery) in
# its own window every 3 s, each alone in the same kind of session, in one run.
#   bench/measure-vs-conky.sh [seconds] [path to tesk]
set -euo pipefail
seconds=${1:-60}
tesk=${2:-build/tesk}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
start_session

start_tesk "$tesk"
sleep 5
start=$(cpu_ns "$tesk_pid")
sleep "$seconds"
tesk_share=$(ns_share "$start" "$(cpu_ns "$tesk_pid")" "$seconds")
tesk_rss=$(rss_mib "$tesk_pid")
kill "$tesk_pid"; wait "$tesk_pid" 2>/dev/null || true

cat >"$session_work/conky.conf" <<'CONF'
conky.config = {
    out_to_x = true, own_window = true, own_window_type = 'desktop',
    double_buffer = true, update_interval = 3, use_xft = true,
    font = 'DejaVu Sans:size=12', alignment = 'top_left',
    minimum_width = 600, minimum_height = 400,
};
conky.text = [[
${time %H:%M} ${time %A, %B %d}
CPU ${cpu}% ${cpubar}
Memory ${mem} of ${memmax} ${membar}
Disk ${fs_free /} free of ${fs_size /}
Network up ${upspeed eth0} down ${downspeed eth0}
Uptime ${uptime}
Battery ${battery_percent}%
]]
CONF
conky -c "$session_work/conky.conf" >/dev/null 2>&1 &
conky_pid=$!
session_pids+=("$conky_pid")
sleep 5
start=$(cpu_ns "$conky_pid")
sleep "$seconds"
conky_share=$(ns_share "$start" "$(cpu_ns "$conky_pid")" "$seconds")
conky_rss=$(rss_mib "$conky_pid")
echo "over ${seconds} s at 1920x1080: tesk ${tesk_share} % of one core (${tesk_rss} MiB); conky ${conky_share} % (${conky_rss} MiB)"
