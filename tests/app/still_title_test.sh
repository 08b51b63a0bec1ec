#!/usr/bin/env bash
# The window on the atelier's title, with sounds on and no sound card: once
# the title stands still, nothing in the game needs time, so the frame loop
# waits for events longer than a frame (and steps the time it waited through
# when it wakes) instead of stepping sixty times a second.
# usage: still_title_test.sh XVFB_RUN KESTROVA CONTENT PACKAGES WORKDIR
set -euo pipefail
xvfb_run="$1" kestrova="$2" content="$3" packages="$4" work="$5"
rm -rf "$work"
mkdir -p "$work/sounds"
# 60 frames: the title's opening (about twenty), then the still title.
"$xvfb_run" -a "$kestrova" play --content "$content" --packages "$packages" --save "$work/save" \
  --scene K01_Atelier --device-language English --sounds "$work/sounds" --frames 60 \
  > "$work/play.out" 2> "$work/play.log" || { cat "$work/play.log" >&2; echo "the window did not play" >&2; exit 1; }
line="$(grep ' frames in ' "$work/play.out")" || { echo "no frame summary" >&2; exit 1; }
echo "$line"
waits="$(sed -n 's/.*; \([0-9]*\) still waits stepped after).*/\1/p' <<< "$line")"
drawn="$(sed -n 's/.*; \([0-9]*\) frames drawn;.*/\1/p' <<< "$line")"
[[ -n "$waits" && -n "$drawn" ]] || { echo "the summary lacks its counts: $line" >&2; exit 1; }
(( waits > 0 )) || { echo "the still title never let the window wait" >&2; exit 1; }
# A wait follows only a frame that drew nothing.
(( waits <= 60 - drawn )) || { echo "$waits waits after $drawn of 60 frames drawn" >&2; exit 1; }
