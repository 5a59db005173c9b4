#!/usr/bin/env bash
# Time from exec to the first wallpaper pixels on the screen, ten starts of
# tesk in a private X session (1920x1080, openbox), each with a fresh home.
# A small X client (first-pixels.c) starts tesk, then about once a
# millisecond looks for the mapped wallpaper window and compares three
# bands of the screen with the bare root; tesk gets SIGTERM after.
#   bench/measure-first-pixels.sh [runs] [path to tesk]
set -euo pipefail
runs=${1:-10}
tesk=$(realpath "${2:-build/tesk}")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
cc -O2 -o "$session_work/first-pixels" "$here/first-pixels.c" -lX11 -lXext
start_session

times=()
for run in $(seq "$runs"); do
    home="$session_work/run$run"
    mkdir -p "$home"
    result=$(HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" \
        "$session_work/first-pixels" "$tesk" 2>>"$session_work/tesk.log" || true)
    echo "start $run: ${result%% *} ms (polls, mean poll interval ms: ${result#* })"
    [ "$result" = timeout ] || times+=("${result%% *}")
    sleep 1
done
[ ${#times[@]} -gt 0 ] || { echo "no start showed pixels"; exit 1; }
printf '%s\n' "${times[@]}" | sort -n |
    awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "median of %d starts: %.1f ms (min %.1f, max %.1f)\n", NR, m, v[1], v[NR] }'
