#!/usr/bin/env bash
# The updater's demo: a local HTTPS update server publishes a small signed release that holds
# the real Drossmoor.exe and its data (a local map, client scripts and art), and the updater
# brings a fresh game folder up to it in quiet mode, then runs again and finds it up to date.
# Then the installed Drossmoor.exe starts from that folder under Wine (and Xvfb), enters the
# release's map and draws the hex map with its interface, saved as a screenshot. The key pair
# is made for this demo alone; the product's key is never used.
#
# Needs the packages of scripts/setup.sh. BUILD_DIR (default build/demo-updater) holds the
# demo build and its Wine prefix; DEMO_PORT (default 48614) is the server's loopback port.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo=$PWD
build=${BUILD_DIR:-build/demo-updater}
port=${DEMO_PORT:-48614}
demo=$(mktemp -d /tmp/drossmoor-updater-demo.XXXXXX)
nginx_pid=
stop_server() { if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi; }
trap stop_server EXIT

if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "Port $port is taken; run with DEMO_PORT=<a free port>." >&2
  exit 1
fi

echo "== A demo signing key (made now, only for this demo)"
/usr/bin/python3 tools/release_tool.py keygen --private "$demo/demo-key.pem" --public "$demo/demo-key.txt"

echo "== Building the updater for https://localhost:$port/client/ with that key"
cmake --preset windows -B "$build" -DDROSSMOOR_UPDATE_URL="https://localhost:$port/client/" \
  -DDROSSMOOR_RELEASE_KEY="$(cat "$demo/demo-key.txt")" >/dev/null
cmake --build "$build" --target DrossmoorUpdater Drossmoor client_data install_test_ca \
  drossmoor_make_map >/dev/null
export WINEPREFIX=${WINEPREFIX:-$repo/$build/wineprefix}

echo "== The demo release"
release=$demo/release
mkdir -p "$release/data" "$demo/server/client"
cp "$build/client/Drossmoor.exe" "$release/"
cp -R "$build/client/data/." "$release/data/"
/usr/bin/python3 tools/demo_art.py "$release/data" >/dev/null
# The map the client enters: 90 x 140 hexes inside a ring of scroll blockers, the player's
# critter in the middle with two of its group and two strangers around it.
mkdir -p "$release/data/maps" "$release/data/scripts"
cmake/wine-run.sh "$build/client/drossmoor_make_map.exe" \
  "Z:$(echo "$release/data/maps/meadow.dmap" | tr / '\\')" 90 140 10 7 >/dev/null
printf '# The client scripts of the release, one file per line.\nstart.fos\n' \
  >"$release/data/scripts/client.lst"
cat >"$release/data/scripts/start.fos" <<'FOS'
// Runs once the client's scripts are built, before the map is entered: the player's critter
// shows how far it sees and shoots.
void start()
{
    Log("Release scripts started: interface " + __ScreenWidth + " x " + __ScreenHeight + ".");
    CustomCall("SwitchLookBorders");
    CustomCall("SwitchShootBorders");
}
FOS
# Scaled art is named "@2x" and so on, a letter that release paths do not allow: the release
# carries the art at its own size only (UI scale 150 draws that anyway).
find "$release" -name '*@*' -delete
printf 'ScreenWidth = 1920\nScreenHeight = 1080\nUiScale = 150\n' >"$release/DAvuzad.cfg"
printf 'Welcome to Drossmoor.\n' >"$release/readme.txt"
printf 'volume=5\n' >"$release/settings.cfg"
printf 'jump=space\n' >"$release/keys.cfg"
/usr/bin/python3 tools/release_tool.py write --folder "$release" --number 1 \
  --rule 'settings.cfg=once' --rule 'DAvuzad.cfg=once' --rule 'keys.cfg=changed' --key "$demo/demo-key.pem" \
  --output "$demo/server/client/release.txt"
tail -n +2 "$demo/server/client/release.txt"
(cd "$release" && find . -type f | while read -r f; do
  cp "$f" "$demo/server/client/file-$(sha256sum "$f" | cut -c1-64).bin"; done)

echo "== Starting the update server (nginx on 127.0.0.1:$port, test certificate)"
certs=$repo/$build/updater/tests/harness/certs
/usr/bin/python3 updater/tests/harness/servers.py certs --certs "$certs"
mkdir -p "$demo/nginx"
user=; [ "$(id -u)" -eq 0 ] && user="user root root;"
cat >"$demo/nginx/nginx.conf" <<CONF
$user
daemon off;
worker_processes 1;
pid $demo/nginx/nginx.pid;
error_log $demo/nginx/error.log warn;
events { worker_connections 64; }
http {
    access_log $demo/nginx/access.log;
    client_body_temp_path $demo/nginx/body;
    proxy_temp_path $demo/nginx/proxy;
    fastcgi_temp_path $demo/nginx/fastcgi;
    uwsgi_temp_path $demo/nginx/uwsgi;
    scgi_temp_path $demo/nginx/scgi;
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:$port ssl;
        server_name localhost;
        ssl_certificate $certs/localhost.pem;
        ssl_certificate_key $certs/localhost.key;
        ssl_protocols TLSv1.2 TLSv1.3;
        root $demo/server;
    }
}
CONF
# The server stops by itself after five minutes, whatever happens to this script.
timeout 300 nginx -p "$demo/nginx" -e "$demo/nginx/error.log" -c "$demo/nginx/nginx.conf" &
nginx_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
cmake/wine-run.sh "$repo/$build/updater/tests/harness/install_test_ca.exe" \
  "Z:$(echo "$certs/ca.der" | tr / '\\')" >/dev/null

game=$demo/game
mkdir -p "$game"
cp "$build/bin/DrossmoorUpdater.exe" "$game/"
echo "== First run: DrossmoorUpdater.exe --quiet in the empty folder $game"
first=0; cmake/wine-run.sh "$game/DrossmoorUpdater.exe" --quiet || first=$?
echo "exit code: $first"
echo "== Second run: nothing to do"
second=0; cmake/wine-run.sh "$game/DrossmoorUpdater.exe" --quiet || second=$?
echo "exit code: $second"

echo "== DrossmoorUpdater.log"
cat "$game/DrossmoorUpdater.log"
echo "== The game folder"
(cd "$game" && find . -path ./.drossmoor-update -prune -o -type f -printf '%10s  %P\n' | sort -k2)
echo "== DrossmoorUpdater.state"
cut -c1-120 "$game/DrossmoorUpdater.state"

ok=1
[ "$first" -eq 0 ] && [ "$second" -eq 0 ] || ok=0
(cd "$release" && find . -type f | while read -r f; do cmp -s "$f" "$game/$f" || exit 1; done) || ok=0
if [ "$ok" -eq 1 ]; then
  echo "== Demo passed: every file of the release is in place, and the second run found it up to date."
else
  echo "== Demo FAILED; its files are in $demo" >&2
  exit 1
fi

echo "== The installed Drossmoor.exe, started from $game under Wine with -LocalMap meadow:" \
  "1920 x 1080, UI scale 150"
shot=$repo/$build/client-installed.png
rm -f "$shot"
# The runs above leave the prefix's server bound to no display; the client's run needs its own.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
(cd "$game" && LIBGL_ALWAYS_SOFTWARE=1 WINE_RUN_STOP_SERVER=1 xvfb-run -a \
  -s "-screen 0 2560x1440x24" "$repo/cmake/wine-run.sh" Drossmoor.exe -LocalMap meadow \
  -DemoScreenshot "Z:$(echo "$shot" | tr / '\\')") || true
grep -E "^(Script: Release scripts started|Change map|Map<)" "$game/DAvuzad.log" || true
if [ -s "$shot" ] && grep -q "^DAvuzad finished.$" "$game/DAvuzad.log" &&
  grep -q "^Script: Release scripts started: " "$game/DAvuzad.log" &&
  grep -q "^Map<7> loaded, 90x140 hexes.$" "$game/DAvuzad.log" &&
  ! grep -q "not entered" "$game/DAvuzad.log"; then
  echo "Screenshot: $shot"
  echo "== Demo passed: the client installed by the updater entered the release's map and drew it."
  rm -rf "$demo"
else
  echo "== Demo FAILED; its files are in $demo" >&2
  exit 1
fi
