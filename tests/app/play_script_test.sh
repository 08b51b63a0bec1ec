#!/usr/bin/env bash
# The game window played as a player plays it: the atelier's walkthrough in
# `kestrova play --script`, every tap a mouse event on the window's own event
# queue (an offscreen window when there is no display), to the clear. Then a
# game left halfway survives the window opened on its save folder and
# resumes from where it was left.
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
    --save "$save" --scene K01_Atelier --device-language English "$@"
}
fail() { grep -v '^\[info\]' "$1" >&2 || true; echo "$2" >&2; exit 1; }

play "$work/atelier" --script "$content/walkthroughs/K01_Atelier.walk" > "$work/atelier.out" 2> "$work/atelier.log" || fail "$work/atelier.log" "the atelier in the window failed"
grep -q '^played .* in the window on offscreen' "$work/atelier.out" || {
  echo "the script did not play in the offscreen window" >&2; exit 1; }
expect_cleared "$(grep '^{' "$work/atelier.out" | tail -n 1)" k01_atelier "the atelier in the window"

# Half a game, then a player opens the window on it (and plays a few frames),
# then the other half in a new process: it only passes when the window kept
# the saved game.
play "$work/resume" --script "$content/walkthroughs/K01_Atelier.resume1.walk" > /dev/null 2> "$work/resume1.log" ||
  fail "$work/resume1.log" "the atelier's first half failed"
cp "$work/resume/f_K01_Atelier.es3" "$work/before-window.es3"
SDL_VIDEODRIVER=x11 xvfb-run -a "$kestrova" play --content "$content" --packages "$packages" --save "$work/resume" \
  --scene K01_Atelier --device-language English --frames 30 > "$work/window.out" 2> "$work/window.log" ||
  fail "$work/window.log" "the window did not open on the saved game"
"$kestrova" run --content "$content" --packages "$packages" --save "$work/resume" --scene K01_Atelier \
  --device-language English --script "$content/walkthroughs/K01_Atelier.resume2.walk" > /dev/null 2> "$work/resume2.log" ||
  fail "$work/resume2.log" "the saved game did not survive the window (second half failed)"
