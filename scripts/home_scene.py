#!/usr/bin/env python3
"""Writes content/scenes/HomeScene.scene.json: the home screen.

The screen is laid out on a 750 x 1250 board (the catalogue's cell sizes are
given in that space: rows 400 high, stage cells 718 / 352 / 208 wide) that is
scaled by 0.64 onto the 480 x 800 portrait screen.

The catalogue (series and their stages) is authored on the HomeSceneManager
below: add a stage to a series' stageItemList, or a series to SERIES. A
stage's thumbnail "ab_home/<StageId>" is rendered by the build from the
stage's start room (see docs/content-generation.md). The menu panel and the
dialogs come from scripts/stages/panels.py, shared with the stages; their
pictures are written to content/home/icons.

Run from the repository root: python3 scripts/home_scene.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "stages"))
import panels  # noqa: E402  (the menu and the dialogs every screen shares)
import mission_panels  # noqa: E402  (the mission screen and the badge collection)
import coin_panels  # noqa: E402  (the free-coin offer of the menu)

BOARD_W, BOARD_H = 750.0, 1250.0
SCALE = 480.0 / BOARD_W
HEADER_H = 150.0
TABS_H = 90.0

# The authored catalogue, in authored order.
SERIES = [
    {
        # The full stage id is seriesId + "_" + stageId: "K01" and "Atelier"
        # make the scene name "K01_Atelier".
        "seriesId": "K01",
        "seriesTitleJP": "ケストローヴァ",
        "seriesTitleEN": "Kestrova",
        "stageItemList": [
            {
                "stageId": "Atelier",
                "stageTitleJP": "アトリエからの脱出",
                "stageTitleEN": "Escape from the Atelier",
                "thumbnail": "ab_home/K01_Atelier",
                "stageNew": True,
            },
        ],
    },
]

# Every sound the game has: the home scene is often the first scene of a run,
# and its sound manager then serves every later scene.
MUSIC = ["bgm_home", "bgm_game1", "bgm_end1"]
EFFECTS = ["button_switch1", "button_switch2", "button_switch10", "button_switch12", "button_switch14", "suzu2",
           "item_get1", "item_get2", "shine1", "gimmick_clear", "gimmick_ng", "walk_footstep1", "water4",
           "ladder_slow1", "ladder_fast1", "fly_short1", "fly_short2", "fly_short3", "tv1", "key_insert1",
           "key_unlock1", "door_open", "door_locked", "drawer_open", "drawer_close", "amb_clock", "amb_wind",
           "amb_hum", "amb_drip"]

TEMPLATES = "Canvas/Board/Templates"
INK = (0.16, 0.2, 0.3, 1)
ACCENT = (0.27, 0.42, 0.7, 1)
TOP_LEFT = 0  # TextAlignment::UpperLeft
MIDDLE_LEFT = 3
CENTERED = 4
MIDDLE_RIGHT = 5


def obj(name, comps=None, children=None, active=True, scale=None):
    o = {"name": name}
    if not active:
        o["active"] = False
    if scale is not None:
        o["transform"] = {"scale": list(scale)}
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def rect(anchor_min, anchor_max, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(bottom=0.0, top=0.0, left=0.0, right=0.0):
    # Offsets from the parent's edges: sizeDelta and position from them.
    return rect((0, 0), (1, 1), (0.5, 0.5), ((left - right) / 2, (bottom - top) / 2),
                (-(left + right), -(bottom + top)))


def top_left(x, y, w, h):
    return rect((0, 1), (0, 1), (0, 1), (x, -y), (w, h))


def top_right(x, y, w, h):
    return rect((1, 1), (1, 1), (1, 1), (-x, -y), (w, h))


def image(color, sprite=None, raycast=False):
    c = {"type": "Image", "color": list(color), "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    return c


def text(value, size, color=INK, align=TOP_LEFT):
    return {"type": "Text", "text": value, "fontSize": size, "color": list(color), "raycastTarget": False,
            "alignment": align}


def header_button(name, x, label, action, unread=None):
    children = [obj("Label", [stretch(), text(label, 22, (1, 1, 1, 1), CENTERED)])]
    if unread:
        children.append(obj(unread, [top_right(-6, -6, 26, 26), image((0.9, 0.25, 0.2, 1))], active=False))
    return obj(name, [top_right(x, 40, 130, 70), image(ACCENT, raycast=True), {"type": "HomeButton", "action": action}],
               children)


def header():
    return obj("Header", [top_left(0, 0, BOARD_W, HEADER_H), image((1, 1, 1, 1))], [
        obj("Coins", [top_left(24, 40, 190, 70), image((0.98, 0.93, 0.78, 1))], [
            obj("CoinIcon", [rect((0, 0.5), (0, 0.5), (0, 0.5), (8, 0), (54, 54)), image((1, 1, 1, 1), "coin")]),
            obj("CoinText", [stretch(left=70, right=12), text("0", 34, INK, MIDDLE_RIGHT)]),
        ]),
        obj("VersionText", [top_left(24, 118, 200, 28), text("V", 18, (0.45, 0.5, 0.6, 1))]),
        header_button("MenuButton", 20, "MENU", "Menu"),
        header_button("BadgeCollectionButton", 164, "BADGES", "BadgeCollection", "UnreadIcon"),
        header_button("MissionButton", 308, "MISSION", "Mission", "UnreadIcon"),
    ])


def tab(name, x, w, label, action):
    return obj(name, [top_left(x, 14, w, 62), image(ACCENT, raycast=True),
                      {"type": "HomeSwitchImage", "selectedColor": list(ACCENT), "unselectedColor": [0.62, 0.67, 0.76, 1]},
                      {"type": "HomeButton", "action": action}],
               [obj("Label", [stretch(), text(label, 24, (1, 1, 1, 1), CENTERED)])])


def tabs():
    return obj("Tabs", [top_left(0, HEADER_H, BOARD_W, TABS_H), image((0.95, 0.96, 0.98, 1))], [
        tab("SeriesSwitch", 16, 220, "SERIES", "Series"),
        tab("MiniGameSwitch", 248, 220, "MINI GAME", "MiniGame"),
        tab("SortSwitch", 554, 180, "OLDEST", "SortSeries"),
    ])


def mark(name, x, label, color):
    return obj(name, [top_left(x, 8, 86, 30), image(color)],
               [obj("Label", [stretch(), text(label, 16, (1, 1, 1, 1), CENTERED)])], active=False)


def badge(name, x, color):
    return obj(name, [top_left(x, 268, 28, 28), image(color)], active=False)


def detail_cell():
    path = TEMPLATES + "/DetailCellTemplate"
    return obj("DetailCellTemplate", [
        rect((0, 0), (0, 1), (0, 0.5), (0, 0), (208, 0)),
        image((1, 1, 1, 0), raycast=True),
        {"type": "Button"},
        {"type": "StageSelectDetailCellView", "_button": path, "_thumbnailImage": path + "/Frame/Thumbnail",
         "_stageNumberText": path + "/Frame/Number", "_stageTitleText": path + "/Frame/Title",
         "_goldBadgeMark": path + "/Frame/GoldBadge", "_silverBadgeMark": path + "/Frame/SilverBadge",
         "_bronzeBadgeMark": path + "/Frame/BronzeBadge", "_clearMark": path + "/Frame/ClearMark",
         "_playingMark": path + "/Frame/PlayingMark", "_newMark": path + "/Frame/NewMark",
         "_unavailableMark": path + "/Frame/UnavailableMark"},
    ], [
        obj("Frame", [stretch(6, 6, 6, 6), image((1, 1, 1, 1))], [
            obj("Thumbnail", [top_left(8, 8, 180, 300), image((0.78, 0.8, 0.84, 1))]),
            mark("NewMark", 8, "NEW", (0.9, 0.3, 0.25, 1)),
            mark("PlayingMark", 8, "PLAYING", (0.25, 0.55, 0.85, 1)),
            mark("ClearMark", 8, "CLEAR", (0.85, 0.62, 0.1, 1)),
            badge("GoldBadge", 16, (0.95, 0.76, 0.2, 1)),
            badge("SilverBadge", 50, (0.75, 0.77, 0.8, 1)),
            badge("BronzeBadge", 84, (0.72, 0.47, 0.27, 1)),
            obj("Number", [rect((0, 0), (1, 0), (0, 0), (196, 40), (-204, 30)), text("", 16, ACCENT)]),
            obj("Title", [rect((0, 0), (1, 0), (0, 0), (196, 4), (-204, 36)), text("", 24, INK)]),
            obj("UnavailableMark", [stretch(), image((0.35, 0.37, 0.42, 0.55))], active=False),
        ]),
    ])


def master_cell():
    path = TEMPLATES + "/MasterCellTemplate"
    return obj("MasterCellTemplate", [
        rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 400)),
        image((219 / 255, 226 / 255, 236 / 255, 1)),
        {"type": "StageSelectMasterCellView", "_seriesTitleText": path + "/SeriesTitle",
         "_backgroundImage": path, "_detailListView": path + "/DetailScroller",
         "_detailCellTemplate": TEMPLATES + "/DetailCellTemplate"},
    ], [
        obj("SeriesTitle", [top_left(20, 6, 700, 40), text("", 28, INK, MIDDLE_LEFT)]),
        obj("DetailScroller", [stretch(bottom=6, top=48, left=16, right=16), image((1, 1, 1, 0), raycast=True),
                               {"type": "RecyclingListView", "content": path + "/DetailScroller/Content",
                                "direction": "Horizontal"}], [
            obj("Content", [stretch()]),
        ]),
    ])


def catalogue_items():
    items = []
    for series in SERIES:
        stages = []
        for stage in series["stageItemList"]:
            picture = stage["thumbnail"]
            stages.append({"stageId": stage["stageId"], "stageTitleJP": stage["stageTitleJP"],
                           "stageTitleEN": stage["stageTitleEN"], "stageThumbnailS": picture,
                           "stageThumbnailM": picture, "stageThumbnailL": picture, "stageNew": stage["stageNew"]})
        items.append({"seriesId": series["seriesId"], "seriesTitleJP": series["seriesTitleJP"],
                      "seriesTitleEN": series["seriesTitleEN"], "stageItemList": stages})
    return items


def manager():
    return obj("HomeSceneManager", [
        {"type": "SaveDataController"},
        {"type": "HomeSceneManager",
         "SeriesAndStageItemList": catalogue_items(),
         "_saveDataController": "HomeSceneManager",
         "_coinText": "Canvas/Board/Header/Coins/CoinText",
         "_versionText": "Canvas/Board/Header/VersionText",
         "_sortSwitchImage": "Canvas/Board/Tabs/SortSwitch",
         "_seriesSwitchImage": "Canvas/Board/Tabs/SeriesSwitch",
         "_miniGameSwitchImage": "Canvas/Board/Tabs/MiniGameSwitch",
         "_missionUnreadIcon": "Canvas/Board/Header/MissionButton/UnreadIcon",
         "_badgeCollectionUnreadIcon": "Canvas/Board/Header/BadgeCollectionButton/UnreadIcon",
         "OutsideSafeAreaImage": "Canvas/Board/OutsideSafeArea",
         "OutsideImageHeight": 150,
         "MasterScrollerRect": "Canvas/Board/MasterScroller",
         "_masterListView": "Canvas/Board/MasterScroller",
         "_masterCellTemplate": TEMPLATES + "/MasterCellTemplate",
         "_faderImage": "FaderCanvas/Fader",
         "_menuController": panels.MENU,
         "_dialogOkController": "Dialogs/DialogOk"},
    ])


def sound():
    return obj("Sound", [{
        "type": "SoundManager", "bgmAudioSource": "Sound/BGM", "seAudioSource": "Sound/SE",
        "environmentSeAudioSource": "Sound/EnvSE",
        "bgmSoundDatas": [{"bgmName": n, "audioClip": n} for n in MUSIC],
        "seSoundDatas": [{"seName": n, "audioClip": n} for n in EFFECTS]}], [
        obj("BGM", [{"type": "AudioSource", "loop": True}]),
        obj("SE", [{"type": "AudioSource"}]),
        obj("EnvSE", [{"type": "AudioSource", "loop": True}]),
    ])


def scene():
    top = HEADER_H + TABS_H
    board = obj("Board", [rect((0, 0), (0, 0), (0, 0), (0, 0), (BOARD_W, BOARD_H))], [
        obj("Background", [stretch(), image((232 / 255, 238 / 255, 249 / 255, 1))]),
        obj("MasterScroller", [stretch(bottom=0, top=top), image((1, 1, 1, 0), raycast=True),
                               {"type": "RecyclingListView", "content": "Canvas/Board/MasterScroller/Content"}], [
            obj("Content", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 400))]),
        ]),
        # The cells the lists copy; never shown themselves. They live apart
        # from the lists so that their references keep naming their own parts.
        obj("Templates", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 400))], [master_cell(), detail_cell()],
            active=False),
        header(),
        tabs(),
        obj("OutsideSafeArea", [rect((0, 1), (1, 1), (0.5, 0), (0, 0), (0, 150)), image((1, 1, 1, 1))]),
    ], scale=(SCALE, SCALE, 1))
    return {"format": "kestrova-scene", "version": 1, "objects": mission_panels.add_to_home([
        manager(),
        sound(),
        obj("Canvas", [{"type": "Canvas"}], [board]),
        # The menu over the screen (sound, language, coins, missions), then
        # the dialogs it asks with: laid out on the 480 x 800 screen itself.
        panels.menu_canvas(in_stage=False),
        coin_panels.coin_dialogs(in_stage=False),
        panels.dialogs(),
        obj("FaderCanvas", [{"type": "Canvas", "sortingOrder": 100}], [
            obj("Fader", [stretch(), {"type": "CanvasGroup", "alpha": 1}, image((0, 0, 0, 1), raycast=True),
                          {"type": "MotFader", "ShouldBlockRaycasts": True}]),
        ]),
    ])}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "content", "scenes", "HomeScene.scene.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(scene(), f, ensure_ascii=False, indent=1)
        f.write("\n")
    # The menu's pictures (switches, sliders, marks, its close button), packed
    # into the home package "ab_home" with the thumbnails.
    icons = os.path.join(root, "content", "home", "icons")
    os.makedirs(icons, exist_ok=True)
    pictures = {}
    panels.draw_menu_pictures(pictures)
    mission_panels.draw_badge_pictures(pictures)
    for name, picture in sorted(pictures.items()):
        picture.save(os.path.join(icons, name + ".png"))
    print("wrote", os.path.relpath(path, root), "and", os.path.relpath(icons, root))


if __name__ == "__main__":
    main()
