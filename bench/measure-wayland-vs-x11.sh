#!/usr/bin/env bash
# Idle CPU of tesk drawing on a headless sway's layer shell beside the same
# tesk in a private X session (Xvfb + openbox), both running at once, both at
# 1920x1080, from the threads' schedstat over the same interval. Sway will not
# run as root: as root it runs as the user tesk-wayland (made if missing).
# Without an X display for its settings, tesk on sway takes the toolkit's
# Wayland support where installed (qt6-wayland), else its offscreen platform.
#   bench/measure-wayland-vs-x11.sh [seconds] [path to tesk]
set -euo pipefail
seconds=${1:-60}
tesk=$(realpath "${2:-build/tesk}")
source "$(dirname "$0")/session.sh"
start_session 1920x1080

# The headless sway and its runtime folder.
chmod 711 "$session_work"  # sway's user reaches its folder inside
sway_dir="$session_work/sway"
mkdir -p "$sway_dir"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    id tesk-wayland >/dev/null 2>&1 ||
        useradd --system --no-create-home --shell /usr/sbin/nologin tesk-wayland
    chown tesk-wayland "$sway_dir"
    run_as=(setpriv --reuid="$(id -u tesk-wayland)" --regid="$(id -g tesk-wayland)" --clear-groups --)
fi
chmod 700 "$sway_dir"
printf 'xwayland disable\noutput HEADLESS-1 mode 1920x1080 position 0 0\n' >"$sway_dir/config"
chmod 644 "$sway_dir/config"
(cd / && exec "${run_as[@]}" env -i PATH="$PATH" HOME="$sway_dir" XDG_RUNTIME_DIR="$sway_dir" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$sway_dir/config" >"$sway_dir/log" 2>&1) &
session_pids+=($!)
for _ in $(seq 100); do [ -S "$sway_dir/wayland-1" ] && break; sleep 0.1; done
[ -S "$sway_dir/wayland-1" ] || { echo "sway did not start:" >&2; tail -5 "$sway_dir/log" >&2; exit 1; }

# tesk on X11, in the session's home and bus.
start_tesk "$tesk"
x11_pid=$tesk_pid

# tesk on sway, with a home and a session bus of its own.
wl_home="$session_work/wayland-home"
mkdir -p "$wl_home/config/Vimo"
echo '{"vimo.onboarded": true}' >"$wl_home/config/Vimo/defaults.json"
env -u DISPLAY HOME="$wl_home" XDG_CONFIG_HOME="$wl_home/config" XDG_DATA_HOME="$wl_home/data" \
    XDG_RUNTIME_DIR="$sway_dir" WAYLAND_DISPLAY="$sway_dir/wayland-1" XDG_CURRENT_DESKTOP=sway \
    dbus-run-session -- "$tesk" 2>"$session_work/tesk-wayland.log" &
runner=$!
session_pids+=("$runner")
wl_pid=""
for _ in $(seq 100); do
    wl_pid=$(pgrep -P "$runner" -x "$(basename "$tesk" | cut -c1-15)" 2>/dev/null || true)
    [ -n "$wl_pid" ] && break
    sleep 0.1
done
[ -n "$wl_pid" ] || { echo "tesk on sway did not start" >&2; exit 1; }
session_pids+=("$wl_pid")

sleep 15  # both settle: first pictures, first samples
grep -q "layer shell" "$session_work/tesk-wayland.log" ||
    { echo "tesk on sway did not take the layer shell:" >&2; cat "$session_work/tesk-wayland.log" >&2; exit 1; }
# Clock ticks count the threads that ended within the interval too (a pool's
# idle workers expire), which the living threads' schedstat leaves out.
hz=$(getconf CLK_TCK)
tick_share() { awk -v d=$(($2 - $1)) -v s="$3" -v hz="$hz" 'BEGIN { printf "%.3f", d * 100 / hz / s }'; }
x0=$(cpu_ns "$x11_pid"); w0=$(cpu_ns "$wl_pid"); xt0=$(cpu_ticks "$x11_pid"); wt0=$(cpu_ticks "$wl_pid")
sleep "$seconds"
x1=$(cpu_ns "$x11_pid"); w1=$(cpu_ns "$wl_pid"); xt1=$(cpu_ticks "$x11_pid"); wt1=$(cpu_ticks "$wl_pid")
echo "idle CPU over ${seconds}s, percent of one core (both at once, 1920x1080):"
echo "                                 all threads (ticks)   living threads (schedstat)"
echo "  X11 (Xvfb + openbox):          $(tick_share "$xt0" "$xt1" "$seconds")                 $(ns_share "$x0" "$x1" "$seconds")"
echo "  Wayland (headless sway layer): $(tick_share "$wt0" "$wt1" "$seconds")                 $(ns_share "$w0" "$w1" "$seconds")"
echo "  load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
