#!/usr/bin/env bash
# Entering the largest map the format allows (1000 x 1000 hexes, 200,000 items, 50,000
# critters) at 3840 x 2160 real pixels (native client, Mesa's software renderer under Xvfb):
# the load, the critters one by one as the server sends them, and the first frame that shows
# the map (where the sprite trees are filled). Goal: under 2 s.
#   BUILD_DIR  build tree of the native preset (default build/native)
#   ROUNDS     runs (default 5)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-build/native}
rounds=${ROUNDS:-5}

# shellcheck source=gl_runs.sh
source "$root/bench/gl_runs.sh"
build_native enter_bench client_data
program=$root/$build/client/tests/bench/enter_bench
game_folder

screen=3840x2160x24
workdir=$game

largest() { run "$program" '^enter ' 3840 2160 100 1000 200000 50000; }
series "entering 1000 x 1000, 200000 items, 50000 critters at 3840 x 2160, ms" ms_total largest \
  "under 2000"
