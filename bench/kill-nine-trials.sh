#!/usr/bin/env bash
# Kills a running tesk with SIGKILL at random moments while the user types,
# and checks after each kill that the day's database is intact and how much
# of the typing it kept. One private X session (Xvfb, openbox, its own bus);
# the same home throughout, so every start continues the day the last one
# left. Keys are typed with xdotool in bursts of five, one burst a second.
#   bench/kill-nine-trials.sh [trials] [longest seconds before the kill] [path to tesk]
# Prints one line per trial and a summary: integrity failures, and the most
# keys and seconds of typing lost. Exits 1 when the database was ever damaged.
set -euo pipefail
trials=${1:-100}
longest=${2:-70}
tesk=$(realpath "${3:-build/tesk}")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
start_session
echo '{"vimo.onboarded": true, "vimo.pet.enabled": false}' >"$XDG_CONFIG_HOME/Vimo/defaults.json"
database="$XDG_DATA_HOME/Vimo/vimo.sqlite"

kept_keys() {
    local count
    count=$(sqlite3 "$database" \
        "SELECT keystrokes FROM daily_stats WHERE day = '$(date +%F)';" 2>/dev/null || true)
    echo "${count:-0}"
}

wait_until_answering() {
    for _ in $(seq 200); do
        "$tesk" snapshot --json >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "tesk did not answer within 20 s" >&2
    return 1
}

damaged=0
most_keys=0
most_seconds=0
for trial in $(seq "$trials"); do
    start_tesk "$tesk"
    wait_until_answering
    before=$(kept_keys)
    # A moment anywhere in the once-a-minute save cycle, and beyond it.
    # (RANDOM alone stops at 32767.)
    wait_ms=$(((RANDOM * 32768 + RANDOM) % (longest * 1000)))
    typed=0
    started=$(date +%s%N)
    last_burst=$started
    while (($(date +%s%N) - started < wait_ms * 1000000)); do
        xdotool type --delay 20 abcde
        typed=$((typed + 5))
        last_burst=$(date +%s%N)
        sleep 0.8
    done
    kill -9 "$tesk_pid"
    wait "$tesk_pid" 2>/dev/null || true
    check=$(sqlite3 "$database" 'PRAGMA integrity_check;' 2>&1 || true)
    after=$(kept_keys)
    lost=$((before + typed - after))
    # Typing lost, in seconds: from the first key not kept to the kill.
    lost_seconds=$(awk -v l="$lost" -v t="$typed" -v s="$started" -v e="$last_burst" \
        'BEGIN { if (l <= 0 || t == 0) print 0; else printf "%.0f", (e - s) / 1e9 * l / t }')
    [ "$check" = ok ] || damaged=$((damaged + 1))
    ((lost > most_keys)) && most_keys=$lost
    ((lost_seconds > most_seconds)) && most_seconds=$lost_seconds
    printf 'trial %3d: killed after %5.1f s, typed %4d, kept %4d of them, integrity %s\n' \
        "$trial" "$(awk -v m="$wait_ms" 'BEGIN { print m / 1000 }')" "$typed" \
        "$((after - before))" "$check"
done
echo "$trials kills: $damaged with a damaged database; at most $most_keys keys" \
    "(about $most_seconds s of typing) lost"
[ "$damaged" -eq 0 ]
