#!/usr/bin/env bash
# CPU of tesk showing its wallpaper as an Xfce desktop's picture (picture
# mode: drawing, PNG encoding, writing and setting it through xfconf) beside
# tesk in its own window (window mode), in one private X session at
# 1920x1080, each for the same stretch of time. The desktop is a stand-in
# window of xfdesktop's kind; xfconfd is started by the session bus.
#   bench/measure-picture-cpu.sh [seconds] [path to tesk]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
tesk=${2:-build/tesk}
source bench/session.sh
start_session 1920x1080
output=$(xrandr --query | awk '/ connected/ {print $1; exit}')
property="/backdrop/screen0/monitor$output/workspace0/last-image"
xfconf-query -c xfce4-desktop -p "$property" -n -t string -s /usr/share/images/desktop-base/default

measure() { # label
    sleep 10 # start-up and the first picture are not what is measured
    local start end
    start=$(cpu_ticks "$tesk_pid")
    sleep "$seconds"
    end=$(cpu_ticks "$tesk_pid")
    echo "$1 over $seconds s: $(share "$start" "$end" "$seconds") % of one core," \
        "$(awk -v s="$(share "$start" "$end" "$seconds")" 'BEGIN {printf "%.0f", s * 600}') ms of CPU per minute;" \
        "resident $(rss_mib "$tesk_pid") MiB"
}

bench/stand-in-desktop.py >/dev/null &
desktop_pid=$!
session_pids+=("$desktop_pid")
sleep 1
mkdir -p "$session_work/runtime"
XDG_CURRENT_DESKTOP=XFCE XDG_RUNTIME_DIR="$session_work/runtime" start_tesk "$tesk"
measure "picture mode"
echo "  the desktop's picture: $(xfconf-query -c xfce4-desktop -p "$property")"
kill "$tesk_pid"; wait "$tesk_pid" 2>/dev/null || true
kill "$desktop_pid"; wait "$desktop_pid" 2>/dev/null || true
echo "  given back: $(xfconf-query -c xfce4-desktop -p "$property")"

XDG_CURRENT_DESKTOP=XFCE start_tesk "$tesk"
measure "window mode "
