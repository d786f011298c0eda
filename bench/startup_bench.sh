#!/usr/bin/env bash
# Start-up to the first map frame and the memory it takes, on a 1000 x 1000 map against a
# 100 x 100 map (the sample map: a tile on every hex, a blocker ring, a crate every few hexes):
# the client program itself (native build, Mesa's software renderer under Xvfb) at 2560 x 1440
# and UI scale 200, entering the map from the command line and ending after its first frame
# ("-DemoScreenshot", which saves that frame). A run's time is the program's whole run, its
# memory the peak resident size (so it includes the load's own peak). Goals: both ratios at
# most 1.2.
#   BUILD_DIR  build tree of the native preset (default build/native)
#   ROUNDS     rounds (default 7)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-build/native}
rounds=${ROUNDS:-7}

# shellcheck source=gl_runs.sh
source "$root/bench/gl_runs.sh"
build_native Drossmoor drossmoor_make_map client_data
program=$root/$build/client/Drossmoor
game_folder
mkdir -p "$game/data/maps"
"$root/$build/client/drossmoor_make_map" "$game/data/maps/small.dmap" 100 100 8
"$root/$build/client/drossmoor_make_map" "$game/data/maps/large.dmap" 1000 1000 8
printf 'ScreenWidth = 2560\nScreenHeight = 1440\nUiScale = 200\n' >"$game/DAvuzad.cfg"

first_frame() {
  local out
  for _ in 1 2 3; do
    out=$(cd "$game" && LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 2560x1440x24" \
      /usr/bin/time -f 'timed seconds=%e peak_rss_kib=%M' \
      "$program" -LocalMap "$1" -DemoScreenshot frame.png 2>&1 >/dev/null | grep '^timed ' || true)
    if [ -n "$out" ] && grep -q "^Map<" "$game/DAvuzad.log"; then
      echo "start-up map=$1 ${out#timed }"
      return
    fi
  done
  echo "the client gave no first frame on $1" >&2
  exit 1
}
small() { first_frame small; }
large() { first_frame large; }
paired "start-up to the first map frame, 1000 x 1000 / 100 x 100" seconds large small "at most 1.2"
paired "peak memory to the first map frame, 1000 x 1000 / 100 x 100" peak_rss_kib large small \
  "at most 1.2"
