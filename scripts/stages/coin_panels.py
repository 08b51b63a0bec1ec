"""The coin dialogs every scene with coins shares, for the scene scripts: the
hint (and answer) unlock, the memo unlock, the automatic answer, the coin
shortage notice, and the free-coin offer the menu opens (a select dialog
with a video button). All live under one root object, "CoinDialogs", above
the menu and below the OK dialog (which tells a failed video over them).

Screen positions are on the 480 x 800 portrait screen, from its centre.
"""
from panels import CENTERED, image, localized, obj, rect, stretch, ui_text

ROOT = "CoinDialogs"
UNLOCK_HINT = ROOT + "/DialogUnlockHint"
UNLOCK_MEMO = ROOT + "/DialogUnlockMemo"
AUTO_ANSWER = ROOT + "/DialogAutoAnswer"
COIN_SHORTAGE = ROOT + "/DialogCoinShortage"
FREE_COIN = ROOT + "/DialogGetFreeCoin"

INK = (0.15, 0.1, 0.08, 1)
VIDEO = (0.45, 0.75, 0.45, 1)
COIN = (1, 0.82, 0.35, 1)
CANCEL = (0.78, 0.76, 0.72, 1)


def text(name, pos, box, placeholder, size, color=INK):
    return obj(name, comps=[rect(pos, box), ui_text(placeholder, size, color, CENTERED)])


def button(path, pos, box, color, jp=None, en=None, price=None):
    """A pressable button at `pos`; its label is localized, or (with `price`)
    the dialog's price text the code fills in."""
    name = path.rsplit("/", 1)[1]
    if price:
        label = text(price, (0, 0), box, "", 22)
        label["components"][0] = stretch()
    else:
        label = localized(path + "/Label", jp, en, 22, INK)
    return obj(name, comps=[rect(pos, box), image(color), {"type": "Button"}], children=[label])


def dialog(path, controller, height, children):
    """A hidden dialog: a shade over the screen, the panel and its title and message."""
    name = path.rsplit("/", 1)[1]
    panel = path + "/Panel"
    top = height / 2
    controller = dict({"type": controller["type"], "_dialogCanvas": path, "_headerTitleText": panel + "/Title",
                       "_messageText": panel + "/Message"}, **{k: v for k, v in controller.items() if k != "type"})
    return obj(name, comps=[{"type": "Canvas", "sortingOrder": 38, "enabled": False}, controller], children=[
        obj("Shade", comps=[stretch(), image((0, 0, 0, 0.45))]),
        obj("Panel", comps=[rect((0, 0), (440, height)), image((0.98, 0.96, 0.9, 1))], children=[
            text("Title", (0, top - 35), (400, 44), "タイトル", 28),
            text("Message", (0, top - 110), (410, 96), "メッセージ", 20),
        ] + children),
    ])


def coin_line(panel, y):
    return text("MyCoin", (0, y), (300, 34), "0", 22, (0.55, 0.35, 0.05, 1))


def video_and_coin_dialog(path, kind, height=360):
    """The memo and automatic-answer dialogs: the balance, a video and a coin button, cancel."""
    panel = path + "/Panel"
    top = height / 2
    return dialog(path, {"type": kind, "_myCoinText": panel + "/MyCoin", "_unlockCoinText": panel + "/CoinButton/Price",
                         "movieAdsButton": panel + "/MovieAdsButton", "unlockWithCoinsButton": panel + "/CoinButton",
                         "cancelButton": panel + "/CancelButton"}, height, [
        coin_line(panel, top - 180),
        button(panel + "/MovieAdsButton", (-105, top - 245), (190, 64), VIDEO, "動画を見る", "Watch video"),
        button(panel + "/CoinButton", (105, top - 245), (190, 64), COIN, price="Price"),
        button(panel + "/CancelButton", (0, top - 320), (160, 48), CANCEL, "閉じる", "Close"),
    ])


def unlock_hint_dialog():
    path = UNLOCK_HINT
    panel = path + "/Panel"
    height = 480
    top = height / 2
    return dialog(path, {"type": "DialogUnlockHintController", "_myCoinText": panel + "/MyCoin",
                         "_unlockCoinText": panel + "/CoinButton/Price",
                         "_unlockAllHintsCoinText": panel + "/UnlockAllButton/Price",
                         "_unlockAllHintsCoinRemarksText": panel + "/UnlockAllRemarks",
                         "_unlockAllHintsCoinButton": panel + "/UnlockAllButton",
                         "movieAdsButton": panel + "/MovieAdsButton", "unlockWithCoinsButton": panel + "/CoinButton",
                         "unlockAllWithCoinsButton": panel + "/UnlockAllButton",
                         "cancelButton": panel + "/CancelButton"}, height, [
        coin_line(panel, top - 180),
        button(panel + "/MovieAdsButton", (-105, top - 245), (190, 64), VIDEO, "動画を見る", "Watch video"),
        button(panel + "/CoinButton", (105, top - 245), (190, 64), COIN, price="Price"),
        button(panel + "/UnlockAllButton", (0, top - 320), (300, 56), COIN, price="Price"),
        text("UnlockAllRemarks", (0, top - 368), (410, 30), "", 16),
        button(panel + "/CancelButton", (0, top - 430), (160, 48), CANCEL, "閉じる", "Close"),
    ])


def coin_shortage_dialog():
    path = COIN_SHORTAGE
    panel = path + "/Panel"
    height = 340
    top = height / 2
    return dialog(path, {"type": "DialogCoinShortageController", "_myCoinText": panel + "/MyCoin",
                         "movieAdsButton": panel + "/MovieAdsButton", "cancelButton": panel + "/CancelButton"}, height, [
        coin_line(panel, top - 180),
        button(panel + "/MovieAdsButton", (0, top - 240), (240, 60), VIDEO, "動画を見る", "Watch video"),
        button(panel + "/CancelButton", (0, top - 305), (160, 48), CANCEL, "閉じる", "Close"),
    ])


def free_coin_dialog():
    """The menu's free-coin offer: a select dialog whose buttons are the video and cancel."""
    path = FREE_COIN
    panel = path + "/Panel"
    height = 320
    top = height / 2
    return dialog(path, {"type": "DialogSelectController", "movieAdsButton": panel + "/MovieAdsButton",
                         "cancelButton": panel + "/CancelButton"}, height, [
        button(panel + "/MovieAdsButton", (-105, top - 250), (190, 64), VIDEO, "動画を見る", "Watch video"),
        button(panel + "/CancelButton", (105, top - 250), (190, 64), CANCEL, "閉じる", "Close"),
    ])


def coin_dialogs(in_stage=True):
    """Every coin dialog of a scene: in a stage all five, on the home screen only the free-coin offer."""
    children = [free_coin_dialog()]
    if in_stage:
        children = [unlock_hint_dialog(), video_and_coin_dialog(UNLOCK_MEMO, "DialogUnlockMemoController"),
                    video_and_coin_dialog(AUTO_ANSWER, "DialogAutoAnswerController"),
                    coin_shortage_dialog()] + children
    return obj(ROOT, children=children)


# What a stage manager needs to reach them.
STAGE_MANAGER_REFS = {"_dialogAutoAnswerController": AUTO_ANSWER, "_dialogCoinShortageController": COIN_SHORTAGE}
