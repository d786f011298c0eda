#!/usr/bin/env bash
# Peak memory of the client at large screens: the 32-bit Drossmoor.exe under Wine (or the native
# program), on a local map, saving a screenshot of the first frame (-DemoScreenshot), then ending.
# For each size the script prints the peak resident size (VmHWM) of the client's process, polled
# until it ends, and whether the screenshot came. (Wine reserves most of a 32-bit address space
# at start, so the address space's peak tells nothing there.)
# Goal: 7680 x 4320 at UI scale 400 on a map, screenshot included, at most 800 MB resident.
#   BUILD      windows (default) or native: which preset's program runs
#   SIZES      "WxHxUI ..." (default: 1920x1080x100 3840x2160x200 5120x2880x300 7680x4320x400)
#   MAP        1 (default) runs on a local map, 0 without one
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${BUILD:-windows}
sizes=${SIZES:-1920x1080x100 3840x2160x200 5120x2880x300 7680x4320x400}
map=${MAP:-1}

[ -f "build/$build/CMakeCache.txt" ] || cmake --preset "$build" >/dev/null
cmake --build --preset "$build" --target Drossmoor client_data >/dev/null
maker=build/native/client/drossmoor_make_map
[ -x "$maker" ] || { cmake --preset native >/dev/null; cmake --build --preset native --target drossmoor_make_map >/dev/null; }
if [ "$build" = windows ]; then
  program=("$root/cmake/wine-run.sh" "Z:$root/build/windows/client/Drossmoor.exe")
  export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wineprefix-screen-memory}
  export WINE_RUN_STOP_SERVER=1
  name=Drossmoor.exe
else
  program=("$root/build/native/client/Drossmoor")
  name=Drossmoor
fi

game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
mkdir -p "$game/data/maps"
cp -R "build/$build/client/data/." "$game/data/"
python3 tools/demo_art.py "$game/data"
"$maker" "$game/data/maps/meadow.dmap" 90 140 10 7 >/dev/null
map_args=()
[ "$map" = 1 ] && map_args=(-LocalMap meadow)
# The client's own process, found by a mark in its environment: other clients may be running.
mark="DROSSMOOR_SCREEN_MEMORY=$$"

kib() { sed -n "s/^$1:[[:space:]]*\([0-9]*\) kB/\1/p" "/proc/$2/status" 2>/dev/null || true; }
client_pid() {
  for pid in $(pgrep -x "$name"); do
    grep -qzx "$mark" "/proc/$pid/environ" 2>/dev/null && { echo "$pid"; return; }
  done
  true
}

printf '%-12s %4s %12s %s\n' size ui resident_MB screenshot
for size in $sizes; do
  IFS=x read -r w h ui <<<"$size"
  rm -f "$game/shot.png"
  (cd "$game" && env "$mark" LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 2560x1440x24" \
    "${program[@]}" -ScreenWidth "$w" -ScreenHeight "$h" -UiScale "$ui" "${map_args[@]}" \
    -DemoScreenshot 'shot.png' >/dev/null 2>&1) &
  runner=$!
  pid= hwm=0
  while kill -0 "$runner" 2>/dev/null; do
    [ -n "$pid" ] && [ -e "/proc/$pid" ] || pid=$(client_pid)
    if [ -n "$pid" ]; then
      now=$(kib VmHWM "$pid"); [ -n "$now" ] && [ "$now" -gt "$hwm" ] && hwm=$now
    fi
    sleep 0.02
  done
  wait "$runner" || true
  shot=no
  [ -s "$game/shot.png" ] && shot=yes
  printf '%-12s %4s %12d %s\n' "${w}x$h" "$ui" $((hwm / 1024)) "$shot"
done
