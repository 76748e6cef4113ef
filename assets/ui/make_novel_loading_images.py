#!/usr/bin/env python3
"""Draws the story loading screen's pictures into assets/ui/NovelLoading.

Run from anywhere: python3 assets/ui/make_novel_loading_images.py
The story picture is what the screen shows until the story's own picture
arrives: a lighthouse on a cliff over a moonlit sea, drawn at half the design
size (the loader stretches it to the screen). The shades darken the top and
the bottom of the screen behind the back button, the bar and the status line.
"""
import math
import os

from make_images import HERE, write_png
from make_login_images import circle, clear, picture, segment

OUT = os.path.join(HERE, "NovelLoading")
WIDTH, HEIGHT = 375, 667


def lerp(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def mix(base, color, amount):
    return lerp(base, color, amount)


def story_picture(x, y):
    px, py = x + 0.5, y + 0.5
    horizon = HEIGHT * 0.56
    # Sky: deep violet at the top, a warm rose glow low over the sea.
    sky = lerp((22, 14, 48), (92, 46, 120), (py / horizon) ** 1.4)
    sky = mix(sky, (236, 140, 150), max(0.0, (py - horizon * 0.72) / (horizon * 0.28)) * 0.55)
    color = sky
    # The moon with a soft halo.
    moon_x, moon_y, moon_r = 270, 150, 34
    d = math.hypot(px - moon_x, py - moon_y)
    color = mix(color, (255, 236, 200), max(0.0, 1 - (d - moon_r) / 90) ** 2 * 0.35)
    if d < moon_r + 0.5:
        color = mix(color, (255, 244, 222), min(1.0, moon_r + 0.5 - d))
        # Two faint shadows on its face.
        for cx, cy, r in ((262, 140, 7), (280, 162, 5)):
            if math.hypot(px - cx, py - cy) < r:
                color = mix(color, (236, 214, 186), 0.6)
    # Stars, fixed and twinkling in size.
    for sx, sy, r in ((40, 60, 1.4), (96, 30, 1.0), (150, 90, 1.6), (200, 40, 1.1), (330, 70, 1.3),
                      (60, 180, 1.0), (120, 220, 1.3), (350, 230, 1.0), (30, 300, 1.2), (190, 150, 0.9)):
        ds = math.hypot(px - sx, py - sy)
        if ds < r + 1:
            color = mix(color, (255, 250, 235), max(0.0, min(1.0, r + 1 - ds)))
    if py > horizon:
        # The sea: darker with depth, the moon's path glittering on it.
        depth = (py - horizon) / (HEIGHT - horizon)
        sea = lerp((58, 36, 96), (14, 10, 34), depth ** 0.7)
        path = max(0.0, 1 - abs(px - moon_x) / (18 + 60 * depth))
        ripple = 0.5 + 0.5 * math.sin(py * 0.9 + math.sin(px * 0.15) * 2)
        sea = mix(sea, (255, 222, 190), path * ripple * (1 - depth) * 0.8)
        color = sea
    # The cliff on the left, in front of the sea: its top curves down to the
    # water and its face slopes out below the horizon.
    cliff_top = horizon - 70 + 0.0022 * (px - 20) ** 2
    face = 200 + max(0.0, py - horizon) * 0.35
    if px < face and py > cliff_top:
        color = lerp((44, 26, 62), (12, 8, 24), (py - cliff_top) / 260)
        # Moonlight catches the rim of the cliff top.
        if py - cliff_top < 3:
            color = mix(color, (150, 110, 170), 0.6)
        # Surf where the face meets the sea.
        if py > horizon and face - px < 4:
            color = mix(color, (220, 200, 230), 0.5 * (1 - (face - px) / 4))
    # The lighthouse on the cliff: tower, gallery, lamp room and its beam.
    base_y, tower_x = horizon - 66, 70
    top_y = base_y - 150
    if top_y < py < base_y:
        t = (py - top_y) / (base_y - top_y)
        half = 12 + 8 * t
        if abs(px - tower_x) < half:
            stripe = int((py - top_y) / 30) % 2
            color = (236, 228, 240) if stripe == 0 else (186, 60, 84)
            color = mix(color, (40, 24, 60), max(0.0, (px - tower_x) / half) * 0.5)
    if top_y - 10 < py < top_y and abs(px - tower_x) < 18:
        color = (40, 26, 58)
    if top_y - 34 < py < top_y - 10 and abs(px - tower_x) < 11:
        color = (255, 226, 140)
    if top_y - 44 < py < top_y - 34 and abs(px - tower_x) < 14 - (top_y - 34 - py):
        color = (40, 26, 58)
    # The beam sweeps out to the right over the sea.
    lamp_y = top_y - 22
    if px > tower_x + 11:
        spread = (px - tower_x) * 0.16
        beam = max(0.0, 1 - abs(py - lamp_y - (px - tower_x) * 0.05) / max(1.0, spread))
        color = mix(color, (255, 236, 170), beam * max(0.0, 1 - (px - tower_x) / 330) * 0.45)
    return tuple(int(round(c)) for c in color) + (255,)


def shade(alpha_at):
    def pixel(x, y):
        return (10, 6, 22, int(round(255 * alpha_at(y))))
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "story_picture.png"), WIDTH, HEIGHT, story_picture)
    # 256 rows, stretched by the screen: clear at the top, dark at the bottom.
    write_png(os.path.join(OUT, "shade_bottom.png"), 4, 256, shade(lambda y: 0.88 * ((y + 0.5) / 256) ** 1.6))
    write_png(os.path.join(OUT, "shade_top.png"), 4, 128, shade(lambda y: 0.55 * (1 - (y + 0.5) / 128) ** 1.5))
    write_png(os.path.join(OUT, "back_bg.png"), 80, 80, picture(clear((10, 6, 22)), [
        (circle(40, 40, 34), (10, 6, 22, 120)),
    ]))
    write_png(os.path.join(OUT, "back.png"), 48, 48, picture(clear((255, 255, 255)), [
        (segment(29, 11, 16, 24, 6), (255, 255, 255, 255)),
        (segment(16, 24, 29, 37, 6), (255, 255, 255, 255)),
    ]))


if __name__ == "__main__":
    main()
