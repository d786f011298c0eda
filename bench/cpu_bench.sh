#!/usr/bin/env bash
# Main-thread CPU time per frame of the map pass's vertex building (tree walk, culling, sprite
# lookups, the sprite queue, the outlines) against a minimal loop that builds the same vertices
# from two flat arrays; neither side draws while measured (the map pass's batches are drawn
# after the measured time). 400 x 400 sample map at 2560 x 1440, zoom 0.75 (native client,
# Mesa's software renderer under Xvfb). Goal: at most 1.5 times the minimal loop.
# The ratio is the median of per-round ratios over ROUNDS rounds, both sides run in every round
# in alternating order.
#   BUILD_DIR  build tree of the native preset (default build/native)
#   ROUNDS     rounds (default 7)
#   FRAMES     frames per run (default 200)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-build/native}
rounds=${ROUNDS:-7}
frames=${FRAMES:-200}

# shellcheck source=gl_runs.sh
source "$root/bench/gl_runs.sh"
build_native map_pass_bench
program=$root/$build/client/tests/bench/map_pass_bench
screen=2560x1440x24

map_pass() { run "$program" '^cpu ' cpu 400 "$frames" map; }
minimal() { run "$program" '^cpu ' cpu 400 "$frames" minimal; }
paired "main-thread CPU per frame, map pass / minimal loop" cpu_us_per_frame map_pass minimal \
  "at most 1.5"
