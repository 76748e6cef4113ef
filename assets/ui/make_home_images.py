#!/usr/bin/env python3
"""Draws the home window's pictures into assets/ui/Home.

Run from anywhere: python3 assets/ui/make_home_images.py
Placeholders for covers and banners (shown until the story's own picture
arrives), the top-three medals, the avatar, an icon per sample category, the
tab-bar and top-bar icons, and white shapes that the layouts tint.
"""
import math
import os

from make_images import HERE, rounded, write_png
from make_login_images import box, circle, clear, picture, ring, segment

OUT = os.path.join(HERE, "Home")
WHITE = (255, 255, 255, 255)


def lerp(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def gradient(w, h, top, bottom, radius):
    shape = rounded(w, h, radius, WHITE)

    def pixel(x, y):
        a = shape(x, y)[3]
        c = lerp(top, bottom, y / max(1, h - 1))
        return (c[0], c[1], c[2], a)
    return pixel


def book_emblem(cx, cy, s):
    # Two open pages and a spine.
    return [(segment(cx - s, cy - s * 0.55, cx - s * 0.05, cy - s * 0.35, s * 0.12), (255, 255, 255, 200)),
            (segment(cx + s, cy - s * 0.55, cx + s * 0.05, cy - s * 0.35, s * 0.12), (255, 255, 255, 200)),
            (box(cx - s, cy - s * 0.5, cx - s * 0.08, cy + s * 0.6, 3), (255, 255, 255, 150)),
            (box(cx + s * 0.08, cy - s * 0.5, cx + s, cy + s * 0.6, 3), (255, 255, 255, 150))]


def heart(cx, cy, s):
    def cov(x, y):
        px, py = (x + 0.5 - cx) / s, -(y + 0.5 - cy) / s
        v = (px * px + py * py - 1) ** 3 - px * px * py ** 3
        return 1.0 if v <= 0 else max(0.0, 1 - v * 40)
    return cov


def diamond(cx, cy, s):
    def cov(x, y):
        px, py = abs(x + 0.5 - cx), y + 0.5 - cy
        if py < -s * 0.35:
            return 0.0
        top = -s * 0.35
        if py < 0:
            return max(0.0, min(1.0, s - px + 0.5)) if py >= top else 0.0
        return max(0.0, min(1.0, (s - px) - py * 1.0 + 0.5))
    return cov


def right_half(cov, x0):
    # Two open bowls make a 3; closed rings read as an 8.
    return lambda x, y: cov(x, y) if x >= x0 else 0.0


def write(name, w, h, pixel):
    write_png(os.path.join(OUT, name + ".png"), w, h, pixel)


def main():
    os.makedirs(OUT, exist_ok=True)
    # Placeholders.
    cover = gradient(210, 280, (96, 62, 160, 255), (40, 24, 80, 255), 14)
    write("default_book", 210, 280, picture(cover, book_emblem(105, 140, 44)))
    banner = gradient(690, 320, (120, 70, 170, 255), (52, 30, 96, 255), 24)
    write("default_banner", 690, 320, picture(banner, book_emblem(345, 160, 60)))
    # Avatar.
    write("headIcon", 96, 96, picture(clear((240, 200, 220)), [
        (circle(48, 48, 47), (250, 214, 226, 255)), (circle(48, 38, 18), (160, 90, 150, 255)),
        (lambda x, y: circle(48, 100, 34)(x, y) * circle(48, 48, 47)(x, y), (160, 90, 150, 255))]))
    # Medals.
    for i, (c1, c2) in enumerate((((255, 208, 70, 255), (214, 150, 20, 255)),
                                   ((222, 226, 236, 255), (150, 158, 176, 255)),
                                   ((236, 160, 104, 255), (170, 96, 50, 255))), start=1):
        digit = {1: [segment(36, 24, 36, 48, 5), segment(30, 28, 36, 24, 4)],
                 2: [ring(36, 31, 8, 3), segment(30, 48, 43, 36, 4.5), segment(29, 48, 44, 48, 4.5)],
                 3: [right_half(ring(36, 30, 7, 2.5), 35), right_half(ring(36, 42, 7, 2.5), 35)]}[i]
        layers = [(segment(22, 4, 30, 22, 8), (220, 60, 90, 255)), (segment(50, 4, 42, 22, 8), (70, 90, 200, 255)),
                  (circle(36, 38, 22), c2), (circle(36, 38, 18), c1)]
        layers += [(d, (255, 255, 255, 255)) for d in digit]
        write("rank%d" % i, 72, 72, picture(clear(c1), layers))
    # Category icons, named after the sample categories in lower case.
    cats = {
        "all": ((120, 92, 220, 255), [(box(26, 26, 46, 46, 4), WHITE), (box(50, 26, 70, 46, 4), WHITE),
                                     (box(26, 50, 46, 70, 4), WHITE), (box(50, 50, 70, 70, 4), WHITE)]),
        "romance": ((232, 86, 132, 255), [(heart(48, 50, 22), WHITE)]),
        "mystery": ((60, 72, 140, 255), [(ring(42, 42, 17, 11), WHITE), (segment(54, 54, 70, 70, 7), WHITE)]),
        "fantasy": ((64, 160, 140, 255), [(diamond(48, 50, 22), WHITE)]),
        "drama": ((230, 140, 60, 255), [(circle(40, 46, 16), WHITE), (circle(58, 52, 14), (255, 255, 255, 190))]),
        "chat": ((70, 150, 230, 255), [(box(22, 28, 74, 62, 12), WHITE), (segment(32, 60, 28, 74, 6), WHITE)]),
        "adventure": ((120, 150, 60, 255), [(segment(24, 70, 48, 28, 8), WHITE), (segment(48, 28, 72, 70, 8), WHITE)]),
    }
    for name, (color, layers) in cats.items():
        write(name, 96, 96, picture(rounded(96, 96, 24, color), layers))
    # Tab bar icons, white (tinted by the tab controller).
    tabs = {
        "tab_stories": [(box(12, 10, 30, 54, 4), WHITE), (box(34, 10, 52, 54, 4), (255, 255, 255, 170))],
        "tab_category": [(box(10, 10, 29, 29, 5), WHITE), (box(35, 10, 54, 29, 5), WHITE),
                         (box(10, 35, 29, 54, 5), WHITE), (circle(44.5, 44.5, 10), WHITE)],
        "tab_novels": [(box(14, 8, 50, 56, 5), WHITE), (segment(22, 22, 42, 22, 3), (0, 0, 0, 120)),
                       (segment(22, 32, 42, 32, 3), (0, 0, 0, 120)), (segment(22, 42, 36, 42, 3), (0, 0, 0, 120))],
        "tab_my": [(circle(32, 22, 12), WHITE), (lambda x, y: circle(32, 64, 26)(x, y) * (y < 56), WHITE)],
    }
    for name, layers in tabs.items():
        write(name, 64, 64, picture(clear((255, 255, 255)), layers))
    # Top bar.
    write("ticket", 48, 48, picture(clear((255, 190, 70)), [
        (box(4, 12, 44, 36, 6), (255, 184, 64, 255)), (circle(4, 24, 6), (0, 0, 0, 0)),
        (box(24, 14, 26, 34), (255, 236, 190, 255)), (circle(18, 24, 4), (255, 236, 190, 255))]))
    write("diamond", 48, 48, picture(clear((120, 200, 255)), [
        (diamond(24, 24, 20), (96, 196, 255, 255)), (diamond(24, 22, 10), (200, 238, 255, 255))]))
    write("plus", 32, 32, picture(clear((255, 255, 255)), [
        (circle(16, 16, 15), (255, 255, 255, 60)), (segment(16, 9, 16, 23, 3.5), WHITE), (segment(9, 16, 23, 16, 3.5), WHITE)]))
    write("drawer", 48, 48, picture(clear((255, 255, 255)), [
        (segment(10, 14, 38, 14, 4), WHITE), (segment(10, 24, 38, 24, 4), WHITE), (segment(10, 34, 30, 34, 4), WHITE)]))
    # Details dialog.
    write("heart", 48, 48, picture(clear((255, 255, 255)), [(heart(24, 26, 17), WHITE)]))
    write("share", 48, 48, picture(clear((255, 255, 255)), [
        (circle(34, 12, 6), WHITE), (circle(14, 24, 6), WHITE), (circle(34, 36, 6), WHITE),
        (segment(14, 24, 34, 12, 3), WHITE), (segment(14, 24, 34, 36, 3), WHITE)]))
    write("replay", 48, 48, picture(clear((255, 255, 255)), [
        (lambda x, y: ring(24, 25, 15, 10)(x, y) * (not (x > 24 and y < 22)), WHITE),
        (segment(28, 8, 36, 14, 4), WHITE), (segment(28, 20, 36, 14, 4), WHITE)]))
    write("close", 56, 56, picture(clear((0, 0, 0)), [
        (circle(28, 28, 27), (0, 0, 0, 110)), (segment(19, 19, 37, 37, 4), WHITE), (segment(37, 19, 19, 37, 4), WHITE)]))
    write("daypass", 64, 64, picture(rounded(64, 64, 18, (255, 196, 80, 255)), [
        (ring(32, 32, 18, 13), WHITE), (segment(32, 32, 32, 22, 3.5), WHITE), (segment(32, 32, 39, 36, 3.5), WHITE)]))
    # Shapes the layouts stretch and tint.
    write("card", 48, 48, rounded(48, 48, 20, WHITE))
    write("pill", 40, 40, rounded(40, 40, 20, WHITE))
    write("cover_mask", 48, 48, rounded(48, 48, 14, WHITE))
    write("play_bg", 300, 100, gradient(300, 100, (255, 120, 170, 255), (196, 72, 220, 255), 50))
    write("top_shade", 8, 200, lambda x, y: (26, 16, 48, int(255 * (1 - y / 199) ** 1.2)))
    write("bottom_shade", 8, 400, lambda x, y: (26, 16, 48, int(255 * min(1.0, (y / 399) * 1.4) ** 1.5)))
    write("dot", 16, 16, picture(clear((255, 255, 255)), [(circle(8, 8, 7.5), WHITE)]))
    drawer_and_tabs()
    clear_cache()


# ---- The drawer, the Category and Novels tabs, and the clear-cache screen.

MUTED_ICON = (205, 190, 232, 255)


def sign_in_icons(out):
    """The three sign-in marks, 56 px."""
    def put(name, pixel):
        write_png(os.path.join(out, name + ".png"), 56, 56, pixel)
    put("login_facebook", picture(clear((24, 119, 242)), [
        (circle(28, 28, 26), (24, 119, 242, 255)), (segment(31, 18, 31, 46, 7), WHITE),
        (segment(31, 18, 39, 14, 6), WHITE), (segment(23, 28, 39, 28, 5), WHITE)]))
    put("login_google", picture(clear((255, 255, 255)), [
        (circle(28, 28, 26), WHITE),
        (lambda x, y: ring(28, 28, 20, 13)(x, y) * (x < 28 and y < 28), (234, 67, 53, 255)),
        (lambda x, y: ring(28, 28, 20, 13)(x, y) * (x < 28 and y >= 28), (251, 188, 5, 255)),
        (lambda x, y: ring(28, 28, 20, 13)(x, y) * (x >= 28 and y >= 28), (52, 168, 83, 255)),
        (lambda x, y: ring(28, 28, 20, 13)(x, y) * (x >= 28 and y < 24), (66, 133, 244, 255)),
        (box(28, 24, 48, 31), (66, 133, 244, 255))]))
    put("login_apple", picture(clear((0, 0, 0)), [
        (circle(28, 28, 26), (20, 20, 20, 255)), (circle(28, 32, 12), WHITE), (segment(30, 18, 36, 12, 4), WHITE)]))


def checks(out, size):
    write_png(os.path.join(out, "check_off.png"), size, size,
              rounded(size, size, 10, (255, 255, 255, 30), (205, 190, 232, 255), 3))
    s = size / 40
    write_png(os.path.join(out, "check_on.png"), size, size, picture(clear((246, 183, 60)), [
        (box(0, 0, size, size, 10), (246, 183, 60, 255)),
        (segment(10 * s, 21 * s, 17 * s, 28 * s, 5 * s), (26, 16, 48, 255)),
        (segment(17 * s, 28 * s, 31 * s, 12 * s, 5 * s), (26, 16, 48, 255))]))


def back_arrow(out):
    write_png(os.path.join(out, "back.png"), 48, 48, picture(clear((255, 255, 255)), [
        (segment(30, 10, 16, 24, 5), WHITE), (segment(16, 24, 30, 38, 5), WHITE)]))


def drawer_and_tabs():
    icon = lambda name, layers: write(name, 44, 44, picture(clear((255, 255, 255)), layers))
    star = lambda x, y: 1.0 if _in_star(x + 0.5, y + 0.5, 22, 23, 20, 8.5) else 0.0
    icon("drawer_star", [(star, MUTED_ICON)])
    icon("drawer_shield", [(lambda x, y: box(10, 6, 34, 24, 3)(x, y) + _tri(x, y, 10, 24, 34, 24, 22, 40), MUTED_ICON),
                           (segment(16, 22, 21, 27, 3.5), (36, 22, 64, 255)),
                           (segment(21, 27, 29, 16, 3.5), (36, 22, 64, 255))])
    icon("drawer_doc", [(box(9, 5, 35, 39, 4), MUTED_ICON), (segment(15, 15, 29, 15, 3), (36, 22, 64, 255)),
                        (segment(15, 22, 29, 22, 3), (36, 22, 64, 255)), (segment(15, 29, 24, 29, 3), (36, 22, 64, 255))])
    icon("drawer_copyright", [(ring(22, 22, 18, 14.5), MUTED_ICON),
                              (lambda x, y: ring(22, 22, 9, 6)(x, y) * (x < 27 or abs(y + 0.5 - 22) > 5), MUTED_ICON)])
    icon("drawer_mail", [(box(5, 10, 39, 34, 4), MUTED_ICON), (segment(8, 13, 22, 24, 3), (36, 22, 64, 255)),
                         (segment(22, 24, 36, 13, 3), (36, 22, 64, 255))])
    gear = lambda x, y: max(ring(22, 22, 14, 6)(x, y),
                            max(segment(22 + 12 * math.cos(a), 22 + 12 * math.sin(a),
                                        22 + 19 * math.cos(a), 22 + 19 * math.sin(a), 7)(x, y)
                                for a in [i * math.pi / 4 for i in range(8)]))
    icon("drawer_gear", [(gear, MUTED_ICON)])
    write("chevron", 28, 28, picture(clear((255, 255, 255)), [
        (segment(10, 6, 18, 14, 3.5), (140, 123, 174, 255)), (segment(18, 14, 10, 22, 3.5), (140, 123, 174, 255))]))
    sign_in_icons(OUT)
    checks(OUT, 40)
    write("pull_arrow", 36, 36, picture(clear((185, 169, 214)), [
        (segment(18, 4, 18, 30, 4), (185, 169, 214, 255)), (segment(8, 20, 18, 30, 4), (185, 169, 214, 255)),
        (segment(28, 20, 18, 30, 4), (185, 169, 214, 255))]))
    write("chat_bubble", 64, 56, picture(clear((70, 150, 230)), [
        (box(2, 2, 62, 42, 14), (70, 150, 230, 255)), (segment(14, 40, 8, 54, 7), (70, 150, 230, 255)),
        (circle(18, 22, 4), WHITE), (circle(32, 22, 4), WHITE), (circle(46, 22, 4), WHITE)]))


def _in_star(px, py, cx, cy, r_out, r_in):
    # Point in a five-pointed star: compare with the star's radius at this angle.
    a = math.atan2(py - cy, px - cx) + math.pi / 2
    seg = (a % (2 * math.pi / 5)) / (2 * math.pi / 5)
    t = abs(seg - 0.5) * 2
    r = r_in + (r_out - r_in) * t ** 2.2
    return math.hypot(px - cx, py - cy) <= r


def _tri(x, y, ax, ay, bx, by, cx, cy):
    px, py = x + 0.5, y + 0.5
    d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by)
    d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy)
    d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return 0.0 if neg and pos else 1.0


def clear_cache():
    out = os.path.join(HERE, "Clear")
    os.makedirs(out, exist_ok=True)
    put = lambda name, w, h, pixel: write_png(os.path.join(out, name + ".png"), w, h, pixel)
    put("card", 48, 48, rounded(48, 48, 20, WHITE))
    put("pill", 40, 40, rounded(40, 40, 20, WHITE))
    put("default_book", 210, 280, picture(gradient(210, 280, (96, 62, 160, 255), (40, 24, 80, 255), 14),
                                          book_emblem(105, 140, 44)))
    checks(out, 48)
    back_arrow(out)
    with open(os.path.join(out, "package.json"), "w") as f:
        f.write('{\n  "name": "Clear",\n  "images": {\n'
                '    "card": {"file": "card.png", "scale9": [20, 20, 8, 8]},\n'
                '    "pill": {"file": "pill.png", "scale9": [20, 20, 1, 1]}\n  }\n}\n')


if __name__ == "__main__":
    main()
