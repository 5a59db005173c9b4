#!/usr/bin/env bash
# Simulated days of sampling, storage, wallpaper and pet in one process
# (build/tests/soak/tesk_soak, offscreen): after each day its memory, open
# files and cache sizes, then whether they stayed flat after day 1. Runs at
# low priority; the table and verdict go to stdout and, with a folder, into
# <folder>/soak-<days>-days.txt.
#   bench/soak.sh [days] [folder] [path to tesk_soak]
set -euo pipefail
days=${1:-30}
folder=${2:-}
program=${3:-build/tests/soak/tesk_soak}
[ -x "$program" ] || { echo "no $program: build the target tesk_soak" >&2; exit 1; }
if [ -n "$folder" ]; then
    mkdir -p "$folder"
    out="$folder/soak-$days-days.txt"
    { echo "# $(date -u +%FT%TZ) $(git -C "$(dirname "$0")" describe --always --dirty 2>/dev/null || true)"
      /usr/bin/time -f "# %e s, %M KiB peak" nice -n 10 "$program" --days "$days"; } 2>&1 | tee "$out"
else
    nice -n 10 "$program" --days "$days"
fi
