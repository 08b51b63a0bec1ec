#!/usr/bin/env bash
# Sharing, review and contact through the kestrova executable: the share
# picture the build drew is packed in both languages; the result screen's
# share button hands its text, the store link and the picture of the
# player's language to the share sheet; the review answer after a clear and
# the stage menu's review and contact buttons open what the deployment's
# settings name.
# usage: share_walkthrough_test.sh KESTROVA CONTENT PACKAGES WORKDIR
set -euo pipefail
kestrova="$1" content="$2" packages="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"
walk="$content/walkthroughs"
fail() { echo "$*" >&2; exit 1; }
run() {  # run NAME LANGUAGE SCRIPT...
  local name="$1" language="$2"; shift 2
  local scripts=()
  for s in "$@"; do scripts+=(--script "$s"); done
  "$kestrova" run --content "$content" --packages "$packages" --save "$work/$name" --device-language "$language" \
    --settings "$content/settings.example.json" --network off --scene K01_Atelier "${scripts[@]}" \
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
echo "share walkthroughs passed"
