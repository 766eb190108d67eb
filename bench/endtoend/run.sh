#!/usr/bin/env bash
# Runs the end-to-end benchmark from the release build, with Flameshot (installed here for
# the comparison) on a D-Bus session of its own. Arguments go to the benchmark.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bash "$here/bench/endtoend/setup.sh"
exec dbus-run-session -- "$here/build/release/bench/EndToEndBench" "$@"
