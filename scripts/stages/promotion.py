"""The promotional panel of a stage scene: the game's name over the room and
the share line under it, in the settings' language. It stays hidden in play;
the build shows it (the walkthrough's `show`) to draw the share picture
"Promotion/share01.png" (see content/promotion/share.walk)."""
from panels import CENTERED, image, obj, rect, stretch, ui_text

PROMOTION = "PromotionCanvas"
NAME_JP, NAME_EN = "脱出ゲーム ケストローヴァ -Kestrova-", "Kestrova: Escape Room Game"
LINE_JP, LINE_EN = "ステージ更新型！脱出ゲーム ケストローヴァ", "Can you escape from every situation?"


def _label(name, jp, en, size, color, pos, box):
    return obj(name, comps=[rect(pos, box), ui_text(en, size, color, CENTERED),
                            {"type": "LocalizeText", "_text": f"{PROMOTION}/{name}", "_textJP": jp, "_textEN": en}])


def promotion_canvas():
    """Above everything but the fader; bands cover the stage's header and
    item list, so the picture shows the room and the game's name only."""
    band = (0.12, 0.08, 0.05, 0.92)
    return obj(PROMOTION, comps=[{"type": "Canvas", "sortingOrder": 90, "enabled": False}], children=[
        obj("TopBand", comps=[rect((0, -75), (0, 150), ([0, 1], [1, 1])), image(band, raycast=False)]),
        obj("BottomBand", comps=[rect((0, 70), (0, 140), ([0, 0], [1, 0])), image(band, raycast=False)]),
        _label("Name", NAME_JP, NAME_EN, 30, (1, 0.92, 0.7, 1), (0, 335), (460, 90)),
        _label("Line", LINE_JP, LINE_EN, 22, (0.95, 0.9, 0.82, 1), (0, -340), (460, 60)),
    ])
