#!/usr/bin/env bash
# Installs what Tesk needs, builds it and starts it in this desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/tesk "$@"
