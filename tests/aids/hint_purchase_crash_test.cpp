// A hint and then its answer bought with coins, the writer killed at every
// step of each purchase's commit: after a fresh start on the folder the
// coins and the hints file always agree. The coins are never gone with the
// hint still locked, and a hint is never unlocked with its coin still there
// (which would let a second purchase pay again for what the first one paid).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "constants/app_property.h"
#include "progress/global_records.h"
#include "stage/stage_progress.h"
#include "support/killing_io.h"
#include "support/test_support.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::KilledInChild;
using test::KillingIo;

constexpr const char* kStage = "S01_Crash";
constexpr int kStartCoins = 5;

// What the hint page does with one coin in one frame (the frame is one
// commit): the unlock, then the coin.
void BuyInOneFrame(platform::SaveStore& store, bool answer) {
  StageProgress progress;
  progress.Reset(store, kStage);
  progress.Load();
  store.BeginAction();
  if (LoadSystem(store).systemMyCoins >= AppProperty::NUMBER_OF_COIN::UNLOCK_ONE_HINT) {
    if (answer) {
      progress.UnlockAnswer("h1");
    } else {
      progress.UnlockHint("h1");
    }
    PayCoins(store, AppProperty::NUMBER_OF_COIN::UNLOCK_ONE_HINT);
  }
  store.EndAction();
  store.WaitForWriter();
}

// The number of purchases the folder shows, after a fresh start: its paid
// coins, and its unlocked hint and answer. Nullopt when they disagree.
std::optional<int> Purchases(const fs::path& folder) {
  platform::SaveStore store(folder);
  StageProgress progress;
  progress.Reset(store, kStage);
  progress.Load();
  const int paid = kStartCoins - LoadSystem(store).systemMyCoins;
  const int unlocked = (progress.IsHintUnlock("h1") ? 1 : 0) + (progress.IsAnswerUnlock("h1") ? 1 : 0);
  if (paid != unlocked) return std::nullopt;
  return paid;
}

TEST(HintPurchaseCrashTest, CoinsAndUnlocksAgreeWhereverTheWriterIsKilled) {
  for (const bool answer : {false, true}) {
    for (KillingIo::When when : {KillingIo::When::Before, KillingIo::When::Inside}) {
      bool sawBefore = false;
      for (int killAt = 0;; ++killAt) {
        SCOPED_TRACE(std::string(answer ? "answer" : "hint") + ", kill at step " + std::to_string(killAt));
        test::TempDir root;
        const fs::path folder = root.Path() / "saves";
        {
          platform::SaveStore store(folder);
          SaveSystem system;
          system.systemMyCoins = kStartCoins;
          ASSERT_TRUE(SaveSystemRecord(store, system));
          if (answer) BuyInOneFrame(store, false);  // the hint was bought before
        }
        const int before = answer ? 1 : 0;
        ASSERT_EQ(Purchases(folder), before);
        const bool killed = KilledInChild([&] {
          platform::SaveStore store(folder, std::make_unique<KillingIo>(killAt, when));
          BuyInOneFrame(store, answer);
        });
        const std::optional<int> purchases = Purchases(folder);
        ASSERT_TRUE(purchases.has_value()) << "the coins and the hints file disagree";
        ASSERT_TRUE(*purchases == before || *purchases == before + 1);
        sawBefore = sawBefore || *purchases == before;
        if (!killed) {
          EXPECT_EQ(*purchases, before + 1) << "a purchase left alone must land";
          break;
        }
      }
      EXPECT_TRUE(sawBefore) << "no kill landed before the commit point";
    }
  }
}

}  // namespace
}  // namespace kestrova
