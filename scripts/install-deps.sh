#!/usr/bin/env bash
# Installs what Tesk needs on Debian 12: `install-deps.sh build` only what
# building and running the program takes; without an argument also what the
# tests, the benchmarks and the packaging checks take.
# Run as root, or as a user who may use sudo.
set -euo pipefail

build=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins libgl-dev
    libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libical-dev libsecret-1-dev
    libx11-dev libxi-dev libxss-dev libxext-dev libxrandr-dev libxfixes-dev libx11-xcb-dev libxcb1-dev libxcb-xinput-dev
    # the Wayland backend: the client library and the generator of its protocol code;
    # Qt's Wayland support for the settings where a compositor runs no XWayland
    libwayland-dev libwayland-bin qt6-wayland
    # the translation template and translations
    qt6-l10n-tools qt6-tools-dev
    # render --out .webp
    qt6-image-formats-plugins
    # fonts the interface draws with
    fonts-dejavu-core
)
checks=(
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev qt6-declarative-dev
    libcpp-httplib-dev python3-dbusmock libglib2.0-bin gnome-keyring libsecret-tools
    xfconf libxfconf-0-3 dconf-gsettings-backend xfdesktop4 pcmanfm caja
    xvfb xauth openbox xdotool trayer picom x11-utils x11-apps x11-xserver-utils dbus dbus-x11 sqlite3
    # a headless Wayland compositor, its screenshots and a client to stack over the wallpaper
    sway grim foot
    # the fuzz harnesses and the sanitizer builds (scripts/fuzz.sh, test-sanitized.sh,
    # tsan.sh): clang with libFuzzer and the sanitizers, llvm-symbolizer for their reports
    clang libclang-rt-14-dev llvm
    # the package and what is installed
    dpkg-dev fakeroot file desktop-file-utils appstream lintian groff-base man-db librsvg2-bin
)

packages=("${build[@]}")
case "${1:-all}" in
    build) ;;
    all) packages+=("${checks[@]}") ;;
    *) echo "usage: $0 [build|all]" >&2; exit 2 ;;
esac

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "All the packages needed are installed."
    exit 0
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
