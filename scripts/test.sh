#!/usr/bin/env bash
# Sets up, builds (with sanitizers) and runs every test; builds the tests once more with
# optimisation, where the compiler finds warnings it misses without; fuzzes every reader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Share compiled objects between clones in different folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
cmake --preset asan >/dev/null
cmake --build --preset asan
cmake --preset optimised >/dev/null
cmake --build --preset optimised
ctest --preset asan -j"$(nproc)"
# Every reader of untrusted bytes: its corpus, then a bounded time of new inputs.
bash scripts/fuzz.sh
