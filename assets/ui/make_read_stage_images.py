#!/usr/bin/env python3
"""Draws the pictures of the reading screen's stage into assets/ui/Read.

Run from anywhere: python3 assets/ui/make_read_stage_images.py
The weather pictures are transparent layers the effect components move:
slanted rain streaks and soft snow flakes (each tiles vertically, so two
copies stacked loop without a seam), a warm light beam and glow, and a
lightning bolt. Besides them: the wardrobe backdrop behind the look picker,
the character spinner, the twinkle star and the round frame of head icons
(its corners in the boxes' cream, since the icon's mask clips a square).
"""
import math
import os
import random

from make_images import HERE, ring_spinner, write_png

OUT = os.path.join(HERE, "Read")


def lerp(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def streak_layer(width, height, count, seed, length, thickness, slant, colour, alpha):
    """Short slanted strokes, wrapped at the bottom so the picture tiles vertically."""
    rnd = random.Random(seed)
    strokes = [(rnd.uniform(0, width), rnd.uniform(0, height), rnd.uniform(0.6, 1.0) * length,
                rnd.uniform(0.5, 1.0)) for _ in range(count)]
    grid = {}
    cell = 40
    for s in strokes:
        for wrap in (-height, 0, height):
            x, y, ln, a = s[0], s[1] + wrap, s[2], s[3]
            x0, y0, x1, y1 = x, y, x + slant * ln, y + ln
            for cx in range(int(min(x0, x1) // cell) - 1, int(max(x0, x1) // cell) + 2):
                for cy in range(int(min(y0, y1) // cell) - 1, int(max(y0, y1) // cell) + 2):
                    grid.setdefault((cx, cy), []).append((x0, y0, x1, y1, a))

    def pixel(px, py):
        best = 0.0
        for x0, y0, x1, y1, a in grid.get((int(px // cell), int(py // cell)), ()):
            d = segment_distance(px + 0.5, py + 0.5, x0, y0, x1, y1)
            best = max(best, max(0.0, 1 - d / thickness) * a)
        return (colour[0], colour[1], colour[2], int(alpha * best))
    return pixel


def flake_layer(width, height, count, seed):
    rnd = random.Random(seed)
    flakes = [(rnd.uniform(0, width), rnd.uniform(0, height), rnd.uniform(2.0, 6.5)) for _ in range(count)]
    grid = {}
    cell = 32
    for x, y, r in flakes:
        for wrap in (-height, 0, height):
            grid.setdefault((int(x // cell), int((y + wrap) // cell)), []).append((x, y + wrap, r))

    def pixel(px, py):
        best = 0.0
        gx, gy = int(px // cell), int(py // cell)
        for cx in (gx - 1, gx, gx + 1):
            for cy in (gy - 1, gy, gy + 1):
                for x, y, r in grid.get((cx, cy), ()):
                    d = math.hypot(px + 0.5 - x, py + 0.5 - y)
                    best = max(best, max(0.0, 1 - (d / r) ** 2))
        return (250, 252, 255, int(235 * best))
    return pixel


def sun_ray(width, height):
    def pixel(x, y):
        # A beam widening downwards from the top centre, brightest on its axis.
        t = (y + 0.5) / height
        half = width * (0.08 + 0.42 * t)
        d = abs(x + 0.5 - width / 2) / half
        a = max(0.0, 1 - d) ** 1.6 * (1 - t) ** 0.8
        return (255, 236, 176, int(150 * a))
    return pixel


def sun_glow(size):
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
        a = max(0.0, 1 - d) ** 2
        c = lerp((255, 214, 140), (255, 252, 230), max(0.0, 1 - d * 2.5))
        return (int(c[0]), int(c[1]), int(c[2]), int(230 * a))
    return pixel


def bolt(width, height):
    rnd = random.Random(11)
    points = [(width * 0.55, 0.0)]
    y = 0.0
    while y < height:
        y = min(height, y + rnd.uniform(40, 80))
        points.append((width * 0.5 + rnd.uniform(-0.3, 0.3) * width, y))
    branch = [points[3], (points[3][0] + width * 0.3, points[3][1] + 90), (points[3][0] + width * 0.38, points[3][1] + 170)]

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = min(segment_distance(px, py, *points[i], *points[i + 1]) for i in range(len(points) - 1))
        d = min(d, min(segment_distance(px, py, *branch[i], *branch[i + 1]) for i in range(2)) + 1.5)
        core = max(0.0, 1 - d / 3.5)
        glow = max(0.0, 1 - d / 18) ** 2
        c = lerp((190, 200, 255), (255, 255, 255), core)
        return (int(c[0]), int(c[1]), int(c[2]), int(255 * max(core, glow * 0.6)))
    return pixel


def cloth_backdrop(width, height):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        c = lerp((252, 226, 236), (196, 170, 228), py / height)
        # Soft beams from the top, a round mirror and a floor line.
        for bx in (0.2, 0.5, 0.8):
            d = abs(px - width * bx) / (20 + py * 0.12)
            c = lerp(c, (255, 250, 252), max(0.0, 1 - d) * 0.35 * (1 - py / height))
        mirror = math.hypot((px - width / 2) / 120, (py - height * 0.36) / 170)
        if mirror < 1:
            c = lerp(c, (236, 244, 255), 0.55 * (1 - mirror ** 4))
        if abs(mirror - 1) < 0.03:
            c = (222, 180, 120)
        if py > height * 0.78:
            c = lerp(c, (170, 140, 200), (py - height * 0.78) / (height * 0.22) * 0.6)
        return (int(c[0]), int(c[1]), int(c[2]), 255)
    return pixel


def star(size):
    def pixel(x, y):
        dx, dy = abs(x + 0.5 - size / 2) / (size / 2), abs(y + 0.5 - size / 2) / (size / 2)
        # Four thin points and a round heart.
        arm = max(0.0, 1 - (dx ** 0.5 + dy ** 0.5))
        heart = max(0.0, 1 - math.hypot(dx, dy) * 3.2)
        a = min(1.0, arm * 2.2 + heart)
        c = lerp((255, 226, 150), (255, 255, 250), heart * 2)
        return (int(c[0]), int(c[1]), int(c[2]), int(255 * a))
    return pixel


def head_frame(size):
    """A round frame; outside it the corners take the boxes' cream, so the square mask reads as a circle."""
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2)
        r = size / 2 - 1
        if d < r - 6:
            return (0, 0, 0, 0)
        if d < r - 4:
            return (255, 244, 226, int(255 * min(1.0, d - (r - 7))))
        ring = max(0.0, min(1.0, r - d + 0.5))
        c = lerp((255, 250, 242), (214, 176, 120), ring)
        return (int(c[0]), int(c[1]), int(c[2]), 255)
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "rain_drops.png"), 375, 667,
              streak_layer(375, 667, 150, 3, 34, 1.2, 0.18, (200, 214, 240), 190))
    write_png(os.path.join(OUT, "snow_flakes.png"), 375, 667, flake_layer(375, 667, 110, 5))
    write_png(os.path.join(OUT, "sun_ray.png"), 160, 480, sun_ray(160, 480))
    write_png(os.path.join(OUT, "sun_glow.png"), 256, 256, sun_glow(256))
    write_png(os.path.join(OUT, "lightning_bolt.png"), 160, 560, bolt(160, 560))
    write_png(os.path.join(OUT, "cloth_bg.png"), 375, 667, cloth_backdrop(375, 667))
    write_png(os.path.join(OUT, "role_spinner.png"), 64, 64, ring_spinner(64, (255, 255, 255)))
    write_png(os.path.join(OUT, "role_star.png"), 48, 48, star(48))
    write_png(os.path.join(OUT, "head_frame.png"), 120, 120, head_frame(120))


if __name__ == "__main__":
    main()
