// Engine::NeedsFrameTime tells the window when it may leave frames out: only
// when nothing that runs depends on time passing. These tests set up each
// kind of thing that does (and that does not), and check that a still game
// stepped in one long step ends where the same time in frames leaves it.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/task.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "platform/ui_layout.h"

namespace kestrova::platform {
namespace {

using test::EngineHarness;

constexpr float kFrame = 1.0f / 60.0f;

// An Update that only follows state, as a layout's does.
class StateFollower : public Component {
  KESTROVA_COMPONENT_NO_FIELDS("StateFollower")
 public:
  int updates = 0;

 protected:
  void Update() override { ++updates; }
  bool NeedsFrameTime() const override { return false; }
};

Task WaitHalfASecond() { co_await WaitForSeconds{0.5f}; }

// What the engine names as the need: the component's type, the reason, or
// "" when nothing needs time.
std::string Need(const Engine& engine) {
  const Engine::FrameTimeNeed need = engine.NeedsFrameTime();
  if (need.component != nullptr) return std::string(need.component->TypeName());
  return need.reason != nullptr ? need.reason : "";
}

TEST(FrameTimeNeed, NamesWhatDependsOnTimeAndNothingOnAStillGame) {
  struct Case {
    const char* name;
    std::function<void(EngineHarness&)> setup;  // after a first frame, outside any frame
    std::string need;       // right after the set-up
    std::string needAfter;  // one frame later
  };
  const auto withSound = [](EngineHarness& h, bool loop, bool oneShot, bool pause) {
    auto backend = std::make_unique<NullAudioBackend>();
    backend->SetDefaultClipLength(1.0f);
    h.engine.SetAudioBackend(std::move(backend));
    auto& source = h.engine.CreateObject("Speaker").AddComponent<AudioSource>();
    source.SetClip("music");
    source.SetLoop(loop);
    if (oneShot) {
      source.PlayOneShot("door");
    } else {
      source.Play();
    }
    if (pause) source.Pause();
  };
  // Whatever was just made must first start: a need until its first frame.
  const Case cases[] = {
      {"an empty engine", [](EngineHarness&) {}, "", ""},
      {"a component whose Update follows state only",
       [](EngineHarness& h) { h.engine.CreateObject("a").AddComponent<StateFollower>(); }, "StateFollower", ""},
      {"a layout group",
       [](EngineHarness& h) {
         GameObject& row = h.engine.CreateObject("Row");
         row.AddComponent<RectTransform>();
         row.AddComponent<HorizontalLayoutGroup>();
       },
       "RectTransform", ""},  // the first of the two made
      {"a component with an Update that may use time",
       [](EngineHarness& h) { h.engine.CreateObject("a").AddComponent<test::Probe>(h.log, "a"); }, "Probe", "Probe"},
      {"a timed task",
       [](EngineHarness& h) { h.engine.CreateObject("a").AddComponent<StateFollower>().StartTask(WaitHalfASecond()); },
       "StateFollower", "StateFollower"},
      {"a tween", [](EngineHarness& h) { h.engine.Tweens().DelayedCall(1.0f, [] {}); }, "tweens", "tweens"},
      {"queued input",
       [](EngineHarness& h) { h.engine.Input().Push(PointerEvent{PointerEventType::Down, {10.0f, 10.0f}}); }, "input",
       ""},
      {"a scene load on its way", [](EngineHarness& h) { h.engine.LoadSceneAsync("missing"); }, "a scene load", ""},
      {"a focus report", [](EngineHarness& h) { h.engine.PushApplicationFocus(false); }, "a focus report", ""},
      {"a sound that ends", [&](EngineHarness& h) { withSound(h, false, false, false); }, "AudioSource",
       "AudioSource"},
      {"a one-shot", [&](EngineHarness& h) { withSound(h, true, true, false); }, "AudioSource", "AudioSource"},
      {"a looping sound", [&](EngineHarness& h) { withSound(h, true, false, false); }, "AudioSource", ""},
      {"a paused sound", [&](EngineHarness& h) { withSound(h, false, false, true); }, "AudioSource", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness h;
    h.engine.Step(kFrame);
    c.setup(h);
    EXPECT_EQ(Need(h.engine), c.need);
    h.engine.Step(kFrame);
    EXPECT_EQ(Need(h.engine), c.needAfter);
  }
}

// A still game's frames, stepped in one: a looping sound keeps its clock
// where a frame at a time would have it, and a component that follows state
// sees the same time totals.
TEST(FrameTimeNeed, OneLongStepOfAStillGameEndsWhereItsFramesWould) {
  const auto make = [](EngineHarness& h) {
    auto backend = std::make_unique<NullAudioBackend>();
    backend->SetDefaultClipLength(1.0f);
    h.engine.SetAudioBackend(std::move(backend));
    auto& source = h.engine.CreateObject("Speaker").AddComponent<AudioSource>();
    source.SetClip("music");
    source.SetLoop(true);
    source.Play();
    h.engine.Step(kFrame);
    h.engine.Step(kFrame);
    return &source;
  };
  EngineHarness framed;
  EngineHarness stepped;
  AudioSource* a = make(framed);
  AudioSource* b = make(stepped);
  ASSERT_FALSE(stepped.engine.NeedsFrameTime());
  for (int i = 0; i < 150; ++i) framed.engine.Step(kFrame);  // 2.5 s
  stepped.engine.Step(150 * kFrame);
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_TRUE(b->IsPlaying());
  EXPECT_NEAR(a->PlaybackTime(), b->PlaybackTime(), 1e-3f);
  EXPECT_NEAR(framed.engine.Time().unscaledTime, stepped.engine.Time().unscaledTime, 1e-4);
  EXPECT_EQ(framed.engine.WallClock(), stepped.engine.WallClock());
}

}  // namespace
}  // namespace kestrova::platform
