#!/usr/bin/env bash
# Screenshots of Tesk as the picture of a real Xfce desktop (xfdesktop with
# a few icons, xfconfd on the session bus), on a dark and a light wallpaper
# colour, at scale 1 and 2, into the folder given (default: screenshots/).
# Usage: bench/picture-screenshots.sh [build/tesk] [out-folder]
# Needs xfdesktop4 and ImageMagick.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tesk=$(realpath "${1:-build/tesk}")
out=$(realpath -m "${2:-screenshots}")
mkdir -p "$out"
source "$here/session.sh"
start_session 1920x1080
export XDG_CURRENT_DESKTOP=XFCE XDG_RUNTIME_DIR="$session_work/run"
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME/Desktop"
for f in notes.txt plan.odt photo.png; do echo "$f" >"$HOME/Desktop/$f"; done
xfdesktop --sm-client-disable >/dev/null 2>&1 &
session_pids+=($!)
sleep 3

shoot() { # name hex scale
    local name=$1 hex=$2 scale=$3
    mkdir -p "$XDG_CONFIG_HOME/Vimo"
    printf '{"vimo.background.mode": "solid", "vimo.background.hex": "%s", "vimo.onboarded": true}\n' \
        "$hex" >"$XDG_CONFIG_HOME/Vimo/defaults.json"
    QT_SCALE_FACTOR="$scale" "$tesk" 2>"$session_work/tesk-$name.log" &
    local pid=$!
    for _ in $(seq 200); do
        xfconf-query -c xfce4-desktop -l -v | grep -q "$XDG_RUNTIME_DIR/tesk/" && break
        sleep 0.1
    done
    sleep 3 # xfdesktop reads the picture and draws it under its icons
    import -window root "$out/$name.png"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

shoot xfce-dark "#1C1C28" 1
shoot xfce-light "#E8E4D8" 1
shoot xfce-dark-x2 "#1C1C28" 2
shoot xfce-light-x2 "#E8E4D8" 2
echo "screenshots in $out"
