#!/usr/bin/env python3
"""Draws the pictures of the "more" list and the weekly pages into assets/ui/More.

Run from anywhere: python3 assets/ui/make_more_images.py
Shapes the layouts stretch and tint, the cover placeholder, the pull arrow,
the chat and clock marks of the rows and the empty-day picture.
"""
import os

from make_home_images import book_emblem, checks, gradient, back_arrow
from make_images import HERE, rounded, write_png
from make_login_images import box, circle, clear, picture, ring, segment

OUT = os.path.join(HERE, "More")
WHITE = (255, 255, 255, 255)


def write(name, w, h, pixel):
    write_png(os.path.join(OUT, name + ".png"), w, h, pixel)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("card", 48, 48, rounded(48, 48, 20, WHITE))
    write("pill", 40, 40, rounded(40, 40, 20, WHITE))
    write("default_book", 210, 280, picture(gradient(210, 280, (96, 62, 160, 255), (40, 24, 80, 255), 14),
                                            book_emblem(105, 140, 44)))
    back_arrow(OUT)
    checks(OUT, 40)
    lilac = (185, 169, 214, 255)
    write("pull_arrow", 36, 36, picture(clear((185, 169, 214)), [
        (segment(18, 4, 18, 30, 4), lilac), (segment(8, 20, 18, 30, 4), lilac), (segment(28, 20, 18, 30, 4), lilac)]))
    write("chat_bubble", 64, 56, picture(clear((70, 150, 230)), [
        (box(2, 2, 62, 42, 14), (70, 150, 230, 255)), (segment(14, 40, 8, 54, 7), (70, 150, 230, 255)),
        (circle(18, 22, 4), WHITE), (circle(32, 22, 4), WHITE), (circle(46, 22, 4), WHITE)]))
    amber = (246, 183, 60, 255)
    write("clock", 44, 44, picture(clear((246, 183, 60)), [
        (circle(22, 22, 20), amber), (ring(22, 22, 15, 12), (26, 16, 48, 255)),
        (segment(22, 22, 22, 13, 3), (26, 16, 48, 255)), (segment(22, 22, 28, 25, 3), (26, 16, 48, 255))]))
    # An empty day: a closed book under a crescent moon.
    moon = lambda x, y: max(0.0, circle(140, 56, 30)(x, y) - circle(154, 46, 26)(x, y))
    write("no_content", 200, 200, picture(clear((42, 27, 72)), [
        (circle(100, 100, 96), (42, 27, 72, 255)),
        (box(48, 92, 152, 160, 10), (120, 92, 220, 255)), (box(56, 100, 144, 148, 6), (96, 62, 160, 255)),
        (segment(100, 96, 100, 156, 4), (185, 169, 214, 255)),
        (moon, amber), (circle(62, 58, 4), (255, 244, 232, 255)), (circle(82, 40, 3), (255, 244, 232, 255))]))
    with open(os.path.join(OUT, "package.json"), "w") as f:
        f.write('{\n  "name": "More",\n  "images": {\n'
                '    "card": {"file": "card.png", "scale9": [20, 20, 8, 8]},\n'
                '    "pill": {"file": "pill.png", "scale9": [20, 20, 1, 1]}\n  }\n}\n')


if __name__ == "__main__":
    main()
