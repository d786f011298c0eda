#!/usr/bin/env bash
# Peak memory of loading one 8192 x 8192 PNG, the largest image the client takes: the native
# client starts in a game folder whose interface panel is that image, saves its first frame
# and ends; its peak resident size is set beside the same run without the panel.
# Usage: bench/art_peak_bench.sh. Uses the native preset's build (build/native).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
program=$PWD/build/native/client/Drossmoor
[ -x "$program" ] || { echo "Build the native preset first." >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data/art/intrface"
printf 'ScreenWidth = 640\nScreenHeight = 480\n' >"$work/DAvuzad.cfg"

# A gradient, so the file stays small (about 1 MB) while its pixels are 256 MiB.
python3 - "$work/panel.png" <<'PY'
import struct, sys, zlib
w = h = 8192
row = b"\0" + bytes((x * 7) & 255 for x in range(w * 4))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(row * h, 6)) + chunk(b"IEND", b""))
open(sys.argv[1], "wb").write(png)
PY

peak() {
  (cd "$work" && LIBGL_ALWAYS_SOFTWARE=1 SDL_VIDEODRIVER=x11 xvfb-run -a \
    -s "-screen 0 1280x1024x24" /usr/bin/time -f "%M" -o "$work/rss" "$program" \
    -DemoScreenshot frame.png >/dev/null 2>&1)
  cat "$work/rss"
}
without=$(peak)
cp "$work/panel.png" "$work/data/art/intrface/panel.png"
with=$(peak)
pixels=$((8192 * 8192 * 4 / 1024))
echo "peak resident size without the panel: ${without} KiB"
echo "peak resident size with the panel:    ${with} KiB"
awk -v a="$without" -v b="$with" -v p="$pixels" \
  'BEGIN { printf "the panel costs %d KiB at peak, %.2f times its 256 MiB of pixels\n", b - a, (b - a) / p }'
grep -q "Screenshot saved" "$work/DAvuzad.log" || { echo "the run with the panel failed" >&2; exit 1; }
