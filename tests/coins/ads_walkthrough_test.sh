#!/usr/bin/env bash
# The rewarded video played in the game window, every tap a mouse event on
# the window's own event queue (an offscreen window when there is no
# display): the puzzle stage's automatic answer by video, closed early,
# watched, and failing to load; the save folder keeps both solved puzzles
# and a balance of 0.
# usage: ads_walkthrough_test.sh KESTROVA CONTENT PACKAGES WORKDIR
set -euo pipefail
kestrova="$1" content="$2" packages="$3" work="$4"
rm -rf "$work"
mkdir -p "$work/puzzles" "$work/shots"
export SDL_AUDIODRIVER=dummy
source "$(dirname "${BASH_SOURCE[0]}")/../support/window_walkthrough.sh"

cd "$work"
play_in_window puzzles "$work/puzzles" S02_Puzzles on S02_Puzzles.ads.walk "the ads walkthrough"
echo "$last" | grep -q '"rewardsPaid":2' || { echo "the last state does not show two paid videos: $last" >&2; exit 1; }
grep -q 'Rewarded ad rewarded the user' "$work/puzzles.log" || { echo "no reward was logged" >&2; exit 1; }
reopen "$work/puzzles" S02_Puzzles
grep -q '"coins":{"balance":0' "$work/after.json" || { echo "the balance did not stay 0 on disk" >&2; exit 1; }
for puzzle in gimmick_buttons gimmick_tiles; do
  grep -q "\"gimmickId\":\"$puzzle\"[^}]*\"isExecuted\":true" "$work/after.json" || {
    echo "the video's automatic answer of $puzzle is not on disk" >&2; exit 1; }
done
