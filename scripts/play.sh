#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game on
# the bundled demo content. There is no window back end yet, so the game
# runs headless: it plays the demo scene's frame loop, then the fixture stage
# from a new game through its first walkthrough, printing what happened.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target kestrova kestrova_packages
kestrova="$root/build/release/app/kestrova"
saves="$(mktemp -d "${TMPDIR:-/tmp}/kestrova-play.XXXXXX")"
trap 'rm -rf "$saves"' EXIT
echo "== headless (no window back end yet); saves in $saves"
"$kestrova" demo --content "$root/content" --save "$saves/demo" "$@"
echo "== the fixture stage, first half of its walkthrough; the state at the end:"
"$kestrova" run --content "$root/content" --packages "$root/build/release/packages" --save "$saves/stage" \
  --scene S01_Fixture --script "$root/content/walkthroughs/S01_Fixture.part1.walk" 2>/dev/null
