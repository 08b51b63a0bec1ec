# Shell helpers for the walkthrough tests; sourced, not run.

# expect_cleared STATE STAGE_ID WHAT: the state line (a walkthrough's last
# print) holds the stage's clear record and its three badge records earned,
# and the result screen shown; otherwise it says what is missing about WHAT
# and exits.
expect_cleared() {
  local state="$1" stage="$2" what="$3" record
  for record in "${stage}_clear" "${stage}_badge001" "${stage}_badge002" "${stage}_badge003"; do
    grep -q "{\"id\":\"$record\",\"unlockRecord\":true}" <<< "$state" || {
      echo "$what: the last state lacks the earned record $record" >&2; exit 1; }
  done
  grep -q '"result":true' <<< "$state" || { echo "$what: the last state has no result screen" >&2; exit 1; }
}
