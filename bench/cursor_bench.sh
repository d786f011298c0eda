#!/usr/bin/env bash
# The hex cursor over a 1000 x 1000 map at 2560 x 1440 real pixels: every move to another hex
# recomputes the step count from the player's critter, some of them to a hex walled in by
# critters (no walk). Counts the heap allocations of the moves (the benchmark program counts
# every operator new) and times a move. Goal: a move allocates nothing. No display is needed.
#   BUILD_DIR  build tree of the native preset (default build/native)
#   ROUNDS     runs (default 5)
#   MOVES      cursor moves per run (default 2000)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-build/native}
rounds=${ROUNDS:-5}
moves=${MOVES:-2000}

# shellcheck source=gl_runs.sh
source "$root/bench/gl_runs.sh"
build_native cursor_bench
program=$root/$build/client/tests/bench/cursor_bench

moves_1000() { "$program" 1000 "$moves" | grep '^cursor '; }
series "allocations per cursor move, 1000 x 1000" allocations_per_move moves_1000 "0"
series "microseconds per cursor move, 1000 x 1000" us_per_move moves_1000
