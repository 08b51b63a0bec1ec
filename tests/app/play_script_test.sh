#!/usr/bin/env bash
# The game window played as a player plays it, every tap a mouse event on
# the window's own event queue (an offscreen window when there is no
# display): the whole game from the splash (home, the atelier's title, a new
# game to the clear, HOME, the catalogue showing it cleared); the language
# switched mid-stage; a game left halfway survives the window opened on its
# save folder and resumes where it was left; the puzzle stage quit halfway
# and continued in a new process with its puzzle inputs.
# usage: play_script_test.sh KESTROVA CONTENT PACKAGES WORKDIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/cleared_state.sh"
kestrova="$1" content="$2" packages="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"
export SDL_AUDIODRIVER=dummy
# The script's window: no display, so an offscreen one.
play() {
  local save="$1"; shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$kestrova" play --content "$content" --packages "$packages" \
    --save "$save" --device-language "${language:-English}" "$@"
}
walk="$content/walkthroughs"
fail() { grep -v '^\[info\]' "$1" >&2 || true; echo "$2" >&2; exit 1; }

# No --scene: the game starts at its splash.
play "$work/game" --script "$walk/Game.walk" --script "$walk/K01_Atelier.walk" --script "$walk/HomeScene.fromResult.walk" \
  > "$work/game.out" 2> "$work/game.log" || fail "$work/game.log" "the game from the splash to the clear and home failed"
grep -q '^played .*HomeScene.fromResult.walk in the window on offscreen' "$work/game.out" || {
  echo "the scripts did not all play in the offscreen window" >&2; exit 1; }
expect_cleared "$(grep '^{' "$work/game.out" | tail -n 2 | head -n 1)" k01_atelier "the atelier in the window"
grep '^{' "$work/game.out" | tail -n 1 | grep -q '"stage":"K01_Atelier","mark":"cleared","badges":\["gold","silver","bronze"\]' || {
  echo "home after the clear does not show the atelier cleared" >&2; exit 1; }

play "$work/language" --scene K01_Atelier --script "$walk/K01_Atelier.language.walk" > /dev/null 2> "$work/language.log" ||
  fail "$work/language.log" "the language switch mid-stage failed"

# The puzzle stage quit halfway (the process ends) and continued in a new
# one, in Japanese.
language=Japanese play "$work/puzzles" --scene S02_Puzzles --script "$walk/S02_Puzzles.resume1.walk" > /dev/null \
  2> "$work/puzzles1.log" || fail "$work/puzzles1.log" "the puzzle stage's first half in the window failed"
language=Japanese play "$work/puzzles" --scene S02_Puzzles --script "$walk/S02_Puzzles.resume2.walk" > /dev/null \
  2> "$work/puzzles2.log" || fail "$work/puzzles2.log" "Continue in a new window did not resume the puzzles"

# Half a game, then a player opens the window on it (and plays a few frames),
# then the other half in a new process: it only passes when the window kept
# the saved game.
play "$work/resume" --scene K01_Atelier --script "$walk/K01_Atelier.resume1.walk" > /dev/null 2> "$work/resume1.log" ||
  fail "$work/resume1.log" "the atelier's first half failed"
cp "$work/resume/f_K01_Atelier.es3" "$work/before-window.es3"
SDL_VIDEODRIVER=x11 xvfb-run -a "$kestrova" play --content "$content" --packages "$packages" --save "$work/resume" \
  --scene K01_Atelier --device-language English --frames 30 > "$work/window.out" 2> "$work/window.log" ||
  fail "$work/window.log" "the window did not open on the saved game"
"$kestrova" run --content "$content" --packages "$packages" --save "$work/resume" --scene K01_Atelier \
  --device-language English --script "$content/walkthroughs/K01_Atelier.resume2.walk" > /dev/null 2> "$work/resume2.log" ||
  fail "$work/resume2.log" "the saved game did not survive the window (second half failed)"

# The memo pad in the window: the player's two coins unlock it, the stroke is drawn with mouse drags on the window's event queue,
# undone and redone; the screenshots show the stroke, then the paper, then
# the stroke again.
memo="$work/memo"
mkdir -p "$memo/shots"
printf 'step 5\n' > "$work/settle.walk"
play "$memo/save" --scene K01_Atelier --script "$work/settle.walk" > /dev/null 2> "$memo/first.log" ||
  fail "$memo/first.log" "the atelier did not open for the memo"
python3 - "$memo/save/f_system.es3" <<'PY' || { echo "could not give the player two coins" >&2; exit 1; }
import json, sys
path = sys.argv[1]
doc = json.load(open(path))
found = False
for entry in doc["entries"].values():
    if isinstance(entry.get("value"), dict) and "systemMyCoins" in entry["value"]:
        entry["value"]["systemMyCoins"] = 2
        found = True
assert found, "no system record"
json.dump(doc, open(path, "w"))
PY
(cd "$memo/shots" && play "$memo/save" --scene K01_Atelier --script "$walk/K01_Atelier.memo.walk") \
  > "$memo/memo.out" 2> "$memo/memo.log" || fail "$memo/memo.log" "the memo walkthrough in the window failed"
grep -q '^played .*K01_Atelier.memo.walk in the window' "$memo/memo.out" || {
  echo "the memo walkthrough did not play in the window" >&2; exit 1; }
# The stroke's middle point (the board's (0.5, 0.6)) is dark ink in the
# pictures with the stroke and light paper in the one after the undo.
python3 - "$memo/shots" <<'PY' || exit 1
import struct, sys, zlib

def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), path + ": not 8-bit RGB(A)"
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    bpp = 4 if colour == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows

def luma_at(path, x, y):
    """The darkest luma in a 3 x 3 patch around logical point (x, y), origin bottom-left."""
    width, height, bpp, rows = read_png(path)
    px, py = round(x / 480 * width), round((1 - y / 800) * height)
    values = []
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            r, g, b = rows[py + dy][(px + dx) * bpp:(px + dx) * bpp + 3]
            values.append((r * 299 + g * 587 + b * 114) // 1000)
    return min(values)

folder = sys.argv[1]
# The board: 430 x 430 with its centre at (240, 420); the point (0.5, 0.6) of it.
point = (240, 420 - 215 + 0.6 * 430)
drawn, undone, redone = (luma_at(f"{folder}/memo-{n}.png", *point) for n in ("drawn", "undone", "redone"))
if not (drawn < 80 and redone < 80 and undone > 180):
    sys.exit(f"the stroke's point has luma {drawn} drawn, {undone} undone, {redone} redone "
             "(expected dark, light, dark)")
PY
