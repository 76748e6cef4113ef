#!/usr/bin/env python3
"""Draws the pictures of the reader's thread, call, look picker, cloakroom
and auto-play boxes into assets/ui/Read.

Run from anywhere: python3 assets/ui/make_read_box_images.py
The thread sits on a phone held in the hand: a dark frame around a pale
screen, grey bubbles for others and violet ones for the leading role. The
call is a night-blue screen with a glowing ring for the caller's head and
a red hang-up button.
"""
import math
import os

from make_images import HERE, rounded, write_png

OUT = os.path.join(HERE, "Read")


def lerp(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def disc(size, fill, ring=None, ring_width=0):
    def pixel(x, y):
        r = size / 2
        d = math.hypot(x + 0.5 - r, y + 0.5 - r)
        a = max(0.0, min(1.0, r - 0.5 - d + 0.5))
        color = fill
        if ring and d > r - 1 - ring_width:
            color = ring
        return (color[0], color[1], color[2], int(color[3] * a))
    return pixel




def phone_screen(width, height):
    def pixel(x, y):
        t = y / height
        c = lerp((18, 20, 58), (62, 28, 88), t)
        # A soft glow behind the caller's head.
        d = math.hypot(x - width / 2, y - height * 0.2)
        c = lerp(c, (140, 110, 220), max(0.0, 1 - d / (width * 0.45)) ** 2 * 0.6)
        return (int(c[0]), int(c[1]), int(c[2]), 255)
    return pixel


def hang_up(size):
    base = disc(size, (226, 58, 72, 255))

    def pixel(x, y):
        r, g, b, a = base(x, y)
        px, py = (x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5
        # A handset laid flat: a thick arc with two ends.
        d = math.hypot(px, py + 0.32)
        if 0.3 < d < 0.4 and py < 0.0 and abs(px) < 0.3:
            return (255, 255, 255, a)
        if 0.0 <= py < 0.08 and 0.17 < abs(px) < 0.33:
            return (255, 255, 255, a)
        return (r, g, b, a)
    return pixel


def play_icon(size):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        # Two small triangles: "play on and on".
        a = 0.0
        for ox in (size * 0.18, size * 0.5):
            w = size * 0.32
            if ox < px < ox + w:
                half = (1 - (px - ox) / w) * size * 0.3
                if abs(py - size / 2) < half:
                    a = 1.0
        return (255, 255, 255, int(255 * a))
    return pixel


def star(size):
    def pixel(x, y):
        px, py = x + 0.5 - size / 2, y + 0.5 - size / 2
        r = math.hypot(px, py) / (size / 2)
        angle = math.atan2(py, px)
        spike = 0.28 + 0.72 * abs(math.cos(angle * 2)) ** 6
        a = max(0.0, min(1.0, (spike - r) * 6))
        glow = max(0.0, 1 - r) ** 3 * 0.6
        alpha = min(1.0, a + glow)
        return (255, 240, 180, int(255 * alpha))
    return pixel


def arrow(size, left):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        if left:
            px = size - px
        d = abs(py - size / 2)
        edge = size * 0.3 + (px - size * 0.3) * 0.0
        inside = size * 0.34 < px < size * 0.7 and d < (size * 0.7 - px) * 0.9
        del edge
        return (255, 255, 255, 255 if inside else 0)
    return pixel


def hanger(size):
    def pixel(x, y):
        px, py = (x + 0.5) / size, (y + 0.5) / size
        a = 0.0
        # The hook and the triangle of a coat hanger.
        if math.hypot(px - 0.5, py - 0.25) < 0.11 and not (px < 0.5 and py > 0.25):
            if math.hypot(px - 0.5, py - 0.25) > 0.06:
                a = 1.0
        if 0.36 < py < 0.72:
            half = (py - 0.36) / 0.36 * 0.42
            if abs(abs(px - 0.5) - half) < 0.05:
                a = 1.0
        if 0.67 < py < 0.74 and abs(px - 0.5) < 0.44:
            a = 1.0
        return (255, 255, 255, int(255 * a))
    return pixel


def cloakroom_bg(width, height):
    def pixel(x, y):
        t = y / height
        c = lerp((250, 232, 240), (204, 178, 232), t)
        # A warm spotlight on the floor where the figure stands.
        d = math.hypot((x - width / 2) / 1.6, y - height * 0.72)
        c = lerp(c, (255, 250, 236), max(0.0, 1 - d / (width * 0.35)) * 0.7)
        # Wardrobe stripes at the sides.
        if x < width * 0.08 or x > width * 0.92:
            c = lerp(c, (150, 110, 180), 0.35 + 0.1 * math.sin(y * 0.3))
        return (int(c[0]), int(c[1]), int(c[2]), 255)
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    # The thread.
    write_png(os.path.join(OUT, "msg_phone_bg.png"), 96, 96,
              rounded(96, 96, 40, (246, 244, 252, 255), (34, 28, 52, 255), 14))
    write_png(os.path.join(OUT, "msg_title_bg.png"), 48, 48, rounded(48, 48, 16, (120, 70, 170, 255)))
    write_png(os.path.join(OUT, "msg_bubble_left.png"), 48, 48, rounded(48, 48, 20, (232, 230, 240, 255)))
    write_png(os.path.join(OUT, "msg_bubble_right.png"), 48, 48, rounded(48, 48, 20, (150, 96, 214, 255)))
    write_png(os.path.join(OUT, "msg_head_bg.png"), 96, 96, disc(96, (210, 200, 236, 255), (255, 255, 255, 255), 3))
    # A paid row in a thread or call: a cream plate with a gold edge (its
    # diamond comes from make_read_images.py).
    write_png(os.path.join(OUT, "chat_option_paid_bg.png"), 48, 48,
              rounded(48, 48, 20, (255, 246, 222, 255), (232, 172, 40, 255), 3))
    # The call.
    write_png(os.path.join(OUT, "phone_bg.png"), 375, 667, phone_screen(375, 667))
    write_png(os.path.join(OUT, "phone_talk_bg.png"), 48, 48, rounded(48, 48, 20, (255, 255, 255, 60), (255, 255, 255, 110), 2))
    write_png(os.path.join(OUT, "phone_head_ring.png"), 96, 96, disc(96, (60, 44, 110, 255), (190, 160, 255, 255), 4))
    write_png(os.path.join(OUT, "phone_hangup.png"), 96, 96, hang_up(96))
    # Auto play and the cloakroom entry.
    write_png(os.path.join(OUT, "auto_play.png"), 48, 48, play_icon(48))
    write_png(os.path.join(OUT, "btn_on_bg.png"), 80, 80, disc(80, (193, 104, 249, 235), (255, 255, 255, 255), 2))
    write_png(os.path.join(OUT, "hanger.png"), 56, 56, hanger(56))
    # The look picker and the cloakroom.
    write_png(os.path.join(OUT, "star.png"), 32, 32, star(32))
    write_png(os.path.join(OUT, "arrow_left.png"), 64, 64, arrow(64, True))
    write_png(os.path.join(OUT, "arrow_right.png"), 64, 64, arrow(64, False))
    write_png(os.path.join(OUT, "dot_on.png"), 20, 20, disc(20, (193, 104, 249, 255)))
    write_png(os.path.join(OUT, "dot_off.png"), 20, 20, disc(20, (255, 255, 255, 150)))
    write_png(os.path.join(OUT, "pick_btn_bg.png"), 48, 48, rounded(48, 48, 22, (193, 104, 249, 255)))
    write_png(os.path.join(OUT, "pick_video_bg.png"), 48, 48, rounded(48, 48, 22, (64, 186, 120, 255)))
    write_png(os.path.join(OUT, "pick_buy_bg.png"), 48, 48, rounded(48, 48, 22, (236, 160, 40, 255)))
    write_png(os.path.join(OUT, "pick_panel_bg.png"), 48, 48, rounded(48, 48, 20, (255, 255, 255, 255), (214, 176, 120, 255), 3))
    write_png(os.path.join(OUT, "cloakroom_bg.png"), 375, 667, cloakroom_bg(375, 667))


if __name__ == "__main__":
    main()
