#!/usr/bin/env python3
"""Draws the reading screen's pictures into assets/ui/Read.

Run from anywhere: python3 assets/ui/make_read_images.py
The stage picture stands behind the boxes until the background controller
shows the story's own scenes: a quiet harbour at night, drawn at half the
design size. The box pictures are nine-sliced panels; the two round buttons
carry a back arrow and a gear.
"""
import math
import os

from make_images import HERE, rounded, write_png

OUT = os.path.join(HERE, "Read")
WIDTH, HEIGHT = 375, 667


def lerp(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def stage(x, y):
    px, py = x + 0.5, y + 0.5
    horizon = HEIGHT * 0.62
    color = lerp((18, 22, 52), (70, 60, 120), (py / horizon) ** 1.3)
    # A low moon and its glow.
    d = math.hypot(px - 90, py - 170)
    color = lerp(color, (250, 236, 210), max(0.0, 1 - (d - 26) / 80) ** 2 * 0.3)
    if d < 26.5:
        color = lerp(color, (252, 244, 226), min(1.0, 26.5 - d))
    for sx, sy in ((40, 50), (150, 80), (230, 40), (300, 120), (340, 60), (260, 200), (190, 150)):
        if math.hypot(px - sx, py - sy) < 1.4:
            color = (250, 248, 236)
    if py > horizon:
        depth = (py - horizon) / (HEIGHT - horizon)
        sea = lerp((46, 44, 96), (10, 12, 32), depth ** 0.6)
        path = max(0.0, 1 - abs(px - 90) / (14 + 50 * depth))
        ripple = 0.5 + 0.5 * math.sin(py * 1.1 + math.sin(px * 0.2) * 2)
        color = lerp(sea, (250, 226, 190), path * ripple * (1 - depth) * 0.7)
    # Harbour houses on the right, with lit windows.
    roof = horizon - 60 - 18 * math.sin(px * 0.05)
    if px > 210 and roof < py < horizon + 4:
        color = (24, 20, 44)
        wx, wy = (px - 210) % 26, (py - roof) % 22
        if 8 < wx < 15 and 6 < wy < 13 and py < horizon - 6:
            color = (246, 196, 110)
    return (int(color[0]), int(color[1]), int(color[2]), 255)


def circle_button(size, fill):
    def pixel(x, y):
        r = size / 2
        d = math.hypot(x + 0.5 - r, y + 0.5 - r) - (r - 1)
        a = max(0.0, min(1.0, 0.5 - d))
        return (fill[0], fill[1], fill[2], int(fill[3] * a))
    return pixel


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def back_arrow(size):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = min(segment_distance(px, py, size * 0.62, size * 0.2, size * 0.32, size * 0.5),
                segment_distance(px, py, size * 0.32, size * 0.5, size * 0.62, size * 0.8))
        a = max(0.0, min(1.0, size * 0.06 + 0.5 - d))
        return (255, 255, 255, int(255 * a))
    return pixel


def gear(size):
    def pixel(x, y):
        px, py = x + 0.5 - size / 2, y + 0.5 - size / 2
        r = math.hypot(px, py)
        angle = math.atan2(py, px)
        outer = size * 0.36 + (size * 0.07 if math.cos(angle * 8) > 0.3 else 0)
        ring = max(0.0, min(1.0, outer + 0.5 - r)) * max(0.0, min(1.0, r - size * 0.14 + 0.5))
        return (255, 255, 255, int(255 * ring))
    return pixel


def hand(size):
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2)
        ring = max(0.0, 1 - abs(d - size * 0.36) / 3) + max(0.0, min(1.0, size * 0.16 - d))
        return (255, 255, 255, int(220 * min(1.0, ring)))
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "stage.png"), WIDTH, HEIGHT, stage)
    write_png(os.path.join(OUT, "box_bg.png"), 64, 64, rounded(64, 64, 24, (255, 250, 242, 240), (214, 176, 120, 255), 3))
    write_png(os.path.join(OUT, "intro_bg.png"), 64, 64, rounded(64, 64, 20, (22, 16, 40, 215), (238, 200, 130, 255), 2))
    write_png(os.path.join(OUT, "name_bg.png"), 48, 48, rounded(48, 48, 18, (120, 70, 150, 255)))
    write_png(os.path.join(OUT, "option_bg.png"), 48, 48, rounded(48, 48, 20, (255, 244, 226, 255), (190, 140, 90, 255), 2))
    write_png(os.path.join(OUT, "btn_bg.png"), 80, 80, circle_button(80, (20, 14, 36, 150)))
    write_png(os.path.join(OUT, "back.png"), 48, 48, back_arrow(48))
    write_png(os.path.join(OUT, "setting.png"), 48, 48, gear(48))
    write_png(os.path.join(OUT, "hand.png"), 64, 64, hand(64))


if __name__ == "__main__":
    main()
