#!/usr/bin/env python3
"""Draws the chat-story and text-story readers' pictures into assets/ui/ChatRead and assets/ui/TxtRead.

Run from anywhere: python3 assets/ui/make_chat_text_images.py
Most pictures are small nine-slice panels (bubbles, bars, rows, buttons) that
the packages stretch; the icons are drawn at the size they are shown.
"""
import math
import os

from make_images import HERE, ring_spinner, rounded, write_png
from make_login_images import box, circle, clear, picture, ring, segment

CHAT = os.path.join(HERE, "ChatRead")
TXT = os.path.join(HERE, "TxtRead")


def vertical(top, bottom, height):
    def pixel(x, y):
        t = y / max(1, height - 1)
        return tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
    return pixel


def icon(path, size, layers):
    write_png(path, size, size, picture(clear((255, 255, 255)), layers))


def head_ring(size):
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2)
        r = size / 2 - 1
        if d < r - 5:
            return (0, 0, 0, 0)
        if d < r - 1:
            return (176, 120, 236, 255)
        return (242, 236, 244, 255)
    return pixel


def chat_images():
    os.makedirs(CHAT, exist_ok=True)
    # The thread's backdrop: a soft lilac fading to cream.
    write_png(os.path.join(CHAT, "chat_bg.png"), 8, 256, vertical((236, 228, 248), (250, 244, 236), 256))
    # Bubbles: others' in white, the leading role's in violet; 48 px with 20 px corners.
    write_png(os.path.join(CHAT, "bubble_left.png"), 48, 48, rounded(48, 48, 20, (255, 255, 255, 255),
                                                                      (214, 204, 232, 255), 2))
    write_png(os.path.join(CHAT, "bubble_right.png"), 48, 48, rounded(48, 48, 20, (150, 98, 226, 255)))
    # An option: a light pill with a violet rim.
    write_png(os.path.join(CHAT, "option_bg.png"), 64, 64, rounded(64, 64, 30, (255, 250, 255, 255),
                                                                    (176, 120, 236, 255), 3))
    # The top bar and its back arrow.
    write_png(os.path.join(CHAT, "top_bar.png"), 8, 120, vertical((122, 74, 196), (150, 98, 226), 120))
    icon(os.path.join(CHAT, "back.png"), 48, [
        (segment(30, 10, 16, 24, 5), (255, 255, 255, 255)),
        (segment(16, 24, 30, 38, 5), (255, 255, 255, 255)),
    ])
    # The avatar's round frame: a violet ring; outside it the thread's lilac hides the square mask's corners.
    write_png(os.path.join(CHAT, "head_ring.png"), 88, 88, head_ring(88))
    # The spinner shown while an avatar's pictures load (the reading screen's own, violet here).
    write_png(os.path.join(CHAT, "role_spinner.png"), 64, 64, ring_spinner(64, (150, 98, 226)))
    # The thought marker: three rising bubbles, violet to read on the light thread.
    icon(os.path.join(CHAT, "mind.png"), 40, [
        (circle(8, 32, 4), (150, 98, 226, 255)),
        (circle(17, 22, 6), (150, 98, 226, 255)),
        (circle(29, 11, 9), (150, 98, 226, 255)),
    ])


def txt_images():
    os.makedirs(TXT, exist_ok=True)
    # Paper for the page.
    def paper(x, y):
        grain = ((x * 7 + y * 13) % 11) - 5
        return (247 + grain // 3, 240 + grain // 3, 226 + grain // 4, 255)
    write_png(os.path.join(TXT, "paper.png"), 64, 64, paper)
    # The bars: dark plum, a little see-through.
    write_png(os.path.join(TXT, "bar_bg.png"), 8, 8, lambda x, y: (44, 30, 64, 255))
    # Panels and rows.
    write_png(os.path.join(TXT, "panel_bg.png"), 64, 64, rounded(64, 64, 28, (255, 252, 246, 255)))
    write_png(os.path.join(TXT, "row_bg.png"), 48, 48, rounded(48, 48, 16, (255, 255, 255, 255),
                                                                (230, 220, 240, 255), 2))
    write_png(os.path.join(TXT, "row_reading.png"), 48, 48, rounded(48, 48, 16, (246, 236, 255, 255),
                                                                     (193, 104, 249, 255), 3))
    write_png(os.path.join(TXT, "button_bg.png"), 64, 64, rounded(64, 64, 30, (193, 104, 249, 255)))
    write_png(os.path.join(TXT, "cover_mask.png"), 64, 64, rounded(64, 64, 14, (120, 90, 150, 255)))
    white = (255, 255, 255, 255)
    icon(os.path.join(TXT, "back.png"), 48, [
        (segment(30, 10, 16, 24, 5), white), (segment(16, 24, 30, 38, 5), white)])
    # The chooser's icon: three lines with dots.
    icon(os.path.join(TXT, "list.png"), 48, [
        (circle(10, 12, 3.5), white), (segment(18, 12, 40, 12, 4), white),
        (circle(10, 24, 3.5), white), (segment(18, 24, 40, 24, 4), white),
        (circle(10, 36, 3.5), white), (segment(18, 36, 40, 36, 4), white)])
    # A diamond and a ticket for the price.
    def diamond(x, y):
        px, py = x + 0.5, y + 0.5
        d = max(abs(px - 24) / 20 + abs(py - 26) / 20 - 1, (14 - py) / 20)
        return max(0.0, min(1.0, 0.5 - d * 20))
    icon(os.path.join(TXT, "diamond.png"), 48, [(diamond, (92, 214, 255, 255)),
                                               (segment(12, 14, 36, 14, 2), (220, 248, 255, 255))])
    icon(os.path.join(TXT, "ticket.png"), 48, [(box(4, 12, 44, 36, 5), (255, 186, 64, 255)),
                                              (circle(4, 24, 5), (255, 255, 255, 0)),
                                              (segment(30, 15, 30, 33, 2), (255, 236, 190, 255))])
    # Row state marks: a lock, an open book (reading) and a tick (read).
    plum = (120, 92, 150, 255)
    icon(os.path.join(TXT, "lock.png"), 40, [(ring(20, 15, 10, 6), plum), (box(8, 17, 32, 36, 4), plum)])
    icon(os.path.join(TXT, "reading.png"), 40, [(box(4, 10, 19, 32, 2), (193, 104, 249, 255)),
                                               (box(21, 10, 36, 32, 2), (193, 104, 249, 255))])
    icon(os.path.join(TXT, "tick.png"), 40, [(segment(8, 21, 16, 29, 4.5), (96, 180, 120, 255)),
                                            (segment(16, 29, 32, 11, 4.5), (96, 180, 120, 255))])
    icon(os.path.join(TXT, "close.png"), 48, [(circle(24, 24, 22), (230, 220, 240, 255)),
                                             (segment(16, 16, 32, 32, 4), plum), (segment(32, 16, 16, 32, 4), plum)])


def main():
    chat_images()
    txt_images()


if __name__ == "__main__":
    main()
