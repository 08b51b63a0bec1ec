// The sound manager: every piece of music and every sound effect of the game
// is asked for here by name ("button_switch12", "bgm_home"), never by clip.
//
// One manager lives for the whole run, across scene changes: the first one
// created becomes Instance and keeps its object through scene loads; one
// that comes later (the next scene holds its own copy) destroys its object.
// It owns three outputs (music, effects, room ambience) and two catalogues
// mapping names to clips. The player's on/off switches are read from the
// settings record each time a sound starts; the slider values are pushed in
// by the scenes and the settings screens (ChangeBGMVolume / ChangeSEVolume).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/task.h"

namespace kestrova {

// A music entry of the catalogue.
struct BGMSoundData {
  std::string bgmName;
  platform::AudioClip audioClip;
  float volume = 1.0f;  // the clip's own level

  template <class V>
  void Fields(V& v) {
    v("bgmName", bgmName);
    v("audioClip", audioClip);
    v("volume", volume);
  }
};

// An effect entry of the catalogue (effects and room ambience).
struct SESoundData {
  std::string seName;
  platform::AudioClip audioClip;
  float volume = 1.0f;  // the clip's own level

  template <class V>
  void Fields(V& v) {
    v("seName", seName);
    v("audioClip", audioClip);
    v("volume", volume);
  }
};

// Levels: music plays at masterVolume × bgmMasterVolume × entry volume; an
// effect at masterVolume × seMasterVolume × entry volume, set on its output
// just before it starts. Names are matched exactly; the first entry wins; a
// name without an entry plays nothing.
class SoundManager : public platform::Component {
  KESTROVA_COMPONENT("SoundManager")
 public:
  platform::ComponentRef<platform::AudioSource> bgmAudioSource;  // the music, one clip at a time
  platform::ComponentRef<platform::AudioSource> seAudioSource;  // effects, as overlapping one-shots
  platform::ComponentRef<platform::AudioSource> environmentSeAudioSource;  // room ambience one-shots
  std::vector<BGMSoundData> bgmSoundDatas;
  std::vector<SESoundData> seSoundDatas;

 private:
  std::string _bgmPlayng;  // the music last started by PlayBGM

 public:
  float masterVolume = 1.0f;     // overall factor, fixed at run time
  float bgmMasterVolume = 1.0f;  // music slider / 10
  float seMasterVolume = 1.0f;   // effect slider / 10

  // The one live manager; null until one wakes up and after it is destroyed.
  static inline SoundManager* Instance = nullptr;

 private:
  float _savedDataVolume = 1.0f;  // volume of the music entry last started
  std::string _savedBgmName;      // name last passed to PlayBGM
  bool _savedIsLoop = false;      // loop flag last passed to PlayBGM
  float _savedVolume = 0.0f;      // effect output level remembered by MuteSE

 public:
  SoundManager() = default;
  ~SoundManager() override;

  template <class V>
  void Fields(V& v) {
    v("bgmAudioSource", bgmAudioSource);
    v("seAudioSource", seAudioSource);
    v("environmentSeAudioSource", environmentSeAudioSource);
    v("bgmSoundDatas", bgmSoundDatas);
    v("seSoundDatas", seSoundDatas);
    v("masterVolume", masterVolume);
    v("bgmMasterVolume", bgmMasterVolume);
    v("seMasterVolume", seMasterVolume);
  }

  // Starts a music track. Asking for the track last started does nothing,
  // whether or not it still plays. With music switched off (or no settings
  // record) the track is loaded but stays silent.
  void PlayBGM(const std::string& bgmName, bool isLoop);
  void StopBGM();
  // Starts the loaded track again from its beginning, when forcePlay or the
  // music switch is on; with no track loaded, replays the last PlayBGM.
  void ResumeBGM(bool forcePlay);
  // Music slider, 0 to AppProperty::VL::VL_MAX_BGM_VALUE; applies at once.
  // Values outside the range are ignored.
  void ChangeBGMVolume(float value);
  // Timed task: unless onlyChangePitch, fades the music out in steps of 0.1
  // every 0.05 s, sets the pitch to `value`, and fades back in the same way.
  void FadeBGM(bool onlyChangePitch, float value);
  // Timed task that sets the music pitch back to 1.
  void ResetBGMPitch();

  // Plays an effect as a one-shot over those still playing, when the
  // effects switch is on.
  void PlaySE(const std::string& seName);
  void StopSE();
  // Silences the effect output, remembering its level; UnmuteSE restores it.
  // An effect started in between sets its own level and is heard.
  void MuteSE();
  void UnmuteSE();
  // Plays a room ambience one-shot (from the effect catalogue, under the
  // effects switch).
  void PlayEnvironmentSE(const std::string& seName);
  void StopEnvironmentSE();
  // Effect slider, 0 to AppProperty::VL::VL_MAX_SE_VALUE; used by the next
  // effect started. Values outside the range are ignored.
  void ChangeSEVolume(float value);

  // Authoring check: logs a trace line for each effect entry whose clip is
  // not named like the entry (ignoring case).
  void CheckAudioNameAndData();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  const BGMSoundData* FindBgm(std::string_view name) const;
  const SESoundData* FindSe(std::string_view name) const;
  // Whether the stored settings allow music / effects; false without a record.
  bool IsBgmOn() const;
  bool IsSeOn() const;
  void PlayEffectOn(platform::AudioSource* output, std::string_view outputName, const std::string& seName);
  platform::Task Fade(bool onlyChangePitch, float value);
  platform::Task ChangePitch(float value);
};

}  // namespace kestrova
