#!/usr/bin/env bash
# Installs what the tests need, builds with warnings as errors and runs the
# whole suite. Every test that needs an X server or a bus starts its own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DTESK_WERROR=ON
# A case that fails is run once more before it counts: the window tests drive
# a real window manager, which now and then leaves a new window unmapped for
# longer than a test waits. A second failure fails the run, and every first
# failure stays in the output.
ctest --test-dir build --output-on-failure -j"$(nproc)" --repeat until-pass:2
