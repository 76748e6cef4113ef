#!/usr/bin/env python3
"""Draws the store's pictures into assets/ui/Purchase, and the gift icon, the
balance widgets' and the free-ticket widgets' pictures into Home, Base and Read.

Run from anywhere: python3 assets/ui/make_purchase_images.py
Colours: the app's night purples and lilac, the gold of tickets, the ice blue
of diamonds and a warm coral for the gift.
"""
import math
import os

from make_economy_images import diamond_icon, ticket_icon, diamond_shape
from make_images import HERE, rounded, write_png
from make_login_images import box, circle, clear, lerp, picture, ring, segment

PURCHASE = os.path.join(HERE, "Purchase")
HOME = os.path.join(HERE, "Home")
BASE = os.path.join(HERE, "Base")
READ = os.path.join(HERE, "Read")

LILAC = (193, 104, 249, 255)
PLUM = (120, 64, 180, 255)
NIGHT = (46, 28, 86, 255)
GOLD = (255, 205, 64, 255)
AMBER = (246, 160, 40, 255)
ICE = (120, 220, 255, 255)
DEEP_ICE = (40, 150, 230, 255)
CORAL = (244, 96, 112, 255)
DEEP_CORAL = (196, 52, 84, 255)
WHITE = (255, 255, 255, 255)


def gems(size, count):
    """A pile of `count` diamonds, larger piles for larger packs."""
    layers = []
    spots = [(0.5, 0.52, 0.62), (0.3, 0.62, 0.42), (0.7, 0.62, 0.42), (0.5, 0.7, 0.4),
             (0.2, 0.74, 0.32), (0.8, 0.74, 0.32)][:count]
    # Back gems first, the front one last.
    for fx, fy, fs in sorted(spots, key=lambda s: s[1]):
        whole, crown, left = diamond_shape(size * fx, size * fy, size * fs, size * fs * 0.9)
        layers += [(whole, DEEP_ICE), (left, ICE), (crown, (190, 242, 255, 255))]
    if count >= 3:
        layers.insert(0, (circle(size / 2, size * 0.56, size * 0.42), (120, 220, 255, 60)))
    return picture(clear(ICE[:3]), layers)


def tickets(size, count):
    """`count` tickets fanned out."""
    layers = []
    for i in range(count):
        off = (i - (count - 1) / 2) * size * 0.12
        one = ticket_icon(int(size * 0.78))
        ox, oy = size * 0.11 + off, size * 0.11 - off * 0.6

        def cov(x, y, one=one, ox=ox, oy=oy):
            px, py = int(x - ox), int(y - oy)
            if px < 0 or py < 0 or px >= int(size * 0.78) or py >= int(size * 0.78):
                return 0.0
            return one(px, py)[3] / 255

        def tinted(x, y, one=one, ox=ox, oy=oy):
            return one(int(x - ox), int(y - oy))
        layers.append((cov, tinted))
    def pixel(x, y):
        r, g, b, a = GOLD[0], GOLD[1], GOLD[2], 0
        for cov, tint in layers:
            c = cov(x, y)
            if c <= 0:
                continue
            cr, cg, cb, _ = tint(x, y)
            r, g, b = r + (cr - r) * c, g + (cg - g) * c, b + (cb - b) * c
            a = a + (255 - a) * c
        return (int(r), int(g), int(b), int(a))
    return pixel


def gift(size, body, ribbon):
    """A wrapped present with a bow."""
    s = size
    return picture(clear(body[:3]), [
        (box(s * 0.14, s * 0.42, s * 0.86, s * 0.9, s * 0.05), body),
        (box(s * 0.1, s * 0.3, s * 0.9, s * 0.46, s * 0.05), lerp(body, (255, 255, 255, 255), 0.2)),
        (box(s * 0.44, s * 0.3, s * 0.56, s * 0.9), ribbon),
        (ring(s * 0.38, s * 0.24, s * 0.11, s * 0.05), ribbon),
        (ring(s * 0.62, s * 0.24, s * 0.11, s * 0.05), ribbon),
        (circle(s * 0.5, s * 0.29, s * 0.06), ribbon),
        (box(s * 0.2, s * 0.5, s * 0.3, s * 0.56, 2), (255, 255, 255, 90)),
    ])


def banner(width, height):
    """The membership banner: a night sky with a golden crown."""
    cx, cy = width * 0.8, height * 0.5

    def sky(x, y):
        t = x / width
        return lerp((72, 34, 130), (193, 104, 249), t * 0.8) + (255,)

    def crown(x, y):
        px, py = x + 0.5, y + 0.5
        top, bottom = cy - height * 0.26, cy + height * 0.2
        half = height * 0.34
        if py > bottom or py < top or abs(px - cx) > half:
            return 0.0
        # Three points: the crown's upper edge dips between them.
        u = (px - cx) / half
        edge = top + (1 - abs(math.cos(u * math.pi * 1.5))) * height * 0.2
        return 1.0 if py >= edge else 0.0
    return picture(sky, [
        (circle(width * 0.08, height * 0.2, 2), (255, 255, 255, 220)),
        (circle(width * 0.4, height * 0.12, 1.6), (255, 255, 255, 200)),
        (circle(width * 0.6, height * 0.85, 2), (255, 255, 255, 200)),
        (circle(cx, cy, height * 0.45), (255, 220, 120, 50)),
        (crown, GOLD),
        (box(cx - height * 0.34, cy + height * 0.14, cx + height * 0.34, cy + height * 0.22, 3), AMBER),
        (circle(cx, cy - height * 0.02, height * 0.05), (196, 52, 84, 255)),
    ])


def check_icon(size):
    s = size
    return picture(clear(LILAC[:3]), [
        (circle(s / 2, s / 2, s * 0.46), LILAC),
        (ring(s / 2, s / 2, s * 0.46, s * 0.4), (255, 255, 255, 120)),
        (segment(s * 0.3, s * 0.52, s * 0.44, s * 0.66, s * 0.09), WHITE),
        (segment(s * 0.44, s * 0.66, s * 0.72, s * 0.36, s * 0.09), WHITE),
    ])


def main():
    for folder in (PURCHASE, HOME, BASE, READ):
        os.makedirs(folder, exist_ok=True)

    def out(name, w, h, pixel, folder=PURCHASE):
        write_png(os.path.join(folder, name + ".png"), w, h, pixel)

    # The store's frame: panels, rows, price pills, the badge and buttons.
    out("panel", 64, 64, rounded(64, 64, 28, (255, 255, 255, 255), (222, 206, 244, 255), 3))
    out("row_bg", 64, 64, rounded(64, 64, 24, (255, 255, 255, 255), (234, 224, 248, 255), 2))
    # The offer card's price pill, as wide as the card leaves it (200 less the margins).
    out("offer_price", 168, 64, picture(clear(GOLD[:3]), [
        (box(0, 2, 168, 64, 28), AMBER), (box(0, 0, 168, 60, 28), GOLD)]))
    out("price_pill", 48, 48, picture(clear(GOLD[:3]), [
        (box(0, 2, 48, 48, 22), AMBER), (box(0, 0, 48, 44, 22), GOLD)]))
    out("badge", 48, 48, rounded(48, 48, 14, CORAL))
    out("btn_primary", 48, 48, rounded(48, 48, 22, LILAC))
    out("back", 64, 64, picture(clear(WHITE[:3]), [
        (circle(32, 32, 30), (255, 255, 255, 40)),
        (segment(37, 18, 24, 32, 5), WHITE), (segment(24, 32, 37, 46, 5), WHITE)]))
    out("close", 64, 64, picture(clear(WHITE[:3]), [
        (circle(32, 32, 30), (255, 255, 255, 255)),
        (ring(32, 32, 30, 27), (222, 206, 244, 255)),
        (segment(22, 22, 42, 42, 5), PLUM),
        (segment(42, 22, 22, 42, 5), PLUM)]))
    out("icon_diamond_small", 48, 48, diamond_icon(48))
    out("icon_ticket_small", 48, 48, ticket_icon(48))
    out("success", 160, 160, check_icon(160))
    out("purchase_banner", 690, 240, banner(690, 240))

    # The twelve product pictures, named by the catalogue's bgName.
    for i in range(6):
        out("diamond_item_icon_%d" % (i + 1), 160, 160, gems(160, i + 1))
    for i in range(3):
        out("ticket_item_icon_%d" % (i + 1), 160, 160, tickets(160, i + 1))
    out("package_item_icon_1", 160, 160, gift(160, CORAL, GOLD))
    out("package_item_icon_2", 160, 160, gift(160, LILAC, GOLD))
    out("package_item_icon_3", 160, 160, gift(160, DEEP_ICE, GOLD))
    out("gift_big", 300, 300, gift(300, CORAL, GOLD))

    # Home: the gift icon, the ticket widget's icon and the free-ticket widget.
    out("gift_icon", 110, 110, gift(110, CORAL, GOLD), HOME)
    out("time_pill", 40, 40, rounded(40, 40, 18, (42, 29, 61, 220)), HOME)
    out("red_point", 24, 24, picture(clear(CORAL[:3]), [(circle(12, 12, 11), CORAL), (ring(12, 12, 11, 9), WHITE)]),
        HOME)
    out("tip_icon", 44, 44, picture(clear(PLUM[:3]), [
        (ring(22, 22, 20, 17), PLUM), (circle(22, 13, 3), PLUM), (box(19.5, 18, 24.5, 33, 2), PLUM)]), HOME)
    out("free_ticket", 120, 120, ticket_icon(120), HOME)
    out("ticket_row_bg", 64, 64, rounded(64, 64, 24, (52, 32, 96, 255), (120, 64, 180, 255), 2), HOME)
    out("wait_pill", 48, 48, rounded(48, 48, 22, (30, 18, 56, 255), (120, 64, 180, 255), 2), HOME)
    out("claim_btn", 48, 48, picture(clear(GOLD[:3]), [
        (box(0, 2, 48, 48, 22), AMBER), (box(0, 0, 48, 44, 22), GOLD)]), HOME)

    # Base: the diamond balance widget.
    out("token_bg", 40, 40, rounded(40, 40, 18, (0, 0, 0, 90)), BASE)
    out("token_diamond", 48, 48, diamond_icon(48), BASE)
    out("token_plus", 36, 36, picture(clear(GOLD[:3]), [
        (circle(18, 18, 17), GOLD), (box(9, 16, 27, 20, 1), WHITE), (box(16, 9, 20, 27, 1), WHITE)]), BASE)

    # Read: the free-ticket box and the ticket balance on the reading screen.
    out("ticket_box", 110, 110, picture(clear(GOLD[:3]), [
        (circle(55, 55, 52), (46, 28, 86, 200)),
        (ring(55, 55, 52, 48), GOLD)]), READ)
    out("token_ticket", 48, 48, ticket_icon(48), READ)
    out("time_pill", 40, 40, rounded(40, 40, 18, (42, 29, 61, 230)), READ)


if __name__ == "__main__":
    main()
