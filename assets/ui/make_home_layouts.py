#!/usr/bin/env python3
"""Writes the "Home" package's layouts (component JSON files) into assets/ui/Home.

Run from anywhere: python3 assets/ui/make_home_layouts.py
Kept as a script so that the cells, sections and the two screens share one
palette and one set of measures.
"""
import json
import os

from make_images import HERE

OUT = os.path.join(HERE, "Home")
BG = "#1A1030"
CARD = "#2A1B48"
TEXT = "#FFF4E8"
MUTED = "#B9A9D6"
ACCENT = "#F6B73C"
PINK = "#E567E7"


def text(name, xy, size, value, font_size, color=TEXT, **kw):
    d = {"type": "text", "name": name, "xy": xy, "size": size, "autoSize": "none", "text": value,
         "fontSize": font_size, "color": color, "valign": "middle"}
    d.update(kw)
    return d


def image(name, src, xy, size, **kw):
    d = {"type": "image", "name": name, "src": src, "xy": xy, "size": size}
    d.update(kw)
    return d


def cover(xy, size):
    return {"type": "component", "src": "CoverMask", "name": "novelIconMask", "xy": xy, "size": size}


def write(name, desc):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(desc, f, indent=1)
        f.write("\n")


def tag(name, xy):
    return {"type": "component", "src": "TagCom", "name": name, "xy": xy}


# Tab areas in the order of the pages of "tabControl".
TAB_AREAS = ["storiesView", "categoryView", "novelsView", "myView"]
AREA_Y = 96
SLIDE_SECONDS = 0.3


def area_bg():
    """An opaque area hides whatever lies under it while it slides."""
    return {"type": "graph", "name": "areaBg", "xy": [0, 0], "size": [750, 1108], "fillColor": BG,
            "touchable": False, "relations": [{"target": "", "types": "size"}]}


def area_gears(index):
    """The area of tab `index` stands at x 0 on its own page, off the left edge on
    the pages after it and off the right edge on those before, so a tab change
    slides the new area in and the old one out; off its page it takes no taps."""
    xy = {str(page): [0 if page == index else (-750 if page > index else 750), AREA_Y] for page in range(4)}
    look = {str(page): {"touchable": page == index} for page in range(4)}
    return {"xy": {"controller": "tabControl", "values": xy, "default": [0, AREA_Y], "tween": True,
                   "duration": SLIDE_SECONDS, "ease": "QuadOut"},
            "look": {"controller": "tabControl", "values": look}}


def main():
    # Shared small parts.
    write("TagCom", {"type": "component", "size": [110, 34], "opaque": False, "children": [
        image("tagBg", "pill", [0, 0], [110, 34], relations=[{"target": "", "types": "size"}]),
        text("tagTxt", [0, 0], [110, 34], "Romance", 20, "#FFFFFF", align="center", bold=True)]})
    write("CoverMask", {"type": "component", "size": [210, 280], "overflow": "hidden", "opaque": False, "children": [
        {"type": "loader", "name": "novelIcon", "xy": [0, 0], "size": [210, 280], "url": "ui://Home/default_book",
         "fill": "scaleFree", "relations": [{"target": "", "types": "size"}]}]})
    write("ReadProgress", {"type": "progressBar", "size": [210, 8],
                           "progressBar": {"titleType": "percent", "min": 0, "max": 100, "value": 0},
                           "children": [
                               {"type": "graph", "name": "track", "xy": [0, 0], "size": [210, 8], "fillColor": "#4A3A6A",
                                "relations": [{"target": "", "types": "size"}]},
                               {"type": "graph", "name": "bar", "xy": [0, 0], "size": [210, 8], "fillColor": ACCENT}]})
    weekly = [text("newBookTag", [8, 8], [70, 30], "NEW", 18, "#FFFFFF", align="center", bold=True, visible=False),
              text("newChapterTag", [8, 8], [90, 30], "UPDATE", 18, "#FFFFFF", align="center", bold=True, visible=False),
              text("freeTag", [8, 8], [70, 30], "FREE", 18, "#FFFFFF", align="center", bold=True, visible=False)]
    novel_item = {"type": "component", "size": [210, 384], "children": [
        {"type": "image", "name": "novelBg", "src": "card", "xy": [0, 0], "size": [210, 280], "color": CARD},
        cover([0, 0], [210, 280]),
        {"type": "component", "src": "ReadProgress", "name": "readPb", "xy": [0, 284], "size": [210, 8]},
        text("title", [0, 292], [210, 52], "Story", 21, TEXT, bold=True, singleLine=True, autoSize="shrink"),
        tag("tag", [0, 344])] + weekly}
    write("NovelItem", novel_item)
    write("MyNovelItem", novel_item)
    rank_row = {"type": "component", "size": [690, 200], "children": [
        image("bg", "card", [0, 0], [690, 200], color=CARD, relations=[{"target": "", "types": "size"}]),
        text("rank", [0, 0], [64, 200], "4", 34, ACCENT, align="center", bold=True),
        cover([64, 16], [126, 168]),
        text("title", [210, 14], [460, 44], "Story", 26, TEXT, bold=True, singleLine=True, autoSize="shrink"),
        text("intro", [210, 58], [460, 80], "", 20, MUTED, valign="top"),
        tag("tag1", [210, 150]), tag("tag2", [330, 150]), tag("tag3", [450, 150])]}
    write("RankNovelItem", rank_row)
    wish = json.loads(json.dumps(rank_row))
    wish["children"].insert(2, {"type": "loader", "name": "rankIcon", "xy": [0, 64], "size": [64, 64],
                                "url": "ui://Home/rank1", "fill": "scale", "visible": False})
    write("WishNovelItem", wish)
    for i in (1, 2, 3):
        write("RankNovelItem%d" % i, {"type": "component", "size": [214, 372], "children": [
            cover([0, 0], [214, 286]),
            {"type": "loader", "name": "medal", "xy": [8, 8], "size": [60, 60], "url": "ui://Home/rank%d" % i, "fill": "scale"},
            text("title", [0, 292], [214, 44], "Story", 24, TEXT, bold=True, singleLine=True, autoSize="shrink"),
            tag("tag", [0, 336])]})
    write("FreeNovelItem", {"type": "component", "size": [690, 320], "children": [
        {"type": "component", "src": "CoverMask", "name": "novelIconMask", "xy": [0, 0], "size": [690, 320]},
        # Dark letters on an amber pill: readable over any banner art.
        image("freeBadgeBg", "pill", [20, 20], [140, 44], color=ACCENT, touchable=False),
        text("freeBadge", [20, 20], [140, 44], "FREE", 24, "#1A1030", align="center", bold=True)]})
    write("CategoryItem", {"type": "component", "size": [150, 170], "children": [
        {"type": "loader", "name": "icon", "xy": [27, 10], "size": [96, 96], "url": "ui://Home/all", "fill": "scale"},
        text("title", [0, 112], [150, 44], "All", 22, TEXT, align="center")]})
    write("BannerItem", {"type": "component", "size": [750, 340], "children": [
        {"type": "component", "src": "BannerMask", "name": "bannerMask", "xy": [30, 10], "size": [690, 320]}]})
    write("BannerMask", {"type": "component", "size": [690, 320], "overflow": "hidden", "children": [
        {"type": "loader", "name": "icon", "xy": [0, 0], "size": [690, 320], "url": "ui://Home/default_banner",
         "fill": "scaleFree"}]})
    write("DotItem", {"type": "component", "size": [24, 16], "opaque": False, "children": [
        image("select", "pill", [0, 2], [24, 12], color=ACCENT),
        image("unselect", "dot", [6, 2], [12, 12], color="#6E5A92")]})

    # Sections.
    def header(title):
        return [text("tag", [30, 0], [560, 72], title, 34, TEXT, bold=True),
                text("more", [600, 0], [120, 72], "More", 24, MUTED, align="right", visible=False)]
    write("NovelsItem", {"type": "component", "size": [750, 470], "children": header("Popular") + [
        {"type": "list", "name": "list", "xy": [0, 76], "size": [750, 384], "layout": "row", "scroll": "horizontal",
         "defaultItem": "NovelItem", "columnGap": 24, "margin": [30, 0, 30, 0], "autoResizeItem": False}]})
    write("WishNovelsItem", {"type": "component", "size": [750, 300], "children": header("Wish List") + [
        {"type": "list", "name": "list", "xy": [30, 76], "size": [690, 200], "defaultItem": "WishNovelItem",
         "lineGap": 20, "overflow": "visible"}]})
    write("RankNovelsItem", {"type": "component", "size": [750, 700], "children": header("Top Rank") + [
        {"type": "component", "src": "RankNovelItem1", "name": "rankItem1", "xy": [30, 76]},
        {"type": "component", "src": "RankNovelItem2", "name": "rankItem2", "xy": [268, 76]},
        {"type": "component", "src": "RankNovelItem3", "name": "rankItem3", "xy": [506, 76]},
        {"type": "list", "name": "list", "xy": [30, 472], "size": [690, 200], "defaultItem": "RankNovelItem",
         "lineGap": 20, "overflow": "visible"}]})
    write("FreeNovelsItem", {"type": "component", "size": [750, 420], "children": header("Limited Free") + [
        {"type": "list", "name": "list", "xy": [30, 76], "size": [690, 320], "defaultItem": "FreeNovelItem",
         "lineGap": 20, "overflow": "visible"}]})
    write("MyNovelsItem", {"type": "component", "size": [750, 470], "children": header("My Books") + [
        {"type": "list", "name": "list", "xy": [0, 76], "size": [750, 384], "layout": "row", "scroll": "horizontal",
         "defaultItem": "MyNovelItem", "columnGap": 24, "margin": [30, 0, 30, 0], "autoResizeItem": False},
        # Shown only while the recent books load; a section of the catalogue reuses this layout.
        text("loading", [0, 160], [750, 60], "Loading...", 26, MUTED, align="center", visible=False),
        {"type": "group", "name": "retry"},
        text("retryTxt", [0, 140], [750, 50], "Could not load your books.", 24, MUTED, align="center", group="retry", visible=False),
        {"type": "component", "src": "PillButton", "name": "retryBtn", "xy": [275, 200], "title": "Retry",
         "group": "retry", "visible": False}]})
    write("CategorysItem", {"type": "component", "size": [750, 260], "children": header("Categories") + [
        {"type": "list", "name": "list", "xy": [0, 76], "size": [750, 170], "layout": "row", "scroll": "horizontal",
         "defaultItem": "CategoryItem", "columnGap": 10, "margin": [20, 0, 20, 0], "autoResizeItem": False}]})
    write("BannerComponent", {"type": "component", "size": [750, 390], "children": [
        {"type": "list", "name": "bannerList", "xy": [0, 0], "size": [750, 340], "layout": "row",
         "scroll": "horizontal", "pageMode": True, "defaultItem": "BannerItem", "autoResizeItem": False},
        {"type": "list", "name": "dotList", "xy": [300, 350], "size": [150, 16], "layout": "row", "scroll": "horizontal",
         "defaultItem": "DotItem", "columnGap": 8, "touchable": False,
         "relations": [{"target": "", "types": "center-center"}]}]})
    write("PillButton", {"type": "button", "size": [200, 64],
                         "controllers": [{"name": "button", "pages": ["up", "down"]}], "children": [
        image("bg", "pill", [0, 0], [200, 64], color=PINK, relations=[{"target": "", "types": "size"}],
              gears={"look": {"controller": "button", "values": {"down": {"alpha": 0.7}}}}),
        text("title", [0, 0], [200, 64], "Retry", 26, "#FFFFFF", align="center", bold=True,
             relations=[{"target": "", "types": "size"}])]})

    # Top bar with the balances and the drawer button.
    def balance(kind, x):
        node = "ticketNode" if kind == "ticket" else "diamondNode"
        return [
            {"type": "graph", "name": node, "xy": [x, 0], "size": [180, 56], "fillColor": "#33FFFFFF"},
            image(kind + "Icon", kind, [x + 6, 4], [48, 48]),
            # A balance of many digits shrinks on its one line instead of wrapping.
            text("tickTxt" if kind == "ticket" else "diamondTxt", [x + 58, 0], [80, 56], "0", 26, "#FFFFFF", bold=True,
                 autoSize="shrink", singleLine=True),
            {"type": "component", "src": "PlusButton", "name": kind + "Btn", "xy": [x + 140, 12]}]
    write("PlusButton", {"type": "button", "size": [32, 32], "controllers": [{"name": "button", "pages": ["up", "down"]}],
                         "children": [image("icon", "plus", [0, 0], [32, 32])]})
    write("TokenBox", {"type": "component", "size": [380, 56], "opaque": False,
                       "children": balance("ticket", 0) + balance("diamond", 200)})
    write("TopToken", {"type": "component", "size": [750, 96], "opaque": False, "children": [
        {"type": "component", "src": "DrawerButton", "name": "drawerBtn", "xy": [24, 24]},
        {"type": "component", "src": "TokenBox", "name": "topToken", "xy": [346, 20]}]})
    write("DrawerButton", {"type": "button", "size": [48, 48], "controllers": [{"name": "button", "pages": ["up", "down"]}],
                           "children": [image("icon", "drawer", [0, 0], [48, 48])]})

    # Tab bar buttons.
    def tab_button(icon, label):
        return {"type": "button", "size": [187, 110], "button": {"mode": "radio"},
                "controllers": [{"name": "button", "pages": ["up", "down"]}], "pivot": [0.5, 0.5], "children": [
                    image("icon", icon, [61, 10], [64, 64], color="#8C7BAE",
                          gears={"color": {"controller": "button", "values": {"down": ACCENT}}}),
                    text("title", [0, 74], [187, 32], label, 22, "#8C7BAE", align="center",
                         gears={"color": {"controller": "button", "values": {"down": ACCENT}}})]}
    for icon, label in (("tab_stories", "Stories"), ("tab_category", "Category"),
                        ("tab_novels", "Novels"), ("tab_my", "My")):
        write("Tab" + label, tab_button(icon, label))

    write("StoriesArea", {"type": "component", "size": [750, 1108], "opaque": True, "children": [
        area_bg(),
        {"type": "list", "name": "list", "xy": [0, 0], "size": [750, 1108], "lineGap": 24,
         "margin": [0, 0, 0, 24]}]})
    # CategoryArea and NovelsArea come from make_drawer_layouts.py.
    for area, title in (("MyArea", "My"),):
        write(area, {"type": "component", "size": [750, 1108], "opaque": True, "children": [
            area_bg(),
            text("title", [30, 10], [690, 72], title, 34, TEXT, bold=True)]})

    def empty_area(name, title):
        src = {"categoryView": "CategoryArea", "novelsView": "NovelsArea", "myView": "MyArea"}[name]
        return {"type": "component", "src": src, "name": name, "xy": [0, 96],
                "gears": area_gears(TAB_AREAS.index(name))}

    write("HomeView", {"type": "component", "size": [750, 1334],
                       "controllers": [{"name": "tabControl", "pages": ["stories", "category", "novels", "my"], "selected": 0}],
                       "children": [
        {"type": "graph", "name": "bg", "xy": [0, 0], "size": [750, 1334], "fillColor": BG,
         "relations": [{"target": "", "types": "size"}]},
        {"type": "component", "src": "StoriesArea", "name": "storiesView", "xy": [0, 96],
         "gears": area_gears(0)},
        empty_area("categoryView", "Categories"),
        empty_area("novelsView", "Novels"),
        empty_area("myView", "My"),
        image("topShade", "top_shade", [0, 0], [750, 110], relations=[{"target": "", "types": "width"}]),
        {"type": "component", "src": "TopToken", "name": "topToken", "xy": [0, 0]},
        text("logo", [90, 20], [250, 56], "Quillmoor", 34, TEXT, bold=True),
        {"type": "graph", "name": "tabBar", "xy": [0, 1204], "size": [750, 130], "fillColor": "#140B26",
         "relations": [{"target": "", "types": "width,bottom-bottom"}]},
        {"type": "component", "src": "TabStories", "name": "storiesBtn", "xy": [0, 1214], "controller": "tabControl", "page": "0"},
        {"type": "component", "src": "TabCategory", "name": "categoryBtn", "xy": [187, 1214], "controller": "tabControl", "page": "1"},
        {"type": "component", "src": "TabNovels", "name": "novelsBtn", "xy": [375, 1214], "controller": "tabControl", "page": "2"},
        {"type": "component", "src": "TabMy", "name": "myBtn", "xy": [562, 1214], "controller": "tabControl", "page": "3"},
        # The first-purchase gift icon (it hides itself once the gift is bought).
        {"type": "component", "src": "CrushIceGiftIconCom", "name": "crushIceGiftIcon", "xy": [600, 1030]}]})

    # Details dialog.
    def icon_button(name, icon, xy, group):
        return {"type": "component", "src": "IconButton", "name": name, "xy": xy, "group": group, "icon": icon}
    write("IconButton", {"type": "button", "size": [64, 64], "controllers": [{"name": "button", "pages": ["up", "down"]}],
                         "children": [{"type": "loader", "name": "icon", "xy": [8, 8], "size": [48, 48],
                                       "url": "ui://Home/heart", "fill": "scale",
                                       "gears": {"look": {"controller": "button", "values": {"down": {"alpha": 0.6}}}}}]})
    write("PlayButton", {"type": "component", "size": [300, 100],
                         "controllers": [{"name": "state", "pages": ["normal", "free"]}], "children": [
        image("bg", "play_bg", [0, 0], [300, 100]),
        text("text", [0, 0], [300, 100], "Play", 38, "#FFFFFF", align="center", bold=True,
             gears={"size": {"controller": "state", "values": {"free": [300, 66, 1, 1]}}}),
        text("timeTxt", [0, 58], [300, 34], "00:00:00", 22, "#FFFFFF", align="center",
             gears={"display": {"controller": "state", "pages": ["free"]}})],
                         "transitions": [{"name": "playAnim", "autoPlay": True, "autoPlayRepeat": -1, "items": [
                             {"time": 0, "target": "", "type": "scale", "tween": {"duration": 0.8, "ease": "SineInOut", "start": [1, 1], "end": [1.04, 1.04]}},
                             {"time": 0.8, "target": "", "type": "scale", "tween": {"duration": 0.8, "ease": "SineInOut", "start": [1.04, 1.04], "end": [1, 1]}}]}]})
    write("PlayArea", {"type": "component", "size": [300, 100], "children": [
        {"type": "component", "src": "PlayButton", "name": "playBtn", "xy": [0, 0], "pivot": [0.5, 0.5]}],
                       "transitions": [{"name": "t0", "autoPlay": True, "items": [
                           {"time": 0, "target": "playBtn", "type": "alpha", "tween": {"duration": 0.4, "start": 0, "end": 1}}]}]})
    write("FreeTimeTag", {"type": "component", "size": [200, 44], "children": [
        image("bg", "pill", [0, 0], [200, 44], color=ACCENT),
        text("timeTxt", [0, 0], [70, 44], "24", 24, "#1A1030", align="right", bold=True),
        text("unit", [74, 0], [120, 44], "h free", 22, "#1A1030")]})
    write("NovelDetailsView", {"type": "component", "size": [690, 1180],
                               "controllers": [{"name": "c1", "pages": ["interactive", "text", "chat"]}], "children": [
        image("card", "card", [0, 0], [690, 1180], color=CARD),
        {"type": "component", "src": "PictureMask", "name": "pictureMask", "xy": [0, 0]},
        image("shade", "bottom_shade", [0, 330], [690, 232], color=CARD),
        {"type": "component", "src": "FreeTimeTag", "name": "ticketOffTimeTagCom", "xy": [24, 24], "visible": False},
        image("closeIcon", "close", [610, 24], [56, 56]),
        {"type": "graph", "name": "closeBtn", "xy": [600, 14], "size": [76, 76], "empty": True},
        text("title", [36, 500], [618, 64], "Story", 40, TEXT, bold=True, singleLine=True, autoSize="shrink"),
        tag("tag1", [36, 576]), tag("tag2", [158, 576]), tag("tag3", [280, 576]),
        text("update", [430, 576], [224, 34], "", 20, MUTED, align="right"),
        text("introduce", [36, 628], [618, 190], "", 24, MUTED, valign="top", lineSpacing=6),
        text("chapterTxt", [36, 830], [400, 40], "Chapter 1 of 3", 24, ACCENT, bold=True),
        {"type": "group", "name": "actions"},
        icon_button("likeBtn", "ui://Home/heart", [36, 890], "actions"),
        {"type": "text", "name": "likeCnt", "xy": [104, 890], "size": [110, 64], "autoSize": "none", "text": "0",
         "fontSize": 24, "color": TEXT, "valign": "middle", "group": "actions"},
        icon_button("shareBtn", "ui://Home/share", [230, 890], "actions"),
        {"type": "text", "name": "shareCnt", "xy": [298, 890], "size": [110, 64], "autoSize": "none", "text": "0",
         "fontSize": 24, "color": TEXT, "valign": "middle", "group": "actions"},
        icon_button("replayBtn", "ui://Home/replay", [424, 890], "actions"),
        {"type": "group", "name": "wishs"},
        icon_button("wishBtn", "ui://Home/heart", [36, 890], "wishs"),
        {"type": "text", "name": "wishCnt", "xy": [104, 890], "size": [300, 64], "autoSize": "none", "text": "0",
         "fontSize": 24, "color": TEXT, "valign": "middle", "group": "wishs"},
        {"type": "component", "src": "DayPassButton", "name": "dayPassBtn", "xy": [590, 890], "visible": False},
        {"type": "component", "src": "PlayArea", "name": "playBtn", "xy": [195, 1020]}]})

    # My page: the My tab shows "MyView", its tab button carries the red point,
    # and the top bar the membership button (make_my_layouts.py writes both components).
    with open(os.path.join(OUT, "HomeView.json")) as f:
        home_view = json.load(f)
    kids = home_view["children"]
    for child in kids:
        if child.get("name") == "myView":
            child["src"] = "MyView"
    at = [c.get("name") for c in kids].index("logo") + 1
    kids.insert(at, {"type": "component", "src": "VipHomeIconCom", "name": "vipHomeIcon", "xy": [272, 18]})
    write("HomeView", home_view)
    tab_my = tab_button("tab_my", "My")
    tab_my["children"].append(image("redPoint", "red_point", [112, 6], [26, 26], visible=False, touchable=False))
    write("TabMy", tab_my)
    write("PictureMask", {"type": "component", "size": [690, 560], "overflow": "hidden", "opaque": False, "children": [
        {"type": "loader", "name": "novelIcon", "xy": [0, 0], "size": [690, 560], "url": "ui://Home/default_banner",
         "fill": "scaleFree"}]})
    write("DayPassButton", {"type": "button", "size": [64, 64], "controllers": [{"name": "button", "pages": ["up", "down"]}],
                            "children": [image("icon", "daypass", [0, 0], [64, 64])]})


if __name__ == "__main__":
    main()
