#!/usr/bin/env bash
# The settings window of a running tesk in a private X session: the time from
# the tray menu's "Settings & Permissions…" to the window on screen (as Tesk
# logs it, and as seen from outside with xdotool), and Tesk's resident memory
# before the window first opens and after it is closed, over several rounds.
# The last round goes through every pane (sidebar keys) before closing.
#
#   bench/measure-settings.sh [build/tesk] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
tesk=${1:-build/tesk}
rounds=${2:-5}
source bench/session.sh
start_session 1920x1080
export QT_LOGGING_RULES="tesk.settings.debug=true"
start_tesk "$tesk"
log="$session_work/tesk.log"

for _ in $(seq 100); do
    icon=$(for w in $(xdotool search --onlyvisible --classname '^tesk$' 2>/dev/null); do
        geometry=$(xdotool getwindowgeometry "$w")
        size=$(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$geometry")
        set -- $size
        [ "$1" -le 64 ] && sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p' <<<"$geometry"
    done | head -n1)
    [ -n "$icon" ] && break
    sleep 0.1
done
[ -n "$icon" ] || { echo "no tray icon" >&2; exit 1; }
set -- $icon
x=$(($1 + 11)) y=$(($2 + 11))
sleep 5 # start-up settles: first wallpaper, first samples
# The menu is the way to the window: open and close it once first, so that
# what the menu costs is not counted as the window's.
xdotool mousemove --sync "$x" "$y" click 3
sleep 0.5
xdotool key Escape
sleep 1

settings_window() {
    for w in $(xdotool search --onlyvisible --name '^Tesk$' 2>/dev/null); do
        xdotool getwindowgeometry "$w" | grep -qE 'Geometry: [0-9]{3,}x[4-9][0-9]{2}' && echo "$w"
    done
}

before=$(rss_mib "$tesk_pid")
echo "resident memory before the first opening: $before MiB ($(rss_split "$tesk_pid")MiB)"
for round in $(seq "$rounds"); do
    shown_before=$(grep -c "settings window shown" "$log" || true)
    xdotool mousemove --sync "$x" "$y" click 3
    sleep 0.5 # the menu is open
    start=$(date +%s%N)
    xdotool key Down Return
    until [ -n "$(settings_window)" ]; do sleep 0.005; done
    outside=$((($(date +%s%N) - start) / 1000000))
    until [ "$(grep -c "settings window shown" "$log" || true)" -gt "$shown_before" ]; do sleep 0.05; done
    inside=$(grep "settings window shown" "$log" | tail -n1 | sed 's/.*shown \([0-9]*\) ms.*/\1/')
    panes="General pane"
    if [ "$round" -eq "$rounds" ]; then
        panes="every pane"
        xdotool key Home
        for _ in 1 2 3 4 5; do
            xdotool key Down
            sleep 0.5 # the pane is made and drawn
        done
    fi
    open_rss=$(rss_mib "$tesk_pid")
    xdotool windowactivate --sync "$(settings_window | head -n1)" key Escape
    while [ -n "$(settings_window)" ]; do sleep 0.05; done
    sleep 2
    echo "round $round ($panes): shown $inside ms after the action (in Tesk), $outside ms seen from xdotool;" \
        "resident $open_rss MiB open, $(rss_mib "$tesk_pid") MiB after closing"
done
after=$(rss_mib "$tesk_pid")
echo "resident memory after the last closing: $after MiB ($(awk -v a="$after" -v b="$before" 'BEGIN{printf "%+.1f", a-b}') MiB; $(rss_split "$tesk_pid")MiB)"
