#!/usr/bin/env bash
# Screenshots of a running Tesk with its pet, on a dark and a light wallpaper
# colour, at scale 1 and 2, into the folder given (default: screenshots/).
# Usage: bench/screenshots.sh [build/tesk] [out-folder]
# Needs ImageMagick (apt-get install imagemagick): its import reads the root
# window as the screen shows it, with every visual.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tesk=$(realpath "${1:-build/tesk}")
out=$(realpath -m "${2:-screenshots}")
mkdir -p "$out"
source "$here/session.sh"

shoot() {  # name hex scale
    local name=$1 hex=$2 scale=$3
    local home="$session_work/home-$name"
    mkdir -p "$home/config/Vimo"
    printf '{"vimo.pet.enabled": true, "vimo.background.mode": "solid", "vimo.background.hex": "%s", "vimo.onboarded": true}\n' \
        "$hex" >"$home/config/Vimo/defaults.json"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" QT_SCALE_FACTOR="$scale" \
        "$tesk" 2>"$session_work/tesk-$name.log" &
    local pid=$!
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name '^Tesk pet$' >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 3  # the pet walks a few steps; the clock and the widgets fill in
    import -window root "$out/$name.png"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$out/$name.png"
}

start_session 1920x1080
shoot dark-scale1 "#14161F" 1
shoot light-scale1 "#EEF0F4" 1
shoot dark-scale2 "#14161F" 2
shoot light-scale2 "#EEF0F4" 2
