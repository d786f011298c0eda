#!/usr/bin/env bash
# Runs a Windows program under 32-bit Wine in the build tree's own prefix, creating the
# prefix once. WINEPREFIX may be set by the caller; otherwise it is build/windows/wineprefix.
# With WINE_RUN_STOP_SERVER set, the prefix's server is stopped when the program ends.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/windows/wineprefix}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$WINEPREFIX/.ready"
  fi
  # A crash is told on stderr with its backtrace; a crash dialog would wait for a click that
  # no test gives.
  if [ ! -f "$WINEPREFIX/.no-crash-dialog" ]; then
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      >/dev/null 2>&1
    touch "$WINEPREFIX/.no-crash-dialog"
  fi
) 9>"$WINEPREFIX.lock"
# Start the prefix's server ourselves, detached from our output: a server started by the first
# program would inherit its pipes and keep the test runner waiting until the server exits.
wineserver -p5 </dev/null >/dev/null 2>&1 || true
if [ -z "${WINE_RUN_STOP_SERVER:-}" ]; then
  exec wine "$@"
fi
# The prefix's desktop process stays bound to the X display it started on: a program for
# another display (each test's own Xvfb) needs the server and its processes gone first.
status=0
wine "$@" || status=$?
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
exit $status
