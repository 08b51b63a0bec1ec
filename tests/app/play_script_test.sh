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
