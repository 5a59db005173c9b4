#!/usr/bin/env bash
# Time from exec to the first wallpaper pixels on the screen, ten starts of
# tesk in a private X session (1920x1080, openbox), each with a fresh home.
# A small X client (first-pixels.c) starts tesk, hears its wallpaper window
# being mapped, then about once a millisecond compares three bands of the
# screen with the bare root; tesk gets SIGTERM after. Given a second binary,
# the starts of the two take turns, so that both meet the same load.
#   bench/measure-first-pixels.sh [runs] [path to tesk] [path to another tesk]
set -euo pipefail
runs=${1:-10}
binaries=("$(realpath "${2:-build/tesk}")")
[ -z "${3:-}" ] || binaries+=("$(realpath "$3")")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
cc -O2 -o "$session_work/first-pixels" "$here/first-pixels.c" -lX11 -lXext
start_session

# start_once BINARY HOME: prints "<ms> <polls> <mean poll interval>" or "timeout".
start_once() {
    mkdir -p "$2"
    HOME="$2" XDG_CONFIG_HOME="$2/config" XDG_DATA_HOME="$2/data" XDG_CACHE_HOME="$2/cache" \
        XDG_STATE_HOME="$2/state" "$session_work/first-pixels" "$1" \
        2>>"$session_work/tesk.log" || true
}

median() {
    sort -n "$1" | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "no start showed pixels"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "median of %d starts: %.1f ms (min %.1f, max %.1f)\n", NR, m, v[1], v[NR] }'
}

for run in $(seq "$runs"); do
    for i in "${!binaries[@]}"; do
        result=$(start_once "${binaries[$i]}" "$session_work/run$run-$i")
        echo "${binaries[$i]} start $run: ${result%% *} ms (polls, mean poll interval ms: ${result#* })"
        [ "$result" = timeout ] || echo "${result%% *}" >>"$session_work/times$i"
        sleep 1
    done
done
for i in "${!binaries[@]}"; do
    touch "$session_work/times$i"
    echo "${binaries[$i]}: $(median "$session_work/times$i")"
done
