#!/usr/bin/env bash
# A full map frame of the client (map pass, the four interface layers, the panel, the message
# box, the menu and the move cursor over the map; native client, Mesa's software renderer under
# Xvfb) against two anchors that replay the same frame's batches in a minimal SDL + GL program
# (frame_anchor): the same quads, textures of the same sizes, one shader, one vertex upload.
#   anchor (1) "copies": the map into its own target, that target into the frame's target, the
#              frame's target to the window, as the client's frame is put together. Goal: the
#              client's frame rate at least 0.8 of this one.
#   anchor (2) "direct": the same quads straight into the window, without the two full-screen
#              copies; what the frame's design costs, reported, not a goal.
# At 2560 x 1440 / UI 200 and 3840 x 2160 / UI 300. Also the sprite batches and the mode
# switches per frame (goal: two switches).
# Each ratio is the median of per-round ratios over ROUNDS rounds; in a round the client and
# the anchor each run once, their order alternating.
#   BUILD_DIR  build tree of the native preset (default build/native)
#   ROUNDS     rounds (default 7)
#   FRAMES     frames per run (default 50)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-build/native}
rounds=${ROUNDS:-7}
frames=${FRAMES:-50}

# shellcheck source=gl_runs.sh
source "$root/bench/gl_runs.sh"
build_native frame_bench frame_anchor client_data
program=$root/$build/client/tests/bench/frame_bench
anchor=$root/$build/client/tests/bench/frame_anchor
game_folder
workdir=$game

for size in "2560 1440 200" "3840 2160 300"; do
  read -r w h ui <<<"$size"
  screen=${w}x${h}x24
  record=$game/frame-$w.rec
  line=$(run "$program" '^frame ' "$w" "$h" "$ui" 5 "$record")
  echo "$line"
  echo "mode switches per frame at $w x $h: $(field mode_switches_per_frame "$line") (goal: 2)"
  client() { run "$program" '^frame ' "$w" "$h" "$ui" "$frames"; }
  copies() { run "$anchor" '^anchor ' "$record" "$frames" copies; }
  direct() { run "$anchor" '^anchor ' "$record" "$frames" direct; }
  paired "frame rate at $w x $h / UI $ui, client / anchor (1) with the copies" ms_per_frame \
    copies client "at least 0.8"
  paired "frame rate at $w x $h / UI $ui, client / anchor (2) without the copies" ms_per_frame \
    direct client
done
