#!/usr/bin/env bash
# The main job: the updater brings a fresh game folder up to a small signed release served
# on this machine, then the client draws a frame at the chosen UI scale.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
for part in updater client; do
  if [ -f "scripts/demo-$part.sh" ]; then
    echo "== $part =="
    bash "scripts/demo-$part.sh"
  fi
done
