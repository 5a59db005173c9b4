#!/usr/bin/env bash
# Installs what the tests need, builds with warnings as errors and runs the
# whole suite. Every test that needs an X server or a bus starts its own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DTESK_WERROR=ON
ctest --test-dir build --output-on-failure -j"$(nproc)"
