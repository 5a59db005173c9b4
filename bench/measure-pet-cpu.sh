#!/usr/bin/env bash
# CPU share of a running tesk with the pet off, walking and asleep, one after
# the other in one private X session (Xvfb at 1920x1080, openbox, trayer; picom
# too with --compositor), from the threads' schedstat. The pet is held walking
# or asleep through TESK_PET_BEHAVIOR=walk|sleep, which only the pet reads.
#   bench/measure-pet-cpu.sh [seconds] [path to tesk] [--compositor]
set -euo pipefail
seconds=${1:-60}
tesk=${2:-build/tesk}
compositor=${3:-}
source "$(dirname "$0")/session.sh"
start_session
[ "$compositor" = "--compositor" ] && start_compositor
defaults="$XDG_CONFIG_HOME/Vimo/defaults.json"
mkdir -p "$(dirname "$defaults")"

# measure NAME ENABLED BEHAVIOUR
measure() {
    echo "{\"vimo.onboarded\": true, \"vimo.pet.enabled\": $2}" >"$defaults"
    TESK_PET_BEHAVIOR=$3 start_tesk "$tesk"
    sleep 5  # start-up is not what is measured
    local spent
    spent=$(cpu_ns_over "$tesk_pid" "$seconds")
    echo "pet $1 over ${seconds} s: $(ns_share 0 "$spent" "$seconds") % of one core; resident $(rss_mib "$tesk_pid") MiB"
    kill "$tesk_pid"
    wait "$tesk_pid" 2>/dev/null || true
}

echo "tesk at 1920x1080, ${compositor:-no compositor}"
measure off false ""
measure walking true walk
measure asleep true sleep
