#!/usr/bin/env bash
# Installs what the tests need, builds with warnings as errors and runs the
# whole suite, after checking what is installed and packaged (check-install.sh)
# and fuzzing every parser of outside input for TESK_FUZZ_SECONDS each
# (default 60; 0 skips it) in its own build (fuzz.sh). Every test that needs an
# X server or a bus starts its own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DTESK_WERROR=ON -DTESK_BUILD_TESTS=ON -DTESK_BUILD_BENCH=ON
scripts/check-install.sh
fuzz_status=0
if [ "${TESK_FUZZ_SECONDS:-60}" -gt 0 ]; then
    scripts/fuzz.sh "${TESK_FUZZ_SECONDS:-60}" || fuzz_status=$?
fi
ctest --test-dir build --output-on-failure -j"$(nproc)"
exit "$fuzz_status"
