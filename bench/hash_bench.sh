#!/usr/bin/env bash
# HashFile throughput on a 256 MiB file, against (a) the same process hashing the same bytes
# from memory with CNG and (b) the host's sha256sum. Goal: HashFile within 10% of (a) and not
# slower than (b). All runs read a warm page cache; each figure is the best of ROUNDS runs.
#   BUILD_DIR  build tree of the windows preset (default build/windows)
#   ROUNDS     runs per method (default 5)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-build/windows}
rounds=${ROUNDS:-5}
export WINEPREFIX=${WINEPREFIX:-$root/$build/wineprefix}

[ -f "$build/CMakeCache.txt" ] || cmake --preset windows -B "$build" >/dev/null
cmake --build "$build" --target hash_bench >/dev/null

data="$root/$build/bench/hash_bench.dat"
size=$((256 * 1048576))
mkdir -p "$(dirname "$data")"
if [ "$(stat -c %s "$data" 2>/dev/null || echo 0)" != "$size" ]; then
  head -c "$size" /dev/urandom >"$data"
fi
cat "$data" >/dev/null

# awk rather than bc: it is on every Debian system.
calc() { awk "BEGIN { print ($1) }"; }

best=
for _ in $(seq "$rounds"); do
  start=$(date +%s.%N)
  host_digest=$(sha256sum "$data" | cut -d' ' -f1)
  took=$(calc "$(date +%s.%N) - $start")
  if [ -z "$best" ] || [ "$(calc "$took < $best")" = 1 ]; then best=$took; fi
done
host_seconds=$best

windows_path="Z:${data//\//\\}"
out=$(cmake/wine-run.sh "$build/updater/tests/bench/hash_bench.exe" "$windows_path" "$rounds")
read -r _ memory_digest memory_seconds _ <<<"$(grep '^memory ' <<<"$out")"
read -r _ file_digest file_seconds _ <<<"$(grep '^hashfile ' <<<"$out")"

rate() { awk "BEGIN { printf \"%.1f\", 256 / $1 }"; }
printf '%-28s %10s %10s\n' method seconds MiB/s
printf '%-28s %10.3f %10s\n' "HashFile" "$file_seconds" "$(rate "$file_seconds")"
printf '%-28s %10.3f %10s\n' "(a) CNG from memory" "$memory_seconds" "$(rate "$memory_seconds")"
printf '%-28s %10.3f %10s\n' "(b) sha256sum on the host" "$host_seconds" "$(rate "$host_seconds")"

if [ "$file_digest" != "$memory_digest" ] || [ "$file_digest" != "$host_digest" ]; then
  echo "digests differ: HashFile $file_digest, memory $memory_digest, sha256sum $host_digest" >&2
  exit 1
fi
ratio() { awk "BEGIN { printf \"%.3f\", $1 / $2 }"; }
verdict() { if [ "$(calc "$1")" = 1 ]; then echo met; else echo missed; fi; }
echo "HashFile / (a): $(ratio "$file_seconds" "$memory_seconds") (goal <= 1.10: $(verdict "$file_seconds <= 1.10 * $memory_seconds"))"
echo "HashFile / (b): $(ratio "$file_seconds" "$host_seconds") (goal <= 1.00: $(verdict "$file_seconds <= $host_seconds"))"
