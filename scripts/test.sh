#!/usr/bin/env bash
# Installs what the tests need, builds with warnings as errors and runs the
# whole suite, after checking what is installed and packaged (check-install.sh)
# and fuzzing every parser of outside input for TESK_FUZZ_SECONDS each
# (default 60; 0 skips it) in its own build (fuzz.sh). With TESK_SANITIZED=1,
# then the whole suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (test-sanitized.sh), and the threaded parts' tests
# with ThreadSanitizer (tsan.sh), each in a build of its own: together they
# take longer than one CI run may, so they are asked for.
# Every test that needs an X server or a bus starts its own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DTESK_WERROR=ON -DTESK_BUILD_TESTS=ON -DTESK_BUILD_BENCH=ON
scripts/check-install.sh
results=()
failed=0
# Runs one stage to its end whatever the others did, and notes how it went.
stage() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    results+=("$(printf '%-22s %s (%d s)' "$name" "$([ "$status" -eq 0 ] && echo passed ||
        echo "FAILED, exit $status")" $((SECONDS - start)))")
    [ "$status" -eq 0 ] || failed=1
}
if [ "${TESK_FUZZ_SECONDS:-60}" -gt 0 ]; then
    stage fuzzing scripts/fuzz.sh "${TESK_FUZZ_SECONDS:-60}"
fi
stage suite ctest --test-dir build --output-on-failure -j"$(nproc)"
if [ "${TESK_SANITIZED:-0}" != 0 ]; then
    stage "suite, ASan + UBSan" scripts/test-sanitized.sh
    stage "threads, TSan" scripts/tsan.sh
fi
echo "== scripts/test.sh"
printf '%s\n' "${results[@]}"
exit "$failed"
