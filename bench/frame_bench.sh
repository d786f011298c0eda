#!/usr/bin/env bash
# A full map frame of the client (map pass, the four interface layers, the panel, the message
# box, the menu and the move cursor over the map) at 3840 x 2160 real pixels and UI scale 300
# against the same frame at 1280 x 720 and UI scale 100 (native client, Mesa's software
# renderer under Xvfb), and the sprite batches per frame at both sizes (the larger window shows
# more hexes, so more batches of "FlushVal" sprites). Goal: the frame switches between
# interface and map pixels exactly twice, so the switches add at most the two flushes they
# cause, at every size.
# Each figure is the best of ROUNDS runs of FRAMES frames.
#   BUILD_DIR  build tree of the native preset (default build/native)
#   ROUNDS     runs per figure (default 3)
#   FRAMES     frames per run (default 50)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-build/native}
rounds=${ROUNDS:-3}
frames=${FRAMES:-50}

[ -f "$build/CMakeCache.txt" ] || cmake --preset native -B "$build" >/dev/null
cmake --build "$build" --target frame_bench client_data >/dev/null
program=$root/$build/client/tests/bench/frame_bench
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
mkdir -p "$game/data"
cp -R "$build/client/data/." "$game/data/"

screen=3840x2160x24
pattern='^frame '
workdir=$game
# shellcheck source=gl_runs.sh
source "$root/bench/gl_runs.sh"

large=$(best 3840 2160 300 "$frames")
small=$(best 1280 720 100 "$frames")
printf '%s\n' "$large" "$small"
echo "frame time 3840 x 2160 at 300 / 1280 x 720 at 100: $(calc "$(field ms_per_frame "$large") / $(field ms_per_frame "$small")")"
echo "batches per frame 3840 x 2160 at 300 / 1280 x 720 at 100: $(calc "$(field batches_per_frame "$large") / $(field batches_per_frame "$small")")"
echo "mode switches per frame: $(field mode_switches_per_frame "$large") and $(field mode_switches_per_frame "$small") (goal: 2)"
