#!/usr/bin/env python3
"""Draws the pictures of My page, the avatar picker, the settings and the
membership screens: the 24 built-in avatars and the member frame (into the
"Home" package, where My page and the picker both find them) and the icons of
the "Avatar", "Setting" and "Subscribe" packages.

Run from anywhere: python3 assets/ui/make_my_images.py
"""
import math
import os

from make_images import HERE, rounded, write_png
from make_login_images import box, circle, clear, picture, ring, segment

WHITE = (255, 255, 255, 255)
GOLD = (246, 183, 60, 255)
GOLD_LIGHT = (255, 226, 140, 255)

SKINS = [(250, 216, 190), (236, 188, 150), (200, 142, 104), (150, 100, 70)]
HAIRS = [(60, 40, 30), (120, 70, 40), (230, 190, 110), (30, 30, 40), (170, 60, 50), (110, 80, 150)]
BACKS = [(232, 110, 150), (120, 92, 220), (64, 160, 140), (230, 140, 60), (70, 150, 230), (200, 90, 200)]


def write(package, name, w, h, pixel):
    folder = os.path.join(HERE, package)
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, name + ".png"), w, h, pixel)


def mask(cov, inside):
    return lambda x, y: cov(x, y) * inside(x, y)


def avatar(female, n):
    s = 160
    c = s / 2
    disc = circle(c, c, c - 0.5)
    back = BACKS[(n + (0 if female else 3)) % len(BACKS)]
    skin = SKINS[(n * 3 + (1 if female else 0)) % len(SKINS)]
    hair = HAIRS[(n * 5 + (2 if female else 0)) % len(HAIRS)]
    shirt = BACKS[(n + 2 + (1 if female else 4)) % len(BACKS)]
    shirt = tuple(int(v * 0.7) for v in shirt)
    layers = [(disc, back + (255,))]
    if female:
        # Long hair behind the head and shoulders.
        layers.append((mask(box(34, 50, 126, 150, 30), disc), hair + (255,)))
    layers.append((mask(circle(c, 178, 56), disc), shirt + (255,)))
    layers.append((mask(box(68, 98, 92, 128, 6), disc), tuple(int(v * 0.9) for v in skin) + (255,)))
    layers.append((circle(c, 74, 34), skin + (255,)))
    if female:
        layers.append((mask(circle(c, 62, 38), lambda x, y: 1.0 if y < 60 - (x - c) * 0.25 else 0.0), hair + (255,)))
        if n % 3 == 0:
            layers.append((circle(c + 30, 46, 9), (255, 120, 160, 255)))
    else:
        layers.append((mask(circle(c, 66, 37), lambda x, y: 1.0 if y < 56 else 0.0), hair + (255,)))
        if n % 4 == 1:
            layers.append((mask(box(52, 98, 108, 114, 8), circle(c, 74, 35)), hair + (255,)))
    # Eyes and smile.
    layers.append((circle(c - 12, 76, 3.6), (40, 30, 40, 255)))
    layers.append((circle(c + 12, 76, 3.6), (40, 30, 40, 255)))
    layers.append((mask(ring(c, 84, 13, 10), lambda x, y: 1.0 if y > 88 else 0.0), (170, 70, 80, 255)))
    if n % 5 == 2:
        # Round glasses.
        layers.append((ring(c - 12, 76, 9, 7), (40, 30, 40, 255)))
        layers.append((ring(c + 12, 76, 9, 7), (40, 30, 40, 255)))
        layers.append((segment(c - 4, 76, c + 4, 76, 2), (40, 30, 40, 255)))
    return s, picture(clear(back), layers)


def crown(cx, cy, s):
    def cov(x, y):
        px, py = (x + 0.5 - cx) / s, (y + 0.5 - cy) / s
        if py > 0.55 or py < -0.7 or abs(px) > 1:
            return 0.0
        if py > 0.25:
            return 1.0
        # Three points.
        peaks = min(abs(px + 0.75), abs(px), abs(px - 0.75))
        return 1.0 if py > -0.7 + peaks * 1.6 else 0.0
    return cov


def main():
    # The built-in avatars, "ui://Home/female1" .. "ui://Home/male12".
    for female in (True, False):
        for n in range(1, 13):
            s, pixel = avatar(female, n)
            write("Home", ("female" if female else "male") + str(n), s, s, pixel)
    # The member frame drawn around the avatar (a gold ring with a crown on top).
    write("Home", "vipHeadFrame", 200, 200, picture(clear(GOLD), [
        (ring(100, 104, 92, 82), GOLD), (ring(100, 104, 86, 84), GOLD_LIGHT),
        (crown(100, 18, 22), GOLD), (circle(100, 4, 4), GOLD_LIGHT)]))
    write("Home", "vip_crown", 64, 64, picture(clear(GOLD), [(crown(32, 34, 24), GOLD), (box(12, 46, 52, 52, 2), GOLD)]))
    write("Home", "vip_home_icon", 96, 96, picture(clear(GOLD), [
        (circle(48, 48, 46), (60, 30, 90, 255)), (ring(48, 48, 46, 41), GOLD),
        (crown(48, 46, 24), GOLD), (box(28, 58, 68, 64, 2), GOLD)]))
    write("Home", "my_checkin", 64, 64, picture(clear(WHITE), [
        (box(8, 12, 56, 58, 8), WHITE), (box(8, 12, 56, 24, 4), (230, 90, 120, 255)),
        (segment(20, 6, 20, 18, 5), WHITE), (segment(44, 6, 44, 18, 5), WHITE),
        (segment(20, 40, 29, 49, 5), (120, 180, 80, 255)), (segment(29, 49, 45, 31, 5), (120, 180, 80, 255))]))
    write("Home", "my_gift", 64, 64, picture(clear(WHITE), [
        (box(8, 26, 56, 58, 5), (229, 103, 231, 255)), (box(4, 18, 60, 30, 4), (246, 140, 240, 255)),
        (box(28, 18, 36, 58), GOLD), (ring(24, 14, 8, 4), GOLD), (ring(40, 14, 8, 4), GOLD)]))
    write("Home", "red_point", 24, 24, picture(clear((240, 60, 70)), [(circle(12, 12, 11), (240, 60, 70, 255)),
                                                                        (ring(12, 12, 11.5, 9.5), WHITE)]))
    write("Home", "my_header", 690, 300, rounded(690, 300, 28, (52, 30, 96, 255)))

    # The picker: the cell's rings of the chosen and the saved avatar.
    write("Avatar", "select_ring", 176, 176, picture(clear(GOLD), [(ring(88, 88, 87, 80), GOLD)]))
    write("Avatar", "saved_tick", 48, 48, picture(clear((120, 200, 110)), [
        (circle(24, 24, 23), (90, 190, 110, 255)), (segment(13, 25, 21, 33, 5), WHITE), (segment(21, 33, 36, 16, 5), WHITE)]))
    write("Avatar", "back", 48, 48, picture(clear(WHITE), [(segment(30, 8, 14, 24, 6), WHITE), (segment(14, 24, 30, 40, 6), WHITE)]))

    # Settings: row icons and the switch.
    write("Setting", "back", 48, 48, picture(clear(WHITE), [(segment(30, 8, 14, 24, 6), WHITE), (segment(14, 24, 30, 40, 6), WHITE)]))
    write("Setting", "icon_music", 56, 56, picture(clear(WHITE), [
        (circle(18, 42, 8), WHITE), (circle(42, 36, 8), WHITE), (segment(25, 42, 25, 12, 4), WHITE),
        (segment(49, 36, 49, 8, 4), WHITE), (segment(25, 12, 49, 6, 6), WHITE)]))
    write("Setting", "icon_sound", 56, 56, picture(clear(WHITE), [
        (box(6, 20, 18, 36, 2), WHITE), (segment(16, 28, 30, 12, 8), WHITE), (segment(16, 28, 30, 44, 8), WHITE),
        (box(24, 12, 30, 44), WHITE),
        (mask(ring(30, 28, 16, 12), lambda x, y: 1.0 if x > 36 else 0.0), WHITE),
        (mask(ring(30, 28, 24, 20), lambda x, y: 1.0 if x > 40 else 0.0), WHITE)]))
    write("Setting", "icon_clear", 56, 56, picture(clear(WHITE), [
        (box(14, 16, 42, 50, 4), WHITE), (box(8, 10, 48, 15, 2), WHITE), (box(22, 4, 34, 10, 2), WHITE),
        (box(20, 22, 24, 44), (0, 0, 0, 120)), (box(32, 22, 36, 44), (0, 0, 0, 120))]))
    write("Setting", "icon_tool", 56, 56, picture(clear(WHITE), [
        (ring(28, 28, 20, 10), WHITE)] + [
        (segment(28 + 18 * math.cos(a), 28 + 18 * math.sin(a), 28 + 25 * math.cos(a), 28 + 25 * math.sin(a), 8), WHITE)
        for a in [i * math.pi / 4 for i in range(8)]]))
    write("Setting", "arrow", 32, 32, picture(clear(WHITE), [(segment(12, 6, 22, 16, 4), WHITE), (segment(22, 16, 12, 26, 4), WHITE)]))
    write("Setting", "switch_off", 100, 56, picture(rounded(100, 56, 28, (90, 74, 120, 255)), [(circle(28, 28, 22), WHITE)]))
    write("Setting", "switch_on", 100, 56, picture(rounded(100, 56, 28, (229, 103, 231, 255)), [(circle(72, 28, 22), WHITE)]))
    write("Setting", "row", 48, 48, rounded(48, 48, 20, WHITE))

    # Membership: the offer's banner and the benefit icons.
    def banner(x, y):
        t = y / 319
        top, bottom = (120, 60, 190), (40, 20, 80)
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
        return rounded(690, 320, 32, c + (255,))(x, y)
    sparkles = [(circle(x, y, r), (255, 240, 200, 200)) for x, y, r in
                ((90, 70, 5), (600, 60, 6), (540, 260, 4), (140, 250, 5), (470, 100, 3), (230, 120, 3))]
    write("Subscribe", "banner", 690, 320, picture(banner, sparkles + [
        (circle(345, 160, 100), (255, 210, 90, 60)), (crown(345, 168, 80), GOLD), (box(273, 214, 417, 234, 6), GOLD),
        (circle(345, 108, 11), GOLD_LIGHT), (circle(278, 134, 8), GOLD_LIGHT), (circle(412, 134, 8), GOLD_LIGHT)]))
    write("Subscribe", "benefit_diamond", 72, 72, picture(clear((96, 196, 255)), [
        (circle(36, 36, 35), (70, 120, 220, 255)),
        (lambda x, y: 1.0 if abs(x + 0.5 - 36) + abs(y + 0.5 - 38) * 1.2 < 20 else 0.0, (150, 220, 255, 255))]))
    write("Subscribe", "benefit_ticket", 72, 72, picture(clear((255, 190, 70)), [
        (circle(36, 36, 35), (220, 130, 50, 255)), (box(14, 24, 58, 48, 6), (255, 214, 120, 255)),
        (box(34, 26, 37, 46), (220, 130, 50, 255))]))
    # Discounts: a price tag with a per-cent sign.
    def tag(x, y):
        px, py = x + 0.5, y + 0.5
        body = 24 <= px <= 56 and 22 <= py <= 50
        point = 12 <= px < 24 and abs(py - 36) <= (px - 12) * 1.15
        return 1.0 if body or point else 0.0
    write("Subscribe", "benefit_discount", 72, 72, picture(clear(WHITE), [
        (circle(36, 36, 35), (80, 170, 130, 255)), (tag, WHITE), (circle(22, 36, 3), (80, 170, 130, 255)),
        (ring(34, 30, 4, 1.8), (80, 170, 130, 255)), (ring(47, 42, 4, 1.8), (80, 170, 130, 255)),
        (segment(48, 27, 33, 45, 2.5), (80, 170, 130, 255))]))
    write("Subscribe", "benefit_play", 72, 72, picture(clear(WHITE), [
        (circle(36, 36, 35), (200, 80, 160, 255)),
        (lambda x, y: 1.0 if x > 27 and abs(y + 0.5 - 36) < (52 - x) * 0.6 else 0.0, WHITE)]))
    write("Subscribe", "back", 48, 48, picture(clear(WHITE), [(segment(30, 8, 14, 24, 6), WHITE), (segment(14, 24, 30, 40, 6), WHITE)]))
    write("Subscribe", "btn_gold", 300, 100, rounded(300, 100, 50, GOLD))


if __name__ == "__main__":
    main()
