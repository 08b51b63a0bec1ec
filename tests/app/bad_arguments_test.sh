#!/usr/bin/env bash
# Command lines that must be refused with a clear message, before anything
# runs or any file is written: durations that are not a number of seconds,
# stage ids that would name a path, a scene that loops, a script that never ends.
# usage: bad_arguments_test.sh KESTROVA CONTENT WORKDIR
set -euo pipefail
kestrova="$1" content="$2" work="$3"
rm -rf "$work"
mkdir -p "$work/from" "$work/out"
printf 'x' > "$work/from/a.txt"

# refused EXPECTED_TEXT ARGS...: the command fails and says EXPECTED_TEXT.
refused() {
  local expected="$1"; shift
  if "$kestrova" "$@" > "$work/out.txt" 2> "$work/err.txt"; then
    echo "accepted: $*" >&2; exit 1
  fi
  grep -qF -- "$expected" "$work/err.txt" || {
    echo "refused without \"$expected\": $*" >&2; cat "$work/err.txt" >&2; exit 1; }
}

for seconds in nan NaN inf -inf -1 1e999 3601 2x; do
  refused "a number of seconds from 0 to 3600 is needed" demo --content "$content" --save "$work/s" --seconds="$seconds"
  refused "a number of seconds from 0 to 3600 is needed" run --content "$content" --save "$work/s" --scene DemoScene --seconds="$seconds"
done
[ ! -e "$work/s" ] || { echo "a refused run wrote a save folder" >&2; exit 1; }

for stage in ../../x a/b .. . 'a b' "$(printf 'x%.0s' {1..65})" 'k01;rm'; do
  refused "--stage: a stage id is 1 to 64 letters, digits, '_' or '-'" pack --from "$work/from" --stage="$stage" --out "$work/out"
done
[ -z "$(ls -A "$work/out")" ] || { echo "a refused pack wrote a file" >&2; ls -la "$work/out" >&2; exit 1; }
"$kestrova" pack --from "$work/from" --stage K01_Atelier --out "$work/out" > /dev/null
[ -f "$work/out/ab_k01_atelier" ] || { echo "a plain stage id did not pack" >&2; exit 1; }

# A script that never ends is refused unread.
refused "/dev/zero: the script is 1048577 bytes, more than the 1048576 bytes allowed" \
  run --content "$content" --save "$work/s2" --scene DemoScene --script /dev/zero

# check: a scene with a loop of subsequent areas and a move to a room that is
# not there fails, naming both.
mkdir -p "$work/content/scenes"
cat > "$work/content/scenes/Loops.scene.json" <<'JSON'
{"format": "kestrova-scene", "version": 1, "objects": [
  {"name": "Cameras", "children": [{"name": "r01", "components": [{"type": "RoomInfo", "rightRoomId": "r02"}]}]},
  {"name": "Areas", "children": [
    {"name": "A", "components": [{"type": "TouchEvent", "SubsequentTouchEvent": "Areas/B"}]},
    {"name": "B", "components": [{"type": "TouchEvent", "SubsequentTouchEvent": "Areas/A"}]}]}]}
JSON
if "$kestrova" check --content "$work/content" > "$work/out.txt" 2> "$work/err.txt"; then
  echo "check passed a scene with a loop" >&2; exit 1
fi
grep -qF "Loops: Areas/A -> Areas/B -> Areas/A: subsequent touch areas loop" "$work/err.txt" || {
  echo "check did not name the loop" >&2; cat "$work/err.txt" >&2; exit 1; }
grep -qF "Loops: Cameras/r01: RoomInfo.rightRoomId: room \"r02\" does not exist" "$work/err.txt" || {
  echo "check did not name the missing room" >&2; cat "$work/err.txt" >&2; exit 1; }
echo "every bad argument refused"
