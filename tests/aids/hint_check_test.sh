#!/usr/bin/env bash
# `kestrova check` on a stage whose package holds a broken hint table: every
# bad line is reported with the package, line and column, the good line is
# not, and the check fails. The fixture is packed as the package of S02_Puzzles.
# usage: hint_check_test.sh KESTROVA CONTENT FIXTURE WORKDIR
set -euo pipefail
kestrova="$1" content="$2" fixture="$3" work="$4"
rm -rf "$work"
mkdir -p "$work/packages/Android"
"$kestrova" pack --from "$fixture" --stage S02_Puzzles --out "$work/packages/Android" > /dev/null

if "$kestrova" check --content "$content" --scene S02_Puzzles --packages "$work/packages" \
    > "$work/out.txt" 2> "$work/err.txt"; then
  echo "the broken hint table passed the check" >&2; exit 1
fi
expected=(
  'ab_s02_puzzles/hints:2:45: 8 columns, a hint has 9 separated by tabs'
  'ab_s02_puzzles/hints:3:13: picture "room09" is not in the package'
  'ab_s02_puzzles/hints:4:22: mark "+two" is not a number'
  'ab_s02_puzzles/hints:5:24: pinpoint id "ke_no_such_event" names no event of the stage'
  'ab_s02_puzzles/hints:6:13: not valid UTF-8'
  'ab_s02_puzzles/hints:7:37: no line feed at the end of the file'
)
for line in "${expected[@]}"; do
  grep -qF -- "S02_Puzzles: $line" "$work/err.txt" || {
    echo "not reported: $line" >&2; cat "$work/err.txt" >&2; exit 1; }
done
if grep -q 'hints:1:' "$work/err.txt"; then
  echo "the good first line was reported" >&2; cat "$work/err.txt" >&2; exit 1
fi
echo "every fault of the broken hint table reported"
