#!/usr/bin/env python3
"""Writes the layouts of the home drawer, the Category and Novels tabs (into
assets/ui/Home), the clear-cache screen (assets/ui/Clear) and the "more" list
with its weekly pages (assets/ui/More).

Run from anywhere: python3 assets/ui/make_drawer_layouts.py
Shares the home window's palette and measures (make_home_layouts.py).
"""
import json
import os

from make_home_layouts import ACCENT, BG, CARD, MUTED, PINK, TEXT, area_bg, image, text
from make_images import HERE

PANEL = "#241640"
LINE = "#3A2A5C"


def write(package, name, desc):
    out = os.path.join(HERE, package)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, name + ".json"), "w") as f:
        json.dump(desc, f, indent=1)
        f.write("\n")


def com(src, name, xy, **kw):
    d = {"type": "component", "src": src, "name": name, "xy": xy}
    d.update(kw)
    return d


def loader(name, url, xy, size, **kw):
    d = {"type": "loader", "name": name, "xy": xy, "size": size, "url": url, "fill": "scale"}
    d.update(kw)
    return d


def shown_on(controller, pages):
    return {"display": {"controller": controller, "pages": pages}}


def cover_mask(package):
    write(package, "CoverMask", {"type": "component", "size": [210, 280], "overflow": "hidden", "opaque": False,
                                 "children": [
        {"type": "loader", "name": "novelIcon", "xy": [0, 0], "size": [210, 280],
         "url": "ui://%s/default_book" % package, "fill": "scaleFree", "relations": [{"target": "", "types": "size"}]}]})


def tag_com(package):
    write(package, "TagCom", {"type": "component", "size": [110, 34], "opaque": False, "children": [
        image("tagBg", "pill", [0, 0], [110, 34], relations=[{"target": "", "types": "size"}]),
        text("tagTxt", [0, 0], [110, 34], "Romance", 20, "#FFFFFF", align="center", bold=True)]})


def state_tags():
    return [text("newBookTag", [24, 24], [70, 30], "NEW", 18, "#FFFFFF", align="center", bold=True, visible=False),
            text("newChapterTag", [24, 24], [90, 30], "UPDATE", 18, "#FFFFFF", align="center", bold=True, visible=False),
            text("freeTag", [24, 24], [70, 30], "FREE", 18, "#FFFFFF", align="center", bold=True, visible=False)]


def story_row(height=230, intro=True, extra=()):
    """A list row: cover on the left, title, introduction and tag on the right."""
    children = [
        image("bg", "card", [0, 0], [690, height], color=CARD, relations=[{"target": "", "types": "width"}]),
        image("novelBg", "card", [16, 16], [150, height - 32], color=CARD),
        {"type": "component", "src": "CoverMask", "name": "novelIconMask", "xy": [16, 16], "size": [150, height - 32]},
        text("title", [186, 16], [480, 46], "Story", 27, TEXT, bold=True, singleLine=True, autoSize="shrink"),
    ]
    if intro:
        children.append(text("intro", [186, 66], [480, 100], "", 21, MUTED, valign="top", lineSpacing=4))
    children.append({"type": "component", "src": "TagCom", "name": "tag", "xy": [186, height - 54]})
    children += list(extra) + state_tags()
    return {"type": "component", "size": [690, height], "children": children}


def pull_parts(package, width):
    spinner = lambda y: loader("spin", "ui://Base/spinner", [width // 2 - 120, y], [40, 40])
    write(package, "PullHeader", {"type": "component", "size": [width, 100], "opaque": False,
                                  "controllers": [{"name": "c1", "pages": ["idle", "loading", "none"]}], "children": [
        image("arrow", "pull_arrow", [width // 2 - 150, 32], [36, 36], gears=shown_on("c1", ["idle"])),
        text("idleTxt", [0, 0], [width, 100], "Pull down to refresh", 24, MUTED, align="center",
             gears=shown_on("c1", ["idle"])),
        dict(spinner(30), gears=shown_on("c1", ["loading"])),
        text("loadingTxt", [0, 0], [width, 100], "Refreshing...", 24, ACCENT, align="center",
             gears=shown_on("c1", ["loading"]))]})
    write(package, "PullFooter", {"type": "component", "size": [width, 100], "opaque": False,
                                  "controllers": [{"name": "c1", "pages": ["idle", "loading", "end"]}], "children": [
        text("idleTxt", [0, 0], [width, 100], "Pull up to load more", 24, MUTED, align="center",
             gears=shown_on("c1", ["idle"])),
        dict(spinner(30), gears=shown_on("c1", ["loading"])),
        text("loadingTxt", [0, 0], [width, 100], "Loading...", 24, ACCENT, align="center",
             gears=shown_on("c1", ["loading"])),
        {"type": "graph", "name": "lineL", "xy": [width // 2 - 250, 49], "size": [90, 2], "fillColor": LINE,
         "gears": shown_on("c1", ["end"])},
        {"type": "graph", "name": "lineR", "xy": [width // 2 + 160, 49], "size": [90, 2], "fillColor": LINE,
         "gears": shown_on("c1", ["end"])},
        text("endTxt", [0, 0], [width, 100], "You have seen them all", 24, MUTED, align="center",
             gears=shown_on("c1", ["end"]))]})


def loading_and_retry(package):
    write(package, "LoadingCom", {"type": "component", "size": [240, 130], "opaque": False, "children": [
        loader("spin", "ui://Base/spinner", [88, 0], [64, 64]),
        text("tip", [0, 76], [240, 44], "Loading...", 24, MUTED, align="center")]})
    write(package, "RetryCom", {"type": "component", "size": [520, 220], "children": [
        text("tip", [0, 0], [520, 90], "Something went wrong.\nPlease check your network.", 26, MUTED,
             align="center", valign="middle"),
        image("btnBg", "pill", [160, 120], [200, 70], color=PINK),
        text("btnTxt", [160, 120], [200, 70], "Retry", 28, "#FFFFFF", align="center", bold=True)]})


def return_button(package):
    write(package, "ReturnButton", {"type": "button", "size": [80, 80],
                                    "controllers": [{"name": "button", "pages": ["up", "down"]}], "children": [
        image("arrow", "back", [16, 16], [48, 48],
              gears={"look": {"controller": "button", "values": {"down": {"alpha": 0.7}}}})]})


def check_button(package, size=44):
    write(package, "CheckButton", {"type": "button", "size": [size, size], "button": {"mode": "check"},
                                   "controllers": [{"name": "button", "pages": ["up", "down", "disabled", "selectedDisabled"]}],
                                   "children": [
        image("box", "check_off", [0, 0], [size, size]),
        image("tick", "check_on", [0, 0], [size, size], gears=shown_on("button", ["down", "selectedDisabled"]))]})


def home():
    P = "Home"
    # Drawer.
    check_button(P, 40)
    write(P, "DrawerLoginButton", {"type": "button", "size": [460, 80],
                                   "controllers": [{"name": "button", "pages": ["up", "down", "disabled"]}], "children": [
        image("bg", "pill", [0, 0], [460, 80], color="#FFFFFF", relations=[{"target": "", "types": "size"}],
              gears={"look": {"controller": "button", "values": {"down": {"alpha": 0.8}, "disabled": {"alpha": 0.45}}}}),
        {"type": "loader", "name": "icon", "xy": [28, 16], "size": [48, 48], "fill": "scale"},
        text("title", [84, 0], [350, 80], "Continue", 26, "#2A1D3D", align="center", bold=True)]})
    write(P, "DrawerMenuButton", {"type": "button", "size": [560, 100],
                                  "controllers": [{"name": "button", "pages": ["up", "down"]}], "children": [
        {"type": "graph", "name": "press", "xy": [0, 0], "size": [560, 100], "fillColor": "#33FFFFFF",
         "gears": shown_on("button", ["down"])},
        {"type": "loader", "name": "icon", "xy": [44, 28], "size": [44, 44], "fill": "scale"},
        text("title", [112, 0], [360, 100], "Menu", 28, TEXT),
        image("chevron", "chevron", [496, 36], [28, 28])]})

    def menu(name, icon, title, y):
        return com("DrawerMenuButton", name, [0, y], title=title, icon="ui://Home/" + icon)
    desc = ("I have read and agree to the [url=link_license][color=#FFCD40]Terms of Service[/color][/url] "
            "and the [url=link_privacy][color=#FFCD40]Privacy Policy[/color][/url]")
    write(P, "DrawerPanel", {"type": "component", "size": [560, 1334], "children": [
        {"type": "graph", "name": "bg", "xy": [0, 0], "size": [560, 1334], "fillColor": PANEL,
         "relations": [{"target": "", "types": "size"}]},
        image("avatar", "headIcon", [40, 70], [96, 96]),
        text("appName", [156, 70], [380, 52], "Quillmoor", 36, TEXT, bold=True),
        text("slogan", [156, 122], [380, 40], "Stories that branch with you", 22, MUTED),
        # The menu first: for a signed-in user the sign-in block below simply is not there.
        {"type": "graph", "name": "line", "xy": [40, 196], "size": [480, 2], "fillColor": LINE},
        menu("versionBtn", "drawer_star", "Rate Quillmoor", 210),
        menu("policyBtn", "drawer_shield", "Privacy Policy", 310),
        menu("serviceBtn", "drawer_doc", "Terms of Service", 410),
        menu("copyRightBtn", "drawer_copyright", "Copyright Notice", 510),
        menu("contactBtn", "drawer_mail", "Contact Us", 610),
        menu("settingBtn", "drawer_gear", "Settings", 710),
        {"type": "group", "name": "loginGroup"},
        {"type": "graph", "name": "loginLine", "xy": [40, 826], "size": [480, 2], "fillColor": LINE,
         "group": "loginGroup"},
        text("loginTip", [50, 850], [460, 44], "Sign in to keep your stories safe", 24, TEXT, group="loginGroup"),
        com("DrawerLoginButton", "fbLoginBtn", [50, 904], title="Continue with Facebook",
            icon="ui://Home/login_facebook", group="loginGroup"),
        com("DrawerLoginButton", "googleLoginBtn", [50, 1000], title="Continue with Google",
            icon="ui://Home/login_google", group="loginGroup"),
        com("DrawerLoginButton", "appleLoginBtn", [50, 1096], title="Continue with Apple",
            icon="ui://Home/login_apple", group="loginGroup"),
        com("CheckButton", "loginPolicyBtn", [50, 1202], group="loginGroup"),
        {"type": "richtext", "name": "loginDescTxt", "xy": [104, 1194], "size": [420, 70], "autoSize": "none",
         "fontSize": 20, "color": "#E8DDF7", "text": desc, "group": "loginGroup"},
        text("version", [40, 1284], [480, 36], "Quillmoor for readers of branching tales", 20, "#7E6CA3")]})
    write(P, "HomeDrawerView", {"type": "component", "size": [750, 1334], "opaque": False, "children": [
        com("DrawerPanel", "content", [0, 0])]})

    # Category tab.
    write(P, "CategoryTabBtn", {"type": "button", "size": [170, 88], "button": {"mode": "radio"},
                                "controllers": [{"name": "button", "pages": ["up", "down"]}], "children": [
        text("unSelectTitle", [0, 0], [170, 80], "All", 26, MUTED, align="center", singleLine=True,
             autoSize="shrink", gears=shown_on("button", ["up"])),
        text("selectTitle", [0, 0], [170, 80], "All", 30, ACCENT, align="center", bold=True, singleLine=True,
             autoSize="shrink", gears=shown_on("button", ["down"])),
        image("bar", "pill", [55, 74], [60, 8], color=ACCENT, gears=shown_on("button", ["down"]))]})
    write(P, "CategoryNovelItem", story_row())
    pull_parts(P, 690)
    loading_and_retry(P)
    write(P, "CategoryArea", {"type": "component", "size": [750, 1108], "opaque": True, "children": [
        area_bg(),
        {"type": "list", "name": "tabList", "xy": [0, 0], "size": [750, 88], "layout": "row", "scroll": "horizontal",
         "defaultItem": "CategoryTabBtn", "columnGap": 4, "margin": [16, 0, 16, 0], "autoResizeItem": False,
         "selectionMode": "single"},
        {"type": "graph", "name": "tabLine", "xy": [0, 90], "size": [750, 2], "fillColor": LINE},
        {"type": "list", "name": "novelList", "xy": [0, 108], "size": [750, 1000], "defaultItem": "CategoryNovelItem",
         "lineGap": 20, "margin": [30, 0, 30, 24], "header": "PullHeader", "footer": "PullFooter"},
        com("LoadingCom", "loading", [255, 420], visible=False),
        com("RetryCom", "retryCmp", [115, 400], visible=False)]})

    # Novels tab.
    novel_item = json.load(open(os.path.join(HERE, P, "NovelItem.json")))
    write(P, "TextNovelItem", novel_item)
    write(P, "ChatNovelItem", story_row(200, intro=False, extra=[
        image("bubble", "chat_bubble", [600, 20], [64, 56])]))

    def header(title):
        return [text("tag", [30, 0], [560, 72], title, 34, TEXT, bold=True),
                text("more", [600, 0], [120, 72], "More", 24, MUTED, align="right", visible=False)]
    write(P, "TextNovelsItem", {"type": "component", "size": [750, 470], "children": header("E-BOOK") + [
        {"type": "list", "name": "list", "xy": [0, 76], "size": [750, 384], "layout": "row", "scroll": "horizontal",
         "defaultItem": "TextNovelItem", "columnGap": 24, "margin": [30, 0, 30, 0], "autoResizeItem": False}]})
    write(P, "ChatNovelsItem", {"type": "component", "size": [750, 300], "children": header("Chat Texting Stories") + [
        {"type": "list", "name": "list", "xy": [30, 76], "size": [690, 200], "defaultItem": "ChatNovelItem",
         "lineGap": 20, "overflow": "visible"}]})
    write(P, "NovelsArea", {"type": "component", "size": [750, 1108], "opaque": True, "children": [
        area_bg(),
        {"type": "list", "name": "list", "xy": [0, 0], "size": [750, 1108], "lineGap": 24, "margin": [0, 0, 0, 24]},
        com("LoadingCom", "loading", [255, 420], visible=False),
        com("RetryCom", "retryCmp", [115, 400], visible=False)]})


def clear():
    P = "Clear"
    cover_mask(P)
    tag_com(P)
    return_button(P)
    check_button(P, 48)
    loading_and_retry(P)
    write(P, "DeleteNovelItem", {"type": "component", "size": [690, 200], "children": [
        image("bg", "card", [0, 0], [690, 200], color=CARD, relations=[{"target": "", "types": "width"}]),
        image("novelBg", "card", [16, 16], [126, 168], color=CARD),
        {"type": "component", "src": "CoverMask", "name": "novelIconMask", "xy": [16, 16], "size": [126, 168]},
        text("title", [162, 22], [430, 46], "Story", 27, TEXT, bold=True, singleLine=True, autoSize="shrink"),
        text("modeTime", [162, 84], [430, 36], "Last time: ", 22, MUTED),
        text("size", [162, 130], [430, 40], "0B", 26, ACCENT, bold=True),
        com("CheckButton", "selectBtn", [616, 76])] + state_tags()})
    write(P, "SelectAllCom", {"type": "component", "size": [220, 84], "children": [
        com("CheckButton", "selectBtn", [0, 18]),
        text("label", [62, 0], [158, 84], "Select all", 26, TEXT)]})
    write(P, "DeleteButton", {"type": "button", "size": [220, 84],
                              "controllers": [{"name": "button", "pages": ["up", "down", "disabled"]}], "children": [
        image("bg", "pill", [0, 0], [220, 84], color=PINK, relations=[{"target": "", "types": "size"}],
              gears={"look": {"controller": "button", "values": {"down": {"alpha": 0.8}, "disabled": {"alpha": 0.35}}}}),
        text("title", [0, 0], [220, 84], "Delete", 30, "#FFFFFF", align="center", bold=True)]})
    write(P, "ClearCacheView", {"type": "component", "size": [750, 1334], "children": [
        {"type": "graph", "name": "bg", "xy": [0, 0], "size": [750, 1334], "fillColor": BG,
         "relations": [{"target": "", "types": "size"}]},
        com("ReturnButton", "returnBtn", [20, 30]),
        text("title", [120, 30], [510, 80], "Clear Cache", 36, TEXT, align="center", bold=True),
        text("hint", [30, 118], [690, 40], "Downloaded stories on this device", 22, MUTED),
        {"type": "list", "name": "list", "xy": [0, 170], "size": [750, 980], "defaultItem": "DeleteNovelItem",
         "lineGap": 16, "margin": [30, 0, 30, 24]},
        {"type": "graph", "name": "bar", "xy": [0, 1160], "size": [750, 174], "fillColor": "#140B26",
         "relations": [{"target": "", "types": "width,bottom-bottom"}]},
        com("SelectAllCom", "selectCmp", [30, 1200]),
        text("totalSize", [250, 1200], [230, 84], "(0B)", 28, ACCENT, align="center", bold=True),
        com("DeleteButton", "deleteBtn", [500, 1200]),
        com("LoadingCom", "loading", [255, 560], visible=False),
        com("RetryCom", "retryCmp", [115, 540], visible=False)]})


def more():
    P = "More"
    cover_mask(P)
    tag_com(P)
    return_button(P)
    loading_and_retry(P)
    pull_parts(P, 720)
    write(P, "MoreNovelItem", story_row(200, intro=False))
    write(P, "MoreChatNovelItem", story_row(200, intro=False, extra=[
        image("bubble", "chat_bubble", [600, 20], [64, 56])]))
    write(P, "MoreWeeklyNovelItem", story_row(200, intro=False, extra=[
        image("clock", "clock", [624, 16], [44, 44])]))
    write(P, "NoContentCom", {"type": "component", "size": [460, 360], "opaque": False, "children": [
        image("pic", "no_content", [130, 0], [200, 200]),
        text("tip", [0, 220], [460, 50], "No updates on this day", 28, TEXT, align="center", bold=True),
        text("sub", [0, 272], [460, 44], "Check the other days of the week", 22, MUTED, align="center")]})
    write(P, "DayPage", {"type": "component", "size": [750, 1104], "opaque": False, "children": [
        {"type": "list", "name": "list", "xy": [0, 0], "size": [750, 1104], "defaultItem": "MoreWeeklyNovelItem",
         "lineGap": 20, "margin": [30, 10, 30, 24], "header": "PullHeader", "footer": "PullFooter"},
        com("NoContentCom", "noContentCmp", [145, 300], visible=False)]})
    write(P, "DayButton", {"type": "button", "size": [96, 84], "button": {"mode": "radio"},
                           "controllers": [{"name": "button", "pages": ["up", "down"]}], "children": [
        image("bg", "pill", [4, 10], [88, 64], color=ACCENT, gears=shown_on("button", ["down"])),
        text("unSelectTitle", [0, 0], [96, 84], "Mon", 26, MUTED, align="center", gears=shown_on("button", ["up"])),
        text("selectTitle", [0, 0], [96, 84], "Mon", 26, "#1A1030", align="center", bold=True,
             gears=shown_on("button", ["down"]))]})
    days = [com("DayButton", "day%d" % i, [39 + i * 96, 130], gears=shown_on("c1", ["weekly"])) for i in range(7)]
    write(P, "NovelMoreView", {"type": "component", "size": [750, 1334],
                               "controllers": [{"name": "c1", "pages": ["list", "weekly"]}], "children": [
        {"type": "graph", "name": "bg", "xy": [0, 0], "size": [750, 1334], "fillColor": BG,
         "relations": [{"target": "", "types": "size"}]},
        com("ReturnButton", "returnBtn", [20, 30]),
        text("title", [120, 30], [510, 80], "Stories", 36, TEXT, align="center", bold=True, singleLine=True,
             autoSize="shrink"),
        {"type": "list", "name": "list", "xy": [0, 130], "size": [750, 1204], "defaultItem": "MoreNovelItem",
         "lineGap": 20, "margin": [30, 0, 30, 24], "header": "PullHeader", "footer": "PullFooter",
         "gears": shown_on("c1", ["list"])}] + days + [
        {"type": "list", "name": "weeklyList", "xy": [0, 230], "size": [750, 1104], "layout": "row",
         "scroll": "horizontal", "pageMode": True, "defaultItem": "DayPage", "autoResizeItem": False,
         "gears": shown_on("c1", ["weekly"])},
        com("LoadingCom", "loading", [255, 560], visible=False),
        com("RetryCom", "retryCmp", [115, 540], visible=False)]})


def main():
    home()
    clear()
    more()


if __name__ == "__main__":
    main()
