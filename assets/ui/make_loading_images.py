#!/usr/bin/env python3
"""Draws the start-up loading screen's pictures into assets/ui/BigLoading.

Run from anywhere: python3 assets/ui/make_loading_images.py
The background is drawn at half the design size (the view scales it to the
screen's height, keeping its aspect); the cover matches it.
"""
import math
import os

from make_images import HERE, write_png

WIDTH, HEIGHT = 375, 667


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def background(x, y):
    # A dusk sky over a dark hill, with a few fixed stars.
    top, bottom = (34, 22, 64), (193, 104, 249)
    color = lerp(top, bottom, (y / HEIGHT) ** 1.6)
    hill = HEIGHT * 0.78 + 28 * math.sin(x / WIDTH * math.pi * 1.5)
    if y > hill:
        color = lerp((52, 30, 84), (24, 14, 40), min(1.0, (y - hill) / 120))
    for sx, sy, r in ((60, 80, 1.6), (140, 40, 1.2), (300, 110, 1.8), (262, 318, 1.1), (90, 260, 1.3)):
        d = math.hypot(x + 0.5 - sx, y + 0.5 - sy)
        if d < r + 1:
            glow = max(0.0, min(1.0, r + 1 - d))
            color = lerp(color, (255, 244, 214), glow)
    return color + (255,)


def cover(x, y):
    # The brand colour with an open book and a quill in the middle.
    color = (42, 29, 61)
    cx, cy = WIDTH / 2, HEIGHT * 0.42
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    # Two pages: curved quads either side of the spine.
    if abs(dx) < 70 and -8 + abs(dx) * 0.18 < dy < 52 + abs(dx) * 0.12:
        color = (246, 239, 255) if abs(dx) > 3 else (193, 104, 249)
    # The quill: a slanted feather above the right page.
    qx, qy = dx - 24, dy + 34
    along = qx * 0.6 + qy * -0.8
    across = qx * 0.8 + qy * 0.6
    if -50 < along < 40 and abs(across) < 9 * (1 - abs(along - 0) / 60) + 1:
        color = (246, 183, 60)
    return color + (255,)


def main():
    out = os.path.join(HERE, "BigLoading")
    write_png(os.path.join(out, "loading_bg.png"), WIDTH, HEIGHT, background)
    write_png(os.path.join(out, "loading_cover.png"), WIDTH, HEIGHT, cover)


if __name__ == "__main__":
    main()
