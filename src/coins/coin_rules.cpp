/*
 * Computes the unlock-all price and builds the coin dialogs' wording, with no state kept between
 * calls. The price function takes the two locked counts and returns a number that the caller can
 * hand to the text functions, which only format what they are given. Each text function picks
 * English or Japanese from its flag and returns new strings, some holding line breaks and color or
 * size tags as part of the text.
 */
#include "coins/coin_rules.h"

#include <algorithm>
#include <cmath>

#include "constants/app_property.h"

namespace kestrova {

int CalculateUnlockAllHintsTotalCoins(int lockedHints, int lockedAnswers) {
  namespace coin = AppProperty::NUMBER_OF_COIN;
  // Each count is floored at zero on its own, so a negative one cannot reduce the other: (-2, 3)
  // counts as 3 locked, not 1.
  const int locked = std::max(lockedHints, 0) + std::max(lockedAnswers, 0);
  const float factor = 1.0f - coin::DISCOUNT_RATE_UNLOCK_ALL_HINTS_AND_ASNWERS;
  // nearbyint rounds in the default mode: to nearest, halves to even.
  const float product = static_cast<float>(locked) * factor;
  // With 3 hints and 5 answers locked, 8 x 0.8 = 6.4 becomes 6 coins. Rounding comes before the
  // cast, which alone would cut 29.6 down to 29.
  const int price = static_cast<int>(std::nearbyint(product));
  // The price reaches the upper limit at 37 locked (29.6 rounds to 30); from there on, more locked
  // items cost no more.
  return std::clamp(price, coin::MIN_LIMIT_UNLOCK_ALL_HINTS_AND_ASNWERS, coin::MAX_LIMIT_UNLOCK_ALL_HINTS_AND_ASNWERS);
}

namespace coin_text {

std::string MyCoinText(int balance, bool english) {
  if (!english) return std::to_string(balance) + "コイン所持";
  return std::to_string(balance) + (balance > 1 ? " Coins" : " Coin");
}

std::string UnlockCoinText(int price, bool english) {
  if (!english) return "消費：" + std::to_string(price) + "コイン";
  return std::to_string(price) + " Coin";
}

std::string UnlockAllCoinText(int price, bool english) {
  // The Japanese line is the same as in UnlockCoinText; only the English noun differs.
  if (!english) return "消費：" + std::to_string(price) + "コイン";
  return std::to_string(price) + " Coins";
}

std::string UnlockAllRemarksText(bool english) {
  return english ? "Unlock all the hints and answers to this stage." : "※本ステージのヒントと答えを全て解放します";
}

// The color tags mark the unlocked thing in the Japanese messages only; the English ones are plain
// text.
TitleAndMessage UnlockHint(bool isAnswer, bool english) {
  if (isAnswer) {
    return english ? TitleAndMessage{"Unlock Answer", "Watch video ads or use coins to unlock the answers?"}
                   : TitleAndMessage{"答えの解放", "動画広告を視聴、またはコインを\n消費して<color=#D00F0F>答え</color>を解放しますか？"};
  }
  return english ? TitleAndMessage{"Unlock Hint", "Watch video ads or use coins to unlock the hints?"}
                 : TitleAndMessage{"ヒントの解放", "動画広告を視聴、またはコインを\n消費して<color=#D00F0F>ヒント</color>を解放しますか？"};
}

TitleAndMessage UnlockMemo(bool english) {
  return english ? TitleAndMessage{"Unlock Memo", "Watch video ads or use coins to unlock the memo?"}
                 : TitleAndMessage{"メモの解放", "動画広告を視聴、またはコインを\n消費して<color=#D00F0F>メモ</color>を解放しますか？"};
}

TitleAndMessage AutoAnswer(bool english) {
  return english ? TitleAndMessage{"Auto Answer", "Do you want the answer to be entered automatically?"}
                 : TitleAndMessage{"自動解答",
                                   "動画広告を視聴、またはコインを消費して<color=#D00F0F>自動で答えを入力</color>しますか？"};
}

TitleAndMessage CoinShortage(DialogCoinShortageType type, bool english) {
  // A type outside the four cases keeps this starting value, so the concatenation at the end still
  // has a valid pointer to read.
  const char* second = "";
  switch (type) {
    case DialogCoinShortageType::SHORTAGE_HINT:
      second = english ? "Watch a video ad to unlock the hint instead?"
                       : "動画広告を視聴して<color=#D00F0F>ヒント</color>を解放しますか？";
      break;
    case DialogCoinShortageType::SHORTAGE_ANSWER:
      second = english ? "Watch a video ad to unlock the answer instead?"
                       : "動画広告を視聴して<color=#D00F0F>答え</color>を解放しますか？";
      break;
    case DialogCoinShortageType::SHORTAGE_MEMO:
      second = english ? "Watch a video ad to unlock the memo instead?"
                       : "動画広告を視聴して<color=#D00F0F>メモ</color>を解放しますか？";
      break;
    case DialogCoinShortageType::SHORTAGE_AUTO_ANSWER:
      second = english ? "Watch a video ad to have the answer entered automatically instead?"
                       : "動画広告を視聴して<color=#D00F0F>自動で答えを入力</color>しますか？";
      break;
  }
  // The first literal is wrapped in std::string because two plain character pointers cannot be
  // joined with +.
  return {ConfirmTitle(english),
          std::string(english ? "You do not have enough coins. \n" : "コインが足りません。\n") + second};
}

std::string FreeCoinTitle(bool english) { return english ? "Get Free Coin" : "無料でコインGET"; }

std::string ConfirmTitle(bool english) { return english ? "CONFIRM" : "確認"; }

std::string FreeCoinOfferMessage(bool english) {
  return english ? "Get 1 coin for free by watching video ads." : "動画広告を視聴して\n<color=#D00F0F>1コインを獲得</color>しますか？";
}

std::string FreeCoinLimitLine(bool english) {
  return english ? "You\u2019ve reached the daily limit for free coins." : "本日の視聴回数は上限に達しています";
}

// Only exactly 1 takes the singular here, so 0 gives "0 coins.", whereas MyCoinText writes "0
// Coin". The closing line break lets another line follow directly.
std::string FreeCoinReceivedLine(int coins, bool english) {
  if (!english) return std::to_string(coins) + "コインを獲得しました\n";
  return "You got " + std::to_string(coins) + (coins == 1 ? " coin.\n" : " coins.\n");
}

std::string FreeCoinAgainLine(bool english) {
  return english ? "Watch another ad to get more coin?" : "さらに動画広告を視聴してコインを入手しますか？";
}

// The text opens with a line break, so it can be appended to another message. With a count of 1
// and the daily limit of 2 it shows "1/2"; the count is printed as given, not capped.
std::string FreeCoinCountLine(int count, bool english) {
  const std::string limit = std::to_string(AppProperty::NUMBER_OF_COIN::MAX_LIMIT_GET_FREE_COIN_1DAY);
  return std::string(english ? "\n<size=22>Today's View Count " : "\n<size=22>本日の視聴回数 ") + std::to_string(count) +
         "/" + limit + "</size>";
}

// These are the same constants that RewardedAdSlot::ShowDialogForAdError shows, so an edit to them
// changes both places.
std::string AdErrorMessage(bool english) {
  return english ? AppProperty::NW::NW_REWARD_AD_ERROR1_EN : AppProperty::NW::NW_REWARD_AD_ERROR1_JP;
}

}  // namespace coin_text
}  // namespace kestrova
