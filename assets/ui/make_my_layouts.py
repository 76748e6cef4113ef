#!/usr/bin/env python3
"""Writes the layouts of My page (into the "Home" package) and of the
"Avatar", "Setting" and "Subscribe" packages.

Run from anywhere: python3 assets/ui/make_my_layouts.py
(after make_home_layouts.py, whose HomeView places "MyView" and "VipHomeIconCom").

My page places two widgets written elsewhere: "readTimeTicketRewardCom" (the
free-ticket widget) and "achievementMyViewItem" (the achievement strip).
"""
import json
import os

from make_images import HERE
from make_home_layouts import area_bg

BG = "#1A1030"
CARD = "#2A1B48"
TEXT = "#FFF4E8"
MUTED = "#B9A9D6"
ACCENT = "#F6B73C"
PINK = "#E567E7"
RED = "#F03C46"


def text(name, xy, size, value, font_size, color=TEXT, **kw):
    d = {"type": "text", "name": name, "xy": xy, "size": size, "autoSize": "none", "text": value,
         "fontSize": font_size, "color": color, "valign": "middle"}
    d.update(kw)
    return d


def image(name, src, xy, size, **kw):
    d = {"type": "image", "name": name, "src": src, "xy": xy, "size": size}
    d.update(kw)
    return d


def graph(name, xy, size, color, **kw):
    d = {"type": "graph", "name": name, "xy": xy, "size": size, "fillColor": color}
    d.update(kw)
    return d


def write(package, name, desc):
    folder = os.path.join(HERE, package)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".json"), "w") as f:
        json.dump(desc, f, indent=1)
        f.write("\n")


def package(name, images):
    folder = os.path.join(HERE, name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "package.json"), "w") as f:
        json.dump({"name": name, "images": images}, f, indent=2)
        f.write("\n")


PRESS = {"look": {"controller": "button", "values": {"down": {"alpha": 0.7}}}}


def pill(size, label, color, font=26, text_color="#FFFFFF", src="pill"):
    w, h = size
    return {"type": "button", "size": [w, h], "controllers": [{"name": "button", "pages": ["up", "down"]}],
            "children": [image("bg", src, [0, 0], [w, h], color=color, gears=PRESS,
                               relations=[{"target": "", "types": "size"}]),
                         text("title", [0, 0], [w, h], label, font, text_color, align="center", bold=True,
                              relations=[{"target": "", "types": "size"}])]}


def back_button(package_name):
    return {"type": "button", "size": [80, 80], "controllers": [{"name": "button", "pages": ["up", "down"]}],
            "children": [image("arrow", "back", [16, 16], [48, 48], gears=PRESS)]}


def screen_top(title):
    return [graph("bg", [0, 0], [750, 1334], BG, relations=[{"target": "", "types": "size"}]),
            {"type": "component", "src": "ReturnButton", "name": "returnBtn", "xy": [20, 36]},
            text("title", [110, 36], [530, 80], title, 36, TEXT, align="center", bold=True)]


def home():
    # The My tab's area: the unsafe-area spacer and the page's list, whose first item is the content.
    write("Home", "MyView", {"type": "component", "size": [750, 1108], "opaque": True, "children": [
        area_bg(),
        graph("fitComponent", [0, 0], [750, 0], "#00000000", touchable=False),
        {"type": "list", "name": "list", "xy": [0, 0], "size": [750, 1108], "lineGap": 24,
         "margin": [0, 0, 0, 24], "items": [{"url": "ui://Home/MyContent", "name": "content"}],
         "relations": [{"target": "fitComponent", "types": "top-bottom"}]}]})
    write("Home", "HeadIconCmp", {"type": "component", "size": [160, 160], "opaque": False, "children": [
        {"type": "loader", "name": "headIconLoader", "xy": [0, 0], "size": [160, 160],
         "url": "ui://Home/headIcon", "fill": "scale"}]})
    write("Home", "MyGhostButton", pill([200, 64], "Reset avatar", "#4A3A6A", 22, TEXT))
    write("Home", "MyPillButton", pill([200, 64], "Sign in", PINK))
    write("Home", "MyVIewSubscribeItem", {
        "type": "button", "size": [690, 140],
        "controllers": [{"name": "button", "pages": ["up", "down"]}, {"name": "state", "pages": ["unBuy", "hadBuy"]}],
        "children": [
            image("bg", "card", [0, 0], [690, 140], color="#4B2A78", gears=PRESS),
            image("crown", "vip_crown", [30, 38], [64, 64]),
            text("title", [116, 22], [420, 52], "Become a VIP", 32, ACCENT, bold=True,
                 gears={"text": {"controller": "state", "values": {"hadBuy": "VIP Member"}}}),
            text("tip", [116, 72], [420, 44], "Daily diamonds, faster free tickets", 22, MUTED,
                 gears={"text": {"controller": "state", "values": {"hadBuy": "Your privileges are active"}}}),
            {"type": "component", "src": "MyJoinTag", "name": "join", "xy": [530, 42],
             "gears": {"display": {"controller": "state", "pages": ["unBuy"]}}},
            text("active", [530, 42], [130, 56], "Active", 24, "#7EE08A", align="center", bold=True,
                 gears={"display": {"controller": "state", "pages": ["hadBuy"]}})]})
    write("Home", "MyJoinTag", {"type": "component", "size": [130, 56], "opaque": False, "children": [
        image("bg", "pill", [0, 0], [130, 56], color=ACCENT),
        text("title", [0, 0], [130, 56], "Join", 26, "#1A1030", align="center", bold=True)]})
    write("Home", "MyCheckInButton", {"type": "button", "size": [330, 150],
                                      "controllers": [{"name": "button", "pages": ["up", "down"]}], "children": [
        image("bg", "card", [0, 0], [330, 150], color=CARD, gears=PRESS),
        image("icon", "my_checkin", [24, 43], [64, 64]),
        text("title", [104, 28], [210, 50], "Daily Check-in", 26, TEXT, bold=True),
        text("tip", [104, 78], [210, 40], "Rewards every day", 20, MUTED)]})
    write("Home", "MyWatchAdButton", pill([150, 56], "Watch", PINK, 24))
    write("Home", "MissionFreeAdItem", {"type": "component", "size": [330, 150], "children": [
        image("bg", "card", [0, 0], [330, 150], color=CARD),
        image("icon", "diamond", [24, 20], [56, 56]),
        text("title", [92, 18], [220, 44], "Free Diamonds", 26, TEXT, bold=True),
        text("tip", [92, 52], [220, 30], "Watch a video: +2", 20, MUTED),
        {"type": "component", "src": "MyWatchAdButton", "name": "watchAdBtn", "xy": [160, 88]},
        {"type": "group", "name": "cds"},
        text("cdTip", [24, 92], [130, 44], "Next in", 22, MUTED, group="cds", visible=False),
        text("cd", [160, 92], [150, 44], "02:00", 26, ACCENT, align="center", bold=True, group="cds",
             visible=False)]})
    # The achievement strip (270 high) below the two cards, and a gap under it.
    write("Home", "MyContent", {"type": "component", "size": [750, 1150], "opaque": False, "children": [
        image("headerBg", "my_header", [30, 10], [690, 300]),
        {"type": "component", "src": "HeadIconCmp", "name": "headIconCmp", "xy": [70, 50]},
        image("vipHeadFrame", "vipHeadFrame", [50, 26], [200, 200], visible=False, touchable=False),
        {"type": "richtext", "name": "loginTxt", "xy": [262, 50], "size": [430, 64], "autoSize": "none",
         "text": "Guest", "fontSize": 38, "color": TEXT, "bold": True, "singleLine": True, "valign": "middle"},
        {"type": "group", "name": "loginRewardTip"},
        image("tipIcon", "my_gift", [262, 122], [44, 44], group="loginRewardTip"),
        text("tipTxt", [316, 116], [380, 56], "Sign in to keep your stories and diamonds on every device", 20,
             MUTED, group="loginRewardTip", valign="middle"),
        {"type": "component", "src": "MyPillButton", "name": "loginBtn", "xy": [262, 214], "size": [200, 64]},
        {"type": "component", "src": "MyPillButton", "name": "loginOutBtn", "xy": [262, 214], "size": [200, 64],
         "title": "Sign out", "visible": False},
        {"type": "component", "src": "MyGhostButton", "name": "resetAvatarBtn", "xy": [490, 214]},
        {"type": "component", "src": "MyVIewSubscribeItem", "name": "subscribeItem", "xy": [30, 340]},
        {"type": "component", "src": "MyCheckInButton", "name": "checkInBtn", "xy": [30, 510]},
        image("checkInRedPoint", "red_point", [326, 506], [30, 30], visible=False, touchable=False),
        {"type": "component", "src": "MissionFreeAdItem", "name": "missionFreeAdItem", "xy": [390, 510]},
        {"type": "component", "src": "ReadTimeTicketRewardCom", "name": "readTimeTicketRewardCom", "xy": [30, 690]},
        {"type": "component", "src": "AchievementMyViewItem", "name": "achievementMyViewItem", "xy": [20, 860]}]})
    write("Home", "VipHomeIconCom", {"type": "button", "size": [64, 64], "pivot": [0.5, 0.5],
                                     "controllers": [{"name": "button", "pages": ["up", "down"]}],
                                     "children": [image("icon", "vip_home_icon", [0, 0], [64, 64], gears=PRESS)]})


def avatar():
    package("Avatar", {"back": {"file": "back.png"}, "select_ring": {"file": "select_ring.png"},
                       "saved_tick": {"file": "saved_tick.png"}})
    write("Avatar", "ReturnButton", back_button("Avatar"))
    write("Avatar", "AvatarItem", {"type": "component", "size": [160, 160],
                                   "controllers": [{"name": "c1", "pages": ["0", "1", "2", "3"]}], "children": [
        {"type": "loader", "name": "avatarIcon", "xy": [10, 10], "size": [140, 140], "url": "ui://Home/female1",
         "fill": "scale"},
        image("ring", "select_ring", [0, 0], [160, 160], gears={"display": {"controller": "c1", "pages": ["1", "2"]}}),
        image("tick", "saved_tick", [110, 110], [44, 44], gears={"display": {"controller": "c1", "pages": ["2", "3"]}})]})
    grid = {"type": "list", "layout": "flowHorizontal", "size": [688, 512], "columnGap": 16, "lineGap": 16,
            "defaultItem": "ui://Avatar/AvatarItem", "autoResizeItem": False, "overflow": "visible"}
    write("Avatar", "AvatarLists", {"type": "component", "size": [750, 1200], "opaque": False, "children": [
        text("femaleTitle", [31, 0], [688, 64], "Female", 30, ACCENT, bold=True),
        dict(grid, name="femaleList", xy=[31, 72]),
        text("maleTitle", [31, 604], [688, 64], "Male", 30, ACCENT, bold=True),
        dict(grid, name="maleList", xy=[31, 676])]})
    write("Avatar", "AvatarView", {"type": "component", "size": [750, 1334], "children": screen_top("Choose Avatar") + [
        text("hint", [30, 120], [690, 40], "Tap a picture; it is kept when you go back.", 22, MUTED, align="center"),
        {"type": "list", "name": "list", "xy": [0, 176], "size": [750, 1158], "margin": [0, 0, 0, 40],
         "items": [{"url": "ui://Avatar/AvatarLists", "name": "lists"}],
         "relations": [{"target": "", "types": "height"}]}]})


def setting():
    package("Setting", {"back": {"file": "back.png"}, "row": {"file": "row.png", "scale9": [20, 20, 8, 8]},
                        "icon_music": {"file": "icon_music.png"}, "icon_sound": {"file": "icon_sound.png"},
                        "icon_clear": {"file": "icon_clear.png"}, "icon_tool": {"file": "icon_tool.png"},
                        "arrow": {"file": "arrow.png"}, "switch_on": {"file": "switch_on.png"},
                        "switch_off": {"file": "switch_off.png"}})
    write("Setting", "ReturnButton", back_button("Setting"))
    write("Setting", "SwitchButton", {"type": "button", "size": [100, 56], "button": {"mode": "check"},
                                      "controllers": [{"name": "button", "pages": ["up", "down"]}], "children": [
        image("off", "switch_off", [0, 0], [100, 56]),
        image("on", "switch_on", [0, 0], [100, 56], gears={"display": {"controller": "button", "pages": ["down"]}})]})
    write("Setting", "DevButton", pill([690, 96], "Debug Panel", "#3A2A5C", 28, TEXT, src="row"))

    def row(y, icon, label):
        return [image(label.lower().replace(" ", "") + "Bg", "row", [30, y], [690, 110], color=CARD),
                image(label.lower().replace(" ", "") + "Icon", icon, [60, y + 27], [56, 56]),
                text(label.lower().replace(" ", "") + "Txt", [140, y], [400, 110], label, 30, TEXT, bold=True)]
    children = screen_top("Settings") + row(170, "icon_music", "Music") + [
        {"type": "component", "src": "SwitchButton", "name": "musicBtn", "xy": [590, 197]}] + row(300, "icon_sound", "Sound") + [
        {"type": "component", "src": "SwitchButton", "name": "soundBtn", "xy": [590, 327]}] + row(430, "icon_clear", "Clear Cache") + [
        text("clearTip", [400, 430], [240, 110], "Free up space", 22, MUTED, align="right"),
        image("clearArrow", "arrow", [660, 469], [32, 32]),
        graph("itemClear", [30, 430], [690, 110], "#00000000", empty=True),
        {"type": "component", "src": "DevButton", "name": "gmBtn", "xy": [30, 670], "title": "Debug Panel"},
        {"type": "component", "src": "DevButton", "name": "openLogBtn", "xy": [30, 786], "title": "Log Viewer"},
        {"type": "component", "src": "DevButton", "name": "closeGmBtn", "xy": [30, 902],
         "title": "Turn Off Developer Mode"},
        text("footer", [0, 1240], [750, 50], "Quillmoor", 24, "#6E5A92", align="center", bold=True)]
    write("Setting", "SettingView", {"type": "component", "size": [750, 1334], "children": children})


def subscribe():
    package("Subscribe", {"back": {"file": "back.png"}, "banner": {"file": "banner.png"},
                          "btn_gold": {"file": "btn_gold.png", "scale9": [50, 50, 1, 1]},
                          "benefit_diamond": {"file": "benefit_diamond.png"},
                          "benefit_ticket": {"file": "benefit_ticket.png"},
                          "benefit_discount": {"file": "benefit_discount.png"}, "benefit_play": {"file": "benefit_play.png"}})
    write("Subscribe", "ReturnButton", back_button("Subscribe"))
    write("Subscribe", "GoldButton", pill([560, 100], "Subscribe", "#FFFFFF", 36, "#1A1030", src="btn_gold"))
    write("Subscribe", "TextButton", {"type": "button", "size": [160, 80],
                                      "controllers": [{"name": "button", "pages": ["up", "down"]}], "children": [
        text("title", [0, 0], [160, 80], "Restore", 26, ACCENT, align="center", bold=True, gears=PRESS)]})
    benefits = [("benefit_diamond", "10 diamonds every day", "Collected when you open the app"),
                ("benefit_ticket", "Free tickets twice as fast", "One for every hour in the app"),
                ("benefit_play", "Auto-play while reading", "Let the story run by itself"),
                ("benefit_discount", "Discounts on paid choices", "Premium choices cost less")]
    offer = [image("banner", "banner", [30, 0], [690, 320]),
             text("heading", [30, 340], [690, 64], "Become a VIP member", 40, TEXT, align="center", bold=True),
             text("sub", [30, 404], [690, 44], "Monthly subscription", 24, MUTED, align="center")]
    for i, (icon, title, tip) in enumerate(benefits):
        y = 470 + i * 100
        offer += [image("benefitIcon%d" % i, icon, [60, y + 8], [72, 72]),
                  text("benefitTitle%d" % i, [156, y], [540, 48], title, 28, TEXT, bold=True),
                  text("benefitTip%d" % i, [156, y + 46], [540, 36], tip, 22, MUTED)]
    offer += [{"type": "component", "src": "GoldButton", "name": "subscribeBtn", "xy": [95, 880]},
              # What it costs and how it renews, as a store listing must say; the screen puts the
              # store catalogue's price in place of the one written here.
              {"type": "richtext", "name": "desc", "xy": [50, 1004], "size": [650, 176], "autoSize": "none",
               "fontSize": 20, "color": MUTED, "align": "center", "lineSpacing": 4,
               "text": "VIP costs $9.99 a month. Your store account is charged when you confirm, and the "
                       "subscription renews every month at the same price unless you cancel it in your store "
                       "account at least 24 hours before the month ends. "
                       "By subscribing you agree to the [url=link_license][color=#F6B73C]Terms of Service[/color][/url] "
                       "and the [url=link_privacy][color=#F6B73C]Privacy Policy[/color][/url]."}]
    write("Subscribe", "SubscribeOffer", {"type": "component", "size": [750, 1190], "opaque": False, "children": offer})
    write("Subscribe", "SubscribeView", {"type": "component", "size": [750, 1334], "children": screen_top("VIP") + [
        {"type": "list", "name": "list", "xy": [0, 130], "size": [750, 1204], "margin": [0, 0, 0, 40],
         "items": [{"url": "ui://Subscribe/SubscribeOffer", "name": "offer"}],
         "relations": [{"target": "", "types": "height"}]},
        {"type": "component", "src": "TextButton", "name": "restoreBtn", "xy": [570, 36]}]})


def main():
    home()
    avatar()
    setting()
    subscribe()


if __name__ == "__main__":
    main()
