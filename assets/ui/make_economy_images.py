#!/usr/bin/env python3
"""Draws the economy's pictures into assets/ui/Economy and assets/ui/GlobalEffect.

Run from anywhere: python3 assets/ui/make_economy_images.py
The colours are the app's own: night purples, the lilac of the buttons
(193, 104, 249), white panels and the gold of the rewards.
"""
import math
import os

from make_images import HERE, rounded, write_png
from make_login_images import box, circle, clear, lerp, picture, ring, segment

ECONOMY = os.path.join(HERE, "Economy")
EFFECT = os.path.join(HERE, "GlobalEffect")

LILAC = (193, 104, 249, 255)
PLUM = (120, 64, 180, 255)
GOLD = (255, 205, 64, 255)
AMBER = (246, 160, 40, 255)
ICE = (120, 220, 255, 255)
DEEP_ICE = (40, 150, 230, 255)
WHITE = (255, 255, 255, 255)


def diamond_shape(cx, cy, w, h):
    """A cut gem: a flat crown on top of a pointed pavilion; returns (whole, crown, left facet)."""
    top = cy - h * 0.42
    girdle = cy - h * 0.12
    bottom = cy + h * 0.5

    def inside(px, py):
        if py < top or py > bottom:
            return -1.0
        if py <= girdle:
            # The crown widens from 60 % of the width to the whole width.
            half = w * (0.3 + 0.2 * (py - top) / (girdle - top))
        else:
            half = w * 0.5 * (bottom - py) / (bottom - girdle)
        return half - abs(px - cx)

    def whole(x, y):
        px, py = x + 0.5, y + 0.5
        d = inside(px, py)
        edge = min(d, py - top + 0.5, bottom - py + 0.5)
        return max(0.0, min(1.0, edge + 0.5)) if d > -1 else 0.0

    def crown(x, y):
        py = y + 0.5
        return whole(x, y) if py <= girdle else 0.0

    def left(x, y):
        px, py = x + 0.5, y + 0.5
        return whole(x, y) if py > girdle and px < cx - (py - girdle) * 0.15 else 0.0

    return whole, crown, left


def diamond_icon(size):
    s = size
    whole, crown, left = diamond_shape(s / 2, s / 2, s * 0.86, s * 0.8)
    return picture(clear(ICE[:3]), [
        (whole, DEEP_ICE),
        (left, ICE),
        (crown, (190, 242, 255, 255)),
        (segment(s * 0.36, s * 0.22, s * 0.28, s * 0.36, max(1.5, s * 0.04)), (255, 255, 255, 230)),
    ])


def ticket_icon(size):
    s = size
    body = box(s * 0.08, s * 0.24, s * 0.92, s * 0.76, s * 0.08)
    notch_l = circle(s * 0.08, s * 0.5, s * 0.1)
    notch_r = circle(s * 0.92, s * 0.5, s * 0.1)

    def shape(x, y):
        return max(0.0, body(x, y) - notch_l(x, y) - notch_r(x, y))

    def dashes(x, y):
        py = y + 0.5
        on = int(py / (s * 0.06)) % 2 == 0
        return segment(s * 0.66, s * 0.28, s * 0.66, s * 0.72, max(1.5, s * 0.03))(x, y) if on else 0.0

    return picture(clear(GOLD[:3]), [
        (shape, AMBER),
        (lambda x, y: max(0.0, box(s * 0.12, s * 0.28, s * 0.88, s * 0.72, s * 0.06)(x, y)
                          - notch_l(x, y) - notch_r(x, y)), GOLD),
        (dashes, AMBER),
        (circle(s * 0.38, s * 0.5, s * 0.11), (255, 244, 200, 255)),
    ])


def rays(size, color, count=12):
    """A soft burst of light rays for the reward dialogs (rotated by the code)."""
    c = size / 2

    def pixel(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        r = math.hypot(dx, dy) / c
        if r > 1:
            return (color[0], color[1], color[2], 0)
        a = math.atan2(dy, dx)
        ray = max(0.0, math.cos(a * count)) ** 0.8
        fall = (1 - r) ** 1.1
        glow = max(0.0, 1 - r * 1.6) ** 1.5
        alpha = min(1.0, ray * fall * 0.75 + glow * 0.85)
        return (color[0], color[1], color[2], int(255 * alpha))
    return pixel


def sparkle(size, color):
    c = size / 2

    def cov(x, y):
        dx, dy = abs(x + 0.5 - c), abs(y + 0.5 - c)
        # A four-pointed star: thin along the axes, round in the middle.
        arms = max(0.0, 1 - (dx * dy) / (size * 0.5)) * max(0.0, 1 - max(dx, dy) / c)
        return min(1.0, arms * 1.6)
    return picture(clear(color[:3]), [(cov, color), (circle(c, c, size * 0.08), WHITE)])


def cover(width, height):
    """The story picture shown until the story's own loads: a lighthouse at dusk."""
    def sky(x, y):
        t = y / height
        return lerp((46, 28, 86), (214, 120, 150), t * 0.9) + (255,)
    return picture(sky, [
        (circle(width * 0.72, height * 0.3, height * 0.12), (255, 214, 150, 255)),
        (lambda x, y: 1.0 if y > height * 0.72 else 0.0, (30, 22, 60, 255)),
        (lambda x, y: 1.0 if y > height * 0.8 else 0.0, (54, 40, 96, 255)),
        (box(width * 0.27, height * 0.34, width * 0.35, height * 0.74), (250, 244, 232, 255)),
        (box(width * 0.27, height * 0.46, width * 0.35, height * 0.52), (193, 80, 90, 255)),
        (box(width * 0.27, height * 0.6, width * 0.35, height * 0.66), (193, 80, 90, 255)),
        (box(width * 0.255, height * 0.27, width * 0.365, height * 0.34, 4), (60, 44, 100, 255)),
        (circle(width * 0.31, height * 0.3, height * 0.035), (255, 236, 150, 255)),
        (lambda x, y: max(0.0, 1 - abs((y + 0.5 - height * 0.3) - (x + 0.5 - width * 0.31) * 0.18) / 10)
         * (1 if x > width * 0.36 else 0) * 0.35, (255, 236, 150, 255)),
        (circle(width * 0.12, height * 0.12, 2), (255, 255, 255, 220)),
        (circle(width * 0.5, height * 0.08, 1.6), (255, 255, 255, 200)),
        (circle(width * 0.9, height * 0.16, 1.8), (255, 255, 255, 200)),
    ])


def light_frame(size, t):
    """One frame of the flash on a balance icon: a ring that widens and fades."""
    c = size / 2
    r_out = c * (0.35 + 0.6 * t)
    width = c * 0.22 * (1 - t) + 2
    fade = (1 - t) ** 1.2
    glow = circle(c, c, c * 0.45 * (1 - t) + 1)
    return picture(clear(GOLD[:3]), [
        (lambda x, y: glow(x, y) * 0.7 * fade, (255, 240, 180, 255)),
        (lambda x, y: ring(c, c, r_out, r_out - width)(x, y) * fade, (255, 226, 120, 255)),
        (lambda x, y: sparkle_cov(x, y, c, c * (0.9 * t + 0.3)) * fade, WHITE),
    ])


def sparkle_cov(x, y, c, reach):
    dx, dy = abs(x + 0.5 - c), abs(y + 0.5 - c)
    if max(dx, dy) > reach:
        return 0.0
    return max(0.0, 1 - min(dx, dy) / 2.5) * (1 - max(dx, dy) / reach)


def main():
    os.makedirs(ECONOMY, exist_ok=True)
    os.makedirs(EFFECT, exist_ok=True)

    def out(name, w, h, pixel, folder=ECONOMY):
        write_png(os.path.join(folder, name + ".png"), w, h, pixel)

    # Panels and buttons (nine-sliced by the package).
    out("panel", 64, 64, rounded(64, 64, 28, (255, 255, 255, 255), (222, 206, 244, 255), 3))
    out("btn_primary", 48, 48, rounded(48, 48, 22, LILAC))
    out("btn_gold", 48, 48, picture(clear(GOLD[:3]), [
        (box(0, 2, 48, 48, 22), AMBER), (box(0, 0, 48, 44, 22), GOLD)]))
    out("btn_line", 48, 48, rounded(48, 48, 22, (255, 255, 255, 255), LILAC, 3))
    out("pill", 40, 40, rounded(40, 40, 18, (243, 236, 252, 255)))
    out("row_bg", 64, 64, rounded(64, 64, 24, (255, 255, 255, 255), (234, 224, 248, 255), 2))
    out("close", 64, 64, picture(clear(WHITE[:3]), [
        (circle(32, 32, 30), (255, 255, 255, 255)),
        (ring(32, 32, 30, 27), (222, 206, 244, 255)),
        (segment(22, 22, 42, 42, 5), PLUM),
        (segment(42, 22, 22, 42, 5), PLUM)]))

    # Currency icons, large for the dialogs and small for the buttons.
    out("icon_diamond", 160, 160, diamond_icon(160))
    out("icon_ticket", 160, 160, ticket_icon(160))
    out("icon_diamond_small", 48, 48, diamond_icon(48))
    out("icon_ticket_small", 48, 48, ticket_icon(48))

    # Light behind the rewards and the sparkles around them.
    out("rays", 256, 256, rays(256, (255, 214, 110)))
    out("sparkle", 40, 40, sparkle(40, GOLD))

    def replay(x, y):
        arc = ring(20, 20, 14, 9)(x, y)
        gap = 1 if not (x > 20 and y < 16) else 0
        return arc * gap
    out("icon_replay", 40, 40, picture(clear(PLUM[:3]), [
        (replay, PLUM),
        (lambda x, y: max(0.0, min(1.0, 0.5 + (5 - abs(x + 0.5 - 31) - abs(y + 0.5 - 12)))), PLUM)]))
    out("icon_play", 64, 64, picture(clear(LILAC[:3]), [
        (circle(32, 32, 30), LILAC),
        (lambda x, y: 1.0 if (x + 0.5 > 25 and abs(y + 0.5 - 32) < (46 - (x + 0.5)) * 0.75) else 0.0,
         WHITE)]))
    out("icon_clock", 48, 48, picture(clear(PLUM[:3]), [
        (ring(24, 24, 20, 16), PLUM),
        (segment(24, 24, 24, 13, 4), PLUM),
        (segment(24, 24, 32, 28, 4), PLUM)]))
    out("badge_24h", 120, 120, picture(clear(GOLD[:3]), [
        (circle(60, 60, 56), AMBER), (circle(60, 60, 50), GOLD),
        (ring(60, 60, 40, 35), (255, 255, 255, 255)),
        (segment(60, 60, 60, 32, 6), WHITE), (segment(60, 60, 80, 70, 6), WHITE)]))
    out("book_cover", 300, 400, cover(300, 400))
    out("book_wide", 540, 300, cover(540, 300))

    # The fly animation's icons and the flash on the balance.
    out("fly_diamond", 64, 64, diamond_icon(64), EFFECT)
    out("fly_ticket", 64, 64, ticket_icon(64), EFFECT)
    for i in range(6):
        out("light%d" % i, 120, 120, light_frame(120, i / 5.0), EFFECT)


if __name__ == "__main__":
    main()
