#!/usr/bin/env python3
"""Writes the client demo's art into a game folder's data folder.

art/intrface/panel.png (160 x 90) and panel@2x.png (320 x 180): the same interface panel, the
second with twice the pixels per side. Both carry a checkerboard of one texel per square and a
ring of fine lines, so a screenshot shows which of the two reached the window: at UI scale 200
the @2x file lands one texel per real pixel; at 150 the plain file is magnified. A patch of
opaque pure blue (the colour key) loads transparent and shows the map through the panel.

art/misc/egg.png: the engine's start-up sprite, a soft ellipse.

Usage: demo_art.py DATA_FOLDER
"""
import os
import struct
import sys
import zlib

PANEL_W, PANEL_H = 160, 90


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        out.write(chunk(b"IEND", b""))


def panel(factor):
    """The panel at `factor` texels per interface pixel; detail is drawn per texel."""

    def pixel(x, y):
        lx, ly = x / factor, y / factor  # interface pixels
        if lx < 2 or ly < 2 or lx >= PANEL_W - 2 or ly >= PANEL_H - 2:
            return (0xD8, 0xB0, 0x60, 0xFF)
        if 8 <= lx < 40 and 8 <= ly < 40:
            return (0xFF, 0xFF, 0xFF, 0xFF) if (x + y) % 2 else (0, 0, 0, 0xFF)
        if 8 <= lx < 40 and 48 <= ly < 80:
            # Rings one texel wide: sharp at @2x, smeared when magnified.
            dx, dy = x - 24 * factor, y - 64 * factor
            return (0xFF, 0xE0, 0x90, 0xFF) if int((dx * dx + dy * dy) ** 0.5) % 3 == 0 else (0x40, 0x30, 0x20, 0xE0)
        if 130 <= lx < 150 and 60 <= ly < 80:
            return (0, 0, 0xFF, 0xFF)  # the colour key
        return (0x40, 0x30, 0x20, 0xE0)

    return pixel


def egg(x, y, w=64, h=96):
    dx, dy = (x - w / 2) / (w / 2), (y - h / 2) / (h / 2)
    d = dx * dx + dy * dy
    alpha = 0 if d >= 1 else int(255 * (1 - d))
    return (0xFF, 0xFF, 0xFF, alpha)


def main():
    data = sys.argv[1]
    write_png(os.path.join(data, "art", "intrface", "panel.png"), PANEL_W, PANEL_H, panel(1))
    write_png(os.path.join(data, "art", "intrface", "panel@2x.png"), PANEL_W * 2, PANEL_H * 2, panel(2))
    write_png(os.path.join(data, "art", "misc", "egg.png"), 64, 96, egg)


if __name__ == "__main__":
    main()
