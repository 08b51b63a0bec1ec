/*
 * Exercises touch areas on a stage made of stubs: a press scans a list of entries, starts the
 * first one that passes its checks or plays refusal feedback, and keeps the stage busy until the
 * animation ends. The stage tests build rooms, animators and areas on a StageFixture, call Begin,
 * press, and then end stub animations by hand with Complete. Results are read from the manager's
 * executed events, touch gate and processing flag, and from the start and lock counts of the
 * stubs. Table-driven tests build a new fixture for each case, so recorded events do not carry
 * over. The last tests cover the picture of a touch area and the raycaster that passes popup
 * presses on to objects in front of the item camera.
 */
#include "stage/touch_event.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics.h"
#include "platform/scene3d.h"
#include "stage/stage_fixture.h"
#include "stage/stage_manager.h"

namespace kestrova {
namespace {

using test::AnimatorStub;
using test::MakeEntry;
using test::StageFixture;
using test::WithAnimator;
using test::WithCondition;

// ---- choosing an entry, or refusing ----

// Why an entry of a scan case does not pass (None: it passes every check).
enum class Refusal { None, OtherRoom, OnetimeDone, SystemDone, NeedsItem, Restricted };

// The defaults let a case name just what differs: {Refusal::OnetimeDone} is a refused entry with
// an animator, {Refusal::Restricted, false} one without.
struct EntrySpec {
  Refusal refusal = Refusal::None;
  bool animator = true;
};

// Indexes in started and locked refer to positions in entries. An entry named in neither must
// neither start nor lock, so a case states the full expected outcome.
struct ScanCase {
  const char* name;
  std::vector<EntrySpec> entries;
  bool subsequent;             // run as a subsequent process instead of a tap
  std::optional<int> started;  // the entry that starts
  std::vector<int> locked;     // the entries whose refusal feedback plays
};

// Entry i is a key event that records the system event "sy_run<i>" when it runs.
std::string RunMarker(std::size_t i) { return "sy_run" + std::to_string(i); }

// Appends exactly one element to animators per call, null for an entry without an animator, so
// animators[i] stays in step with entry i as long as entries are built in order.
TouchEventItem BuildEntry(StageFixture& stage, const EntrySpec& spec, std::size_t i,
                          std::vector<AnimatorStub*>& animators) {
  TouchEventItem item = MakeEntry(TouchEventType::KEY_EVENT, "ke_entry" + std::to_string(i));
  // The system event is the trace that tells entries apart after the press. SystemDone replaces
  // this id below, so for such an entry the marker cannot appear and the animator's startCount is
  // what shows that it did not run.
  item.isSystemEvent = true;
  item.systemEventId = RunMarker(i);
  switch (spec.refusal) {
    case Refusal::None: break;
    case Refusal::OtherRoom: item.eventRoomIdList = {"r02"}; break;
    // The id matches the key event that the scan test records as executed before the press. Both
    // parts are needed: the one-time flag and the id already on record.
    case Refusal::OnetimeDone:
      item.isOnetimeEvent = true;
      item.eventId = "ke_done" + std::to_string(i);
      break;
    case Refusal::SystemDone: item.systemEventId = "sy_done" + std::to_string(i); break;
    // The scan test never hands out a "gem", so the requirement stays unmet.
    case Refusal::NeedsItem:
      item.useRequiredItem = true;
      item.requiredItemList = {RequiredItem{"gem", false, {}}};
      break;
    // The condition asks for the key event "ke_never", which no test here records. The item is
    // replaced by the result, so the fields set above have to be in place first.
    case Refusal::Restricted: item = WithCondition(item, "ke_never", true); break;
  }
  AnimatorStub* animator = nullptr;
  if (spec.animator) {
    animator = &stage.AddAnimator("Animator" + std::to_string(i));
    item = WithAnimator(item, animator->GetGameObject());
  }
  animators.push_back(animator);
  return item;
}

// Runs one press or subsequent process per case, then compares each entry with the expected
// outcome. Cases with several entries pin the order: a passing entry wins even behind a refused
// one, and a lock plays just when the scan ends without a start.
TEST(TouchEventScanTest, StartsTheFirstPassingEntryOrRefusesWithTheFirstRefusedAnimator) {
  const std::vector<ScanCase> cases = {
      {"a passing entry starts", {{Refusal::None}}, false, 0, {}},
      {"an executed one-time entry with an animator locks", {{Refusal::OnetimeDone}}, false, std::nullopt, {0}},
      {"the candidate locks after the scan", {{Refusal::OnetimeDone}, {Refusal::OtherRoom}}, false, std::nullopt, {0}},
      {"a wrong room hides the first entry; the second starts", {{Refusal::OtherRoom}, {Refusal::None}}, false, 1, {}},
      {"a refused entry before a passing one: no lock", {{Refusal::Restricted}, {Refusal::None}}, false, 1, {}},
      {"only the first refused entry with an animator locks",
       {{Refusal::Restricted, false}, {Refusal::NeedsItem}, {Refusal::Restricted}},
       false,
       std::nullopt,
       {1}},
      {"an executed system event hides the entry", {{Refusal::SystemDone}}, false, std::nullopt, {}},
      {"a wrong room hides the entry", {{Refusal::OtherRoom}}, false, std::nullopt, {}},
      {"refusals without animators play nothing",
       {{Refusal::Restricted, false}, {Refusal::NeedsItem, false}},
       false,
       std::nullopt,
       {}},
      {"a subsequent area whose entries all fail plays no lock",
       {{Refusal::OnetimeDone}, {Refusal::Restricted}},
       true,
       std::nullopt,
       {}},
      {"a subsequent area starts its first passing entry",
       {{Refusal::Restricted}, {Refusal::None, false}},
       true,
       1,
       {}},
  };

  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    StageFixture stage;
    stage.AddRoom("r01");
    stage.AddRoom("r02");
    std::vector<AnimatorStub*> animators;
    std::vector<TouchEventItem> items;
    for (std::size_t i = 0; i < c.entries.size(); ++i) items.push_back(BuildEntry(stage, c.entries[i], i, animators));
    TouchEvent& area = stage.AddTouchArea("r01", "Area", items);
    stage.Begin("r01");
    StageManager& manager = stage.Manager();
    // Ids are recorded for every index whatever the entry's refusal; just the entries built with a
    // ke_done or sy_done id are affected, the others carry different ids.
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      manager.AddKeyEventInSaveData("ke_done" + std::to_string(i), true, false);
      manager.AddSystemEventInSaveData("sy_done" + std::to_string(i), true, false);
    }

    // Both routes scan the same list, but the subsequent one must stay silent when nothing passes:
    // {OnetimeDone, Restricted} would lock entry 0 on a tap and locks nothing here.
    if (c.subsequent) {
      area.AvailableTouchEventProcess(true);
    } else {
      area.OnPointerDown({});
    }

    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      // An empty optional compares unequal to any int, so a case with std::nullopt expects no
      // start from any of its entries.
      const bool started = c.started == static_cast<int>(i);
      const bool locked = std::find(c.locked.begin(), c.locked.end(), static_cast<int>(i)) != c.locked.end();
      if (AnimatorStub* animator = animators[i]) {
        EXPECT_EQ(animator->startCount, started ? 1 : 0);
        EXPECT_EQ(animator->lockCount, locked ? 1 : 0);
        // Must come before the checks below: the entry's action waits for the animation, and the
        // area and the stage stay busy until it ends. Animators that neither started nor locked
        // have nothing to complete.
        if (started || locked) animator->Complete();
      }
      EXPECT_EQ(manager.IsExecutedEvent(RunMarker(i)), started);
    }
    // Holds for starts, locks and silent refusals alike: whatever the scan decided, the stage must
    // end up open for the next tap.
    EXPECT_FALSE(area.IsProcessing());
    EXPECT_FALSE(manager.IsEventProcessing());
    EXPECT_TRUE(manager.IsAvailableTouch());
  }
}

// A refused GIMMICK entry lets its gimmick (or its animator) explain the refusal.
struct GimmickLockCase {
  const char* name;
  bool lockedKeyEventFirst;    // an earlier refused entry with an animator
  bool gimmickHasMessage;      // the gimmick's usePostLockMessage
  bool gimmickEntryAnimator;   // the GIMMICK entry has an animator with a message of its own
  // Empty means that no message may appear; the message area must then stay inactive too.
  std::string expectedMessage;
  // Checked just when lockedKeyEventFirst is set, since otherwise there is no key animator to
  // count locks on.
  bool keyEventLocks;
};

// Places a refused GIMMICK entry last in the list, optionally behind a refused key event, and
// reads which message ends up on screen. In the last case both the gimmick and the animator have a
// message, which is what proves the precedence.
TEST(TouchEventScanTest, RefusedGimmickShowsTheMessageOfItsAnimatorOrItsGimmick) {
  const std::vector<GimmickLockCase> cases = {
      {"gimmick with a message, entry without an animator", false, true, false, "msg_gimmick", false},
      {"gimmick without a message", false, false, false, "", false},
      {"the gimmick explains itself and the earlier candidate still locks", true, true, false, "msg_gimmick", true},
      {"the animator's message comes first", false, true, true, "msg_animator", false},
  };
  for (const GimmickLockCase& c : cases) {
    SCOPED_TRACE(c.name);
    StageFixture stage;
    stage.AddRoom("r01");
    stage.AddMessage("msg_gimmick", {"ギミック"}, {"The safe is locked."});
    stage.AddMessage("msg_animator", {"アニメ"}, {"It does not move."});
    test::GimmickStub& gimmick = stage.AddGimmick("Safe");
    gimmick.usePostLockMessage = c.gimmickHasMessage;
    // The id is set in every case, so usePostLockMessage alone decides whether the gimmick has
    // something to say. With the flag off, the expected message is empty although the id is valid.
    gimmick.postLockMessageId = "msg_gimmick";

    std::vector<TouchEventItem> items;
    AnimatorStub* keyAnimator = nullptr;
    if (c.lockedKeyEventFirst) {
      keyAnimator = &stage.AddAnimator("KeyAnimator");
      items.push_back(WithAnimator(WithCondition(MakeEntry(TouchEventType::KEY_EVENT, "ke_a"), "ke_never", true),
                                   keyAnimator->GetGameObject()));
    }
    TouchEventItem gimmickEntry = WithCondition(MakeEntry(TouchEventType::GIMMICK, "gimmick_safe"), "ke_never", true);
    AnimatorStub* gimmickAnimator = nullptr;
    if (c.gimmickEntryAnimator) {
      gimmickAnimator = &stage.AddAnimator("SafeAnimator");
      gimmickAnimator->usePostLockMessage = true;
      gimmickAnimator->postLockMessageId = "msg_animator";
      gimmickEntry = WithAnimator(gimmickEntry, gimmickAnimator->GetGameObject());
    }
    items.push_back(gimmickEntry);
    TouchEvent& area = stage.AddTouchArea("r01", "Safe", items);
    // The entry itself carries no reference to the gimmick; the area's link is how the refusal
    // finds the object whose message it shows.
    area.LinkedGimmickManager.Set(&gimmick.GetGameObject());
    stage.Begin("r01");

    area.OnPointerDown({});
    if (keyAnimator) {
      EXPECT_EQ(keyAnimator->lockCount, c.keyEventLocks ? 1 : 0);
      // Ends the lock animation so that the area and stage can be idle at the checks below;
      // without a lock there is nothing to end.
      if (keyAnimator->lockCount > 0) keyAnimator->Complete();
    }
    if (gimmickAnimator) {
      EXPECT_EQ(gimmickAnimator->lockCount, 1);
      EXPECT_EQ(stage.Manager().CurrentMessageId(), "") << "the message waits for the lock animation";
      gimmickAnimator->Complete();
    }
    EXPECT_EQ(stage.Manager().CurrentMessageId(), c.expectedMessage);
    EXPECT_EQ(stage.MessageArea().ActiveSelf(), !c.expectedMessage.empty());
    EXPECT_FALSE(area.IsProcessing());
    EXPECT_FALSE(stage.Manager().IsEventProcessing());
    EXPECT_FALSE(stage.Manager().IsGimmickOpen()) << "a refusal opens nothing";
  }
}

// Brings the stage into one blocking state per case and presses an area whose entry would
// otherwise pass. Since the entry has no animator, a press that got through would record
// "ke_press" at once.
TEST(TouchEventScanTest, PressIsIgnoredWhileTheStageIsBusyOrTheAreaBelongsElsewhere) {
  enum class Busy { TouchGateOff, EventProcessing, AreaProcessing, RoomAreaWhileInspecting, ItemAreaInRoom };
  const std::vector<std::pair<const char*, Busy>> cases = {
      {"touch gate off", Busy::TouchGateOff},
      {"another event is running", Busy::EventProcessing},
      {"this area is still running", Busy::AreaProcessing},
      {"a room area while an item is inspected", Busy::RoomAreaWhileInspecting},
      {"an item area while no item is inspected", Busy::ItemAreaInRoom},
  };
  for (const auto& [name, busy] : cases) {
    SCOPED_TRACE(name);
    StageFixture stage;
    stage.AddRoom("r01");
    stage.AddItemModel("key", {"keya"});
    TouchEventItem entry = MakeEntry(TouchEventType::KEY_EVENT, "ke_press");
    entry.isUndoEvent = true;
    AnimatorStub& running = stage.AddAnimator("Running");
    TouchEvent& roomArea = stage.AddTouchArea("r01", "Room", {entry});
    TouchEvent& itemArea = stage.AddItemTouchArea("keya", "Item", {entry});
    stage.Begin("r01");
    StageManager& manager = stage.Manager();

    TouchEvent* pressed = &roomArea;
    switch (busy) {
      case Busy::TouchGateOff: manager.SetAvailableTouch(false); break;
      case Busy::EventProcessing: manager.EnableEventProcessing(); break;
      case Busy::AreaProcessing:
        // The area's own animation is still running when the stage opens up again.
        roomArea.EventItemList.insert(roomArea.EventItemList.begin(),
                                      WithAnimator(MakeEntry(TouchEventType::EVENT_NULL, ""), running.GetGameObject()));
        // The entry just inserted is first in the list, so this press starts it instead of
        // "ke_press". Its animator is never completed in this test, which keeps the area
        // processing.
        roomArea.OnPointerDown({});
        ASSERT_TRUE(roomArea.IsProcessing());
        // Clears both stage-wide blocks that the running event set. What is left to stop the next
        // press is the area's own processing state, the one thing this case is about.
        manager.SetAvailableTouch(true);
        manager.DisableEventProcessing();
        // Puts "ke_press" back at the front, so that a press wrongly let through would run it and
        // be noticed.
        roomArea.EventItemList.erase(roomArea.EventItemList.begin());
        break;
      case Busy::RoomAreaWhileInspecting: stage.InspectItem("key"); break;
      case Busy::ItemAreaInRoom: pressed = &itemArea; break;
    }
    pressed->OnPointerDown({});
    EXPECT_FALSE(manager.IsExecutedEvent("ke_press"));
  }
}

// ---- starting, finishing and locking ----

TEST(TouchEventTest, StartedEventHoldsTheStageUntilItsAnimationCompletes) {
  StageFixture stage;
  stage.AddRoom("r01");
  AnimatorStub& door = stage.AddAnimator("Door");
  TouchEventItem entry = WithAnimator(MakeEntry(TouchEventType::KEY_EVENT, "ke_door"), door.GetGameObject());
  // Makes the second press below a refusal; without it the entry would pass again and start the
  // animation a second time.
  entry.isOnetimeEvent = true;
  TouchEvent& area = stage.AddTouchArea("r01", "Door", {entry});
  AnimatorStub& otherAnimator = stage.AddAnimator("Other");
  TouchEvent& other = stage.AddTouchArea(
      "r01", "Other", {WithAnimator(MakeEntry(TouchEventType::EVENT_NULL, ""), otherAnimator.GetGameObject())});
  stage.Begin("r01");
  StageManager& manager = stage.Manager();

  area.OnPointerDown({});
  EXPECT_EQ(door.startCount, 1);
  EXPECT_TRUE(area.IsProcessing());
  EXPECT_TRUE(manager.IsEventProcessing());
  EXPECT_FALSE(manager.IsAvailableTouch());
  EXPECT_FALSE(stage.RoomEventsCanvas().IsEnabled());
  EXPECT_FALSE(stage.MoveButtons().ActiveSelf());
  EXPECT_FALSE(manager.IsExecutedEvent("ke_door")) << "the action waits for the animation";

  manager.SetAvailableTouch(true);  // with the gate forced open, the running event still blocks others
  other.OnPointerDown({});
  EXPECT_EQ(otherAnimator.startCount, 0);
  // Closes the gate again after forcing it open, so that the check after Complete proves that
  // finishing the event opened it.
  manager.SetAvailableTouch(false);

  // Completing runs the waiting action and then gives back everything the start took: processing
  // flags, touch gate, room events canvas and move buttons.
  door.Complete();
  EXPECT_TRUE(manager.IsExecutedEvent("ke_door"));
  EXPECT_FALSE(area.IsProcessing());
  EXPECT_FALSE(manager.IsEventProcessing());
  EXPECT_TRUE(manager.IsAvailableTouch());
  EXPECT_TRUE(stage.RoomEventsCanvas().IsEnabled());
  EXPECT_TRUE(stage.MoveButtons().ActiveSelf());
  // The same animator is used again for the lock. A listener left over from the start would answer
  // that later completion as well.
  EXPECT_EQ(door.OnComplete.ListenerCount(), 0u);

  // Done once: the next press refuses with the same animator, and changes nothing.
  area.OnPointerDown({});
  EXPECT_EQ(door.lockCount, 1);
  EXPECT_TRUE(manager.IsEventProcessing());
  door.Complete();
  EXPECT_FALSE(manager.IsEventProcessing());
  EXPECT_FALSE(area.IsProcessing());
  EXPECT_EQ(door.startCount, 1);
  EXPECT_EQ(door.OnComplete.ListenerCount(), 0u);
  // Still one entry: the refused press added no second record of "ke_door".
  EXPECT_EQ(manager.SaveKeyEventList().size(), 1u);
}

TEST(TouchEventTest, AnimatorObjectWithoutBaseAnimatorActsAtOnce) {
  StageFixture stage;
  stage.AddRoom("r01");
  platform::GameObject& notAnAnimator = stage.AddObject("Plain");
  TouchEventItem entry = WithAnimator(MakeEntry(TouchEventType::KEY_EVENT, "ke_plain"), notAnAnimator);
  entry.isOnetimeEvent = true;
  TouchEvent& area = stage.AddTouchArea("r01", "Plain", {entry});
  stage.Begin("r01");

  // No Complete call can follow, as the object has no animator to signal the end. An area that
  // waited for one would hold the stage for good, so the action has to run within the press.
  area.OnPointerDown({});
  EXPECT_TRUE(stage.Manager().IsExecutedEvent("ke_plain"));
  EXPECT_FALSE(area.IsProcessing());
  EXPECT_TRUE(stage.Manager().IsAvailableTouch());
}

TEST(TouchEventTest, PlacedItemObjectShowsDuringTheAnimationAndIsPlacedByTheAction) {
  StageFixture stage;
  stage.AddRoom("r01");
  AnimatorStub& hand = stage.AddAnimator("Hand");
  // Starts inactive, so the vase being visible after the press can come just from the area showing
  // it.
  platform::GameObject& vase = stage.AddObject("Vase", false);
  TouchEventItem entry = WithAnimator(MakeEntry(TouchEventType::SET_OR_GET_ITEM, "ke_vase"), hand.GetGameObject());
  entry.eventItemId = "vase";
  entry.eventItemObject.Set(&vase);
  TouchEvent& area = stage.AddTouchArea("r01", "Shelf", {entry});
  stage.Begin("r01");

  area.OnPointerDown({});
  EXPECT_TRUE(vase.ActiveSelf());
  EXPECT_TRUE(area.IsActiveEventItemObject());
  // Two things end up visible for different reasons: during the animation the area shows the vase
  // itself, and its flag says so. On completion the flag drops, and the vase has to stay active
  // through the action's placement.
  hand.Complete();
  EXPECT_FALSE(area.IsActiveEventItemObject());
  EXPECT_TRUE(vase.ActiveSelf()) << "the action placed it";
  EXPECT_TRUE(stage.Manager().IsExecutedEvent("ke_vase"));
}

TEST(TouchEventTest, PressThroughTheInterfaceFiresPressedAndReleased) {
  StageFixture stage;
  stage.AddRoom("r01");
  TouchEventItem entry = MakeEntry(TouchEventType::KEY_EVENT, "ke_tap");
  entry.isOnetimeEvent = true;
  TouchEvent& area = stage.AddTouchArea("r01", "Wall", {entry});
  std::vector<std::string> fired;
  area.ButtonPressed.AddListener([&] { fired.push_back("pressed"); });
  area.ButtonReleased.AddListener([&] { fired.push_back("released"); });
  stage.Begin("r01");

  // Goes through the stage's input rather than calling OnPointerDown, so the release is delivered
  // too. Both listeners write to one list, which makes the order checkable.
  stage.TapScreen();
  EXPECT_EQ(fired, (std::vector<std::string>{"pressed", "released"}));
  EXPECT_TRUE(stage.Manager().IsExecutedEvent("ke_tap"));
}

TEST(TouchEventTest, LinkedAreaListIsScannedInsteadOfTheOwn) {
  StageFixture stage;
  stage.AddRoom("r01");
  TouchEventItem linkedEntry = MakeEntry(TouchEventType::KEY_EVENT, "ke_linked");
  linkedEntry.isOnetimeEvent = true;
  TouchEventItem ownEntry = MakeEntry(TouchEventType::KEY_EVENT, "ke_own");
  ownEntry.isOnetimeEvent = true;
  TouchEvent& linked = stage.AddTouchArea("r01", "Linked", {linkedEntry});
  TouchEvent& area = stage.AddTouchArea("r01", "Area", {ownEntry});
  // Both lists hold an entry that would pass, so the recorded id tells which list was scanned.
  area.LinkedTouchEvent.Set(&linked);
  stage.Begin("r01");

  area.OnPointerDown({});
  EXPECT_TRUE(stage.Manager().IsExecutedEvent("ke_linked"));
  EXPECT_FALSE(stage.Manager().IsExecutedEvent("ke_own"));
}

// ---- loops of subsequent areas ----

// A tap on an area whose subsequent areas lead back to one already run: each
// area runs once, the chain stops (logged) and the stage takes taps again.
// Every entry is a key event; the tapped area's toggles each time it runs, so
// a second run of it would read as not executed (and without the stop the
// chain would never end). Animated areas count their runs.
TEST(TouchEventTest, ALoopOfSubsequentAreasRunsEachAreaOnceAndEndsWithTouchOn) {
  // The numbers in next are area indexes: {1, 2, 1} links A0 to A1, A1 to A2 and A2 back to A1, so
  // the loop closes without passing the tapped area again.
  struct Case {
    const char* name;
    std::vector<int> next;  // area i runs area next[i] after its event (-1: none); area 0 is tapped
    bool animated;          // every entry plays an animation first
    std::string loop;       // what the log names
  };
  const Case cases[] = {
      {"an area that follows itself", {0}, false, "A0 -> A0"},
      {"two areas that follow each other", {1, 0}, false, "A0 -> A1 -> A0"},
      {"three areas in a ring, each animated", {1, 2, 0}, true, "A0 -> A1 -> A2 -> A0"},
      {"a chain that runs into a loop further on", {1, 2, 1}, false, "A0 -> A1 -> A2 -> A1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    StageFixture stage;
    stage.AddRoom("r01");
    std::vector<TouchEvent*> areas(c.next.size());
    std::vector<AnimatorStub*> animators;
    // Added last to first, so area 0 is the topmost and takes the tap.
    for (std::size_t i = c.next.size(); i-- > 0;) {
      TouchEventItem entry = MakeEntry(TouchEventType::KEY_EVENT, "ke_a" + std::to_string(i));
      entry.isUndoEvent = i == 0;
      if (c.animated) {
        // Filled in the reverse order of the areas: with three areas animators[0] belongs to A2
        // and animators[2] to A0. The code below treats the list as a set and must not pair its
        // indexes with areas.
        animators.push_back(&stage.AddAnimator("Animator" + std::to_string(i)));
        entry = WithAnimator(entry, animators.back()->GetGameObject());
      }
      areas[i] = &stage.AddTouchArea("r01", "A" + std::to_string(i), {entry});
    }
    // Needs a pass of its own, because a link may point to an area that was not yet created in the
    // loop above.
    for (std::size_t i = 0; i < c.next.size(); ++i) {
      if (c.next[i] >= 0) areas[i]->SubsequentTouchEvent.Set(areas[static_cast<std::size_t>(c.next[i])]);
    }
    stage.Begin("r01");

    stage.TapScreen();
    // Animations end one after the other, as long as any is running.
    std::vector<int> completed(animators.size(), 0);
    // Completing one animation may start the next area's, possibly at an index already passed, so
    // passes repeat until one finds nothing to complete. For the animated ring the first pass ends
    // A0, the second A1, the third A2, and the fourth ends the loop.
    for (bool ran = true; ran;) {
      ran = false;
      for (std::size_t i = 0; i < animators.size(); ++i) {
        if (animators[i]->startCount > completed[i]) {
          ++completed[i];
          animators[i]->Complete();
          ran = true;
        }
      }
    }
    stage.Step();

    for (std::size_t i = 0; i < c.next.size(); ++i) {
      EXPECT_TRUE(stage.Manager().IsExecutedEvent("ke_a" + std::to_string(i))) << "area " << i << " ran, area 0 once";
    }
    for (const AnimatorStub* animator : animators) EXPECT_EQ(animator->startCount, 1);
    EXPECT_TRUE(stage.Manager().IsAvailableTouch());
    EXPECT_FALSE(stage.Manager().IsEventProcessing());
    for (const TouchEvent* area : areas) EXPECT_FALSE(area->IsProcessing());
    // The logged path lists the areas in the order they ran and closes with the one that would
    // have run again: {1, 2, 1} gives "A0 -> A1 -> A2 -> A1".
    EXPECT_TRUE(log.Contains("subsequent touch areas loop (" + c.loop + ")"));

    // The next tap starts a chain of its own: the tapped area runs again.
    stage.TapScreen();
    // One pass is enough here, since just A0's second run is checked. In the animated ring A0's
    // stub is last in the list, so A1's animation, started by its completion, is left running.
    for (std::size_t i = 0; i < animators.size(); ++i) {
      if (animators[i]->startCount > completed[i]) animators[i]->Complete();
    }
    EXPECT_FALSE(stage.Manager().IsExecutedEvent("ke_a0")) << "the second run of area 0 toggles it back";
  }
}

// ---- the picture of a touch area ----

TEST(TouchAreaImageTest, AuthoringFrameIsInvisibleInPlay) {
  const std::vector<std::pair<std::string, float>> cases = {{"frame_event", 0.0f}, {"drawer", 1.0f}, {"", 1.0f}};
  for (const auto& [sprite, alpha] : cases) {
    SCOPED_TRACE(sprite);
    StageFixture stage;
    // Created inactive so that the sprite and colour are set before the object first becomes
    // active; the expected colour is read right after SetActive.
    platform::GameObject& object = stage.AddObject("Area", false);
    TouchAreaImage& image = object.AddComponent<TouchAreaImage>();
    image.sprite = sprite;
    // Four values that differ from every expected result, so the check shows that all channels are
    // overwritten, alpha included.
    image.color = glm::vec4(0.2f, 0.3f, 0.4f, 0.5f);
    object.SetActive(true);
    EXPECT_EQ(image.color, glm::vec4(1.0f, 1.0f, 1.0f, alpha));
  }
}

// ---- taps on the item popup ----

class PressRecorder : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT_NO_FIELDS("PressRecorder")
 public:
  // Counts what reaches a component that handles pointers but is not a TouchEvent, which is how
  // the raycaster's button route is told apart from its touch area route.
  int downs = 0;
  int ups = 0;
  void OnPointerDown(const platform::PointerEvent&) override { ++downs; }
  void OnPointerUp(const platform::PointerEvent&) override { ++ups; }
};

// A popup image of 200 x 100 in the middle of a full-screen panel scaled by
// `scale` (the items canvas), showing an item camera at the origin that
// looks along +Z.
struct PopupScene {
  PopupScene(StageFixture& stage, float scale) {
    platform::GameObject& canvasObject = stage.Engine().CreateObject("ItemsCanvas");
    canvasObject.AddComponent<platform::Canvas>();
    platform::GameObject& scaler = canvasObject.AddChild("Scaler");
    platform::RectTransform& canvasRect = scaler.AddComponent<platform::RectTransform>();
    // Anchors from 0 to 1 with a zero size delta stretch the panel over its whole parent.
    canvasRect.SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f));
    canvasRect.SetSizeDelta(glm::vec2(0.0f));
    // The scale sits on the image's parent, so the size on screen differs from the image's own: at
    // 0.5 the 200 x 100 image covers 100 x 50.
    scaler.GetTransform().SetLocalScale(glm::vec3(scale, scale, 1.0f));
    platform::GameObject& imageObject = scaler.AddChild("RenderImage");
    image = &imageObject.AddComponent<platform::RectTransform>();
    image->SetSizeDelta(glm::vec2(200.0f, 100.0f));
    platform::Image& picture = imageObject.AddComponent<platform::Image>();
    camera = &stage.Engine().CreateObject("PopupCamera").AddComponent<platform::Camera>();
    // Matches the 200 x 100 image, so the camera's view has the same shape as the picture that
    // shows it.
    camera->aspect = 2.0f;
    raycaster = &imageObject.AddComponent<RenderTextureRaycaster>();
    raycaster->renderItemCamera.Set(camera);
    raycaster->renderTextureImage.Set(&picture);
    raycaster->renderTextureImageRect.Set(image);
    raycaster->itemsCanvasRect.Set(&canvasRect);
  }
  // The screen point at fractions `f` of the image as the screen shows it.
  glm::vec2 At(glm::vec2 f) const {
    // Starts from the rectangle on screen, so callers need not know the scale. For f = (0.25,
    // 0.75) the point lies 50 and 75 from Min at scale 1, and 25 and 37.5 at scale 0.5.
    const platform::UiRect rect = image->ScreenRect();
    return rect.Min() + f * rect.Size();
  }
  platform::PointerEvent Press(glm::vec2 f) const { return {platform::PointerEventType::Down, At(f), 0}; }
  platform::PointerEvent Release(glm::vec2 f) const { return {platform::PointerEventType::Up, At(f), 0}; }

  platform::RectTransform* image = nullptr;
  platform::Camera* camera = nullptr;
  RenderTextureRaycaster* raycaster = nullptr;
};

// The fraction put into At must come back from ViewportPoint at every scale, which fails if the
// canvas scale is left in or applied twice. The corners (0, 0) and (1, 1) count as inside the
// image.
TEST(RenderTextureRaycasterTest, PopupImageMapsOntoTheItemCameraViewport) {
  const std::vector<glm::vec2> fractions = {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.25f, 0.75f}};
  for (const float scale : {1.0f, 0.5f, 1.5f}) {
    StageFixture stage;
    PopupScene popup(stage, scale);
    for (const glm::vec2 f : fractions) {
      SCOPED_TRACE("scale " + std::to_string(scale) + " at " + std::to_string(f.x) + ", " + std::to_string(f.y));
      const std::optional<glm::vec2> viewport = popup.raycaster->ViewportPoint(popup.At(f));
      // Has to stop the test on failure, as the lines below dereference the optional.
      ASSERT_TRUE(viewport.has_value());
      EXPECT_NEAR(viewport->x, f.x, 1e-4f);
      EXPECT_NEAR(viewport->y, f.y, 1e-4f);
    }
  }
}

// A press remembers what it hit in savedTouchEvent or savedButtonAnimator, and the release goes to
// whichever is remembered. Three presses in a row check that a new press replaces or clears the
// earlier target.
TEST(RenderTextureRaycasterTest, PressAndReleaseGoToTheTouchAreaHitOrElseTheButtonHit) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.Begin("r01");
  PopupScene popup(stage, 1.0f);

  // Straight ahead of the camera an item touch area; off to the right a gimmick button.
  platform::GameObject& areaObject = stage.Engine().CreateObject("ItemArea");
  areaObject.GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, 5.0f));
  areaObject.AddComponent<platform::BoxCollider>();
  TouchEvent& area = areaObject.AddComponent<TouchEvent>();
  area.IsOnItem = true;
  int pressed = 0;
  int released = 0;
  // The area has no entries, so these two events are the trace of what reached it.
  area.ButtonPressed.AddListener([&] { ++pressed; });
  area.ButtonReleased.AddListener([&] { ++released; });

  const glm::vec2 buttonSpot(0.85f, 0.5f);
  platform::GameObject& buttonObject = stage.Engine().CreateObject("GimmickButton");
  // Lies 5 units along the ray through buttonSpot, so a press at the same fraction of the image
  // meets the button whatever the camera's field of view.
  buttonObject.GetTransform().SetLocalPosition(popup.camera->ViewportPointToRay(buttonSpot).GetPoint(5.0f));
  buttonObject.AddComponent<platform::BoxCollider>().size = glm::vec3(0.5f);
  PressRecorder& button = buttonObject.AddComponent<PressRecorder>();

  popup.raycaster->OnPointerDown(popup.Press({0.5f, 0.5f}));
  EXPECT_EQ(popup.raycaster->savedTouchEvent.Get(), &area);
  EXPECT_EQ(pressed, 1);
  popup.raycaster->OnPointerUp(popup.Release({0.5f, 0.5f}));
  EXPECT_EQ(released, 1);
  EXPECT_EQ(button.ups, 0);

  popup.raycaster->OnPointerDown(popup.Press(buttonSpot));
  // The area from the first press must be forgotten here; otherwise the release below would reach
  // it and released would become 2.
  EXPECT_EQ(popup.raycaster->savedTouchEvent.Get(), nullptr);
  EXPECT_EQ(popup.raycaster->savedButtonAnimator.Get(), &button);
  EXPECT_EQ(button.downs, 1);
  popup.raycaster->OnPointerUp(popup.Release(buttonSpot));
  EXPECT_EQ(button.ups, 1);
  EXPECT_EQ(released, 1);

  // Nothing under the finger: both are forgotten and the release goes nowhere.
  popup.raycaster->OnPointerDown(popup.Press({0.02f, 0.02f}));
  EXPECT_EQ(popup.raycaster->savedTouchEvent.Get(), nullptr);
  EXPECT_EQ(popup.raycaster->savedButtonAnimator.Get(), nullptr);
  popup.raycaster->OnPointerUp(popup.Release({0.02f, 0.02f}));
  // Both counts are unchanged from before the empty press, which shows that neither the area nor
  // the button was served from an older hit.
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(button.ups, 1);
}

}  // namespace
}  // namespace kestrova
