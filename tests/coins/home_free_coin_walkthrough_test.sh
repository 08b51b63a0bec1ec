#!/usr/bin/env bash
# A free coin for a rewarded video at home, played in the game window
# (offscreen when there is no display), every tap a mouse event on the
# window's own event queue: the home menu's offer, the video watched to its
# end, the coin paid and shown; the save folder keeps the coin and the day's
# count when it is opened again.
# usage: home_free_coin_walkthrough_test.sh KESTROVA CONTENT PACKAGES WORKDIR
set -euo pipefail
kestrova="$1" content="$2" packages="$3" work="$4"
rm -rf "$work"
mkdir -p "$work/home" "$work/shots"
export SDL_AUDIODRIVER=dummy
source "$(dirname "${BASH_SOURCE[0]}")/../support/window_walkthrough.sh"

cd "$work"
play_in_window home "$work/home" HomeScene on HomeScene.free-coin.walk "the free-coin walkthrough"
echo "$last" | grep -q '"coins":{"balance":1,"freeCoinCount":1}' || {
  echo "the last state does not show the paid coin: $last" >&2; exit 1; }
echo "$last" | grep -q '"rewardsPaid":1' || { echo "the last state does not show one paid video: $last" >&2; exit 1; }
[ "$(grep -c 'Rewarded ad rewarded the user' "$work/home.log")" = 1 ] || { echo "not exactly one reward was logged" >&2; exit 1; }
for shot in home-free-coin-offer home-free-coin-video home-free-coin-paid; do
  [ -s "$work/shots/$shot.png" ] || { echo "no screenshot $shot.png" >&2; exit 1; }
done
reopen "$work/home" HomeScene
grep -q '"coins":{"balance":1,"freeCoinCount":1}' "$work/after.json" || {
  echo "the paid coin and the day's count are not on disk" >&2; exit 1; }
echo "home free-coin walkthrough passed"
