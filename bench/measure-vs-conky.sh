#!/usr/bin/env bash
# CPU share of tesk with its default widgets (pet off) beside conky (conky-std)
# drawing a comparable set (time, date, CPU, memory, disk, network, uptime,
# battery) in its own window every 3 s. Both run at the same time in one
# private X session at 1920x1080; CPU comes from the threads' schedstat. Each
# round starts both afresh; tesk's threads are listed so a regression shows
# where it lies.
#   bench/measure-vs-conky.sh [seconds] [rounds] [path to tesk]
set -euo pipefail
seconds=${1:-120}
rounds=${2:-3}
tesk=${3:-build/tesk}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
start_session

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

round() {
    rm -rf "$HOME" && mkdir -p "$XDG_CONFIG_HOME/Vimo"
    echo '{"vimo.onboarded": true, "vimo.pet.enabled": false}' >"$XDG_CONFIG_HOME/Vimo/defaults.json"
    start_tesk "$tesk"
    conky -c "$session_work/conky.conf" >/dev/null 2>&1 &
    local conky_pid=$!
    session_pids+=("$conky_pid")
    sleep 5 # start-up is not what is measured
    local threads0 tesk_share conky_share
    threads0=$(thread_ns "$tesk_pid")
    cpu_ns_over "$tesk_pid" "$seconds" >"$session_work/tesk.ns" &
    cpu_ns_over "$conky_pid" "$seconds" >"$session_work/conky.ns"
    wait $!
    tesk_share=$(ns_share 0 "$(cat "$session_work/tesk.ns")" "$seconds")
    conky_share=$(ns_share 0 "$(cat "$session_work/conky.ns")" "$seconds")
    awk -v t="$tesk_share" -v c="$conky_share" -v s="$seconds" -v n="$1" \
        -v tr="$(rss_mib "$tesk_pid")" -v cr="$(rss_mib "$conky_pid")" 'BEGIN {
        printf "round %d, %d s at 1920x1080: tesk %.3f %% of one core (%s MiB), conky %.3f %% (%s MiB): ratio %.2f\n",
            n, s, t, tr, c, cr, t / c }'
    join <(echo "$threads0") <(thread_ns "$tesk_pid") |
        awk -v s="$seconds" '{ printf "    %-24s %.3f ms a second\n", $1, ($3 - $2) / 1e6 / s }'
    kill "$tesk_pid" "$conky_pid"
    wait "$tesk_pid" "$conky_pid" 2>/dev/null || true
}

for n in $(seq "$rounds"); do round "$n"; done
