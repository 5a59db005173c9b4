#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz into build-fuzz/ (clang,
# AddressSanitizer and UndefinedBehaviorSanitizer on every library) and runs
# each for SECONDS (default 60) on one core, TESK_FUZZ_PARALLEL of them side
# by side (default: one a core), starting from its seeds in
# tests/fuzz/corpus/<harness>/ and what earlier runs kept in
# build-fuzz/corpus/<harness>/. Afterwards every input of the corpus is run
# once more alone and those slower than 100 ms are listed.
#   scripts/fuzz.sh [SECONDS] [HARNESS...]
# Each harness runs in rounds of TESK_FUZZ_ROUND_SECONDS (default 30).
# Prints per harness the executions, peak memory and slowest input; exits 1
# when a harness crashed, leaked, ran out of memory or time, listing the
# input that did it (build-fuzz/artifacts/<harness>/).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
case "$seconds" in '' | *[!0-9]*) echo "usage: $0 [SECONDS] [HARNESS...]" >&2; exit 2 ;; esac

if [ $# -eq 0 ]; then
    set -- $(cd tests/fuzz/corpus && ls)
fi
# TESK_FUZZ_BUILD=0 runs the harnesses as they are built.
if [ "${TESK_FUZZ_BUILD:-1}" != 0 ]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESK_FUZZ=ON \
        -DTESK_BUILD_TESTS=OFF -DTESK_BUILD_BENCH=OFF -DTESK_WERROR=ON >/dev/null
    cmake --build build-fuzz -j"${TESK_FUZZ_JOBS:-$(nproc)}" --target "${@/#/fuzz_}"
fi
slow_ms=100
round_seconds=${TESK_FUZZ_ROUND_SECONDS:-30}
# AddressSanitizer keeps up to 256 MB of freed memory aside by default and
# hands freed pages back to the system only when asked to, which alone would
# reach the memory limit over millions of runs; a smaller quarantine and
# pages handed back leave the limit to the harnesses' own use.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32:allocator_release_to_os_interval_ms=500}
parallel=${TESK_FUZZ_PARALLEL:-$(nproc)}

# Fuzzes one harness; its report goes to build-fuzz/fuzz-<harness>.out and its
# summary line to .summary, so that harnesses running side by side print whole.
fuzz_one() {
    local name=$1
    local program=build-fuzz/tests/fuzz/fuzz_$name
    local work=build-fuzz/corpus/$name
    local artifacts=build-fuzz/artifacts/$name/
    local log=build-fuzz/fuzz-$name.log
    mkdir -p "$work" "$artifacts"
    echo "== $name: ${seconds} s"
    local status=0 runs=0 rss=0 left round round_runs round_rss
    : >"$log"
    # In rounds of at most round_seconds, each a fresh process on the corpus
    # the earlier ones grew: libFuzzer's and the sanitizers' own tables grow
    # with the executions, whatever the inputs, and a fresh process starts
    # them anew, so the memory limit measures what the harness holds.
    for ((left = seconds; left > 0 && status == 0; left -= round_seconds)); do
        round=$((left < round_seconds ? left : round_seconds))
        "$program" "$work" "tests/fuzz/corpus/$name" -max_total_time="$round" \
            -rss_limit_mb=256 -timeout=1 -report_slow_units=1 -print_final_stats=1 \
            -close_fd_mask=3 -artifact_prefix="$artifacts" >"$log.round" 2>&1 || status=$?
        cat "$log.round" >>"$log"
        round_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log.round" | tail -1)
        round_rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log.round" | tail -1)
        runs=$((runs + ${round_runs:-0}))
        rss=$((${round_rss:-0} > rss ? ${round_rss:-0} : rss))
    done
    rm -f "$log.round"
    # Each input alone: libFuzzer prints "Executed <file> in <n> ms".
    local slowest top ms file found
    slowest=$(find "$work" "tests/fuzz/corpus/$name" -type f -print0 |
        xargs -0 -r -n 500 "$program" -rss_limit_mb=256 -timeout=1 -close_fd_mask=3 2>&1 |
        sed -n 's/^Executed \(.*\) in \([0-9]*\) ms$/\2 \1/p' | sort -rn | head -5 || true)
    top=${slowest%%$'\n'*}
    printf '%-18s %12s runs %6s MB peak  slowest %s ms\n' "$name" "${runs:-?}" "${rss:-?}" \
        "${top%% *}" >"build-fuzz/fuzz-$name.summary"
    while read -r ms file; do
        [ -n "$ms" ] && [ "$ms" -ge "$slow_ms" ] && echo "slow input ($ms ms): $file"
    done <<<"$slowest"
    if [ "$status" -ne 0 ]; then
        grep -E "^(==[0-9]+==ERROR|SUMMARY|.*runtime error)" "$log" | head -5 || true
        found=$(ls "$artifacts" 2>/dev/null | sed "s|^|$artifacts|" | tr '\n' ' ')
        echo "$name failed (exit $status): ${found:-see $log}"
        return 1
    fi
}

for name in "$@"; do
    [ -x "build-fuzz/tests/fuzz/fuzz_$name" ] || { echo "no harness $name" >&2; exit 2; }
    rm -f "build-fuzz/fuzz-$name.summary" "build-fuzz/fuzz-$name.failed"
done
# TESK_FUZZ_PARALLEL harnesses at a time (default: one a core), each on one.
running=0
for name in "$@"; do
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    { fuzz_one "$name" >"build-fuzz/fuzz-$name.out" 2>&1 || touch "build-fuzz/fuzz-$name.failed"
        cat "build-fuzz/fuzz-$name.out"; } &
    running=$((running + 1))
done
wait

failed=()
summary=()
for name in "$@"; do
    summary+=("$(cat "build-fuzz/fuzz-$name.summary" 2>/dev/null || echo "$name: no summary")")
    [ -e "build-fuzz/fuzz-$name.failed" ] && failed+=("$name")
done

echo "== fuzzing, ${seconds} s each"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]} (inputs in build-fuzz/artifacts/, logs in build-fuzz/fuzz-*.log)"
    exit 1
fi
