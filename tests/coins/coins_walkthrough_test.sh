#!/usr/bin/env bash
# The coins played in the game window, every tap a mouse event on the
# window's own event queue (an offscreen window when there is no display):
# the puzzle stage with one coin saved from earlier play buys an automatic
# answer, then runs out and sees the shortage notice; the save folder keeps
# the balance of 0 and the solved puzzle.
# usage: coins_walkthrough_test.sh KESTROVA CONTENT PACKAGES WORKDIR
set -euo pipefail
kestrova="$1" content="$2" packages="$3" work="$4"
rm -rf "$work"
mkdir -p "$work/puzzles"
export SDL_AUDIODRIVER=dummy
fail() { grep -v '^\[info\]' "$1" >&2 || true; echo "$2" >&2; exit 1; }

# A system record with one coin, as earlier play leaves it.
cat > "$work/puzzles/f_system.es3" <<'JSON'
{"format": "kestrova-save", "version": 1, "entries": {"system": {"type": "SaveSystem", "value": {"systemMyCoins": 1}}}}
JSON
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$kestrova" play --content "$content" --packages "$packages" \
  --save "$work/puzzles" --device-language English --scene S02_Puzzles --network off \
  --script "$content/walkthroughs/S02_Puzzles.coins.walk" > "$work/puzzles.out" 2> "$work/puzzles.log" ||
  fail "$work/puzzles.log" "the automatic answer bought with a coin, then the shortage, failed in the window"
grep -q '^played .*S02_Puzzles.coins.walk in the window on offscreen' "$work/puzzles.out" || {
  echo "the coins walkthrough did not play in the offscreen window" >&2; exit 1; }
last="$(grep '^{' "$work/puzzles.out" | tail -n 1)"
echo "$last" | grep -q '"coins":{"balance":0,"freeCoinCount":0}' || {
  echo "the last state does not show the balance 0: $last" >&2; exit 1; }
# A new process on the same folder: the purchase is on disk.
"$kestrova" run --content "$content" --packages "$packages" --save "$work/puzzles" --scene S02_Puzzles \
  --device-language English --seconds 0.5 > "$work/after.json" 2> "$work/after.log" ||
  fail "$work/after.log" "the save folder did not open again"
grep -q '"coins":{"balance":0' "$work/after.json" || { echo "the balance did not stay 0 on disk" >&2; exit 1; }
grep -q '"gimmickId":"gimmick_buttons"[^}]*"isExecuted":true' "$work/after.json" || {
  echo "the bought automatic answer is not on disk" >&2; exit 1; }
