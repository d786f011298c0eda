#!/usr/bin/env bash
# The client's demo: builds the native client and runs the Drossmoor program in a game folder
# of its own. Its options come from a configuration file (a real size of 1920 x 1080, UI scale
# 150, linear sprite filtering) and from the command line ("-UiScale 200" on the first run).
# Each run draws a frame: map art at the real size under an interface panel at the UI scale; at
# 200 the panel's one-pixel checkerboard shows as hard 2 x 2 blocks, at 150 the texture's own
# linear filter smooths it.
#
# With a display the window opens there and stays until it is closed. Without one, each run
# happens under Xvfb and saves what the window showed into the build tree.
#
# Needs the packages of scripts/setup.sh. BUILD_DIR (default build/native) is the build tree.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${BUILD_DIR:-build/native}

echo "== Building the native client in $build"
cmake --preset native -B "$build" >/dev/null
cmake --build "$build" --target Drossmoor -j "$(nproc)" >/dev/null

game=$PWD/$build/demo
mkdir -p "$game/data"
# The client's own data (its font) as the build laid it out.
cp -R "$build/client/data/." "$game/data/"
cat > "$game/DAvuzad.cfg" <<'CFG'
ScreenWidth = 1920
ScreenHeight = 1080
UiScale = 150
SpritesFiltering = 1
CFG
program=$PWD/$build/client/Drossmoor

run() {
  local shot=$1
  shift
  if [ -n "${DISPLAY:-}" ]; then
    (cd "$game" && "$program" "$@")
  else
    rm -f "$shot"
    (cd "$game" && LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 2560x1440x24" \
      "$program" "$@" -DemoScreenshot "$shot")
    [ -s "$shot" ] || { echo "No screenshot was saved; see $game/DAvuzad.log" >&2; exit 1; }
    echo "Screenshot: $shot"
  fi
}

echo "== Drossmoor -UiScale 200 (interface 960 x 540 over a 1920 x 1080 window)"
run "$game/client.png" -UiScale 200
echo "== Drossmoor with the configured UI scale 150 (interface 1280 x 720)"
run "$game/client-ui150.png"
