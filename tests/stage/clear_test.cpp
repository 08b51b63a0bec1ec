// Badges, earned records, the stage clear with its timings, the review
// question after it and the ending's share button.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/save_store.h"
#include "stage/clear_stage.h"
#include "toolkit/mot_event_manager.h"
#include "toolkit/mot_fader.h"

namespace kestrova::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The numbers run against the rank: 003 is gold and 001 is bronze. Joined to a stage prefix they
// form record ids, so the gold badge of the first stage is stored as series01_stage01_badge003.
constexpr const char* kGold = "badge003";
constexpr const char* kSilver = "badge002";
constexpr const char* kBronze = "badge001";

// Fields not set here keep the defaults of TouchEventItem, so a test that needs a one-time event
// or item removal switches it on afterwards. The event id matters once the entry is marked
// one-time, because the key event is then looked up under it.
TouchEventItem BadgeEntry(const std::string& badgeId, const std::string& eventId = "ke_badge") {
  TouchEventItem item;
  item.eventType = TouchEventType::GET_BADGE;
  item.eventId = eventId;
  item.eventItemId = badgeId;
  return item;
}

// Builds a record as an earlier play would have left it: unlocked, with a fixed past date and, by
// default, no longer marked new for the result screen. Passing true keeps that mark, so a test can
// tell the two flags apart.
SaveRecord Earned(const std::string& recordId, bool newForResult = false) {
  SaveRecord record;
  record.recordId = recordId;
  record.unlockRecord = true;
  record.unlockNewForStageResult = newForResult;
  record.recordGetDate = "2020/01/01 00:00:00";
  return record;
}

// Reads the list back from the save store and not from the manager, so a record found here has
// really been written. The pointer leads into the static vector, which the next call overwrites:
// use it at once and do not hold results of two calls side by side.
const SaveRecord* StoredRecord(ClearStage& stage, const std::string& recordId) {
  static std::vector<SaveRecord> stored;
  stored = LoadRecordList(stage.Saves());
  return FindRecord(stored, recordId);
}

// Counts exact matches, so an absent value or an empty list gives 0. It suits checks where other
// entries do not matter, unlike ElementsAre, which needs the whole list to match.
int Count(const std::vector<std::string>& list, const std::string& value) {
  return static_cast<int>(std::count(list.begin(), list.end(), value));
}

// Records the fade commands raised on the event bus, with the frame time
// since `origin`, and lets a test look at the scene the moment one comes.
class FadeProbe : public MotEventListener<MotFadeInEvent>, public MotEventListener<MotFadeOutEvent> {
 public:
  struct Fade {
    std::string kind;
    float duration;
    float at;
  };

  // Subscribing here means that fades raised before the probe exists, such as during Begin, are
  // not recorded. The probe keeps a reference to the stage, so declare it after the stage; it is
  // then destroyed first.
  explicit FadeProbe(ClearStage& stage) : _stage(stage) {
    MotEventManager::AddListener<MotFadeInEvent>(this);
    MotEventManager::AddListener<MotFadeOutEvent>(this);
  }
  // Must mirror the constructor, one removal for each subscription. Otherwise the event manager
  // would keep the address of a dead object and call into it at the next fade.
  ~FadeProbe() override {
    MotEventManager::RemoveListener<MotFadeInEvent>(this);
    MotEventManager::RemoveListener<MotFadeOutEvent>(this);
  }
  // The address of this object is what gets subscribed, so a copy would look like a working probe
  // and yet receive no fades.
  FadeProbe(const FadeProbe&) = delete;
  FadeProbe& operator=(const FadeProbe&) = delete;

  void OnMotEvent(MotFadeInEvent e) override { Add("in", e.Duration); }
  void OnMotEvent(MotFadeOutEvent e) override {
    // The fade is stored before the callback runs, so a callback can already find it in the list.
    // The callback runs inside the event handler and sees the scene as it stands at that moment,
    // not at the end of the frame.
    Add("out", e.Duration);
    if (onFadeOut) onFadeOut();
  }

  // Engine time that counts as zero for the recorded fades. With an origin of 3.5, a fade raised
  // at engine time 12.5 is stored as 9.0; left at 0, the engine's own time is stored.
  float origin = 0.0f;
  std::vector<Fade> fades;
  std::function<void()> onFadeOut;

 private:
  void Add(const char* kind, float duration) {
    fades.push_back({kind, duration, _stage.Engine().Time().time - origin});
  }
  ClearStage& _stage;
};

// ---- records ----

TEST(RecordTest, UnlockRecordEarnsNewAndExistingIdsAndKeepsTheFirstDate) {
  struct Case {
    const char* name;
    std::optional<SaveRecord> prior;
  };
  // The prior record starts out locked, marked as sent and dated in the past. Unlocking it and
  // clearing the sent mark are then visible changes, and an unchanged date shows that the first
  // one is kept.
  SaveRecord locked;
  locked.recordId = "series01_stage01_clear";
  locked.unlockRecord = false;
  locked.sendCompletedForDataServer = true;
  locked.recordGetDate = "2020/01/01 00:00:00";
  for (const Case& c : {Case{"new id", std::nullopt}, Case{"existing id", locked}}) {
    SCOPED_TRACE(c.name);
    ClearStage stage;
    // Prior records must be on disk before Begin, so that the manager starts with them.
    if (c.prior) {
      ASSERT_TRUE(SaveRecordList(stage.Saves(), {*c.prior}));
    }
    stage.Begin();
    StageManager& m = stage.Manager();

    m.UnlockRecord("series01_stage01_clear");
    const SaveRecord* record = StoredRecord(stage, "series01_stage01_clear");
    ASSERT_NE(record, nullptr) << "the list is saved";
    EXPECT_TRUE(record->unlockRecord);
    EXPECT_TRUE(record->unlockNewForStageResult);
    EXPECT_TRUE(record->unlockNewForBadgeCollection);
    EXPECT_FALSE(record->sendCompletedForDataServer);
    if (c.prior) {
      EXPECT_EQ(record->recordGetDate, "2020/01/01 00:00:00");
    } else {
      // A fresh record gets a date that the test cannot know beforehand, so it is checked for
      // presence and not for a value.
      EXPECT_FALSE(record->recordGetDate.empty());
    }
    EXPECT_EQ(LoadRecordList(stage.Saves()).size(), 1u) << "earning again appends nothing";
    // Comparing the whole lists catches a change that reaches memory but not the file, or the
    // reverse.
    EXPECT_EQ(LoadRecordList(stage.Saves()), m.SaveRecordList());
  }
}

TEST(RecordTest, UnlockRecordWithAnEmptyIdWritesNothing) {
  ClearStage stage;
  stage.Begin();
  stage.Manager().UnlockRecord("");
  EXPECT_TRUE(stage.Manager().SaveRecordList().empty());
  // An empty list alone could also have been saved. The missing file shows that no write took
  // place.
  EXPECT_FALSE(std::filesystem::exists(stage.RecordsFilePath()));
}

TEST(RecordTest, QueriesReadTheFirstRecordWithTheId) {
  // Two records share one id but disagree in both flags: the first is locked and marked new, the
  // second unlocked and not marked. The expected answers false and true fit the first record,
  // while the second would give true and false, so mixing the two also fails.
  SaveRecord first;
  first.recordId = "series01_stage01_badge003";
  first.unlockRecord = false;
  first.unlockNewForStageResult = true;
  SaveRecord second = Earned("series01_stage01_badge003");
  ClearStage stage;
  ASSERT_TRUE(SaveRecordList(stage.Saves(), {first, second, Earned("series01_stage01_clear", true)}));
  stage.Begin();
  StageManager& m = stage.Manager();

  struct Case {
    const char* recordId;
    bool unlocked;
    bool newForResult;
  };
  // The bronze id is in no saved record, so both queries have to answer false for an unknown id.
  for (const Case& c : {Case{"series01_stage01_badge003", false, true}, Case{"series01_stage01_clear", true, true},
                        Case{"series01_stage01_badge001", false, false}}) {
    SCOPED_TRACE(c.recordId);
    EXPECT_EQ(m.IsRecordUnlock(c.recordId), c.unlocked);
    EXPECT_EQ(m.IsRecordUnlockNewForStageResult(c.recordId), c.newForResult);
  }
}

TEST(RecordTest, CheckedUnlockNewForStageResultWritesOnlyWhileTheMarkIsSet) {
  ClearStage stage;
  stage.Begin();
  StageManager& m = stage.Manager();
  m.UnlockRecord("series01_stage01_clear");
  // Deleting the file turns its existence into a detector for the next write. The removal has to
  // succeed, which also proves that UnlockRecord saved, and the manager carries on with the list
  // it holds in memory.
  ASSERT_TRUE(std::filesystem::remove(stage.RecordsFilePath()));

  m.CheckedUnlockNewForStageResult("series01_stage01_clear");
  ASSERT_TRUE(std::filesystem::exists(stage.RecordsFilePath())) << "the first call saves";
  EXPECT_FALSE(StoredRecord(stage, "series01_stage01_clear")->unlockNewForStageResult);
  EXPECT_TRUE(StoredRecord(stage, "series01_stage01_clear")->unlockRecord);
  ASSERT_TRUE(std::filesystem::remove(stage.RecordsFilePath()));

  // The mark is already cleared for the first id, the second id has no record and the third is
  // empty. The three calls share one check, so a write by any of them fails the test.
  m.CheckedUnlockNewForStageResult("series01_stage01_clear");
  m.CheckedUnlockNewForStageResult("series01_stage01_missing");
  m.CheckedUnlockNewForStageResult("");
  EXPECT_FALSE(std::filesystem::exists(stage.RecordsFilePath())) << "nothing to clear, nothing written";
}

// ---- badges ----

TEST(BadgeTest, ANewBadgePlaysItsOwnAwardAndIsEarned) {
  for (const char* badge : {kGold, kSilver, kBronze}) {
    SCOPED_TRACE(badge);
    ClearStage stage;
    stage.Begin();
    StageManager& m = stage.Manager();

    m.GetBadge(BadgeEntry(badge));
    // All three animators are looked at for each badge, so an award that also switches on a
    // neighbour fails here.
    for (const char* other : {kGold, kSilver, kBronze}) {
      SCOPED_TRACE(std::string("animator ") + other);
      platform::Animator& animator = stage.HeaderAnimator(other);
      // Both loops take their values from the same three constants, so comparing the pointers is
      // enough. The choice of the state name below compares the text through std::string instead.
      EXPECT_EQ(animator.IsEnabled(), other == badge);
    }
    const std::string expectedState = badge == std::string(kGold)     ? "GetGoldBadgeInUIAnimation1"
                                      : badge == std::string(kSilver) ? "GetSilverBadgeInUIAnimation1"
                                                                      : "GetBronzeBadgeInUIAnimation1";
    EXPECT_EQ(stage.HeaderAnimator(badge).CurrentStateName(), expectedState);
    EXPECT_THAT(stage.Effects(), ElementsAre("item_get2"));
    EXPECT_EQ(stage.Missions().checks, 1);

    const SaveRecord* record = StoredRecord(stage, "series01_stage01_" + std::string(badge));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->unlockRecord);
    EXPECT_TRUE(record->unlockNewForStageResult);
  }
}

TEST(BadgeTest, TheAwardEndsAfterOneSecondOfRealTime) {
  ClearStage stage;
  stage.Begin();
  stage.Manager().GetBadge(BadgeEntry(kGold));
  stage.Engine().SetTimeScale(0.0f);  // a paused game does not hold the award
  // The two steps bracket the limit: at 0.875 s the award still runs, and at 0.875 + 0.25 = 1.125
  // s it must be over. The time scale stays 0 throughout, so a wait in scaled time would not end.
  stage.Play(0.875f);
  EXPECT_TRUE(stage.HeaderAnimator(kGold).IsEnabled());
  stage.Play(0.25f);
  EXPECT_FALSE(stage.HeaderAnimator(kGold).IsEnabled());
}

TEST(BadgeTest, ABadgeEarnedBeforeGivesNoAwardButStillRunsTheRest) {
  struct Case {
    const char* name;
    std::vector<SaveRecord> prior;
    bool awarded;
  };
  // The last case holds the gold badge of another stage. Its id differs in the stage part alone,
  // so the award shows that the lookup uses the full record id and not just badge003.
  const Case cases[] = {
      {"new", {}, true},
      {"earned in an earlier play", {Earned("series01_stage01_badge003")}, false},
      {"gold of another stage", {Earned("series01_stage02_badge003")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStage stage;
    if (!c.prior.empty()) {
      ASSERT_TRUE(SaveRecordList(stage.Saves(), c.prior));
    }
    stage.Begin();
    StageManager& m = stage.Manager();
    // From here on, a records file means that GetBadge wrote one. The result is ignored because
    // the case without prior records may have no file to remove, which is no error.
    std::filesystem::remove(stage.RecordsFilePath());

    TouchEventItem entry = BadgeEntry(kGold, "ke_gold");
    // Without this flag the key event checked at the end would have no reason to be recorded. It
    // shows that the steps after the award also run for a badge that was already earned.
    entry.isOnetimeEvent = true;
    m.GetBadge(entry);
    EXPECT_EQ(stage.HeaderAnimator(kGold).IsEnabled(), c.awarded);
    EXPECT_EQ(Count(stage.Effects(), "item_get2"), c.awarded ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(stage.RecordsFilePath()), c.awarded) << "an earned record is not rewritten";
    // In the case that was earned earlier the file is gone by now, so this answer comes from the
    // list in memory.
    EXPECT_TRUE(m.IsRecordUnlock("series01_stage01_badge003"));
    EXPECT_EQ(stage.Missions().checks, 1);
    const SaveKeyEvent* once = m.KeyEventExistsInSaveData("ke_gold");
    ASSERT_NE(once, nullptr) << "the one-time event is recorded either way";
    EXPECT_TRUE(once->isExecuted);
  }
}

TEST(BadgeTest, TheSameBadgeTwiceAnimatesAndSoundsOnlyTheFirstTime) {
  ClearStage stage;
  stage.Begin();
  StageManager& m = stage.Manager();
  m.GetBadge(BadgeEntry(kGold));
  // 1.25 s is past the one-second award, so the animator is off again. With the sounds cleared
  // too, whatever the second call starts would show up below.
  stage.Play(1.25f);
  ASSERT_FALSE(stage.HeaderAnimator(kGold).IsEnabled());
  stage.ClearSounds();

  m.GetBadge(BadgeEntry(kGold));
  EXPECT_FALSE(stage.HeaderAnimator(kGold).IsEnabled());
  EXPECT_THAT(stage.Effects(), IsEmpty());
  EXPECT_EQ(m.SaveRecordList().size(), 1u);
}

TEST(BadgeTest, AnEntryWithoutABadgeIdDoesNothing) {
  ClearStage stage;
  stage.Begin();
  TouchEventItem entry = BadgeEntry("");
  // Marking the entry one-time makes the missing key event meaningful: GetBadge must stop before
  // that step, and not merely have nothing to record.
  entry.isOnetimeEvent = true;
  stage.Manager().GetBadge(entry);
  EXPECT_TRUE(stage.Manager().SaveRecordList().empty());
  EXPECT_EQ(stage.Missions().checks, 0);
  EXPECT_EQ(stage.Manager().KeyEventExistsInSaveData("ke_badge"), nullptr);
  EXPECT_THAT(stage.Effects(), IsEmpty());
}

TEST(BadgeTest, AutoRemovedItemsGoWithTheBadge) {
  ClearStage stage;
  stage.Begin();
  StageManager& m = stage.Manager();
  m.AddItem("medal_case", true);
  m.AddItem("rope", true);
  TouchEventItem entry = BadgeEntry(kBronze);
  entry.useAutoRemoveItem = true;
  entry.autoRemoveItemIdList.push_back(RemoveItem{"medal_case"});
  m.GetBadge(entry);
  // The removed item stays in the list with its number at 0 instead of being erased, and the rope
  // keeps its 1. Code that reads this list cannot take mere presence as possession.
  EXPECT_THAT(m.SaveItemList(), ElementsAre(SaveItem{"medal_case", 0}, SaveItem{"rope", 1}));
  EXPECT_EQ(stage.Engine().Saves().Load<std::vector<SaveItem>>("items", "f_Series01_Stage01.es3"), m.SaveItemList())
      << "removed with saving";
}

TEST(BadgeTest, StartsAtMostTheOneUploadOfItsKindWhenOnline) {
  struct Case {
    const char* name;
    const char* badge;
    bool network;
    std::set<std::string> sent;
    bool earnedBefore;
    std::vector<std::string> expected;
  };
  // Badge kinds are counted apart: gold already in the sent set stops gold but not silver. The row
  // earned before shows that an upload depends on what was sent and not on whether the record is
  // new, so a badge won offline can still be counted later.
  const Case cases[] = {
      {"gold", kGold, true, {}, false, {"gold"}},
      {"silver", kSilver, true, {}, false, {"silver"}},
      {"bronze", kBronze, true, {}, false, {"bronze"}},
      {"gold already counted", kGold, true, {"gold"}, false, {}},
      {"silver with gold counted", kSilver, true, {"gold"}, false, {"silver"}},
      {"earned before, not yet counted", kGold, true, {}, true, {"gold"}},
      {"offline", kGold, false, {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStage stage(c.network);
    if (c.earnedBefore) {
      ASSERT_TRUE(SaveRecordList(stage.Saves(), {Earned(stage.BadgeRecord(c.badge))}));
    }
    // Filled before the badge is given, since it stands for what earlier runs have already
    // uploaded.
    stage.Uploader().sent = c.sent;
    stage.Begin();
    stage.Manager().GetBadge(BadgeEntry(c.badge));
    EXPECT_EQ(stage.Uploader().started, c.expected);
    // Every question put to the uploader must name this stage. The loop passes when nothing was
    // asked, so it makes no demand that a question was put at all.
    for (const std::string& asked : stage.Uploader().askedFor) EXPECT_EQ(asked, stage.StageId());
  }
}

TEST(BadgeTest, TheHeaderShowsTheBadgesEarnedWhenTheGameStarts) {
  ClearStage stage;
  // Two records must fail to light the silver badge: this one, which is in the list but not
  // unlocked, and the unlocked one of stage 2 below. Gold and bronze around them show that one
  // missing badge does not stop the others.
  SaveRecord silverSeen;
  silverSeen.recordId = "series01_stage01_badge002";  // listed but never earned
  ASSERT_TRUE(SaveRecordList(stage.Saves(), {Earned("series01_stage01_badge003"), silverSeen,
                                             Earned("series01_stage01_badge001"),
                                             Earned("series01_stage02_badge002")}));
  stage.Begin();
  // Loading the records in Begin does not yet touch the header. The badges appear with StartGame,
  // so the order of these two calls matters.
  for (const char* badge : {kGold, kSilver, kBronze}) EXPECT_FALSE(stage.HeaderBadge(badge).ActiveSelf());

  stage.Manager().StartGame();
  EXPECT_TRUE(stage.HeaderBadge(kGold).ActiveSelf());
  EXPECT_FALSE(stage.HeaderBadge(kSilver).ActiveSelf());
  EXPECT_TRUE(stage.HeaderBadge(kBronze).ActiveSelf());
}

// ---- the clear ----

TEST(ClearTest, TheClearStopsPlayEarnsItsRecordAndCoversTheScreen) {
  ClearStage stage;
  stage.Begin();
  // Created after Begin, so that the single fade expected below can come from the clear alone.
  FadeProbe fades(stage);
  StageManager& m = stage.Manager();

  m.ClearGame("ed001");
  EXPECT_FALSE(m.IsAvailableTouch());
  EXPECT_FALSE(stage.RoomEventsCanvas().IsEnabled());
  EXPECT_FALSE(stage.MoveButtons().ActiveSelf());
  const SaveRecord* record = StoredRecord(stage, "series01_stage01_clear");
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->unlockRecord);
  EXPECT_EQ(stage.Missions().checks, 1);
  // No frame has been played yet, so this is what ClearGame does at once. Here "in" means that the
  // cover comes in over the room; the "out" fade that reveals the result follows later.
  ASSERT_EQ(fades.fades.size(), 1u);
  EXPECT_EQ(fades.fades[0].kind, "in");
  EXPECT_FLOAT_EQ(fades.fades[0].duration, 3.0f);
}

// When each step of the clear first showed, in frame time since the clear.
struct ClearTimes {
  // Empty means that the step was not seen during the run, which a plain 0 could not tell from a
  // step at the very start.
  std::optional<float> music;
  std::optional<float> result;
  std::optional<float> touch;
  bool musicBeforeResult = false;  // the music had started when the result was revealed
  float revealDuration = 0.0f;
};

// Plays the clear with the given frame lengths and notes each step after the frame in which it
// first shows. Times are therefore frame ends: with 1/8 s frames, something that happens at 6.05 s
// is noted as 6.125.
ClearTimes RunClear(ClearStage& stage, const std::vector<float>& frames) {
  FadeProbe fades(stage);
  ClearTimes times;
  // Polling after a frame cannot tell the order of two steps inside it, so this looks at the scene
  // from within the fade event. The captured locals are valid because the probe does not outlive
  // this function.
  fades.onFadeOut = [&] {
    times.musicBeforeResult = Count(stage.Music(), "bgm_end1") > 0 && stage.Result().IsShown();
  };
  // Drops sounds from before the clear, so that the ending music is found only if the clear
  // started it.
  stage.ClearSounds();
  // Taken before ClearGame, so the delays count from the call itself and not from the first frame
  // after it.
  fades.origin = stage.Engine().Time().time;
  stage.Manager().ClearGame("ed001");
  for (const float frame : frames) {
    stage.Step(frame);
    const float now = stage.Engine().Time().time - fades.origin;
    // The check for an empty value keeps the first sighting; later frames would otherwise push the
    // time forward.
    if (!times.music && Count(stage.Music(), "bgm_end1") > 0) times.music = now;
    if (!times.result && stage.Result().IsShown()) times.result = now;
    if (!times.touch && stage.Manager().IsAvailableTouch()) times.touch = now;
  }
  for (const auto& fade : fades.fades) {
    // With several such fades the last one counts, and with none the duration stays 0, which fails
    // the check for 2 seconds.
    if (fade.kind == "out") times.revealDuration = fade.duration;
  }
  return times;
}

TEST(ClearTest, MusicAtSixResultAtNineTouchAtElevenSeconds) {
  ClearStage stage;
  stage.Begin();
  // An eighth of a second is exact in binary, so adding up many frames brings no rounding error
  // into the limits below.
  const float frame = 1.0f / 8.0f;
  // 96 frames make 12 seconds, enough to pass the last step at 11 seconds.
  const ClearTimes t = RunClear(stage, std::vector<float>(12 * 8, frame));
  ASSERT_TRUE(t.music && t.result && t.touch);
  // A timed step ends on the first frame after its delay has passed.
  EXPECT_GT(*t.music, 6.0f);
  // Upper limits allow for steps ending on frame borders: 6.25 s for the music, 9.25 s for the
  // result and 11.375 s for touch. The lower limits are strict, so a step exactly on its second is
  // too early.
  EXPECT_LE(*t.music, 6.0f + 2 * frame);
  EXPECT_GT(*t.result, 9.0f);
  EXPECT_LE(*t.result, 9.0f + 2 * frame);
  EXPECT_GT(*t.touch, 11.0f);
  EXPECT_LE(*t.touch, 11.0f + 3 * frame);
  EXPECT_TRUE(t.musicBeforeResult);
  EXPECT_FLOAT_EQ(t.revealDuration, 2.0f);
  EXPECT_FLOAT_EQ(stage.MainCamera().farClipPlane, 1.0f) << "the room is no longer drawn";
  EXPECT_FALSE(stage.MainCamera().IsEnabled()) << "the result screen switches the room camera off";
}

TEST(ClearTest, OneSlowFrameKeepsTheStepsInOrder) {
  struct Case {
    const char* name;
    float slowAt;  // seconds of 1/8 s frames before the slow one
    float slowLength;
  };
  const Case cases[] = {
      {"early", 1.0f, 3.0f},
      {"between music and result", 7.0f, 1.5f},
      {"over music and result", 5.5f, 5.0f},
      {"over the result", 8.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStage stage;
    stage.Begin();
    const float frame = 1.0f / 8.0f;
    // For the case over music and result, 5.5 / 0.125 gives 44 short frames, then one of 5 s ends
    // at 10.5 s, past both 6 and 9. The 64 frames added afterwards give 8 more seconds for the
    // remaining steps.
    std::vector<float> frames(static_cast<std::size_t>(c.slowAt / frame), frame);
    frames.push_back(c.slowLength);
    frames.insert(frames.end(), 8 * 8, frame);
    const ClearTimes t = RunClear(stage, frames);
    ASSERT_TRUE(t.music && t.result && t.touch);
    EXPECT_GT(*t.music, 6.0f);
    EXPECT_GT(*t.result, 9.0f);
    // Equal times are allowed, since one long frame can bring both steps and they are then noted
    // at the same frame end. The order inside that frame is what the next check settles.
    EXPECT_LE(*t.music, *t.result);
    EXPECT_TRUE(t.musicBeforeResult);
    EXPECT_GT(*t.touch, *t.result) << "touch comes back after the result, never with or before it";
  }
}

TEST(ClearTest, TheClearCountIsUploadedOnlyOnlineAndOnlyOnce) {
  struct Case {
    const char* name;
    bool network;
    bool counted;
    std::vector<std::string> expected;
  };
  for (const Case& c : {Case{"online", true, false, {"clear"}}, Case{"already counted", true, true, {}},
                        Case{"offline", false, false, {}}}) {
    SCOPED_TRACE(c.name);
    ClearStage stage(c.network);
    if (c.counted) stage.Uploader().sent = {"clear"};
    stage.Begin();
    stage.Manager().ClearGame("ed001");
    // Runs past the whole sequence, so an upload started by a late step would also be counted.
    stage.Play(12.0f);
    EXPECT_EQ(stage.Uploader().started, c.expected) << "nothing is retried later either";
  }
}

TEST(ClearTest, AClearAgainEarnsNothingNewButRunsTheSameSequence) {
  ClearStage stage;
  ASSERT_TRUE(SaveRecordList(stage.Saves(), {Earned("series01_stage01_clear")}));
  stage.Begin();
  // The earlier record stays in the manager's memory, so the clear still counts as known. A file
  // that appears again would mean that the record was rewritten.
  std::filesystem::remove(stage.RecordsFilePath());
  stage.Manager().ClearGame("ed001");
  EXPECT_FALSE(std::filesystem::exists(stage.RecordsFilePath()));
  stage.Play(11.5f);
  EXPECT_TRUE(stage.Result().IsShown());
  EXPECT_TRUE(stage.Manager().IsAvailableTouch());
}

// ---- the review question ----

TEST(ReviewTest, TheQuestionComesTwoSecondsAfterTheRequestUntilAnswered) {
  struct Case {
    const char* name;
    bool answeredBefore;
    std::optional<LanguageValue> language;  // none: no settings record
    const char* title;                      // null: no question
  };
  const Case cases[] = {
      {"English", false, LanguageValue::EN, "App Review"},
      {"no settings", false, std::nullopt, "App Review"},
      {"Japanese", false, LanguageValue::JP, "アプリのレビュー"},
      {"answered before", true, LanguageValue::EN, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStage stage;
    if (c.language) {
      stage.SetLanguage(*c.language);
    } else {
      // Without this file there is no language to read, and the expected texts show that English
      // is then the fallback.
      stage.Saves().DeleteFile("f_config.es3");
    }
    if (c.answeredBefore) {
      ASSERT_TRUE(UpdateSystem(stage.Saves(), [](SaveSystem& s) { s.systemAppReviewCompletedForAndroid = true; }));
    }
    stage.Begin();
    StageManager& m = stage.Manager();
    // Touch is switched off by hand, so that finding it on later proves that the request gave it
    // back.
    m.SetAvailableTouch(false);

    m.RequestReview();
    // 1.875 s is just short of the two-second wait, and the next 0.375 s bring the total to 2.25
    // s, just past it.
    stage.Play(1.875f);
    EXPECT_FALSE(stage.Dialog().IsShown());
    EXPECT_FALSE(m.IsAvailableTouch());
    stage.Play(0.375f);
    EXPECT_TRUE(m.IsAvailableTouch()) << "touch comes back whether or not the question is asked";
    EXPECT_EQ(stage.Dialog().IsShown(), c.title != nullptr);
    if (c.title) {
      EXPECT_EQ(stage.Dialog()._headerTitleText.Get()->text, c.title);
    }
  }
}

TEST(ReviewTest, TheQuestionReadsInThePlayersLanguage) {
  ClearStage stage;
  stage.SetLanguage(LanguageValue::JP);
  stage.Begin();
  stage.Manager().RequestReview();
  stage.Play(2.25f);
  const std::string& jp = stage.Dialog()._messageText.Get()->text;
  EXPECT_EQ(jp,
            "「脱出ゲーム\u00A0Kestrova」はいかがですか？\n<size=26>よろしければ本アプリのレビューをお願いいたします。"
            "高評価をいただけたら開発の励みになります。</size>");
  EXPECT_EQ(jp.find(' '), std::string::npos) << "no ordinary space is left to break the line at";

  // The language is changed while the stage runs, and the second question must follow it, so the
  // text cannot be fixed once at the start. The Japanese checks come first because the same text
  // field is reused.
  stage.SetLanguage(LanguageValue::EN);
  stage.Manager().RequestReview();
  stage.Play(2.25f);
  EXPECT_EQ(stage.Dialog()._messageText.Get()->text, "Thank you!\nPlease write us a review.");
}

TEST(ReviewTest, OnlyTheReviewAnswerRecordsItAndOpensTheStorePage) {
  struct Case {
    const char* name;
    DialogSelectCallbackItem answer;
    bool reviewed;
  };
  for (const Case& c : {Case{"review", DialogSelectCallbackItem::APP_REVIEW, true},
                        Case{"ok", DialogSelectCallbackItem::OK, false},
                        Case{"cancel", DialogSelectCallbackItem::CANCEL, false}}) {
    SCOPED_TRACE(c.name);
    ClearStage stage;
    stage.Begin();
    // Calls the answer handler directly, with no dialog open, so the handler's own effects are
    // tested apart from the button.
    stage.Manager().DialogCallbackForAppReview(c.answer);
    EXPECT_EQ(LoadSystem(stage.Saves()).systemAppReviewCompletedForAndroid, c.reviewed);
    EXPECT_EQ(stage.Share().LastOpenedUrl(), c.reviewed ? "market://details?id=com.tolvane.kestrova" : "");
  }
}

TEST(ReviewTest, TheReviewAnswerOpensTheDeploymentsStorePageInThePlayersLanguage) {
  struct Case {
    const char* name;
    std::optional<LanguageValue> language;  // none: no settings record
    bool deploymentLinks;
    const char* opened;
  };
  const Case cases[] = {
      {"English", LanguageValue::EN, true, "https://store.example/k?hl=en"},
      {"Japanese", LanguageValue::JP, true, "https://store.example/k?hl=ja"},
      {"no settings record", std::nullopt, true, "https://store.example/k?hl=en"},
      {"no store page in the deployment", LanguageValue::JP, false, "market://details?id=com.tolvane.kestrova"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStage stage;
    // Without these settings no store page is configured, and the expected address is then the
    // market link built from the package id, whatever the language.
    if (c.deploymentLinks) {
      platform::DeploymentSettings settings;
      settings.storeUrlJapanese = "https://store.example/k?hl=ja";
      settings.storeUrlEnglish = "https://store.example/k?hl=en";
      stage.Engine().SetDeploymentSettings(settings);
    }
    if (c.language) {
      stage.SetLanguage(*c.language);
    } else {
      stage.Saves().DeleteFile("f_config.es3");
    }
    stage.Begin();
    stage.Manager().RequestReview();
    stage.Play(2.25f);
    ASSERT_TRUE(stage.Dialog().IsShown());
    stage.Dialog().ButtonClickForDialogAppReview();
    EXPECT_EQ(stage.Share().OpenUrlCount(), 1);
    EXPECT_EQ(stage.Share().LastOpenedUrl(), c.opened);
  }
}

TEST(ReviewTest, TheDialogsReviewButtonEndsTheQuestionForGood) {
  ClearStage stage;
  stage.Begin();
  StageManager& m = stage.Manager();
  // Changed after Begin and still expected in the link, so the package id is read when the link is
  // built.
  m.appPackageId = "org.example.rooms";
  m.RequestReview();
  stage.Play(2.25f);
  ASSERT_TRUE(stage.Dialog().IsShown());

  stage.Dialog().ButtonClickForDialogAppReview();
  EXPECT_FALSE(stage.Dialog().IsShown());
  EXPECT_TRUE(LoadSystem(stage.Saves()).systemAppReviewCompletedForAndroid);
  EXPECT_EQ(stage.Share().LastOpenedUrl(), "market://details?id=org.example.rooms");

  // The same steps again with the answer now saved: the dialog must stay closed, yet touch must
  // still come back. Otherwise a player who has answered would be left unable to play.
  m.SetAvailableTouch(false);
  m.RequestReview();
  stage.Play(2.25f);
  EXPECT_FALSE(stage.Dialog().IsShown());
  EXPECT_TRUE(m.IsAvailableTouch());
}

// ---- sharing ----

TEST(ShareTest, TheEndingSharesTextTagsLinkAndPictureInThePlayersLanguage) {
  struct Case {
    const char* name;
    std::optional<LanguageValue> language;  // none: no settings record
    const char* text;
    const char* picture;  // under the packaged data folder
    // The default lets the rows without store pages leave this out. They expect the public web
    // address of the store with a language parameter, unlike the answer to the question, which
    // falls back to a market link.
    bool deploymentLinks = false;  // the deployment settings name the store pages
  };
  const Case cases[] = {
      {"English, the deployment's store page", LanguageValue::EN,
       "Can you escape from every situation?\n#EscapeGame #Kestrova #TOLVANE\nhttps://store.example/k?hl=en",
       "/Promotion/en/share01.png", true},
      {"Japanese, the deployment's store page", LanguageValue::JP,
       "ステージ更新型！脱出ゲーム ケストローヴァ\n#脱出ゲーム #ケストローヴァ #TOLVANE\nhttps://store.example/k?hl=ja",
       "/Promotion/share01.png", true},
      {"English", LanguageValue::EN,
       "Can you escape from every situation?\n#EscapeGame #Kestrova #TOLVANE\n"
       "https://play.google.com/store/apps/details?id=com.tolvane.kestrova&hl=en",
       "/Promotion/en/share01.png"},
      {"no settings", std::nullopt,
       "Can you escape from every situation?\n#EscapeGame #Kestrova #TOLVANE\n"
       "https://play.google.com/store/apps/details?id=com.tolvane.kestrova&hl=en",
       "/Promotion/en/share01.png"},
      {"Japanese", LanguageValue::JP,
       "ステージ更新型！脱出ゲーム ケストローヴァ\n#脱出ゲーム #ケストローヴァ #TOLVANE\n"
       "https://play.google.com/store/apps/details?id=com.tolvane.kestrova&hl=ja",
       "/Promotion/share01.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStage stage;
    if (c.deploymentLinks) {
      platform::DeploymentSettings settings;
      settings.storeUrlEnglish = "https://store.example/k?hl=en";
      settings.storeUrlJapanese = "https://store.example/k?hl=ja";
      stage.Engine().SetDeploymentSettings(settings);
    }
    if (c.language) {
      stage.SetLanguage(*c.language);
    } else {
      stage.Saves().DeleteFile("f_config.es3");
    }
    stage.Begin();
    stage.Manager().ButtonClickForShareForEnding();
    EXPECT_EQ(stage.Share().ShareCount(), 1);
    EXPECT_EQ(stage.Share().LastSharedText(), c.text);
    // The picture paths begin with a slash and are appended as plain text, so the folder must come
    // without one at its end.
    EXPECT_EQ(stage.Share().LastSharedImage(), stage.PackagedDataFolder().string() + c.picture);
    // The button sound is compared in the cases with a settings record; the case without one makes
    // no demand on it.
    if (c.language) {
      EXPECT_THAT(stage.Effects(), ElementsAre("button_switch12"));
    }
  }
}

TEST(ShareTest, NothingIsSharedWhileTouchIsOff) {
  ClearStage stage;
  stage.Begin();
  // The touch lock has to be checked before anything else in the handler, as even the button sound
  // must not play.
  stage.Manager().SetAvailableTouch(false);
  stage.Manager().ButtonClickForShareForEnding();
  EXPECT_EQ(stage.Share().ShareCount(), 0);
  EXPECT_THAT(stage.Effects(), IsEmpty());
}

}  // namespace
}  // namespace kestrova::test
