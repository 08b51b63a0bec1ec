#!/usr/bin/env bash
# Sharing, review and contact through the kestrova executable: the share
# picture the build drew is packed in both languages; the result screen's
# share button hands its text, the store link and the picture of the
# player's language to the share sheet; the review answer after a clear and
# the stage menu's review and contact buttons open what the deployment's
# settings name; the mission screen's review and share cells, at home and in
# both stages, open the store page and the share sheet and earn their
# missions.
# usage: share_walkthrough_test.sh KESTROVA CONTENT PACKAGES WORKDIR
set -euo pipefail
kestrova="$1" content="$2" packages="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"
walk="$content/walkthroughs"
fail() { echo "$*" >&2; exit 1; }
run() {  # run NAME LANGUAGE SCRIPT...
  run_in K01_Atelier "$@"
}
run_in() {  # run_in SCENE NAME LANGUAGE SCRIPT...
  local scene="$1" name="$2" language="$3"; shift 3
  local scripts=()
  for s in "$@"; do scripts+=(--script "$s"); done
  "$kestrova" run --content "$content" --packages "$packages" --save "$work/$name" --device-language "$language" \
    --settings "$content/settings.example.json" --network off --scene "$scene" "${scripts[@]}" \
    > "$work/$name.out" 2> "$work/$name.log" || {
    grep -v '^\[info\]' "$work/$name.log" | tail -20 >&2; fail "the $name run failed"; }
}

# ---- the pictures: PNG files, one per language, not the same ----
for picture in "$packages/Promotion/share01.png" "$packages/Promotion/en/share01.png"; do
  [ -s "$picture" ] || fail "no share picture at $picture"
  [ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$picture is not a PNG file"
done
cmp -s "$packages/Promotion/share01.png" "$packages/Promotion/en/share01.png" &&
  fail "the Japanese and English share pictures are the same"

# ---- the ending's share, in each language ----
run share-en English "$walk/K01_Atelier.walk" "$walk/K01_Atelier.share.walk"
grep -qF "share: text Can you escape from every situation?" "$work/share-en.log" || fail "no English share text"
grep -qF "https://store.example.com/apps/details?id=com.example.kestrova&hl=en image $packages/Promotion/en/share01.png" \
  "$work/share-en.log" || fail "the English share did not carry the English store link and picture"
# The same play in Japanese, without the English texts it checks on the way.
grep -v '^expect text' "$walk/K01_Atelier.walk" > "$work/K01_Atelier.any-language.walk"
run share-ja Japanese "$work/K01_Atelier.any-language.walk" "$walk/K01_Atelier.share.walk"
grep -qF "share: text ステージ更新型！脱出ゲーム ケストローヴァ" "$work/share-ja.log" || fail "no Japanese share text"
grep -qF "https://store.example.com/apps/details?id=com.example.kestrova&hl=ja image $packages/Promotion/share01.png" \
  "$work/share-ja.log" || fail "the Japanese share did not carry the Japanese store link and picture"

# ---- the review answer after the clear: the deployment's store page ----
sed 's|^tap Dialogs/DialogSelect/Panel/CancelButton$|tap Dialogs/DialogSelect/Panel/AppReviewButton|' \
  "$walk/K01_Atelier.walk" > "$work/K01_Atelier.review.walk"
grep -q AppReviewButton "$work/K01_Atelier.review.walk" || fail "the walkthrough no longer answers the review question"
run review English "$work/K01_Atelier.review.walk"
grep -qF "open url: https://store.example.com/apps/details?id=com.example.kestrova&hl=en" "$work/review.log" ||
  fail "the review answer did not open the deployment's store page"

# ---- the stage menu's review and contact ----
run menu English "$walk/K01_Atelier.menu.walk"
for url in "https://store.example.com/apps/details?id=com.example.kestrova&hl=en" "mailto:support@example.com?"; do
  grep -qF "open url: $url" "$work/menu.log" || fail "the stage menu did not open $url"
done
# ---- the mission cells' review and share buttons, in every scene with missions ----
store_en="https://store.example.com/apps/details?id=com.example.kestrova&hl=en"
for scene in HomeScene K01_Atelier S02_Puzzles; do
  script="$walk/Stage.review-share.walk" reviews=1 shares=1
  if [ "$scene" = HomeScene ]; then script="$walk/HomeScene.review-share.walk" reviews=2 shares=2; fi
  run_in "$scene" "missions-$scene" English "$script"
  log="$work/missions-$scene.log"
  [ "$(grep -cF "open url: $store_en" "$log")" = "$reviews" ] ||
    fail "$scene: the review cell did not open the store page $reviews times"
  [ "$(grep -cF "share: text Can you escape from every situation?" "$log")" = "$shares" ] ||
    fail "$scene: the share cell did not open the share sheet $shares times"
  grep '^{' "$work/missions-$scene.out" | tail -n 1 | grep -q '"coins":{"balance":6' ||
    fail "$scene: the review and share missions did not pay 3 coins each"
done
echo "share walkthroughs passed"
