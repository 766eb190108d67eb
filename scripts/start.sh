#!/usr/bin/env bash
# Sets up, builds (optimised) and starts Pictavo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [[ -z "${DISPLAY:-}" ]]; then
  echo "Pictavo is built (build/release/App/pictavo) but needs an X11 display to start: DISPLAY is not set." >&2
  exit 1
fi
exec build/release/App/pictavo "$@"
