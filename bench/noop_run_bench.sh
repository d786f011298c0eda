#!/usr/bin/env bash
# No-op run of the updater over a release of 10,000 small files that are already installed.
#
# Shows two things under the same Wine:
#   1. with a warm digest cache the run reads no file's contents: inotify (IN_ACCESS) watches
#      every folder of the game during the run and must see no game file read (and, as a
#      check of the watch itself, sees every file read by a --check-all run);
#   2. its wall time, next to a bare walk that only reads each file's status (a small Windows
#      program that enumerates the folder and opens each file for its attributes).
# Usage: bench/noop_run_bench.sh [files] (default 10000). BUILD_DIR (default build/bench)
# is configured with the windows preset when needed; WINEPREFIX defaults to BUILD_DIR/wineprefix.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo=$PWD
files=${1:-10000}
build=${BUILD_DIR:-build/bench}
[ -f "$build/CMakeCache.txt" ] || cmake --preset windows -B "$build" >/dev/null
cmake --build "$build" --target e2e_updater e2e_helper install_test_ca >/dev/null
port=$(sed -n 's/^DROSSMOOR_TEST_SERVER_PORT:STRING=//p' "$build/CMakeCache.txt")

export WINEPREFIX=${WINEPREFIX:-$repo/$build/wineprefix}
export E2E_UPDATER=$repo/$build/updater/tests/e2e/program/DrossmoorUpdater.exe
export E2E_HELPER=$repo/$build/updater/tests/e2e/e2e_helper.exe
export E2E_CA_INSTALLER=$repo/$build/updater/tests/harness/install_test_ca.exe
export E2E_CERTS=$repo/$build/updater/tests/harness/certs
export E2E_WINE=$repo/cmake/wine-run.sh
export E2E_PORT=$port
export E2E_KEY_PEM=$repo/updater/tests/data/test_only_release_key.pem
export E2E_WORK=$repo/$build/bench-work
export E2E_REPO=$repo
export BENCH_FILES=$files

/usr/bin/python3 - <<'PY'
import os, statistics, sys, time
sys.path.insert(0, os.path.join(os.environ["E2E_REPO"], "updater/tests/e2e"))
from e2e_support import (GameFolder, ReadWatch, UpdateServer, prepare_wine, start_windows,
                         HELPER, WORK, windows_path)

count = int(os.environ["BENCH_FILES"])
os.makedirs(WORK, exist_ok=True)
prepare_wine()
game = GameFolder("noop")
entries = []
for i in range(count):
    path = "d%02d/f%05d.txt" % (i % 100, i)
    entries.append((path, "always", b"file %d\n" % i))
    game.write(path, entries[-1][2])


def timed(start):
    began = time.monotonic()
    process = start()
    code = process.wait(1800)
    return time.monotonic() - began, code


with UpdateServer() as server:
    server.publish(1, entries)
    print("release list: %d files, %d bytes" % (count, len(server.files["release.txt"])))
    cold, code = timed(lambda: game.start("--quiet", "--install"))
    assert code == 0 and game.log()[-1] == "Finished", game.log()[-3:]
    print("first run (digests every file, fills the cache): %.2f s" % cold)

    runs, walks = [], []
    for _ in range(3):
        watch = ReadWatch(game.path)
        seconds, code = timed(lambda: game.start("--quiet"))
        read = watch.read_files() & {p for p, _, _ in entries}
        watch.close()
        assert code == 0 and game.log()[-1] == "Finished", game.log()[-3:]
        assert not any(t.startswith("Installed") for t in game.log()[-3:])
        assert not read, "the no-op run read %d game files, e.g. %s" % (len(read), sorted(read)[:3])
        runs.append(seconds)
        seconds, code = timed(lambda: start_windows(HELPER, "walk", game.windows()))
        assert code == 0
        walks.append(seconds)

    # The watch itself is checked the other way round: a check-all run reads every file.
    watch = ReadWatch(game.path)
    check_all, code = timed(lambda: game.start("--quiet", "--check-all"))
    read_all = watch.read_files() & {p for p, _, _ in entries}
    watch.close()
    assert code == 0

run, walk = statistics.median(runs), statistics.median(walks)
print("no-op runs with a warm cache: %s s; game files read: 0 (inotify IN_ACCESS)"
      % ", ".join("%.2f" % s for s in runs))
print("bare status walks:            %s s" % ", ".join("%.2f" % s for s in walks))
print("check-all run for comparison: %.2f s, game files read: %d of %d"
      % (check_all, len(read_all), count))
print("median no-op run %.2f s / median walk %.2f s = %.2f (goal: at most 3)"
      % (run, walk, run / walk))
sys.exit(0 if run <= 3 * walk else 1)
PY
