"""The mission screen and the badge collection, for the home scene and the
stage scenes: the authored missions and badge rows, the two panels (a
recycling list each, with its cell template), their pictures, and the
wiring into a scene's objects.

Screen positions are on the 480 x 800 portrait screen, from its centre, as
in panels.py.
"""
from panels import (CENTERED, MENU, MIDDLE_LEFT, Picture, circle, image, localized, obj, polygon, rect, ring,
                    stretch, ui_text, union)

MISSION = "MissionCanvas"
BADGES = "BadgeCollectionCanvas"
MISSION_CELL_SIZE = 96
BADGE_CELL_SIZE = 150
INK = (0.2, 0.14, 0.1, 1)

# The stages with missions and badges: (stage id, title JP, title EN, and
# the short names the mission titles use).
STAGES = [
    ("K01_Atelier", "アトリエからの脱出", "Escape from the Atelier", "アトリエ", "the Atelier", "Atelier"),
    ("S02_Puzzles", "パズルの部屋", "The Puzzle Room", "パズルの部屋", "the Puzzle Room", "Puzzle Room"),
]
GOLD, SILVER, BRONZE = "badge003", "badge002", "badge001"
BADGE_KINDS = [(GOLD, "gold", "BADGE_GOLD", "金", "Gold"), (SILVER, "silver", "BADGE_SILVER", "銀", "Silver"),
               (BRONZE, "bronze", "BADGE_BRONZE", "銅", "Bronze")]


def mission(mission_id, jp, en, coins, kind, records=()):
    return {"missionId": mission_id, "missionTitleJP": jp, "missionTitleEN": en, "missionCoin": coins,
            "missionType": kind, "missionRecordIdList": list(records)}


def missions():
    """The authored missions, in display order: the daily login first, then
    each stage's clear, badges and its every-badge mission, then review and
    share. Titles are short enough for one line; the coins follow them."""
    items = [mission("mis_daily_login", "毎日ログイン +1", "Log in today +1", 1, "MISSION_DAILY")]
    for stage_id, _, _, jp, the_en, en in STAGES:
        low = stage_id.lower()
        items += [
            mission("mis_" + low + "_clear", jp + "をクリア +3", "Clear " + the_en + " +3", 3,
                    "MISSION_STAGE_CLEAR", [low + "_clear"]),
            mission("mis_" + low + "_gold", jp + "の金バッジ +3", en + " gold badge +3", 3,
                    "MISSION_GOLD_BADGE", [low + "_" + GOLD]),
            mission("mis_" + low + "_silver", jp + "の銀バッジ +2", en + " silver badge +2", 2,
                    "MISSION_SILVER_BADGE", [low + "_" + SILVER]),
            mission("mis_" + low + "_bronze", jp + "の銅バッジ +1", en + " bronze badge +1", 1,
                    "MISSION_BRONZE_BADGE", [low + "_" + BRONZE]),
            mission("mis_" + low + "_complete", jp + "を完全制覇 +5", "All of " + the_en + " +5", 5,
                    "MISSION_LIMITED", [low + "_clear", low + "_" + GOLD, low + "_" + SILVER, low + "_" + BRONZE]),
        ]
    items += [
        mission("mis_review_app", "アプリをレビュー +3", "Review the app +3", 3, "MISSION_REVIEW"),
        mission("mis_share_app", "アプリをシェア +3", "Share the app +3", 3, "MISSION_SHARE"),
    ]
    return items


def badge_sprite(stage_id, colour):
    return "badge_" + stage_id.lower() + "_" + colour


def badge_rows():
    rows = []
    for stage_id, jp, en, _, _, _ in STAGES:
        row = {"badgeGroupId": stage_id.lower(), "badgeGroupTitleJP": jp, "badgeGroupTitleEN": en}
        for badge_id, colour, kind, kjp, ken in BADGE_KINDS:
            row["badge" + colour.capitalize() + "Item"] = {
                "badgeId": badge_id, "badgeTitleJP": jp + "の" + kjp + "バッジ", "badgeTitleEN": ken + " badge of " + en,
                "badgeType": kind, "badgeSprite": badge_sprite(stage_id, colour)}
        rows.append(row)
    return rows


# ---------------------------------------------------------------- panels

def top_row(height):
    """A list cell: as wide as the list, `height` high, from the top."""
    return {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
            "anchoredPosition": [0, 0], "sizeDelta": [0, height]}


def button(path, pos, size, color, jp, en, active=True, binding=()):
    name = path.rsplit("/", 1)[1]
    return obj(name, active=active, comps=[rect(pos, size), image(color), {"type": "Button"}] + list(binding),
               children=[localized(path + "/Label", jp, en, 18)])


def post_binding(action):
    """The review and share cells lead out of the game through the menu's
    PostController, as the menu's own review button does."""
    return [{"type": "PostButton", "_postController": MENU, "action": action}]


def frame(root, jp, en, sorting):
    """A closed full-screen canvas with a panel, its title and close button."""
    return [
        obj("Backdrop", comps=[stretch(), image((0, 0, 0, 0.55))]),
        obj("Panel", comps=[rect((0, 0), (440, 720)), image((0.97, 0.94, 0.88, 1))], children=[
            obj("Header", comps=[rect((0, 325), (440, 70)), image((0.25, 0.18, 0.12, 1), raycast=False)], children=[
                localized(root + "/Panel/Header/Title", jp, en, 28, (1, 0.95, 0.85, 1))]),
            obj("CloseButton", comps=[rect((180, 325), (56, 56)), image(sprite="close"), {"type": "Button"}]),
        ]),
    ]


def icon(name, color, letter):
    return obj(name, active=False, comps=[rect((0, 0), (56, 56)), image(color, raycast=False)],
               children=[obj("Letter", comps=[stretch(), ui_text(letter, 22, (1, 1, 1, 1), CENTERED)])])


def mission_cell():
    path = MISSION + "/Templates/MissionCellTemplate"
    return obj("MissionCellTemplate", comps=[
        top_row(MISSION_CELL_SIZE), image((1, 1, 1, 0)),
        {"type": "MissionCellView", "MissionTitleText": path + "/Frame/Title", "MissionIcons": path + "/Frame/Icons",
         "MissionDailyIcon": path + "/Frame/Icons/Daily", "MissionLimitedIcon": path + "/Frame/Icons/Limited",
         "MissionClearIcon": path + "/Frame/Icons/Clear", "MissionGoldBadgeIcon": path + "/Frame/Icons/Gold",
         "MissionSilverBadgeIcon": path + "/Frame/Icons/Silver", "MissionBronzeBadgeIcon": path + "/Frame/Icons/Bronze",
         "ShareButtons": path + "/Frame/ShareButtons", "ReviewButton": path + "/Frame/ShareButtons/ReviewButton",
         "ShareButton": path + "/Frame/ShareButtons/ShareButton", "IncompleteButton": path + "/Frame/IncompleteButton",
         "ReceiveButton": path + "/Frame/ReceiveButton", "ReceivedButton": path + "/Frame/ReceivedButton"},
    ], children=[
        obj("Frame", comps=[{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                             "sizeDelta": [-12, -10]}, image((1, 1, 1, 1), raycast=False)], children=[
            obj("Icons", comps=[rect((-170, 0), (56, 56), ([0.5, 0.5], [0.5, 0.5]))], children=[
                icon("Daily", (0.3, 0.6, 0.9, 1), "日"), icon("Limited", (0.6, 0.35, 0.75, 1), "★"),
                icon("Clear", (0.35, 0.65, 0.4, 1), "C"), icon("Gold", (0.95, 0.76, 0.2, 1), "金"),
                icon("Silver", (0.7, 0.72, 0.78, 1), "銀"), icon("Bronze", (0.72, 0.47, 0.27, 1), "銅")]),
            obj("Title", comps=[rect((-15, 0), (250, 80)), ui_text("", 17, INK, MIDDLE_LEFT)]),
            obj("ShareButtons", active=False, comps=[rect((-50, 0), (280, 80))], children=[
                button(path + "/Frame/ShareButtons/ReviewButton", (0, 0), (260, 56), (1, 0.8, 0.4, 1),
                       "アプリをレビュー +3", "Review the app +3", binding=post_binding("Review")),
                button(path + "/Frame/ShareButtons/ShareButton", (0, 0), (260, 56), (0.55, 0.8, 1, 1),
                       "アプリをシェア +3", "Share the app +3", binding=post_binding("Share")),
            ]),
            button(path + "/Frame/IncompleteButton", (160, 0), (100, 56), (0.75, 0.73, 0.7, 1), "未達成", "Not yet"),
            button(path + "/Frame/ReceiveButton", (160, 0), (100, 56), (1, 0.6, 0.2, 1), "受け取る", "Receive",
                   active=False),
            button(path + "/Frame/ReceivedButton", (160, 0), (100, 56), (0.55, 0.52, 0.5, 1), "受取済", "Received",
                   active=False),
        ]),
    ])


def mission_canvas():
    root = MISSION
    children = frame(root, "ミッション", "MISSIONS", 36)
    children[1]["children"] += [
        obj("Scroller", comps=[rect((0, 10), (430, 560)), image((1, 1, 1, 0)),
                               {"type": "RecyclingListView", "content": root + "/Panel/Scroller/Content"}], children=[
            obj("Content", comps=[top_row(MISSION_CELL_SIZE)])]),
        button(root + "/Panel/ReceiveAllButton", (0, -310), (260, 64), (1, 0.6, 0.2, 1), "まとめて受け取る",
               "Receive all"),
    ]
    children.append(obj("Templates", active=False, comps=[top_row(MISSION_CELL_SIZE)], children=[mission_cell()]))
    return obj(root, comps=[
        {"type": "Canvas", "sortingOrder": 36, "enabled": False},
        {"type": "MissionController", "MissionItemList": missions(), "_missionCanvas": root,
         "_dialogOkController": "Dialogs/DialogOk", "_receiveAllButton": root + "/Panel/ReceiveAllButton",
         "_closeButton": root + "/Panel/CloseButton", "_listView": root + "/Panel/Scroller",
         "_cellTemplate": root + "/Templates/MissionCellTemplate", "cellSize": MISSION_CELL_SIZE},
    ], children=children)


def badge_slot(path, x, colour, tint):
    name = colour.capitalize() + "Badge"
    return [
        obj(name + "Slot", comps=[rect((x, -14), (96, 96)), image((0.88, 0.85, 0.8, 1), raycast=False)]),
        obj(name, active=False, comps=[rect((x, -14), (96, 96))], children=[
            obj("Picture", comps=[stretch(), image(tint, raycast=False)]),
            obj("NewIcon", active=False, comps=[rect((34, 40), (52, 24)), image((0.9, 0.15, 0.1, 1), raycast=False)],
                children=[obj("Label", comps=[stretch(), ui_text("NEW", 14, (1, 1, 1, 1), CENTERED)])]),
        ]),
    ]


def badge_cell():
    path = BADGES + "/Templates/BadgeCellTemplate"
    slots = []
    refs = {}
    for x, (_, colour, _, _, _) in zip((-120, 0, 120), BADGE_KINDS):
        slots += badge_slot(path, x, colour, (1, 1, 1, 1))
        cap = colour.capitalize()
        refs[cap + "BadgeObject"] = path + "/Frame/" + cap + "Badge"
        refs[cap + "BadgeImage"] = path + "/Frame/" + cap + "Badge/Picture"
        refs[cap + "BadgeNewIcon"] = path + "/Frame/" + cap + "Badge/NewIcon"
    return obj("BadgeCellTemplate", comps=[
        top_row(BADGE_CELL_SIZE), image((1, 1, 1, 0)),
        dict({"type": "BadgeCollectionCellView", "BadgeGroupTitleText": path + "/Frame/Title"}, **refs),
    ], children=[
        obj("Frame", comps=[{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                             "sizeDelta": [-12, -10]}, image((1, 1, 1, 1), raycast=False)],
            children=[obj("Title", comps=[rect((0, 50), (400, 34)), ui_text("", 20, INK, MIDDLE_LEFT)])] + slots),
    ])


def badge_canvas():
    root = BADGES
    children = frame(root, "バッジコレクション", "BADGE COLLECTION", 37)
    children[1]["children"].append(
        obj("Scroller", comps=[rect((0, -30), (430, 620)), image((1, 1, 1, 0)),
                               {"type": "RecyclingListView", "content": root + "/Panel/Scroller/Content"}], children=[
            obj("Content", comps=[top_row(BADGE_CELL_SIZE)])]))
    children.append(obj("Templates", active=False, comps=[top_row(BADGE_CELL_SIZE)], children=[badge_cell()]))
    return obj(root, comps=[
        {"type": "Canvas", "sortingOrder": 37, "enabled": False},
        {"type": "BadgeCollectionController", "BadgeGroupItemList": badge_rows(), "_badgeCollectionCanvas": root,
         "_closeButton": root + "/Panel/CloseButton", "_listView": root + "/Panel/Scroller",
         "_cellTemplate": root + "/Templates/BadgeCellTemplate", "cellSize": BADGE_CELL_SIZE},
    ], children=children)


# ---------------------------------------------------------------- wiring

def _insert_before_dialogs(objects):
    names = [o["name"] for o in objects]
    at = names.index("Dialogs") if "Dialogs" in names else len(objects)
    objects[at:at] = [mission_canvas(), badge_canvas()]


def _menu_controller(objects):
    for o in objects:
        if o["name"] == "MenuCanvas":
            for c in o["components"]:
                if c["type"] == "MenuController":
                    return c
    return None


def add_to_stage(objects):
    """A stage scene's objects with the two screens; the stage manager and the
    menu open the mission screen."""
    _insert_before_dialogs(objects)
    for o in objects:
        if o["name"] == "StageManager":
            o["components"][0]["_missionController"] = MISSION
    menu = _menu_controller(objects)
    if menu is not None:
        menu["_missionController"] = MISSION
    return objects


def add_to_home(objects):
    """The home scene's objects with the two screens, opened by the header's
    buttons and the menu."""
    _insert_before_dialogs(objects)
    for o in objects:
        if o["name"] == "HomeSceneManager":
            for c in o["components"]:
                if c["type"] == "HomeSceneManager":
                    c["_missionController"] = MISSION
                    c["_badgeCollectionController"] = BADGES
    menu = _menu_controller(objects)
    if menu is not None:
        menu["_missionController"] = MISSION
    return objects


def ghost_badge(path, badge_id):
    """A badge object's BadgeStateManager: pale and see-through once the badge
    was collected on an earlier play."""
    return {"type": "BadgeStateManager", "badgeId": badge_id, "badgeMesh": path, "useGhostMaterial": True,
            "badgeGhostMaterial": {"color": [0.78, 0.84, 0.95, 0.45], "texture": "", "emissionEnabled": True,
                                   "emissionColor": [0.12, 0.14, 0.2, 1]}}


# ---------------------------------------------------------------- pictures

METALS = {"gold": (1, 0.8, 0.2, 1), "silver": (0.82, 0.84, 0.9, 1), "bronze": (0.82, 0.52, 0.28, 1)}
RIBBONS = {"K01_Atelier": (0.75, 0.2, 0.2, 1), "S02_Puzzles": (0.2, 0.45, 0.8, 1)}


def draw_badge_pictures(pictures, stages=None):
    """The badge pictures of the collection: a medal on a ribbon of the
    stage's colour, with the stage's emblem (a brush for the atelier, a
    puzzle piece for the puzzle room)."""
    for stage_id, *_ in STAGES:
        if stages is not None and stage_id not in stages:
            continue
        for colour, metal in METALS.items():
            p = Picture()
            ribbon = RIBBONS.get(stage_id, (0.5, 0.5, 0.5, 1))
            p.shape(union(polygon([(0.28, 0.04), (0.45, 0.04), (0.56, 0.42), (0.4, 0.42)]),
                          polygon([(0.72, 0.04), (0.55, 0.04), (0.44, 0.42), (0.6, 0.42)])), ribbon)
            p.shape(circle(0.5, 0.64, 0.3), metal)
            p.fill(ring(0.5, 0.64, 0.22, 0.245), tuple(c * 0.75 for c in metal[:3]) + (1,))
            dark = tuple(c * 0.55 for c in metal[:3]) + (1,)
            if stage_id.startswith("K01"):
                # A paintbrush across the medal.
                p.fill(polygon([(0.36, 0.8), (0.4, 0.84), (0.62, 0.58), (0.58, 0.54)]), dark)
                p.fill(polygon([(0.58, 0.54), (0.66, 0.46), (0.7, 0.5), (0.62, 0.58)]), (0.3, 0.2, 0.15, 1))
            else:
                # A puzzle piece.
                p.fill(union(polygon([(0.38, 0.54), (0.62, 0.54), (0.62, 0.78), (0.38, 0.78)]),
                             circle(0.5, 0.52, 0.06), circle(0.64, 0.66, 0.06)), dark)
            pictures[badge_sprite(stage_id, colour)] = p
