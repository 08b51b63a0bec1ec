"""The memo pad of a stage scene, for the scene scripts: the memo button in
the stage's header, the memo screen (five pages to draw on, the pens, the
eraser, the thickness slider, undo, redo, clear and close) and its pictures.

Screen positions are on the 480 x 800 portrait screen, from its centre.
"""
from panels import CENTERED, Picture, circle, image, minus, obj, polygon, rect, rectangle, ring, stretch, ui_text, union

MEMO = "MemoCanvas"
PANEL = MEMO + "/Panel"
BOARD = PANEL + "/Board"
INK = (0.2, 0.14, 0.1, 1)
PAGES = 5
COLOURS = [("Black", (0, 0, 0, 1)), ("Red", (1, 0, 0, 1)), ("Blue", (0, 0, 1, 1)),
           ("Yellow", (1, 0.92156863, 0.015686275, 1))]
# Where the tools sit (x, y) and their size.
COLOUR_X = [-180, -120, -60, 0]
ERASER_X = 60
TOOL_Y = -245
EDIT_Y = -315
TOOL = 50


def memo_button(path="StaticCanvas/MemoButton"):
    """The stage's memo button at the top left of the screen."""
    name = path.rsplit("/", 1)[1]
    return obj(name, comps=[rect((100, -36), (56, 56), ([0, 1], [0, 1])), image((0.25, 0.18, 0.12, 0.85)),
                            {"type": "MemoButton", "_memoController": MEMO, "action": "Memo"}], children=[
        obj("Icon", comps=[rect((0, 0), (36, 36)), image(sprite="memo_icon", raycast=False)])])


def _button(name, pos, size, sprite, comps=(), color=(1, 1, 1, 1), caption=None):
    """A tool button; with `caption` a worded one in flat colours, for a
    scene without the memo's pictures."""
    children = None
    if caption:
        sprite, color = None, (0.85, 0.8, 0.72, 1) if color == (1, 1, 1, 1) else color
        children = [obj("Label", comps=[stretch(), ui_text(caption, 14, INK, CENTERED)])]
    return obj(name, comps=[rect(pos, size), image(color, sprite), {"type": "Button"}] + list(comps),
               children=children)


def _page_tools(page):
    """The DrawingManager of page `page` (1 to 5): the shared tools and its own area."""
    tools = {f"PageButton{i}": f"{PANEL}/Pages/Page{i}" for i in range(1, PAGES + 1)}
    tools.update({
        "drawingArea": f"{BOARD}/Area{page}", "thicknessSlider": f"{PANEL}/Thickness",
        "undoButton": f"{PANEL}/Undo", "redoButton": f"{PANEL}/Redo", "eraserButton": f"{PANEL}/Eraser",
        "clearButton": f"{PANEL}/Clear", "closeButton": f"{PANEL}/CloseButton"})
    for colour, _ in COLOURS:
        tools[colour.lower() + "Button"] = f"{PANEL}/{colour}"
        tools[colour.lower() + "SelectedImage"] = f"{PANEL}/{colour}Selected"
    tools["eraserSelectedImage"] = f"{PANEL}/EraserSelected"
    return {"type": "DrawingManager", "enabled": False, **tools}


def memo_canvas(dialog_refs=None, plain=False):
    """The memo screen, hidden until the memo button opens it. `dialog_refs`
    names the unlock and coin-shortage dialogs when the scene has them;
    `plain` words the tools for a scene without the memo's pictures."""
    word = (lambda text: text) if plain else (lambda text: None)
    controller = {"type": "MemoController", "_memoCanvas": MEMO, "_headerText": PANEL + "/Header/Title",
                  "_dialogOkController": "Dialogs/DialogOk", **(dialog_refs or {})}
    for i in range(1, PAGES + 1):
        controller[f"SelectPageButtonImage{i}"] = f"{PANEL}/Pages/Page{i}"
        controller[f"_drawingManager{i}"] = f"{BOARD}/Area{i}"
        controller[f"_drawingArea{i}"] = f"{BOARD}/Area{i}"

    pages = []
    for i in range(1, PAGES + 1):
        x = -176 + 88 * (i - 1)
        pages.append(obj(f"Page{i}", comps=[
            rect((x, 0), (80, 50)), image(sprite="memo_page_on" if i == 1 else "memo_page_off"), {"type": "Button"},
            {"type": "MemoButton", "_memoController": MEMO, "action": "Page", "pageIndex": i - 1},
            {"type": "SelectImage", "_image": f"{PANEL}/Pages/Page{i}", "_sprite1": "memo_page_off",
             "_sprite2": "memo_page_on"}], children=[
            obj("Label", comps=[stretch(), ui_text(str(i), 26, INK, CENTERED)])]))

    areas = [obj(f"Area{i}", comps=[stretch(), {"type": "RawImage", "enabled": False}, _page_tools(i)])
             for i in range(1, PAGES + 1)]

    tools = []
    for (colour, tint), x in zip(COLOURS, COLOUR_X):
        tools.append(obj(f"{colour}Selected", active=colour == "Black",
                         comps=[rect((x, TOOL_Y), (TOOL + 12, TOOL + 12)), image(sprite="memo_ring", raycast=False)]))
        tools.append(_button(colour, (x, TOOL_Y), (TOOL, TOOL), "memo_pen", color=tint))
    tools.append(obj("EraserSelected", active=False,
                     comps=[rect((ERASER_X, TOOL_Y), (TOOL + 12, TOOL + 12)), image(sprite="memo_ring", raycast=False)]))
    tools.append(_button("Eraser", (ERASER_X, TOOL_Y), (TOOL, TOOL), "memo_eraser", caption=word("ERASE")))
    slider = PANEL + "/Thickness"
    tools += [
        obj("ThicknessLabel", comps=[rect((-105, EDIT_Y + 26), (200, 24)), ui_text("5", 16, INK, CENTERED)],
            active=False),
        obj("Thickness", comps=[
            rect((-105, EDIT_Y), (210, 30)), image((0.78, 0.74, 0.68, 1), "fill_off"),
            {"type": "Slider", "minValue": 1, "maxValue": 20, "wholeNumbers": True, "value": 5,
             "fillRect": slider + "/Fill", "handleRect": slider + "/Handle"}], children=[
            obj("Fill", comps=[{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.2, 1], "sizeDelta": [0, 0]},
                               image((0.3, 0.25, 0.2, 1), "fill_on", raycast=False)]),
            obj("Handle", comps=[{"type": "RectTransform", "anchorMin": [0.2, 0], "anchorMax": [0.2, 1],
                                  "sizeDelta": [34, 10]}, image(sprite="knob", raycast=False)]),
        ]),
        _button("Undo", (55, EDIT_Y), (TOOL, TOOL), "memo_undo", caption=word("UNDO")),
        _button("Redo", (120, EDIT_Y), (TOOL, TOOL), "memo_redo", caption=word("REDO")),
        _button("Clear", (185, EDIT_Y), (TOOL, TOOL), "memo_clear", caption=word("CLEAR")),
    ]
    return obj(MEMO, comps=[{"type": "Canvas", "sortingOrder": 30, "enabled": False}, controller], children=[
        obj("Backdrop", comps=[stretch(), image((0, 0, 0, 0.6))]),
        obj("Panel", comps=[rect((0, 0), (460, 760)), image((0.97, 0.94, 0.88, 1))], children=[
            obj("Header", comps=[rect((0, 345), (460, 70)), image((0.25, 0.18, 0.12, 1), raycast=False)], children=[
                obj("Title", comps=[rect((0, 0), (300, 60)), ui_text("メモ", 30, (1, 0.95, 0.85, 1), CENTERED)])]),
            _button("CloseButton", (195, 345), (56, 56), "close", caption=word("CLOSE"),
                    comps=[{"type": "MemoButton", "_memoController": MEMO, "action": "Close"}]),
            obj("Pages", comps=[rect((0, 270), (440, 56))], children=pages),
            obj("Board", comps=[rect((0, 20), (430, 430)), image(sprite="memo_paper")], children=areas),
        ] + tools),
    ])


def with_memo(objects):
    """Adds the memo to a stage scene's objects: its button in the static
    canvas, the screen before the dialogs, the stage manager's reference;
    the coin dialogs are wired when the scene has them."""
    by_name = {o["name"]: o for o in objects}
    by_name["StaticCanvas"]["children"].append(memo_button())
    refs = {}
    if "CoinDialogs" in by_name:
        refs = {"_dialogUnlockMemoController": "CoinDialogs/DialogUnlockMemo",
                "_dialogCoinShortageController": "CoinDialogs/DialogCoinShortage"}
    objects.insert(objects.index(by_name["Dialogs"]), memo_canvas(refs))
    by_name["StageManager"]["components"][0]["_memoController"] = MEMO
    return objects


def draw_memo_pictures(pictures):
    """The memo's button, page tabs, tools and paper."""
    ink = (0.25, 0.18, 0.12, 1)
    cream = (1, 0.95, 0.85, 1)

    p = Picture()
    p.shape(polygon([(0.26, 0.16), (0.74, 0.16), (0.74, 0.84), (0.26, 0.84)]), cream, outline=0.03, shade=0.1)
    p.fill(union(*(rectangle(0.34, y, 0.66, y + 0.04) for y in (0.32, 0.46, 0.6))), (0.55, 0.45, 0.35, 1))
    p.fill(polygon([(0.6, 0.78), (0.86, 0.36), (0.92, 0.4), (0.66, 0.82)]), (0.9, 0.6, 0.2, 1))
    pictures["memo_icon"] = p

    for name, color in (("memo_page_on", (1, 0.86, 0.55, 1)), ("memo_page_off", (0.85, 0.8, 0.72, 1))):
        p = Picture()
        p.shape(rectangle(0.06, 0.14, 0.94, 0.86), color, outline=0.03, shade=0.15)
        pictures[name] = p

    p = Picture()
    p.fill(circle(0.5, 0.5, 0.42), (1, 1, 1, 1))
    p.fill(circle(0.5, 0.5, 0.3), (0.2, 0.2, 0.2, 0.25))
    pictures["memo_pen"] = p

    p = Picture()
    p.fill(minus(circle(0.5, 0.5, 0.48), circle(0.5, 0.5, 0.4)), (1, 0.6, 0.1, 1))
    pictures["memo_ring"] = p

    p = Picture()
    p.shape(polygon([(0.18, 0.58), (0.5, 0.26), (0.82, 0.58), (0.5, 0.9)]), (0.95, 0.6, 0.65, 1), outline=0.03)
    p.shape(polygon([(0.18, 0.58), (0.34, 0.42), (0.66, 0.74), (0.5, 0.9)]), (0.6, 0.7, 0.95, 1), outline=0.02)
    pictures["memo_eraser"] = p

    def edit_button(mark):
        p = Picture()
        p.shape(circle(0.5, 0.5, 0.44), ink, outline=0.02, shade=0)
        p.fill(mark, cream)
        return p

    arc = minus(ring(0.5, 0.55, 0.16, 0.25), rectangle(0.0, 0.55, 1.0, 1.0))
    pictures["memo_undo"] = edit_button(union(arc, polygon([(0.18, 0.55), (0.34, 0.36), (0.42, 0.55)])))
    pictures["memo_redo"] = edit_button(union(arc, polygon([(0.82, 0.55), (0.66, 0.36), (0.58, 0.55)])))
    pictures["memo_clear"] = edit_button(union(rectangle(0.34, 0.36, 0.66, 0.74), rectangle(0.28, 0.3, 0.72, 0.34),
                                               rectangle(0.44, 0.24, 0.56, 0.3)))

    p = Picture(256)
    p.fill(rectangle(0.0, 0.0, 1.0, 1.0), (1, 0.99, 0.95, 1))
    p.fill(union(*(rectangle(0.04, y, 0.96, y + 0.004) for y in [0.1 + 0.08 * k for k in range(11)])),
           (0.75, 0.82, 0.92, 1))
    pictures["memo_paper"] = p
