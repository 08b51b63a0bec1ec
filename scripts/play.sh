#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game.
# With a display it opens the game window at the splash, which goes on to
# the home screen and its catalogue (KESTROVA_STAGE names a stage to open on
# its title instead; progress is kept in the user's data folder, and a saved
# game is never lost); without one it says so and plays the whole game in an
# offscreen window from its walkthroughs: splash, home, the first stage from
# its title to the clear, and home again, printing the state it ends in.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
stage="${KESTROVA_STAGE:-}"
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target kestrova kestrova_packages kestrova_catalogue kestrova_generated
kestrova="$root/build/release/app/kestrova"
packages="$root/build/release/packages"
sounds="$root/build/release/generated/sounds"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  scene=()
  if [ -n "$stage" ]; then scene=(--scene "$stage"); fi
  echo "== opening the game window on ${stage:-the splash} (F11: full screen, Escape: back, F12: screenshot)"
  status=0
  "$kestrova" play --content "$root/content" --packages "$packages" --sounds "$sounds" "${scene[@]}" "$@" || status=$?
  if [ "$status" -ne 3 ]; then exit "$status"; fi
fi

saves="$(mktemp -d "${TMPDIR:-/tmp}/kestrova-play.XXXXXX")"
trap 'rm -rf "$saves"' EXIT
walks="$root/content/walkthroughs"
echo "== no display to open a window on: playing the game through its walkthroughs in an offscreen window"
echo "   (splash, home, K01_Atelier to the clear, home; saves in $saves; the state at the end follows)"
env -u DISPLAY -u WAYLAND_DISPLAY "$kestrova" play --content "$root/content" --packages "$packages" \
  --save "$saves/game" --script "$walks/Game.walk" --script "$walks/K01_Atelier.walk" \
  --script "$walks/HomeScene.fromResult.walk" 2>/dev/null
