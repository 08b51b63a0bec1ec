/*
 * Drives an audio source through engine frames and reads the result from a back end that records
 * events instead of making sound. Calls on the source start, stop or change voices at once, while
 * each frame moves the playback time forward and ends what has run out. The tests compare the
 * source's own state with the recorded events and the voices still alive. The engine owns the back
 * end and the tests keep a plain pointer to it, which holds only until the back end is replaced.
 */
#include "platform/audio.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/engine.h"
#include "support/test_support.h"

namespace kestrova::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::EngineHarness;

// Frames of a quarter second: a 1 s clip ends in exactly four of them.
constexpr float kFrame = 0.25f;

// Drops everything but the kind, so a test can compare the order of events without spelling out
// their other fields.
std::vector<AudioEventKind> Kinds(const std::vector<AudioEvent>& events) {
  std::vector<AudioEventKind> kinds;
  for (const auto& e : events) kinds.push_back(e.kind);
  return kinds;
}

class AudioSourceTest : public ::testing::Test {
 protected:
  // The plain pointer has to be taken before the move, which hands the back end to the engine and
  // leaves the local empty. The source sits on a child object, so events name it by its path,
  // "Room/Speaker".
  AudioSourceTest() {
    auto backend = std::make_unique<NullAudioBackend>();
    audio = backend.get();
    h.engine.SetAudioBackend(std::move(backend));
    source = &h.engine.CreateObject("Room").AddChild("Speaker").AddComponent<AudioSource>();
  }

  // A quarter is exact in binary, so repeated frames add up without rounding and a clip ends in
  // exactly the expected frame.
  void Frames(int count, float seconds = kFrame) {
    for (int i = 0; i < count; ++i) h.engine.Step(seconds);
  }

  EngineHarness h;
  NullAudioBackend* audio = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, APlayedClipRunsToItsEndAndStops) {
  // No length is set for "door", so the back end's default of one second applies, as it does to
  // most clips here.
  source->SetClip("door");
  source->SetVolume(0.6f);
  source->SetPitch(1.0f);
  source->Play();
  ASSERT_EQ(audio->Events().size(), 1u);
  const AudioEvent& play = audio->Events().front();
  EXPECT_EQ(play.kind, AudioEventKind::Play);
  EXPECT_EQ(play.source, "Room/Speaker");
  EXPECT_EQ(play.clip, "door");
  EXPECT_FLOAT_EQ(play.level, 0.6f);
  EXPECT_FALSE(play.loop);
  EXPECT_FLOAT_EQ(play.pitch, 1.0f);
  EXPECT_EQ(play.frame, 0);
  EXPECT_TRUE(source->IsPlaying());

  Frames(3);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->PlaybackTime(), 0.75f);
  EXPECT_EQ(audio->Last(AudioEventKind::Stop), nullptr);

  // The fourth frame brings the time to 4 x 0.25 = 1.0, the clip's length. Reaching the end counts
  // as finished, and the time goes back to 0.
  Frames(1);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->PlaybackTime(), 0.0f);
  const AudioEvent* stop = audio->Last(AudioEventKind::Stop, "Room/Speaker");
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->frame, 4);
  EXPECT_EQ(stop->clip, "door");
  EXPECT_EQ(audio->LiveVoiceCount(), 0u);
}

TEST_F(AudioSourceTest, ALoopWrapsAroundAndKeepsPlaying) {
  audio->SetClipLength("rain", 1.0f);
  source->SetClip("rain");
  source->SetLoop(true);
  source->Play();
  // 6 x 0.25 = 1.5 s, which wraps at 1.0 to 0.5. The wrap adds no event: the one Play is still the
  // only entry.
  Frames(6);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->PlaybackTime(), 0.5f);
  EXPECT_THAT(Kinds(audio->Events()), ElementsAre(AudioEventKind::Play));
  EXPECT_TRUE(audio->Events().front().loop);
}

TEST_F(AudioSourceTest, TheTimelineFollowsUnscaledTimeAndPitch) {
  audio->SetClipLength("chime", 2.0f);
  source->SetClip("chime");
  h.engine.SetTimeScale(0.0f);  // a paused game still hears its sounds
  source->Play();
  Frames(2);
  EXPECT_FLOAT_EQ(source->PlaybackTime(), 0.5f);

  // Changes the running voice without restarting it. From here each frame counts double: 0.5 + 2 x
  // 0.25 x 2 = 1.5.
  source->SetPitch(2.0f);
  const AudioEvent* pitch = audio->Last(AudioEventKind::Pitch);
  ASSERT_NE(pitch, nullptr);
  EXPECT_FLOAT_EQ(pitch->pitch, 2.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(source->PlaybackTime(), 1.5f);
  Frames(1);
  EXPECT_FALSE(source->IsPlaying());  // 1.5 + 0.5 reached the end
}

TEST_F(AudioSourceTest, PlayStartsAgainFromTheBeginning) {
  source->SetClip("door");
  source->Play();
  Frames(2);
  // Leaves only what the second Play causes: the old voice is stopped before the new one starts.
  audio->ClearEvents();
  source->Play();
  EXPECT_THAT(Kinds(audio->Events()), ElementsAre(AudioEventKind::Stop, AudioEventKind::Play));
  EXPECT_FLOAT_EQ(source->PlaybackTime(), 0.0f);
  // The restart puts this at 0.75 s. Had the first play's 0.5 s been kept, it would be at 1.25 and
  // over.
  Frames(3);
  EXPECT_TRUE(source->IsPlaying());  // the second play has its own full second
}

TEST_F(AudioSourceTest, OneShotsOverlapAndFollowTheSourceVolume) {
  source->SetVolume(0.8f);
  source->PlayOneShot("knock");
  Frames(1);
  source->PlayOneShot("bell", 0.5f);
  const auto shots = audio->EventsOf(AudioEventKind::OneShot, "Room/Speaker");
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_FLOAT_EQ(shots[0].level, 0.8f);
  // The level is the source volume times the one-shot's own scale, 0.8 x 0.5 = 0.4. After the
  // change to 0.5 below, the same scale gives 0.25.
  EXPECT_FLOAT_EQ(shots[1].level, 0.4f);
  EXPECT_EQ(source->OneShotCount(), 2u);
  EXPECT_FALSE(source->IsPlaying());  // one-shots are not the main sound

  // A later volume change reaches the one-shots still playing.
  source->SetVolume(0.5f);
  EXPECT_FLOAT_EQ(audio->VoiceLevel(shots[0].voice).value_or(-1.0f), 0.5f);
  EXPECT_FLOAT_EQ(audio->VoiceLevel(shots[1].voice).value_or(-1.0f), 0.25f);

  // "knock" started a frame before "bell", so these three frames complete its four, and "bell"
  // needs one more.
  Frames(3);  // "knock" has played its second
  EXPECT_EQ(source->OneShotCount(), 1u);
  EXPECT_FALSE(audio->VoiceLevel(shots[0].voice).has_value());
  Frames(1);
  EXPECT_EQ(source->OneShotCount(), 0u);
  EXPECT_EQ(audio->LiveVoiceCount(), 0u);
}

TEST_F(AudioSourceTest, StopEndsTheMainSoundAndEveryOneShot) {
  source->SetClip("music");
  source->SetLoop(true);
  source->Play();
  source->PlayOneShot("a");
  source->PlayOneShot("b");
  // One looping main voice and two one-shots. Each must get its own Stop event below.
  EXPECT_EQ(audio->LiveVoiceCount(), 3u);
  source->Stop();
  EXPECT_EQ(audio->EventsOf(AudioEventKind::Stop).size(), 3u);
  EXPECT_EQ(audio->LiveVoiceCount(), 0u);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->OneShotCount(), 0u);
}

TEST_F(AudioSourceTest, PauseHoldsTheTimelineUntilUnPause) {
  source->SetClip("door");
  source->Play();
  source->PlayOneShot("knock");
  Frames(1);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(source->IsPaused());
  EXPECT_EQ(audio->EventsOf(AudioEventKind::Pause).size(), 2u);
  // Eight frames are 2 s, twice the clip's length, so both sounds would have ended if the pause
  // had not held them.
  Frames(8);
  EXPECT_FLOAT_EQ(source->PlaybackTime(), 0.25f);
  EXPECT_EQ(source->OneShotCount(), 1u);

  source->UnPause();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(audio->EventsOf(AudioEventKind::Resume).size(), 2u);
  // Continues from the held 0.25, so one more frame gives 0.5.
  Frames(1);
  EXPECT_FLOAT_EQ(source->PlaybackTime(), 0.5f);
}

TEST_F(AudioSourceTest, VolumeIsClampedAndMuteSilencesWithoutLosingIt) {
  const struct {
    float asked;
    float kept;
  } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}};
  // The order of the cases matters: the last one leaves the volume at 0.3, which the mute checks
  // below rely on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    source->SetVolume(c.asked);
    EXPECT_FLOAT_EQ(source->Volume(), c.kept);
  }

  source->SetClip("music");
  source->Play();
  const auto voice = audio->Events().back().voice;
  source->SetMute(true);
  // Muting sends level 0 to the voice while the source keeps its volume. The fallback of -1 makes
  // a voice that has ended fail the check instead of passing as silent.
  EXPECT_FLOAT_EQ(audio->VoiceLevel(voice).value_or(-1.0f), 0.0f);
  EXPECT_FLOAT_EQ(source->Volume(), 0.3f);
  source->SetMute(false);
  EXPECT_FLOAT_EQ(audio->VoiceLevel(voice).value_or(-1.0f), 0.3f);
}

TEST_F(AudioSourceTest, ChangingTheLoopFlagWhilePlayingKeepsThePosition) {
  source->SetClip("door");
  source->Play();
  Frames(2);
  audio->ClearEvents();
  // The voice is replaced by a new one with the new flag, which starts at the old position, 0.5,
  // so the listener's place in the clip is kept.
  source->SetLoop(true);
  ASSERT_THAT(Kinds(audio->Events()), ElementsAre(AudioEventKind::Stop, AudioEventKind::Play));
  EXPECT_TRUE(audio->Events().back().loop);
  EXPECT_FLOAT_EQ(audio->Events().back().offset, 0.5f);
  // Another full second: 0.5 + 1.0 = 1.5 wraps back to 0.5. Without the loop the clip would have
  // ended after two of these frames.
  Frames(4);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->PlaybackTime(), 0.5f);
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClipOrWhenTheSourceIsOff) {
  source->Play();  // no clip
  source->PlayOneShot("");
  // A length of 0 stands for an unknown clip, and Play must then start no voice at all.
  audio->SetClipLength("missing", 0.0f);  // a clip the back end does not know
  source->SetClip("missing");
  source->Play();
  EXPECT_THAT(audio->Events(), IsEmpty());
  EXPECT_FALSE(source->IsPlaying());

  source->SetClip("door");
  source->SetEnabled(false);
  source->Play();
  source->PlayOneShot("knock");
  EXPECT_THAT(audio->Events(), IsEmpty());
}

TEST_F(AudioSourceTest, TurningTheObjectOffStopsItsSounds) {
  source->SetClip("music");
  source->SetLoop(true);
  source->Play();
  source->PlayOneShot("knock");
  // Switches off the parent, not the source's own object, so the sounds have to stop for an
  // inherited state too.
  h.engine.Find("Room")->SetActive(false);
  EXPECT_EQ(audio->LiveVoiceCount(), 0u);
  EXPECT_FALSE(source->IsPlaying());

  // Destroying a playing source also ends its voices.
  h.engine.Find("Room")->SetActive(true);
  source->Play();
  h.engine.Find("Room")->Destroy();
  // Carries out the pending destruction, so the voices are counted once the source is really gone.
  h.engine.FlushDestroyed();
  EXPECT_EQ(audio->LiveVoiceCount(), 0u);
}

TEST_F(AudioSourceTest, ASourceFromASceneFilePlaysOnAwakeWithClampedFields) {
  const std::string scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Radio", "components": [
      {"type": "AudioSource", "clip": "song", "volume": 2.5, "loop": true, "pitch": 1.5, "playOnAwake": true}]}]})";
  // No frame is run after this, so the source must already be playing when the load returns. The
  // file's volume of 2.5 is clamped to 1.
  ASSERT_TRUE(h.engine.LoadSceneFromText("Radio", scene, "radio.scene.json"));
  auto* radio = h.engine.Find("Radio")->GetComponent<AudioSource>();
  ASSERT_NE(radio, nullptr);
  EXPECT_FLOAT_EQ(radio->Volume(), 1.0f);
  EXPECT_TRUE(radio->IsPlaying());
  const AudioEvent* play = audio->Last(AudioEventKind::Play, "Radio");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->clip, "song");
  EXPECT_TRUE(play->loop);
  EXPECT_FLOAT_EQ(play->pitch, 1.5f);
  EXPECT_FLOAT_EQ(play->level, 1.0f);
}

TEST_F(AudioSourceTest, ReplacingTheBackEndSilencesWhatPlayedOnTheOldOne) {
  source->SetClip("music");
  source->SetLoop(true);
  source->Play();
  auto next = std::make_unique<NullAudioBackend>();
  NullAudioBackend* fresh = next.get();
  // From here on only the new pointer may be used, as the fixture's one refers to the old back
  // end. The loop is not carried over: the new back end stays empty until Play is called again.
  h.engine.SetAudioBackend(std::move(next));
  // The old back end is gone; the source must not reach into it.
  source->Stop();
  Frames(1);
  EXPECT_THAT(fresh->Events(), IsEmpty());
  source->Play();
  EXPECT_THAT(fresh->StartedClips("Room/Speaker"), ElementsAre("music"));
}

// Counts the per-frame updates a back end receives.
class CountingBackend final : public AudioBackend {
 public:
  float ClipLength(std::string_view) const override { return 1.0f; }
  // Counting up before returning makes the first id 1, so 0 is not handed out.
  VoiceId StartVoice(const VoiceRequest&) override { return ++_next; }
  void StopVoice(VoiceId) override {}
  void PauseVoice(VoiceId) override {}
  void ResumeVoice(VoiceId) override {}
  void SetVoiceLevel(VoiceId, float) override {}
  void SetVoicePitch(VoiceId, float) override {}

  int updates = 0;

 protected:
  void Update(const FrameTime&) override { ++updates; }

 private:
  VoiceId _next = 0;
};

TEST(AudioBackendTest, UpdatesOncePerFrameHoweverManySources) {
  EngineHarness h;
  auto backend = std::make_unique<CountingBackend>();
  CountingBackend* counting = backend.get();
  h.engine.SetAudioBackend(std::move(backend));
  h.engine.CreateObject("A").AddComponent<AudioSource>();
  h.engine.CreateObject("B").AddComponent<AudioSource>();
  for (int i = 0; i < 3; ++i) h.engine.Step(kFrame);
  // Three frames with two sources: updates driven by the sources would give 6.
  EXPECT_EQ(counting->updates, 3);
}

}  // namespace
}  // namespace kestrova::platform
