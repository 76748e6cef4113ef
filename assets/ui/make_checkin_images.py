#!/usr/bin/env python3
"""Draws the daily check-in's pictures into assets/ui/CheckIn and the
achievement pictures into assets/ui/Home (their files start with "ach_").

Run from anywhere: python3 assets/ui/make_checkin_images.py
The colours are the app's own: the lilac of the buttons, plum texts, white
panels and the gold of the rewards.
"""
import math
import os

from make_economy_images import diamond_icon, rays, ticket_icon
from make_images import HERE, rounded, write_png
from make_login_images import box, circle, clear, picture, ring, segment

CHECKIN = os.path.join(HERE, "CheckIn")
HOME = os.path.join(HERE, "Home")

LILAC = (193, 104, 249, 255)
SOFT_LILAC = (243, 236, 252, 255)
PLUM = (120, 64, 180, 255)
GOLD = (255, 205, 64, 255)
AMBER = (246, 160, 40, 255)
GREEN = (76, 196, 120, 255)
GREY = (176, 168, 190, 255)
WHITE = (255, 255, 255, 255)


def over(base, top_pixel):
    """Draws picture top_pixel over base (both pixel functions)."""
    def pixel(x, y):
        r, g, b, a = base(x, y)
        tr, tg, tb, ta = top_pixel(x, y)
        t = ta / 255
        out_a = ta + a * (1 - t)
        if out_a <= 0:
            return (tr, tg, tb, 0)
        mix = lambda u, v: int((u * ta + v * a * (1 - t)) / out_a)
        return (mix(tr, r), mix(tg, g), mix(tb, b), int(out_a))
    return pixel


def shifted(pixel, dx, dy, scale, size):
    """pixel of a picture of `size` drawn at (dx, dy) scaled by `scale`."""
    def p(x, y):
        sx, sy = (x - dx) / scale, (y - dy) / scale
        if sx < 0 or sy < 0 or sx >= size or sy >= size:
            return (255, 255, 255, 0)
        return pixel(int(sx), int(sy))
    return p


def grey(pixel, amount=0.75, fade=1.0):
    def p(x, y):
        r, g, b, a = pixel(x, y)
        l = int(0.3 * r + 0.59 * g + 0.11 * b)
        mix = lambda c: int(c + (l - c) * amount)
        return (mix(r), mix(g), mix(b), int(a * fade))
    return p


def gift_icon(size):
    s = size
    return picture(clear(LILAC[:3]), [
        (box(s * 0.14, s * 0.42, s * 0.86, s * 0.9, s * 0.06), PLUM),
        (box(s * 0.1, s * 0.3, s * 0.9, s * 0.46, s * 0.05), LILAC),
        (box(s * 0.44, s * 0.3, s * 0.56, s * 0.9), GOLD),
        (ring(s * 0.38, s * 0.22, s * 0.12, s * 0.06), GOLD),
        (ring(s * 0.62, s * 0.22, s * 0.12, s * 0.06), GOLD),
    ])


def disc_icon(icon, size, state):
    """A milestone icon on its disc: dull before, glowing when it can be taken, dim with a tick after."""
    inner = shifted(icon(int(size * 0.62)), size * 0.19, size * 0.19, 1, int(size * 0.62))
    c = size / 2
    if state == "normal":
        disc = picture(clear(WHITE[:3]), [(circle(c, c, c - 2), (236, 230, 244, 255)),
                                          (ring(c, c, c - 2, c - 6), GREY)])
        return over(disc, grey(inner, 0.8, 0.85))
    if state == "can_get":
        glow = picture(clear(GOLD[:3]), [(lambda x, y: max(0.0, 1 - math.hypot(x + 0.5 - c, y + 0.5 - c) / c) ** 0.7,
                                          (255, 220, 120, 255)),
                                         (circle(c, c, c * 0.82), (255, 248, 224, 255)),
                                         (ring(c, c, c * 0.82, c * 0.76), AMBER)])
        return over(glow, inner)
    disc = picture(clear(WHITE[:3]), [(circle(c, c, c - 2), SOFT_LILAC), (ring(c, c, c - 2, c - 6), LILAC)])
    # Taken: dimmed; the item's own tag shows the tick.
    return over(disc, grey(inner, 0.2, 0.55))


def status_valid(size):
    c = size / 2
    return picture(clear(GREEN[:3]), [
        (circle(c, c, c - 2), GREEN), (ring(c, c, c - 2, c - 7), (255, 255, 255, 200)),
        (segment(size * 0.28, size * 0.52, size * 0.44, size * 0.67, size * 0.1), WHITE),
        (segment(size * 0.44, size * 0.67, size * 0.73, size * 0.36, size * 0.1), WHITE)])


def status_invalid(size):
    c = size / 2
    return picture(clear(GREY[:3]), [
        (circle(c, c, c - 2), (150, 142, 166, 255)), (ring(c, c, c - 2, c - 7), (255, 255, 255, 200)),
        (segment(size * 0.33, size * 0.33, size * 0.67, size * 0.67, size * 0.1), WHITE),
        (segment(size * 0.67, size * 0.33, size * 0.33, size * 0.67, size * 0.1), WHITE)])


def trophy(size):
    s = size
    return picture(clear(GOLD[:3]), [
        (circle(s / 2, s / 2, s / 2 - 1), (246, 238, 255, 255)),
        (ring(s * 0.3, s * 0.38, s * 0.13, s * 0.08), AMBER),
        (ring(s * 0.7, s * 0.38, s * 0.13, s * 0.08), AMBER),
        (box(s * 0.3, s * 0.24, s * 0.7, s * 0.5, s * 0.12), GOLD),
        (box(s * 0.45, s * 0.5, s * 0.55, s * 0.66), AMBER),
        (box(s * 0.34, s * 0.66, s * 0.66, s * 0.76, s * 0.03), PLUM),
        (segment(s * 0.4, s * 0.3, s * 0.4, s * 0.42, s * 0.04), (255, 244, 200, 255)),
    ])


def lock(size):
    s = size
    return picture(clear(PLUM[:3]), [
        (circle(s / 2, s / 2, s / 2 - 1), (90, 70, 120, 200)),
        (ring(s / 2, s * 0.4, s * 0.16, s * 0.1), WHITE),
        (box(s * 0.3, s * 0.42, s * 0.7, s * 0.72, s * 0.05), WHITE),
        (circle(s / 2, s * 0.56, s * 0.05), (90, 70, 120, 255)),
    ])


def main():
    os.makedirs(CHECKIN, exist_ok=True)

    def out(name, w, h, pixel, folder=CHECKIN):
        write_png(os.path.join(folder, name + ".png"), w, h, pixel)

    # The dialog's panel, cells and buttons (nine-sliced by the package).
    out("panel", 64, 64, rounded(64, 64, 28, WHITE, (222, 206, 244, 255), 3))
    out("header", 64, 64, rounded(64, 64, 28, LILAC))
    out("cell_bg", 48, 48, rounded(48, 48, 18, SOFT_LILAC, (226, 212, 246, 255), 2))
    out("cell_active", 48, 48, rounded(48, 48, 18, (255, 248, 226, 255), AMBER, 4))
    out("cell_shadow", 64, 64, picture(clear(GOLD[:3]), [
        (lambda x, y: max(0.0, 1 - max(abs(x + 0.5 - 32) - 14, abs(y + 0.5 - 32) - 14, 0) / 18) ** 1.5,
         (255, 210, 90, 200))]))
    out("status_bg", 48, 48, rounded(48, 48, 18, (60, 40, 90, 110)))
    out("btn_primary", 48, 48, rounded(48, 48, 22, LILAC))
    out("btn_gold", 48, 48, picture(clear(GOLD[:3]), [
        (box(0, 2, 48, 48, 22), AMBER), (box(0, 0, 48, 44, 22), GOLD)]))
    out("close", 64, 64, picture(clear(WHITE[:3]), [
        (circle(32, 32, 30), (255, 255, 255, 255)),
        (ring(32, 32, 30, 27), (222, 206, 244, 255)),
        (segment(22, 22, 42, 42, 5), PLUM),
        (segment(42, 22, 22, 42, 5), PLUM)]))
    out("icon_play", 48, 48, picture(clear(WHITE[:3]), [
        (circle(24, 24, 22), WHITE),
        (lambda x, y: 1.0 if (x + 0.5 > 18 and abs(y + 0.5 - 24) < (35 - (x + 0.5)) * 0.7) else 0.0, AMBER)]))
    out("bar_bg", 40, 24, rounded(40, 24, 12, (232, 224, 244, 255)))
    out("bar_fill", 40, 24, rounded(40, 24, 12, AMBER))
    out("mark_active", 32, 32, picture(clear(GOLD[:3]), [(circle(16, 16, 15), AMBER), (circle(16, 16, 10), GOLD),
                                                         (circle(16, 16, 4), WHITE)]))
    out("mark_unactive", 32, 32, picture(clear(GREY[:3]), [(circle(16, 16, 15), WHITE),
                                                           (ring(16, 16, 15, 11), GREY)]))
    out("get_tag", 40, 40, picture(clear(GREEN[:3]), [
        (circle(20, 20, 18), GREEN),
        (segment(12, 21, 18, 27, 4.5), WHITE), (segment(18, 27, 29, 14, 4.5), WHITE)]))
    out("icon_diamond", 96, 96, diamond_icon(96))
    out("icon_ticket", 96, 96, ticket_icon(96))
    out("icon_diamond_big", 160, 160, diamond_icon(160))
    out("icon_ticket_big", 160, 160, ticket_icon(160))
    out("icon_gift", 96, 96, gift_icon(96))
    out("rays", 256, 256, rays(256, (255, 214, 110)))

    # The marks of taken and missed days.
    out("mission_daily_checkin_dialog_item_status_valid", 96, 96, status_valid(96))
    out("mission_daily_checkin_dialog_item_status_invalid", 96, 96, status_invalid(96))

    # The milestone icons: three rewards in three states.
    icons = {"diamond": diamond_icon, "ticket": ticket_icon, "gift": gift_icon}
    for kind, icon in icons.items():
        for state in ("normal", "can_get", "had_get"):
            out("mission_daily_checkin_progress_%s_icon_%s" % (kind, state), 88, 88, disc_icon(icon, 88, state))

    # The achievement cells, strip and dialog, drawn at the size they show.
    out("ach_cell", 690, 150, rounded(690, 150, 26, (42, 27, 72, 255), (74, 56, 110, 255), 2), HOME)
    out("ach_trophy", 104, 104, trophy(104), HOME)
    out("ach_lock", 104, 104, lock(104), HOME)
    out("ach_done", 120, 52, picture(clear(GREEN[:3]), [
        (box(0, 0, 120, 52, 26), GREEN),
        (segment(24, 27, 33, 36, 5), WHITE), (segment(33, 36, 48, 18, 5), WHITE)]), HOME)
    out("ach_claim", 170, 60, picture(clear(GOLD[:3]), [
        (box(0, 2, 170, 60, 28), AMBER), (box(0, 0, 170, 56, 28), AMBER), (box(3, 3, 167, 53, 25), WHITE)]), HOME)
    out("ach_diamond", 40, 40, diamond_icon(40), HOME)
    out("ach_ticket", 40, 40, ticket_icon(40), HOME)
    out("ach_red_point", 24, 24, picture(clear((240, 70, 90)), [(circle(12, 12, 11), WHITE),
                                                               (circle(12, 12, 8), (240, 70, 90, 255))]), HOME)
    out("ach_arrow", 32, 32, picture(clear(PLUM[:3]), [
        (segment(11, 6, 22, 16, 4), PLUM), (segment(22, 16, 11, 26, 4), PLUM)]), HOME)
    out("ach_strip", 710, 300, rounded(710, 300, 30, (34, 22, 60, 255), (74, 56, 110, 255), 2), HOME)
    out("ach_panel", 630, 760, rounded(630, 760, 34, WHITE, (222, 206, 244, 255), 3), HOME)
    out("ach_btn", 360, 96, rounded(360, 96, 46, LILAC), HOME)
    out("ach_btn_line", 220, 72, rounded(220, 72, 34, WHITE, LILAC, 3), HOME)
    out("ach_close", 64, 64, picture(clear(WHITE[:3]), [
        (circle(32, 32, 30), WHITE), (ring(32, 32, 30, 27), (222, 206, 244, 255)),
        (segment(22, 22, 42, 42, 5), PLUM), (segment(42, 22, 22, 42, 5), PLUM)]), HOME)
    out("ach_back", 64, 64, picture(clear(WHITE[:3]), [
        (segment(38, 16, 22, 32, 6), WHITE), (segment(22, 32, 38, 48, 6), WHITE)]), HOME)
    out("ach_top", 750, 160, lambda x, y: (193 - int(40 * y / 160), 104 - int(30 * y / 160), 249, 255), HOME)


if __name__ == "__main__":
    main()
