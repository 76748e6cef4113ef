#!/usr/bin/env python3
"""Writes the daily check-in's package (assets/ui/CheckIn) and the achievement
items of the "Home" package (AchievementItem, AchievementMyViewCell,
AchievementMyViewItem, AchievementView, AchievementRewardView).

Run from anywhere: python3 assets/ui/make_checkin_layouts.py
The pictures come from make_checkin_images.py.
"""
import json
import os

from make_images import HERE

CHECKIN = os.path.join(HERE, "CheckIn")
HOME = os.path.join(HERE, "Home")

PLUM = "#7840B4"
INK = "#2A1D3D"
MUTED = "#8C7AA8"
WHITE = "#FFFFFF"
# The Home package's dark palette.
HOME_BG = "#1A1030"
HOME_TEXT = "#FFF4E8"
HOME_MUTED = "#B9A9D6"

# Where the four milestones sit on the streak bar.
POINTS = [0.09, 0.33, 0.63, 1.0]


def text(name, xy, size, value, font_size, color=INK, **kw):
    d = {"type": "text", "name": name, "xy": xy, "size": size, "autoSize": "none", "text": value,
         "fontSize": font_size, "color": color, "valign": "middle"}
    d.update(kw)
    return d


def image(name, src, xy, size, **kw):
    d = {"type": "image", "name": name, "src": src, "xy": xy, "size": size}
    d.update(kw)
    return d


def write(folder, name, desc):
    with open(os.path.join(folder, name + ".json"), "w") as f:
        json.dump(desc, f, indent=1)
        f.write("\n")


def button(bg, size, title, color, font_size=32, icon=None, press=True):
    w, h = size
    children = [image("bg", bg, [0, 0], [w, h], relations=[{"target": "", "types": "size"}],
                      gears={"look": {"controller": "button", "values": {
                          "down": {"alpha": 0.8}, "disabled": {"alpha": 0.45}}}})]
    if icon:
        children.append(image("adIcon", icon, [28, (h - 44) // 2], [44, 44],
                              gears={"look": {"controller": "button", "values": {"disabled": {"alpha": 0.45}}}}))
        children.append(text("title", [64, 0], [w - 80, h], title, font_size, color, bold=True, align="center"))
    else:
        children.append(text("title", [0, 0], [w, h], title, font_size, color, bold=True, align="center",
                             relations=[{"target": "", "types": "size"}]))
    return {"type": "button", "size": [w, h], "button": {"mode": "common"},
            "controllers": [{"name": "button", "pages": ["up", "down", "disabled"]}], "children": children}


def checkin():
    os.makedirs(CHECKIN, exist_ok=True)
    with open(os.path.join(CHECKIN, "package.json"), "w") as f:
        json.dump({"name": "CheckIn", "images": {
            "panel": {"file": "panel.png", "scale9": [28, 28, 8, 8]},
            "header": {"file": "header.png", "scale9": [28, 28, 8, 8]},
            "cell_bg": {"file": "cell_bg.png", "scale9": [18, 18, 12, 12]},
            "cell_active": {"file": "cell_active.png", "scale9": [18, 18, 12, 12]},
            "cell_shadow": {"file": "cell_shadow.png", "scale9": [24, 24, 16, 16]},
            "status_bg": {"file": "status_bg.png", "scale9": [18, 18, 12, 12]},
            "btn_primary": {"file": "btn_primary.png", "scale9": [22, 22, 4, 4]},
            "btn_gold": {"file": "btn_gold.png", "scale9": [22, 22, 4, 4]},
            "bar_bg": {"file": "bar_bg.png", "scale9": [12, 6, 16, 12]},
            "bar_fill": {"file": "bar_fill.png", "scale9": [12, 6, 16, 12]},
        }}, f, indent=1)
        f.write("\n")

    write(CHECKIN, "PrimaryButton", button("btn_primary", [280, 88], "CLAIM", WHITE))
    write(CHECKIN, "AdButton", button("btn_gold", [280, 88], "CLAIM x2", "#5A3208", icon="icon_play"))
    write(CHECKIN, "GoldButton", button("btn_gold", [400, 88], "VIP CLAIM x2", "#5A3208"))
    write(CHECKIN, "CloseButton", {
        "type": "button", "size": [72, 72], "button": {"mode": "common"},
        "controllers": [{"name": "button", "pages": ["up", "down"]}],
        "children": [image("icon", "close", [4, 4], [64, 64],
                           gears={"look": {"controller": "button", "values": {"down": {"alpha": 0.7}}}})]})

    # Days 1 to 6: one reward sum; the status mark covers a taken or missed day.
    write(CHECKIN, "DayItem", {"type": "component", "size": [196, 196], "children": [
        image("shadow", "cell_shadow", [-14, -14], [224, 224], visible=False),
        image("bg", "cell_bg", [0, 0], [196, 196]),
        image("active", "cell_active", [0, 0], [196, 196], visible=False),
        text("title", [0, 10], [196, 38], "Day 1", 26, PLUM, bold=True, align="center"),
        image("diamondIcon", "icon_diamond", [34, 56], [72, 72]),
        image("ticketIcon", "icon_ticket", [90, 56], [72, 72]),
        text("count", [0, 134], [196, 44], "+0", 30, INK, bold=True, align="center"),
        image("statusBg", "status_bg", [0, 0], [196, 196], visible=False),
        {"type": "loader", "name": "status", "xy": [50, 50], "size": [96, 96], "fill": "scale",
         "visible": False},
    ]})
    # Day 7: the two amounts apart.
    write(CHECKIN, "Day7Item", {"type": "component", "size": [618, 150], "children": [
        image("shadow", "cell_shadow", [-14, -14], [646, 178], visible=False),
        image("bg", "cell_bg", [0, 0], [618, 150]),
        image("active", "cell_active", [0, 0], [618, 150], visible=False),
        text("title", [30, 0], [160, 150], "Day 7", 32, PLUM, bold=True),
        text("bonus", [30, 92], [200, 40], "Big reward", 22, MUTED),
        image("diamondIcon", "icon_diamond", [210, 27], [96, 96]),
        text("diamondCnt", [310, 45], [120, 60], "+0", 34, INK, bold=True),
        image("ticketIcon", "icon_ticket", [420, 27], [96, 96]),
        text("ticketCnt", [520, 45], [90, 60], "+0", 34, INK, bold=True),
        image("statusBg", "status_bg", [0, 0], [618, 150], visible=False),
        {"type": "loader", "name": "status", "xy": [261, 27], "size": [96, 96], "fill": "scale",
         "visible": False},
    ]})

    pulse = [{"time": 0, "target": t, "type": "scale", "tween": {"duration": 0.4, "ease": "SineInOut",
                                                                 "start": [1, 1], "end": [1.12, 1.12]}}
             for t in ("rewardIcon", "giftIcon")]
    pulse += [{"time": 0.4, "target": t, "type": "scale", "tween": {"duration": 0.4, "ease": "SineInOut",
                                                                    "start": [1.12, 1.12], "end": [1, 1]}}
              for t in ("rewardIcon", "giftIcon")]
    write(CHECKIN, "ContinueCheckInItem", {
        "type": "component", "size": [110, 134],
        "controllers": [{"name": "state", "pages": ["unGet", "canGet", "hadGet"], "selected": 0}],
        "children": [
            {"type": "loader", "name": "rewardIcon", "xy": [11, 0], "size": [88, 88], "fill": "scale",
             "pivot": [0.5, 0.5], "url": "ui://CheckIn/mission_daily_checkin_progress_diamond_icon_normal"},
            {"type": "loader", "name": "giftIcon", "xy": [11, 0], "size": [88, 88], "fill": "scale",
             "pivot": [0.5, 0.5], "visible": False},
            image("getTag", "get_tag", [70, 54], [36, 36], visible=False),
            text("countTxt", [0, 84], [110, 28], "+0", 24, INK, bold=True, align="center",
                 gears={"color": {"controller": "state", "values": {"canGet": "#C26A00"}}}),
            text("dayTxt", [0, 108], [110, 26], "Day 0", 20, MUTED, align="center"),
        ],
        "transitions": [{"name": "canGetAnim", "items": pulse}]})

    write(CHECKIN, "ContinueProgress", {
        "type": "progressBar", "size": [540, 24],
        "progressBar": {"titleType": "value", "min": 0, "max": 1, "value": 0},
        "children": [
            image("track", "bar_bg", [0, 0], [540, 24], relations=[{"target": "", "types": "size"}]),
            image("bar", "bar_fill", [0, 0], [540, 24]),
            text("progressTxt", [340, -52], [200, 36], "0/28", 26, PLUM, bold=True, align="right"),
        ]})

    cells = []
    for i in range(6):
        cells.append({"type": "component", "src": "DayItem", "name": "item%d" % (i + 1),
                      "xy": [66 + (i % 3) * 211, 320 + (i // 3) * 210]})
    cells.append({"type": "component", "src": "Day7Item", "name": "item7", "xy": [66, 740]})
    bar_x, bar_w, bar_y = 105, 540, 960
    marks, items = [], []
    for i, p in enumerate(POINTS):
        cx = bar_x + p * bar_w
        marks.append(image("itemUnActive%d" % (i + 1), "mark_unactive", [round(cx - 16), bar_y - 4], [32, 32]))
        marks.append(image("itemActive%d" % (i + 1), "mark_active", [round(cx - 16), bar_y - 4], [32, 32],
                           visible=False))
        items.append({"type": "component", "src": "ContinueCheckInItem", "name": "continueItem%d" % (i + 1),
                      "xy": [round(cx - 55), 996]})
    write(CHECKIN, "DailyCheckInView", {
        "type": "component", "size": [750, 1334], "pivot": [0.5, 0.5], "opaque": True, "children": [
            image("panel", "panel", [40, 140], [670, 1100]),
            image("header", "header", [60, 160], [630, 96]),
            text("titleTxt", [60, 160], [630, 96], "DAILY CHECK-IN", 40, WHITE, bold=True, align="center"),
            {"type": "component", "src": "CloseButton", "name": "closeBtn", "xy": [652, 112]},
            text("tipTxt", [60, 266], [630, 40], "Check in every day for free diamonds and tickets", 23, MUTED,
                 align="center"),
        ] + cells + [
            text("streakTxt", [70, 902], [360, 40], "Days in a row", 28, PLUM, bold=True),
            {"type": "component", "src": "ContinueProgress", "name": "continueCheckInProgress",
             "xy": [bar_x, bar_y]},
        ] + marks + items + [
            {"type": "component", "src": "PrimaryButton", "name": "checkInBtn", "xy": [80, 1136], "title": "CLAIM"},
            {"type": "component", "src": "AdButton", "name": "dCheckInBtn", "xy": [390, 1136]},
            {"type": "component", "src": "GoldButton", "name": "vipCheckInBtn", "xy": [175, 1136],
             "visible": False},
        ]})

    # The milestone reward: one currency, the other, or both.
    def icon_com(name, pictures, width):
        write(CHECKIN, name, {"type": "component", "size": [width, 200], "pivot": [0.5, 0.5], "opaque": False,
                              "children": [image("pic%d" % i, src, [i * 200, 0], [200, 200])
                                           for i, src in enumerate(pictures)]})
    icon_com("DiamondIconCom", ["icon_diamond_big"], 200)
    icon_com("TicketIconCom", ["icon_ticket_big"], 200)
    icon_com("TicketDiamondIconCom", ["icon_diamond_big", "icon_ticket_big"], 400)
    big = lambda name, xy: text(name, xy, [250, 70], "+0", 48, WHITE, bold=True, align="center")
    write(CHECKIN, "ContinueCheckInRewardGetView", {
        "type": "component", "size": [750, 1334], "pivot": [0.5, 0.5], "opaque": True, "children": [
            image("starBg", "rays", [95, 290], [560, 560], pivot=[0.5, 0.5]),
            text("titleTxt", [75, 240], [600, 70], "STREAK REWARD", 46, "#FFCD40", bold=True, align="center",
                 stroke={"color": "#5A2A8A", "size": 3}),
            text("infoTxt", [75, 790], [600, 50], "You kept your check-in streak going!", 28, "#E8DDF7",
                 align="center"),
            {"type": "group", "name": "diamondNode"},
            {"type": "component", "src": "DiamondIconCom", "name": "diamondIcon", "xy": [275, 460],
             "group": "diamondNode"},
            dict(big("diamondCount", [250, 680]), group="diamondNode"),
            {"type": "group", "name": "ticketNode"},
            {"type": "component", "src": "TicketIconCom", "name": "ticketIcon", "xy": [275, 460],
             "group": "ticketNode"},
            dict(big("ticketCount", [250, 680]), group="ticketNode"),
            {"type": "group", "name": "ticketDiamondNode"},
            {"type": "component", "src": "TicketDiamondIconCom", "name": "ticketDiamondIcon", "xy": [175, 460],
             "group": "ticketDiamondNode"},
            dict(big("diamondCount1", [150, 680]), group="ticketDiamondNode"),
            dict(big("ticketCount1", [350, 680]), group="ticketDiamondNode"),
            {"type": "component", "src": "AdButton", "name": "doubleGetBtn", "xy": [175, 880], "size": [400, 96]},
            {"type": "component", "src": "PrimaryButton", "name": "getBtn", "xy": [175, 1000], "size": [400, 96],
             "title": "CLAIM"},
        ]})


def home():
    pill = {"type": "group", "name": "rewardNode"}
    write(HOME, "AchievementItem", {
        "type": "button", "size": [690, 150], "button": {"mode": "common"},
        "controllers": [{"name": "button", "pages": ["up", "down"]},
                        {"name": "state", "pages": ["lock", "normal", "complete"], "selected": 1}],
        "children": [
            image("bg", "ach_cell", [0, 0], [690, 150],
                  gears={"look": {"controller": "button", "values": {"down": {"alpha": 0.85}}}}),
            image("iconBg", "ach_trophy", [24, 23], [104, 104]),
            {"type": "loader", "name": "iconLoader", "xy": [24, 23], "size": [104, 104], "fill": "scale"},
            {"type": "loader", "name": "loading", "xy": [56, 55], "size": [40, 40], "url": "ui://Base/spinner",
             "fill": "scale"},
            image("lockIcon", "ach_lock", [24, 23], [104, 104],
                  gears={"display": {"controller": "state", "pages": ["lock"]}}),
            text("nameTxt", [150, 26], [340, 48], "Achievement", 30, HOME_TEXT, bold=True, singleLine=True),
            # "Stages" names the figure: claimed of all, not the counter the dialog's bar shows.
            text("stagesTxt", [150, 82], [86, 40], "Stages", 22, HOME_MUTED),
            text("progressTxt", [238, 80], [100, 40], "0/3", 26, HOME_MUTED),
            text("lockTxt", [320, 82], [170, 40], "Locked", 22, HOME_MUTED,
                 gears={"display": {"controller": "state", "pages": ["lock"]}}),
            image("doneBadge", "ach_done", [546, 49], [120, 52],
                  gears={"display": {"controller": "state", "pages": ["complete"]}}),
            pill,
            # The next stage's reward, each currency with its amount, above the GET pill.
            image("diamondIcon", "ach_diamond", [484, 20], [36, 36], group="rewardNode"),
            text("diamondCountTxt", [522, 18], [56, 40], "+0", 24, "#F6A028", bold=True, singleLine=True,
                 group="rewardNode"),
            image("ticketIcon", "ach_ticket", [582, 20], [36, 36], group="rewardNode"),
            text("ticketCountTxt", [620, 18], [56, 40], "+0", 24, "#F6A028", bold=True, singleLine=True,
                 group="rewardNode"),
            image("claimBg", "ach_claim", [500, 70], [170, 60], group="rewardNode"),
            text("claimTxt", [500, 70], [170, 58], "GET", 28, "#C26A00", bold=True, align="center",
                 group="rewardNode"),
        ]})
    write(HOME, "AchievementMyViewCell", {"type": "component", "size": [690, 150], "opaque": False, "children": [
        {"type": "component", "src": "AchievementItem", "name": "achievementItem", "xy": [0, 0]}]})
    write(HOME, "AchievementMyViewItem", {
        "type": "component", "size": [710, 270], "children": [
            image("bg", "ach_strip", [0, 0], [710, 270]),
            {"type": "graph", "name": "clickNode", "xy": [0, 0], "size": [710, 86], "empty": True},
            text("titleTxt", [30, 16], [300, 56], "Achievements", 32, HOME_TEXT, bold=True),
            image("redPoint", "ach_red_point", [296, 22], [24, 24], visible=False),
            text("moreTxt", [480, 16], [166, 56], "View all", 24, HOME_MUTED, align="right"),
            image("arrow", "ach_arrow", [650, 28], [32, 32]),
            {"type": "group", "name": "content", "visible": False},
            {"type": "list", "name": "list", "xy": [10, 100], "size": [690, 150], "layout": "row",
             "defaultItem": "AchievementMyViewCell", "pageMode": True, "scroll": "horizontal", "columnGap": 0,
             "group": "content"},
            {"type": "loader", "name": "loading", "xy": [335, 155], "size": [40, 40], "url": "ui://Base/spinner",
             "fill": "scale"},
            {"type": "group", "name": "retry", "visible": False},
            text("retryTxt", [0, 100], [710, 50], "Achievements could not be loaded", 24, HOME_MUTED,
                 align="center", group="retry"),
            {"type": "component", "src": "AchievementRetryButton", "name": "retryBtn", "xy": [245, 170], "group": "retry"},
        ]})
    write(HOME, "AchievementRetryButton", button("ach_btn_line", [220, 72], "RETRY", PLUM, 28))
    write(HOME, "AchievementView", {
        "type": "component", "size": [750, 1334], "children": [
            {"type": "graph", "name": "bg", "xy": [0, 0], "size": [750, 1334], "fillColor": HOME_BG},
            image("top", "ach_top", [0, 0], [750, 160]),
            text("titleTxt", [0, 60], [750, 80], "Achievements", 38, WHITE, bold=True, align="center"),
            {"type": "component", "src": "AchievementBackButton", "name": "returnBtn", "xy": [20, 64]},
            {"type": "list", "name": "list", "xy": [30, 190], "size": [690, 1124], "layout": "column",
             "defaultItem": "AchievementItem", "lineGap": 20},
        ]})
    write(HOME, "AchievementBackButton", {
        "type": "button", "size": [72, 72], "button": {"mode": "common"},
        "controllers": [{"name": "button", "pages": ["up", "down"]}],
        "children": [image("icon", "ach_back", [4, 4], [64, 64],
                           gears={"look": {"controller": "button", "values": {"down": {"alpha": 0.7}}}})]})
    write(HOME, "AchievementCloseButton", {
        "type": "button", "size": [72, 72], "button": {"mode": "common"},
        "controllers": [{"name": "button", "pages": ["up", "down"]}],
        "children": [image("icon", "ach_close", [4, 4], [64, 64],
                           gears={"look": {"controller": "button", "values": {"down": {"alpha": 0.7}}}})]})
    write(HOME, "AchievementClaimButton", button("ach_btn", [360, 96], "CLAIM", WHITE, 34))
    write(HOME, "AchievementProgress", {
        "type": "progressBar", "size": [520, 34],
        "progressBar": {"titleType": "valueAndMax", "min": 0, "max": 1, "value": 0},
        "children": [
            {"type": "graph", "name": "track", "xy": [0, 0], "size": [520, 34], "fillColor": "#ECE4F8",
             "relations": [{"target": "", "types": "size"}]},
            {"type": "graph", "name": "bar", "xy": [0, 0], "size": [520, 34], "fillColor": "#C168F9"},
            text("title", [0, 0], [520, 34], "", 22, INK, bold=True, align="center"),
        ]})
    write(HOME, "AchievementRewardView", {
        "type": "component", "size": [750, 1334], "pivot": [0.5, 0.5], "opaque": True, "children": [
            image("panel", "ach_panel", [60, 290], [630, 760]),
            {"type": "component", "src": "AchievementCloseButton", "name": "closeBtn", "xy": [634, 254]},
            text("titleTxt", [90, 320], [570, 70], "Achievement", 38, PLUM, bold=True, align="center"),
            {"type": "component", "src": "AchievementItem", "name": "achievementItem", "xy": [85, 414],
             "scale": [0.84, 0.84]},
            text("descTxt", [100, 560], [550, 100], "", 28, INK, align="center"),
            # The bar counts toward the stage above, unlike the cell's "Stages" figure.
            text("barLabel", [115, 668], [520, 36], "Progress", 22, MUTED),
            {"type": "component", "src": "AchievementProgress", "name": "progress", "xy": [115, 710]},
            {"type": "component", "src": "AchievementClaimButton", "name": "getBtn", "xy": [195, 820]},
            text("hintTxt", [90, 940], [570, 60], "Rewards go straight to your balance", 22, MUTED,
                 align="center"),
        ]})


def main():
    checkin()
    home()


if __name__ == "__main__":
    main()
