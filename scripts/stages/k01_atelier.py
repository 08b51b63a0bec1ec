#!/usr/bin/env python3
"""Writes the atelier stage, K01_Atelier: a painter's locked studio.

Outputs (all committed; run this again after editing it):
  content/scenes/K01_Atelier.scene.json           the stage scene
  content/package-src/K01_Atelier/icons/*.png     item, badge and button pictures
  content/package-src/K01_Atelier/generated.txt   generated textures and icons packed with them

The room is one box seen from four places, one per wall. Every wall is built
in its own frame: x to the right and y up as the player sees it, the wall
surface at z = 0 and the room in front of it at negative z. The touch areas
are the screen rectangles of the 3D parts they stand for, projected through
the camera of the view they belong to, so moving a part moves its area too.

usage: scripts/stages/k01_atelier.py [--check | --scene-only]
  --check       write nothing, only report touch areas and puzzle parts the
                interface would cover
  --scene-only  write the scene and generated.txt but not the pictures (faster)
"""
import json
import math
import os
import struct
import sys
import zlib

import mission_panels
from memo_panels import draw_memo_pictures, with_memo
from coin_panels import STAGE_MANAGER_REFS, coin_dialogs
from panels import (CENTERED, MENU, Picture, circle, dialogs, draw_menu_pictures, image, label, menu_canvas, minus,
                    obj, polygon, r3, rect, rectangle, ring, stretch, ui_text, union)
from hint_panels import with_hints
from promotion import promotion_canvas

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
STAGE = "K01_Atelier"
SCENE_PATH = os.path.join(ROOT, "content", "scenes", STAGE + ".scene.json")
PACKAGE_DIR = os.path.join(ROOT, "content", "package-src", STAGE)

SCREEN_W, SCREEN_H = 480, 800
FOV = 60.0
ASPECT = SCREEN_W / SCREEN_H
HALF_ROOM = 2.0          # the room is 4 m square
ROOM_HEIGHT = 3.0
DOOR_CODE = [3, 8, 5, 2]
WARNINGS = []

# ---------------------------------------------------------------- maths


def rotate(v, euler):
    """Unity order: Z, then X, then Y (degrees)."""
    x, y, z = v
    rx, ry, rz = (math.radians(a) for a in euler)
    c, s = math.cos(rz), math.sin(rz)
    x, y = x * c - y * s, x * s + y * c
    c, s = math.cos(rx), math.sin(rx)
    y, z = y * c - z * s, y * s + z * c
    c, s = math.cos(ry), math.sin(ry)
    x, z = x * c + z * s, -x * s + z * c
    return (x, y, z)


def add(a, b):
    return tuple(p + q for p, q in zip(a, b))





class View:
    """A camera pose in a wall's frame (or the item stage's), for projecting parts."""

    def __init__(self, position, pitch=0.0, aspect=ASPECT, rect=None):
        self.position = position
        self.pitch = pitch
        self.aspect = aspect
        # The rectangle of the canvas the picture fills (centre, size).
        self.rect = rect or ((0.0, 0.0), (SCREEN_W, SCREEN_H))

    def project(self, p):
        d = tuple(a - b for a, b in zip(p, self.position))
        c, s = math.cos(math.radians(self.pitch)), math.sin(math.radians(self.pitch))
        x, y, z = d[0], d[1] * c + d[2] * s, -d[1] * s + d[2] * c
        if z <= 0.01:
            raise ValueError(f"point {p} is behind the camera at {self.position}")
        t = math.tan(math.radians(FOV / 2))
        (cx, cy), (w, h) = self.rect
        return (cx + x / (z * t * self.aspect) * w / 2, cy + y / (z * t) * h / 2)

    def rect_of(self, center, size, pose=None, pad=6):
        """Screen rectangle (anchoredPosition, sizeDelta) of a box."""
        xs, ys = [], []
        for i in range(8):
            corner = tuple(center[k] + size[k] * (0.5 if (i >> k) & 1 else -0.5) for k in range(3))
            if pose:
                corner = add(rotate(corner, pose[1]), pose[0])
            sx, sy = self.project(corner)
            xs.append(sx)
            ys.append(sy)
        x0, x1, y0, y1 = min(xs) - pad, max(xs) + pad, min(ys) - pad, max(ys) + pad
        return [round((x0 + x1) / 2), round((y0 + y1) / 2)], [round(x1 - x0), round(y1 - y0)]


# ---------------------------------------------------------------- scene building


def material(color, texture=None, emission=None):
    m = {"color": list(color)}
    if texture:
        m["texture"] = texture
    if emission:
        m["emissionEnabled"] = True
        m["emissionColor"] = list(emission)
    return m


def box(name, pos, size, color, texture=None, rot=None, emission=None, children=None, active=True, mesh=0,
        extra=None):
    comps = [{"type": "MeshRenderer", "mesh": mesh, "material": material(color, texture, emission)}]
    comps += extra or []
    return obj(name, pos, rot, size, comps, children, active)


def quad(name, pos, size, color, texture=None, rot=None, emission=None, active=True):
    return box(name, pos, (size[0], size[1], 1), color, texture, rot, emission, active=active, mesh=2)


def text3d(name, pos, text, size, color=(0.1, 0.08, 0.06, 1), rot=None, active=True):
    return obj(name, pos, rot, None, [{"type": "TextMesh", "text": text, "color": list(color), "characterSize": size}],
               active=active)


def cond(*pairs):
    """One group of conditions that must all hold: cond(("ke_x", True), ...)."""
    return {"andOrLockRestrictEnableListItem": [{"andOrLockRestrictId": i, "isExecuted": e} for i, e in pairs]}


def restricted(entry, *groups):
    entry["useAndOrLockRestrictEnableList"] = True
    entry["andOrLockRestrictEnableList"] = list(groups)
    return entry


def refresh(entry):
    entry["useImmediatelyRefreshObjectState"] = True
    entry["objectStateManager"] = "StateRefresher"
    return entry


def post(entry, message):
    entry["usePostEventMessage"] = True
    entry["postEventMessageId"] = message
    return entry


def needs(entry, item, remove=True):
    entry["useRequiredItem"] = True
    entry["requiredItemList"] = [{"itemId": item, "useItemRemove": remove}]
    return entry


def animated(entry, path):
    entry["useEventAnimator"] = True
    entry["eventAnimator"] = path
    return entry


def area(name, placement, entries, on_item=False, gimmick=None):
    pos, size = placement
    touch = {"type": "TouchEvent", "EventItemList": entries}
    if on_item:
        touch["IsOnItem"] = True
    if gimmick:
        touch["LinkedGimmickManager"] = gimmick
    return obj(name, comps=[rect(pos, size), {"type": "TouchAreaImage", "sprite": "frame_event"}, touch])


# Interface rectangles that lie over the views (centre, size) and catch taps.
MOVE_LEFT = ((-200, 0), (90, 90))
MOVE_RIGHT = ((200, 0), (90, 90))
MOVE_BACK = ((0, -262), (90, 90))
ITEM_STRIP = ((0, -350), (480, 100))
GIMMICK_BUTTONS = ((0, -262), (420, 70))
POPUP_CLOSE = ((190, 330), (70, 70))


def inside(point, r):
    (cx, cy), (w, h) = r
    return abs(point[0] - cx) <= w / 2 and abs(point[1] - cy) <= h / 2


def check_clear(what, point, blockers):
    for name, r in blockers:
        if inside(point, r):
            WARNINGS.append(f"{what}: its centre {tuple(round(c) for c in point)} is under {name}")
    if not (-SCREEN_W / 2 < point[0] < SCREEN_W / 2 and -SCREEN_H / 2 < point[1] < SCREEN_H / 2):
        WARNINGS.append(f"{what}: off screen at {point}")


ROOM_BLOCKERS = [("the left button", MOVE_LEFT), ("the right button", MOVE_RIGHT), ("the item list", ITEM_STRIP)]
CLOSEUP_BLOCKERS = [("the back button", MOVE_BACK), ("the item list", ITEM_STRIP)]
PUZZLE_BLOCKERS = CLOSEUP_BLOCKERS + [("the puzzle buttons", GIMMICK_BUTTONS)]


def placed(view, center, size, blockers, name, pose=None, pad=6):
    placement = view.rect_of(center, size, pose, pad)
    check_clear(name, placement[0], blockers)
    return placement


def check_element(view, name, center, blockers, pose=None):
    p = add(rotate(center, pose[1]), pose[0]) if pose else center
    check_clear(name, view.project(p), blockers)


# ---------------------------------------------------------------- colours

WALL = (0.86, 0.80, 0.70, 1)
WOOD = (0.62, 0.42, 0.26, 1)
DARK_WOOD = (0.38, 0.24, 0.15, 1)
BRASS = (0.85, 0.66, 0.28, 1)
PAPER = (0.96, 0.94, 0.86, 1)
INK = (0.12, 0.1, 0.1, 1)
LAMP_OFF = (0.858, 0.858, 0.858, 1)
BOOK_COLOURS = {
    "Blue": (0.2, 0.32, 0.75, 1),
    "Red": (0.78, 0.16, 0.14, 1),
    "Green": (0.2, 0.58, 0.28, 1),
    "Yellow": (0.92, 0.78, 0.2, 1),
    "Purple": (0.5, 0.28, 0.6, 1),
}

# ---------------------------------------------------------------- walls and views

# Each wall: its frame in the room (position, yaw) and the room view facing it.
WALLS = {
    "DoorWall": ((0, 0, HALF_ROOM), 0),
    "EaselWall": ((HALF_ROOM, 0, 0), 90),
    "DeskWall": ((0, 0, -HALF_ROOM), 180),
    "BookshelfWall": ((-HALF_ROOM, 0, 0), 270),
}
ROOM_VIEW = View((0, 1.5, -3.2), pitch=6)


def world_pose(wall, view):
    origin, yaw = WALLS[wall]
    return add(origin, rotate(view.position, (0, yaw, 0))), (view.pitch, yaw, 0)


def room_shell():
    """Floor, ceiling and the four plain walls with their skirting."""
    children = [
        box("Floor", (0, -0.05, 0), (4, 0.1, 4), (0.72, 0.6, 0.5, 1), "floor"),
        box("Ceiling", (0, ROOM_HEIGHT + 0.05, 0), (4, 0.1, 4), (0.93, 0.91, 0.86, 1)),
        obj("CeilingLamp", (0, ROOM_HEIGHT - 0.35, 0), children=[
            box("Shade", (0, 0.1, 0), (0.5, 0.18, 0.5), (1, 0.95, 0.8, 1), emission=(0.35, 0.3, 0.2, 1)),
            obj("Bulb", comps=[{"type": "Light", "lightType": 1, "color": [1, 0.9, 0.75, 1], "intensity": 1.1,
                                "range": 7}]),
        ]),
        obj("RoomFill", (0, 2.5, 0), (40, 30, 0), comps=[
            {"type": "Light", "lightType": 0, "color": [0.8, 0.85, 1, 1], "intensity": 0.35}]),
    ]
    for wall, ((x, y, z), yaw) in WALLS.items():
        children.append(obj(wall + "Surface", (x, y, z), (0, yaw, 0), children=[
            box("Plaster", (0, ROOM_HEIGHT / 2, 0.05), (4, ROOM_HEIGHT, 0.1), WALL, "wall"),
            box("Skirting", (0, 0.06, -0.01), (4, 0.12, 0.04), DARK_WOOD, "wood"),
            box("Cornice", (0, ROOM_HEIGHT - 0.05, -0.01), (4, 0.1, 0.04), (0.95, 0.93, 0.88, 1)),
        ]))
    return obj("Shell", children=children)


# ---------------------------------------------------------------- the door wall

DOOR_X = -0.15
DOOR_W, DOOR_H = 0.9, 2.05
KNOB_POS = (DOOR_X + 0.32, 1.0, -0.08)
KEYPAD_POS = (0.6, 1.25, -0.03)
KEYPAD_VIEW = View((0.6, 1.25, -0.78))
KEY_LAYOUT = {1: (0, 0), 2: (1, 0), 3: (2, 0), 4: (0, 1), 5: (1, 1), 6: (2, 1), 7: (0, 2), 8: (1, 2), 9: (2, 2),
              0: (1, 3)}


def keypad_key_pos(column, row):
    return (KEYPAD_POS[0] + (column - 1) * 0.075, KEYPAD_POS[1] + 0.05 - row * 0.065, KEYPAD_POS[2] - 0.035)


def door_wall():
    base = "Room3D/Atelier/DoorWall"
    hinge_x = DOOR_X - DOOR_W / 2
    keypad = base + "/Keypad"
    keys = []
    for digit in range(10):
        column, row = KEY_LAYOUT[digit]
        p = keypad_key_pos(column, row)
        rel = tuple(a - b for a, b in zip(p, KEYPAD_POS))
        path = f"{keypad}/Key{digit}"
        keys.append(obj(f"Key{digit}", rel, comps=[
            {"type": "BoxCollider", "size": [0.06, 0.05, 0.02]},
            {"type": "ButtonAnimator", "_targetObject": path, "_usePosition": True,
             "_additionValueForPosition": [0, 0, 0.01], "_gimmickManager": keypad, "_buttonIndex": digit,
             "_isOutputButton": True, "_onSound": "button_switch1", "_offSound": ""},
        ], children=[
            box("Cap", (0, 0, 0), (0.06, 0.05, 0.02), (0.9, 0.88, 0.82, 1)),
            text3d("Label", (0, 0, -0.011), str(digit), 0.035),
        ]))
        check_element(KEYPAD_VIEW, f"keypad key {digit}", p, PUZZLE_BLOCKERS)
    clear_pos = keypad_key_pos(2, 3)
    keys.append(obj("ClearKey", tuple(a - b for a, b in zip(clear_pos, KEYPAD_POS)), comps=[
        {"type": "BoxCollider", "size": [0.06, 0.05, 0.02]},
        {"type": "ButtonAnimator", "_targetObject": keypad + "/ClearKey", "_usePosition": True,
         "_additionValueForPosition": [0, 0, 0.01], "_gimmickManager": keypad, "_isResetButton": True,
         "_useClear1Char": True, "_onSound": "button_switch1", "_offSound": ""},
    ], children=[
        box("Cap", (0, 0, 0), (0.06, 0.05, 0.02), (0.92, 0.55, 0.35, 1)),
        text3d("Label", (0, 0, -0.011), "C", 0.035),
    ]))
    check_element(KEYPAD_VIEW, "keypad clear key", clear_pos, PUZZLE_BLOCKERS)
    digits = [text3d(f"Digit{i + 1}", (-0.075 + i * 0.05, 0.14, -0.025), "-", 0.05, (0.4, 1, 0.5, 1))
              for i in range(4)]
    keypad_obj = obj("Keypad", KEYPAD_POS, comps=[
        {"type": "BoxCollider", "size": [0.28, 0.42, 0.04]},
        {"type": "GimmickManager", "_gimmickId": "gimmick_door_keypad",
         "_buttonList": [f"{keypad}/Key{d}" for d in range(10)], "_isPasscodeGimmick": True,
         "_useOutputList": True, "_outputList": [f"{keypad}/Display/Digit{i + 1}" for i in range(4)],
         "_passcodeList": [str(d) for d in range(10)], "_defaultPasscodeChar": "-",
         "_gimmickLampMesh": keypad + "/Lamp", "_answerList": DOOR_CODE},
    ], children=[
        box("Plate", (0, 0, 0), (0.28, 0.42, 0.03), (0.55, 0.56, 0.6, 1), "metal"),
        box("Screen", (0, 0.14, -0.018), (0.23, 0.07, 0.005), (0.05, 0.1, 0.06, 1)),
        obj("Display", children=digits),
        box("Lamp", (0.11, 0.19, -0.02), (0.025, 0.025, 0.01), LAMP_OFF),
    ] + keys)

    leaf = [
        box("Panel", (DOOR_W / 2, DOOR_H / 2, 0), (DOOR_W, DOOR_H, 0.06), WOOD, "wood"),
        box("UpperInset", (DOOR_W / 2, DOOR_H * 0.72, -0.035), (DOOR_W * 0.7, DOOR_H * 0.35, 0.01), DARK_WOOD, "wood"),
        box("LowerInset", (DOOR_W / 2, DOOR_H * 0.28, -0.035), (DOOR_W * 0.7, DOOR_H * 0.35, 0.01), DARK_WOOD, "wood"),
        box("KnobHole", (KNOB_POS[0] - hinge_x, KNOB_POS[1], -0.032), (0.06, 0.06, 0.005), (0.05, 0.04, 0.03, 1)),
        obj("PlacedKnob", (KNOB_POS[0] - hinge_x, KNOB_POS[1], -0.03), active=False, children=[
            box("Rose", (0, 0, -0.01), (0.09, 0.09, 0.02), BRASS, "metal"),
            box("Neck", (0, 0, -0.04), (0.03, 0.03, 0.05), BRASS),
            box("Grip", (0, 0, -0.075), (0.07, 0.07, 0.07), BRASS, "metal", rot=(45, 45, 0)),
        ]),
    ]
    doormat_pos = (DOOR_X, 0.012, -0.45)
    return obj("DoorWall", WALLS["DoorWall"][0], (0, 0, 0), children=[
        box("JambLeft", (DOOR_X - DOOR_W / 2 - 0.04, DOOR_H / 2, -0.015), (0.08, DOOR_H, 0.03), (0.95, 0.93, 0.88, 1)),
        box("JambRight", (DOOR_X + DOOR_W / 2 + 0.04, DOOR_H / 2, -0.015), (0.08, DOOR_H, 0.03),
            (0.95, 0.93, 0.88, 1)),
        box("Head", (DOOR_X, DOOR_H + 0.04, -0.015), (DOOR_W + 0.16, 0.08, 0.03), (0.95, 0.93, 0.88, 1)),
        quad("Outside", (DOOR_X, DOOR_H / 2, -0.005), (DOOR_W, DOOR_H), (1, 0.97, 0.85, 1),
             emission=(0.9, 0.85, 0.7, 1)),
        obj("Door", (hinge_x, 0, -0.04), comps=[
            {"type": "ObjectAnimator", "_door1": base + "/Door/Leaf", "_useRotateDoor1": True,
             "_toRotationDoor1": [0, 100, 0], "_openTime": 1.2, "_openSound": "door_open",
             "_lockSound": "door_locked"},
        ], children=[obj("Leaf", children=leaf)]),
        keypad_obj,
        box("Doormat", doormat_pos, (0.8, 0.024, 0.5), (0.55, 0.35, 0.25, 1)),
        box("DoormatBorder", (DOOR_X, 0.026, -0.45), (0.7, 0.005, 0.4), (0.45, 0.25, 0.18, 1)),
        box("BronzeCoin", (DOOR_X + 0.34, 0.02, -0.24), (0.06, 0.012, 0.06), (0.8, 0.5, 0.25, 1), "metal",
            rot=(0, 30, 0)),
        obj("PlantPot", (-0.82, 0, -0.45), children=[
            box("Pot", (0, 0.18, 0), (0.3, 0.36, 0.3), (0.72, 0.36, 0.22, 1)),
            box("Soil", (0, 0.361, 0), (0.27, 0.01, 0.27), (0.25, 0.17, 0.1, 1)),
            box("Stem", (0, 0.6, 0), (0.03, 0.5, 0.03), (0.25, 0.45, 0.2, 1)),
            box("LeafA", (-0.1, 0.75, 0), (0.22, 0.08, 0.12), (0.25, 0.6, 0.28, 1), rot=(0, 0, 25)),
            box("LeafB", (0.1, 0.65, 0), (0.22, 0.08, 0.12), (0.22, 0.55, 0.25, 1), rot=(0, 0, -25)),
            box("LeafC", (0, 0.9, 0), (0.12, 0.2, 0.08), (0.3, 0.65, 0.3, 1)),
            box("KeyInSoil", (0.06, 0.37, -0.05), (0.08, 0.012, 0.025), BRASS, rot=(0, 20, 0)),
        ]),
        obj("CoatHook", (0.6, 2.3, -0.02), children=[
            box("Board", (0, 0, 0), (0.3, 0.06, 0.02), DARK_WOOD, "wood"),
            box("Peg", (0, -0.01, -0.04), (0.03, 0.03, 0.06), BRASS),
            box("Smock", (0, -0.3, -0.06), (0.26, 0.5, 0.04), (0.62, 0.68, 0.74, 1)),
            box("Collar", (0, -0.07, -0.085), (0.14, 0.04, 0.01), (0.5, 0.56, 0.62, 1)),
            box("Pocket", (-0.05, -0.38, -0.085), (0.08, 0.07, 0.01), (0.55, 0.6, 0.66, 1)),
            box("PaintStain", (0.06, -0.45, -0.085), (0.06, 0.04, 0.005), (0.85, 0.2, 0.15, 1)),
            box("PaintStainBlue", (0.04, -0.25, -0.085), (0.04, 0.05, 0.005), (0.2, 0.4, 0.8, 1)),
        ]),
    ])


def door_wall_areas():
    v = ROOM_VIEW
    b = ROOM_BLOCKERS
    hinge_x = DOOR_X - DOOR_W / 2
    both = cond(("ke_knob_placed", True), ("gimmick_door_keypad", True))
    return [
        area("Door", placed(v, (DOOR_X - 0.08, 1.25, -0.05), (0.6, 1.1, 0.05), b, "door"), [
            restricted({"eventType": "DISPLAY_MESSAGE", "eventId": "msg_door_locked"},
                       cond(("ke_knob_placed", False)), cond(("gimmick_door_keypad", False)))]),
        area("OpenDoor", placed(v, (DOOR_X - 0.08, 1.25, -0.05), (0.6, 1.1, 0.05), b, "open door"), [
            restricted(animated({"eventType": "CLEAR_GAME", "eventId": ""}, "Room3D/Atelier/DoorWall/Door"), both)]),
        area("KnobHole", placed(v, KNOB_POS, (0.12, 0.12, 0.05), b, "knob hole", pad=14), [
            needs({"eventType": "SET_OR_GET_ITEM", "eventId": "ke_knob_placed", "eventItemId": "door_knob",
                   "eventItemObject": "Room3D/Atelier/DoorWall/Door/Leaf/PlacedKnob",
                   "useCustomSound": True, "customSoundId": "key_insert1"}, "door_knob")]),
        area("Keypad", placed(v, KEYPAD_POS, (0.28, 0.42, 0.04), b, "keypad"), [
            refresh(post(restricted({"eventType": "GIMMICK", "eventId": "r01_keypad", "moveType": "MOVE_WALK"},
                                    cond(("gimmick_door_keypad", False))), "msg_keypad_solved"))],
             gimmick="Room3D/Atelier/DoorWall/Keypad"),
        area("KeypadDone", placed(v, KEYPAD_POS, (0.28, 0.42, 0.04), b, "solved keypad"), [
            restricted({"eventType": "DISPLAY_MESSAGE", "eventId": "msg_keypad_done"},
                       cond(("gimmick_door_keypad", True)))]),
        area("PlantPot", placed(v, (-0.82, 0.55, -0.45), (0.3, 0.8, 0.3), b, "plant pot"), [
            refresh({"eventType": "GET_ITEM", "eventId": "ke_get_brass_key", "isOnetimeEvent": True,
                     "eventItemId": "brass_key"})]),
        area("CoatHook", placed(v, (0.6, 2.05, -0.05), (0.3, 0.55, 0.06), b, "coat hook"), [
            {"eventType": "DISPLAY_MESSAGE", "eventId": "msg_smock"}]),
        area("DoormatCorner", placed(v, (DOOR_X + 0.34, 0.02, -0.24), (0.14, 0.03, 0.14), b, "doormat corner",
                                     pad=16), [
            refresh({"eventType": "GET_BADGE", "eventId": "ke_badge_bronze", "isOnetimeEvent": True,
                     "eventItemId": "badge001"})]),
    ]


# ---------------------------------------------------------------- the easel wall

PAINTING_CENTER = (0.0, 1.4, -0.45)
TILE = 0.36
PAINTING_VIEW = View((0.0, 1.4, -1.75))
# Slot k sits at SLOT_OFFSETS[k]; tile k starts in slot k and shows the
# picture quarter TILE_SHOWS[k]; the answer names, per slot, the tile whose
# quarter belongs there.
SLOT_OFFSETS = [(-TILE / 2, TILE / 2), (TILE / 2, TILE / 2), (-TILE / 2, -TILE / 2), (TILE / 2, -TILE / 2)]
TILE_SHOWS = [3, 0, 2, 1]
PAINTING_ANSWER = [TILE_SHOWS.index(q) for q in range(4)]
DIAL_ANSWER = [2, 4, 1]
SIGNED_NOTES = "♪ " + " ".join(str(d) for d in DIAL_ANSWER)   # the dials' answer, signed under the picture


def picture_quarter(quarter):
    """The parts of one quarter of the painting, in the tile's frame (front at z = -0.011)."""
    z = -0.012
    sky, hill = (0.55, 0.75, 0.95, 1), (0.35, 0.65, 0.3, 1)
    number = text3d("Number", (-0.13 if quarter % 2 == 0 else 0.13, -0.13, z - 0.002), str(quarter + 1), 0.05,
                    (0.15, 0.12, 0.1, 1))
    if quarter == 0:
        return [quad("Sky", (0, 0, z), (TILE, TILE), sky), quad("Cloud", (0.02, 0.03, z - 0.001), (0.2, 0.08),
                                                                   (1, 1, 1, 1)), number]
    if quarter == 1:
        return [quad("Sky", (0, 0, z), (TILE, TILE), sky),
                quad("Sun", (0.02, 0.02, z - 0.001), (0.13, 0.13), (1, 0.82, 0.2, 1), rot=(0, 0, 45),
                     emission=(0.3, 0.2, 0, 1)), number]
    if quarter == 2:
        return [quad("Hill", (0, 0, z), (TILE, TILE), hill),
                quad("House", (0.03, 0.03, z - 0.001), (0.14, 0.12), (0.85, 0.3, 0.2, 1)),
                quad("Roof", (0.03, 0.11, z - 0.001), (0.12, 0.12), (0.45, 0.2, 0.15, 1), rot=(0, 0, 45)), number]
    return [quad("Hill", (0, 0, z), (TILE, TILE), hill),
            quad("Trunk", (-0.02, -0.03, z - 0.001), (0.03, 0.1), (0.4, 0.25, 0.15, 1)),
            quad("Crown", (-0.02, 0.05, z - 0.001), (0.12, 0.12), (0.15, 0.4, 0.15, 1)), number]


def easel_wall():
    base = "Room3D/Atelier/EaselWall"
    frame = base + "/Easel/Painting"
    tiles = []
    for k in range(4):
        ox, oy = SLOT_OFFSETS[k]
        tiles.append(obj(f"Tile{k}", (ox, oy, -0.02), comps=[
            {"type": "BoxCollider", "size": [TILE - 0.01, TILE - 0.01, 0.02]},
            {"type": "ButtonAnimator", "_targetObject": f"{frame}/Tile{k}", "_usePosition": True,
             "_additionValueForPosition": [0, 0, -0.03], "_gimmickManager": frame, "_buttonIndex": k,
             "_isSortingButton": True, "_onSound": "button_switch1", "_offSound": ""},
        ], children=[box("Board", (0, 0, 0), (TILE - 0.01, TILE - 0.01, 0.02), (0.9, 0.88, 0.8, 1))]
            + picture_quarter(TILE_SHOWS[k])))
        check_element(PAINTING_VIEW, f"painting tile {k}", add(PAINTING_CENTER, (ox, oy, -0.02)), PUZZLE_BLOCKERS)
    painting = obj("Painting", PAINTING_CENTER, comps=[
        {"type": "BoxCollider", "size": [2 * TILE + 0.08, 2 * TILE + 0.08, 0.03]},
        {"type": "GimmickManager", "_gimmickId": "gimmick_painting", "_buttonList": [f"{frame}/Tile{k}" for k in
                                                                                     range(4)],
         "_isSortingGimmick": True, "_answerList": PAINTING_ANSWER},
    ], children=[box("Frame", (0, 0, 0.01), (2 * TILE + 0.1, 2 * TILE + 0.1, 0.03), (0.7, 0.55, 0.2, 1), "wood")]
        + tiles)
    ledge_y = PAINTING_CENTER[1] - TILE - 0.08
    return obj("EaselWall", WALLS["EaselWall"][0], (0, 90, 0), children=[
        obj("Easel", children=[
            box("LegLeft", (-0.32, 0.85, -0.42), (0.05, 1.75, 0.05), WOOD, "wood", rot=(0, 0, -8)),
            box("LegRight", (0.32, 0.85, -0.42), (0.05, 1.75, 0.05), WOOD, "wood", rot=(0, 0, 8)),
            box("LegBack", (0, 0.8, -0.15), (0.05, 1.65, 0.05), WOOD, "wood", rot=(-15, 0, 0)),
            box("Ledge", (0, ledge_y, -0.47), (0.85, 0.04, 0.12), WOOD, "wood"),
            obj("SignedNotes", (-0.2, ledge_y + 0.07, -0.49), (-8, 0, 0), active=False, children=[
                box("Card", (0, 0, 0), (0.3, 0.1, 0.01), PAPER),
                text3d("Notes", (0, 0, -0.006), SIGNED_NOTES, 0.07, INK),
            ]),
            painting,
            box("Gem", (0.25, ledge_y + 0.05, -0.47), (0.06, 0.06, 0.06), (0.25, 0.45, 0.95, 1), rot=(45, 45, 0),
                emission=(0.05, 0.1, 0.3, 1), active=False),
        ]),
        obj("Window", (-0.78, 1.95, -0.01), children=[
            box("Frame", (0, 0, 0), (0.5, 0.7, 0.03), (0.95, 0.93, 0.88, 1)),
            quad("Night", (0, 0, -0.016), (0.42, 0.62), (0.06, 0.08, 0.2, 1)),
            quad("Moon", (0.08, 0.15, -0.017), (0.08, 0.08), (1, 1, 0.85, 1), rot=(0, 0, 45),
                 emission=(0.8, 0.8, 0.6, 1)),
            box("Bar", (0, 0, -0.02), (0.42, 0.02, 0.01), (0.95, 0.93, 0.88, 1)),
        ]),
        obj("BrushJar", (0.8, 0, -0.35), children=[
            box("Jar", (0, 0.15, 0), (0.18, 0.3, 0.18), (0.6, 0.7, 0.75, 0.85)),
            box("BrushA", (-0.03, 0.38, 0), (0.02, 0.35, 0.02), (0.75, 0.55, 0.3, 1), rot=(0, 0, 10)),
            box("BrushB", (0.03, 0.4, 0.02), (0.02, 0.38, 0.02), (0.3, 0.25, 0.2, 1), rot=(0, 0, -12)),
            box("TipRed", (0.07, 0.58, 0.02), (0.03, 0.05, 0.03), (0.8, 0.15, 0.15, 1), rot=(0, 0, -12)),
            box("SilverCoin", (0.0, 0.06, -0.05), (0.05, 0.05, 0.01), (0.85, 0.86, 0.9, 1), "metal"),
        ]),
        obj("Palette", (0.75, 0.9, -0.02), (0, 0, 15), children=[
            box("Board", (0, 0, 0), (0.35, 0.25, 0.02), (0.75, 0.6, 0.4, 1), "wood"),
            box("DabRed", (-0.08, 0.05, -0.012), (0.05, 0.04, 0.005), (0.8, 0.15, 0.15, 1)),
            box("DabBlue", (0.0, 0.07, -0.012), (0.05, 0.04, 0.005), (0.2, 0.3, 0.8, 1)),
            box("DabYellow", (0.08, 0.04, -0.012), (0.05, 0.04, 0.005), (0.95, 0.8, 0.2, 1)),
        ]),
    ])


def easel_wall_areas():
    v = ROOM_VIEW
    b = ROOM_BLOCKERS
    ledge_y = PAINTING_CENTER[1] - TILE - 0.08
    return [
        area("Painting", placed(v, PAINTING_CENTER, (2 * TILE + 0.1, 2 * TILE + 0.1, 0.03), b, "painting"), [
            refresh(post(restricted({"eventType": "GIMMICK", "eventId": "r02_painting", "moveType": "MOVE_WALK"},
                                    cond(("gimmick_painting", False))), "msg_painting_solved"))],
             gimmick="Room3D/Atelier/EaselWall/Easel/Painting"),
        area("FinishedPainting", placed(v, PAINTING_CENTER, (2 * TILE + 0.1, 2 * TILE + 0.1, 0.03), b,
                                        "finished painting"), [
            restricted({"eventType": "DISPLAY_MESSAGE", "eventId": "msg_painting_done"},
                       cond(("gimmick_painting", True)))]),
        area("GemOnLedge", placed(v, (0.25, ledge_y + 0.05, -0.47), (0.08, 0.08, 0.08), b, "gem", pad=18), [
            refresh(restricted({"eventType": "GET_ITEM", "eventId": "ke_get_gem", "isOnetimeEvent": True,
                                "eventItemId": "gem"}, cond(("gimmick_painting", True))))]),
        area("Window", placed(v, (-0.78, 1.95, -0.01), (0.5, 0.7, 0.03), b, "window"), [
            {"eventType": "DISPLAY_MESSAGE", "eventId": "msg_window"}]),
        area("BrushJar", placed(v, (0.8, 0.3, -0.35), (0.2, 0.6, 0.2), b, "brush jar"), [
            refresh({"eventType": "GET_BADGE", "eventId": "ke_badge_silver", "isOnetimeEvent": True,
                     "eventItemId": "badge002"})]),
    ]


# ---------------------------------------------------------------- the desk wall

DESK_TOP = 0.76
DRAWER_POS = (0.35, 0.62, -0.6)      # the drawer front's centre, closed
DRAWER_OUT = 0.32
KEYHOLE_ON_DRAWER = (0.17, 0.0, -0.017)
DRAWER_VIEW = View((0.35, 1.3, -1.45), pitch=42)
MUSIC_BOX_ON_DESK = (-0.42, DESK_TOP + 0.07, -0.3)
SKETCH_POS = (-0.6, 1.75, -0.01)     # a pencil sketch of the painting, pinned to the wall


def desk_wall():
    base = "Room3D/Atelier/DeskWall"
    drawer = base + "/Desk/Drawer"
    inside_z = 0.2   # the drawer's contents, behind its front
    return obj("DeskWall", WALLS["DeskWall"][0], (0, 180, 0), children=[
        obj("Desk", children=[
            box("Top", (0, DESK_TOP - 0.02, -0.32), (1.7, 0.04, 0.64), WOOD, "wood"),
            box("LegLeft", (-0.8, (DESK_TOP - 0.04) / 2, -0.58), (0.05, DESK_TOP - 0.04, 0.05), DARK_WOOD, "wood"),
            box("LegRight", (0.8, (DESK_TOP - 0.04) / 2, -0.58), (0.05, DESK_TOP - 0.04, 0.05), DARK_WOOD, "wood"),
            box("Apron", (-0.25, 0.64, -0.6), (0.6, 0.2, 0.03), DARK_WOOD, "wood"),
            box("DrawerCase", (0.35, 0.62, -0.35), (0.56, 0.22, 0.5), DARK_WOOD, "wood"),
            obj("Drawer", DRAWER_POS, comps=[
                {"type": "ObjectAnimator", "_door1": drawer + "/Slide", "_useMoveDoor1": True,
                 "_toPositionDoor1": [0, 0, -DRAWER_OUT], "_openTime": 0.5, "_closeTime": 0.5,
                 "_openSound": "drawer_open", "_closeSound1": "drawer_close", "_lockSound": "door_locked"},
            ], children=[
                obj("Slide", children=[
                    box("Front", (0, 0, 0), (0.5, 0.17, 0.03), WOOD, "wood"),
                    box("Pull", (0, 0.02, -0.025), (0.12, 0.025, 0.025), BRASS),
                    box("Bottom", (0, -0.07, inside_z), (0.46, 0.015, 0.4), (0.5, 0.35, 0.22, 1)),
                    box("SideLeft", (-0.23, -0.02, inside_z), (0.015, 0.1, 0.4), (0.5, 0.35, 0.22, 1)),
                    box("SideRight", (0.23, -0.02, inside_z), (0.015, 0.1, 0.4), (0.5, 0.35, 0.22, 1)),
                    obj("Keyhole", KEYHOLE_ON_DRAWER, comps=[
                        {"type": "UnlockKeyAnimator", "_key": drawer + "/Slide/Keyhole/BrassKey",
                         "_fromInsertPosition1": [0, 0, -0.12], "_toInsertPosition1": [0, 0, -0.03],
                         "_insertTime": 0.5, "_unlockTime": 0.4, "_unlockRotation1": [0, 0, 90],
                         "_shakeObject": drawer + "/Slide", "_lockSound": "door_locked"},
                    ], children=[
                        box("Escutcheon", (0, 0, 0), (0.04, 0.05, 0.005), BRASS),
                        box("BrassKey", (0, 0, -0.03), (0.025, 0.008, 0.06), BRASS, active=False),
                    ]),
                    obj("Candle", (-0.1, -0.045, inside_z - 0.02), (0, 20, 0), children=[
                        box("Wax", (0, 0, 0), (0.2, 0.035, 0.035), (0.97, 0.95, 0.88, 1)),
                        box("Wick", (0.11, 0, 0), (0.02, 0.006, 0.006), INK),
                    ]),
                    obj("TornNote", (0.1, -0.06, inside_z + 0.05), (0, -10, 0), children=[
                        box("Paper", (0, 0, 0), (0.1, 0.004, 0.16), PAPER),
                        box("Scribble", (0, 0.003, 0.03), (0.06, 0.002, 0.01), INK),
                    ]),
                ]),
            ]),
            obj("MusicBox", MUSIC_BOX_ON_DESK, (0, 15, 0), children=[
                box("Body", (0, 0, 0), (0.22, 0.1, 0.15), (0.45, 0.25, 0.15, 1), "wood"),
                box("Lid", (0, 0.06, 0), (0.23, 0.02, 0.16), (0.5, 0.3, 0.18, 1), "wood"),
                box("Crank", (0.13, 0, 0), (0.03, 0.015, 0.015), BRASS),
            ]),
            box("Papers", (0.1, DESK_TOP + 0.005, -0.25), (0.25, 0.01, 0.3), PAPER, rot=(0, 12, 0)),
            box("InkPot", (-0.05, DESK_TOP + 0.04, -0.2), (0.06, 0.07, 0.06), (0.1, 0.1, 0.2, 1)),
        ]),
        obj("Sketch", SKETCH_POS, (0, 0, -4), (0.42, 0.42, 1), comps=[{"type": "SpriteRenderer", "sprite": "sketch"}]),
        box("Pin", add(SKETCH_POS, (0, 0.19, -0.01)), (0.025, 0.025, 0.02), (0.8, 0.15, 0.15, 1)),
        obj("Clock", (0, 1.95, -0.04), comps=[
            {"type": "Animator", "enabled": False, "states": [
                {"name": "PendulumSwing", "clip": {"length": 2, "loop": True, "tracks": [
                    {"path": "Pendulum", "property": "localEulerAngles", "keys": [
                        {"time": 0, "value": [0, 0, -12]}, {"time": 1, "value": [0, 0, 12]},
                        {"time": 2, "value": [0, 0, -12]}]}],
                    "events": [{"time": 0, "functionName": "PlaySound"}]}}]},
            {"type": "RoomAnimationAndSoundPlayer", "_animator": base + "/Clock", "_clipName": "PendulumSwing",
             "_animationSound": "amb_clock"},
        ], children=[
            box("Case", (0, -0.15, 0.01), (0.36, 0.75, 0.05), DARK_WOOD, "wood"),
            box("Face", (0, 0.08, -0.02), (0.28, 0.28, 0.01), (0.96, 0.94, 0.86, 1)),
            box("HourHand", (0.03, 0.1, -0.03), (0.015, 0.08, 0.005), INK, rot=(0, 0, -60)),
            box("MinuteHand", (0, 0.14, -0.03), (0.01, 0.12, 0.005), INK),
            obj("Pendulum", (0, -0.08, -0.02), children=[
                box("Rod", (0, -0.17, 0), (0.012, 0.3, 0.005), BRASS),
                box("Bob", (0, -0.33, 0), (0.07, 0.07, 0.01), BRASS, "metal"),
            ]),
        ]),
    ])


def desk_wall_areas():
    v = ROOM_VIEW
    b = ROOM_BLOCKERS
    return [
        area("Drawer", placed(v, (0.35, 0.62, -0.6), (0.56, 0.22, 0.05), b, "desk drawer"), [
            {"eventType": "MOVE_ROOM", "eventId": "r03_drawer", "moveType": "MOVE_FADE"}]),
        area("MusicBox", placed(v, MUSIC_BOX_ON_DESK, (0.24, 0.14, 0.17), b, "music box", pad=14), [
            refresh({"eventType": "GET_ITEM", "eventId": "ke_get_music_box", "isOnetimeEvent": True,
                     "eventItemId": "music_box"})]),
        area("Clock", placed(v, (0, 1.85, -0.04), (0.36, 0.75, 0.05), b, "clock"), [
            {"eventType": "DISPLAY_MESSAGE", "eventId": "msg_clock"}]),
        area("Sketch", placed(v, SKETCH_POS, (0.42, 0.42, 0.01), b, "sketch"), [
            {"eventType": "DISPLAY_MESSAGE", "eventId": "msg_sketch"}]),
    ]


def drawer_view_areas():
    v = DRAWER_VIEW
    b = CLOSEUP_BLOCKERS
    front = DRAWER_POS
    out = (front[0], front[1], front[2] - DRAWER_OUT)
    unlocked = cond(("ke_drawer_unlocked", True))
    is_open = ("ac_desk_drawer", True)
    return [
        area("LockedDrawer", placed(v, front, (0.5, 0.17, 0.03), b, "locked drawer"), [
            restricted({"eventType": "DISPLAY_MESSAGE", "eventId": "msg_drawer_locked"},
                       cond(("ke_drawer_unlocked", False)))]),
        area("DrawerFront", placed(v, front, (0.5, 0.17, 0.03), b, "drawer front"), [
            restricted(animated({"eventType": "OBJECT_ACTION", "eventId": "ac_desk_drawer", "isUndoEvent": True},
                                "Room3D/Atelier/DeskWall/Desk/Drawer"), unlocked)]),
        area("Keyhole", placed(v, add(front, KEYHOLE_ON_DRAWER), (0.04, 0.05, 0.01), b, "keyhole", pad=22), [
            refresh(post(animated(needs({"eventType": "KEY_EVENT", "eventId": "ke_drawer_unlocked",
                                         "isOnetimeEvent": True}, "brass_key"),
                                  "Room3D/Atelier/DeskWall/Desk/Drawer/Slide/Keyhole"), "msg_drawer_unlocked"))]),
        area("Candle", placed(v, add(out, (-0.1, -0.045, 0.18)), (0.2, 0.04, 0.06), b, "candle", pad=10), [
            refresh(restricted({"eventType": "GET_ITEM", "eventId": "ke_get_candle", "isOnetimeEvent": True,
                                "eventItemId": "candle"}, cond(is_open, ("ke_get_candle", False))))]),
        area("TornNote", placed(v, add(out, (0.1, -0.06, 0.25)), (0.11, 0.01, 0.17), b, "torn note", pad=8), [
            refresh(restricted({"eventType": "GET_ITEM", "eventId": "ke_get_torn_note", "isOnetimeEvent": True,
                                "eventItemId": "torn_note"}, cond(is_open, ("ke_get_torn_note", False))))]),
    ]


# ---------------------------------------------------------------- the bookshelf wall

SHELF_BOARDS = [0.08, 0.6, 1.12, 1.64, 2.16]
PUZZLE_BOOKS = ["Blue", "Red", "Green", "Yellow", "Purple"]   # left to right; the list order of the puzzle
BOOK_ORDER = ["Red", "Yellow", "Blue", "Green"]
COLOUR_NAMES = {"Red": ("赤", "red"), "Yellow": ("黄", "yellow"), "Blue": ("青", "blue"), "Green": ("緑", "green")}
BOOKS_ANSWER = [PUZZLE_BOOKS.index(c) for c in BOOK_ORDER]
BOOKS_Y = SHELF_BOARDS[2] + 0.015 + 0.13
BOOKS_X0 = -0.18
BOOKS_VIEW = View((0.02, BOOKS_Y + 0.02, -1.05))
SHELF_VIEW = View((0.0, 1.3, -2.0), pitch=3)
SHELF_HALF = 0.62
CANDLESTICK_POS = (-0.86, 0.82, -0.22)
MARKS_POS = (-0.86, 1.62, -0.005)   # the colour marks, a column above the candle
COMPARTMENT_POS = (0.3, SHELF_BOARDS[0] + 0.2, -0.2)


def bookshelf_wall():
    base = "Room3D/Atelier/BookshelfWall"
    books_path = base + "/Bookshelf/PuzzleBooks"
    parts = [
        box("SideLeft", (-SHELF_HALF, 1.12, -0.18), (0.04, 2.24, 0.36), DARK_WOOD, "wood"),
        box("SideRight", (SHELF_HALF, 1.12, -0.18), (0.04, 2.24, 0.36), DARK_WOOD, "wood"),
        box("BackBoard", (0, 1.12, -0.01), (2 * SHELF_HALF - 0.04, 2.24, 0.02), (0.3, 0.2, 0.13, 1), "wood"),
    ]
    for i, y in enumerate(SHELF_BOARDS):
        parts.append(box(f"Board{i}", (0, y, -0.18), (2 * SHELF_HALF + 0.04, 0.03, 0.36), DARK_WOOD, "wood"))
    # Plain books on the other shelves.
    palette = [(0.55, 0.2, 0.18, 1), (0.25, 0.3, 0.45, 1), (0.3, 0.42, 0.3, 1), (0.6, 0.5, 0.3, 1),
               (0.4, 0.3, 0.45, 1), (0.7, 0.65, 0.55, 1)]
    seed = 7
    for shelf, y in ((1, SHELF_BOARDS[1]), (3, SHELF_BOARDS[3])):
        x = -SHELF_HALF + 0.04
        n = 0
        while x < SHELF_HALF - 0.14:
            seed = (seed * 1103515245 + 12345) % (1 << 31)
            w = 0.05 + (seed % 5) * 0.01
            h = 0.2 + (seed >> 8) % 8 * 0.02
            parts.append(box(f"Book{shelf}_{n}", (x + w / 2, y + 0.015 + h / 2, -0.2), (w - 0.005, h, 0.24),
                             palette[(seed >> 4) % len(palette)]))
            x += w
            n += 1
    parts.append(box("LyingBooks", (-0.32, SHELF_BOARDS[0] + 0.06, -0.2), (0.4, 0.1, 0.26), (0.45, 0.3, 0.25, 1)))
    parts.append(box("Globe", (-0.38, SHELF_BOARDS[2] + 0.13, -0.2), (0.2, 0.2, 0.2), (0.3, 0.5, 0.7, 1),
                     rot=(0, 45, 20)))
    books = []
    for i, colour in enumerate(PUZZLE_BOOKS):
        rel = (BOOKS_X0 + i * 0.09 - (BOOKS_X0 + 0.18), 0, 0)
        path = f"{books_path}/{colour}Book"
        books.append(obj(f"{colour}Book", rel, comps=[
            {"type": "BoxCollider", "size": [0.075, 0.26, 0.05]},
            {"type": "ButtonAnimator", "_targetObject": path, "_usePosition": True,
             "_additionValueForPosition": [0, 0, 0.04], "_gimmickManager": books_path, "_buttonIndex": i,
             "_isOutputButton": True, "_onSound": "button_switch1", "_offSound": "button_switch2"},
        ], children=[
            box("Cover", (0, 0, 0.09), (0.075, 0.26, 0.22), BOOK_COLOURS[colour]),
            box("Band", (0, 0.08, -0.021), (0.076, 0.02, 0.005), (0.9, 0.8, 0.4, 1)),
        ]))
        check_element(BOOKS_VIEW, f"{colour.lower()} book", (BOOKS_X0 + i * 0.09, BOOKS_Y, -0.3), PUZZLE_BLOCKERS)
    books_center = (BOOKS_X0 + 0.18, BOOKS_Y, -0.3)
    gauge_width = 0.36
    parts.append(obj("PuzzleBooks", books_center, comps=[
        {"type": "BoxCollider", "center": [0, 0, 0.06], "size": [0.47, 0.28, 0.05]},
        {"type": "GimmickManager", "_gimmickId": "gimmick_books",
         "_buttonList": [f"{books_path}/{c}Book" for c in PUZZLE_BOOKS], "_isSequenceGimmick": True,
         "_isAlwaysResetIncorrectInput": True, "_gimmickGauge": books_path + "/Gauge",
         "_gimmickLampMesh": books_path + "/Lamp", "_answerList": BOOKS_ANSWER},
    ], children=books + [
        box("GaugeTrack", (0, 0.19, -0.02), (gauge_width + 0.02, 0.03, 0.01), (0.15, 0.12, 0.1, 1)),
        obj("Gauge", (-gauge_width / 2, 0.19, -0.027), (0, 0, 0), (0, 1, 1), children=[
            box("Bar", (gauge_width / 2, 0, 0), (gauge_width, 0.02, 0.005), (1, 0.8, 0.2, 1),
                emission=(0.3, 0.2, 0, 1))]),
        box("Lamp", (0, 0.25, -0.02), (0.03, 0.03, 0.01), LAMP_OFF),
    ]))
    parts.append(obj("Compartment", COMPARTMENT_POS, children=[
        box("Panel", (0, 0, -0.15), (0.3, 0.2, 0.02), (0.3, 0.2, 0.13, 1), "wood"),
        obj("Strongbox", (0, -0.04, 0), active=False, children=[
            box("Body", (0, 0, 0), (0.2, 0.12, 0.15), (0.35, 0.36, 0.4, 1), "metal"),
            box("GemHollow", (0, 0.02, -0.076), (0.04, 0.04, 0.005), (0.05, 0.05, 0.08, 1), rot=(0, 0, 45)),
            box("SetGem", (0, 0.02, -0.08), (0.035, 0.035, 0.01), (0.25, 0.45, 0.95, 1), rot=(0, 0, 45),
                emission=(0.05, 0.1, 0.3, 1), active=False),
        ]),
    ]))
    parts.append(box("GoldCoin", (0.35, SHELF_BOARDS[4] + 0.03, -0.25), (0.07, 0.02, 0.07), (1, 0.82, 0.2, 1),
                     "metal", emission=(0.25, 0.18, 0, 1), active=False,
                     extra=[mission_panels.ghost_badge("Room3D/Atelier/BookshelfWall/Bookshelf/GoldCoin", "badge003")]))
    hint = [quad(f"Mark{c}", (0, 0.12 - i * 0.08, 0), (0.055, 0.055), BOOK_COLOURS[c], rot=(0, 0, 45))
            for i, c in enumerate(BOOK_ORDER)]
    return obj("BookshelfWall", WALLS["BookshelfWall"][0], (0, 270, 0), children=[
        obj("Bookshelf", children=parts),
        obj("Stand", (CANDLESTICK_POS[0], 0, CANDLESTICK_POS[2]), children=[
            box("Top", (0, CANDLESTICK_POS[1] - 0.115, 0), (0.3, 0.03, 0.3), WOOD, "wood"),
            box("Leg", (0, (CANDLESTICK_POS[1] - 0.13) / 2, 0), (0.05, CANDLESTICK_POS[1] - 0.13, 0.05), DARK_WOOD,
                "wood"),
            box("Foot", (0, 0.02, 0), (0.25, 0.03, 0.25), DARK_WOOD, "wood"),
        ]),
        obj("Candlestick", CANDLESTICK_POS, children=[
            box("Dish", (0, -0.09, 0), (0.12, 0.02, 0.12), BRASS, "metal"),
            box("Stem", (0, -0.04, 0), (0.03, 0.09, 0.03), BRASS, "metal"),
            box("Cup", (0, 0.01, 0), (0.05, 0.02, 0.05), BRASS, "metal"),
        ]),
        obj("LitCandle", CANDLESTICK_POS, active=False, children=[
            box("Wax", (0, 0.1, 0), (0.035, 0.18, 0.035), (0.97, 0.95, 0.88, 1)),
            box("Flame", (0, 0.215, 0), (0.02, 0.04, 0.02), (1, 0.8, 0.3, 1), emission=(1, 0.6, 0.1, 1)),
            obj("Glow", (0, 0.25, -0.15), comps=[
                {"type": "Light", "lightType": 1, "color": [1, 0.75, 0.45, 1], "intensity": 1.6, "range": 2.2}]),
        ]),
        obj("ColourMarks", MARKS_POS, active=False, children=hint),
    ])


def bookshelf_wall_areas():
    v = ROOM_VIEW
    b = ROOM_BLOCKERS
    books = (BOOKS_X0 + 0.18, BOOKS_Y, -0.3)
    solved = ("gimmick_books", True)
    return [
        area("PuzzleBooks", placed(v, books, (0.47, 0.28, 0.1), b, "puzzle books"), [
            refresh(post(restricted({"eventType": "GIMMICK", "eventId": "r04_books", "moveType": "MOVE_WALK", "useRelayMove": True,
                                     "relayMoveRoomId": "r04_shelf"}, cond(("gimmick_books", False))),
                         "msg_books_solved"))],
             gimmick="Room3D/Atelier/BookshelfWall/Bookshelf/PuzzleBooks"),
        area("DarkCorner", placed(v, add(CANDLESTICK_POS, (0, -0.05, 0)), (0.3, 0.45, 0.2), b, "dark corner"), [
            restricted({"eventType": "DISPLAY_MESSAGE", "eventId": "msg_dark_corner"}, cond(("ke_candle_lit", False)))]),
        area("Candlestick", placed(v, CANDLESTICK_POS, (0.14, 0.2, 0.14), b, "candlestick", pad=14), [
            refresh(post(needs({"eventType": "KEY_EVENT", "eventId": "ke_candle_lit", "isOnetimeEvent": True},
                               "candle"), "msg_candle_lit"))]),
        area("ColourMarks", placed(v, MARKS_POS, (0.1, 0.34, 0.02), b,
                                   "colour marks", pad=14), [
            restricted({"eventType": "DISPLAY_MESSAGE", "eventId": "msg_colour_marks"}, cond(("ke_candle_lit", True)))]),
        area("Strongbox", placed(v, COMPARTMENT_POS, (0.3, 0.2, 0.1), b, "strongbox"), [
            restricted({"eventType": "DISPLAY_MESSAGE", "eventId": "msg_strongbox"},
                       cond(solved, ("ke_gem_set", False)))]),
        area("GemHollow", placed(v, add(COMPARTMENT_POS, (0, -0.02, -0.08)), (0.1, 0.1, 0.02), b, "gem hollow",
                                 pad=12), [
            refresh(post(restricted(needs({"eventType": "KEY_EVENT", "eventId": "ke_gem_set", "isOnetimeEvent": True,
                                           "eventItemId": "door_knob"}, "gem"), cond(solved)), "msg_knob_found"))]),
        area("GoldCoin", placed(v, (0.35, SHELF_BOARDS[4] + 0.03, -0.25), (0.08, 0.03, 0.08), b, "gold coin",
                                pad=18), [
            refresh(restricted({"eventType": "GET_BADGE", "eventId": "ke_badge_gold", "isOnetimeEvent": True,
                                "eventItemId": "badge003"}, cond(("ke_candle_lit", True))))]),
    ]


# ---------------------------------------------------------------- items

ITEM_VIEW_RECT = ((0, 60), (384, 384))
ITEM_VIEW = View((0, 0, -3), aspect=1.0, rect=ITEM_VIEW_RECT)
ITEM_BLOCKERS = [("the close button", POPUP_CLOSE)]

# id: (Japanese name, English name)
ITEM_NAMES = {
    "brass_key": ("真鍮の鍵", "Brass key"),
    "candle": ("ろうそく", "Candle"),
    "torn_note": ("破れたメモ", "Torn note"),
    "note": ("メモ", "Note"),
    "music_box": ("オルゴール", "Music box"),
    "gem": ("青い宝石", "Blue gem"),
    "door_knob": ("ドアノブ", "Door knob"),
}
MUSIC_BOX_POSES = {
    "music_boxa": ((0, -0.1, 0), (-25, 25, 0)),
    "music_boxb": ((0, -0.1, 0), (-25, 25, 0)),
    "music_boxg": ((0, 0.05, -1.5), (-8, 0, 0)),
}


def item_info(item_id, states, light=0.9):
    jp, en = ITEM_NAMES[item_id]
    return {"type": "ItemInfo", "itemId": item_id, "itemNameJP": jp, "itemNameEN": en,
            "itemStateIDAndTransformList": [
                {"itemStateId": s, "itemPosition": r3(p), "itemRotation": r3(r), "itemScale": [1, 1, 1]}
                for s, (p, r) in states.items()],
            "itemLightIntensity": light}


def still(item_id, rotation=(0, 0, 0)):
    return {item_id + "a": ((0, 0, 0), rotation)}


def music_box_model():
    path = "ItemStage/music_box"
    dials = []
    for i in range(3):
        x = -0.32 + i * 0.32
        dials.append(obj(f"Dial{i + 1}", (x, 0.02, -0.43), comps=[
            {"type": "BoxCollider", "size": [0.22, 0.22, 0.06]},
            {"type": "ButtonAnimator", "_targetObject": f"{path}/Dial{i + 1}", "_usePosition": True,
             "_additionValueForPosition": [0, 0, 0.015], "_gimmickManager": path, "_buttonIndex": i,
             "_useTextMesh": True, "_textMesh": f"{path}/Dial{i + 1}/Value",
             "_charList": [str(n) for n in range(6)], "_onSound": "button_switch1", "_offSound": ""},
        ], children=[
            box("Knob", (0, 0, 0), (0.22, 0.22, 0.06), (0.85, 0.75, 0.5, 1), "metal"),
            text3d("Value", (0, 0, -0.032), "0", 0.15, INK),
        ]))
        check_element(ITEM_VIEW, f"music box dial {i + 1}", (x, 0.02, -0.43),
                      ITEM_BLOCKERS + [("the puzzle buttons", GIMMICK_BUTTONS)], MUSIC_BOX_POSES["music_boxg"])
    check_element(ITEM_VIEW, "music box answer button", (0, -0.17, -0.42),
                  ITEM_BLOCKERS + [("the puzzle buttons", GIMMICK_BUTTONS)], MUSIC_BOX_POSES["music_boxg"])
    return obj("music_box", active=False, comps=[
        item_info("music_box", MUSIC_BOX_POSES),
        {"type": "BoxCollider", "size": [1.2, 0.7, 0.8]},
        {"type": "GimmickManager", "_gimmickId": "gimmick_music_box",
         "_buttonList": [f"{path}/Dial{i + 1}" for i in range(3)], "_useAnswerButton": True,
         "_gimmickLampMesh": path + "/Lamp", "_answerList": DIAL_ANSWER},
    ], children=[
        box("Body", (0, 0, 0), (1.2, 0.7, 0.8), (0.55, 0.32, 0.2, 1), "wood"),
        box("Inlay", (0, 0.2, -0.401), (0.9, 0.06, 0.005), (0.85, 0.7, 0.35, 1)),
        obj("LidHinge", (0, 0.35, 0.4), children=[
            box("Lid", (0, 0.05, -0.41), (1.24, 0.1, 0.84), (0.6, 0.36, 0.22, 1), "wood"),
            box("Mirror", (0, -0.001, -0.41), (1.0, 0.01, 0.7), (0.75, 0.8, 0.85, 1)),
        ]),
        box("Comb", (0, 0.352, -0.1), (0.8, 0.01, 0.3), (0.85, 0.85, 0.9, 1), "metal"),
        box("Drum", (0, 0.36, 0.15), (0.7, 0.06, 0.06), BRASS, "metal"),
        box("Crank", (0.68, 0, 0), (0.16, 0.05, 0.05), BRASS, "metal"),
        obj("CheckButton", (0, -0.17, -0.42), comps=[
            {"type": "BoxCollider", "size": [0.3, 0.12, 0.05]},
            {"type": "ButtonAnimator", "_targetObject": path + "/CheckButton", "_usePosition": True,
             "_additionValueForPosition": [0, 0, 0.015], "_gimmickManager": path, "_isAnswerButton": True,
             "_onSound": "button_switch1", "_offSound": ""},
        ], children=[
            box("Cap", (0, 0, 0), (0.3, 0.12, 0.05), (0.85, 0.2, 0.2, 1)),
            text3d("Mark", (0, 0, -0.027), "♪", 0.1, (1, 1, 1, 1)),
        ]),
        box("Lamp", (0.4, -0.17, -0.41), (0.07, 0.07, 0.02), LAMP_OFF),
        obj("Tray", (0, -0.3, -0.05), children=[
            box("Front", (0, 0, -0.35), (1.0, 0.08, 0.02), (0.5, 0.3, 0.18, 1), "wood"),
            box("NoteHalf", (0.1, 0.045, -0.2), (0.3, 0.005, 0.25), PAPER, rot=(0, 15, 0)),
        ]),
    ] + dials)


def items():
    models = [
        obj("brass_key", active=False, comps=[item_info("brass_key", still("brass_key", (0, 0, 30)))], children=[
            box("Bow", (-0.55, 0, 0), (0.45, 0.45, 0.08), BRASS, "metal"),
            box("BowHole", (-0.55, 0, -0.041), (0.2, 0.2, 0.005), (0.12, 0.12, 0.15, 1)),
            box("Shaft", (0.2, 0, 0), (1.1, 0.1, 0.08), BRASS, "metal"),
            box("BitA", (0.6, -0.15, 0), (0.1, 0.22, 0.08), BRASS, "metal"),
            box("BitB", (0.42, -0.12, 0), (0.08, 0.16, 0.08), BRASS, "metal"),
        ]),
        obj("candle", active=False, comps=[item_info("candle", still("candle", (0, 0, 10)))], children=[
            box("Wax", (0, -0.1, 0), (0.35, 1.4, 0.35), (0.97, 0.95, 0.88, 1)),
            box("Drip", (0.12, 0.4, -0.18), (0.08, 0.25, 0.02), (0.95, 0.92, 0.84, 1)),
            box("Wick", (0, 0.68, 0), (0.04, 0.18, 0.04), INK),
        ]),
        obj("torn_note", active=False, comps=[item_info("torn_note", still("torn_note"))], children=[
            box("Paper", (0, 0, 0), (0.8, 1.8, 0.02), PAPER),
            box("TornEdgeA", (0.42, 0.4, 0), (0.1, 0.3, 0.02), PAPER, rot=(0, 0, 20)),
            box("TornEdgeB", (0.42, -0.3, 0), (0.1, 0.35, 0.02), PAPER, rot=(0, 0, -15)),
            text3d("Code", (0.05, 0.1, -0.02), f"{DOOR_CODE[0]} {DOOR_CODE[1]}", 0.35, INK),
            box("LineA", (0, 0.6, -0.012), (0.6, 0.02, 0.002), (0.6, 0.65, 0.8, 1)),
            box("LineB", (0, -0.4, -0.012), (0.6, 0.02, 0.002), (0.6, 0.65, 0.8, 1)),
        ]),
        obj("note", active=False, comps=[item_info("note", still("note"))], children=[
            box("Paper", (0, 0, 0), (1.5, 1.8, 0.02), PAPER),
            box("Seam", (0, 0, -0.012), (0.01, 1.8, 0.002), (0.75, 0.72, 0.65, 1)),
            text3d("Code", (0, 0.1, -0.02), " ".join(str(d) for d in DOOR_CODE), 0.35, INK),
            box("LineA", (0, 0.6, -0.012), (1.3, 0.02, 0.002), (0.6, 0.65, 0.8, 1)),
            box("LineB", (0, -0.4, -0.012), (1.3, 0.02, 0.002), (0.6, 0.65, 0.8, 1)),
        ]),
        music_box_model(),
        obj("gem", active=False, comps=[item_info("gem", still("gem", (20, 30, 0)))], children=[
            box("Stone", (0, 0, 0), (0.75, 0.75, 0.75), (0.25, 0.45, 0.95, 1), rot=(45, 0, 45),
                emission=(0.05, 0.1, 0.3, 1)),
            box("Facets", (0, 0, 0), (0.75, 0.75, 0.75), (0.35, 0.55, 1, 1), rot=(0, 45, 45),
                emission=(0.05, 0.1, 0.3, 1)),
        ]),
        obj("door_knob", active=False, comps=[item_info("door_knob", still("door_knob", (-15, -40, 0)))], children=[
            box("Rose", (0, 0, 0.3), (0.7, 0.7, 0.1), BRASS, "metal"),
            box("Neck", (0, 0, 0.05), (0.18, 0.18, 0.45), BRASS, "metal"),
            box("Grip", (0, 0, -0.3), (0.5, 0.5, 0.5), BRASS, "metal", rot=(45, 45, 0)),
            box("GripRound", (0, 0, -0.3), (0.5, 0.5, 0.5), BRASS, "metal", rot=(0, 45, 45)),
            box("Spindle", (0, 0, 0.5), (0.1, 0.1, 0.3), (0.4, 0.4, 0.45, 1), "metal"),
        ]),
        obj("ItemLight", (0, 1, -2), (20, 0, 0), comps=[{"type": "Light", "intensity": 0.3, "enabled": False}]),
    ]
    return obj("ItemStage", (100, 0, 0), children=models)


def item_groups():
    b = ITEM_BLOCKERS
    v = ITEM_VIEW
    box_closed = MUSIC_BOX_POSES["music_boxa"]
    solved = ("gimmick_music_box", True)

    def group(item_id, states):
        return obj(item_id + "_event", active=False, comps=[stretch()],
                   children=[obj(s, comps=[stretch()], children=areas) for s, areas in states])

    lid = v.rect_of((0, 0.4, 0), (1.24, 0.1, 0.84), box_closed, pad=0)
    check_clear("music box lid", lid[0], b)
    front = v.rect_of((0, 0.0, -0.43), (1.0, 0.3, 0.06), box_closed, pad=0)
    check_clear("music box dials", front[0], b)
    tray = v.rect_of((0, -0.3, -0.4), (1.0, 0.1, 0.1), box_closed, pad=6)
    check_clear("music box tray", tray[0], b)
    read = ((0, 60), (300, 300))
    return obj("ItemEvents", comps=[stretch()], children=[
        group("brass_key", [("brass_keya", [area("Look", read, [
            {"eventType": "DISPLAY_MESSAGE", "eventId": "msg_brass_key"}], on_item=True)])]),
        group("candle", [("candlea", [])]),
        group("torn_note", [("torn_notea", [area("Read", read, [
            {"eventType": "DISPLAY_MESSAGE", "eventId": "msg_torn_note"}], on_item=True)])]),
        group("note", [("notea", [area("Read", read, [
            {"eventType": "DISPLAY_MESSAGE", "eventId": "msg_note"}], on_item=True)])]),
        group("music_box", [
            ("music_boxa", [
                area("Lid", lid, [refresh(restricted(
                    {"eventType": "KEY_EVENT", "eventId": "ke_music_box_opened", "isOnetimeEvent": True,
                     "useAutoMove": True, "autoMoveRoomId": "music_boxb"},
                    cond(("ke_music_box_opened", False))))], on_item=True),
                area("OpenedLid", lid, [restricted({"eventType": "ITEM_CHANGE_STATE", "eventId": "music_boxb"},
                                                   cond(("ke_music_box_opened", True)))], on_item=True),
            ]),
            ("music_boxb", [
                area("Dials", front, [refresh(post(restricted(
                    {"eventType": "GIMMICK", "eventId": "music_boxg", "eventRoomIdList": ["music_boxb"]},
                    cond(("gimmick_music_box", False))), "msg_music_box_solved"))], on_item=True,
                    gimmick="ItemStage/music_box"),
                area("Tray", tray, [refresh(post(restricted(
                    {"eventType": "KEY_EVENT", "eventId": "ke_note_joined", "isOnetimeEvent": True,
                     "useAutoRemoveItem": True,
                     "autoRemoveItemIdList": [{"itemId": "torn_note", "useItemExchange": True,
                                               "exchangeItemId": "note"}]},
                    cond(solved, ("ke_get_torn_note", True), ("ke_note_joined", False))), "msg_note_joined"))],
                    on_item=True),
                area("HalfNoteInTray", tray, [restricted(
                    {"eventType": "DISPLAY_MESSAGE", "eventId": "msg_half_in_tray"},
                    cond(solved, ("ke_get_torn_note", False)))], on_item=True),
            ]),
            ("music_boxg", []),
        ]),
        group("gem", [("gema", [])]),
        group("door_knob", [("door_knoba", [])]),
    ])


# ---------------------------------------------------------------- object states


def shown(target, when, enabled=True):
    return {"target": target, "isEnabled": enabled, "andOrLockRestrictEnableList": when}


def state_refresher():
    dw, ew, kw, bw = ("Room3D/Atelier/" + w for w in ("DoorWall", "EaselWall", "DeskWall", "BookshelfWall"))
    entries = [
        shown(dw + "/PlantPot/KeyInSoil", [cond(("ke_get_brass_key", True))], False),
        shown(dw + "/BronzeCoin", [cond(("ke_badge_bronze", True))], False),
        shown(ew + "/Easel/SignedNotes", [cond(("gimmick_painting", True))]),
        shown(ew + "/Easel/Gem", [cond(("gimmick_painting", True), ("ke_get_gem", False))]),
        shown(ew + "/Easel/Gem", [cond(("ke_get_gem", True))], False),
        shown(ew + "/BrushJar/SilverCoin", [cond(("ke_badge_silver", True))], False),
        shown(kw + "/Desk/MusicBox", [cond(("ke_get_music_box", True))], False),
        shown(kw + "/Desk/Drawer/Slide/Candle", [cond(("ke_get_candle", True))], False),
        shown(kw + "/Desk/Drawer/Slide/TornNote", [cond(("ke_get_torn_note", True))], False),
        shown(bw + "/LitCandle", [cond(("ke_candle_lit", True))]),
        shown(bw + "/ColourMarks", [cond(("ke_candle_lit", True))]),
        shown(bw + "/Bookshelf/GoldCoin", [cond(("ke_candle_lit", True), ("ke_badge_gold", False))]),
        shown(bw + "/Bookshelf/GoldCoin", [cond(("ke_badge_gold", True))], False),
        shown(bw + "/Bookshelf/Compartment/Strongbox", [cond(("gimmick_books", True))]),
        shown(bw + "/Bookshelf/Compartment/Panel", [cond(("gimmick_books", True))], False),
        shown(bw + "/Bookshelf/Compartment/Strongbox/SetGem", [cond(("ke_gem_set", True))]),
        shown(dw + "/Door/Leaf/PlacedKnob", [cond(("ke_knob_placed", True))]),
        dict(shown("ItemStage/music_box/LidHinge", [cond(("ke_music_box_opened", True))]),
             useVariableRotation=True, variableRotation=[110, 0, 0]),
        dict(shown("ItemStage/music_box/Tray", [cond(("gimmick_music_box", True))]),
             useVariablePosition=True, variablePosition=[0, -0.3, -0.35]),
        shown("ItemStage/music_box/Tray/NoteHalf", [cond(("ke_note_joined", True))], False),
    ]
    return obj("StateRefresher", comps=[{"type": "ObjectStateManager", "_targetObjects": entries}])


# ---------------------------------------------------------------- rooms (camera poses)


def room(room_id, wall, view, info, far=20):
    position, rotation = world_pose(wall, view)
    return obj(room_id, position, rotation, comps=[
        dict({"type": "RoomInfo"}, **info), {"type": "Camera", "enabled": False, "farClipPlane": far}])


ROOMS = [
    ("r01", "DoorWall", ROOM_VIEW, {"leftRoomId": "r04", "rightRoomId": "r02", "roomNameJP": "扉の壁",
                                    "roomNameEN": "Door wall"}),
    ("r02", "EaselWall", ROOM_VIEW, {"leftRoomId": "r01", "rightRoomId": "r03", "roomNameJP": "イーゼルの壁",
                                     "roomNameEN": "Easel wall"}),
    ("r03", "DeskWall", ROOM_VIEW, {"leftRoomId": "r02", "rightRoomId": "r04", "roomNameJP": "机の壁",
                                    "roomNameEN": "Desk wall",
                                    "roomAnimationAndSoundPlayer": "Room3D/Atelier/DeskWall/Clock"}),
    ("r04", "BookshelfWall", ROOM_VIEW, {"leftRoomId": "r03", "rightRoomId": "r01", "roomNameJP": "本棚の壁",
                                         "roomNameEN": "Bookshelf wall"}),
    ("r01_keypad", "DoorWall", KEYPAD_VIEW, {"backRoomId": "r01", "useMoveStepBack": True, "moveRoomTypeForStepBack": "MOVE_WALK",
                                             "roomNameJP": "扉の錠",
                                             "roomNameEN": "Door lock"}),
    ("r02_painting", "EaselWall", PAINTING_VIEW, {"backRoomId": "r02", "useMoveStepBack": True, "moveRoomTypeForStepBack": "MOVE_WALK",
                                                  "roomNameJP": "描きかけの絵", "roomNameEN": "The painting"}),
    ("r03_drawer", "DeskWall", DRAWER_VIEW, {
        "backRoomId": "r03", "moveRoomTypeForStepBack": "MOVE_FADE", "roomNameJP": "机の引き出し",
        "roomNameEN": "Desk drawer",
        "useMoveRestrictionsForBackRoom": True,
        "_andOrLockRestrictEnableList": [cond(("ac_desk_drawer", False))],
        "useMessageForMoveRestrictions": True, "messageIdForMoveRestrictions": "msg_close_drawer",
        "_animationSound": "door_locked", "useProxyRoomId": True, "proxyRoomId": "r03"}),
    ("r04_shelf", "BookshelfWall", SHELF_VIEW, {"backRoomId": "r04", "roomNameJP": "本棚",
                                                "roomNameEN": "Bookshelf"}),
    ("r04_books", "BookshelfWall", BOOKS_VIEW, {
        "backRoomId": "r04", "useMoveStepBack": True, "moveRoomTypeForStepBack": "MOVE_WALK",
        "useRelayMoveBack": True, "relayMoveBackRoomId": "r04_shelf", "roomNameJP": "色の本",
        "roomNameEN": "Coloured books"}),
]


def room_events():
    groups = {
        "r01": door_wall_areas(),
        "r02": easel_wall_areas(),
        "r03": desk_wall_areas(),
        "r04": bookshelf_wall_areas(),
        "r01_keypad": [],
        "r02_painting": [],
        "r03_drawer": drawer_view_areas(),
        "r04_shelf": [],
        "r04_books": [],
    }
    return obj("RoomEvents", comps=[stretch()],
               children=[obj(r, comps=[stretch()], children=groups[r]) for r, *_ in ROOMS])


# ---------------------------------------------------------------- interface


def badge_animator(state, rest_scale, peak, stays=True):
    """A badge that pops up; one that does not stay shrinks away again at the end."""
    end = [1, 1, 1] if stays else [0, 0, 0]
    return {"type": "Animator", "enabled": False, "states": [
        {"name": "Idle", "clip": {"length": 1, "tracks": [
            {"path": "", "property": "localScale", "keys": [{"time": 0, "value": rest_scale}]}]}},
        {"name": state, "clip": {"length": 1, "tracks": [
            {"path": "", "property": "localScale", "keys": [
                {"time": 0, "value": [0, 0, 0]}, {"time": 0.3, "value": [peak, peak, 1]},
                {"time": 0.75, "value": [1, 1, 1]}, {"time": 1, "value": end}]}]}}]}


MEDALS = [("Gold", "medal_gold"), ("Silver", "medal_silver"), ("Bronze", "medal_bronze")]


def static_canvas():
    badges = [obj(n, active=False, comps=[rect((-45 + 45 * i, 0), (40, 40)), image(sprite=s, raycast=False)])
              for i, (n, s) in enumerate(MEDALS)]
    awards = [obj(n + "Award", scale=(0, 0, 0), comps=[
        rect((0, 100), (160, 160)), image(sprite=s, raycast=False),
        badge_animator(f"Get{n}BadgeInUIAnimation1", [0, 0, 0], 1.2, stays=False)]) for n, s in MEDALS]
    button_tint = (1, 1, 1, 0.85)
    return obj("StaticCanvas", comps=[{"type": "Canvas", "sortingOrder": 20}], children=[
        obj("Header", comps=[rect((0, -110), (480, 80), ([0.5, 1], [0.5, 1]))], children=[
            obj("RoomNameBackground", comps=[rect((0, 0), (300, 50)), image((0.1, 0.07, 0.05, 0.55), raycast=False)]),
            obj("RoomName", comps=[rect((0, 0), (300, 50)), ui_text("", 26, align=CENTERED)]),
            obj("Badges", comps=[rect((190, 0), (130, 40))], children=badges),
        ]),
        obj("MoveButtons", comps=[stretch()], children=[
            obj("Left", comps=[rect(*MOVE_LEFT), image(button_tint, "arrow_left"),
                               {"type": "StageButton", "action": "MoveLeft"}]),
            obj("Right", comps=[rect(*MOVE_RIGHT), image(button_tint, "arrow_right"),
                                {"type": "StageButton", "action": "MoveRight"}]),
            obj("Back", comps=[rect(*MOVE_BACK), image(button_tint, "arrow_back"),
                               {"type": "StageButton", "action": "MoveBack"}]),
            obj("StepBack", active=False, comps=[rect(*MOVE_BACK), image(button_tint, "arrow_back"),
                                                 {"type": "StageButton", "action": "MoveBack"}]),
        ]),
        obj("ItemList", comps=[rect((0, 50), (480, 90), ([0.5, 0], [0.5, 0])),
                               image((0.12, 0.09, 0.07, 0.8), raycast=False)], children=[
            obj("Content", comps=[stretch(), {"type": "HorizontalLayoutGroup", "paddingLeft": 10, "spacing": 8}]),
        ]),
        obj("Templates", active=False, children=[
            obj("ItemBox", comps=[
                rect((0, 0), (62, 62)), image((0.95, 0.92, 0.85, 1)),
                {"type": "ListItemButton", "itemImage": "StaticCanvas/Templates/ItemBox/Icon",
                 "overImage": "StaticCanvas/Templates/ItemBox/Over",
                 "itemCountText": "StaticCanvas/Templates/ItemBox/Count"}], children=[
                obj("Icon", comps=[rect((0, 0), (54, 54)), image(raycast=False)]),
                obj("Over", comps=[rect((0, 0), (62, 62)), image((1, 0.8, 0, 0.45), raycast=False, enabled=False)]),
                obj("Count", comps=[rect((20, -20), (30, 30)), {"type": "Text", "fontSize": 18,
                                                                  "raycastTarget": False}]),
            ]),
        ]),
        obj("MessageArea", active=False, comps=[stretch(), image((0, 0, 0, 0.25)),
                                                {"type": "StageButton", "action": "CloseMessage"}], children=[
            obj("Box", comps=[rect((0, -230), (460, 170)), image((0.1, 0.07, 0.05, 0.85), raycast=False)]),
            obj("MessageText", comps=[rect((0, -225), (430, 150)), ui_text("", 22)]),
            obj("NextPageMark", comps=[rect((205, -295), (24, 24)), image((1, 0.9, 0.6, 1), "arrow_back",
                                                                          raycast=False)]),
        ]),
        obj("BadgeAward", comps=[stretch()], children=awards),
    ])


def localize(path, jp, en):
    """Shows the Text at `path` in the player's language."""
    return {"type": "LocalizeText", "_text": path, "_textJP": jp, "_textEN": en}


def localized_label(parent, jp, en, size):
    return obj("Label", comps=[stretch(), ui_text(jp, size, (0.2, 0.14, 0.1, 1), CENTERED),
                               localize(parent + "/Label", jp, en)])


def result_canvas():
    medals = [obj(n, active=False, comps=[rect((-130 + 130 * i, 80), (110, 110)), image(sprite=s, raycast=False),
                                          badge_animator(f"Get{n}BadgeInResultUIAnimation1", [1, 1, 1], 1.3)])
              for i, (n, s) in enumerate(MEDALS)]
    button = (0.95, 0.9, 0.8, 1)
    return obj("ResultCanvas", comps=[{"type": "Canvas", "sortingOrder": 30, "enabled": False}], children=[
        obj("ResultScreen", comps=[
            stretch(), image((0.12, 0.09, 0.08, 1)),
            {"type": "ResultController", "_resultCanvas": "ResultCanvas",
             "_goldBadgeAnimator": "ResultCanvas/ResultScreen/Gold",
             "_silverBadgeAnimator": "ResultCanvas/ResultScreen/Silver",
             "_bronzeBadgeAnimator": "ResultCanvas/ResultScreen/Bronze",
             "_goldBadge": "ResultCanvas/ResultScreen/Gold", "_silverBadge": "ResultCanvas/ResultScreen/Silver",
             "_bronzeBadge": "ResultCanvas/ResultScreen/Bronze",
             "_officialText": "ResultCanvas/ResultScreen/OfficialText",
             "_creditController": "CreditCanvas/Credits"}], children=[
            obj("Title", comps=[rect((0, 250), (400, 60)), ui_text("脱出成功", 36, (1, 0.9, 0.7, 1), CENTERED),
                                localize("ResultCanvas/ResultScreen/Title", "脱出成功", "ESCAPED!")]),
            obj("Subtitle", comps=[rect((0, 190), (400, 40)), ui_text("ATELIER", 22, (0.9, 0.85, 0.75, 1), CENTERED),
                                   localize("ResultCanvas/ResultScreen/Subtitle", "アトリエ", "ATELIER")]),
        ] + medals + [
            obj("OfficialText", comps=[rect((0, -120), (300, 40)), ui_text("公式SNS", 20, align=CENTERED)]),
            obj("HomeButton", comps=[rect((-110, -250), (180, 70)), image(button),
                                     {"type": "StageButton", "action": "ResultHome"}],
                children=[localized_label("ResultCanvas/ResultScreen/HomeButton", "ホーム", "HOME", 24)]),
            obj("StageTitleButton", comps=[rect((110, -250), (180, 70)), image(button),
                                           {"type": "StageButton", "action": "ResultStageTitle"}],
                children=[localized_label("ResultCanvas/ResultScreen/StageTitleButton", "タイトル", "TITLE", 24)]),
            obj("CreditButton", comps=[rect((0, -340), (180, 50)), image(button),
                                       {"type": "StageButton", "action": "ResultCredit"}],
                children=[localized_label("ResultCanvas/ResultScreen/CreditButton", "クレジット", "CREDITS", 20)]),
            obj("EpilogueButton", comps=[rect((0, -175), (180, 44)), image(button),
                                         {"type": "StoryButton", "_storyController": "StoryCanvas/Story",
                                          "action": "Start", "storyId": "ed001", "ending": True}],
                children=[localized_label("ResultCanvas/ResultScreen/EpilogueButton", "エピローグ", "EPILOGUE", 20)]),
            obj("ShareButton", comps=[rect((180, 330), (80, 60)), image((0.3, 0.7, 1, 1)),
                                      {"type": "StageButton", "action": "ShareForEnding"}],
                children=[label("SNS", 22)]),
        ]),
    ])


# ---------------------------------------------------------------- the story reader and the credits

# The opening: what brought the player here and why the door will not open.
# Each page is a list of lines (picture, Japanese, English); a picture of ""
# keeps the one shown.
OPENING = [
    [("sketch", "一通の手紙に呼ばれて、路地の奥の古いアトリエを訪ねた。",
      "A letter brought you to the old atelier at the end of the lane."),
     ("", "「最後の絵を見に来てほしい。扉は開けておく」と画家は書いていた。",
      "\"Come and see my last picture,\" the painter wrote. \"The door will be open.\"")],
    [("music_box", "油絵の具とろうの匂いがする。けれど画家の姿はどこにもない。",
      "The room smells of oil paint and candle wax, but the painter is nowhere to be seen."),
     ("", "背後で扉が閉まった。見ると、ドアノブが外されている。",
      "Behind you the door swings shut. Its knob has been taken off.")],
    [("door_knob", "出口は自分で見つけろ、ということらしい。",
      "It seems you are meant to find the way out yourself."),
     ("", "画家が残していったものを、よく見てみよう。",
      "Look closely at everything the painter left behind.")],
]

# The epilogue, read from the result screen.
EPILOGUE = [
    [("door_knob", "ノブを回すと、扉は静かに開いた。", "The knob turns, and the door opens without a sound."),
     ("", "外では画家が笑って待っていた。「最後の絵は、このアトリエそのものだよ」",
      "Outside, the painter is waiting with a smile. \"My last picture is the atelier itself.\"")],
    [("sketch", "謎を解いたあなたの名前が、スケッチの隅に書き加えられた。",
      "Your name is added to the corner of the sketch: the one who solved it.")],
]

CREDITS_JP = ("アトリエ\n\nステージ制作\nKestrova チーム\n\n絵と音\nビルドが計算で生成したもの"
              "\n\n遊んでくれてありがとう！")
CREDITS_EN = ("ATELIER\n\nStage design\nThe Kestrova team\n\nPictures and sounds\nmade by the build from arithmetic"
              "\n\nThank you for playing!")


def story_pages(pages):
    return [{"List": [{"storyImageName": picture, "storyTextJP": jp, "storyTextEN": en}
                      for picture, jp, en in page]} for page in pages]


def story_and_credits():
    """The story panel (the opening at a new game, the epilogue from the result screen) and the credits."""
    story = "StoryCanvas/Story"
    return [
        obj("StoryCanvas", comps=[{"type": "Canvas", "sortingOrder": 36, "enabled": False}], children=[
            obj("Story", comps=[
                stretch(), image((0.07, 0.05, 0.04, 1)),
                {"type": "StoryButton", "_storyController": story, "action": "Tap"},
                {"type": "StoryController", "_scenarioListItemsForOpening": story_pages(OPENING),
                 "_scenarioListItemsForEnding1": story_pages(EPILOGUE), "_storyCanvas": "StoryCanvas",
                 "_storyText": story + "/Text", "_storyImage": story + "/Picture", "_useStoryPage": True,
                 "_storyPageText": story + "/Page"},
                {"type": "StoryOnNewGame", "_storyController": story, "storyId": "op001"}], children=[
                obj("Frame", comps=[rect((0, 150), (340, 340)), image((0.85, 0.78, 0.65, 1), raycast=False)]),
                obj("Picture", comps=[rect((0, 150), (300, 300)), image(raycast=False)]),
                obj("Text", comps=[rect((0, -170), (420, 250)), ui_text("", 22, (0.95, 0.92, 0.85, 1))]),
                obj("Page", comps=[rect((0, -345), (200, 36)), ui_text("", 18, (0.8, 0.75, 0.65, 1), CENTERED)]),
            ]),
        ]),
        obj("CreditCanvas", comps=[{"type": "Canvas", "sortingOrder": 35, "enabled": False}], children=[
            obj("Credits", comps=[
                stretch(), image((0.05, 0.04, 0.04, 0.96)),
                {"type": "CreditController", "_creditCanvas": "CreditCanvas",
                 "_creditText": "CreditCanvas/Credits/Text", "_creditTextJP": CREDITS_JP,
                 "_creditTextEN": CREDITS_EN}], children=[
                obj("Text", comps=[rect((0, 40), (400, 560)), ui_text("", 24, (0.95, 0.9, 0.8, 1), CENTERED)]),
                obj("Close", comps=[rect((0, -330), (400, 40)), ui_text("×", 30, (0.9, 0.85, 0.75, 1), CENTERED)]),
            ]),
        ]),
    ]


# ---------------------------------------------------------------- the stage title


def localized_label(path, jp, en, size, color=(1, 1, 1, 1), pos=None, box_size=None, name="Label"):
    """A text in both languages: Japanese in the scene, English when the settings say so."""
    placement = rect(pos, box_size) if pos is not None else stretch()
    return obj(name, comps=[placement, ui_text(jp, size, color, CENTERED),
                            {"type": "LocalizeText", "_text": f"{path}/{name}", "_textJP": jp, "_textEN": en}])


def inactive(o):
    """The same object, inactive until code shows it."""
    return {"name": o["name"], "active": False, **{k: v for k, v in o.items() if k != "name"}}


def title_button(parent, name, pos, size, color, jp, en, text_size=28, text_color=(0.2, 0.14, 0.1, 1), active=True):
    path = f"{parent}/{name}"
    return obj(name, active=active, comps=[rect(pos, size), image(color), {"type": "Button"}],
               children=[localized_label(path, jp, en, text_size, text_color)])


TITLE_PANEL = "StageTitleCanvas/Panel"
TITLE_DIALOG = "StageTitleDialog"


def title_screen():
    """The stage title: its own view of the atelier, the panel with the stage's
    name, New game / Continue, home and menu, and the question asked before a
    saved game is deleted."""
    camera = obj("TitleCamera", (1.5, 1.6, -1.5), (6, -45, 0),
                 comps=[{"type": "Camera", "enabled": False, "fieldOfView": 66, "farClipPlane": 20}])
    light = (0.98, 0.95, 0.88, 1)
    panel = obj("StageTitleCanvas", comps=[
        {"type": "Canvas", "sortingOrder": 25, "enabled": False},
        {"type": "StageTitleController", "_stageTitleCanvas": "StageTitleCanvas", "TitleCamera": "TitleCamera",
         "_dialogSelectController": TITLE_DIALOG,
         "_newGameButton": f"{TITLE_PANEL}/NewGameButton", "_continueButton": f"{TITLE_PANEL}/ContinueButton",
         "_homeButton": f"{TITLE_PANEL}/HomeButton", "_menuButton": f"{TITLE_PANEL}/MenuButton",
         "_progressProblemLine": f"{TITLE_PANEL}/ProgressProblem"}], children=[
        obj("Panel", comps=[stretch()], children=[
            # Catches every press the buttons do not take: nothing of the room
            # beneath reacts while the title is up.
            obj("Shade", comps=[stretch(), image((0.08, 0.05, 0.03, 0.25))]),
            obj("Band", comps=[rect((0, 170), (480, 190)), image((0.12, 0.08, 0.05, 0.78), raycast=False)]),
            obj("Series", comps=[rect((0, 235), (400, 30)), ui_text("K01", 20, (1, 0.85, 0.55, 1), CENTERED)]),
            localized_label(TITLE_PANEL, "アトリエからの脱出", "Escape from the Atelier", 38, (1, 0.95, 0.85, 1),
                            (0, 175), (460, 70), name="StageName"),
            localized_label(TITLE_PANEL, "画家の仕事部屋に閉じ込められた。", "Locked in a painter's studio.", 20,
                            (0.92, 0.86, 0.76, 1), (0, 118), (460, 40), name="Tagline"),
            # Shown only while the saved progress cannot be read.
            inactive(localized_label(TITLE_PANEL, "保存データを読み込めませんでした", "Your progress could not be read", 22,
                                     (1, 0.55, 0.45, 1), (0, 30), (460, 40), name="ProgressProblem")),
            title_button(TITLE_PANEL, "NewGameButton", (0, -150), (300, 78), light, "はじめから", "NEW GAME", 30),
            title_button(TITLE_PANEL, "ContinueButton", (0, -250), (300, 78), (1, 0.86, 0.55, 1), "つづきから",
                         "CONTINUE", 30),
            title_button(TITLE_PANEL, "HomeButton", (-170, 340), (120, 60), (0.95, 0.9, 0.8, 0.9), "ホーム", "HOME",
                         22),
            title_button(TITLE_PANEL, "MenuButton", (170, 340), (120, 60), (0.95, 0.9, 0.8, 0.9), "メニュー", "MENU",
                         22),
        ]),
    ])
    dialog_panel = f"{TITLE_DIALOG}/Panel"
    dialog = obj(TITLE_DIALOG, comps=[
        {"type": "Canvas", "sortingOrder": 40, "enabled": False},
        {"type": "DialogSelectController", "_dialogCanvas": TITLE_DIALOG, "_headerTitleText": f"{dialog_panel}/Title",
         "_messageText": f"{dialog_panel}/Message", "okButton": f"{dialog_panel}/OkButton",
         "cancelButton": f"{dialog_panel}/CancelButton"}], children=[
        obj("Shade", comps=[stretch(), image((0, 0, 0, 0.45))]),
        obj("Panel", comps=[rect((0, 0), (420, 300)), image((0.98, 0.96, 0.9, 1))], children=[
            obj("Title", comps=[rect((0, 110), (380, 50)), ui_text("タイトル", 28, (0, 0, 0, 1), CENTERED)]),
            obj("Message", comps=[rect((0, 20), (380, 120)), ui_text("メッセージ", 22, (0, 0, 0, 1), CENTERED)]),
            title_button(dialog_panel, "OkButton", (-100, -100), (160, 60), (0.3, 0.6, 1, 1), "OK", "OK", 26,
                         (1, 1, 1, 1)),
            title_button(dialog_panel, "CancelButton", (100, -100), (160, 60), (0.7, 0.7, 0.7, 1), "キャンセル",
                         "CANCEL", 24, (1, 1, 1, 1)),
        ]),
    ])
    return [camera, panel, dialog]


TITLE_REFS = {"_stageTitleController": "StageTitleCanvas"}


# ---------------------------------------------------------------- the tutorial


TUTORIAL = "TutorialCanvas"
TUTORIAL_PAGES = [
    ("調べる", "Look around",
     "気になる場所をタップすると、調べたり、近づいたりできます。",
     "Tap anything that catches your eye to look at it or step closer."),
    ("移動する", "Move",
     "左右の矢印で壁を見回し、下の矢印で一歩下がります。",
     "The side arrows turn you to the next wall; the lower arrow steps back."),
    ("アイテム", "Items",
     "拾ったアイテムは下の欄に入ります。タップで選び、もう一度タップで詳しく調べられます。",
     "What you pick up goes into the bar below. Tap it to select it, tap again to look closer."),
]


def tutorial_screen(pages=TUTORIAL_PAGES):
    """The tutorial: full-screen pages that slide sideways (buttons or a swipe),
    with previous / next, and a play or close button on the last page."""
    view = f"{TUTORIAL}/View"
    page_objects = []
    for i, (head_jp, head_en, body_jp, body_en) in enumerate(pages):
        path = f"{view}/Content/Page{i + 1}"
        page_objects.append(obj(f"Page{i + 1}", comps=[{"type": "RectTransform"}], children=[
            obj("Card", comps=[rect((0, 40), (420, 440)), image((0.98, 0.96, 0.9, 1), raycast=False)]),
            obj("Number", comps=[rect((0, 225), (380, 30)),
                                 ui_text(f"{i + 1} / {len(pages)}", 20, (0.45, 0.35, 0.25, 1), CENTERED)]),
            localized_label(path, head_jp, head_en, 34, (0.2, 0.14, 0.1, 1), (0, 170), (380, 60), name="Heading"),
            localized_label(path, body_jp, body_en, 24, (0.25, 0.2, 0.15, 1), (0, 20), (360, 220), name="Body"),
        ]))
    button = (0.95, 0.9, 0.8, 1)
    # Above the menu (35), which opens it and stays open under it.
    return obj(TUTORIAL, comps=[
        {"type": "Canvas", "sortingOrder": 38, "enabled": False},
        {"type": "TutorialController", "_tutorialCanvas": TUTORIAL, "_tutorialScrollRect": view,
         "_tutorialPreviousButton": f"{TUTORIAL}/PreviousButton", "_tutorialNextButton": f"{TUTORIAL}/NextButton",
         "_tutorialPlayButton": f"{TUTORIAL}/PlayButton", "_tutorialCloseButton": f"{TUTORIAL}/CloseButton",
         "_tutorialSkipButton": f"{TUTORIAL}/SkipButton"}], children=[
        # Catches the presses beside the buttons; a drag on it does not turn pages.
        obj("Shade", comps=[stretch(), image((0.05, 0.03, 0.02, 0.7))]),
        obj("View", comps=[stretch(), image((1, 1, 1, 0)), {"type": "PagedScrollView", "content": f"{view}/Content"}],
            children=[obj("Content", comps=[{"type": "RectTransform"}], children=page_objects)]),
        title_button(TUTORIAL, "PreviousButton", (-150, -260), (130, 64), button, "もどる", "BACK", 24),
        title_button(TUTORIAL, "NextButton", (150, -260), (130, 64), button, "つぎへ", "NEXT", 24),
        title_button(TUTORIAL, "PlayButton", (150, -260), (130, 64), (1, 0.86, 0.55, 1), "はじめる", "PLAY", 24,
                     active=False),
        title_button(TUTORIAL, "CloseButton", (150, -260), (130, 64), (1, 0.86, 0.55, 1), "とじる", "CLOSE", 24,
                     active=False),
        title_button(TUTORIAL, "SkipButton", (170, 340), (120, 56), (0.9, 0.86, 0.8, 0.9), "スキップ", "SKIP", 22),
    ])


TUTORIAL_REFS = {"_tutorialController": TUTORIAL}

def popup_canvases():
    return [
        obj("ItemPopupBackgroundCanvas", comps=[{"type": "Canvas", "sortingOrder": 10, "enabled": False}], children=[
            obj("Shade", comps=[stretch(), image((0, 0, 0, 0.6))])]),
        obj("ItemPopupCanvas", comps=[{"type": "Canvas", "sortingOrder": 11, "enabled": False}], children=[
            obj("ItemBackdrop", comps=[rect(ITEM_VIEW_RECT[0], (400, 400)), image((0.93, 0.9, 0.84, 1), raycast=False)]),
            obj("ItemView", comps=[
                rect(*ITEM_VIEW_RECT), image((1, 1, 1, 1), "item"),
                {"type": "RenderTextureRaycaster", "renderItemCamera": "Item Camera",
                 "renderTextureImage": "ItemPopupCanvas/ItemView",
                 "renderTextureImageRect": "ItemPopupCanvas/ItemView"}]),
            obj("ItemName", comps=[rect((0, 290), (400, 50)), ui_text("", 28, align=CENTERED)]),
            obj("CloseButton", comps=[rect(*POPUP_CLOSE), image((1, 1, 1, 0.9), "close"),
                                      {"type": "StageButton", "action": "HideItemPopup"}]),
        ]),
        obj("ItemEventsCanvas", comps=[{"type": "Canvas", "sortingOrder": 12, "enabled": False}],
            children=[item_groups()]),
        obj("GimmickCanvas", comps=[{"type": "Canvas", "sortingOrder": 13, "enabled": False}], children=[
            obj("ResetButton", comps=[rect((-150, -262), (110, 70)), image((1, 1, 1, 0.9), "reset"),
                                      {"type": "StageButton", "action": "ResetGimmick"}]),
            obj("AutoAnswerButton", comps=[rect((150, -262), (110, 70)), image((1, 0.9, 0.5, 0.9), "hint"),
                                           {"type": "StageButton", "action": "AutoAnswerGimmick"}]),
        ]),
    ]


# ---------------------------------------------------------------- messages


def message(name, jp, en, kind=0):
    return {"name": name, "messageType": kind, "messageListJP": jp, "messageListEN": en}


def code_text(digits):
    return "".join(str(d) for d in digits)


MESSAGES = [
    message("msg_door_locked", ["扉には鍵がかかっている。", "ドアノブも外されている。"],
            ["The door is locked.", "Its knob has been taken off, too."]),
    message("msg_keypad_solved", ["カチリ。扉の錠が外れた。"], ["Click. The door's lock is released."], 2),
    message("msg_keypad_done", ["錠のランプは緑に灯っている。"], ["The lock's lamp glows green."]),
    message("msg_smock", ["絵の具だらけの仕事着だ。ポケットは空っぽ。"],
            ["A painter's smock covered in paint. The pockets are empty."]),
    message("msg_painting_solved", ["絵が元どおりになった。", f"イーゼルの台に「{SIGNED_NOTES}」と書かれたカードがある。宝石も置いてある。"],
            ["The picture is whole again.", f"On the easel's ledge, a card reads \"{SIGNED_NOTES}\". A gem lies beside it."], 2),
    message("msg_painting_done", [f"丘の上の家の絵だ。台のカードには「{SIGNED_NOTES}」。"],
            [f"A house on a hill. The card on the ledge reads \"{SIGNED_NOTES}\"."]),
    message("msg_window", ["窓の外は真っ暗だ。開きそうにない。"], ["It is pitch dark outside. The window won't open."]),
    message("msg_clock", ["古い柱時計が時を刻んでいる。"], ["The old wall clock ticks on."]),
    message("msg_sketch", ["鉛筆の下絵だ。丘の上の家、右上に太陽が描かれている。"],
            ["A pencil sketch: a house on a hill, the sun at the top right."]),
    message("msg_drawer_locked", ["引き出しには鍵がかかっている。"], ["The drawer is locked."]),
    message("msg_drawer_unlocked", ["鍵が回り、引き出しの錠が外れた。"], ["The key turns. The drawer is unlocked."], 2),
    message("msg_close_drawer", ["引き出しを閉めてから離れよう。"], ["Better close the drawer before stepping away."]),
    message("msg_brass_key", ["小さな真鍮の鍵。家具の鍵だろうか。"], ["A small brass key. For a piece of furniture?"]),
    message("msg_torn_note", [f"破れたメモだ。「扉の番号は {code_text(DOOR_CODE[:2])}……」", "残りは破り取られている。"],
            [f"A torn note: \"The door code is {code_text(DOOR_CODE[:2])}...\"", "The rest has been torn off."]),
    message("msg_note", [f"つなぎ合わせたメモ。「扉の番号は {code_text(DOOR_CODE)}」"],
            [f"The note, made whole: \"The door code is {code_text(DOOR_CODE)}.\""]),
    message("msg_music_box_solved", ["オルゴールが鳴り出し、底の隠し皿が開いた。"],
            ["The music box starts to play, and a hidden tray slides out."], 2),
    message("msg_note_joined", ["皿の中にメモの残り半分があった。", "破れたメモと合わせると、ぴったりだ。"],
            ["The other half of a note lay in the tray.", "It fits the torn note exactly."], 2),
    message("msg_half_in_tray", ["皿の中に破れたメモの半分がある。もう半分はどこだろう。"],
            ["Half of a torn note lies in the tray. Where is the other half?"]),
    message("msg_dark_corner", ["本棚の隅は暗くてよく見えない。空の燭台がある。"],
            ["The corner by the shelf is too dark to see. There is an empty candlestick."]),
    message("msg_candle_lit", ["ろうそくを灯した。", "壁に色の印が浮かび上がった。"],
            ["The candle is lit.", "Coloured marks show up on the wall."], 2),
    message("msg_colour_marks", ["、".join(COLOUR_NAMES[c][0] for c in BOOK_ORDER) + "の印が縦に並んでいる。"],
            ["Marks from the top down: " + ", ".join(COLOUR_NAMES[c][1] for c in BOOK_ORDER) + "."]),
    message("msg_books_solved", ["本棚の下の板が外れ、小さな箱が現れた。"],
            ["A panel under the shelf comes loose, and a small box appears."], 2),
    message("msg_strongbox", ["小箱には宝石の形のくぼみがある。"], ["The small box has a hollow the shape of a gem."]),
    message("msg_knob_found", ["宝石がはまり、小箱が開いた。", "中にはドアノブが入っていた。"],
            ["The gem fits, and the box opens.", "Inside: a door knob."], 2),
]


# ---------------------------------------------------------------- the stage manager and sound


def stage_manager():
    return obj("StageManager", comps=[
        {"type": "StageManager", "MainCamera": "Main Camera", "ItemCamera": "Item Camera",
         "_camerasTransform": "Cameras", "_roomEventsPanel": "RoomEventsCanvas/RoomEvents",
         "_itemEventsPanel": "ItemEventsCanvas/ItemEvents", "_targetItem": "ItemStage",
         "_itemLight": "ItemStage/ItemLight", "_itemListContent": "StaticCanvas/ItemList/Content",
         "_itemBox": "StaticCanvas/Templates/ItemBox", "_staticUICanvas": "StaticCanvas",
         "StaticHeaderRect": "StaticCanvas/Header", "_faderImage": "FaderCanvas/Fader",
         "_faderCanvasGroup": "FaderCanvas/Fader", "_itemPopupCanvas": "ItemPopupCanvas",
         "_itemPopupBackgroundCanvas": "ItemPopupBackgroundCanvas", "_roomEventsCanvas": "RoomEventsCanvas",
         "_gimmickCanvas": "GimmickCanvas", "_itemEventsCanvas": "ItemEventsCanvas",
         "_roomNameBackgroundImage": "StaticCanvas/Header/RoomNameBackground",
         "_roomName": "StaticCanvas/Header/RoomName", "_itemPopupName": "ItemPopupCanvas/ItemName",
         "_messageArea": "StaticCanvas/MessageArea", "_messageText": "StaticCanvas/MessageArea/MessageText",
         "_messageCloseButton": "StaticCanvas/MessageArea/NextPageMark", "_moveButtons": "StaticCanvas/MoveButtons",
         "_moveLeftButton": "StaticCanvas/MoveButtons/Left", "_moveRightButton": "StaticCanvas/MoveButtons/Right",
         "_moveBackButton": "StaticCanvas/MoveButtons/Back", "_moveStepBackButton": "StaticCanvas/MoveButtons/StepBack",
         "_goldBadgeAnimator": "StaticCanvas/BadgeAward/GoldAward",
         "_silverBadgeAnimator": "StaticCanvas/BadgeAward/SilverAward",
         "_bronzeBadgeAnimator": "StaticCanvas/BadgeAward/BronzeAward", "_goldBadge": "StaticCanvas/Header/Badges/Gold",
         "_silverBadge": "StaticCanvas/Header/Badges/Silver", "_bronzeBadge": "StaticCanvas/Header/Badges/Bronze",
         "_resultController": "ResultCanvas/ResultScreen", "_dialogSelectController": "Dialogs/DialogSelect",
         "_dialogOkController": "Dialogs/DialogOk", "_saveDataController": "StageManager",
         "_messageDataBase": "StageManager", "_uploader": "StageManager", "_defaultRoomId": "r01",
         **TITLE_REFS, **TUTORIAL_REFS, **STAGE_MANAGER_REFS},
        {"type": "SaveDataController"},
        {"type": "Uploader"},
        {"type": "MessageDataBase", "Messages": MESSAGES},
    ])


SOUND_EFFECTS = ["walk_footstep1", "item_get1", "item_get2", "button_switch1", "button_switch2", "button_switch10",
                 "button_switch12", "button_switch14", "gimmick_clear", "gimmick_ng", "key_insert1", "key_unlock1",
                 "door_open", "door_locked", "drawer_open", "drawer_close", "amb_clock", "shine1", "suzu2"]


def sound():
    return obj("Sound", comps=[{
        "type": "SoundManager", "bgmAudioSource": "Sound/BGM", "seAudioSource": "Sound/SE",
        "environmentSeAudioSource": "Sound/EnvSE",
        "bgmSoundDatas": [{"bgmName": n, "audioClip": n} for n in ("bgm_game1", "bgm_end1")],
        "seSoundDatas": [{"seName": n, "audioClip": n} for n in SOUND_EFFECTS]}], children=[
        obj("BGM", comps=[{"type": "AudioSource", "loop": True}]),
        obj("SE", comps=[{"type": "AudioSource"}]),
        obj("EnvSE", comps=[{"type": "AudioSource", "loop": True}]),
    ])


def scene():
    start_position, start_rotation = world_pose("DoorWall", ROOM_VIEW)
    return {"format": "kestrova-scene", "version": 1, "objects": mission_panels.add_to_stage(with_hints(with_memo(with_menu([
        obj("Main Camera", start_position, start_rotation,
            comps=[{"type": "Camera", "farClipPlane": 20}, {"type": "PhysicsRaycaster"}]),
        obj("Item Camera", (100, 0, -3), comps=[{"type": "Camera", "enabled": False, "targetTexture": "item",
                                                 "aspect": 1}]),
        obj("Cameras", children=[room(*r) for r in ROOMS]),
        obj("Room3D", children=[obj("Atelier", children=[
            room_shell(), door_wall(), easel_wall(), desk_wall(), bookshelf_wall()])]),
        items(),
        state_refresher(),
        obj("RoomEventsCanvas", comps=[{"type": "Canvas", "sortingOrder": 0}], children=[room_events()]),
    ] + popup_canvases() + [
        static_canvas(),
        result_canvas(),
    ] + story_and_credits() + title_screen() + [
        tutorial_screen(),
        coin_dialogs(),
        dialogs(),
        promotion_canvas(),
        obj("FaderCanvas", comps=[{"type": "Canvas", "sortingOrder": 100}], children=[
            obj("Fader", comps=[stretch(), {"type": "CanvasGroup", "alpha": 1}, image((0, 0, 0, 1)),
                                {"type": "MotFader", "ShouldBlockRaycasts": True}])]),
        sound(),
        stage_manager(),
    ]))))}


# ---------------------------------------------------------------- the menu panel

def header_menu_button():
    """The stage's menu button at the top right, with the menu's second pair of marks."""
    return obj("MenuButton", comps=[rect((-36, -36), (56, 56), ([1, 1], [1, 1])), image((0.25, 0.18, 0.12, 0.85)),
                                    {"type": "StageButton", "action": "Menu"}], children=[
        obj("Bars", comps=[rect((0, 0), (30, 24)), image((1, 0.95, 0.85, 1), "menu_bars", raycast=False)]),
        obj("MissionMark", comps=[rect((20, 20), (16, 16)), image(sprite="mark", raycast=False, enabled=False)]),
        obj("FreeCoinMark", comps=[rect((-20, 20), (16, 16)), image(sprite="mark", raycast=False, enabled=False)]),
    ])


def with_menu(objects, tint=(1, 1, 1, 1)):
    """Adds the menu to a stage scene's objects: its button in the static canvas,
    the panel before the dialogs, and the stage manager's reference to it."""
    by_name = {o["name"]: o for o in objects}
    by_name["StaticCanvas"]["children"].append(header_menu_button())
    objects.insert(objects.index(by_name["Dialogs"]), menu_canvas(tint, tutorial=TUTORIAL))
    by_name["StageManager"]["components"][0]["_menuController"] = MENU
    return objects


# ---------------------------------------------------------------- JSON layout


def dump(value, indent=0, width=118):
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        body = ",\n".join(f"{pad}{json.dumps(k, ensure_ascii=False)}: {dump(v, indent + 2, width)}"
                          for k, v in value.items())
        return "{\n" + body + "\n" + " " * indent + "}"
    body = ",\n".join(pad + dump(v, indent + 2, width) for v in value)
    return "[\n" + body + "\n" + " " * indent + "]"


# ---------------------------------------------------------------- pictures


def draw_icons(folder):
    os.makedirs(folder, exist_ok=True)
    brass = (0.9, 0.7, 0.3, 1)
    pictures = {}

    p = Picture()
    p.shape(union(ring(0.3, 0.5, 0.08, 0.2), rectangle(0.45, 0.46, 0.9, 0.54), rectangle(0.78, 0.54, 0.84, 0.68),
                  rectangle(0.66, 0.54, 0.72, 0.64)), brass)
    pictures["brass_key"] = p

    p = Picture()
    p.shape(union(rectangle(0.38, 0.3, 0.62, 0.86), circle(0.5, 0.86, 0.12)), (0.97, 0.95, 0.86, 1))
    p.shape(rectangle(0.485, 0.18, 0.515, 0.3), (0.15, 0.12, 0.1, 1), outline=0)
    p.shape(polygon([(0.5, 0.04), (0.58, 0.18), (0.5, 0.24), (0.42, 0.18)]), (1, 0.7, 0.2, 1), outline=0.015)
    pictures["candle"] = p

    p = Picture()
    edge = [(0.6, 0.12), (0.55, 0.25), (0.63, 0.36), (0.54, 0.5), (0.62, 0.63), (0.55, 0.76), (0.61, 0.88)]
    p.shape(polygon([(0.22, 0.12)] + edge + [(0.22, 0.88)]), (0.97, 0.95, 0.87, 1))
    for k in range(5):
        y = 0.28 + k * 0.12
        p.fill(rectangle(0.28, y, 0.5, y + 0.02), (0.5, 0.55, 0.75, 1))
    pictures["torn_note"] = p

    p = Picture()
    p.shape(rectangle(0.14, 0.42, 0.86, 0.82), (0.6, 0.36, 0.22, 1))
    p.shape(polygon([(0.14, 0.42), (0.3, 0.18), (0.92, 0.18), (0.86, 0.42)]), (0.68, 0.42, 0.26, 1))
    p.shape(rectangle(0.3, 0.56, 0.7, 0.62), (0.9, 0.75, 0.35, 1), outline=0.015)
    p.shape(union(rectangle(0.86, 0.6, 0.96, 0.64), rectangle(0.92, 0.5, 0.96, 0.64)), brass, outline=0.015)
    pictures["music_box"] = p

    p = Picture()
    p.shape(circle(0.5, 0.5, 0.36), (0.8, 0.62, 0.25, 1))
    p.shape(circle(0.5, 0.5, 0.2), brass)
    p.fill(circle(0.43, 0.42, 0.06), (1, 0.95, 0.8, 0.8))
    pictures["door_knob"] = p

    for name, color in (("medal_gold", (1, 0.8, 0.2, 1)), ("medal_silver", (0.82, 0.84, 0.9, 1)),
                        ("medal_bronze", (0.82, 0.52, 0.28, 1))):
        p = Picture()
        p.shape(union(polygon([(0.3, 0.05), (0.45, 0.05), (0.55, 0.4), (0.4, 0.4)]),
                      polygon([(0.7, 0.05), (0.55, 0.05), (0.45, 0.4), (0.6, 0.4)])), (0.75, 0.2, 0.2, 1))
        p.shape(circle(0.5, 0.62, 0.3), color)
        p.shape(polygon([(0.5 + 0.15 * math.sin(a * math.pi / 5) * (1 if a % 2 == 0 else 0.45),
                          0.63 - 0.15 * math.cos(a * math.pi / 5) * (1 if a % 2 == 0 else 0.45))
                         for a in range(10)]), tuple(c * 0.8 for c in color[:3]) + (1,), outline=0.012)
        pictures[name] = p

    # The painter's pencil sketch of the picture, in quarters: the hint for the tiles.
    p = Picture(256)
    p.fill(rectangle(0.02, 0.02, 0.98, 0.98), (0.97, 0.95, 0.88, 1))
    pencil = (0.35, 0.33, 0.32, 1)
    p.fill(union(rectangle(0.06, 0.5, 0.94, 0.515), rectangle(0.495, 0.06, 0.505, 0.94)), (0.7, 0.7, 0.72, 1))
    p.fill(polygon([(0.06, 0.62), (0.5, 0.55), (0.94, 0.6), (0.94, 0.63), (0.5, 0.58), (0.06, 0.65)]), pencil)
    p.fill(minus(rectangle(0.16, 0.68, 0.38, 0.88), rectangle(0.18, 0.7, 0.36, 0.86)), pencil)
    p.fill(minus(polygon([(0.14, 0.68), (0.27, 0.56), (0.4, 0.68)]), polygon([(0.18, 0.665), (0.27, 0.59),
                                                                                (0.36, 0.665)])), pencil)
    p.fill(minus(circle(0.72, 0.74, 0.09), circle(0.72, 0.74, 0.075)), pencil)
    p.fill(rectangle(0.71, 0.82, 0.73, 0.93), pencil)
    p.fill(minus(circle(0.75, 0.22, 0.1), circle(0.75, 0.22, 0.085)), pencil)
    for k in range(8):
        a = k * math.pi / 4
        x, y = 0.75 + math.cos(a) * 0.14, 0.22 + math.sin(a) * 0.14
        p.fill(circle(x, y, 0.012), pencil)
    p.fill(minus(union(circle(0.2, 0.25, 0.06), circle(0.28, 0.22, 0.07), circle(0.35, 0.26, 0.05)),
                 union(circle(0.2, 0.25, 0.045), circle(0.28, 0.22, 0.055), circle(0.35, 0.26, 0.035))), pencil)
    pictures["sketch"] = p

    def button(arrow):
        p = Picture()
        p.shape(circle(0.5, 0.5, 0.44), (0.25, 0.18, 0.12, 0.85), outline=0.02, shade=0)
        p.fill(arrow, (1, 0.95, 0.85, 1))
        return p

    pictures["arrow_left"] = button(polygon([(0.28, 0.5), (0.58, 0.24), (0.58, 0.76)]))
    pictures["arrow_right"] = button(polygon([(0.72, 0.5), (0.42, 0.24), (0.42, 0.76)]))
    pictures["arrow_back"] = button(polygon([(0.5, 0.74), (0.24, 0.42), (0.76, 0.42)]))
    pictures["reset"] = button(minus(ring(0.5, 0.5, 0.16, 0.26), polygon([(0.5, 0.5), (0.8, 0.2), (0.8, 0.5)])))
    pictures["hint"] = button(union(circle(0.5, 0.42, 0.15), rectangle(0.44, 0.56, 0.56, 0.7)))
    draw_menu_pictures(pictures)
    mission_panels.draw_badge_pictures(pictures)
    draw_memo_pictures(pictures)
    for name, p in pictures.items():
        p.save(os.path.join(folder, name + ".png"))


GENERATED = """# Generated pictures packed with the atelier (see docs/content-generation.md):
# surface textures, and the icons of the gem and the note (an item's icon is
# the texture named with its id).
textures/wall.png
textures/floor.png
textures/wood.png
textures/metal.png
icons/gem.png
icons/note.png
"""


def main():
    check_only = "--check" in sys.argv[1:]
    text = dump(scene()) + "\n"
    for w in WARNINGS:
        print("warning:", w)
    if check_only:
        return 1 if WARNINGS else 0
    with open(SCENE_PATH, "w", encoding="utf-8") as f:
        f.write(text)
    if "--scene-only" not in sys.argv[1:]:
        draw_icons(os.path.join(PACKAGE_DIR, "icons"))
    with open(os.path.join(PACKAGE_DIR, "generated.txt"), "w", encoding="utf-8") as f:
        f.write(GENERATED)
    print(f"wrote {os.path.relpath(SCENE_PATH, ROOT)} and {os.path.relpath(PACKAGE_DIR, ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
