#!/usr/bin/env bash
# Builds Qorvel and runs every test without a display (offscreen platform).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Every package the configure step uses must be one deps.sh installs.
scripts/check-deps.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)" --timeout 600
