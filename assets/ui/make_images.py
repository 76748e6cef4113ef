#!/usr/bin/env python3
"""Draws the pictures of the UI packages (plain RGBA PNGs, no outside libraries).

Run from anywhere: python3 assets/ui/make_images.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def rounded(width, height, radius, fill, border=None, border_width=0):
    def pixel(x, y):
        # Distance outside the rounded rectangle, for a soft edge.
        cx = min(max(x + 0.5, radius), width - radius)
        cy = min(max(y + 0.5, radius), height - radius)
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - radius
        if d > 0.5:
            # Transparent pixels keep the colour so filtering leaves no dark fringe.
            return (fill[0], fill[1], fill[2], 0)
        coverage = min(1.0, 0.5 - d)
        color = fill
        if border and d > -border_width:
            color = border
        return (color[0], color[1], color[2], int(color[3] * coverage))
    return pixel


def ring_spinner(size, rgb):
    """A soft ring that fades in round the circle, for the spinners that turn it."""
    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        d = math.hypot(dx, dy)
        ring = max(0.0, 1 - abs(d - size * 0.38) / (size * 0.07))
        angle = (math.atan2(dy, dx) + math.pi) / (2 * math.pi)
        return (rgb[0], rgb[1], rgb[2], int(230 * ring * (0.15 + 0.85 * angle)))
    return pixel


def main():
    base = os.path.join(HERE, "Base")
    write_png(os.path.join(base, "white.png"), 4, 4, lambda x, y: (255, 255, 255, 255))
    write_png(os.path.join(base, "panel_bg.png"), 48, 48,
              rounded(48, 48, 16, (255, 255, 255, 255), (214, 200, 236, 255), 3))
    write_png(os.path.join(base, "button_bg.png"), 40, 40, rounded(40, 40, 14, (193, 104, 249, 255)))
    # Every modal wait's card: dark ink with a lilac edge, so the spinner and the white tip read on it.
    write_png(os.path.join(base, "wait_bg.png"), 48, 48,
              rounded(48, 48, 18, (42, 29, 61, 255), (120, 88, 170, 255), 2))

    def spinner(x, y):
        dx, dy = x + 0.5 - 24, y + 0.5 - 24
        r = math.hypot(dx, dy)
        if r < 14 or r > 22:
            return (193, 104, 249, 0)
        angle = (math.atan2(dy, dx) + math.pi) / (2 * math.pi)
        return (193, 104, 249, int(255 * angle))
    write_png(os.path.join(base, "spinner.png"), 48, 48, spinner)

    def star(x, y):
        dx, dy = x + 0.5 - 32, y + 0.5 - 32
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        edge = 18 + 10 * math.cos(5 * a)
        return (255, 205, 64, 255) if r <= edge else (255, 205, 64, 0)
    write_png(os.path.join(base, "star.png"), 64, 64, star)


if __name__ == "__main__":
    main()
