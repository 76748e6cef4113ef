#!/usr/bin/env python3
"""Draws the debug panel's pictures into assets/ui/Gm, the log viewer's into
assets/ui/Base, and writes the panel's layouts (component JSON files).

Run from anywhere: python3 assets/ui/make_gm_images.py
A tester's tool, but still a finished screen: the night palette of the app
with a teal accent so nobody takes it for a user page.
"""
import json
import math
import os

from make_images import HERE, rounded, write_png
from make_login_images import box, circle, clear, lerp, picture, ring, segment

GM = os.path.join(HERE, "Gm")
BASE = os.path.join(HERE, "Base")
READERS = (os.path.join(HERE, "Read"), os.path.join(HERE, "ChatRead"))

NIGHT = (22, 16, 40, 255)
DEEP = (40, 26, 70, 255)
TEAL = (38, 190, 170, 255)
TEAL_DARK = (22, 128, 118, 255)
CORAL = (238, 96, 96, 255)
SLATE = (74, 62, 110, 255)
WHITE = (255, 255, 255, 255)


def backdrop(x, y):
    t = y / 1333
    r, g, b, _ = lerp(DEEP, NIGHT, t)
    # A faint grid: this is a workbench.
    if x % 50 == 0 or y % 50 == 0:
        r, g, b = r + 6, g + 6, b + 10
    return (r, g, b, 255)


def wrench(size, color):
    """A wrench over a gear ring: the panel's mark."""
    c = size / 2
    layers = [
        (ring(c, c, size * 0.46, size * 0.34), color),
        (segment(size * 0.3, size * 0.7, size * 0.66, size * 0.34, size * 0.13), WHITE),
        (circle(size * 0.7, size * 0.3, size * 0.14), WHITE),
        (circle(size * 0.76, size * 0.24, size * 0.065), color),
    ]
    teeth = []
    for k in range(8):
        a = k * math.pi / 4
        teeth.append((circle(c + math.cos(a) * size * 0.44, c + math.sin(a) * size * 0.44, size * 0.06), color))
    return picture(clear(color), teeth + layers)


def images():
    write_png(os.path.join(GM, "gm_bg.png"), 750, 1334, backdrop)
    write_png(os.path.join(GM, "gm_card.png"), 48, 48, rounded(48, 48, 18, (255, 255, 255, 20), (120, 104, 170, 255), 2))
    write_png(os.path.join(GM, "gm_btn.png"), 48, 48, rounded(48, 48, 18, TEAL))
    write_png(os.path.join(GM, "gm_btn_warn.png"), 48, 48, rounded(48, 48, 18, CORAL))
    write_png(os.path.join(GM, "gm_btn_plain.png"), 48, 48, rounded(48, 48, 18, SLATE))
    write_png(os.path.join(GM, "gm_input.png"), 48, 48, rounded(48, 48, 14, WHITE, TEAL_DARK, 3))
    write_png(os.path.join(GM, "gm_icon.png"), 120, 120, wrench(120, TEAL))
    write_png(os.path.join(GM, "gm_lock.png"), 160, 160, picture(clear(TEAL), [
        (ring(80, 62, 40, 28), WHITE),
        (box(30, 66, 130, 150, 16), TEAL),
        (circle(80, 100, 12), WHITE),
        (box(75, 100, 85, 128, 4), WHITE),
    ]))
    # The reading screens carry their own copies of the corner panel's pictures.
    for folder in (GM,) + READERS:
        write_png(os.path.join(folder, "gm_info.png"), 48, 48, rounded(48, 48, 16, (16, 10, 30, 215), TEAL, 2))
        write_png(os.path.join(folder, "gm_input_small.png"), 32, 32, rounded(32, 32, 10, WHITE, TEAL_DARK, 2))
        write_png(os.path.join(folder, "gm_btn_small.png"), 32, 32, rounded(32, 32, 12, TEAL))
    write_png(os.path.join(BASE, "log_bg.png"), 48, 48, rounded(48, 48, 18, (12, 10, 20, 236), (90, 200, 180, 255), 2))


TEXT = "#FFF4E8"
MUTED = "#B9A9D6"


def text(name, xy, size, value, font_size, color=TEXT, **kw):
    d = {"type": "text", "name": name, "xy": xy, "size": size, "autoSize": "none", "text": value,
         "fontSize": font_size, "color": color, "valign": "middle"}
    d.update(kw)
    return d


def write(folder, name, desc):
    with open(os.path.join(folder, name + ".json"), "w") as f:
        json.dump(desc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def button_component(bg):
    return {
        "type": "button", "size": [214, 70], "button": {"mode": "common"},
        "controllers": [{"name": "button", "pages": ["up", "down", "disabled"]}],
        "children": [
            {"type": "image", "name": "bg", "src": bg, "xy": [0, 0], "size": [214, 70],
             "relations": [{"target": "", "types": "size"}],
             "gears": {"look": {"controller": "button", "values": {"down": {"alpha": 0.75}, "disabled": {"alpha": 0.4}}}}},
            text("title", [6, 0], [202, 70], "", 21, bold=True, align="center",
                 relations=[{"target": "", "types": "size"}]),
        ],
    }


# Sections of the command page: (heading, [(name, title, look)]), three buttons a row.
SECTIONS = [
    ("Balances", [("addDiamond", "+100 Diamonds", "GmButton"), ("addTicket", "+100 Tickets", "GmButton"),
                  ("clearDiamond", "Clear Diamonds", "GmWarnButton"), ("clearTicket", "Clear Tickets", "GmWarnButton")]),
    ("Data", [("clearDataBtn", "Clear Local Data", "GmWarnButton"), ("clearCrushIceBtn", "Reset Gift", "GmWarnButton"),
              ("reEnterBtn", "Restart App", "GmButton")]),
    ("Service (next start)", [("forceUseOnlineUrlBtn", "Production", "GmButton"),
                              ("forceUseOfflineUrlBtn", "Test", "GmButton"),
                              ("forceUseDevUrlBtn", "Development", "GmButton"),
                              ("clearForceUseUrlBtn", "Default", "GmPlainButton")]),
    ("Check-in server day", [("addServerTimeDayBtn", "+ServerTimeDay: 0", "GmButton"),
                             ("decreaseServerTimeDayBtn", "-ServerTimeDay: 0", "GmButton"),
                             ("clearServerTimeDayBtn", "Reset Day", "GmPlainButton")]),
    ("Install channel (next start)", [("snapchat_intBtn", "snapchat_int", "GmPlainButton"),
                                      ("googleadwords_intBtn", "googleadwords_int", "GmPlainButton"),
                                      ("facebookAdsBtn", "Facebook Ads", "GmPlainButton"),
                                      ("appleSearchAdsBtn", "Apple Search Ads", "GmPlainButton"),
                                      ("organicBtn", "organic", "GmPlainButton"),
                                      ("bytedanceglobal_intBtn", "bytedanceglobal_int", "GmPlainButton")]),
    ("Free ticket and membership", [("addTicketOnlineTimeBtn", "+59 min Online", "GmButton"),
                                    ("resetTicketRewardBtn", "Reset Free Ticket", "GmPlainButton"),
                                    ("clearLocalVipBtn", "Clear Test VIP", "GmWarnButton")]),
]


def layouts():
    write(GM, "GmButton", button_component("gm_btn"))
    write(GM, "GmWarnButton", button_component("gm_btn_warn"))
    write(GM, "GmPlainButton", button_component("gm_btn_plain"))

    children = [
        {"type": "image", "name": "bg", "src": "gm_bg", "xy": [0, 0], "size": [750, 1334],
         "relations": [{"target": "", "types": "size"}]},
        {"type": "image", "name": "titleIcon", "src": "gm_icon", "xy": [40, 64], "size": [72, 72]},
        text("titleTxt", [128, 64], [440, 72], "Developer Tools", 40, bold=True),
        {"type": "component", "src": "GmPlainButton", "name": "returnBtn", "xy": [556, 65], "size": [154, 70],
         "title": "Close"},
        # The password form.
        {"type": "group", "name": "passwordContent", "xy": [75, 360], "size": [600, 560]},
        {"type": "image", "name": "passwordCard", "src": "gm_card", "xy": [75, 360], "size": [600, 560],
         "group": "passwordContent"},
        {"type": "image", "name": "lockIcon", "src": "gm_lock", "xy": [315, 400], "size": [120, 120],
         "group": "passwordContent"},
        text("passwordTitle", [95, 540], [560, 56], "Testers only", 36, bold=True, align="center",
             group="passwordContent"),
        text("passwordTip", [95, 596], [560, 48], "Enter the panel password to continue.", 26, MUTED,
             align="center", group="passwordContent"),
        {"type": "image", "name": "passwordBg", "src": "gm_input", "xy": [135, 670], "size": [480, 84],
         "group": "passwordContent"},
        {"type": "input", "name": "passwordTxt", "xy": [159, 670], "size": [432, 84], "autoSize": "none",
         "text": "", "fontSize": 34, "color": "#2A1D3D", "valign": "middle", "align": "center",
         "password": True, "maxLength": 72, "prompt": "Password", "group": "passwordContent"},
        {"type": "component", "src": "GmButton", "name": "confirmBtn", "xy": [235, 790], "size": [280, 84],
         "title": "Unlock", "group": "passwordContent"},
        # The commands.
        {"type": "group", "name": "mainContent", "xy": [30, 160], "size": [690, 1140]},
    ]
    y = 160
    for heading, buttons in SECTIONS:
        children.append(text("h_" + buttons[0][0], [40, y], [420, 40], heading, 25, MUTED, bold=True,
                             group="mainContent"))
        if heading.startswith("Service"):
            # Which service the next start uses, beside its heading.
            children.append(text("urlTipTxt", [460, y], [250, 40], "", 25, "#7FF0DC", bold=True, align="right",
                                 group="mainContent"))
        y += 44
        for i, (name, title, look) in enumerate(buttons):
            col, row = i % 3, i // 3
            children.append({"type": "component", "src": look, "name": name,
                             "xy": [40 + col * 230, y + row * 80], "size": [214, 70], "title": title,
                             "group": "mainContent"})
        y += ((len(buttons) + 2) // 3) * 80 + 14
    children.append({"type": "image", "name": "tokenCard", "src": "gm_card", "xy": [30, y + 6], "size": [690, 70],
                     "group": "mainContent"})
    children.append(text("pushTokenTxt", [50, y + 6], [650, 70], "Push Token: ", 22, MUTED,
                         singleLine=True, group="mainContent"))
    write(GM, "GmView", {"type": "component", "size": [750, 1334], "opaque": True, "children": children})

    # The reading screens' corner panel.
    info = [
        {"type": "image", "name": "bg", "src": "gm_info", "xy": [0, 0], "size": [300, 236],
         "relations": [{"target": "", "types": "size"}]},
        text("chapterLabel", [16, 10], [120, 40], "Chapter", 22, MUTED),
        text("chapterIndexTxt", [136, 10], [150, 40], "0", 24, "#7FF0DC", bold=True),
        text("chatLabel", [16, 50], [120, 40], "Line", 22, MUTED),
        text("chatIdTxt", [136, 50], [150, 40], "", 24, "#7FF0DC", bold=True),
        {"type": "image", "name": "chapterInputBg", "src": "gm_input_small", "xy": [16, 98], "size": [128, 56]},
        {"type": "input", "name": "chapterInputTxt", "xy": [24, 98], "size": [112, 56], "autoSize": "none",
         "text": "", "fontSize": 24, "color": "#2A1D3D", "valign": "middle", "align": "center",
         "maxLength": 6, "prompt": "chapter"},
        {"type": "image", "name": "chatIdInputBg", "src": "gm_input_small", "xy": [156, 98], "size": [128, 56]},
        {"type": "input", "name": "chatIdInputTxt", "xy": [164, 98], "size": [112, 56], "autoSize": "none",
         "text": "", "fontSize": 24, "color": "#2A1D3D", "valign": "middle", "align": "center",
         "maxLength": 16, "prompt": "line"},
        {"type": "component", "src": "GmInfoButton", "name": "jumpBtn", "xy": [16, 166], "size": [268, 56],
         "title": "Jump"},
    ]
    small = button_component("gm_btn_small")
    for folder in READERS:
        write(folder, "GmInfoButton", small)
        write(folder, "GmInfo", {"type": "component", "size": [300, 236], "opaque": True, "children": info})

    # The log viewer, in Base so it opens over any screen.
    log = [
        {"type": "image", "name": "bg", "src": "log_bg", "xy": [24, 90], "size": [702, 1160]},
        text("titleTxt", [56, 110], [420, 64], "App Log", 34, bold=True),
        {"type": "component", "src": "Button", "name": "refreshBtn", "xy": [420, 112], "size": [140, 60],
         "title": "Refresh"},
        {"type": "component", "src": "Button", "name": "closeBtn", "xy": [572, 112], "size": [130, 60],
         "title": "Close"},
        {"type": "component", "src": "LogPane", "name": "logPane", "xy": [48, 190], "size": [654, 1036]},
    ]
    write(BASE, "LogPane", {"type": "component", "size": [654, 1036], "overflow": "scroll", "opaque": True,
                            "children": [text("logTxt", [0, 0], [654, 1036], "", 20, "#D8F5EE",
                                              autoSize="height", valign="top", lineSpacing=4)]})
    write(BASE, "LogViewerView", {"type": "component", "size": [750, 1334], "opaque": False, "children": log})


def main():
    images()
    layouts()


if __name__ == "__main__":
    main()
