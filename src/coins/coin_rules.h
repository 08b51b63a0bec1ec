// The coin economy's rules that need no scene: the unlock-all price and the
// texts the coin dialogs and the free-coin offer show, in both languages.
#pragma once

#include <string>

#include "coins/coin_types.h"

namespace kestrova {

// The price of unlocking every hint and answer of a stage still locked:
// (lockedHints + lockedAnswers) x 0.8 as a 32-bit float, to the nearest
// whole coin (halves to even), kept within 1..30. Nothing locked costs 1.
int CalculateUnlockAllHintsTotalCoins(int lockedHints, int lockedAnswers);

namespace coin_text {

// The balance line of every coin dialog: "1 Coin", "2 Coins" (0 and 1 take
// the singular) / "2コイン所持".
std::string MyCoinText(int balance, bool english);
// The price of one unlock: "2 Coin" (singular whatever the price) / "消費：2コイン".
std::string UnlockCoinText(int price, bool english);
// The unlock-all price: "8 Coins" / "消費：8コイン".
std::string UnlockAllCoinText(int price, bool english);
std::string UnlockAllRemarksText(bool english);

struct TitleAndMessage {
  std::string title;
  std::string message;
};
TitleAndMessage UnlockHint(bool isAnswer, bool english);
TitleAndMessage UnlockMemo(bool english);
TitleAndMessage AutoAnswer(bool english);
TitleAndMessage CoinShortage(DialogCoinShortageType type, bool english);

// The free-coin offer: its dialogs' titles and lines. `count` is the day's
// free coins taken so far.
std::string FreeCoinTitle(bool english);
std::string ConfirmTitle(bool english);
std::string FreeCoinOfferMessage(bool english);
std::string FreeCoinLimitLine(bool english);
std::string FreeCoinReceivedLine(int coins, bool english);
std::string FreeCoinAgainLine(bool english);
std::string FreeCoinCountLine(int count, bool english);
// The message of the failed rewarded video.
std::string AdErrorMessage(bool english);

}  // namespace coin_text
}  // namespace kestrova
