#!/usr/bin/env bash
# Runs the client with the real X pointer moved over its window (the client demo calls it, under
# Xvfb when there is no display): demo-pointer.sh GAME_FOLDER PROGRAM X Y SHOT [OPTIONS...]
# waits for the window, moves the pointer to (X, Y) with xdotool and, when SHOT is not empty,
# saves the X screen there with ImageMagick's import and ends the program; with an empty SHOT
# the program stays until its window is closed.
set -euo pipefail
game=$1 program=$2 x=$3 y=$4 shot=$5
shift 5
(cd "$game" && exec "$program" "$@") &
pid=$!
for _ in $(seq 1 50); do
  xdotool search --pid "$pid" >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 1
xdotool mousemove "$x" "$y"
sleep 1
if [ -n "$shot" ]; then
  import -window root "$shot"
  kill "$pid"
fi
wait "$pid" || true
