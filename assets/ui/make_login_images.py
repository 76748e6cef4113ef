#!/usr/bin/env python3
"""Draws the sign-in screen's pictures into assets/ui/Login.

Run from anywhere: python3 assets/ui/make_login_images.py
Shapes are drawn with a soft one-pixel edge: each helper gives the coverage
(0..1) of a shape at a pixel, and layers are blended over each other.
"""
import math
import os

from make_images import HERE, rounded, write_png

OUT = os.path.join(HERE, "Login")


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def circle(cx, cy, r):
    return lambda x, y: max(0.0, min(1.0, r - math.hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5))


def ring(cx, cy, r_out, r_in):
    def cov(x, y):
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        return max(0.0, min(1.0, r_out - d + 0.5, d - r_in + 0.5))
    return cov


def box(x0, y0, x1, y1, radius=0):
    def cov(x, y):
        px, py = x + 0.5, y + 0.5
        cx = min(max(px, x0 + radius), x1 - radius)
        cy = min(max(py, y0 + radius), y1 - radius)
        d = math.hypot(px - cx, py - cy) - radius
        if radius == 0:
            d = max(x0 - px, px - x1, y0 - py, py - y1)
        return max(0.0, min(1.0, 0.5 - d))
    return cov


def segment(ax, ay, bx, by, width):
    def cov(x, y):
        px, py = x + 0.5, y + 0.5
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
        d = math.hypot(px - (ax + t * vx), py - (ay + t * vy))
        return max(0.0, min(1.0, width / 2 - d + 0.5))
    return cov


def picture(background, layers):
    """background(x, y) -> RGBA; layers: [(coverage, (r, g, b, a))], drawn in order."""
    def pixel(x, y):
        r, g, b, a = background(x, y)
        for cov, color in layers:
            c = cov(x, y) * color[3] / 255
            if c <= 0:
                continue
            r = r + (color[0] - r) * c
            g = g + (color[1] - g) * c
            b = b + (color[2] - b) * c
            a = a + (255 - a) * c
        return (int(r), int(g), int(b), int(a))
    return pixel


def clear(color):
    return lambda x, y: (color[0], color[1], color[2], 0)


def main():
    os.makedirs(OUT, exist_ok=True)
    size = 300

    def night(x, y):
        return lerp((46, 28, 86), (120, 64, 180), y / size) + (255,)

    # 1: an open book under a crescent moon.
    moon = circle(220, 70, 34)
    bite = circle(238, 58, 30)
    write_png(os.path.join(OUT, "login_tip_icon_1.png"), size, size, picture(night, [
        (lambda x, y: max(0.0, moon(x, y) - bite(x, y)), (255, 226, 140, 255)),
        (circle(60, 50, 2), (255, 255, 255, 220)), (circle(110, 90, 1.5), (255, 255, 255, 200)),
        (circle(170, 30, 1.8), (255, 255, 255, 200)),
        (box(50, 170, 148, 250, 8), (250, 244, 232, 255)),
        (box(152, 170, 250, 250, 8), (250, 244, 232, 255)),
        (segment(150, 168, 150, 252, 5), (193, 104, 249, 255)),
        (segment(66, 190, 132, 190, 3), (180, 170, 200, 255)),
        (segment(66, 206, 128, 206, 3), (180, 170, 200, 255)),
        (segment(168, 190, 234, 190, 3), (180, 170, 200, 255)),
        (segment(168, 206, 226, 206, 3), (180, 170, 200, 255)),
    ]))

    # 2: two message bubbles of a story told in chats.
    write_png(os.path.join(OUT, "login_tip_icon_2.png"), size, size, picture(night, [
        (box(40, 60, 200, 130, 24), (255, 255, 255, 255)),
        (segment(60, 128, 48, 150, 10), (255, 255, 255, 255)),
        (box(100, 160, 260, 230, 24), (193, 104, 249, 255)),
        (segment(240, 228, 252, 250, 10), (193, 104, 249, 255)),
        (circle(90, 95, 7), (120, 64, 180, 255)), (circle(120, 95, 7), (120, 64, 180, 255)),
        (circle(150, 95, 7), (120, 64, 180, 255)),
        (segment(125, 195, 235, 195, 6), (255, 255, 255, 255)),
    ]))

    # 3: a diamond and a ticket, the two currencies kept with the account.
    def diamond(x, y):
        px, py = x + 0.5 - 110, y + 0.5 - 150
        return max(0.0, min(1.0, 0.5 + (60 - abs(px) * 1.0 - abs(py) * 0.8)))
    write_png(os.path.join(OUT, "login_tip_icon_3.png"), size, size, picture(night, [
        (diamond, (120, 220, 255, 255)),
        (segment(60, 150, 160, 150, 3), (255, 255, 255, 180)),
        (box(170, 120, 270, 190, 10), (255, 205, 64, 255)),
        (circle(170, 155, 12), (120, 64, 180, 255)), (circle(270, 155, 12), (120, 64, 180, 255)),
        (segment(200, 140, 240, 140, 4), (150, 90, 20, 255)),
        (segment(200, 170, 240, 170, 4), (150, 90, 20, 255)),
    ]))

    def dusk(x, y):
        return lerp((34, 22, 64), (90, 48, 140), y / 667) + (255,)
    write_png(os.path.join(OUT, "login_bg.png"), 375, 667, dusk)

    write_png(os.path.join(OUT, "btn_bg.png"), 40, 40, rounded(40, 40, 18, (255, 255, 255, 255)))
    write_png(os.path.join(OUT, "icon_facebook.png"), 56, 56, picture(clear((24, 119, 242)), [
        (circle(28, 28, 26), (24, 119, 242, 255)),
        (segment(31, 18, 31, 46, 7), (255, 255, 255, 255)),
        (segment(31, 18, 39, 14, 6), (255, 255, 255, 255)),
        (segment(23, 28, 39, 28, 5), (255, 255, 255, 255)),
    ]))
    write_png(os.path.join(OUT, "icon_google.png"), 56, 56, picture(clear((255, 255, 255)), [
        (circle(28, 28, 26), (255, 255, 255, 255)),
        (lambda x, y: ring(28, 28, 20, 13)(x, y) * (1 if x < 28 and y < 28 else 0), (234, 67, 53, 255)),
        (lambda x, y: ring(28, 28, 20, 13)(x, y) * (1 if x < 28 and y >= 28 else 0), (251, 188, 5, 255)),
        (lambda x, y: ring(28, 28, 20, 13)(x, y) * (1 if x >= 28 and y >= 28 else 0), (52, 168, 83, 255)),
        (lambda x, y: ring(28, 28, 20, 13)(x, y) * (1 if x >= 28 and y < 22 else 0), (66, 133, 244, 255)),
        (box(28, 25, 48, 31), (66, 133, 244, 255)),
    ]))
    write_png(os.path.join(OUT, "icon_apple.png"), 56, 56, picture(clear((0, 0, 0)), [
        (circle(28, 28, 26), (20, 20, 20, 255)),
        (circle(28, 32, 12), (255, 255, 255, 255)),
        (segment(30, 18, 36, 12, 4), (255, 255, 255, 255)),
    ]))
    write_png(os.path.join(OUT, "check_off.png"), 40, 40, rounded(40, 40, 8, (255, 255, 255, 40), (255, 255, 255, 255), 3))
    write_png(os.path.join(OUT, "check_on.png"), 40, 40, picture(clear((193, 104, 249)), [
        (box(0, 0, 40, 40, 8), (193, 104, 249, 255)),
        (segment(10, 21, 17, 28, 5), (255, 255, 255, 255)),
        (segment(17, 28, 31, 12, 5), (255, 255, 255, 255)),
    ]))
    write_png(os.path.join(OUT, "dot_on.png"), 20, 20, picture(clear((255, 255, 255)), [
        (circle(10, 10, 8), (255, 255, 255, 255))]))
    write_png(os.path.join(OUT, "dot_off.png"), 20, 20, picture(clear((255, 255, 255)), [
        (circle(10, 10, 8), (255, 255, 255, 90))]))
    write_png(os.path.join(OUT, "back.png"), 48, 48, picture(clear((255, 255, 255)), [
        (segment(30, 10, 16, 24, 6), (255, 255, 255, 255)),
        (segment(16, 24, 30, 38, 6), (255, 255, 255, 255)),
    ]))


if __name__ == "__main__":
    main()
