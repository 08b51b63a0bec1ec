#!/usr/bin/env bash
# Plays the fixture stage through the kestrova executable, as a player would:
# the first half from a new game, then the second half in a new process on
# the same save folder (the resume check). Also checks that bad scripts and
# bad scenes stop with a clear message and a non-zero exit.
# usage: walkthrough_test.sh KESTROVA CONTENT PACKAGES WORKDIR TESTDATA
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/cleared_state.sh"
kestrova="$1" content="$2" packages="$3" work="$4" data="$5"
rm -rf "$work"
mkdir -p "$work"
run() {
  "$kestrova" run --content "$content" --packages "$packages" --save "$work/save" \
    --scene S01_Fixture --device-language English "$@"
}

run --script "$content/walkthroughs/S01_Fixture.part1.walk" > "$work/part1.json" 2> "$work/part1.log" || {
  grep -v '^\[info\]' "$work/part1.log" >&2; echo "first half failed" >&2; exit 1; }
grep -q '"room":"r05"' "$work/part1.json"
run --script "$content/walkthroughs/S01_Fixture.part2.walk" > "$work/part2.json" 2> "$work/part2.log" || {
  grep -v '^\[info\]' "$work/part2.log" >&2; echo "second half (resumed) failed" >&2; exit 1; }
grep -q '"room":"r03"' "$work/part2.json"

# The smallest example stage of the authoring guide plays too.
"$kestrova" run --content "$content" --packages "$packages" --save "$work/mini" --scene S00_Mini \
  --device-language English --script "$content/walkthroughs/S00_Mini.walk" > "$work/mini.json" 2> "$work/mini.log" || {
  grep -v '^\[info\]' "$work/mini.log" >&2; echo "the example stage failed" >&2; exit 1; }

# The puzzle stage from a new game to the clear, in a save folder of its own
# (its badges are new on the result screen). The last state holds the clear
# record, the three badge records and the result screen shown.
puzzles() {
  local save="$1" language="$2"; shift 2
  "$kestrova" run --content "$content" --packages "$packages" --save "$save" --scene S02_Puzzles \
    --device-language "$language" "$@"
}
puzzles "$work/puzzles" English --script "$content/walkthroughs/S02_Puzzles.walk" > "$work/puzzles.json" 2> "$work/puzzles.log" || {
  grep -v '^\[info\]' "$work/puzzles.log" >&2; echo "the puzzle stage failed" >&2; exit 1; }
expect_cleared "$(tail -n 1 "$work/puzzles.json")" s02_puzzles "the puzzle stage"
# Its menu: sounds off and on, both sliders dragged, closed, then Japanese.
puzzles "$work/puzzles-menu" English --script "$content/walkthroughs/S02_Puzzles.menu.walk" > "$work/puzzles-menu.json" \
  2> "$work/puzzles-menu.log" || {
  grep -v '^\[info\]' "$work/puzzles-menu.log" >&2; echo "the puzzle stage's menu failed" >&2; exit 1; }
# Left halfway (half a code, one swap of the tiles), then resumed in a new
# process on the same save folder; played in Japanese.
puzzles "$work/puzzles-resume" Japanese --script "$content/walkthroughs/S02_Puzzles.resume1.walk" > /dev/null \
  2> "$work/puzzles-resume1.log" || {
  grep -v '^\[info\]' "$work/puzzles-resume1.log" >&2; echo "the puzzle stage's first half failed" >&2; exit 1; }
puzzles "$work/puzzles-resume" Japanese --script "$content/walkthroughs/S02_Puzzles.resume2.walk" > /dev/null \
  2> "$work/puzzles-resume2.log" || {
  grep -v '^\[info\]' "$work/puzzles-resume2.log" >&2; echo "the puzzle stage's resumed half failed" >&2; exit 1; }

# The puzzle stage's title over three runs on one save folder: New game on a
# stage never played, then Continue (the question cancelled first), then a
# confirmed New game that deletes the save and restarts straight into play.
for run in title1 title2 title3; do
  puzzles "$work/title" English --script "$content/walkthroughs/S02_Puzzles.$run.walk" > "$work/$run.json" \
    2> "$work/$run.log" || {
    grep -v '^\[info\]' "$work/$run.log" >&2; echo "the puzzle stage's title ($run) failed" >&2; exit 1; }
done
grep -q '"rooms":"r02"' "$work/title1.json" || { echo "the title's first run left no saved room" >&2; exit 1; }
if grep -q '"rooms":"r02"' <(tail -n 1 "$work/title3.json"); then
  echo "the confirmed new game kept the old saved room" >&2; exit 1
fi

# The atelier, the first real stage, from a new game to the clear in a save
# folder of its own; its last state holds the clear, the three badges and
# the result screen.
"$kestrova" run --content "$content" --packages "$packages" --save "$work/atelier" --scene K01_Atelier \
  --device-language English --script "$content/walkthroughs/K01_Atelier.walk" > "$work/atelier.json" \
  2> "$work/atelier.log" || {
  grep -v '^\[info\]' "$work/atelier.log" >&2; echo "the atelier failed" >&2; exit 1; }
expect_cleared "$(tail -n 1 "$work/atelier.json")" k01_atelier "the atelier"
# Played again on the save folder the clear left: its new-game starts over
# (the scene reloads) and it plays through once more.
"$kestrova" run --content "$content" --packages "$packages" --save "$work/atelier" --scene K01_Atelier \
  --device-language English --script "$content/walkthroughs/K01_Atelier.walk" > /dev/null 2> "$work/atelier-again.log" || {
  grep -v '^\[info\]' "$work/atelier-again.log" >&2; echo "the atelier replayed on its own save folder failed" >&2; exit 1; }
# Its Japanese texts, in a new game of their own.
"$kestrova" run --content "$content" --packages "$packages" --save "$work/atelier-ja" --scene K01_Atelier \
  --device-language Japanese --script "$content/walkthroughs/K01_Atelier.ja.walk" > /dev/null \
  2> "$work/atelier-ja.log" || {
  grep -v '^\[info\]' "$work/atelier-ja.log" >&2; echo "the atelier in Japanese failed" >&2; exit 1; }
# Left in the drawer close-up with the music box opened, then resumed in a
# new process on the same save folder.
for half in resume1 resume2; do
  "$kestrova" run --content "$content" --packages "$packages" --save "$work/atelier-resume" --scene K01_Atelier \
    --device-language English --script "$content/walkthroughs/K01_Atelier.$half.walk" > /dev/null \
    2> "$work/atelier-$half.log" || {
    grep -v '^\[info\]' "$work/atelier-$half.log" >&2; echo "the atelier's $half failed" >&2; exit 1; }
done

# A damaged stage file reads as missing: the stage starts as if never
# played, and the damaged file is kept aside before the first save replaces it.
mkdir -p "$work/damaged"
printf '{"format": "kestrova-save", "version": 1, "entries": {"rooms": ' > "$work/damaged/f_S01_Fixture.es3"
"$kestrova" run --content "$content" --packages "$packages" --save "$work/damaged" --scene S01_Fixture \
  --device-language English --script "$data/walkthroughs/damaged_save.walk" > /dev/null 2> "$work/damaged.log" || {
  grep -v '^\[info\]' "$work/damaged.log" >&2; echo "a damaged save stopped the stage" >&2; exit 1; }
test -f "$work/damaged/f_S01_Fixture.es3.damaged" || { echo "the damaged save was not kept" >&2; exit 1; }

# A stage with a title over a damaged save: the title says its progress could
# not be read (in both languages), offers no Continue, and a new game starts.
for language in English Japanese; do
  script="$data/walkthroughs/damaged_title.walk"
  [ "$language" = Japanese ] && script="$data/walkthroughs/damaged_title.ja.walk"
  rm -rf "$work/damaged-title" && mkdir -p "$work/damaged-title"
  printf '{"format": "kestrova-save", "version": 1, "entries": {"rooms": ' > "$work/damaged-title/f_S02_Puzzles.es3"
  puzzles "$work/damaged-title" "$language" --script "$script" > /dev/null 2> "$work/damaged-title.log" || {
    grep -v '^\[info\]' "$work/damaged-title.log" >&2; echo "the title over a damaged save ($language) failed" >&2; exit 1; }
done

# A script error names the file and the line, and fails the run.
expect_failure() {
  local what="$1" pattern="$2"; shift 2
  if "$@" > "$work/out" 2> "$work/err"; then echo "$what: expected a failure" >&2; exit 1; fi
  grep -q -- "$pattern" "$work/err" || { echo "$what: no \"$pattern\" in:" >&2; cat "$work/err" >&2; exit 1; }
}
expect_failure "unknown action" "bad_action.walk:3: unknown action \"jump\"" run --script "$data/walkthroughs/bad_action.walk"
expect_failure "missing object" "bad_path.walk:2: no object at \"Nowhere/At/All\"" run --script "$data/walkthroughs/bad_path.walk"
expect_failure "failed check" "failed_check.walk:3: expected room r02, found r01" run --script "$data/walkthroughs/failed_check.walk"
expect_failure "new-game without a stage" "new_game.walk:2: new-game needs a stage title or a stage" \
  "$kestrova" run --content "$content" --save "$work/demo" --scene DemoScene --script "$data/walkthroughs/new_game.walk"
expect_failure "continue with nothing saved" "continue.walk:2: continue: the title offers no Continue button" \
  puzzles "$work/never-played" English --script "$data/walkthroughs/continue.walk"
expect_failure "broken scene" "EventItemList\[0\].eventType: unknown name \"KEY_EVNT\"" \
  "$kestrova" run --content "$data" --save "$work/save2" --scene BrokenStage --script "$data/walkthroughs/failed_check.walk"
# A new game on a read-only save folder (where a tmpfs can be mounted): the
# player is told once that the progress could not be saved, and plays on.
mkdir -p "$work/readonly"
if mount -t tmpfs -o ro,size=64k tmpfs "$work/readonly" 2> /dev/null; then
  status=0
  puzzles "$work/readonly" Japanese --script "$data/walkthroughs/readonly_new_game.walk" > /dev/null \
    2> "$work/readonly.log" || status=$?
  umount "$work/readonly"
  [ "$status" -eq 0 ] || { grep -v '^\[info\]' "$work/readonly.log" >&2; echo "a new game on a read-only folder failed" >&2; exit 1; }
  [ "$(grep -c 'progress could not be saved' "$work/readonly.log")" -eq 1 ] || {
    echo "the player was not told exactly once that the progress could not be saved" >&2; exit 1; }
fi

# A save folder another process holds: the game says so and stops, leaving it alone.
mkdir -p "$work/held"
status=0
flock "$work/held/kestrova.lock" "$kestrova" run --content "$content" --packages "$packages" --save "$work/held" \
  --scene S01_Fixture --script "$content/walkthroughs/S01_Fixture.part1.walk" > /dev/null 2> "$work/held.log" || status=$?
[ "$status" -eq 3 ] || { echo "a held save folder: exit status $status, expected 3" >&2; exit 1; }
grep -q "is in use by another Kestrova process" "$work/held.log" || { cat "$work/held.log" >&2; exit 1; }
[ "$(ls "$work/held")" = "kestrova.lock" ] || { echo "a held save folder was written to" >&2; ls "$work/held" >&2; exit 1; }
# The puzzle stage's memo pad, on a save folder where the player unlocked it
# (the first run makes the system record, the memo is switched on in it).
printf 'step 5\n' > "$work/five-frames.walk"
puzzles "$work/puzzles-memo" English --script "$work/five-frames.walk" > /dev/null 2> "$work/puzzles-memo0.log" || {
  grep -v '^\[info\]' "$work/puzzles-memo0.log" >&2; echo "the puzzle stage did not open for the memo" >&2; exit 1; }
python3 - "$work/puzzles-memo/f_system.es3" <<'PY' || { echo "could not unlock the memo in the save folder" >&2; exit 1; }
import json, sys
path = sys.argv[1]
doc = json.load(open(path))
records = [e["value"] for e in doc["entries"].values() if isinstance(e.get("value"), dict) and "systemAvailableMemo" in e["value"]]
assert records, "no system record"
for record in records:
    record["systemAvailableMemo"] = True
json.dump(doc, open(path, "w"))
PY
puzzles "$work/puzzles-memo" English --script "$content/walkthroughs/S02_Puzzles.memo.walk" > /dev/null \
  2> "$work/puzzles-memo.log" || {
  grep -v '^\[info\]' "$work/puzzles-memo.log" >&2; echo "the puzzle stage's memo failed" >&2; exit 1; }

echo "walkthrough: fixture (2 halves), puzzle stage (to the clear; its menu; 2 halves; its title in 3 runs; its memo pad), atelier (to the clear, and again on its save; Japanese texts; 2 halves) and example stage played, a damaged save survived (and told on the title), a held save folder refused, 6 bad inputs refused"

