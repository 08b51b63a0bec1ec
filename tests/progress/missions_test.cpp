// Missions, the daily login bonus and the badge collection: the rules over
// the saved lists as tables, and the two screens played on the bundled home
// scene through the engine's pointer queue (the header's buttons, a cell's
// receive button, receive-all, close), with the application's focus pushed
// in as the app layer does.
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game_components.h"
#include "home/home_scene_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/save_store.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "progress/badge_collection.h"
#include "progress/global_records.h"
#include "progress/mission_controller.h"
#include "progress/missions.h"
#include "support/test_support.h"
#include "toolkit/mot_utility.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova::test {
namespace {

using ::testing::ElementsAre;

// Time given to each engine step in these tests, so frame counts turn into seconds: 30 frames are
// one second.
constexpr float kFrame = 1.0f / 30.0f;

// Gives every entry the same fixed date, so a test that unlocks it again with another date can
// tell whether the stored one was kept or replaced.
SaveMission Saved(const std::string& id, bool unlocked, bool received) {
  SaveMission mission;
  mission.missionId = id;
  mission.unlockMission = unlocked;
  mission.receivedReward = received;
  mission.missionGetDate = "2027-01-01 00:00:00";
  return mission;
}

// Builds a record that counts as earned. isNew sets the separate mark that the badge collection
// shows as new and clears when it is closed; pass false for a badge the player has already looked
// at.
SaveRecord Earned(const std::string& recordId, bool isNew = true) {
  SaveRecord record;
  record.recordId = recordId;
  record.unlockRecord = true;
  record.unlockNewForBadgeCollection = isNew;
  return record;
}

// Derives both titles from the id, so the rows differ only in id, coins, type and record list. An
// empty record list means that no record unlocks the mission.
MissionItem Mission(const std::string& id, int coins, MissionType type, std::vector<std::string> records = {}) {
  MissionItem item;
  item.missionId = id;
  item.missionTitleJP = id + " JP";
  item.missionTitleEN = id + " EN";
  item.missionCoin = coins;
  item.missionType = type;
  item.missionRecordIdList = std::move(records);
  return item;
}

// ---- the rules ---------------------------------------------------------------------

TEST(MissionRulesTest, StatusOfAnIdFollowsItsFirstAndFirstUnlockedEntries) {
  // The saved list is meant to hold an id once, but the lookup must still give one definite answer
  // for duplicates. The last rows pin that answer down entry by entry.
  struct Case {
    const char* name;
    std::vector<SaveMission> saved;
    MissionStatus status;
  };
  const Case cases[] = {
      {"never unlocked", {}, MissionStatus::LOCKED},
      {"unlocked", {Saved("m", true, false)}, MissionStatus::UNLOCKED},
      {"collected", {Saved("m", true, true)}, MissionStatus::REWARD_RECEIVED},
      {"reset at a day change", {Saved("m", false, false)}, MissionStatus::LOCKED},
      // Only the first entry says whether it is unlocked ...
      {"a locked first entry hides a later unlocked one", {Saved("m", false, false), Saved("m", true, false)},
       MissionStatus::LOCKED},
      // ... and the first unlocked one whether it was collected.
      {"the first unlocked entry decides the reward", {Saved("m", true, false), Saved("m", true, true)},
       MissionStatus::UNLOCKED},
      {"another id", {Saved("n", true, true)}, MissionStatus::LOCKED},
      {"ids are case-sensitive", {Saved("M", true, false)}, MissionStatus::LOCKED},
  };
  // Each case is asked about "m" only, so rows holding "n" or "M" must come out as if the list
  // were empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MissionStatusOf(c.saved, "m"), c.status);
  }
}

// The function only reports ids. Unlocking them is a separate step, done through
// UnlockMissionEntry, which the next test covers.
TEST(MissionRulesTest, ARecordMissionUnlocksOnlyOnceEveryListedRecordIsEarned) {
  // The complete set for one stage: its clear record and its three badges. The cases pick from
  // this list by index, so all[3] is badge001.
  const std::vector<std::string> all = {"k01_x_clear", "k01_x_badge003", "k01_x_badge002", "k01_x_badge001"};
  // The daily mission lists no records, a condition that would hold trivially. It must still never
  // be reported, which is why the passing case expects exactly "complete" and the others expect
  // nothing.
  const std::vector<MissionItem> items = {Mission("complete", 5, MissionType::MISSION_LIMITED, all),
                                          Mission("daily", 1, MissionType::MISSION_DAILY)};
  struct Case {
    const char* name;
    std::vector<SaveRecord> records;
    std::vector<SaveMission> saved;
    bool unlocks;
  };
  // An entry that is in the list but has unlockRecord off. It shows that finding the id is not
  // enough; the flag has to be read as well.
  SaveRecord notEarned = Earned("k01_x_badge001");
  notEarned.unlockRecord = false;
  const Case cases[] = {
      {"nothing earned", {}, {}, false},
      {"three of four", {Earned(all[0]), Earned(all[1]), Earned(all[2])}, {}, false},
      {"the last of four is there but not earned", {Earned(all[0]), Earned(all[1]), Earned(all[2]), notEarned}, {},
       false},
      {"all four, in any order", {Earned(all[3]), Earned(all[1]), Earned(all[0]), Earned(all[2])}, {}, true},
      {"another stage's records", {Earned("k01_y_clear"), Earned("k01_y_badge003"), Earned("k01_y_badge002"),
                                   Earned("k01_y_badge001")}, {}, false},
      {"already unlocked: not again", {Earned(all[0]), Earned(all[1]), Earned(all[2]), Earned(all[3])},
       {Saved("complete", true, true)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> completed = MissionsCompletedByRecords(items, c.saved, c.records);
    if (c.unlocks) {
      // ElementsAre checks the length too, so reporting the daily mission beside "complete" would
      // fail here.
      EXPECT_THAT(completed, ElementsAre("complete"));
    } else {
      EXPECT_TRUE(completed.empty());
    }
  }
}

// A daily mission has to become collectable again on a later day, so unlocking an existing entry
// clears its received flag in place instead of adding a second entry. The list stays at 1 entry,
// grows to 2 for an unknown id, and stays at 2 for an empty id, which is refused with false.
TEST(MissionRulesTest, UnlockingAgainReopensACollectedMissionAndKeepsItsDate) {
  std::vector<SaveMission> saved = {Saved("m", true, true)};
  EXPECT_TRUE(UnlockMissionEntry(saved, "m", "2027-05-05 05:05:05"));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(MissionStatusOf(saved, "m"), MissionStatus::UNLOCKED);
  // The date passed in is ignored for an entry that exists already; it is stored only when the
  // entry is created, as the "new" id below shows.
  EXPECT_EQ(saved[0].missionGetDate, "2027-01-01 00:00:00");
  EXPECT_TRUE(UnlockMissionEntry(saved, "new", "2027-05-05 05:05:05"));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1].missionGetDate, "2027-05-05 05:05:05");
  EXPECT_FALSE(UnlockMissionEntry(saved, "", "2027-05-05 05:05:05"));
  EXPECT_EQ(saved.size(), 2u);
}

// The literal texts are pinned down here, colour markup and line break included. The screen tests
// compare the dialog with MissionRewardMessage itself and so would not notice a change of wording.
TEST(MissionRulesTest, RewardDialogTextsInBothLanguages) {
  EXPECT_EQ(MissionRewardTitle(true), "CONFIRM");
  EXPECT_EQ(MissionRewardMessage(true, 7), "You have received <color=#D00F0F>7 coin</color> as the mission reward.");
  EXPECT_EQ(MissionRewardTitle(false), "確認");
  EXPECT_EQ(MissionRewardMessage(false, 12), "ミッション報酬として\n<color=#D00F0F>12コイン</color>受け取りました");
}

// ---- the home scene's screens ------------------------------------------------------------

std::string ReadText(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives
  // an empty string, with no error raised here.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Turns a date text into seconds for the engine's wall clock, read in the machine's own time zone,
// so the day changes in these tests fall at local midnight. The text must be one that
// ParseDateTime accepts, because the result is dereferenced without a check.
std::int64_t LocalTime(const char* text) {
  std::optional<std::tm> local = MotUtility::ParseDateTime(text);
  return static_cast<std::int64_t>(std::mktime(&*local));
}

// The bundled home scene with the missions and badge rows of each test put
// in place of the authored ones; an empty catalogue.
class HomeScreens {
 public:
  // Prepares the engine but loads nothing. Tests write their saves and coins between construction
  // and Open, because loading the scene already acts on them, for example by granting the login
  // bonus.
  HomeScreens(std::vector<MissionItem> missions, std::vector<BadgeGroupItem> badges = {},
              const char* sceneName = "HomeScene")
      : _missions(std::move(missions)), _badges(std::move(badges)), _sceneName(sceneName) {
    std::filesystem::create_directories(_dir.Path() / "content" / "scenes");
    _engine = std::make_unique<platform::Engine>(
        platform::EngineSettings{_dir.Path() / "content", _dir.Path() / "saves", _dir.Path() / "packages"},
        std::make_unique<platform::FixedDeviceInfo>("English"));
    // The scene text names its components by type, so the types have to be registered before Open
    // loads it.
    RegisterGameComponents(_engine->Registry());
    // The moment every test starts at. The first Open stores it as the login time, and a saved
    // login earlier on 10 March 2027 counts as the same day.
    _engine->SetWallClock(LocalTime("2027-03-10 10:00:00"));
  }

  platform::Engine& Engine() { return *_engine; }
  platform::SaveStore& Saves() { return _engine->Saves(); }

  // Loads the real scene file with its authored rows swapped for the test's. It may be called
  // again on the same object: the engine and its saves carry over, which is how a test enters the
  // home scene a second time.
  void Open() {
    platform::Json scene = platform::Json::parse(ReadText(std::filesystem::path(KESTROVA_TEST_DATA) / ".." / ".." /
                                                          "content" / "scenes" / "HomeScene.scene.json"));
    // The references matter: the changes are made inside the parsed scene, which is then written
    // back to text for the engine.
    for (auto& object : scene["objects"]) {
      if (!object.contains("components")) continue;
      for (auto& component : object["components"]) {
        if (component["type"] == "HomeSceneManager") component["SeriesAndStageItemList"] = platform::Json::array();
        if (component["type"] == "MissionController") component["MissionItemList"] = platform::ToJson(_missions);
        if (component["type"] == "BadgeCollectionController") {
          component["BadgeGroupItemList"] = platform::ToJson(_badges);
          if (_badgeCellSize > 0) component["cellSize"] = _badgeCellSize;
        }
      }
    }
    // The scene is loaded under the name given to the constructor, while the content always comes
    // from HomeScene. A test can therefore get the same screens in a scene that does not count as
    // home.
    ASSERT_TRUE(_engine->LoadSceneFromText(_sceneName, scene.dump(), "HomeScene.scene.json"));
    // 40 frames at 1/30 s are about 1.3 seconds.
    Frames(40);  // past the opening, touch is in
  }
  void SetBadgeCellSize(float size) { _badgeCellSize = size; }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) _engine->Step(kFrame);
  }
  // Presses and releases at one point through the input queue, so the object has to be reachable
  // by a real touch; no handler is called directly. The helpers that use ASSERT return void
  // because the macro needs it, and a failed ASSERT leaves only the helper, not the test that
  // called it.
  void Tap(const platform::GameObject& object) {
    const std::optional<glm::vec2> point = _engine->Input().TapPointFor(object);
    ASSERT_TRUE(point) << object.Path() << " has no rectangle";
    _engine->Input().Push({platform::PointerEventType::Down, *point, 0});
    _engine->Input().Push({platform::PointerEventType::Up, *point, 0});
    // The events are only queued until the engine steps, so frames must run before a test looks at
    // the result.
    Frames(2);
  }
  void TapPath(const std::string& path) {
    platform::GameObject* object = _engine->Find(path);
    ASSERT_NE(object, nullptr) << path;
    Tap(*object);
  }
  // Queues a focus change and steps one frame so that it is delivered. Coming back to the
  // foreground takes two calls, false and then true.
  void Focus(bool gained) {
    _engine->PushApplicationFocus(gained);
    Frames(1);
  }

  // The controllers are looked up on every call, so after a second Open they are those of the
  // scene loaded last. The scene must hold one of each, since the result is dereferenced directly.
  MissionController& Missions() { return *_engine->FindObjectOfType<MissionController>(true); }
  BadgeCollectionController& Badges() { return *_engine->FindObjectOfType<BadgeCollectionController>(true); }
  DialogOkController& Ok() { return *_engine->FindObjectOfType<DialogOkController>(true); }
  // Coins and Status read the save data, not the screen. Checks on labels and cells are made
  // separately, so a payout that is shown but not saved, or the reverse, is noticed.
  int Coins() { return LoadSystem(Saves()).systemMyCoins; }
  MissionStatus Status(const std::string& id) { return MissionStatusOf(LoadMissionList(Saves()), id); }
  // An object that does not exist and one that is hidden both give false. ActiveInHierarchy also
  // takes the parents into account, so an icon under a closed screen is not shown.
  bool Shown(const std::string& path) {
    platform::GameObject* object = _engine->Find(path);
    return object && object->ActiveInHierarchy();
  }
  // Names of the clips started since the last ForgetSounds, in order. The cast is to a reference,
  // so an engine with another audio backend would throw here instead of returning an empty list.
  std::vector<std::string> Heard() {
    std::vector<std::string> names;
    for (const auto& clip : dynamic_cast<platform::NullAudioBackend&>(_engine->Audio()).StartedClips()) {
      names.push_back(clip);
    }
    return names;
  }
  void ForgetSounds() { dynamic_cast<platform::NullAudioBackend&>(_engine->Audio()).ClearEvents(); }
  void SetCoins(int coins) {
    UpdateSystem(Saves(), [&](SaveSystem& system) { system.systemMyCoins = coins; });
  }
  void OpenMissions() {
    TapPath("Canvas/Board/Header/MissionButton");
    ASSERT_TRUE(Missions().IsMissionShown());
  }

 private:
  // Declared first and the engine last: the folder exists before the engine is built on it, and
  // the engine is destroyed while the folder is still there.
  TempDir _dir;
  std::vector<MissionItem> _missions;
  std::vector<BadgeGroupItem> _badges;
  std::string _sceneName;
  float _badgeCellSize = 0.0f;
  std::unique_ptr<platform::Engine> _engine;
};

constexpr const char* kMissionIcon = "Canvas/Board/Header/MissionButton/UnreadIcon";
constexpr const char* kBadgeIcon = "Canvas/Board/Header/BadgeCollectionButton/UnreadIcon";
// The mission that the login bonus unlocks in these tests. After the first Open its status is
// unlocked even when no saved entry mentioned it.
constexpr const char* kEnglishDaily = "mis_daily_login";

// With the daily mission already collected, the possible payouts are 3, 4 and 3 + 4 = 7, so the
// amount alone tells which missions were paid.
std::vector<MissionItem> ThreeMissions() {
  return {Mission(kEnglishDaily, 1, MissionType::MISSION_DAILY),
          Mission("mis_clear", 3, MissionType::MISSION_STAGE_CLEAR, {"k01_a_clear"}),
          Mission("mis_gold", 4, MissionType::MISSION_GOLD_BADGE, {"k01_a_badge003"})};
}

TEST(MissionScreenTest, AReceiveButtonPaysItsMissionOnceAndShowsTheDialog) {
  HomeScreens home(ThreeMissions());
  // Only mis_clear is saved as unlocked. mis_gold has no entry and stays locked, and the daily
  // entry is added by Open.
  SaveMissionList(home.Saves(), {Saved("mis_clear", true, false)});
  // The first start also owes the day's login bonus.
  home.SetCoins(10);
  home.Open();
  EXPECT_TRUE(home.Shown(kMissionIcon));
  home.OpenMissions();
  // Cells are found by mission id, so the test does not depend on the order in which the list
  // shows them.
  MissionCellView* cell = home.Missions().FindCell("mis_clear");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->ShownStatus(), MissionStatus::UNLOCKED);
  EXPECT_TRUE(cell->ReceiveButton.Get()->ActiveInHierarchy());
  // Drops whatever was played while opening the screen, so that the check after the tap sees the
  // reward sound alone.
  home.ForgetSounds();

  home.Tap(*cell->ReceiveButton.Get());
  // 10 coins from the start plus 3 for mis_clear.
  EXPECT_EQ(home.Coins(), 13);
  EXPECT_EQ(home.Status("mis_clear"), MissionStatus::REWARD_RECEIVED);
  EXPECT_EQ(home.Status(kEnglishDaily), MissionStatus::UNLOCKED) << "only the tapped mission is paid";
  EXPECT_THAT(home.Heard(), ElementsAre("suzu2"));
  EXPECT_TRUE(home.Ok().IsShown());
  EXPECT_EQ(home.Ok()._messageText->text, MissionRewardMessage(true, 3));
  EXPECT_EQ(home.Ok()._headerTitleText->text, "CONFIRM");
  // The cell is fetched again because paying may refresh the list, and the pointer from before the
  // tap need not still show this mission.
  cell = home.Missions().FindCell("mis_clear");
  EXPECT_EQ(cell->ShownStatus(), MissionStatus::REWARD_RECEIVED);
  EXPECT_FALSE(cell->ReceiveButton.Get()->ActiveInHierarchy());
  EXPECT_TRUE(cell->ReceivedButton.Get()->ActiveInHierarchy());
  EXPECT_TRUE(home.Missions()._receiveAllButton->interactable) << "the daily bonus still waits";

  // The dialog is dismissed first, so the next tap is made with only the mission screen open.
  home.TapPath("Dialogs/DialogOk/Panel/OkButton");
  home.Tap(*home.Missions().FindCell(kEnglishDaily)->ReceiveButton.Get());
  // 13 plus 1 for the daily bonus.
  EXPECT_EQ(home.Coins(), 14);
  EXPECT_FALSE(home.Missions()._receiveAllButton->interactable) << "nothing is left to collect";

  // Closing shows the new balance and puts the unread mark out.
  home.TapPath("Dialogs/DialogOk/Panel/OkButton");
  home.TapPath("MissionCanvas/Panel/CloseButton");
  EXPECT_FALSE(home.Missions().IsMissionShown());
  // This reads the header's label, not the save: 10 + 3 + 1 = 14 has to reach the screen once the
  // missions are closed.
  EXPECT_EQ(home.Engine().Find("Canvas/Board/Header/Coins/CoinText")->GetComponent<platform::Text>()->text, "14");
  EXPECT_FALSE(home.Shown(kMissionIcon));
}

TEST(MissionScreenTest, ReceiveAllPaysTheSumOfWhatIsCollectable) {
  struct Case {
    const char* name;
    // Written to the save before the scene opens. The loop adds the collected daily entry to each
    // list.
    std::vector<SaveMission> saved;
    int paid;  // 0: no sound, no dialog
    std::vector<std::string> receivedAfter;
  };
  // The daily bonus is collected already today, so only the saved entries count.
  const Case cases[] = {
      {"two collectable", {Saved("mis_clear", true, false), Saved("mis_gold", true, false)}, 7,
       {kEnglishDaily, "mis_clear", "mis_gold"}},
      {"one of them collected before", {Saved("mis_clear", true, true), Saved("mis_gold", true, false)}, 4,
       {kEnglishDaily, "mis_clear", "mis_gold"}},
      {"all collected: nothing happens", {Saved("mis_clear", true, true), Saved("mis_gold", true, true)}, 0,
       {kEnglishDaily, "mis_clear", "mis_gold"}},
      {"locked ones are not paid", {Saved("mis_clear", false, false), Saved("mis_gold", true, false)}, 4,
       {kEnglishDaily, "mis_gold"}},
      {"a saved id the game does not offer is never paid", {Saved("mis_gone", true, false)}, 0, {kEnglishDaily}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine and folder for each case, so nothing paid in one case can be found in the next.
    HomeScreens home(ThreeMissions());
    std::vector<SaveMission> saved = c.saved;
    // Marking the daily entry as collected is not enough on its own. Without today's login time
    // set below, Open would see a new day, reopen the entry and add 1 coin to every sum.
    saved.push_back(Saved(kEnglishDaily, true, true));
    SaveMissionList(home.Saves(), saved);
    UpdateSystem(home.Saves(), [](SaveSystem& system) {
      system.systemLoginSavedTime = "2027-03-10 08:00:00";
      system.systemMyCoins = 2;
    });
    home.Open();
    home.OpenMissions();
    home.ForgetSounds();
    home.TapPath("MissionCanvas/Panel/ReceiveAllButton");
    // The 2 coins from before must survive the payout: the first case ends at 2 + 3 + 4 = 9, a
    // case that pays nothing at 2.
    EXPECT_EQ(home.Coins(), 2 + c.paid);
    EXPECT_EQ(home.Ok().IsShown(), c.paid > 0);
    if (c.paid > 0) {
      EXPECT_EQ(home.Ok()._messageText->text, MissionRewardMessage(true, c.paid));
      EXPECT_THAT(home.Heard(), ElementsAre("suzu2"));
    } else {
      EXPECT_TRUE(home.Heard().empty());
    }
    // Checked in both directions: a mission missing from receivedAfter must not be marked as
    // received, which catches a locked mission being collected along with the others.
    for (const char* id : {kEnglishDaily, "mis_clear", "mis_gold"}) {
      const bool received = std::find(c.receivedAfter.begin(), c.receivedAfter.end(), id) != c.receivedAfter.end();
      EXPECT_EQ(home.Status(id) == MissionStatus::REWARD_RECEIVED, received) << id;
    }
    // Holds in every case: either everything was just collected or there was nothing to collect
    // from the start.
    EXPECT_FALSE(home.Missions()._receiveAllButton->interactable);
    const std::vector<SaveMission> after = LoadMissionList(home.Saves());
    // Only the last case saves this id; in the others the lookup gives null and the check is
    // skipped.
    if (const SaveMission* gone = FindMission(after, "mis_gone")) {
      EXPECT_FALSE(gone->receivedReward) << "an entry without an authored mission stays unreceived";
    }
  }
}

// One engine lives through the whole test, so every step starts from the login time and coins the
// step before it left. Reordering the steps changes what they mean.
TEST(MissionScreenTest, TheDailyLoginBonusOncePerLocalDay) {
  HomeScreens home(ThreeMissions());
  home.Open();
  // First start: the empty login date is a new day.
  EXPECT_EQ(home.Status(kEnglishDaily), MissionStatus::UNLOCKED);
  // The login time is stored as local time text, the same moment the constructor set on the clock.
  EXPECT_EQ(LoadSystem(home.Saves()).systemLoginSavedTime, "2027-03-10 10:00:00");
  home.OpenMissions();
  home.Tap(*home.Missions().FindCell(kEnglishDaily)->ReceiveButton.Get());
  home.TapPath("Dialogs/DialogOk/Panel/OkButton");
  home.TapPath("MissionCanvas/Panel/CloseButton");
  // A fatal check, because the steps below count on from this 1 coin.
  ASSERT_EQ(home.Coins(), 1);

  struct Step {
    const char* name;
    const char* clock;
    MissionStatus daily;
    bool unreadIcon;
  };
  // The calendar day decides, not the time elapsed: 23:59:59 gives nothing, yet two seconds later
  // a new bonus is due. Setting the clock back must not move the saved login day back. If 12:00 on
  // the 10th were stored, 20:00 on the 11th would look like a new day and pay twice. A week's
  // absence gives one bonus, not seven.
  const Step steps[] = {
      {"back the same day", "2027-03-10 23:59:59", MissionStatus::REWARD_RECEIVED, false},
      {"just after midnight", "2027-03-11 00:00:01", MissionStatus::UNLOCKED, true},
      {"collected, then the clock set back a day", "2027-03-10 12:00:00", MissionStatus::REWARD_RECEIVED, false},
      {"the clock forward again, still that day", "2027-03-11 20:00:00", MissionStatus::REWARD_RECEIVED, false},
      {"a week later", "2027-03-18 07:00:00", MissionStatus::UNLOCKED, true},
  };
  int coins = 1;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The clock is moved before the focus returns, since the return to the foreground is when the
    // day is compared.
    home.Engine().SetWallClock(LocalTime(step.clock));
    home.Focus(false);
    home.Focus(true);
    EXPECT_EQ(home.Status(kEnglishDaily), step.daily);
    EXPECT_EQ(home.Shown(kMissionIcon), step.unreadIcon);
    if (step.daily == MissionStatus::UNLOCKED) {
      home.OpenMissions();
      home.TapPath("MissionCanvas/Panel/ReceiveAllButton");
      // Exactly one coin for each new day: 2 after the second step, 3 after the last.
      EXPECT_EQ(home.Coins(), ++coins);
      home.TapPath("Dialogs/DialogOk/Panel/OkButton");
      home.TapPath("MissionCanvas/Panel/CloseButton");
    }
    // In steps without a bonus this shows that returning to the game paid nothing by itself.
    EXPECT_EQ(home.Coins(), coins);
  }
}

TEST(MissionScreenTest, ReturningToTheForegroundShowsAShareEarnedOutsideAtOnce) {
  // No daily mission is offered here, so the login bonus due at the first start cannot enable the
  // receive-all button.
  HomeScreens home({Mission("mis_share_app", 3, MissionType::MISSION_SHARE),
                    Mission("mis_review_app", 3, MissionType::MISSION_REVIEW)});
  home.Open();
  home.OpenMissions();
  MissionCellView* share = home.Missions().FindCell("mis_share_app");
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->ShownStatus(), MissionStatus::LOCKED);
  // While locked, a share mission shows its own button in place of the title text, and the review
  // button stays hidden although every cell has one.
  EXPECT_TRUE(share->ShareButton.Get()->ActiveInHierarchy());
  EXPECT_FALSE(share->ReviewButton.Get()->ActiveInHierarchy());
  EXPECT_FALSE(share->MissionTitleText->GetGameObject().ActiveSelf());
  EXPECT_FALSE(home.Missions()._receiveAllButton->interactable);
  // The share sheet was used while the game was in the background.
  home.Focus(false);
  // Only the request is recorded here. The mission itself is unlocked by the controller when focus
  // returns, with the screen still open.
  UpdateSystem(home.Saves(), [](SaveSystem& system) { system.systemRequestAppShareForMission = true; });
  home.Focus(true);
  share = home.Missions().FindCell("mis_share_app");
  EXPECT_EQ(share->ShownStatus(), MissionStatus::UNLOCKED);
  // The review mission differs only in id and type, so it shows that the share request unlocks
  // nothing else.
  EXPECT_EQ(home.Missions().FindCell("mis_review_app")->ShownStatus(), MissionStatus::LOCKED);
  EXPECT_TRUE(home.Missions()._receiveAllButton->interactable);
  // A second flag, saved beside the request, records that the share has been turned into an
  // unlocked mission.
  EXPECT_TRUE(LoadSystem(home.Saves()).systemUnlockedAppShareForMission);
}

// ---- the badge collection ---------------------------------------------------------------

BadgeGroupItem Row(const std::string& groupId) {
  BadgeGroupItem row;
  row.badgeGroupId = groupId;
  row.badgeGroupTitleJP = groupId + " JP";
  row.badgeGroupTitleEN = groupId + " EN";
  row.badgeGoldItem = {"badge003", "", "", BadgeType::BADGE_GOLD, groupId + "_gold_picture"};
  row.badgeSilverItem = {"badge002", "", "", BadgeType::BADGE_SILVER, groupId + "_silver_picture"};
  row.badgeBronzeItem = {"badge001", "", "", BadgeType::BADGE_BRONZE, groupId + "_bronze_picture"};
  return row;
}

// What one row shows, as plain values copied from its cell, so it can be compared after the screen
// or the whole engine is gone. The defaulted comparison lets whole lists be checked at once.
struct RowShown {
  std::string id;
  bool gold, silver, bronze;
  bool goldNew, silverNew, bronzeNew;
  bool operator==(const RowShown&) const = default;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of RowShown. A row
// with new gold and older bronze prints as "k01_a 101 new 100".
void PrintTo(const RowShown& r, std::ostream* os) {
  *os << r.id << " " << r.gold << r.silver << r.bronze << " new " << r.goldNew << r.silverNew << r.bronzeNew;
}

std::vector<RowShown> ShownRows(BadgeCollectionController& badges) {
  std::vector<RowShown> rows;
  // An unset reference counts as not shown. Because the parents are included, the rows must be
  // read while the collection is open; closed, every flag would be false.
  const auto shown = [](const platform::ObjectRef& ref) { return ref.Get() && ref.Get()->ActiveInHierarchy(); };
  for (const BadgeCollectionCellView* cell : badges.ShownCells()) {
    rows.push_back({cell->Data().badgeGroupId, shown(cell->GoldBadgeObject), shown(cell->SilverBadgeObject),
                    shown(cell->BronzeBadgeObject), shown(cell->GoldBadgeNewIcon), shown(cell->SilverBadgeNewIcon),
                    shown(cell->BronzeBadgeNewIcon)});
  }
  return rows;
}

TEST(BadgeCollectionTest, RowsInAuthoredOrderShowEarnedBadgesAndTheirNewMarksUntilClosedAtHome) {
  HomeScreens home({}, {Row("s02_b"), Row("k01_a"), Row("k01_none")});
  // The save order differs from the row order, so the rows cannot be following the records. The
  // bronze badge is earned but no longer new, the clear record belongs to no badge, and the
  // upper-case id must not match the row "k01_none".
  SaveRecordList(home.Saves(), {Earned("k01_a_badge003"), Earned("k01_a_badge001", false), Earned("s02_b_badge002"),
                                Earned("k01_a_clear"), Earned("K01_NONE_badge003")});
  home.Open();
  EXPECT_TRUE(home.Shown(kBadgeIcon));
  home.TapPath("Canvas/Board/Header/BadgeCollectionButton");
  ASSERT_TRUE(home.Badges().IsBadgeCollectionShown());
  const std::vector<RowShown> before = {{"s02_b", false, true, false, false, true, false},
                                        {"k01_a", true, false, true, true, false, false},
                                        {"k01_none", false, false, false, false, false, false}};
  EXPECT_EQ(ShownRows(home.Badges()), before);

  home.TapPath("BadgeCollectionCanvas/Panel/CloseButton");
  EXPECT_FALSE(home.Badges().IsBadgeCollectionShown());
  EXPECT_FALSE(home.Shown(kBadgeIcon));
  // Closing clears the mark on the whole saved list, including the clear and the record that
  // matches no row, so none of them can light the icon again.
  for (const SaveRecord& record : LoadRecordList(home.Saves())) {
    EXPECT_FALSE(record.unlockNewForBadgeCollection) << record.recordId << ": clears included";
  }
  // Opened again in the same visit: the view model is not rebuilt.
  home.TapPath("Canvas/Board/Header/BadgeCollectionButton");
  EXPECT_EQ(ShownRows(home.Badges()), before);
}

TEST(BadgeCollectionTest, EnteringHomeAgainAfterViewingShowsNoNewMarks) {
  // Kept outside the block so the final comparison runs after the engine is destroyed; the rows
  // are copies and stay valid.
  std::vector<RowShown> again;
  {
    HomeScreens home({}, {Row("k01_a")});
    SaveRecordList(home.Saves(), {Earned("k01_a_badge003"), Earned("k01_a_badge002")});
    home.Open();
    home.TapPath("Canvas/Board/Header/BadgeCollectionButton");
    home.TapPath("BadgeCollectionCanvas/Panel/CloseButton");
    // The home scene entered again (after a stage).
    home.Open();
    EXPECT_FALSE(home.Shown(kBadgeIcon));
    home.TapPath("Canvas/Board/Header/BadgeCollectionButton");
    again = ShownRows(home.Badges());
  }
  EXPECT_EQ(again, (std::vector<RowShown>{{"k01_a", true, true, false, false, false, false}}));
}

TEST(BadgeCollectionTest, ClosedOutsideTheHomeSceneTheNewMarksStay) {
  // The same screens in a scene of another name, as in a stage.
  HomeScreens stage({}, {Row("k01_a")}, "K01_Other");
  SaveRecordList(stage.Saves(), {Earned("k01_a_badge003")});
  stage.Open();
  stage.TapPath("Canvas/Board/Header/BadgeCollectionButton");
  ASSERT_TRUE(stage.Badges().IsBadgeCollectionShown());
  stage.TapPath("BadgeCollectionCanvas/Panel/CloseButton");
  EXPECT_FALSE(stage.Badges().IsBadgeCollectionShown());
  EXPECT_TRUE(LoadRecordList(stage.Saves())[0].unlockNewForBadgeCollection);
}

TEST(BadgeCollectionTest, ARecycledRowShowsItsOwnPictures) {
  std::vector<BadgeGroupItem> rows;
  std::vector<SaveRecord> records;
  // Every row has gold and only even rows have bronze. A cell reused from s0 for an odd row must
  // therefore hide its bronze badge, and a leftover from the earlier row shows up at once.
  for (int i = 0; i < 14; ++i) {
    const std::string id = "s" + std::to_string(i);
    rows.push_back(Row(id));
    records.push_back(Earned(id + "_badge003"));
    // Every other row also has its bronze badge.
    if (i % 2 == 0) records.push_back(Earned(id + "_badge001"));
  }
  HomeScreens home({}, rows);
  SaveRecordList(home.Saves(), records);
  home.Open();
  home.TapPath("Canvas/Board/Header/BadgeCollectionButton");
  platform::RecyclingListView& list = *home.Badges()._listView.Get();
  ASSERT_LT(list.VisibleDataIndices().size(), rows.size()) << "the rows must not all fit, so some are recycled";
  // All drags begin at this one point, which stays valid because the list's own rectangle does not
  // move when its content scrolls.
  const std::optional<glm::vec2> start = home.Engine().Input().TapPointFor(list.GetGameObject());
  ASSERT_TRUE(start);
  std::set<std::string> seen;
  for (int drag = 0; drag < 12; ++drag) {
    // A finger dragging the list on by about a row and a half.
    home.Engine().Input().Push({platform::PointerEventType::Down, *start, 0});
    // Six moves of 35 each, one per frame, so the list sees a drag and not a jump. The release
    // below is at the same 6 * 35 = 210 as the last move.
    for (int k = 1; k <= 6; ++k) {
      home.Engine().Input().Push({platform::PointerEventType::Move, *start + glm::vec2(0.0f, 35.0f * k), 0});
      home.Frames(1);
    }
    home.Engine().Input().Push({platform::PointerEventType::Up, *start + glm::vec2(0.0f, 210.0f), 0});
    // A third of a second for the list to come to rest before its cells are read.
    home.Frames(10);
    for (const BadgeCollectionCellView* cell : home.Badges().ShownCells()) {
      const std::string& id = cell->Data().badgeGroupId;
      seen.insert(id);
      SCOPED_TRACE(id);
      EXPECT_EQ(cell->GoldBadgeImage->sprite, id + "_gold_picture");
      // The row number after the leading "s": "s13" gives 13.
      const int number = std::stoi(id.substr(1));
      // The badge's own flag is checked, since this is what a reused cell has to set again for its
      // new row. The bronze picture is compared only where the badge is shown.
      EXPECT_EQ(cell->BronzeBadgeObject.Get()->ActiveSelf(), number % 2 == 0);
      if (number % 2 == 0) {
        EXPECT_EQ(cell->BronzeBadgeImage->sprite, id + "_bronze_picture");
      }
    }
  }
  // Without this the checks could pass on the first few rows alone, with no cell ever reused for
  // the end of the list.
  EXPECT_TRUE(seen.count("s13")) << "the drags reached the last row";
}

}  // namespace
}  // namespace kestrova::test
