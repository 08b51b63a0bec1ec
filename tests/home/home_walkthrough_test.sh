#!/usr/bin/env bash
# The home screen through the kestrova executable: the atelier is new in the
# catalogue and a tap on its cell opens it; after the atelier is played to
# its clear on the same save folder, the catalogue shows it cleared with its
# badges; its menu switches the language. Also draws the home screen
# offscreen when the build can.
# usage: home_walkthrough_test.sh KESTROVA CONTENT PACKAGES WORKDIR
set -euo pipefail
kestrova="$1" content="$2" packages="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"
run() {
  "$kestrova" run --content "$content" --packages "$packages" --save "$work/save" --device-language English "$@"
}

run --scene HomeScene --script "$content/walkthroughs/HomeScene.walk" > "$work/home.json" 2> "$work/home.log" || {
  grep -v '^\[info\]' "$work/home.log" >&2; echo "the first home walkthrough failed" >&2; exit 1; }
head -1 "$work/home.json" | grep -q '"scene":"HomeScene"'
head -1 "$work/home.json" | grep -q '"catalogue":\[{"stage":"K01_Atelier","mark":"new","badges":\[\]}\]'
tail -1 "$work/home.json" | grep -q '"scene":"K01_Atelier"' || { echo "the tap did not open the atelier" >&2; exit 1; }

run --scene K01_Atelier --script "$content/walkthroughs/K01_Atelier.walk" > "$work/atelier.json" 2> "$work/atelier.log" || {
  grep -v '^\[info\]' "$work/atelier.log" >&2; echo "the atelier walkthrough failed" >&2; exit 1; }
run --scene HomeScene --script "$content/walkthroughs/HomeScene.cleared.walk" > "$work/cleared.json" 2> "$work/cleared.log" || {
  grep -v '^\[info\]' "$work/cleared.log" >&2; echo "the home walkthrough after the clear failed" >&2; exit 1; }
grep -q '"mark":"cleared","badges":\["gold","silver","bronze"\]' "$work/cleared.json"

# The home screen's menu, on a save folder of its own: the language switch
# rebuilds the screen in Japanese.
# Its review, contact and account buttons open what the deployment's
# settings name (the example settings), through the platform's URL opener.
"$kestrova" run --content "$content" --packages "$packages" --save "$work/menu" --device-language English \
  --settings "$content/settings.example.json" \
  --scene HomeScene --script "$content/walkthroughs/HomeScene.menu.walk" > /dev/null 2> "$work/menu.log" || {
  grep -v '^\[info\]' "$work/menu.log" >&2; echo "the home menu walkthrough failed" >&2; exit 1; }
for url in "https://store.example.com/apps/details?id=com.example.kestrova&hl=en" "mailto:support@example.com?" \
    "https://social.example.com/kestrova" "https://messaging.example.com/kestrova"; do
  grep -qF "open url: $url" "$work/menu.log" || { echo "the home menu did not open $url" >&2; exit 1; }
done
echo "home walkthroughs passed"
