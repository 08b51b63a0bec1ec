// A mission collection under hard stops: the coins of the system record and
// the received mark of the mission list are one commit, so a writer killed
// at any step (and a start that finishes its commit killed too) leaves both
// files readable and either neither changed or both. Set
// KESTROVA_MISSION_CRASH_ROUNDS for more random-moment kills than CI's.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "constants/app_property.h"
#include "platform/save_store.h"
#include "progress/global_records.h"
#include "progress/missions.h"
#include "progress/save_records.h"
#include "support/killing_io.h"
#include "support/test_support.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;
using platform::SaveStore;

constexpr int kStartCoins = 5;

std::vector<MissionItem> Items(int count) {
  std::vector<MissionItem> items;
  for (int i = 0; i < count; ++i) {
    MissionItem item;
    item.missionId = "mis_" + std::to_string(i);
    item.missionCoin = i + 1;  // every mission its own value, so the sum tells which were paid
    item.missionType = MissionType::MISSION_STAGE_CLEAR;
    items.push_back(item);
  }
  return items;
}

// Every listed mission unlocked and not collected, the balance at kStartCoins.
void WriteStart(const fs::path& folder, const std::vector<MissionItem>& items) {
  SaveStore store(folder);
  SaveSystem system;
  system.systemMyCoins = kStartCoins;
  ASSERT_TRUE(SaveSystemRecord(store, system));
  std::vector<SaveMission> missions;
  for (const MissionItem& item : items) AppendUnlockedMission(missions, item.missionId, "2027-01-01 00:00:00");
  ASSERT_TRUE(SaveMissionList(store, missions));
}

struct Outcome {
  bool readable = false;
  int coins = 0;
  int paidFor = 0;  // the coins of the missions marked received
  int received = 0;
};

// What a fresh start on the folder finds.
Outcome Inspect(const fs::path& folder, const std::vector<MissionItem>& items) {
  SaveStore store(folder);
  Outcome outcome;
  const auto system = store.Load<SaveSystem>(AppProperty::Define::STR_SYSTEM, AppProperty::Define::FILE_NAME_SYSTEM);
  const auto missions =
      store.Load<std::vector<SaveMission>>(AppProperty::Define::STR_MISSION, AppProperty::Define::FILE_NAME_MISSION);
  if (!system || !missions || missions->size() != items.size()) return outcome;
  outcome.readable = true;
  outcome.coins = system->systemMyCoins;
  for (const SaveMission& mission : *missions) {
    if (!mission.receivedReward) continue;
    ++outcome.received;
    for (const MissionItem& item : items) {
      if (item.missionId == mission.missionId) outcome.paidFor += item.missionCoin;
    }
  }
  return outcome;
}

enum class Collection { One, All };

void Collect(SaveStore& store, Collection what, const std::vector<MissionItem>& items) {
  // As the engine does around a frame: the player's tap is one action.
  store.BeginAction();
  std::vector<SaveMission> missions = LoadMissionList(store);
  if (what == Collection::One) {
    CollectMissionReward(store, missions, items[1]);
  } else {
    CollectAllMissionRewards(store, missions, items);
  }
  store.EndAction();
  store.WaitForWriter();
}

TEST(MissionCrashTest, KilledInsideEveryStepOfACollectionNeitherPaysNorMarksAlone) {
  const std::vector<MissionItem> items = Items(3);
  for (const Collection what : {Collection::One, Collection::All}) {
    const int paidWhenDone = what == Collection::One ? 2 : 1 + 2 + 3;
    std::set<int> seen;  // coins found after the kills: before and after the commit point
    for (const KillingIo::When when : {KillingIo::When::Before, KillingIo::When::Inside}) {
      for (int killAt = 0;; ++killAt) {
        SCOPED_TRACE((what == Collection::One ? std::string("one") : std::string("all")) + ", kill at step " +
                     std::to_string(killAt) + (when == KillingIo::When::Before ? " before" : " inside"));
        TempDir root;
        const fs::path folder = root.Path() / "saves";
        WriteStart(folder, items);
        const bool killed = KilledInChild([&] {
          SaveStore store(folder, std::make_unique<KillingIo>(killAt, when));
          Collect(store, what, items);
        });
        if (fs::exists(folder / std::string(SaveStore::kJournalFileName))) {
          // The next start finishes the commit; kill that as well, at each of its steps.
          for (int recoverAt = 0;; ++recoverAt) {
            const fs::path copy = root.Path() / ("copy" + std::to_string(recoverAt));
            fs::copy(folder, copy, fs::copy_options::recursive);
            const bool recoveryKilled = KilledInChild([&] {
              SaveStore store(copy, std::make_unique<KillingIo>(recoverAt, when));
              store.Open();
            });
            const Outcome recovered = Inspect(copy, items);
            ASSERT_TRUE(recovered.readable) << "recovery killed at step " << recoverAt;
            EXPECT_EQ(recovered.coins, kStartCoins + paidWhenDone) << "a journal means the collection is committed";
            EXPECT_EQ(recovered.coins, kStartCoins + recovered.paidFor);
            if (!recoveryKilled) break;
          }
        }
        const Outcome outcome = Inspect(folder, items);
        ASSERT_TRUE(outcome.readable) << "a file does not read after the kill";
        ASSERT_EQ(outcome.coins, kStartCoins + outcome.paidFor) << "coins and received marks disagree";
        ASSERT_TRUE(outcome.paidFor == 0 || outcome.paidFor == paidWhenDone) << "a part of the collection landed";
        seen.insert(outcome.coins);
        if (!killed) {
          EXPECT_EQ(outcome.paidFor, paidWhenDone);
          break;
        }
      }
    }
    EXPECT_EQ(seen, (std::set<int>{kStartCoins, kStartCoins + paidWhenDone}))
        << "the kills should land both before and after the commit point";
  }
}

// Collects the missions one by one, each tap its own commit, until killed.
[[noreturn]] void CollectUntilKilled(const fs::path& folder, const std::vector<MissionItem>& items, int readyPipe) {
  SaveStore store(folder);
  store.Open();
  const char ready = 1;
  if (::write(readyPipe, &ready, 1) != 1) _exit(3);
  for (const MissionItem& item : items) {
    store.BeginAction();
    std::vector<SaveMission> missions = LoadMissionList(store);
    if (CollectMissionReward(store, missions, item) != item.missionCoin) _exit(2);
    store.EndAction();
  }
  store.WaitForWriter();
  _exit(0);
}

TEST(MissionCrashTest, WriterKilledAtRandomMomentsOfCollectingKeepsCoinsAndMarksTogether) {
  int rounds = 150;
  if (const char* more = std::getenv("KESTROVA_MISSION_CRASH_ROUNDS")) rounds = std::max(1, std::atoi(more));
  const std::vector<MissionItem> items = Items(30);

  // Kill delays scale with how long the whole run of collections takes here.
  std::chrono::microseconds whole{};
  {
    TempDir root;
    WriteStart(root.Path() / "saves", items);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(KilledInChild([&] {
      int pipe[2];
      if (::pipe(pipe) != 0) _exit(4);
      CollectUntilKilled(root.Path() / "saves", items, pipe[1]);
    }));
    whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(Inspect(root.Path() / "saves", items).received, static_cast<int>(items.size()));
  }
  std::mt19937 rng(20270310);
  std::uniform_int_distribution<int> delayUs(5, static_cast<int>(std::clamp<std::int64_t>(whole.count(), 500, 200000)));
  int partway = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir root;
    const fs::path folder = root.Path() / "saves";
    WriteStart(folder, items);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
      ::close(ready[0]);
      CollectUntilKilled(folder, items, ready[1]);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const Outcome outcome = Inspect(folder, items);
    ASSERT_TRUE(outcome.readable) << "a file does not read after the kill";
    ASSERT_EQ(outcome.coins, kStartCoins + outcome.paidFor) << "coins and received marks disagree";
    if (outcome.received > 0 && outcome.received < static_cast<int>(items.size())) ++partway;
  }
  EXPECT_GT(partway, 0) << "no kill landed in the middle of the collections, so they proved little";
}

}  // namespace
}  // namespace kestrova::test
