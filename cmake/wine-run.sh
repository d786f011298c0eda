#!/usr/bin/env bash
# Runs a Windows program under 32-bit Wine in the build tree's own prefix, creating the
# prefix once. WINEPREFIX may be set by the caller; otherwise it is build/windows/wineprefix.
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
) 9>"$WINEPREFIX.lock"
# Start the prefix's server ourselves, detached from our output: a server started by the first
# program would inherit its pipes and keep the test runner waiting until the server exits.
wineserver -p5 </dev/null >/dev/null 2>&1 || true
exec wine "$@"
