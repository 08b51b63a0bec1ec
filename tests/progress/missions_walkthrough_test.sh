#!/usr/bin/env bash
# Missions, the daily login bonus and the badge collection played in the
# game window (offscreen), every tap an event on the window's own queue: a
# first start collects the day's bonus at home, not again that day, again
# the next day, never for a clock set back; a stage's menu opens the
# mission screen and pays the bonus there; the atelier played to its clear
# unlocks its missions; home then shows its badges as new in the collection
# until it is viewed, and entering home again shows no new marks.
# usage: missions_walkthrough_test.sh KESTROVA CONTENT PACKAGES WORKDIR
set -euo pipefail
kestrova="$1" content="$2" packages="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"
export SDL_AUDIODRIVER=dummy
play() {
  local save="$1"; shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$kestrova" play --content "$content" --packages "$packages" \
    --save "$save" --device-language English "$@"
}
walk="$content/walkthroughs"
fail() { grep -v '^\[info\]' "$1" >&2 || true; echo "$2" >&2; exit 1; }

play "$work/daily" --scene HomeScene --script "$walk/HomeScene.missions.walk" > "$work/daily.out" 2> "$work/daily.log" ||
  fail "$work/daily.log" "the daily login bonus at home failed"
grep -q '^played .*HomeScene.missions.walk in the window on offscreen' "$work/daily.out" || {
  echo "the daily walkthrough did not play in the offscreen window" >&2; exit 1; }
grep '^{' "$work/daily.out" | tail -n 1 | grep -q '"coins":{"balance":2' || { echo "the balance is not 2 after two days" >&2; exit 1; }

# Inside a stage: the menu opens the mission screen, which pays the bonus.
play "$work/stage" --scene S02_Puzzles --script "$walk/S02_Puzzles.missions.walk" > /dev/null 2> "$work/stage.log" ||
  fail "$work/stage.log" "the mission screen of the puzzle stage failed"

play "$work/game" --scene K01_Atelier --script "$walk/K01_Atelier.walk" --script "$walk/K01_Atelier.missions.walk" \
  > /dev/null 2> "$work/atelier.log" || fail "$work/atelier.log" "the atelier's clear did not unlock its missions"
play "$work/game" --scene HomeScene --script "$walk/HomeScene.badges.walk" > /dev/null 2> "$work/badges.log" ||
  fail "$work/badges.log" "the badge collection at home after the clear failed"
play "$work/game" --scene HomeScene --script "$walk/HomeScene.badges.again.walk" > /dev/null 2> "$work/again.log" ||
  fail "$work/again.log" "home entered again still shows new badges"
echo "mission walkthroughs passed"
