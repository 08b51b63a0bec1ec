/*
 * Checks a room's animation and sound player and a flickering light by building small scenes in a
 * test engine and stepping it. MakeFan wires a room and activates it; a test then plays or stops
 * the player, steps frames and reads the fan's angle, the signs, the lamp and the recorded audio
 * events. Sound is traced from the clip's event to an output named "Ambience", so tests that
 * listen for it add that output as well. The flicker test builds its own object and uses none of
 * the room.
 */
#include "presentation/room_animation_and_sound_player.h"

#include <algorithm>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/scene3d.h"
#include "presentation/animator_fixture.h"

namespace kestrova {
namespace {

using test::ExpectNear;

const glm::vec4 kGlow{1.0f, 0.5f, 0.0f, 1.0f};
const glm::vec3 kFanTurned{0.0f, 0.0f, 90.0f};

// A room fan: its controller rests in "Idle" (fan at 0°) and "Spin" turns it
// and starts the hum through the clip's "PlaySound" event. A lamp mesh glows
// while it plays; a lit sign replaces a dark one.
class RoomAmbienceTest : public test::AnimatorTest {
 protected:
  // The room stays inactive until its fields are set, because the player's start-up runs on
  // activation and already needs the controller, signs and lamp. Each call points the fixture's
  // pointers at the newest room.
  RoomAnimationAndSoundPlayer& MakeFan(const char* clipName = "Spin", const char* sound = "hum") {
    platform::GameObject& room = engine.CreateObject("Room");
    room.SetActive(false);
    fan = &room.AddChild("Fan");
    lamp = &room.AddChild("Lamp").AddComponent<platform::MeshRenderer>();
    litSign = &room.AddChild("LitSign");
    darkSign = &room.AddChild("DarkSign");
    controller = &room.AddComponent<platform::Animator>();
    platform::AnimatorState idle;
    idle.name = "Idle";
    idle.clip.length = 0.0f;
    idle.clip.tracks.push_back(
        platform::AnimationTrack{"Fan", "localEulerAngles", {platform::AnimationKey{0.0f, glm::vec3(0.0f)}}});
    platform::AnimatorState spin;
    spin.name = "Spin";
    spin.clip.length = 1.0f;
    spin.clip.loop = true;
    spin.clip.tracks.push_back(platform::AnimationTrack{
        "Fan", "localEulerAngles", {platform::AnimationKey{0.0f, glm::vec3(0.0f)}, {0.5f, kFanTurned}}});
    // The event lies early in the one-second loop, so the eight steps the sound tests take pass it
    // once and give one hum.
    spin.clip.events.push_back(platform::AnimationEvent{0.125f, "PlaySound", ""});
    controller->states = {idle, spin};
    RoomAnimationAndSoundPlayer& player = room.AddComponent<RoomAnimationAndSoundPlayer>();
    player._animator.Set(controller);
    player._clipName = clipName;
    player._animationSound = sound;
    player._useSwitchObject = true;
    player._objectToShow.Set(litSign);
    player._objectToHide.Set(darkSign);
    player._useMeshEmissionColor = true;
    player._mesh.Set(lamp);
    player._defaultMeshEmissionColor = kGlow;
    room.SetActive(true);
    return player;
  }

  // The sound manager's ambience output, on its own object so that its
  // sounds can be told from the effects.
  void AddAmbienceOutput() {
    // The manager must know "hum", the default sound in MakeFan, since it plays nothing for a name
    // it has no entry for.
    SoundManager& manager = AddSoundManager({"hum"});
    auto& ambience = manager.GetGameObject().AddChild("Ambience").AddComponent<platform::AudioSource>();
    manager.environmentSeAudioSource.Set(&ambience);
  }

  std::vector<platform::AudioEvent> AmbienceEvents(platform::AudioEventKind kind) {
    std::vector<platform::AudioEvent> out;
    auto* backend = dynamic_cast<platform::NullAudioBackend*>(&engine.Audio());
    if (backend == nullptr) return out;
    // Sources are matched by part of their name, so the parent object's name does not matter. With
    // a back end of another type the list is empty.
    for (const platform::AudioEvent& e : backend->EventsOf(kind)) {
      if (e.source.find("Ambience") != std::string::npos) out.push_back(e);
    }
    return out;
  }

  // Needs MakeFan first. The glow's colour is left out because stopping switches off only the
  // emission flag.
  void ExpectStopped() {
    EXPECT_FALSE(controller->IsEnabled());
    EXPECT_FALSE(litSign->ActiveSelf());
    EXPECT_TRUE(darkSign->ActiveSelf());
    EXPECT_FALSE(lamp->material.emissionEnabled);
  }

  platform::GameObject* fan = nullptr;
  platform::GameObject* litSign = nullptr;
  platform::GameObject* darkSign = nullptr;
  platform::MeshRenderer* lamp = nullptr;
  platform::Animator* controller = nullptr;
};

TEST_F(RoomAmbienceTest, StopsWhenCreatedSoARoomStartsQuiet) {
  MakeFan();
  // No step has run yet, so the stop must come from activation itself.
  ExpectStopped();
  Step(20);
  ExpectNear(fan->GetTransform().LocalEulerAngles(), glm::vec3(0.0f), "the fan did not move");
}

TEST_F(RoomAmbienceTest, PlayStartsTheClipSwapsObjectsLightsTheGlowAndTheClipStartsTheSound) {
  AddAmbienceOutput();
  RoomAnimationAndSoundPlayer& player = MakeFan();
  player.PlayAnimation();
  EXPECT_TRUE(controller->IsEnabled());
  EXPECT_TRUE(litSign->ActiveSelf());
  EXPECT_FALSE(darkSign->ActiveSelf());
  EXPECT_TRUE(lamp->material.emissionEnabled);
  EXPECT_EQ(lamp->material.emissionColor, kGlow);
  Step(8);
  EXPECT_EQ(controller->CurrentStateName(), "Spin");
  ExpectNear(fan->GetTransform().LocalEulerAngles(), kFanTurned, "the fan turned");
  const auto hums = AmbienceEvents(platform::AudioEventKind::OneShot);
  ASSERT_EQ(hums.size(), 1u) << "the clip's event played the ambience on its own output";
  EXPECT_EQ(hums[0].clip, "hum");
}

TEST_F(RoomAmbienceTest, PlayingAgainDoesNotRestartTheClip) {
  RoomAnimationAndSoundPlayer& player = MakeFan();
  player.PlayAnimation();
  Step(6);
  // A restart would leave one step of progress at the next check, less than the six already made.
  const float before = controller->NormalizedTime();
  player.PlayAnimation();
  Step();
  EXPECT_GT(controller->NormalizedTime(), before);
}

TEST_F(RoomAmbienceTest, StopRestoresTheDefaultPoseObjectsGlowAndSilence) {
  AddAmbienceOutput();
  RoomAnimationAndSoundPlayer& player = MakeFan();
  player.PlayAnimation();
  Step(8);
  player.StopAnimation();
  ExpectStopped();
  EXPECT_EQ(lamp->material.emissionColor, kGlow);
  // Checked before any step: the controller is now disabled, so StopAnimation itself must have put
  // the fan back at 0°.
  ExpectNear(fan->GetTransform().LocalEulerAngles(), glm::vec3(0.0f), "back at the default pose");
  EXPECT_EQ(AmbienceEvents(platform::AudioEventKind::Stop).size(), 1u) << "the ambience stopped";
  Step(10);
  ExpectNear(fan->GetTransform().LocalEulerAngles(), glm::vec3(0.0f), "and stays there");
}

TEST_F(RoomAmbienceTest, NothingPlaysWithoutAClipNameOrController) {
  struct Case {
    const char* name;
    const char* clip;
    bool dropController;
  };
  const Case cases[] = {{"no clip name", "", false}, {"no controller", "Spin", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoomAnimationAndSoundPlayer& player = MakeFan(c.clip);
    // The reference is cleared after start-up has disabled the controller, so ExpectStopped can
    // still check it through the fixture's own pointer.
    if (c.dropController) player._animator.Set(nullptr);
    player.PlayAnimation();
    ExpectStopped();
    player.StopAnimation();  // harmless
    player.GetGameObject().Destroy();
    // Destruction waits for the frame, so this step removes the old room before the next case
    // builds another one.
    Step();
  }
}

TEST_F(RoomAmbienceTest, SilentPlayerPlaysAndStopsNoSound) {
  AddAmbienceOutput();
  // The output is present and the clip still passes its event, so the empty lists show that the
  // missing sound name keeps it silent.
  RoomAnimationAndSoundPlayer& player = MakeFan("Spin", "");
  player.PlayAnimation();
  Step(8);
  player.StopAnimation();
  EXPECT_TRUE(AmbienceEvents(platform::AudioEventKind::OneShot).empty());
  EXPECT_TRUE(AmbienceEvents(platform::AudioEventKind::Stop).empty());
}

// ---- light flicker ----

TEST_F(RoomAmbienceTest, FlickerKeepsTheLightBetweenBaseMinusFlickerAndBase) {
  platform::GameObject& candle = engine.CreateObject("Candle");
  candle.SetActive(false);
  auto& light = candle.AddComponent<platform::Light>();
  // Set before activation, when the flicker takes the light's level as its base. With base 2.0 and
  // the default flicker of 0.5 the light must stay between 1.5 and 2.0.
  light.intensity = 2.0f;
  LightFlicker& flicker = candle.AddComponent<LightFlicker>();
  candle.SetActive(true);
  EXPECT_EQ(flicker.lightComp.Get(), &light);
  EXPECT_EQ(flicker.baseIntensity, 2.0f);
  EXPECT_EQ(flicker.flickerIntensity, 0.5f);
  std::vector<float> seen;
  for (int i = 0; i < 60; ++i) {
    Step();
    EXPECT_GE(light.intensity, 1.5f - 1e-6f);
    EXPECT_LE(light.intensity, 2.0f + 1e-6f);
    seen.push_back(light.intensity);
  }
  EXPECT_NE(*std::min_element(seen.begin(), seen.end()), *std::max_element(seen.begin(), seen.end()))
      << "the light varies";

  flicker.flicker = false;
  // The flicker left the light at some level in its range, so a known one is set. The exact
  // comparison holds only if nothing writes the light in the ten steps.
  light.intensity = 2.0f;
  Step(10);
  EXPECT_EQ(light.intensity, 2.0f) << "switched off, the light keeps its level";
}

}  // namespace
}  // namespace kestrova
