/*
 * Checks the sound manager through what a recording audio back end was told to do. The fixture
 * builds one manager with separate outputs for music, effects and ambience and saves a settings
 * record with both switches on. Tests call the manager, then read the recorded events and the
 * outputs' own state. Most effects show at once, but fades and the removal of destroyed objects
 * need frames or a flush. The settings live in the save store and the current manager in a static
 * pointer, so a test can change either behind the fixture's back.
 */
#include "presentation/sound_manager.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "constants/app_property.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/save_store.h"
#include "presentation/register_components.h"
#include "progress/global_records.h"
#include "support/test_support.h"

namespace kestrova {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using platform::AudioEvent;
using platform::AudioEventKind;
using platform::AudioSource;

constexpr const char* kBgm = "Sound/BGM";
constexpr const char* kSe = "Sound/SE";
constexpr const char* kAmbience = "Sound/Ambience";

// A manager on a root object "Sound" with its three outputs as children,
// over a null back end and a save folder holding a settings record.
class SoundManagerTest : public ::testing::Test {
 protected:
  SoundManagerTest() : engine(platform::EngineSettings{dir.Path(), dir.Path()}) {
    // Lets scene text name component types such as "SoundManager"; the tests that load a scene
    // depend on it.
    RegisterPresentationComponents(engine.Registry());
    auto backend = std::make_unique<platform::NullAudioBackend>();
    audio = backend.get();
    // The engine takes ownership and the fixture keeps a plain pointer for reading events. It is
    // installed before any output exists, so everything the outputs do is recorded.
    engine.SetAudioBackend(std::move(backend));

    auto& root = engine.CreateObject("Sound");
    manager = &root.AddComponent<SoundManager>();
    bgm = &root.AddChild("BGM").AddComponent<AudioSource>();
    se = &root.AddChild("SE").AddComponent<AudioSource>();
    ambience = &root.AddChild("Ambience").AddComponent<AudioSource>();
    manager->bgmAudioSource.Set(bgm);
    manager->seAudioSource.Set(se);
    manager->environmentSeAudioSource.Set(ambience);
    // Each entry is a name, a clip and a volume. The music names differ from their clips, so a
    // test can tell that the clip was looked up: "bgm_home" starts "home_theme" at 0.8.
    manager->bgmSoundDatas = {{"bgm_home", "home_theme", 0.8f}, {"bgm_stage", "stage_theme", 1.0f}};
    manager->seSoundDatas = {{"button_switch12", "button_switch12", 1.0f},
                             {"suzu2", "suzu2", 0.5f},
                             {"water4", "water4", 0.6f}};
    SaveSettings(true, true);
  }

  void SaveSettings(bool bgmOn, bool seOn) {
    SaveConfig config;
    config.configBgm = bgmOn;
    config.configSe = seOn;
    // A failed ASSERT returns from the function it is in, which must be void, so the constructor
    // cannot hold it directly. It leaves only this helper; the caller goes on.
    ASSERT_TRUE(SaveConfigRecord(engine.Saves(), config));
  }

  void Frames(int count, float seconds = 0.05f) {
    for (int i = 0; i < count; ++i) engine.Step(seconds);
  }

  std::size_t Starts(const char* output) const { return audio->StartedClips(output).size(); }

  // The folder is declared before the engine because the engine's constructor takes its path.
  // Members are destroyed in reverse, so the engine is gone before the folder.
  test::TempDir dir;
  platform::Engine engine;
  platform::NullAudioBackend* audio = nullptr;
  // The engine owns the manager and its outputs. A test that destroys the "Sound" object must not
  // use these pointers afterwards.
  SoundManager* manager = nullptr;
  AudioSource* bgm = nullptr;
  AudioSource* se = nullptr;
  AudioSource* ambience = nullptr;
};

// ---- the one manager ----

TEST_F(SoundManagerTest, TheFirstManagerIsTheInstanceAndKeepsItsObject) {
  EXPECT_EQ(SoundManager::Instance, manager);
  EXPECT_TRUE(manager->GetGameObject().IsPersistent());
}

TEST_F(SoundManagerTest, ADuplicateDestroysItselfAndTheFirstSurvivesASceneLoad) {
  manager->PlayBGM("bgm_home", true);
  auto& second = engine.CreateObject("Sound2").AddComponent<SoundManager>();
  // The duplicate is only marked at this point; it can still be found by name until the next frame
  // ends.
  EXPECT_TRUE(second.GetGameObject().IsDestroying());
  EXPECT_EQ(SoundManager::Instance, manager);
  Frames(1);
  EXPECT_EQ(engine.Find("Sound2"), nullptr);

  // The next scene brings its own copy of the manager, outputs included.
  const std::string scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Sound", "components": [{"type": "SoundManager", "bgmAudioSource": "Sound/BGM"}],
     "children": [{"name": "BGM", "components": [{"type": "AudioSource", "clip": "other", "playOnAwake": true}]}]},
    {"name": "Room"}]})";
  // The copy has the same object name as the survivor and an output set to play on awake, so a
  // late removal would show up as a second "Sound" root or a started clip "other".
  ASSERT_TRUE(engine.LoadSceneFromText("Stage01", scene, "Stage01.scene.json"));
  Frames(1);
  EXPECT_EQ(SoundManager::Instance, manager);
  int managers = 0;
  // Find returns a single object, so the roots are counted to show that no second one remains.
  for (const auto& root : engine.Roots()) managers += root->Name() == "Sound" ? 1 : 0;
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(engine.Find("Sound"), &manager->GetGameObject());
  EXPECT_NE(engine.Find("Room"), nullptr);
  // The music went on through the load; the copy's output never started.
  EXPECT_TRUE(bgm->IsPlaying());
  EXPECT_THAT(audio->EventsOf(AudioEventKind::Stop, kBgm), IsEmpty());
  EXPECT_THAT(audio->StartedClips(), ElementsAre("home_theme"));

  manager->GetGameObject().Destroy();
  // Carries out the pending destruction without running a frame. The static pointer must be
  // cleared with the object, or it would point at freed memory.
  engine.FlushDestroyed();
  EXPECT_EQ(SoundManager::Instance, nullptr);
}

TEST_F(SoundManagerTest, AManagerFromASceneFilePlaysThroughItsOutputs) {
  manager->GetGameObject().Destroy();
  engine.FlushDestroyed();
  ASSERT_EQ(SoundManager::Instance, nullptr);

  const std::string scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "SoundManager", "components": [{"type": "SoundManager",
       "bgmAudioSource": "SoundManager/BGM", "seAudioSource": "SoundManager/SE",
       "environmentSeAudioSource": "SoundManager/Ambience",
       "bgmSoundDatas": [{"bgmName": "bgm_home", "audioClip": "bgm_home", "volume": 0.8}],
       "seSoundDatas": [{"seName": "suzu2", "audioClip": "suzu2", "volume": 0.5}],
       "masterVolume": 0.5}],
     "children": [{"name": "BGM", "components": [{"type": "AudioSource"}]},
                  {"name": "SE", "components": [{"type": "AudioSource"}]},
                  {"name": "Ambience", "components": [{"type": "AudioSource"}]}]}]})";
  // In the text the manager comes before the children its paths name, so the references have to
  // resolve after the whole scene is built.
  ASSERT_TRUE(engine.LoadSceneFromText("HomeScene", scene, "HomeScene.scene.json"));
  SoundManager* loaded = SoundManager::Instance;
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(&loaded->GetGameObject(), engine.Find("SoundManager"));

  loaded->PlayBGM("bgm_home", true);
  loaded->PlaySE("suzu2");
  loaded->PlayEnvironmentSE("suzu2");
  const AudioEvent* music = audio->Last(AudioEventKind::Play, "SoundManager/BGM");
  ASSERT_NE(music, nullptr);
  // Master 0.5 × entry 0.8 = 0.4 with the slider factor at its default of 1; the effect below gets
  // 0.5 × 0.5 = 0.25.
  EXPECT_FLOAT_EQ(music->level, 0.4f);
  EXPECT_TRUE(music->loop);
  ASSERT_NE(audio->Last(AudioEventKind::OneShot, "SoundManager/SE"), nullptr);
  EXPECT_FLOAT_EQ(audio->Last(AudioEventKind::OneShot, "SoundManager/SE")->level, 0.25f);
  EXPECT_NE(audio->Last(AudioEventKind::OneShot, "SoundManager/Ambience"), nullptr);
}

// ---- levels ----

TEST_F(SoundManagerTest, LevelsAreMasterTimesSliderTimesEntry) {
  const struct {
    float master, slider, entry, level;
  } cases[] = {{1.0f, 10.0f, 1.0f, 1.0f}, {1.0f, 5.0f, 1.0f, 0.5f}, {0.5f, 10.0f, 0.8f, 0.4f}, {0.8f, 5.0f, 0.5f, 0.2f}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(i);
    // A fresh name for each case, because PlayBGM ignores the track it started last and would
    // record no new event.
    const std::string name = "case" + std::to_string(i);
    manager->bgmSoundDatas.push_back({name, name + "_music", c.entry});
    manager->seSoundDatas.push_back({name, name + "_effect", c.entry});
    manager->masterVolume = c.master;
    manager->ChangeBGMVolume(c.slider);
    manager->ChangeSEVolume(c.slider);

    manager->PlayBGM(name, false);
    manager->PlaySE(name);
    manager->PlayEnvironmentSE(name);
    for (const auto& [kind, output] : {std::pair{AudioEventKind::Play, kBgm}, std::pair{AudioEventKind::OneShot, kSe},
                                       std::pair{AudioEventKind::OneShot, kAmbience}}) {
      SCOPED_TRACE(output);
      const AudioEvent* started = audio->Last(kind, output);
      ASSERT_NE(started, nullptr);
      EXPECT_NEAR(started->level, c.level, 1e-6);
    }
    EXPECT_EQ(audio->Last(AudioEventKind::Play, kBgm)->clip, name + "_music");
    EXPECT_EQ(audio->Last(AudioEventKind::OneShot, kSe)->clip, name + "_effect");
  }
}

TEST_F(SoundManagerTest, SliderValuesOutsideTheRangeAreIgnored) {
  const struct {
    float value;
    float factor;  // the previous 0.4 stays when ignored
  } cases[] = {{10.0f, 1.0f}, {0.0f, 0.0f}, {7.5f, 0.75f}, {10.5f, 0.4f}, {-0.5f, 0.4f},
               {std::numeric_limits<float>::quiet_NaN(), 0.4f}};
  manager->PlayBGM("bgm_home", true);  // entry volume 0.8
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Each case starts again from 0.4, so an ignored value can be told from one that was clamped:
    // 10.5 must leave 0.4, not give 1. NaN is neither below 0 nor above 10, so the check must
    // accept what is in range rather than reject what is outside.
    manager->ChangeBGMVolume(4.0f);
    manager->ChangeSEVolume(4.0f);
    manager->ChangeBGMVolume(c.value);
    manager->ChangeSEVolume(c.value);
    EXPECT_FLOAT_EQ(manager->bgmMasterVolume, c.factor);
    EXPECT_FLOAT_EQ(manager->seMasterVolume, c.factor);
    // The music follows at once; the effects with the next one started.
    EXPECT_NEAR(bgm->Volume(), c.factor * 0.8f, 1e-6);
    // This entry's volume is 1.0, so the effect's level is the slider factor itself.
    manager->PlaySE("button_switch12");
    EXPECT_NEAR(audio->Last(AudioEventKind::OneShot, kSe)->level, c.factor, 1e-6);
  }
}

// ---- music ----

TEST_F(SoundManagerTest, TheTrackLastStartedIsNotRestarted) {
  manager->PlayBGM("bgm_home", true);
  Frames(5);
  // Five frames of 0.05 s bring the track to about 0.25 s. No frame runs before the second check,
  // so a changed position could only mean a restart.
  const float position = bgm->PlaybackTime();
  EXPECT_GT(position, 0.0f);
  manager->PlayBGM("bgm_home", true);
  EXPECT_EQ(Starts(kBgm), 1u);
  EXPECT_FLOAT_EQ(bgm->PlaybackTime(), position);

  manager->PlayBGM("bgm_stage", true);
  EXPECT_THAT(audio->StartedClips(kBgm), ElementsAre("home_theme", "stage_theme"));
}

TEST_F(SoundManagerTest, AfterStopBGMOnlyResumeBGMStartsTheSameTrack) {
  manager->PlayBGM("bgm_home", true);
  manager->StopBGM();
  EXPECT_FALSE(bgm->IsPlaying());
  // Stopping does not forget the name, so this still counts as the track last started and is
  // ignored.
  manager->PlayBGM("bgm_home", true);
  EXPECT_FALSE(bgm->IsPlaying());
  EXPECT_EQ(Starts(kBgm), 1u);

  manager->ChangeBGMVolume(5.0f);
  manager->ResumeBGM(false);
  EXPECT_TRUE(bgm->IsPlaying());
  ASSERT_EQ(Starts(kBgm), 2u);
  const AudioEvent* play = audio->Last(AudioEventKind::Play, kBgm);
  EXPECT_EQ(play->clip, "home_theme");
  EXPECT_FLOAT_EQ(play->level, 0.4f);  // slider 5 × entry 0.8
  EXPECT_TRUE(play->loop);
}

TEST_F(SoundManagerTest, WithMusicOffATrackLoadsSilentlyUntilForced) {
  SaveSettings(false, true);
  manager->PlayBGM("bgm_home", true);
  // The clip, level and loop flag are set even with the switch off, which gives a later ResumeBGM
  // a track to start.
  EXPECT_EQ(bgm->Clip(), "home_theme");
  EXPECT_FLOAT_EQ(bgm->Volume(), 0.8f);
  EXPECT_TRUE(bgm->Loop());
  EXPECT_EQ(Starts(kBgm), 0u);

  manager->ResumeBGM(false);  // an ad finished: music stays off
  EXPECT_EQ(Starts(kBgm), 0u);
  // The saved record still says off here; the argument alone overrides it.
  manager->ResumeBGM(true);  // the settings switch was turned on
  EXPECT_TRUE(bgm->IsPlaying());
  EXPECT_THAT(audio->StartedClips(kBgm), ElementsAre("home_theme"));
}

TEST_F(SoundManagerTest, ResumeBGMStartsTheTrackFromItsBeginning) {
  manager->PlayBGM("bgm_home", true);
  Frames(4);
  // The track is playing when this is called, and it is started again all the same: a second Play
  // event, with the position back at 0.
  manager->ResumeBGM(false);
  EXPECT_FLOAT_EQ(bgm->PlaybackTime(), 0.0f);
  EXPECT_EQ(Starts(kBgm), 2u);
}

TEST_F(SoundManagerTest, WithoutASettingsRecordEverythingIsSilent) {
  // A missing record counts as both switches off, not as defaults of on. A forced resume still
  // works, since PlayBGM had loaded the track.
  ASSERT_TRUE(engine.Saves().DeleteFile(AppProperty::Define::FILE_NAME_CONFIG));
  manager->PlayBGM("bgm_home", true);
  manager->PlaySE("suzu2");
  manager->PlayEnvironmentSE("water4");
  manager->ResumeBGM(false);
  EXPECT_THAT(audio->StartedClips(), IsEmpty());

  manager->ResumeBGM(true);
  EXPECT_THAT(audio->StartedClips(), ElementsAre("home_theme"));
}

TEST_F(SoundManagerTest, EverySoundReadsTheSwitchesAnew) {
  manager->PlaySE("suzu2");
  // Only the saved record changes and the manager is not told, so the second effect stays silent
  // only if PlaySE reads the record on each call. The first and third are the two starts counted.
  ASSERT_TRUE(UpdateConfig(engine.Saves(), [](SaveConfig& c) { c.configSe = false; }));
  manager->PlaySE("suzu2");
  ASSERT_TRUE(UpdateConfig(engine.Saves(), [](SaveConfig& c) { c.configSe = true; }));
  manager->PlaySE("suzu2");
  EXPECT_EQ(Starts(kSe), 2u);

  manager->PlayBGM("bgm_home", true);
  ASSERT_TRUE(UpdateConfig(engine.Saves(), [](SaveConfig& c) { c.configBgm = false; }));
  manager->PlayBGM("bgm_stage", true);
  EXPECT_THAT(audio->StartedClips(kBgm), ElementsAre("home_theme"));
  EXPECT_FALSE(bgm->IsPlaying());  // the new track replaced the old one, silently
}

TEST_F(SoundManagerTest, UnknownNamesPlayNothing) {
  manager->PlayBGM("bgm_home", true);
  // The name has to be looked up before the output is touched, or the running track would be lost.
  manager->PlayBGM("bgm_missing", true);
  EXPECT_TRUE(bgm->IsPlaying());  // the previous track is left alone
  EXPECT_EQ(bgm->Clip(), "home_theme");
  manager->PlaySE("Suzu2");  // names are case-sensitive
  manager->PlaySE("");
  manager->PlayEnvironmentSE("no_such_sound");
  EXPECT_THAT(audio->StartedClips(), ElementsAre("home_theme"));
}

TEST_F(SoundManagerTest, TheFirstEntryWithANameWins) {
  manager->seSoundDatas.push_back({"dup", "first", 1.0f});
  manager->seSoundDatas.push_back({"dup", "second", 1.0f});
  manager->bgmSoundDatas.push_back({"dup", "first_music", 1.0f});
  manager->bgmSoundDatas.push_back({"dup", "second_music", 1.0f});
  manager->PlaySE("dup");
  manager->PlayBGM("dup", false);
  // The list is in starting order across all outputs, so the effect comes before the music.
  EXPECT_THAT(audio->StartedClips(), ElementsAre("first", "first_music"));
}

// ---- fades ----

TEST_F(SoundManagerTest, AFadeGoesDownChangesThePitchAndComesBackToTheFirstStepAboveTheTarget) {
  // The level moves in steps of 0.1. In the first case it starts at 0.9 × 0.5 = 0.45, falls
  // through 0.35, 0.25, 0.15 and 0.05 to 0, then climbs to 0.5, the first step above 0.45.
  const struct {
    float entry, slider, end;
  } cases[] = {{0.9f, 5.0f, 0.5f},  // target 0.45
               {1.0f, 10.0f, 1.0f}};  // target 1: the level stops at its ceiling
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(i);
    const std::string name = "fade" + std::to_string(i);
    manager->bgmSoundDatas.push_back({name, name, c.entry});
    manager->ChangeBGMVolume(c.slider);
    manager->PlayBGM(name, true);
    // The previous case left the pitch at 0.8. Without this reset the loop would take the first
    // frame for the pitch change.
    bgm->SetPitch(1.0f);
    const float start = bgm->Volume();

    manager->FadeBGM(false, 0.8f);
    EXPECT_NEAR(bgm->Volume(), start - 0.1f, 1e-6);  // the first step is taken at once
    float previous = bgm->Volume();
    bool wentDown = true;
    float levelAtPitchChange = -1.0f;
    // The limit of 200 frames turns a fade that never ends into a failed task count below instead
    // of a hang.
    for (int frame = 0; frame < 200 && manager->RunningTaskCount() > 0; ++frame) {
      Frames(1);
      if (levelAtPitchChange < 0.0f) {
        // Exact comparison works because the pitch is stored from the same 0.8f. Until it matches,
        // the level may only fall; the level seen in that frame must be 0, so the climb begins
        // later.
        if (bgm->Pitch() == 0.8f) {
          levelAtPitchChange = bgm->Volume();
        } else {
          wentDown = wentDown && bgm->Volume() <= previous;
        }
      }
      previous = bgm->Volume();
      EXPECT_LE(bgm->Volume(), c.end + 1e-5);
    }
    EXPECT_EQ(manager->RunningTaskCount(), 0u);
    EXPECT_TRUE(wentDown);
    EXPECT_FLOAT_EQ(levelAtPitchChange, 0.0f);  // the pitch changes while silent
    EXPECT_NEAR(bgm->Volume(), c.end, 1e-5);
    EXPECT_FLOAT_EQ(bgm->Pitch(), 0.8f);
  }
}

TEST_F(SoundManagerTest, PitchOnlyChangesLeaveTheLevel) {
  manager->PlayBGM("bgm_home", true);
  bgm->SetPitch(0.7f);
  // With true as the first argument the pitch is set within the call and the level is never
  // stepped, though a task still runs until the next frame.
  manager->FadeBGM(true, 1.0f);
  EXPECT_FLOAT_EQ(bgm->Pitch(), 1.0f);
  EXPECT_FLOAT_EQ(bgm->Volume(), 0.8f);
  EXPECT_EQ(manager->RunningTaskCount(), 1u);  // waits one frame
  Frames(1);
  EXPECT_EQ(manager->RunningTaskCount(), 0u);
  EXPECT_FLOAT_EQ(bgm->Volume(), 0.8f);

  bgm->SetPitch(1.3f);
  manager->ResetBGMPitch();
  EXPECT_FLOAT_EQ(bgm->Pitch(), 1.0f);
  const AudioEvent* pitch = audio->Last(AudioEventKind::Pitch, kBgm);
  ASSERT_NE(pitch, nullptr);
  EXPECT_FLOAT_EQ(pitch->pitch, 1.0f);
}

// ---- effects ----

TEST_F(SoundManagerTest, EffectsOverlapAndEarlierOnesTakeTheNewLevel) {
  manager->PlaySE("suzu2");  // level 0.5
  // The voice is noted now because Last returns the newer effect once a second one has started.
  const auto first = audio->Last(AudioEventKind::OneShot, kSe)->voice;
  manager->PlaySE("button_switch12");  // level 1.0
  EXPECT_EQ(se->OneShotCount(), 2u);
  // Effects share one output with one volume, so starting the second at 1.0 also lifts the first
  // from 0.5. The fallback of -1 fails the check if the first voice has ended.
  EXPECT_FLOAT_EQ(audio->VoiceLevel(first).value_or(-1.0f), 1.0f);
  EXPECT_FLOAT_EQ(audio->Last(AudioEventKind::OneShot, kSe)->level, 1.0f);
}

TEST_F(SoundManagerTest, WithEffectsOffNothingPlaysAndTheLevelsStay) {
  SaveSettings(true, false);
  // Levels that neither entry would give (0.5 and 0.6), so any write to the outputs shows. The
  // switch must be read before the volume is set, and it governs the ambience too.
  se->SetVolume(0.3f);
  ambience->SetVolume(0.2f);
  manager->PlaySE("suzu2");
  manager->PlayEnvironmentSE("water4");
  EXPECT_THAT(audio->StartedClips(), IsEmpty());
  EXPECT_FLOAT_EQ(se->Volume(), 0.3f);
  EXPECT_FLOAT_EQ(ambience->Volume(), 0.2f);
}

TEST_F(SoundManagerTest, AmbienceHasItsOwnOutput) {
  manager->PlaySE("suzu2");
  manager->PlayEnvironmentSE("water4");
  EXPECT_THAT(audio->StartedClips(kSe), ElementsAre("suzu2"));
  EXPECT_THAT(audio->StartedClips(kAmbience), ElementsAre("water4"));
  EXPECT_FLOAT_EQ(ambience->Volume(), 0.6f);
  EXPECT_FLOAT_EQ(se->Volume(), 0.5f);

  manager->StopEnvironmentSE();
  EXPECT_EQ(ambience->OneShotCount(), 0u);
  // Stopping the ambience leaves the effect running on its own output; StopSE then ends both the
  // old effect and the new one.
  EXPECT_EQ(se->OneShotCount(), 1u);
  manager->PlaySE("button_switch12");
  manager->StopSE();
  EXPECT_EQ(se->OneShotCount(), 0u);
  // This counts voices on all outputs; no music was started in this test, so it reaches 0.
  EXPECT_EQ(audio->LiveVoiceCount(), 0u);
}

TEST_F(SoundManagerTest, MuteRemembersTheEffectLevelAndAnEffectPlayedMutedIsHeard) {
  manager->PlaySE("suzu2");
  manager->MuteSE();
  EXPECT_FLOAT_EQ(se->Volume(), 0.0f);
  // PlaySE sets the output's level itself, which lifts the mute: 0.5 was remembered and the output
  // was at 0, and now it is at 1.0. The next MuteSE therefore remembers 1.0.
  manager->PlaySE("button_switch12");
  EXPECT_FLOAT_EQ(audio->Last(AudioEventKind::OneShot, kSe)->level, 1.0f);
  manager->MuteSE();
  manager->UnmuteSE();
  EXPECT_FLOAT_EQ(se->Volume(), 1.0f);
  manager->UnmuteSE();  // the remembered level was used up
  EXPECT_FLOAT_EQ(se->Volume(), 0.0f);
}

// ---- authoring check ----

TEST_F(SoundManagerTest, CheckAudioNameAndDataNamesEntriesWhoseClipIsNamedOtherwise) {
  // The first pair differs only in case and is not reported, unlike names passed to PlaySE, where
  // case counts. The underscore in the second pair is a real difference, reported with its index
  // 1.
  manager->seSoundDatas = {{"suzu2", "SUZU2", 1.0f}, {"item_get1", "item_get_1", 1.0f}, {"tv1", "tv1", 1.0f}};
  platform::log::SetLevel(spdlog::level::trace);
  {
    test::LogCapture log;
    manager->CheckAudioNameAndData();
    EXPECT_TRUE(log.Contains("NAME ERROR[1]:item_get1 item_get_1"));
    EXPECT_FALSE(log.Contains("NAME ERROR[0]"));
    EXPECT_FALSE(log.Contains("NAME ERROR[2]"));
  }
  // The log level is not part of the fixture, so the test sets it back itself, after the capture
  // has ended.
  platform::log::SetLevel(spdlog::level::info);
}

}  // namespace
}  // namespace kestrova
