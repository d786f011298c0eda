#!/usr/bin/env bash
# The client's demo: builds the native client and runs the Drossmoor program in a game folder
# of its own, twice. The interface panel is PNG art of the game folder (tools/demo_art.py) in
# two forms, panel.png and panel@2x.png: at UI scale 200 the @2x file reaches the window one
# texel per real pixel (its one-texel checkerboard and rings stay sharp); at 150 the plain file
# is magnified and its linear filter smooths it. Its blue patch is the colour key and shows the
# map through the panel.
#
# 1. A local map at 2560 x 1440 real pixels and UI scale 200 (interface 1280 x 720): the
#    program enters the map named by "-LocalMap" without a game server, the log shows the zoom
#    fit's line ("Zoom fit on map entry: ..."), and the screenshot shows the hex map drawn at the
#    real size with the sharp interface panel over it. The game folder's client scripts
#    (data\scripts\client.lst) run their start() first and write a line to the log.
# 2. No map, from the configuration file (1920 x 1080, UI scale 150, linear filtering): map art
#    at the real size under the plain interface panel, smoothed by its linear filter.
# 3. The same map at UI scale 200 with the move cursor (the scripts' start() calls
#    ChangeCursor(1)): xdotool moves the real X pointer over the map, and the screenshot shows
#    the hex cursor on the hex under it with the number of steps from the player's critter.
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
cmake --build "$build" --target Drossmoor drossmoor_make_map -j "$(nproc)" >/dev/null

game=$PWD/$build/demo
mkdir -p "$game/data/maps" "$game/data/scripts"
# The client's own data (its font) as the build laid it out.
cp -R "$build/client/data/." "$game/data/"
python3 tools/demo_art.py "$game/data"
cat > "$game/DAvuzad.cfg" <<'CFG'
ScreenWidth = 1920
ScreenHeight = 1080
UiScale = 150
SpritesFiltering = 1
CFG
# A 90 x 140 map whose ring of scroll blockers, 10 hexes in from its edges, is narrower than
# the 80 x 120 hexes a 2560 x 1440 window shows at zoom 1.0.
"$PWD/$build/client/drossmoor_make_map" "$game/data/maps/meadow.dmap" 90 140 10 7 >/dev/null
printf '# The client scripts of the demo, one file per line.\nstart.fos\n' > "$game/data/scripts/client.lst"
cat > "$game/data/scripts/start.fos" <<'FOS'
// Runs once the client's scripts are built, before the map is entered.
void start()
{
    Log("Demo scripts started: zoom " + __SpritesZoomMin + " to " + __SpritesZoomMax +
        ", interface " + __ScreenWidth + " x " + __ScreenHeight + ".");
    ChangeCursor(1);
}
FOS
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

echo "== Drossmoor -LocalMap meadow at 2560 x 1440, UI scale 200 (interface 1280 x 720)"
run "$game/client-map.png" -ScreenWidth 2560 -ScreenHeight 1440 -UiScale 200 -LocalMap meadow
grep -q "^Zoom fit on map entry: " "$game/DAvuzad.log" ||
  { echo "The log has no zoom fit line; see $game/DAvuzad.log" >&2; exit 1; }
echo "== Drossmoor without a map, configured 1920 x 1080 at UI scale 150 (interface 1280 x 720)"
run "$game/client-ui150.png"

echo "== Drossmoor -LocalMap meadow at UI scale 200, the real pointer over the map with cursor 1"
pointer_args=(-ScreenWidth 2560 -ScreenHeight 1440 -UiScale 200 -LocalMap meadow)
if [ -n "${DISPLAY:-}" ]; then
  bash scripts/demo-pointer.sh "$game" "$program" 1700 900 "" "${pointer_args[@]}"
else
  shot=$game/client-pointer.png
  rm -f "$shot"
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 2560x1440x24" \
    bash scripts/demo-pointer.sh "$game" "$program" 1700 900 "$shot" "${pointer_args[@]}"
  [ -s "$shot" ] || { echo "No screenshot was saved; see $game/DAvuzad.log" >&2; exit 1; }
  echo "Screenshot: $shot"
fi
