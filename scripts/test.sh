#!/usr/bin/env bash
# Sets up, builds (with sanitizers) and runs every test; compiles everything once more with
# optimisation, where the compiler finds warnings it misses without; fuzzes every reader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Share compiled objects between clones in different folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
cmake --preset asan >/dev/null
cmake --build --preset asan
cmake --preset optimised >/dev/null
# The optimised build is there for the warnings only optimisation finds, which come from the
# compiler: every object is compiled, only what the objects wait for is linked.
mapfile -t objects < <(ninja -C build/optimised -t targets all | awk -F': ' '$2 ~ /^CXX_COMPILER__/ {print $1}')
cmake --build --preset optimised --target "${objects[@]}"
ctest --preset asan -j"$(nproc)"
# Every reader of untrusted bytes: its corpus, then a bounded time of new inputs.
bash scripts/fuzz.sh
