#!/usr/bin/env python3
"""Draws the reading screen's pictures into assets/ui/Read.

Run from anywhere: python3 assets/ui/make_read_images.py
The stage picture stands behind the boxes until the background controller
shows the story's own scenes: a quiet harbour at night, drawn at half the
design size. The box pictures are nine-sliced panels; the two round buttons
carry a back arrow and a gear. The choice, bar, banner, name and end-page
pictures follow: a paid option's violet plate and its diamond, the click
glow, a thought heart, the top bar's shade, the banner and balance plates,
the end page's night sky and its round action icons.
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


def vertical(width, height, top, bottom):
    def pixel(x, y):
        c = lerp(top, bottom, (y + 0.5) / height)
        return (int(c[0]), int(c[1]), int(c[2]), int(c[3]))
    return pixel


def paid_plate(width, height, radius):
    edge = rounded(width, height, radius, (0, 0, 0, 255), (250, 214, 120, 255), 3)

    def pixel(x, y):
        r, g, b, a = edge(x, y)
        if (r, g, b) == (0, 0, 0):
            c = lerp((136, 72, 196), (82, 40, 150), (y + 0.5) / height)
            r, g, b = int(c[0]), int(c[1]), int(c[2])
        return (r, g, b, a)
    return pixel


def diamond(size):
    def pixel(x, y):
        px, py = (x + 0.5) / size, (y + 0.5) / size
        # A cut gem: a flat crown above a pointed pavilion.
        if py < 0.38:
            inside = 0.18 + (0.38 - py) * 0.2 < px < 0.82 - (0.38 - py) * 0.2 and py > 0.16
        else:
            half = 0.32 * (1 - (py - 0.38) / 0.5)
            inside = abs(px - 0.5) < half
        if not inside:
            return (120, 220, 255, 0)
        light = 0.5 + 0.5 * math.cos((px - 0.35) * 6 + py * 3)
        c = lerp((60, 150, 240), (200, 245, 255), light)
        return (int(c[0]), int(c[1]), int(c[2]), 255)
    return pixel


def heart(size):
    def pixel(x, y):
        px, py = (x + 0.5) / size * 2.6 - 1.3, 1.2 - (y + 0.5) / size * 2.6
        v = (px * px + py * py - 1) ** 3 - px * px * py ** 3
        a = max(0.0, min(1.0, 0.5 - v * 8))
        return (236, 92, 150, int(255 * a))
    return pixel


def down_arrow(width, height):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        half = width / 2 * (1 - py / height)
        a = max(0.0, min(1.0, half - abs(px - width / 2) + 0.5))
        return (176, 128, 80, int(255 * a))
    return pixel


def glow(size):
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
        return (255, 248, 220, int(255 * max(0.0, 1 - d) ** 1.5))
    return pixel


def night_sky(x, y):
    px, py = x + 0.5, y + 0.5
    c = lerp((40, 24, 86), (12, 10, 30), py / HEIGHT)
    for sx, sy, r in ((40, 60, 1.5), (120, 30, 1.2), (300, 80, 1.6), (220, 140, 1.1), (340, 220, 1.3),
                      (60, 260, 1.2), (180, 560, 1.4), (320, 600, 1.1), (30, 520, 1.3), (260, 480, 1.0)):
        d = math.hypot(px - sx, py - sy)
        if d < r + 3:
            c = lerp(c, (255, 246, 220), max(0.0, 1 - (d - r) / 3))
    # A soft golden haze behind the cover.
    d = math.hypot(px - WIDTH / 2, py - 250)
    c = lerp(c, (220, 160, 90), max(0.0, 1 - d / 220) ** 2 * 0.35)
    return (int(c[0]), int(c[1]), int(c[2]), 255)


def icon_ring(size, draw):
    base = circle_button(size, (255, 232, 170, 255))

    def pixel(x, y):
        r, g, b, a = base(x, y)
        ink = draw(x + 0.5, y + 0.5)
        if ink > 0 and a > 0:
            c = lerp((r, g, b), (92, 44, 120), ink)
            r, g, b = int(c[0]), int(c[1]), int(c[2])
        return (r, g, b, a)
    return pixel


def stroke(d, width):
    return max(0.0, min(1.0, width + 0.5 - d))


def replay_ink(size):
    def ink(px, py):
        cx = cy = size / 2
        r = math.hypot(px - cx, py - cy)
        ang = math.degrees(math.atan2(py - cy, px - cx)) % 360
        ring = stroke(abs(r - size * 0.24), size * 0.04) if not (300 < ang < 350) else 0
        tip = stroke(min(segment_distance(px, py, size * 0.70, size * 0.22, size * 0.72, size * 0.40),
                         segment_distance(px, py, size * 0.72, size * 0.40, size * 0.55, size * 0.40)), size * 0.04)
        return max(ring, tip)
    return ink


def home_ink(size):
    def ink(px, py):
        s = size
        roof = min(segment_distance(px, py, s * 0.26, s * 0.50, s * 0.50, s * 0.28),
                   segment_distance(px, py, s * 0.50, s * 0.28, s * 0.74, s * 0.50))
        body = min(segment_distance(px, py, s * 0.33, s * 0.48, s * 0.33, s * 0.72),
                   segment_distance(px, py, s * 0.33, s * 0.72, s * 0.67, s * 0.72),
                   segment_distance(px, py, s * 0.67, s * 0.72, s * 0.67, s * 0.48))
        return stroke(min(roof, body), s * 0.04)
    return ink


def share_ink(size):
    def ink(px, py):
        s = size
        pts = ((s * 0.66, s * 0.32), (s * 0.34, s * 0.50), (s * 0.66, s * 0.68))
        dots = min(math.hypot(px - x, py - y) - s * 0.07 for x, y in pts)
        lines = min(segment_distance(px, py, *pts[0], *pts[1]), segment_distance(px, py, *pts[1], *pts[2]))
        return max(stroke(dots, 0), stroke(lines, s * 0.025))
    return ink


def cross(size):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = min(segment_distance(px, py, size * 0.28, size * 0.28, size * 0.72, size * 0.72),
                segment_distance(px, py, size * 0.72, size * 0.28, size * 0.28, size * 0.72))
        return (255, 255, 255, int(255 * stroke(d, size * 0.05)))
    return pixel


def switch(width, height, on):
    track = rounded(width, height, height / 2, (120, 200, 120, 255) if on else (120, 110, 140, 255))

    def pixel(x, y):
        r, g, b, a = track(x, y)
        kx = width - height / 2 if on else height / 2
        d = math.hypot(x + 0.5 - kx, y + 0.5 - height / 2) - (height / 2 - 4)
        k = max(0.0, min(1.0, 0.5 - d))
        c = lerp((r, g, b), (255, 255, 255), k)
        return (int(c[0]), int(c[1]), int(c[2]), a)
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "stage.png"), WIDTH, HEIGHT, stage)
    write_png(os.path.join(OUT, "box_bg.png"), 64, 64, rounded(64, 64, 24, (255, 250, 242, 255), (214, 176, 120, 255), 3))
    write_png(os.path.join(OUT, "intro_bg.png"), 64, 64, rounded(64, 64, 20, (22, 16, 40, 215), (238, 200, 130, 255), 2))
    write_png(os.path.join(OUT, "name_bg.png"), 48, 48, rounded(48, 48, 18, (120, 70, 150, 255)))
    write_png(os.path.join(OUT, "option_bg.png"), 48, 48, rounded(48, 48, 20, (255, 244, 226, 255), (190, 140, 90, 255), 2))
    write_png(os.path.join(OUT, "btn_bg.png"), 80, 80, circle_button(80, (20, 14, 36, 150)))
    write_png(os.path.join(OUT, "back.png"), 48, 48, back_arrow(48))
    write_png(os.path.join(OUT, "setting.png"), 48, 48, gear(48))
    write_png(os.path.join(OUT, "hand.png"), 64, 64, hand(64))
    write_png(os.path.join(OUT, "option_paid_bg.png"), 48, 48, paid_plate(48, 48, 20))
    write_png(os.path.join(OUT, "diamond.png"), 40, 40, diamond(40))
    write_png(os.path.join(OUT, "heart.png"), 40, 40, heart(40))
    write_png(os.path.join(OUT, "down_arrow.png"), 28, 18, down_arrow(28, 18))
    write_png(os.path.join(OUT, "glow.png"), 96, 96, glow(96))
    write_png(os.path.join(OUT, "top_bg.png"), 8, 96, vertical(8, 96, (10, 6, 24, 220), (10, 6, 24, 0)))
    write_png(os.path.join(OUT, "toast_bg.png"), 48, 48, rounded(48, 48, 20, (40, 22, 70, 230), (250, 214, 120, 255), 2))
    write_png(os.path.join(OUT, "token_bg.png"), 48, 48, rounded(48, 48, 24, (20, 12, 40, 170), (250, 214, 120, 200), 2))
    write_png(os.path.join(OUT, "input_bg.png"), 48, 48, rounded(48, 48, 16, (255, 255, 255, 255), (190, 140, 90, 255), 2))
    write_png(os.path.join(OUT, "btn_gold.png"), 48, 48, rounded(48, 48, 22, (246, 190, 80, 255), (180, 112, 40, 255), 2))
    write_png(os.path.join(OUT, "panel_dark.png"), 64, 64, rounded(64, 64, 28, (32, 20, 60, 240), (250, 214, 120, 255), 3))
    write_png(os.path.join(OUT, "cover_frame.png"), 48, 48, rounded(48, 48, 18, (255, 240, 210, 255), (250, 214, 120, 255), 4))
    write_png(os.path.join(OUT, "end_bg.png"), WIDTH, HEIGHT, night_sky)
    write_png(os.path.join(OUT, "icon_replay.png"), 120, 120, icon_ring(120, replay_ink(120)))
    write_png(os.path.join(OUT, "icon_home.png"), 120, 120, icon_ring(120, home_ink(120)))
    write_png(os.path.join(OUT, "icon_share.png"), 120, 120, icon_ring(120, share_ink(120)))
    write_png(os.path.join(OUT, "switch_on.png"), 96, 52, switch(96, 52, True))
    write_png(os.path.join(OUT, "switch_off.png"), 96, 52, switch(96, 52, False))
    write_png(os.path.join(OUT, "close.png"), 48, 48, cross(48))


if __name__ == "__main__":
    main()
