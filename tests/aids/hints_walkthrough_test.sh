#!/usr/bin/env bash
# The atelier's hint button at three points of its play, headless and in the
# game window (offscreen: every tap a mouse event on the window's own queue):
# a hint declined, a hint and its answer bought with the player's two coins,
# a hint paid by a watched video; the hints file checked after each.
# usage: hints_walkthrough_test.sh KESTROVA CONTENT PACKAGES WORKDIR
set -euo pipefail
kestrova="$1" content="$2" packages="$3" work="$4"
rm -rf "$work"
mkdir -p "$work/headless" "$work/window"
# Two coins from earlier play, for a hint and its answer.
for folder in headless window; do
  cat > "$work/$folder/f_system.es3" <<'JSON'
{"format": "kestrova-save", "version": 1, "entries": {"system": {"type": "SaveSystem", "value": {"systemMyCoins": 2}}}}
JSON
done
export SDL_AUDIODRIVER=dummy
script="$content/walkthroughs/K01_Atelier.hints.walk"
fail() { grep -v '^\[info\]' "$1" >&2 || true; echo "$2" >&2; exit 1; }

"$kestrova" run --content "$content" --packages "$packages" --save "$work/headless" --scene K01_Atelier \
  --device-language English --network on --script "$script" > /dev/null 2> "$work/headless.log" ||
  fail "$work/headless.log" "the hint walkthrough failed headless"

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$kestrova" play --content "$content" --packages "$packages" \
  --save "$work/window" --scene K01_Atelier --device-language English --network on --script "$script" \
  > "$work/window.out" 2> "$work/window.log" || fail "$work/window.log" "the hint walkthrough failed in the window"
grep -q '^played .*K01_Atelier.hints.walk in the window' "$work/window.out" || {
  echo "the hint walkthrough did not play in the window" >&2; exit 1; }
# The stage's load found no fault in its hint table.
if grep -q 'ab_k01_atelier/hints:' "$work/headless.log"; then
  grep 'ab_k01_atelier/hints:' "$work/headless.log" >&2; echo "the atelier's hint table has faults" >&2; exit 1
fi
echo "hint walkthrough played headless and in the window"
