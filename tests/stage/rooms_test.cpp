// Rooms and navigation: camera moves with every transition, what a room
// switches when it becomes current, the move buttons, the waypoint markers
// and the mark grid.
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/ui.h"
#include "presentation/base_animator.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "stage/stage_fixture.h"
#include "toolkit/mot_event_manager.h"
#include "toolkit/mot_fader.h"

namespace kestrova::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Frames of 1/8 s: every duration of a move is a whole number of them.
constexpr float kFrame = 0.125f;

// The division is rounded to the nearest whole number of frames, so float error cannot drop one:
// 0.5 s gives 4 steps and 3.5 s less one frame gives 27. A span under half a frame runs no step at
// all.
void Advance(StageFixture& stage, float seconds) {
  const int frames = static_cast<int>(std::lround(seconds / kFrame));
  for (int i = 0; i < frames; ++i) stage.Step(kFrame);
}

// A sound manager that knows every effect by its own name, over the engine's
// recording audio back end; the settings record switches effects on.
class SoundProbe {
 public:
  // Every test builds the probe before Begin. The constructor writes a fresh settings record, so
  // one saved earlier in the same test would be replaced along with its other options.
  explicit SoundProbe(StageFixture& stage, LanguageValue language = LanguageValue::EN) : _stage(stage) {
    platform::GameObject& object = stage.Engine().CreateObject("Sound");
    platform::AudioSource& source = object.AddComponent<platform::AudioSource>();
    SoundManager& sound = object.AddComponent<SoundManager>();
    sound.seAudioSource.Set(&source);
    // An effect that a test expects to hear has to be in this list. Extend it when a transition or
    // a button gets a new sound.
    for (const char* name : {"walk_footstep1", "ladder_slow1", "ladder_fast1", "fly_short1", "fly_short2",
                             "fly_short3", "tv1", "water4", "button_switch12", "door_lock1"}) {
      // The same string fills both name fields, so the clip names returned by Played can be
      // compared directly with effect names.
      sound.seSoundDatas.push_back(SESoundData{name, name, 1.0f});
    }
    SaveConfig config;
    config.configSe = true;
    config.configLanguage = language;
    SaveConfigRecord(stage.Saves(), config);
  }

  std::vector<std::string> Played() const { return Backend().StartedClips(); }
  // Called after Begin, so that sounds started while the stage was set up do not count towards the
  // action under test.
  void Clear() { Backend().ClearEvents(); }

 private:
  // The cast is to a reference, so an engine running another audio back end throws std::bad_cast
  // here instead of returning an empty list that would satisfy the silent cases.
  platform::NullAudioBackend& Backend() const {
    return dynamic_cast<platform::NullAudioBackend&>(_stage.Engine().Audio());
  }
  // Held by reference: the fixture has to outlive the probe, which declaring the probe after it
  // ensures.
  StageFixture& _stage;
};

// Records the fade commands raised on the event bus, with the time they came.
class FadeProbe : public MotEventListener<MotFadeInEvent>, public MotEventListener<MotFadeOutEvent> {
 public:
  // The time is the engine's running clock in seconds, not the time since the move began; a test
  // takes its own start time and subtracts it.
  struct Fade {
    std::string kind;
    float duration;
    float at;
  };

  explicit FadeProbe(StageFixture& stage) : _stage(stage) {
    // Events count only from here on. Building the probe after Begin leaves the fades of the setup
    // out, so the first entry belongs to the move under test.
    MotEventManager::AddListener<MotFadeInEvent>(this);
    MotEventManager::AddListener<MotFadeOutEvent>(this);
  }
  // The bus is reached through static calls and so is not owned by the stage. Both registrations
  // have to go before this object does, or later events would be sent to a destroyed listener.
  ~FadeProbe() override {
    MotEventManager::RemoveListener<MotFadeInEvent>(this);
    MotEventManager::RemoveListener<MotFadeOutEvent>(this);
  }
  // Registration is tied to this object's address. A copy would not be registered, yet its
  // destructor would still run the removal.
  FadeProbe(const FadeProbe&) = delete;
  FadeProbe& operator=(const FadeProbe&) = delete;

  // The two overloads differ only in the event type, which is what selects them; both append to
  // the one list, so its order is the order in which the events arrived.
  void OnMotEvent(MotFadeInEvent e) override { fades.push_back({"in", e.Duration, _stage.Engine().Time().time}); }
  void OnMotEvent(MotFadeOutEvent e) override { fades.push_back({"out", e.Duration, _stage.Engine().Time().time}); }

  std::vector<Fade> fades;

 private:
  StageFixture& _stage;
};

// Call it before Begin: the manager's room list carries its own position, rotation and far
// distance, taken from these objects. The room object must have a Camera component, since the
// pointer is used without a check.
void PlaceRoom(RoomInfo& room, glm::vec3 position, glm::vec3 rotation = glm::vec3(0.0f), float farDistance = 1000.0f) {
  room.GetGameObject().GetTransform().SetLocalPosition(position);
  room.GetGameObject().GetTransform().SetLocalEulerAngles(rotation);
  room.GetGameObject().GetComponent<platform::Camera>()->farClipPlane = farDistance;
}

// Local coordinates, the same space in which PlaceRoom sets the rooms, so the two can be compared
// without conversion.
glm::vec3 CameraPosition(StageFixture& stage) { return stage.MainCamera().GetTransform().LocalPosition(); }

// Each axis is checked separately and without stopping, so a failure shows which components are
// off. The tolerance absorbs the rounding of interpolation and of angle conversion.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// True needs both the touch-area canvas and the move buttons. A false result therefore says that
// at least one of them is hidden, not that both are.
bool RoomViewShown(StageFixture& stage) {
  return stage.RoomEventsCanvas().IsEnabled() && stage.MoveButtons().ActiveSelf();
}

// Turns the row's name into the test name suffix. GoogleTest accepts only letters, digits and
// underscores there and wants each name unique within its table, so row names have to follow that.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.name);
}

// Failure messages name a table row rather than dump its bytes.
template <class Case>
  requires requires(const Case& c) { c.name; }
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the case structs. The constraint limits it to types with a name member and leaves the
// printing of other types alone.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// ---- the transition table ----

struct MoveCase {
  // One row describes a direct move without a relay room. A zero duration covers two behaviours:
  // MOVE_NULL finishes inside the call, while MOVE_NO_SOUND still needs one frame.
  const char* name;
  MoveRoomType type;
  float duration;  // of the one leg
  // The complete list of clips the move may start, in order. An empty list demands silence, so an
  // extra sound fails the row just as a missing one does.
  std::vector<std::string> sounds;
  bool mute = false;
};

class RoomMoveTest : public ::testing::TestWithParam<MoveCase> {};

// Checks the state at three moments: right after the call, one frame before the end, and one frame
// past it. Position, angles and far distance all differ between the two rooms, so a value that was
// not carried over shows up.
TEST_P(RoomMoveTest, TravelsForItsDurationWithItsSoundAndTouchOffUntilArrival) {
  const MoveCase& c = GetParam();
  StageFixture stage;
  SoundProbe sound(stage);
  PlaceRoom(stage.AddRoom("r01"), glm::vec3(0.0f));
  const glm::vec3 target(4.0f, 2.0f, 8.0f);
  const glm::vec3 angles(0.0f, 90.0f, 0.0f);
  PlaceRoom(stage.AddRoom("r02"), target, angles, 250.0f);
  stage.Begin("r01");
  sound.Clear();
  StageManager& m = stage.Manager();

  // The arguments are the target room, the forced-refresh flag, the transition, whether to use a
  // relay room, that room's id, a flag set only in the gimmick canvas test below, and mute. A
  // refused move makes all later checks meaningless, hence the assert.
  ASSERT_TRUE(m.RefreshMainCameraAndRoom("r02", false, c.type, false, "", false, c.mute));
  // The room is current at once, while the camera is still on its way.
  EXPECT_EQ(m.GetCurrentRoomId(), "r02");
  EXPECT_EQ(m.GetLastRoomId(), "r01");

  // This type has no travel to wait for: camera, far distance and touch must be in their final
  // state before a single frame runs, so the row ends here.
  if (c.type == MoveRoomType::MOVE_NULL) {
    ExpectNear(CameraPosition(stage), target);
    ExpectNear(stage.MainCamera().GetTransform().LocalEulerAngles(), angles);
    EXPECT_EQ(stage.MainCamera().farClipPlane, 250.0f);
    EXPECT_TRUE(m.IsAvailableTouch());
    EXPECT_EQ(sound.Played(), c.sounds);
    return;
  }

  // The call only starts the travel. Even the zero-length move leaves the camera at the old room
  // until the next frame.
  ExpectNear(CameraPosition(stage), glm::vec3(0.0f));
  if (c.duration > 0.0f) {
    // For a walk of 0.5 s this stops at 0.375 s, the last frame on which the camera must still be
    // under way. A transition that is too short fails here.
    Advance(stage, c.duration - kFrame);
    EXPECT_FALSE(m.IsAvailableTouch()) << "touch is off while the camera travels";
    EXPECT_FALSE(RoomViewShown(stage)) << "touch areas and move buttons are hidden during the travel";
    // Exact comparison is enough, because the check only asks that the camera has not arrived yet.
    EXPECT_NE(CameraPosition(stage), target);
    EXPECT_EQ(stage.MainCamera().farClipPlane, 1000.0f) << "the far distance changes at the end";
    EXPECT_EQ(sound.Played(), c.sounds) << "the sound plays once, at the start";
    // Two frames take the walk from 0.375 s to 0.625 s, one frame beyond its duration. That slack
    // lets the completion step run on the frame after the last movement.
    Advance(stage, 2 * kFrame);
  } else {
    Advance(stage, kFrame);
  }
  ExpectNear(CameraPosition(stage), target);
  ExpectNear(stage.MainCamera().GetTransform().LocalEulerAngles(), angles);
  // Compared exactly because the far distance is assigned from the room on arrival and not
  // blended.
  EXPECT_EQ(stage.MainCamera().farClipPlane, 250.0f);
  EXPECT_TRUE(m.IsAvailableTouch());
  EXPECT_TRUE(RoomViewShown(stage));
  EXPECT_EQ(sound.Played(), c.sounds);
}

// Expected by the jump, the walk, run and sneak moves, their three stair versions and the
// unassigned value. Changing it changes what all those rows demand.
const std::vector<std::string> kWalk{"walk_footstep1"};

// MOVE_FADE is left out because the camera does not travel during it; it has a test of its own.
// The value 13 is cast in to show that a type without a case of its own behaves like a walk, in
// duration and in sound.
INSTANTIATE_TEST_SUITE_P(
    EveryMoveType, RoomMoveTest,
    ::testing::Values(MoveCase{"Null", MoveRoomType::MOVE_NULL, 0.0f, kWalk},
                      MoveCase{"NullMuted", MoveRoomType::MOVE_NULL, 0.0f, {}, true},
                      MoveCase{"Walk", MoveRoomType::MOVE_WALK, 0.5f, kWalk},
                      MoveCase{"WalkMuted", MoveRoomType::MOVE_WALK, 0.5f, {}, true},
                      MoveCase{"Run", MoveRoomType::MOVE_RUN, 0.5f, kWalk},
                      MoveCase{"Sneak", MoveRoomType::MOVE_SNEAK, 0.5f, kWalk},
                      MoveCase{"StairWalk", MoveRoomType::MOVE_STAIR_WALK, 0.5f, kWalk},
                      MoveCase{"StairRun", MoveRoomType::MOVE_STAIR_RUN, 0.5f, kWalk},
                      MoveCase{"StairSneak", MoveRoomType::MOVE_STAIR_SNEAK, 0.5f, kWalk},
                      MoveCase{"LadderSlow", MoveRoomType::MOVE_LADDER_SLOW, 3.5f, {"ladder_slow1"}},
                      MoveCase{"LadderFast", MoveRoomType::MOVE_LADDER_FAST, 0.5f, {"ladder_fast1"}},
                      MoveCase{"JetSlow", MoveRoomType::MOVE_JET_SLOW, 2.0f, {"fly_short1"}},
                      MoveCase{"JetFast", MoveRoomType::MOVE_JET_FAST, 1.0f, {"fly_short2"}},
                      MoveCase{"JetLanding", MoveRoomType::MOVE_JET_LANDING, 2.0f, {"fly_short3"}},
                      MoveCase{"Tv", MoveRoomType::MOVE_TV, 0.5f, {"tv1"}},
                      MoveCase{"DiveIntoWater", MoveRoomType::MOVE_DIVE_INTO_WATER, 0.5f, {"water4"}},
                      MoveCase{"NoSound", MoveRoomType::MOVE_NO_SOUND, 0.0f, {}},
                      MoveCase{"UnassignedValue", static_cast<MoveRoomType>(13), 0.5f, kWalk}),
    CaseName<MoveCase>);

struct RelayCase {
  const char* name;
  MoveRoomType type;
  // Seconds from the start room to the relay room, then from there to the target. They are
  // separate because a slow ladder takes 3.5 s for the first leg but only 0.5 s for the second.
  float firstLeg;
  float secondLeg;
};

class RoomRelayTest : public ::testing::TestWithParam<RelayCase> {};

// The rooms form a right angle: the first leg changes only x and the second only y. Each
// coordinate thus tells which leg the camera is on, and a straight line to the target would show
// up as an early change in y.
TEST_P(RoomRelayTest, PassesThroughTheRelayRoomLegByLeg) {
  const RelayCase& c = GetParam();
  StageFixture stage;
  SoundProbe sound(stage);
  PlaceRoom(stage.AddRoom("r01"), glm::vec3(0.0f));
  PlaceRoom(stage.AddRoom("hall"), glm::vec3(10.0f, 0.0f, 0.0f));
  PlaceRoom(stage.AddRoom("r02"), glm::vec3(10.0f, 10.0f, 0.0f));
  stage.Begin("r01");
  sound.Clear();
  StageManager& m = stage.Manager();

  ASSERT_TRUE(m.RefreshMainCameraAndRoom("r02", false, c.type, true, "hall", false, false));
  EXPECT_EQ(m.GetCurrentRoomId(), "r02") << "the relay room never becomes current";

  // One frame before the relay room: 0.375 s for the walk, 3.375 s for the slow ladder.
  Advance(stage, c.firstLeg - kFrame);
  EXPECT_LT(CameraPosition(stage).x, 10.0f);
  EXPECT_EQ(CameraPosition(stage).y, 0.0f) << "the first leg goes to the relay room only";
  // One frame into the second leg. The camera must have reached the relay room's x and already be
  // moving on, so a pause between the legs would fail the check on y.
  Advance(stage, 2 * kFrame);
  EXPECT_NEAR(CameraPosition(stage).x, 10.0f, 1e-4f);
  EXPECT_GT(CameraPosition(stage).y, 0.0f);
  EXPECT_LT(CameraPosition(stage).y, 10.0f);

  // The clock stood one frame into this leg, so subtracting three frames stops two frames before
  // the end. For the walk that is 0.625 + 0.125 = 0.75 s of 1.0 s.
  Advance(stage, c.secondLeg - 3 * kFrame);
  EXPECT_FALSE(m.IsAvailableTouch());
  EXPECT_LT(CameraPosition(stage).y, 10.0f);
  // The steps now add up to exactly both legs, 1.0 s for the walk and 4.0 s for the ladder and the
  // jet. Unlike the direct moves, no extra frame is allowed here.
  Advance(stage, 2 * kFrame);
  ExpectNear(CameraPosition(stage), glm::vec3(10.0f, 10.0f, 0.0f));
  EXPECT_TRUE(m.IsAvailableTouch());
  // The count matters rather than the clip: a sound started again at the relay room would make it
  // two.
  EXPECT_EQ(sound.Played().size(), 1u) << "one sound for the whole move";
}

INSTANTIATE_TEST_SUITE_P(Legs, RoomRelayTest,
                         ::testing::Values(RelayCase{"LadderSlowSecondLegIsShort", MoveRoomType::MOVE_LADDER_SLOW,
                                                     3.5f, 0.5f},
                                           RelayCase{"Walk", MoveRoomType::MOVE_WALK, 0.5f, 0.5f},
                                           RelayCase{"JetSlow", MoveRoomType::MOVE_JET_SLOW, 2.0f, 2.0f}),
                         CaseName<RelayCase>);

// The relay flag is set but its id matches no room, so the move goes straight to the target and
// does not fail. Touch is back at 3.625 s; with a second leg of 0.5 s it would still be off then.
TEST(RoomTravelTest, UnknownRelayRoomMakesOneLeg) {
  StageFixture stage;
  PlaceRoom(stage.AddRoom("r01"), glm::vec3(0.0f));
  PlaceRoom(stage.AddRoom("r02"), glm::vec3(0.0f, 10.0f, 0.0f));
  stage.Begin("r01");
  StageManager& m = stage.Manager();

  ASSERT_TRUE(m.RefreshMainCameraAndRoom("r02", false, MoveRoomType::MOVE_LADDER_SLOW, true, "nowhere", false, false));
  Advance(stage, 3.5f - kFrame);
  EXPECT_FALSE(m.IsAvailableTouch());
  Advance(stage, 2 * kFrame);
  ExpectNear(CameraPosition(stage), glm::vec3(0.0f, 10.0f, 0.0f));
  EXPECT_TRUE(m.IsAvailableTouch());
}

// The move has two halves of 1.5 s. In the first the screen is covered while camera and room
// objects stay as they were; then everything switches at once and the second half reveals it.
// Touch waits for the end of both.
TEST(RoomTravelTest, FadeCoversMovesBehindTheCoverRevealsAndOpensTouchAfterThreeSeconds) {
  StageFixture stage;
  SoundProbe sound(stage);
  PlaceRoom(stage.AddRoom("r01"), glm::vec3(0.0f));
  RoomInfo& r02 = stage.AddRoom("r02");
  PlaceRoom(r02, glm::vec3(5.0f, 0.0f, 0.0f), glm::vec3(0.0f), 300.0f);
  // Starts inactive and is shown only by r02, which makes it a marker for the moment the room's
  // objects switch.
  platform::GameObject& lamp = stage.AddObject("Lamp", false);
  r02.objectToShow.Set(&lamp);
  stage.Begin("r01");
  sound.Clear();
  FadeProbe fade(stage);
  StageManager& m = stage.Manager();

  const float start = stage.Engine().Time().time;
  // Mute is false, so the silence checked at the end comes from the transition itself.
  ASSERT_TRUE(m.RefreshMainCameraAndRoom("r02", false, MoveRoomType::MOVE_FADE, false, "", false, false));
  ASSERT_EQ(fade.fades.size(), 1u);
  EXPECT_EQ(fade.fades[0].kind, "in");
  EXPECT_EQ(fade.fades[0].duration, 1.5f);
  EXPECT_FALSE(m.IsAvailableTouch());
  EXPECT_FALSE(RoomViewShown(stage));
  EXPECT_EQ(m.GetCurrentRoomId(), "r02");

  // 1.25 s is still inside the first half: nothing may have switched, and the second fade must not
  // have been raised.
  Advance(stage, 1.25f);
  ExpectNear(CameraPosition(stage), glm::vec3(0.0f));
  EXPECT_FALSE(lamp.ActiveSelf()) << "the room's objects switch behind the cover";
  EXPECT_EQ(fade.fades.size(), 1u);

  // Now at 1.75 s, past the switch at 1.5 s. The room view is already back although touch stays
  // off until the reveal is over.
  Advance(stage, 0.5f);
  ExpectNear(CameraPosition(stage), glm::vec3(5.0f, 0.0f, 0.0f));
  EXPECT_EQ(stage.MainCamera().farClipPlane, 300.0f);
  EXPECT_TRUE(lamp.ActiveSelf());
  EXPECT_TRUE(RoomViewShown(stage));
  ASSERT_EQ(fade.fades.size(), 2u);
  EXPECT_EQ(fade.fades[1].kind, "out");
  EXPECT_EQ(fade.fades[1].duration, 1.5f);
  // Steps of 1/8 s mean the event can be raised only on a frame, so two frames of slack are
  // allowed around the nominal time.
  EXPECT_NEAR(fade.fades[1].at - start, 1.5f, 2 * kFrame);
  EXPECT_FALSE(m.IsAvailableTouch());

  Advance(stage, 1.0f);
  EXPECT_FALSE(m.IsAvailableTouch()) << "still off at 2.75 s";
  Advance(stage, 0.5f);
  EXPECT_TRUE(m.IsAvailableTouch()) << "on again 3 s after the fade started";
  EXPECT_THAT(sound.Played(), IsEmpty());
}

// A move without duration would look the same before and after if its steps were skipped. The test
// therefore sets both observed states by hand to the opposite of what the steps must leave behind.
TEST(RoomTravelTest, NoSoundMovePassesItsStartAndCompletionSteps) {
  StageFixture stage;
  SoundProbe sound(stage);
  stage.AddRoom("r01");
  PlaceRoom(stage.AddRoom("r02"), glm::vec3(3.0f, 0.0f, 0.0f));
  stage.AddItemModel("key", {"keya"});
  stage.Begin("r01");
  sound.Clear();
  StageManager& m = stage.Manager();
  // With the popup open the completion leaves the room view hidden, so what
  // the start hid stays hidden; touch was switched off and comes back on.
  m.ShowItemCamera("key");
  // Enabled by hand after the popup opened, so the disabled canvas seen later can only be the work
  // of the move.
  stage.RoomEventsCanvas().SetEnabled(true);
  m.SetAvailableTouch(false);

  // The move is accepted although touch is off. The touch flag is checked by the button handlers,
  // not by this call.
  ASSERT_TRUE(m.RefreshMainCameraAndRoom("r02", false, MoveRoomType::MOVE_NO_SOUND, false, "", false, false));
  Advance(stage, kFrame);
  ExpectNear(CameraPosition(stage), glm::vec3(3.0f, 0.0f, 0.0f));
  EXPECT_FALSE(stage.RoomEventsCanvas().IsEnabled()) << "the start step ran";
  EXPECT_TRUE(m.IsAvailableTouch()) << "the completion step ran";
  EXPECT_THAT(sound.Played(), IsEmpty());
}

// With the sixth argument set, the gimmick canvas appears only when the walk has ended: at 0.25 s
// it is still off, at 0.75 s it is on.
TEST(RoomTravelTest, TravelShowsTheGimmickCanvasOnArrival) {
  StageFixture stage;
  stage.AddRoom("r01");
  PlaceRoom(stage.AddRoom("gimmick01"), glm::vec3(1.0f, 0.0f, 0.0f));
  stage.Begin("r01");

  ASSERT_TRUE(
      stage.Manager().RefreshMainCameraAndRoom("gimmick01", false, MoveRoomType::MOVE_WALK, false, "", true, true));
  Advance(stage, 0.25f);
  EXPECT_FALSE(stage.GimmickCanvas().IsEnabled());
  Advance(stage, 0.5f);
  EXPECT_TRUE(stage.GimmickCanvas().IsEnabled());
}

// ---- failed moves ----

TEST(RoomTravelTest, UnknownRoomReturnsFalseAndChangesNothing) {
  // The rooms are real and the start room lies away from the origin, so a camera reset to zero or
  // a change of the active group would be noticed.
  StageFixture stage;
  SoundProbe sound(stage);
  PlaceRoom(stage.AddRoom("r01"), glm::vec3(1.0f, 2.0f, 3.0f));
  stage.AddRoom("r02");
  stage.Begin("r01");
  sound.Clear();
  StageManager& m = stage.Manager();

  // One instant, one travelling and one fading move, because each takes a different course. They
  // share a stage, so anything a refused move left behind would also upset the next round.
  for (const MoveRoomType type : {MoveRoomType::MOVE_NULL, MoveRoomType::MOVE_WALK, MoveRoomType::MOVE_FADE}) {
    SCOPED_TRACE(ToString(type));
    EXPECT_FALSE(m.RefreshMainCameraAndRoom("nowhere", false, type, false, "", false, false));
    // Without the forced-refresh flag an empty id does not mean the current room; it is just
    // another id that matches nothing.
    EXPECT_FALSE(m.RefreshMainCameraAndRoom("", false, type, false, "", false, false));
    // A second of frames gives a travel or a touch lock that was wrongly started time to show
    // itself.
    Advance(stage, 1.0f);
    EXPECT_EQ(m.GetCurrentRoomId(), "r01");
    EXPECT_EQ(m.GetLastRoomId(), std::nullopt);
    ExpectNear(CameraPosition(stage), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(m.IsAvailableTouch());
    EXPECT_TRUE(stage.RoomGroup("r01").ActiveSelf());
    EXPECT_FALSE(stage.RoomGroup("r02").ActiveSelf());
  }
  // Checked once after all rounds: not one of the six refused moves may have written a room to the
  // save data.
  EXPECT_FALSE(stage.Saved<std::string>("rooms"));
  EXPECT_THAT(sound.Played(), IsEmpty());
}

// Begin with an empty id leaves the stage without a current room. The first stage has no rooms
// either, the second has one, which shows that the forced refresh depends on a current room and
// not on the list being filled.
TEST(RoomTravelTest, NoRoomsOrNoCurrentRoomRefusesEveryMove) {
  StageFixture stage;
  stage.Begin("");
  StageManager& m = stage.Manager();
  EXPECT_FALSE(m.RefreshMainCameraAndRoom("r01", false, MoveRoomType::MOVE_NULL, false, "", false, false));
  EXPECT_FALSE(m.RefreshMainCameraAndRoom("", true, MoveRoomType::MOVE_NULL, false, "", false, false));

  StageFixture withRooms;
  withRooms.AddRoom("r01");
  withRooms.Begin("");
  EXPECT_FALSE(withRooms.Manager().RefreshMainCameraAndRoom("", true, MoveRoomType::MOVE_NULL, false, "", false, false))
      << "a forced refresh needs a current room";
}

// ---- what a room switches ----

TEST(RoomSwitchTest, TouchAreaGroupOfTheTargetIsTheOnlyActiveOne) {
  // The third room is neither the start nor the target. It shows that the switch covers the whole
  // list and not just the pair involved in the move.
  StageFixture stage;
  for (const char* id : {"r01", "r02", "r03"}) stage.AddRoom(id);
  stage.Begin("r01");
  ASSERT_TRUE(stage.Manager().RefreshMainCameraAndRoom("r03", false, MoveRoomType::MOVE_NULL, false, "", false, true));
  EXPECT_FALSE(stage.RoomGroup("r01").ActiveSelf());
  EXPECT_FALSE(stage.RoomGroup("r02").ActiveSelf());
  EXPECT_TRUE(stage.RoomGroup("r03").ActiveSelf());
}

// Every object starts in the state opposite to the one r01 asks for, so the first checks prove
// that Begin applies a room's switches too, not only a later move.
TEST(RoomSwitchTest, ShownHiddenAndMaskObjectsFollowTheCurrentRoom) {
  StageFixture stage;
  RoomInfo& r01 = stage.AddRoom("r01");
  RoomInfo& r02 = stage.AddRoom("r02");
  RoomInfo& r03 = stage.AddRoom("r03");
  platform::GameObject& lampA = stage.AddObject("LampA", false);
  platform::GameObject& lampB = stage.AddObject("LampB", false);
  platform::GameObject& curtain = stage.AddObject("Curtain", true);
  platform::GameObject& mask = stage.AddObject("Mask", false);
  r01.objectToShow.Set(&lampA);
  r01.objectToHide.Set(&curtain);
  r01.useCameraMask = true;
  r01.cameraMask.Set(&mask);
  r02.objectToShow.Set(&lampB);
  r03.cameraMask.Set(&mask);  // named, but the mask is not in use
  stage.Begin("r01");
  StageManager& m = stage.Manager();

  EXPECT_TRUE(lampA.ActiveSelf());
  EXPECT_FALSE(curtain.ActiveSelf());
  EXPECT_TRUE(mask.ActiveSelf());

  // r02 names neither a curtain nor a mask. Both must still return to their old state, which means
  // that leaving r01 undoes what r01 switched.
  ASSERT_TRUE(m.RefreshMainCameraAndRoom("r02", false, MoveRoomType::MOVE_NULL, false, "", false, true));
  EXPECT_FALSE(lampA.ActiveSelf());
  EXPECT_TRUE(lampB.ActiveSelf());
  EXPECT_TRUE(curtain.ActiveSelf()) << "the hidden object comes back";
  EXPECT_FALSE(mask.ActiveSelf());

  // The mask is already off on entering r03, so it would turn on here if naming a mask were enough
  // without the flag.
  ASSERT_TRUE(m.RefreshMainCameraAndRoom("r03", false, MoveRoomType::MOVE_NULL, false, "", false, true));
  EXPECT_FALSE(lampB.ActiveSelf());
  EXPECT_FALSE(mask.ActiveSelf());
}

// The flag belongs to the room being entered, and the expected result is simply its copy:
// cancelling the reset keeps the action.
struct ArrivalResetCase {
  const char* name;
  bool cancelReset;
  bool actionKept;
};

class ArrivalResetTest : public ::testing::TestWithParam<ArrivalResetCase> {};

TEST_P(ArrivalResetTest, ArrivingResetsUndoableObjectActionsUnlessTheRoomCancelsIt) {
  const ArrivalResetCase& c = GetParam();
  StageFixture stage;
  stage.AddRoom("r01");
  // Set on the target. The start room keeps its defaults, so only the arriving side can decide the
  // outcome.
  stage.AddRoom("r02").useCancelResetObjectAction = c.cancelReset;
  AnimatorStub& door = stage.AddAnimator("Door");
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  TouchEventItem open = WithAnimator(MakeEntry(TouchEventType::OBJECT_ACTION, "ac_door"), door.GetGameObject());
  // Marks the action as one that can be undone; the reset on arrival is about such actions.
  open.isUndoEvent = true;
  m.AddOrSwitchObjectActionItem(open);
  ASSERT_EQ(m.ObjectActionItems().size(), 1u);

  ASSERT_TRUE(m.RefreshMainCameraAndRoom("r02", false, MoveRoomType::MOVE_NULL, false, "", false, true));
  // List and animator are checked together: a reset has to remove the entry and also put the door
  // back, once.
  EXPECT_EQ(m.ObjectActionItems().size(), c.actionKept ? 1u : 0u);
  EXPECT_EQ(door.resetCount, c.actionKept ? 0 : 1);

  // A forced refresh is no arrival: it resets nothing.
  m.AddOrSwitchObjectActionItem(open);
  // Counted anew because the two rows get here with different lists: the plain room has emptied
  // its list, the cancelling one still holds the first action. Only the change across the refresh
  // matters.
  const std::size_t before = m.ObjectActionItems().size();
  ASSERT_TRUE(m.RefreshMainCameraAndRoom("", true, MoveRoomType::MOVE_NULL, false, "", false, true));
  EXPECT_EQ(m.ObjectActionItems().size(), before);
}

INSTANTIATE_TEST_SUITE_P(Rooms, ArrivalResetTest,
                         ::testing::Values(ArrivalResetCase{"Plain", false, false},
                                           ArrivalResetCase{"CancelReset", true, true}),
                         CaseName<ArrivalResetCase>);

// The flag with an empty id means the current room again. Progress made while standing in the room
// becomes visible, without a change of the last room or a travel.
TEST(RoomSwitchTest, ForcedRefreshReevaluatesTheCurrentRoomWithoutMoving) {
  StageFixture stage;
  stage.AddRoom("r01");
  stage.AddRoom("r02");
  // The only entry depends on a key event not yet recorded, so the area is hidden on first
  // arrival.
  TouchEvent& box = stage.AddTouchArea(
      "r02", "Box", {WithCondition(MakeEntry(TouchEventType::KEY_EVENT, "ke_box"), "ke_lever", true)});
  stage.Begin("r01");
  StageManager& m = stage.Manager();
  ASSERT_TRUE(m.RefreshMainCameraAndRoom("r02", false, MoveRoomType::MOVE_NULL, false, "", false, true));
  EXPECT_FALSE(box.GetGameObject().ActiveSelf());

  m.AddKeyEventInSaveData("ke_lever", true, true);
  // A walk is requested on purpose and must be ignored: no frame is run afterwards, yet touch has
  // to be available.
  ASSERT_TRUE(m.RefreshMainCameraAndRoom("", true, MoveRoomType::MOVE_WALK, false, "", false, false));
  EXPECT_TRUE(box.GetGameObject().ActiveSelf());
  EXPECT_EQ(m.GetCurrentRoomId(), "r02");
  // Still the room visited before. If the refresh counted as a move, r02 would become its own last
  // room, and back moves that look at the last room would go wrong.
  EXPECT_EQ(m.GetLastRoomId(), "r01");
  EXPECT_TRUE(m.IsAvailableTouch()) << "a forced refresh starts no travel";
}

// ---- touch-area visibility ----

// Whether an area shows follows from progress and the selection alone: every
// row gives its answer from either starting state, refresh after refresh.
struct VisibilityCase {
  const char* name;
  // The order matters: entries are taken from first to last, and the first one that decides ends
  // the search.
  std::vector<TouchEventItem> entries;
  const char* selected;       // the item selected in the inventory, or null
  std::optional<bool> shown;  // none: the area keeps the state it starts in
};

// No condition and no required item, so this entry passes whatever the progress is.
TouchEventItem Passing() { return MakeEntry(TouchEventType::KEY_EVENT, "ke_a"); }
// The condition asks for a key event that no test here records, so the entry fails for good.
TouchEventItem Failing() { return WithCondition(MakeEntry(TouchEventType::KEY_EVENT, "ke_b"), "ke_never", true); }
// Adds the demand for a selected item to any entry given, which lets a failing restriction and a
// missing item be combined in one entry.
TouchEventItem NeedsKey(TouchEventItem item = MakeEntry(TouchEventType::KEY_EVENT, "ke_c")) {
  item.useRequiredItem = true;
  item.requiredItemList.push_back(RequiredItem{"key", false, {}});
  return item;
}
TouchEventItem NeedsKeyAndFails() { return NeedsKey(Failing()); }

class VisibilityTest : public ::testing::TestWithParam<VisibilityCase> {};

// Each row runs from both starting states on a fresh stage, so an answer that merely kept the old
// state is caught in one of the two runs.
TEST_P(VisibilityTest, EntriesDecideWhetherTheAreaShows) {
  const VisibilityCase& c = GetParam();
  for (const bool startActive : {false, true}) {
    SCOPED_TRACE(startActive ? "starting shown" : "starting hidden");
    StageFixture stage;
    stage.AddRoom("r01");
    stage.AddRoom("r02");
    TouchEvent& area = stage.AddTouchArea("r01", "Area", c.entries);
    // The stage starts in the other room and r01's group is refreshed by hand, so the area under
    // test does not belong to the current room.
    stage.Begin("r02");
    StageManager& m = stage.Manager();
    if (c.selected) {
      stage.GiveItem(c.selected);
      stage.SelectItem(c.selected);
      ASSERT_EQ(m.GetSelectedItemId(), c.selected);
    }
    platform::GameObject& object = area.GetGameObject();
    // Set after Begin and after the item selection, because either could refresh areas and
    // overwrite the chosen starting state.
    object.SetActive(startActive);

    // Repeated because the area's own state must not feed into the answer: a rule that toggled or
    // depended on the previous result would differ on the second or third refresh.
    for (int refresh = 1; refresh <= 3; ++refresh) {
      m.RefreshRoomAndItemEvents(&stage.RoomGroup("r01"));
      // Rows without an expected value fall back to the starting state, which is how an area
      // without entries is checked.
      EXPECT_EQ(object.ActiveSelf(), c.shown.value_or(startActive)) << "after refresh " << refresh;
    }
  }
}

// A failing restriction moves on to the next entry, but a missing item ends the search with a
// hidden area. So failing, key, passing without the key hides: the first is skipped, the second
// decides and the third is not reached. If every entry is skipped, the area hides as well.
INSTANTIATE_TEST_SUITE_P(
    Areas, VisibilityTest,
    ::testing::Values(
        VisibilityCase{"PassingAreaShows", {Passing()}, nullptr, true},
        VisibilityCase{"FailingAreaHides", {Failing()}, nullptr, false},
        VisibilityCase{"EveryEntryPassingShows", {Passing(), Passing()}, nullptr, true},
        VisibilityCase{"NoDecidingEntryHides", {Failing(), Failing()}, nullptr, false},
        // A pass decides at once: what comes after it is never looked at.
        VisibilityCase{"PassThenFailShows", {Passing(), Failing()}, nullptr, true},
        VisibilityCase{"PassThenMissingItemShows", {Passing(), NeedsKey()}, nullptr, true},
        // A failing restriction is passed over, and the next entry decides.
        VisibilityCase{"FailThenPassShows", {Failing(), Passing()}, nullptr, true},
        VisibilityCase{"FailThenMissingItemHides", {Failing(), NeedsKey(), Passing()}, nullptr, false},
        VisibilityCase{"MissingRequiredItemHides", {NeedsKey(), Passing()}, nullptr, false},
        VisibilityCase{"OtherItemSelectedHides", {NeedsKey(), Passing()}, "coin", false},
        VisibilityCase{"SelectedItemShows", {NeedsKey()}, "key", true},
        // The item check comes before the restriction; with the item
        // selected, a failing restriction is passed over like any other.
        VisibilityCase{"ItemCheckBeforeTheRestrictionHides", {NeedsKeyAndFails(), Passing()}, nullptr, false},
        VisibilityCase{"SelectedItemWithAFailingRestrictionIsPassedOver", {NeedsKeyAndFails(), Passing()}, "key",
                       true},
        VisibilityCase{"NoEntriesKeepTheState", {}, nullptr, std::nullopt}),
    CaseName<VisibilityCase>);

// ---- move buttons ----

struct ButtonsCase {
  const char* name;
  const char* left;
  const char* right;
  const char* back;
  // Asks for the step-back button in place of the plain back button. It has no effect unless a
  // back room is named.
  bool stepBack;
  bool leftShown, rightShown, backShown, stepBackShown;
};

class MoveButtonsTest : public ::testing::TestWithParam<ButtonsCase> {};

// Only Begin runs, so the buttons have to be right for the start room already, before any move.
TEST_P(MoveButtonsTest, ShowsTheButtonsTheRoomHas) {
  const ButtonsCase& c = GetParam();
  StageFixture stage;
  RoomInfo& room = stage.AddRoom("r01");
  room.leftRoomId = c.left;
  room.rightRoomId = c.right;
  room.backRoomId = c.back;
  room.useMoveStepBack = c.stepBack;
  stage.Begin("r01");
  platform::GameObject& buttons = stage.MoveButtons();
  EXPECT_EQ(buttons.FindChild("Left")->ActiveSelf(), c.leftShown);
  EXPECT_EQ(buttons.FindChild("Right")->ActiveSelf(), c.rightShown);
  EXPECT_EQ(buttons.FindChild("Back")->ActiveSelf(), c.backShown);
  EXPECT_EQ(buttons.FindChild("StepBack")->ActiveSelf(), c.stepBackShown);
}

// The ids a, b and c belong to no room on the stage: a button depends on its id being filled in,
// not on the room existing. With a back room, exactly one of Back and StepBack shows; without one,
// neither does.
INSTANTIATE_TEST_SUITE_P(
    Rooms, MoveButtonsTest,
    ::testing::Values(ButtonsCase{"None", "", "", "", false, false, false, false, false},
                      ButtonsCase{"LeftAndRight", "a", "b", "", false, true, true, false, false},
                      ButtonsCase{"Back", "", "", "c", false, false, false, true, false},
                      ButtonsCase{"StepBack", "", "", "c", true, false, false, false, true},
                      ButtonsCase{"StepBackWithoutBackRoom", "a", "", "", true, true, false, false, false}),
    CaseName<ButtonsCase>);

// No frame is run after the click, so room, save data and camera must all have changed inside the
// handler. The two neighbours lie on opposite sides, which catches left and right being swapped.
TEST(MoveButtonClickTest, LeftAndRightMoveAtOnceAndSaveTheRoom) {
  struct Case {
    bool left;
    const char* expected;
    float x;
  };
  for (const Case& c : {Case{true, "west", -5.0f}, Case{false, "east", 5.0f}}) {
    SCOPED_TRACE(c.expected);
    StageFixture stage;
    SoundProbe sound(stage);
    RoomInfo& hall = stage.AddRoom("hall");
    hall.leftRoomId = "west";
    hall.rightRoomId = "east";
    PlaceRoom(stage.AddRoom("west"), glm::vec3(-5.0f, 0.0f, 0.0f));
    PlaceRoom(stage.AddRoom("east"), glm::vec3(5.0f, 0.0f, 0.0f));
    stage.Begin("hall");
    sound.Clear();
    StageManager& m = stage.Manager();

    if (c.left) {
      m.ButtonClickForMoveToLeftRoom();
    } else {
      m.ButtonClickForMoveToRightRoom();
    }
    EXPECT_EQ(m.GetCurrentRoomId(), c.expected);
    EXPECT_EQ(stage.Saved<std::string>("rooms"), c.expected);
    EXPECT_EQ(CameraPosition(stage).x, c.x);
    EXPECT_THAT(sound.Played(), ElementsAre("walk_footstep1"));
  }
}

// All three buttons lead to existing rooms, so the touch flag is the only thing that can stop
// them. The second argument of AddRoom names the back room.
TEST(MoveButtonClickTest, ButtonsDoNothingWhileTouchIsOff) {
  StageFixture stage;
  RoomInfo& hall = stage.AddRoom("hall", "lobby");
  hall.leftRoomId = "west";
  hall.rightRoomId = "west";
  stage.AddRoom("west");
  stage.AddRoom("lobby");
  stage.Begin("hall");
  StageManager& m = stage.Manager();
  m.SetAvailableTouch(false);
  m.ButtonClickForMoveToLeftRoom();
  m.ButtonClickForMoveToRightRoom();
  m.ButtonClickForMoveToBackRoom();
  EXPECT_EQ(m.GetCurrentRoomId(), "hall");
  EXPECT_FALSE(stage.Saved<std::string>("rooms"));
}

// The button is hidden for such a room, but the handler can still be called. The empty id is
// refused like an unknown one: no last room, no save and no sound.
TEST(MoveButtonClickTest, LeftWithAnEmptyRoomIdFindsNoRoomAndDoesNothing) {
  StageFixture stage;
  SoundProbe sound(stage);
  RoomInfo& hall = stage.AddRoom("hall");
  hall.rightRoomId = "east";
  stage.AddRoom("east");
  stage.Begin("hall");
  sound.Clear();
  StageManager& m = stage.Manager();
  EXPECT_FALSE(stage.MoveButtons().FindChild("Left")->ActiveSelf());

  m.ButtonClickForMoveToLeftRoom();
  EXPECT_EQ(m.GetCurrentRoomId(), "hall");
  EXPECT_EQ(m.GetLastRoomId(), std::nullopt);
  EXPECT_FALSE(stage.Saved<std::string>("rooms"));
  EXPECT_THAT(sound.Played(), IsEmpty());
}

struct BackCase {
  const char* name;
  // The room visited just before the desk. It becomes the last room, which the back move compares
  // with the desk's second back room.
  const char* cameFrom;
  const char* expected;
};

class BackMoveTest : public ::testing::TestWithParam<BackCase> {};

// The desk has two ways back, room and shelf. Shelf is chosen only if the last room was shelf;
// coming from door, which is neither, leads to the ordinary back room.
TEST_P(BackMoveTest, SubBackRoomWinsWhenThePlayerCameFromIt) {
  const BackCase& c = GetParam();
  StageFixture stage;
  RoomInfo& desk = stage.AddRoom("desk", "room");
  desk.subBackRoomId = "shelf";
  desk.moveRoomTypeForStepBack = MoveRoomType::MOVE_WALK;
  for (const char* id : {"room", "shelf", "door"}) stage.AddRoom(id);
  stage.Begin(c.cameFrom);
  StageManager& m = stage.Manager();
  // Enters the desk by a real move, since starting there would leave no last room to compare with.
  ASSERT_TRUE(m.RefreshMainCameraAndRoom("desk", false, MoveRoomType::MOVE_NULL, false, "", false, true));

  m.ButtonClickForMoveToBackRoom();
  EXPECT_EQ(m.GetCurrentRoomId(), c.expected);
  EXPECT_EQ(stage.Saved<std::string>("rooms"), c.expected);
  // The walk takes 0.5 s, so touch is off at 0.25 s and on at 0.75 s. A back move that ignored the
  // room's transition and jumped would fail the first check.
  Advance(stage, 0.25f);
  EXPECT_FALSE(m.IsAvailableTouch()) << "the back move uses the room's transition";
  Advance(stage, 0.5f);
  EXPECT_TRUE(m.IsAvailableTouch());
}

INSTANTIATE_TEST_SUITE_P(Rooms, BackMoveTest,
                         ::testing::Values(BackCase{"FromSubBackRoom", "shelf", "shelf"},
                                           BackCase{"FromElsewhere", "door", "room"},
                                           BackCase{"FromBackRoom", "room", "room"}),
                         CaseName<BackCase>);

// The back move hands the room's own relay settings to the travel. Three rooms lie on one vertical
// line, so y alone shows the progress: 10 at the start, 5 at the relay room, 0 at the end.
TEST(BackMoveClickTest, BackPassesThroughTheRelayRoom) {
  StageFixture stage;
  RoomInfo& top = stage.AddRoom("top", "bottom");
  top.moveRoomTypeForStepBack = MoveRoomType::MOVE_LADDER_SLOW;
  top.useRelayMoveBack = true;
  top.relayMoveBackRoomId = "middle";
  PlaceRoom(top, glm::vec3(0.0f, 10.0f, 0.0f));
  PlaceRoom(stage.AddRoom("middle"), glm::vec3(0.0f, 5.0f, 0.0f));
  PlaceRoom(stage.AddRoom("bottom"), glm::vec3(0.0f, 0.0f, 0.0f));
  stage.Begin("top");
  StageManager& m = stage.Manager();

  m.ButtonClickForMoveToBackRoom();
  EXPECT_EQ(m.GetCurrentRoomId(), "bottom");
  // At 3.375 s the camera is still above the relay room and at 3.625 s below it. The last half
  // second ends at 4.125 s, one frame after both legs of 3.5 s and 0.5 s.
  Advance(stage, 3.5f - kFrame);
  EXPECT_GT(CameraPosition(stage).y, 5.0f) << "the first leg ends at the relay room";
  Advance(stage, 2 * kFrame);
  EXPECT_LT(CameraPosition(stage).y, 5.0f);
  Advance(stage, 0.5f);
  EXPECT_EQ(CameraPosition(stage).y, 0.0f);
  EXPECT_TRUE(m.IsAvailableTouch());
}

// The gimmick is opened in the room that shares its id, and both the open state and the canvas are
// asserted first, so the later checks prove that the back button closed them.
TEST(BackMoveClickTest, BackClosesAnOpenRoomGimmick) {
  StageFixture stage;
  stage.AddRoom("gimmick01", "desk");
  stage.AddRoom("desk");
  GimmickStub& gimmick = stage.AddGimmick("Lock");
  stage.Begin("gimmick01");
  StageManager& m = stage.Manager();
  m.Gimmick(MakeEntry(TouchEventType::GIMMICK, "gimmick01"), &gimmick.GetGameObject(), false);
  ASSERT_TRUE(m.IsGimmickOpen());
  ASSERT_TRUE(stage.GimmickCanvas().IsEnabled());

  m.ButtonClickForMoveToBackRoom();
  EXPECT_FALSE(m.IsGimmickOpen());
  EXPECT_FALSE(stage.GimmickCanvas().IsEnabled());
  EXPECT_EQ(m.GetCurrentRoomId(), "desk");
}

// The message flag and the sound name are independent settings of the room. An empty sound name
// must give silence, and without the flag no message id may become current.
struct RefusalCase {
  const char* name;
  bool useMessage;
  const char* sound;
  const char* expectedMessage;
  std::vector<std::string> expectedSounds;
};

class RefusedBackTest : public ::testing::TestWithParam<RefusalCase> {};

// The same room is tried twice, first locked and then unlocked, which shows that the restriction
// is evaluated at each click and not once on entering the room.
TEST_P(RefusedBackTest, RestrictedBackMoveIsRefusedUntilItsConditionHolds) {
  const RefusalCase& c = GetParam();
  StageFixture stage;
  SoundProbe sound(stage);
  RoomInfo& cell = stage.AddRoom("cell", "hall");
  cell.useMoveRestrictionsForBackRoom = true;
  // One group with a single condition: ke_unlock has to be true before the way back opens.
  cell._andOrLockRestrictEnableList.push_back(AndOrLockRestrictListItem{{AndOrLockRestrictItem{"ke_unlock", true}}});
  cell.useMessageForMoveRestrictions = c.useMessage;
  // Filled in for both rows, so in the second row the flag alone keeps the message away.
  cell.messageIdForMoveRestrictions = "m_locked";
  cell._animationSound = c.sound;
  stage.AddRoom("hall");
  stage.AddMessage("m_locked", {"鍵がかかっている"}, {"It is locked."});
  stage.Begin("cell");
  sound.Clear();
  StageManager& m = stage.Manager();

  m.ButtonClickForMoveToBackRoom();
  EXPECT_EQ(m.GetCurrentRoomId(), "cell");
  EXPECT_FALSE(stage.Saved<std::string>("rooms"));
  EXPECT_EQ(m.CurrentMessageId(), c.expectedMessage);
  EXPECT_EQ(stage.MessageArea().ActiveSelf(), c.useMessage);
  EXPECT_EQ(sound.Played(), c.expectedSounds);

  // Closes the message of the first attempt, so that the second click is decided by the
  // restriction alone.
  m.HideMessage();
  // No refresh follows: recording the key event is enough for the next click to succeed.
  m.AddKeyEventInSaveData("ke_unlock", true, true);
  m.ButtonClickForMoveToBackRoom();
  EXPECT_EQ(m.GetCurrentRoomId(), "hall");
  EXPECT_EQ(stage.Saved<std::string>("rooms"), "hall");
}

INSTANTIATE_TEST_SUITE_P(Rooms, RefusedBackTest,
                         ::testing::Values(RefusalCase{"WithMessageAndSound", true, "door_lock1", "m_locked",
                                                       {"door_lock1"}},
                                           RefusalCase{"WithNeither", false, "", "", {}}),
                         CaseName<RefusalCase>);

// ---- room name ----

struct NameCase {
  const char* name;
  // Tells a missing settings record apart from one that says English; both have to show the
  // English name.
  std::optional<LanguageValue> language;  // none: no settings record
  const char* nameJP;
  const char* nameEN;
  const char* expected;
  bool backgroundShown;
};

class RoomNameTest : public ::testing::TestWithParam<NameCase> {};

// The label is attached by hand, and the stage starts in another room, so the text that is checked
// must come from the move into r01.
TEST_P(RoomNameTest, LabelFollowsTheLanguageAndTheBackgroundNeedsAText) {
  const NameCase& c = GetParam();
  StageFixture stage;
  if (c.language) {
    SaveConfig config;
    config.configLanguage = *c.language;
    SaveConfigRecord(stage.Saves(), config);
  }
  stage.AddRoom("r00");
  RoomInfo& room = stage.AddRoom("r01");
  room.roomNameJP = c.nameJP;
  room.roomNameEN = c.nameEN;
  platform::GameObject& label = stage.Engine().CreateObject("RoomName");
  platform::Text& text = label.AddComponent<platform::Text>();
  platform::Image& background = label.AddChild("Background").AddComponent<platform::Image>();
  stage.Manager()._roomName.Set(&text);
  stage.Manager()._roomNameBackgroundImage.Set(&background);
  stage.Begin("r00");
  // Switched off by hand, so that a background seen later was turned on by the move and not left
  // over from the start.
  background.SetEnabled(false);

  ASSERT_TRUE(stage.Manager().RefreshMainCameraAndRoom("r01", false, MoveRoomType::MOVE_NULL, false, "", false, true));
  EXPECT_EQ(text.text, c.expected);
  EXPECT_TRUE(text.IsEnabled());
  EXPECT_EQ(background.IsEnabled(), c.backgroundShown);

  // Hiding has to work on both components, and also in the row where the background was already
  // off.
  stage.Manager().HideRoomName();
  EXPECT_FALSE(text.IsEnabled());
  EXPECT_FALSE(background.IsEnabled());
}

// In the last row the Japanese name is filled in but not used: an empty name in the chosen
// language gives an empty label, not a fallback to the other language.
INSTANTIATE_TEST_SUITE_P(
    Languages, RoomNameTest,
    ::testing::Values(NameCase{"NoSettingsMeansEnglish", std::nullopt, "書斎", "Study", "Study", true},
                      NameCase{"English", LanguageValue::EN, "書斎", "Study", "Study", true},
                      NameCase{"Japanese", LanguageValue::JP, "書斎", "Study", "書斎", true},
                      NameCase{"EmptyNameHidesTheBackground", LanguageValue::EN, "書斎", "", "", false}),
    CaseName<NameCase>);

// The popup opens in the middle of the walk. Arrival then has to update the text and give touch
// back while leaving label and room view hidden, so the completion cannot simply show everything
// again.
TEST(RoomNameTravelTest, TravelHidesTheNameAndAnOpenPopupKeepsTheRoomViewHidden) {
  StageFixture stage;
  stage.AddRoom("r01").roomNameEN = "Hall";
  stage.AddRoom("r02").roomNameEN = "Study";
  stage.AddItemModel("key", {"keya"});
  platform::Text& text = stage.Engine().CreateObject("RoomName").AddComponent<platform::Text>();
  stage.Manager()._roomName.Set(&text);
  stage.Begin("r01");
  StageManager& m = stage.Manager();

  ASSERT_TRUE(m.RefreshMainCameraAndRoom("r02", false, MoveRoomType::MOVE_WALK, false, "", false, true));
  Advance(stage, kFrame);
  EXPECT_FALSE(text.IsEnabled());
  EXPECT_EQ(text.text, "Hall") << "the name changes at the end of the travel";
  m.ShowItemCamera("key");
  // 0.625 s since the start, one frame after the end of the walk.
  Advance(stage, 0.5f);
  EXPECT_EQ(text.text, "Study");
  EXPECT_FALSE(text.IsEnabled());
  EXPECT_FALSE(RoomViewShown(stage));
  EXPECT_TRUE(m.IsAvailableTouch());
}

// ---- the room list ----

TEST(RoomListTest, BuiltFromTheRoomObjectsSortedByName) {
  // The rooms are added as r03, r01, r02, so neither the list nor the hierarchy can come out right
  // by insertion order alone.
  StageFixture stage;
  PlaceRoom(stage.AddRoom("r03"), glm::vec3(3.0f, 0.0f, 0.0f), glm::vec3(0.0f, 30.0f, 0.0f), 30.0f);
  RoomInfo& r01 = stage.AddRoom("r01");
  PlaceRoom(r01, glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(10.0f, 0.0f, 0.0f), 10.0f);
  PlaceRoom(stage.AddRoom("r02"), glm::vec3(2.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 20.0f), 20.0f);
  platform::GameObject& cameras = *r01.GetGameObject().Parent();
  cameras.AddChild("Notes");  // not a room: it ends up before the rooms
  // No start room is needed: the list is built from the objects under the cameras' parent.
  stage.Begin("");

  const std::vector<Room>& rooms = stage.Manager().GetRoomList();
  ASSERT_EQ(rooms.size(), 3u);
  EXPECT_EQ(cameras.Children()[0]->Name(), "Notes");
  const char* ids[] = {"r01", "r02", "r03"};
  // Positions and far distances were chosen to follow the index: entry 0 is r01 with x 1 and far
  // 10, entry 2 is r03 with x 3 and far 30. The children are shifted by one because Notes comes
  // first.
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    EXPECT_EQ(rooms[i].roomId, ids[i]);
    EXPECT_EQ(rooms[i].roomPosition, glm::vec3(static_cast<float>(i + 1), 0.0f, 0.0f));
    EXPECT_EQ(rooms[i].roomCameraFar, 10.0f * static_cast<float>(i + 1));
    EXPECT_EQ(cameras.Children()[i + 1]->Name(), ids[i]) << "the hierarchy is sorted too";
  }
  EXPECT_EQ(rooms[0].roomInfo.Get(), &r01);
  EXPECT_EQ(rooms[1].roomRotation, glm::vec3(0.0f, 0.0f, 20.0f));
  // Compared by address: the result points into the manager's own list and is not a copy. An id
  // without a room, including the empty one, gives null.
  EXPECT_EQ(stage.Manager().FindRoom("r02"), &rooms[1]);
  EXPECT_EQ(stage.Manager().FindRoom("r04"), nullptr);
  EXPECT_EQ(stage.Manager().FindRoom(""), nullptr);
}

// ---- waypoint markers ----

TEST(MoveGuideTest, SwitchTurnsEveryMarkerOffAndOnAndSavesTheSetting) {
  // Two images are there to stay untouched: one with another name, and one with the right name but
  // a level too deep.
  StageFixture stage;
  SoundProbe sound(stage);
  stage.AddRoom("r01");
  stage.AddRoom("r02");
  std::vector<platform::Image*> markers;
  for (const char* room : {"r01", "r02"}) {
    markers.push_back(&stage.RoomGroup(room).AddChild("GuideImage").AddComponent<platform::Image>());
  }
  platform::Image& other = stage.RoomGroup("r01").AddChild("Poster").AddComponent<platform::Image>();
  platform::Image& deep =
      stage.RoomGroup("r02").AddChild("Shelf").AddChild("GuideImage").AddComponent<platform::Image>();
  stage.Begin("r01");
  sound.Clear();
  StageManager& m = stage.Manager();

  // The settings record written by the sound probe has the guide off, so the first click turns it
  // on and the second off. Each click has to save, switch the markers and play its sound.
  m.ButtonClickForMoveGuide();
  ASSERT_TRUE(LoadConfig(stage.Saves()));
  EXPECT_TRUE(LoadConfig(stage.Saves())->configMoveGuide);
  for (platform::Image* marker : markers) EXPECT_TRUE(marker->IsEnabled());

  m.ButtonClickForMoveGuide();
  EXPECT_FALSE(LoadConfig(stage.Saves())->configMoveGuide);
  for (platform::Image* marker : markers) EXPECT_FALSE(marker->IsEnabled());
  EXPECT_TRUE(other.IsEnabled()) << "only the markers switch";
  EXPECT_TRUE(deep.IsEnabled()) << "markers are direct children of a room group";
  EXPECT_THAT(sound.Played(), ElementsAre("button_switch12", "button_switch12"));

  // Sets the markers to a given state instead of flipping the stored one.
  m.ChangeMoveGuide(true);
  for (platform::Image* marker : markers) EXPECT_TRUE(marker->IsEnabled());
}

// The refresh is called by hand after Begin, so what is checked is the step that applies the
// stored setting to the markers. With no record there is nothing to apply, and the marker stays
// enabled.
TEST(MoveGuideTest, GameStartHidesTheMarkersWhenTheSettingIsOff) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    StageFixture stage;
    SaveConfig config;
    config.configMoveGuide = on;
    SaveConfigRecord(stage.Saves(), config);
    stage.AddRoom("r01");
    platform::Image& marker = stage.RoomGroup("r01").AddChild("GuideImage").AddComponent<platform::Image>();
    stage.Begin("r01");
    stage.Manager().RefreshMoveGuideImage();
    EXPECT_EQ(marker.IsEnabled(), on);
  }
  StageFixture noSettings;
  noSettings.AddRoom("r01");
  platform::Image& marker = noSettings.RoomGroup("r01").AddChild("GuideImage").AddComponent<platform::Image>();
  noSettings.Begin("r01");
  noSettings.Manager().RefreshMoveGuideImage();
  EXPECT_TRUE(marker.IsEnabled()) << "without a settings record nothing changes";
}

// ---- mark grid ----

TEST(MarkPositionTest, SixtyThreePointsRowByRowFromTheTopLeft) {
  // Nine rows of seven points, 52 apart vertically and 48 horizontally, centred on the origin:
  // index 31, row 4 and column 3, is (0, 0). No room is needed for it.
  StageFixture stage;
  stage.Begin("");
  StageManager& m = stage.Manager();
  m.InitMarkPositionListForHint();
  m.InitMarkPositionListForHint();  // rebuilt, not appended

  const float ys[] = {208, 156, 104, 52, 0, -52, -104, -156, -208};
  const float xs[] = {-144, -96, -48, 0, 48, 96, 144};
  const std::vector<glm::vec2>& points = m.GetMarkPositionList();
  ASSERT_EQ(points.size(), 63u);
  std::size_t i = 0;
  // The row is the outer loop, since the order is part of the result: index 0 is (-144, 208),
  // index 6 is (144, 208), and index 7 starts the next row at (-144, 156).
  for (const float y : ys) {
    for (const float x : xs) {
      EXPECT_EQ(points[i], glm::vec2(x, y)) << "point " << i;
      ++i;
    }
  }
}

}  // namespace
}  // namespace kestrova::test
