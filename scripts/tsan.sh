#!/usr/bin/env bash
# Builds the tests of Tesk's threaded parts with ThreadSanitizer into
# build-tsan/ (clang, -O1; -DTESK_SANITIZE=thread) and runs them: the HTTP
# helper and the web clients on worker threads, the keyring off the main
# thread, the calendar readings, the sampling coordinator's workers, the
# pet's presenters and the settings' test calls. Prints each race found, once
# per place, and exits 1 when there is one.
#   scripts/tsan.sh [TEST-PROGRAM...]
# TESK_SANITIZE_JOBS sets the build's and the suite's parallelism (default: the
# cores); the reports are kept in build-tsan/tsan-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TESK_SANITIZE_JOBS:-$(nproc)}
if [ $# -eq 0 ]; then
    set -- platform_tests keychain_tests context_web_tests context_calendar_tests \
        integrations_store_tests integrations_simple_tests integrations_custom_api_tests \
        app_tests app_context_tests pet_tests settings_access_tests settings_integrations_tests \
        settings_endpoint_tests
fi
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTESK_SANITIZE=thread -DTESK_WERROR=ON -DTESK_BUILD_TESTS=ON -DTESK_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target "$@"

logs=$PWD/build-tsan/tsan-logs
rm -rf "$logs"
mkdir -p "$logs"
# Every race is reported (not only the first), each into a file of the
# process that met it; the test goes on and fails at its end.
export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:history_size=4:log_path=$logs/report:suppressions=$PWD/tests/sanitizers/tsan.supp"
labels=$(printf '%s|' "$@")
status=0
ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L "^(${labels%|})\$" || status=$?

echo "== ThreadSanitizer: the threaded parts' tests (${*})"
if ! compgen -G "$logs/report.*" >/dev/null; then
    echo "no race, no lock-order inversion"
    exit "$status"
fi
# One line per distinct finding (its SUMMARY names the kind and the first
# frame of Tesk's own), with how often it was met; the reports are whole in
# the files listed.
grep -h "^SUMMARY: ThreadSanitizer" "$logs"/report.* | sort | uniq -c | sort -rn
echo "reports: $(ls "$logs" | wc -l) files in build-tsan/tsan-logs/"
exit 1
