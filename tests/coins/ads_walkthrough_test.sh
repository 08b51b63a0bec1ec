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
fail() { grep -v '^\[info\]' "$1" >&2 || true; echo "$2" >&2; exit 1; }

cd "$work"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$kestrova" play --content "$content" --packages "$packages" \
  --save "$work/puzzles" --device-language English --scene S02_Puzzles --network on \
  --script "$content/walkthroughs/S02_Puzzles.ads.walk" > "$work/puzzles.out" 2> "$work/puzzles.log" ||
  fail "$work/puzzles.log" "the automatic answer by video failed in the window"
grep -q '^played .*S02_Puzzles.ads.walk in the window on offscreen' "$work/puzzles.out" || {
  echo "the ads walkthrough did not play in the offscreen window" >&2; exit 1; }
last="$(grep '^{' "$work/puzzles.out" | tail -n 1)"
echo "$last" | grep -q '"rewardsPaid":2' || { echo "the last state does not show two paid videos: $last" >&2; exit 1; }
grep -q 'Rewarded ad rewarded the user' "$work/puzzles.log" || { echo "no reward was logged" >&2; exit 1; }
"$kestrova" run --content "$content" --packages "$packages" --save "$work/puzzles" --scene S02_Puzzles \
  --device-language English --seconds 0.5 > "$work/after.json" 2> "$work/after.log" ||
  fail "$work/after.log" "the save folder did not open again"
grep -q '"coins":{"balance":0' "$work/after.json" || { echo "the balance did not stay 0 on disk" >&2; exit 1; }
for puzzle in gimmick_buttons gimmick_tiles; do
  grep -q "\"gimmickId\":\"$puzzle\"[^}]*\"isExecuted\":true" "$work/after.json" || {
    echo "the video's automatic answer of $puzzle is not on disk" >&2; exit 1; }
done
