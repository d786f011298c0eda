#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test: the updater and the
# Windows client under Wine (windows preset), the client natively under Xvfb (native preset).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh

jobs=$(nproc)
for preset in windows native; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
done

status=0
ctest --preset windows || status=1
ctest --preset native || status=1
exit $status
