#!/usr/bin/env bash
# Download throughput from nginx on localhost: the updater's DownloadFile against a plain WinHTTP
# loop under the same Wine, and curl on the host as a reference; also DownloadFile's peak memory
# for a small and a large file. Not a test: it prints figures.
# Usage: [ROUNDS=5] bench/transfer_bench.sh [build dir, default build/h-transfer] [MiB, default 256]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$here/build/h-transfer}")
mib=${2:-256}
rounds=${ROUNDS:-5}
work=$build/bench
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
wine_run=$here/cmake/wine-run.sh
servers=$here/updater/tests/harness/servers.py

[ -f "$build/build.ninja" ] || cmake --preset windows -B "$build" >/dev/null
cmake --build "$build" --target updater_core install_test_ca >/dev/null

mkdir -p "$work/bin" "$work/root/client" "$work/out"
cxx=(i686-w64-mingw32-g++-posix -std=c++17 -O2 -municode -static
     -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_WIN32_WINNT=0x0601
     -I"$here/updater" -I"$build/updater/generated")
"${cxx[@]}" -o "$work/bin/download_bench.exe" "$here/bench/download_bench.cpp" \
  "$build/updater/libupdater_core.a" -lwinhttp -lpsapi
"${cxx[@]}" -o "$work/bin/winhttp_loop.exe" "$here/bench/winhttp_loop.cpp" -lwinhttp -lpsapi

big=file-bench-$mib.bin
small=file-bench-16.bin
[ -f "$work/root/client/$big" ] || head -c $((mib * 1048576)) /dev/urandom >"$work/root/client/$big"
[ -f "$work/root/client/$small" ] || head -c $((16 * 1048576)) /dev/urandom >"$work/root/client/$small"

/usr/bin/python3 "$servers" start --state "$work/state" --root "$work/root" \
  --certs "$build/updater/tests/harness/certs" --lifetime 900 >"$work/servers.env"
trap '/usr/bin/python3 "$servers" stop --state "$work/state"' EXIT
set -a; . "$work/servers.env"; set +a
certs=$(dirname "$TEST_CA_PEM")
"$wine_run" "$build/updater/tests/harness/install_test_ca.exe" "Z:${certs//\//\\}\\ca.der"

win() { local p=$1; echo "Z:${p//\//\\}"; }
url=https://localhost:$UPDATE_SERVER_PORT/client/
out=$work/out

# Wine's own process size is part of the figure: report the host's view of the process too.
under_time() {
  /usr/bin/python3 -c '
import os, subprocess, sys
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE, text=True)
line = child.stdout.read().strip()
_, status, usage = os.wait4(child.pid, 0)
print(f"{line} host_max_rss_mib={usage.ru_maxrss / 1024:.1f}")
sys.exit(os.waitstatus_to_exitcode(status))' "$@"
}

echo "file: $mib MiB from nginx, TLS, localhost; Wine $(wine --version); $rounds rounds"
for round in $(seq "$rounds"); do
  curl -s --cacert "$TEST_CA_PEM" -o "$out/curl.bin" -w "curl bytes=%{size_download} seconds=%{time_total} mib_per_s=%{speed_download}\n" "$url$big" |
    awk '{ split($4, a, "="); $4 = sprintf("mib_per_s=%.1f", a[2] / 1048576); print }'
  under_time "$wine_run" "$work/bin/winhttp_loop.exe" "$UPDATE_SERVER_PORT" "/client/$big" "$(win "$out/loop.bin")"
  under_time "$wine_run" "$work/bin/download_bench.exe" "$url" "$big" "$(win "$out/download.part")" $((mib * 1048576))
done | tee "$work/figures.txt"
# Wine's throughput wanders from run to run; the medians compare fairly.
/usr/bin/python3 - "$work/figures.txt" <<'PY'
import statistics, sys
speeds = {}
for line in open(sys.argv[1]):
    fields = dict(f.split("=", 1) for f in line.split()[1:])
    speeds.setdefault(line.split()[0], []).append(float(fields["mib_per_s"]))
median = {name: statistics.median(values) for name, values in speeds.items()}
for name, value in median.items():
    print(f"median {name} mib_per_s={value:.1f}")
print(f"DownloadFile / WinHttpLoop = {100 * median['DownloadFile'] / median['WinHttpLoop']:.0f}%")
PY
cmp -s "$out/download.part" "$work/root/client/$big" && echo "DownloadFile result identical to the served file"
echo "small file for the memory comparison:"
under_time "$wine_run" "$work/bin/download_bench.exe" "$url" "$small" "$(win "$out/small.part")" $((16 * 1048576))
rm -f "$out"/*
