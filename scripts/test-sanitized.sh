#!/usr/bin/env bash
# Builds Tesk and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (clang, -O1, every target; -DTESK_SANITIZE=address,undefined)
# and runs the whole suite there. A sanitizer's finding stops the program that
# met it, so the test fails; every program the tests start (tesk itself, the
# probes) is the instrumented one and inherits the options below.
#   scripts/test-sanitized.sh [CTEST ARGUMENTS...]
# TESK_SANITIZE_JOBS sets the build's and the suite's parallelism (default: the
# cores); the sanitizers' reports are kept in build-asan/sanitizer-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TESK_SANITIZE_JOBS:-$(nproc)}
# TESK_SANITIZE_BUILD=0 runs the tests as they are built.
if [ "${TESK_SANITIZE_BUILD:-1}" != 0 ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DTESK_SANITIZE=address,undefined -DTESK_WERROR=ON -DTESK_BUILD_TESTS=ON \
        -DTESK_BUILD_BENCH=OFF >/dev/null
    cmake --build build-asan -j"$jobs"
fi

logs=$PWD/build-asan/sanitizer-logs
rm -rf "$logs"
mkdir -p "$logs"
# log_path keeps each report in a file of its own, named by the process, also
# where a test reads or silences the program's stderr (a tesk it started).
common="abort_on_error=0:halt_on_error=1:print_summary=1:log_path=$logs/report:log_to_syslog=0"
export ASAN_OPTIONS="$common:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_odr_violation=2"
export UBSAN_OPTIONS="$common:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
status=0
ctest --test-dir build-asan --output-on-failure -j"$jobs" "$@" || status=$?
if compgen -G "$logs/report.*" >/dev/null; then
    for report in "$logs"/report.*; do
        echo "== $report"
        head -n 80 "$report"
    done
    echo "== sanitizer findings, by kind and place"
    grep -h "^SUMMARY" "$logs"/report.* | sort | uniq -c
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
