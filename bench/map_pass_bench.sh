#!/usr/bin/env bash
# The map pass at 2560 x 1440 real pixels and UI scale 200 (native client, Mesa's software
# renderer under Xvfb):
#   (a) frame time of a 400 x 400 map against a 100 x 100 map with the same view (zoom 0.75,
#       60 x 90 hexes around the middle). Goal: within 1.25x; the sprite trees hold only the
#       view's hexes and the drawing culls, so the cost follows the view, not the map.
#   (b) sprites drawn per second by the map pass against a minimal GL program of our own that
#       draws the same number of quads (same size, from a texture page of the atlas's size, with
#       the sprite manager's vertex layout and sprite shader) from one buffer with one draw call.
#       Goal: at least 0.8. Both sides pay a frame's fixed costs
#       besides the sprites (the sprite manager composes the frame in its screen target and
#       copies it to the window, the map pass copies its own target), so the rate is taken from
#       the difference between one and three passes over the same sprites in a frame: what each
#       further sprite costs. The whole-frame rates follow for reference. The engine's batch size
#       ("FlushVal") is 10000 there, one batch per pass as in the minimal program; the default
#       50 is in (a).
# Each figure is the median of per-round ratios over ROUNDS rounds, both sides run in every round
# in alternating order.
#   BUILD_DIR  build tree of the native preset (default build/native)
#   ROUNDS     rounds (default 7)
#   FRAMES     frames per run (default 100)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-build/native}
rounds=${ROUNDS:-7}
frames=${FRAMES:-100}

# shellcheck source=gl_runs.sh
source "$root/bench/gl_runs.sh"
build_native map_pass_bench
program=$root/$build/client/tests/bench/map_pass_bench

screen=2560x1440x24
pattern='^(map|trees|raw) '

sprites=$(field sprites_per_frame "$(run "$program" "$pattern" map 400 10 50)")
map_small() { run "$program" "$pattern" map 100 "$frames" 50; }
map_large() { run "$program" "$pattern" map 400 "$frames" 50; }
# Sprites per second of the passes beyond the first: 2 x sprites over the extra time.
# ARGS... come before the passes.
marginal() {
  local one three
  one=$(run "$program" "$pattern" "$@" 1)
  three=$(run "$program" "$pattern" "$@" 3)
  echo "$1 further_passes sprites_per_s=$(calc "2 * $sprites / (($(field ms_per_frame "$three") - $(field ms_per_frame "$one")) / 1000)")"
}
map_rate() { marginal trees 400 "$frames" 10000; }
raw_rate() { marginal raw "$sprites" "$frames"; }
whole_map() { run "$program" "$pattern" map 400 "$frames" 10000; }
whole_raw() { run "$program" "$pattern" raw "$sprites" "$frames" 1; }

paired "map 400 / map 100 frame time" ms_per_frame map_large map_small "at most 1.25"
paired "sprites per second, further passes, map pass / minimal program" sprites_per_s map_rate raw_rate "at least 0.8"
paired "sprites per second, whole frames, map pass / minimal program" sprites_per_s whole_map whole_raw
