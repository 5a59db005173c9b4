#!/usr/bin/env bash
# Memory of a running tesk in a private X session (1920x1080, openbox), the
# pet off, after it has run for a while: three fresh starts, each with a new
# home. Prints RssAnon, RssShmem, RssFile, VmRSS and private = anon + shmem
# (what the process holds that no other process shares), in MiB.
#   bench/measure-memory.sh [seconds] [path to tesk] [path to another tesk]
set -euo pipefail
seconds=${1:-60}
binaries=("${2:-build/tesk}")
[ -z "${3:-}" ] || binaries+=("$3")
source "$(dirname "$0")/session.sh"
start_session

# status_mib PID FIELD
status_mib() { awk -v f="$2:" '$1 == f { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

measure() {
    rm -rf "$HOME" && mkdir -p "$XDG_CONFIG_HOME/Vimo"
    echo '{"vimo.onboarded": true, "vimo.pet.enabled": false}' >"$XDG_CONFIG_HOME/Vimo/defaults.json"
    start_tesk "$1"
    sleep "$seconds"
    local anon shmem file rss
    anon=$(status_mib "$tesk_pid" RssAnon) shmem=$(status_mib "$tesk_pid" RssShmem)
    file=$(status_mib "$tesk_pid" RssFile) rss=$(status_mib "$tesk_pid" VmRSS)
    awk -v t="$1" -v n="$2" -v a="$anon" -v s="$shmem" -v f="$file" -v r="$rss" 'BEGIN {
        printf "%s start %d: RssAnon %.1f RssShmem %.1f RssFile %.1f VmRSS %.1f private %.1f MiB\n",
            t, n, a, s, f, r, a + s }'
    kill "$tesk_pid"
    wait "$tesk_pid" 2>/dev/null || true
}

for run in 1 2 3; do
    for tesk in "${binaries[@]}"; do measure "$tesk" "$run"; done
done
