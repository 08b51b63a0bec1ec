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
source "$(dirname "${BASH_SOURCE[0]}")/../support/window_walkthrough.sh"

# A system record with one coin, as earlier play leaves it.
cat > "$work/puzzles/f_system.es3" <<'JSON'
{"format": "kestrova-save", "version": 1, "entries": {"system": {"type": "SaveSystem", "value": {"systemMyCoins": 1}}}}
JSON
play_in_window puzzles "$work/puzzles" S02_Puzzles off S02_Puzzles.coins.walk "the coins walkthrough"
echo "$last" | grep -q '"coins":{"balance":0,"freeCoinCount":0}' || {
  echo "the last state does not show the balance 0: $last" >&2; exit 1; }
# A new process on the same folder: the purchase is on disk.
reopen "$work/puzzles" S02_Puzzles
grep -q '"coins":{"balance":0' "$work/after.json" || { echo "the balance did not stay 0 on disk" >&2; exit 1; }
grep -q '"gimmickId":"gimmick_buttons"[^}]*"isExecuted":true' "$work/after.json" || {
  echo "the bought automatic answer is not on disk" >&2; exit 1; }
