#!/usr/bin/env bash
# Installs what the end-to-end benchmark compares Pictavo with: Flameshot, and a D-Bus
# session bus for it. For benchmark machines only; the product never needs either.
set -euo pipefail
if command -v flameshot >/dev/null && command -v dbus-run-session >/dev/null; then exit 0; fi
if [[ $(id -u) -ne 0 ]]; then
  echo "bench setup: Flameshot is missing (run as root to install it)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq >/dev/null
apt-get install -y -qq --no-install-recommends flameshot dbus >/tmp/pictavo-bench-apt.log 2>&1 ||
  { tail -n 20 /tmp/pictavo-bench-apt.log >&2; exit 1; }
