// The unlock-all price and the free-coin lines.
#include <gtest/gtest.h>

#include "coins/coin_rules.h"

namespace kestrova {
namespace {

struct PriceCase {
  int lockedHints;
  int lockedAnswers;
  int price;
};

// N locked hints and answers cost N x 0.8 to the nearest coin, within 1..30.
const PriceCase kPrices[] = {
    {0, 0, 1},   {1, 0, 1},  {0, 1, 1},  {1, 1, 2},   {2, 1, 2},   {3, 1, 3},   {3, 2, 4},
    {5, 5, 8},   {7, 6, 10}, {19, 18, 30}, {19, 19, 30}, {25, 25, 30}, {40, 60, 30},
    // counts below zero count as none
    {-3, 0, 1},
};

// Some rows traced: two hints and one answer give 3 x 0.8 = 2.4, so 2, while three and one give
// 3.2, so 3. Nothing locked gives 0, lifted to 1, and 25 with 25 gives 40, cut to 30.
TEST(UnlockAllPriceTest, FollowsTheDiscountRoundingAndLimits) {
  for (const PriceCase& c : kPrices) {
    EXPECT_EQ(CalculateUnlockAllHintsTotalCoins(c.lockedHints, c.lockedAnswers), c.price)
        << c.lockedHints << " hints and " << c.lockedAnswers << " answers locked";
  }
}

// Only hints are swept. The price may stay level but must not fall as the count grows, nor pass
// one coin per item; at 37 locked, 29.6 rounds to 30 and the upper limit holds from there.
TEST(UnlockAllPriceTest, EveryCountUpToFortyIsWithinLimitsAndNeverDearerThanOneByOne) {
  int previous = 0;
  for (int locked = 1; locked <= 40; ++locked) {
    const int price = CalculateUnlockAllHintsTotalCoins(locked, 0);
    EXPECT_GE(price, previous) << locked;
    EXPECT_LE(price, locked) << locked;
    EXPECT_LE(price, 30) << locked;
    previous = price;
  }
}

struct FreeCoinLineCase {
  bool english;
  int coins;
  int count;
  const char* received;
  const char* countLine;
};

// The received line carries its line break at the end and the count line at the start, so both
// breaks are part of the expected text.
const FreeCoinLineCase kFreeCoinLines[] = {
    {true, 1, 1, "You got 1 coin.\n", "\n<size=22>Today's View Count 1/2</size>"},
    {true, 2, 2, "You got 2 coins.\n", "\n<size=22>Today's View Count 2/2</size>"},
    {false, 1, 0, "1コインを獲得しました\n", "\n<size=22>本日の視聴回数 0/2</size>"},
};

TEST(FreeCoinTextTest, ReceivedAndCountLines) {
  for (const FreeCoinLineCase& c : kFreeCoinLines) {
    EXPECT_EQ(coin_text::FreeCoinReceivedLine(c.coins, c.english), c.received);
    EXPECT_EQ(coin_text::FreeCoinCountLine(c.count, c.english), c.countLine);
  }
}

}  // namespace
}  // namespace kestrova
