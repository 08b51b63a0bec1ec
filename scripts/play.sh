#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game.
# With a display it opens the game window on the first stage (KESTROVA_STAGE
# names another scene, SplashScene the splash and home screen; progress is
# kept in the user's data folder, and a saved game continues); without one it says so
# and plays the first stage's walkthrough in an offscreen window to its
# clear, printing the state it ends in.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
stage="${KESTROVA_STAGE:-K01_Atelier}"
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target kestrova kestrova_packages kestrova_generated
kestrova="$root/build/release/app/kestrova"
packages="$root/build/release/packages"
sounds="$root/build/release/generated/sounds"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  scene=(--scene "$stage")
  echo "== opening the game window on $stage (F11: full screen, Escape: back, F12: screenshot)"
  status=0
  "$kestrova" play --content "$root/content" --packages "$packages" --sounds "$sounds" "${scene[@]}" "$@" || status=$?
  if [ "$status" -ne 3 ]; then exit "$status"; fi
fi

saves="$(mktemp -d "${TMPDIR:-/tmp}/kestrova-play.XXXXXX")"
trap 'rm -rf "$saves"' EXIT
echo "== no display to open a window on: playing $stage through its walkthrough in an offscreen window"
echo "   (saves in $saves; the state at the end follows)"
env -u DISPLAY -u WAYLAND_DISPLAY "$kestrova" play --content "$root/content" --packages "$packages" \
  --save "$saves/stage" --scene "$stage" --script "$root/content/walkthroughs/$stage.walk" 2>/dev/null
