#!/usr/bin/env bash
# CPU share of a running tesk over a stretch of time in a private X session.
#   bench/measure-idle-cpu.sh [seconds] [path to tesk]
set -euo pipefail
seconds=${1:-60}
tesk=${2:-build/tesk}
source "$(dirname "$0")/session.sh"
start_session
start_tesk "$tesk"
sleep 5  # start-up is not what is measured
start=$(cpu_ticks "$tesk_pid")
sleep "$seconds"
end=$(cpu_ticks "$tesk_pid")
echo "tesk over ${seconds} s: $(share "$start" "$end" "$seconds") % of one core; resident $(rss_mib "$tesk_pid") MiB"
