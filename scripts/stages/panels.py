"""Pieces every screen of the game shares, for the scene scripts: the scene
object helpers, the OK and select dialogs, the menu panel with its pictures,
and the small anti-aliased picture drawer those pictures (and a stage's
icons) are made with.

Screen positions are on the 480 x 800 portrait screen, from its centre.
"""
import math
import struct
import zlib


def r3(v):
    return [round(c, 4) + 0.0 for c in v]



def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    t = {}
    if pos is not None:
        t["position"] = r3(pos)
    if rot is not None:
        t["rotation"] = r3(rot)
    if scale is not None:
        t["scale"] = r3(scale)
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o



def rect(pos, size, anchor=None):
    c = {"type": "RectTransform"}
    if anchor:
        c["anchorMin"], c["anchorMax"] = anchor
    c["anchoredPosition"], c["sizeDelta"] = list(pos), list(size)
    return c


def stretch():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def image(color=(1, 1, 1, 1), sprite=None, raycast=True, enabled=True):
    c = {"type": "Image", "color": list(color)}
    if sprite:
        c["sprite"] = sprite
    if not raycast:
        c["raycastTarget"] = False
    if not enabled:
        c["enabled"] = False
    return c


CENTERED = 4  # TextAlignment::MiddleCenter


def ui_text(text, size, color=(1, 1, 1, 1), align=None):
    c = {"type": "Text", "text": text, "fontSize": size, "color": list(color), "raycastTarget": False}
    if align is not None:
        c["alignment"] = align
    return c



def label(text, size):
    return obj("Label", comps=[stretch(), ui_text(text, size, (0.2, 0.14, 0.1, 1), CENTERED)])



def dialogs():
    def panel(name, buttons):
        return [obj("Panel", comps=[rect((0, 0), (420, 300)), image((0.98, 0.96, 0.9, 1))], children=[
            obj("Title", comps=[rect((0, 110), (380, 50)), ui_text("タイトル", 28, (0, 0, 0, 1), CENTERED)]),
            obj("Message", comps=[rect((0, 20), (380, 120)), ui_text("メッセージ", 22, (0, 0, 0, 1))]),
        ] + buttons)]

    def button(name, x, color, mark, active=True):
        return obj(name, active=active, comps=[rect((x, -100), (160, 60)), image(color), {"type": "Button"}],
                   children=[label(mark, 30)])

    return obj("Dialogs", children=[
        obj("DialogOk", comps=[
            {"type": "Canvas", "sortingOrder": 40, "enabled": False},
            {"type": "DialogOkController", "_dialogCanvas": "Dialogs/DialogOk",
             "_headerTitleText": "Dialogs/DialogOk/Panel/Title", "_messageText": "Dialogs/DialogOk/Panel/Message",
             "okButton": "Dialogs/DialogOk/Panel/OkButton"}],
            children=panel("DialogOk", [button("OkButton", 0, (0.3, 0.6, 1, 1), "OK")])),
        obj("DialogSelect", comps=[
            {"type": "Canvas", "sortingOrder": 40, "enabled": False},
            {"type": "DialogSelectController", "_dialogCanvas": "Dialogs/DialogSelect",
             "_headerTitleText": "Dialogs/DialogSelect/Panel/Title",
             "_messageText": "Dialogs/DialogSelect/Panel/Message",
             "cancelButton": "Dialogs/DialogSelect/Panel/CancelButton",
             "appReviewButton": "Dialogs/DialogSelect/Panel/AppReviewButton"}],
            children=panel("DialogSelect", [
                button("OkButton", -100, (0.3, 0.6, 1, 1), "OK", active=False),
                button("CancelButton", 100, (0.7, 0.7, 0.7, 1), "×"),
                button("AppReviewButton", -100, (1, 0.7, 0.2, 1), "★")])),
    ])



MENU = "MenuCanvas"
MENU_SCROLLER = MENU + "/Panel/Body/Scroller"
MENU_TEXT = (0.2, 0.14, 0.1, 1)
MIDDLE_LEFT, MIDDLE_RIGHT = 3, 5  # TextAlignment


def localized(path, jp, en, size, color=MENU_TEXT, align=CENTERED, pos=None, box=None):
    """A text object named after the last part of `path`, in Japanese or English by the settings."""
    name = path.rsplit("/", 1)[1]
    place = stretch() if pos is None else rect(pos, box)
    return obj(name, comps=[place, ui_text(jp, size, color, align),
                            {"type": "LocalizeText", "_text": path, "_textJP": jp, "_textEN": en}])


def menu_button(path, pos, size, action, jp, en, color=(0.95, 0.9, 0.8, 1), marks=()):
    """A panel button bound to a menu operation, with its label (and unread marks)."""
    name = path.rsplit("/", 1)[1]
    binding = [{"type": "MenuButton", "_menuController": MENU, "action": action}] if action else []
    children = [localized(path + "/Label", jp, en, 20)]
    children += [obj(m, comps=[rect((size[0] / 2 - 10, size[1] / 2 - 8), (18, 18)),
                               image(sprite="mark", raycast=False, enabled=False)]) for m in marks]
    return obj(name, comps=[rect(pos, size), image(color)] + binding, children=children)


def post_button(path, pos, size, action, jp, en):
    """A panel button that leads out of the game (store review, report mail,
    the official accounts), handled by the menu's PostController."""
    name = path.rsplit("/", 1)[1]
    return obj(name, comps=[rect(pos, size), image((0.95, 0.9, 0.8, 1)),
                            {"type": "PostButton", "_postController": MENU, "action": action}],
               children=[localized(path + "/Label", jp, en, 20)])


def switch_image(path, on, off):
    return {"type": "SwitchImage", "_image": path, "_spriteOffJP": off, "_spriteOnJP": on,
            "_spriteOffEN": off, "_spriteOnEN": on}


def sound_row(kind, y, jp, en, tint):
    """A sound's label, on/off switch and volume slider (0 to 10 in whole steps)."""
    base = MENU_SCROLLER + "/" + kind
    slider = base + "Slider"
    return [
        localized(base + "Label", jp, en, 22, align=MIDDLE_LEFT, pos=(-120, y), box=(180, 44)),
        obj(kind + "Switch", comps=[rect((150, y), (96, 44)), image(tint, "switch_on"),
                                    switch_image(base + "Switch", "switch_on", "switch_off"),
                                    {"type": "MenuButton", "_menuController": MENU, "action": kind}]),
        obj(kind + "Slider", comps=[
            rect((0, y - 58), (360, 28)), image((0.78, 0.74, 0.68, 1), "fill_off"),
            {"type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": True, "value": 5,
             "fillRect": slider + "/Fill", "handleRect": slider + "/Handle"},
            {"type": "MenuButton", "_menuController": MENU, "action": kind + "SliderDown"}], children=[
            obj("Fill", comps=[{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
                               image(tint, "fill_on", raycast=False), switch_image(slider + "/Fill", "fill_on", "fill_off")]),
            obj("Handle", comps=[{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 1],
                                  "sizeDelta": [40, 12]}, image(tint, "knob", raycast=False)]),
        ]),
    ]


def menu_canvas(tint=(1, 1, 1, 1), tutorial=None, in_stage=True):
    """The menu: sound switches and sliders, the language switch, coins, missions,
    and in a stage the tutorial (the object named `tutorial`), the stage title
    and home. Closed until the header's menu button opens it. `tint` colours the
    switch pictures (a scene without them sees the tint)."""
    s = MENU_SCROLLER
    rows = sound_row("Bgm", 250, "BGM", "Music", tint) + sound_row("Se", 120, "効果音", "Sound effects", tint) + [
        localized(s + "/LanguageLabel", "言語", "Language", 22, align=MIDDLE_LEFT, pos=(-120, -10), box=(180, 44)),
        obj("JapaneseCaption", comps=[rect((55, -10), (80, 40)), ui_text("日本語", 18, MENU_TEXT, MIDDLE_RIGHT)]),
        obj("LanguageSwitch", comps=[rect((135, -10), (76, 38)), image(tint, "lang_jp"),
                                     {"type": "SwitchImage", "_image": s + "/LanguageSwitch",
                                      "_spriteOffJP": "lang_en", "_spriteOnJP": "lang_jp",
                                      "_spriteOffEN": "lang_en", "_spriteOnEN": "lang_jp"},
                                     {"type": "MenuButton", "_menuController": MENU, "action": "SelectLanguage"}]),
        obj("EnglishCaption", comps=[rect((200, -10), (50, 40)), ui_text("EN", 18, MENU_TEXT, MIDDLE_LEFT)]),
        localized(s + "/CoinLabel", "所持コイン", "Coins", 20, align=MIDDLE_LEFT, pos=(-150, -80), box=(120, 50)),
        obj("CoinValue", comps=[rect((-45, -80), (80, 50)), ui_text("0", 24, MENU_TEXT, MIDDLE_RIGHT)]),
        menu_button(s + "/FreeCoinButton", (105, -80), (200, 56), "GetFreeCoin", "無料でコインGET", "Get Free Coin",
                    (1, 0.85, 0.45, 1), marks=["Mark"]),
        menu_button(s + "/MissionButton", (-140, -150) if in_stage else (-105, -150), (134, 56) if in_stage else (200, 56),
                    "Mission", "ミッション", "Missions", marks=["Mark"]),
    ]
    if not in_stage:
        # At home the header shows the balance; the menu does not.
        rows = [r for r in rows if r["name"] not in ("CoinLabel", "CoinValue")]
    if in_stage:
        # Three to a row, so the store review and the defect report mail fit
        # beside the stage's own buttons.
        rows += [
            menu_button(s + "/TutorialButton", (0, -150), (134, 56), "Tutorial", "遊び方", "How to play"),
            post_button(s + "/ReviewButton", (140, -150), (134, 56), "Review", "レビューする", "Review"),
            menu_button(s + "/StageTitleButton", (-140, -220), (134, 56), "StageTitle", "タイトルへ", "Stage title"),
            menu_button(s + "/HomeButton", (0, -220), (134, 56), "Home", "ホームへ", "Home"),
            post_button(s + "/ReportButton", (140, -220), (134, 56), "Report", "お問い合わせ", "Contact us"),
        ]
    else:
        # The home screen has no stage to leave: its free places take the
        # store review and the defect report mail.
        rows += [
            post_button(s + "/ReviewButton", (-105, -220), (200, 56), "Review", "レビューする", "Review"),
            post_button(s + "/ReportButton", (105, -220), (200, 56), "Report", "お問い合わせ", "Contact us"),
        ]
    rows += [
        obj("OfficialText", comps=[rect((-100, -285), (200, 36)), ui_text("公式SNS", 18, MENU_TEXT, CENTERED)]),
        post_button(s + "/TwitterButton", (50, -285), (80, 40), "Twitter", "X", "X"),
        post_button(s + "/LineButton", (150, -285), (100, 40), "Line", "LINE", "LINE"),
    ]
    controller = {"type": "MenuController", "_menuCanvas": MENU, "_headerImage": MENU + "/Panel/Header",
                  "_missionUnreadIconImage1": s + "/MissionButton/Mark"}
    if in_stage:
        controller["_missionUnreadIconImage2"] = "StaticCanvas/MenuButton/MissionMark"
    controller["_getFreeCoinUnreadIconImage1"] = s + "/FreeCoinButton/Mark"
    if in_stage:
        controller["_getFreeCoinUnreadIconImage2"] = "StaticCanvas/MenuButton/FreeCoinMark"
    controller.update({
        "_officialText": s + "/OfficialText", "_bgmSlider": s + "/BgmSlider", "_seSlider": s + "/SeSlider",
        "_bgmSwitchImage": s + "/BgmSwitch", "_bgmFillSwitchImage": s + "/BgmSlider/Fill",
        "_seSwitchImage": s + "/SeSwitch", "_seFillSwitchImage": s + "/SeSlider/Fill",
        "_selectLanguageSwitchImage": s + "/LanguageSwitch", "_myCoinText": s + "/CoinValue",
        # The free-coin offer is the coin dialogs' select dialog (a video button, no review).
        "_dialogSelectController": "CoinDialogs/DialogGetFreeCoin", "_dialogOkController": "Dialogs/DialogOk"})
    if not in_stage:
        del controller["_myCoinText"]
    if tutorial:
        controller["_tutorialController"] = tutorial
    controller["_scrollerRectTransform"] = s
    return obj(MENU, comps=[{"type": "Canvas", "sortingOrder": 35, "enabled": False}, controller,
                            {"type": "PostController"}], children=[
        obj("Backdrop", comps=[stretch(), image((0, 0, 0, 0.55))]),
        obj("Panel", comps=[rect((0, 0), (440, 700)), image((0.97, 0.94, 0.88, 1))], children=[
            obj("Header", comps=[rect((0, 315), (440, 70)), image((0.25, 0.18, 0.12, 1), raycast=False)], children=[
                localized(MENU + "/Panel/Header/Title", "メニュー", "MENU", 28, (1, 0.95, 0.85, 1))]),
            obj("CloseButton", comps=[rect((180, 315), (56, 56)), image(sprite="close"),
                                      {"type": "MenuButton", "_menuController": MENU, "action": "Close"}]),
            obj("Body", comps=[rect((0, -35), (440, 630))], children=[
                # The scene leaves a gap at the top; the menu closes it when it starts.
                obj("Scroller", comps=[{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                        "anchoredPosition": [0, -10], "sizeDelta": [0, -20]}], children=rows)]),
        ]),
    ])


def draw_menu_pictures(pictures):
    """Switch, slider and mark pictures of the menu, drawn for the size they are shown at."""
    def pill(w, h, pad=0.04):
        rx, ry = (h / 2) / w * (1 - 2 * pad), 0.5 - pad
        return union(rectangle(pad + rx, pad, 1 - pad - rx, 1 - pad),
                     ellipse(pad + rx, 0.5, rx, ry), ellipse(1 - pad - rx, 0.5, rx, ry))

    def switch(color, knob_right, w=96, h=44):
        p = Picture()
        p.fill(pill(w, h), color)
        r = 0.36 * h
        cx = 1 - (h / 2) / w if knob_right else (h / 2) / w
        p.fill(ellipse(cx, 0.5, r / w, r / h), (1, 1, 1, 1))
        return p

    pictures["switch_on"] = switch((0.3, 0.72, 0.38, 1), True)
    pictures["switch_off"] = switch((0.62, 0.6, 0.58, 1), False)
    pictures["lang_jp"] = switch((0.3, 0.5, 0.8, 1), False, 76, 38)
    pictures["lang_en"] = switch((0.3, 0.5, 0.8, 1), True, 76, 38)
    for name, color in (("fill_on", (0.95, 0.62, 0.25, 1)), ("fill_off", (0.7, 0.67, 0.63, 1))):
        p = Picture()
        p.fill(rectangle(0, 0.2, 1, 0.8), color)
        pictures[name] = p
    knob = Picture()
    knob.shape(circle(0.5, 0.5, 0.4), (1, 0.98, 0.95, 1), outline=0.04, shade=0.2)
    pictures["knob"] = knob
    mark = Picture()
    mark.fill(circle(0.5, 0.5, 0.46), (0.9, 0.15, 0.1, 1))
    pictures["mark"] = mark
    bars = Picture()
    bars.fill(union(*(rectangle(0.05, y, 0.95, y + 0.16) for y in (0.1, 0.42, 0.74))), (1, 1, 1, 1))
    pictures["menu_bars"] = bars
    close = Picture()
    close.shape(circle(0.5, 0.5, 0.44), (0.25, 0.18, 0.12, 0.85), outline=0.02, shade=0)
    close.fill(union(polygon([(0.3, 0.34), (0.34, 0.3), (0.7, 0.66), (0.66, 0.7)]),
                     polygon([(0.66, 0.3), (0.7, 0.34), (0.34, 0.7), (0.3, 0.66)])), (1, 0.95, 0.85, 1))
    pictures["close"] = close


# ---------------------------------------------------------------- pictures


class Picture:
    """An RGBA picture drawn with anti-aliased shapes (4x4 samples a pixel)."""

    def __init__(self, size=128):
        self.size = size
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]

    def fill(self, inside, color, shade=0.0):
        """inside(x, y) for x, y in 0..1 (y down); shade darkens towards the bottom right."""
        n = self.size
        for j in range(n):
            for i in range(n):
                hits = 0
                for sy in range(4):
                    for sx in range(4):
                        if inside((i + (sx + 0.5) / 4) / n, (j + (sy + 0.5) / 4) / n):
                            hits += 1
                if not hits:
                    continue
                a = hits / 16 * color[3]
                k = 1.0 - shade * ((i + j) / (2 * n) - 0.25)
                src = tuple(min(1.0, c * k) for c in color[:3])
                dr, dg, db, da = self.px[j][i]
                out_a = a + da * (1 - a)
                if out_a <= 0:
                    continue
                mix = [(s * a + d * da * (1 - a)) / out_a for s, d in zip(src, (dr, dg, db))]
                self.px[j][i] = (mix[0], mix[1], mix[2], out_a)

    def shape(self, inside, color, outline=0.03, shade=0.35):
        """A filled shape with a dark outline around it."""
        if outline:
            self.fill(grow(inside, outline), (0.12, 0.08, 0.05, 1))
        self.fill(inside, color, shade)

    def save(self, path):
        n = self.size
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for r, g, b, a in row:
                raw += bytes((round(r * 255), round(g * 255), round(b * 255), round(a * 255)))

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def grow(inside, r):
    offsets = [(math.cos(a) * r, math.sin(a) * r) for a in (k * math.pi / 4 for k in range(8))]
    return lambda x, y: inside(x, y) or any(inside(x + dx, y + dy) for dx, dy in offsets)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def rectangle(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        hit = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)
