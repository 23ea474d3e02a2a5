#!/usr/bin/env bash
# Builds Qorvel and starts it. Without a display it says so; with --xvfb it
# runs under a virtual X server instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
BIN=build/bin/qorvel
if [ "${1:-}" = "--xvfb" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$BIN"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Qorvel needs a display. No DISPLAY is set: start it in a desktop session, or run: scripts/run.sh --xvfb" >&2
  exit 3
fi
exec "$BIN"
