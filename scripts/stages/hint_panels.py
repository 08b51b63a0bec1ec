"""The hint page of a stage scene, for the stage scripts: the full-screen page
(header, hint and answer tabs, the scrolling column of cells, close) with its
HintController and cell templates, and the stage's hint button in the header.

    objects = with_hints(objects)   # after the menu, before the JSON is written

Screen positions are on the 480 x 800 portrait screen, from its centre.
"""
from panels import image, localized, obj, rect, stretch, ui_text

HINTS = "HintCanvas"
PAGE = HINTS + "/Page"
TABS = PAGE + "/HintButtonArea"
SCROLLER = PAGE + "/Scroller"
TEMPLATES = PAGE + "/Templates"
PAPER = (0.97, 0.94, 0.87, 1)
INK = (0.2, 0.14, 0.1, 1)
TAB = (0.93, 0.86, 0.72, 1)


def top_stretch(height, top=0.0):
    """Full width, `height` high, its top `top` below the parent's top."""
    return {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
            "anchoredPosition": [0, -top], "sizeDelta": [0, height]}


def hint_button(path, action, pos, size, color, children=(), anchor=None):
    name = path.rsplit("/", 1)[1]
    return obj(name, comps=[rect(pos, size, anchor), image(color),
                            {"type": "HintButton", "_hintController": HINTS, "action": action}],
               children=list(children))


def switch_image(path, off, on):
    return {"type": "SwitchImage", "_image": path, "_spriteOffJP": off, "_spriteOnJP": on,
            "_spriteOffEN": off, "_spriteOnEN": on}


def templates():
    """The three cells the list copies (never shown themselves)."""
    text_cell = obj("TextCell", comps=[top_stretch(60), {"type": "HintTextCellView",
                                                         "textBuffer": TEMPLATES + "/TextCell/Text",
                                                         "paddingTop": 10, "paddingBottom": 10}], children=[
        obj("Text", comps=[{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                            "anchoredPosition": [0, 0], "sizeDelta": [-40, -20]},
                           ui_text("", 22, INK)]),
    ])
    # Room pictures are screenshots of the 480 x 800 screen, shown 512 high;
    # the mark sits on the grid of the stage's mark positions, from the
    # picture's centre.
    image_cell = obj("ImageCell", comps=[top_stretch(542), {"type": "HintImageCellView",
                                                            "_image": TEMPLATES + "/ImageCell/Picture",
                                                            "_markImage": TEMPLATES + "/ImageCell/Picture/Mark"}],
                     children=[
        obj("Picture", comps=[rect((0, 0), (307, 512)), image((1, 1, 1, 1), raycast=False)], children=[
            obj("Mark", active=False, comps=[
                rect((0, 0), (96, 96)),
                image((0.9, 0.1, 0.1, 0.9), "mark", raycast=False)]),
        ]),
    ])
    item_cell = obj("ItemImageCell", comps=[top_stretch(362), {"type": "HintItemImageCellView",
                                                               "_image": TEMPLATES + "/ItemImageCell/Picture"}],
                    children=[obj("Picture", comps=[rect((0, 0), (320, 320)), image((1, 1, 1, 1), raycast=False)])])
    return obj("Templates", active=False, comps=[top_stretch(600)], children=[text_cell, image_cell, item_cell])


def hint_canvas():
    tabs = obj("HintButtonArea", comps=[top_stretch(70, 110)], children=[
        hint_button(TABS + "/HintTab", "HintDetail", (-110, 0), (200, 60), TAB,
                    [localized(TABS + "/HintTab/Label", "ヒント", "HINT", 24, INK)], ([0.5, 0.5], [0.5, 0.5])),
        hint_button(TABS + "/AnswerTab", "AnswerDetail", (110, 0), (200, 60), TAB, [
            obj("Lock", comps=[rect((-80, 0), (28, 28)), image((0.6, 0.5, 0.4, 1), "fill_off", raycast=False),
                               switch_image(TABS + "/AnswerTab/Lock", "fill_off", "fill_on")]),
            localized(TABS + "/AnswerTab/Label", "答え", "ANSWER", 24, INK)], ([0.5, 0.5], [0.5, 0.5])),
    ])
    page = obj("Page", comps=[stretch(), image(PAPER)], children=[
        obj("Header", comps=[top_stretch(100), image((0.35, 0.25, 0.17, 1), "fill_off", raycast=False),
                             switch_image(PAGE + "/Header", "fill_off", "fill_on")], children=[
            localized(PAGE + "/Header/Title", "ヒント", "HINT", 32, (1, 0.96, 0.88, 1)),
        ]),
        tabs,
        # The list under the tabs; without tabs its top moves up to -148.
        obj("Scroller", comps=[
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, -35],
             "sizeDelta": [-40, -330]},
            image((1, 1, 1, 0), raycast=True),
            {"type": "RecyclingListView", "content": SCROLLER + "/Content", "spacing": 6, "padding": 10}], children=[
            obj("Content", comps=[top_stretch(400)]),
        ]),
        templates(),
        hint_button(PAGE + "/CloseButton", "Close", (0, 50), (200, 60), (0.35, 0.25, 0.17, 1),
                    [localized(PAGE + "/CloseButton/Label", "閉じる", "CLOSE", 24, (1, 0.96, 0.88, 1))],
                    ([0.5, 0], [0.5, 0])),
    ])
    return obj(HINTS, comps=[
        {"type": "Canvas", "sortingOrder": 30, "enabled": False},
        {"type": "HintController", "_hintCanvas": HINTS, "_dialogOkController": "Dialogs/DialogOk",
         "_dialogUnlockHintController": "CoinDialogs/DialogUnlockHint",
         "_dialogCoinShortageController": "CoinDialogs/DialogCoinShortage",
         "HintButtonArea": TABS, "HintHeaderImage": PAGE + "/Header",
         "AnswerDetailButtonImage": TABS + "/AnswerTab/Lock", "scroller": SCROLLER,
         "_scrollerRectTransform": SCROLLER, "_cellViewPrefabText": TEMPLATES + "/TextCell",
         "_cellViewPrefabImage": TEMPLATES + "/ImageCell", "_cellViewPrefabItemImage": TEMPLATES + "/ItemImageCell"},
    ], children=[page])


def header_hint_button():
    """The stage's hint button at the top left of its header."""
    return hint_button("StaticCanvas/HintButton", "PinpointHint", (36, -36), (56, 56), (0.25, 0.18, 0.12, 0.85), [
        obj("Bulb", comps=[rect((0, 0), (36, 36)), image((1, 0.92, 0.55, 1), "hint", raycast=False)])],
        ([0, 1], [0, 1]))


def with_hints(objects):
    """Adds the hint page to a stage scene's objects: its button in the static
    canvas, the page before the dialogs, and the stage manager's reference."""
    by_name = {o["name"]: o for o in objects}
    by_name["StaticCanvas"]["children"].append(header_hint_button())
    objects.insert(objects.index(by_name["Dialogs"]), hint_canvas())
    by_name["StageManager"]["components"][0]["_hintController"] = HINTS
    return objects
