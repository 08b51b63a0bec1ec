/*
 * Plays music and sound effects by name through three audio outputs, with one live instance that
 * later copies give way to. Each level is the product of the master volume, a slider factor and
 * the catalogue entry's own volume. PlayBGM records the track and its entry volume, and ResumeBGM,
 * ChangeBGMVolume and the fade reuse that record to work out the level again without a lookup.
 * Effects go through PlayEffectOn, which sets the level just before each one-shot. Fades and pitch
 * changes run as tasks that wait between steps, so other calls can change the shared state in the
 * meantime.
 */
#include "presentation/sound_manager.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "constants/app_property.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "progress/global_records.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(SoundManager)

namespace {

constexpr float kFadeStep = 0.1f;       // level change per fade step
constexpr float kFadeInterval = 0.05f;  // seconds between fade steps

// The casts to unsigned char matter: std::tolower is undefined for negative values, which a plain
// char can hold for bytes outside ASCII. Texts of different length never match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// A slider value, or nullopt when it is outside 0..max (or not a number).
std::optional<float> SliderFactor(float value, float max) {
  // Written as a negated range test because every comparison with NaN is false, so NaN ends up
  // here too. With a max of 10, a value of 7 gives 0.7, and 10.5 gives nullopt.
  if (!(value >= 0.0f && value <= max)) return std::nullopt;
  return value / max;
}

}  // namespace

SoundManager::~SoundManager() {
  // Also when freed without its end-of-life hooks (a detached object dropped).
  if (Instance == this) Instance = nullptr;
}

void SoundManager::Awake() {
  platform::GameObject& object = GetGameObject();
  // A duplicate must leave before the lines below, or it would take over Instance and make its own
  // object persistent. Destroying the whole object is only right when the live manager is not on
  // it; otherwise just this component goes.
  if (Instance != nullptr && Instance != this) {
    KLOG_DEBUG("sound", "SoundManager: \"{}\" is a second sound manager and removes itself", object.Path());
    // Its object goes with it, unless that is the live manager's own object.
    if (&Instance->GetGameObject() == &object) {
      Destroy();
    } else {
      object.Destroy();
    }
    return;
  }
  Instance = this;
  if (object.Parent() != nullptr) {
    KLOG_WARN("sound", "SoundManager: \"{}\" is not a root object and will not survive a scene load", object.Path());
  }
  object.SetPersistent(true);
}

void SoundManager::OnDestroy() {
  // The check matters for a duplicate, whose own destruction must not clear the pointer to the
  // live manager.
  if (Instance == this) Instance = nullptr;
}

// The result points into the catalogue vector, so it holds only until that vector changes. Null
// means no such entry, which has then been logged.
const BGMSoundData* SoundManager::FindBgm(std::string_view name) const {
  auto it = std::ranges::find(bgmSoundDatas, name, &BGMSoundData::bgmName);
  if (it != bgmSoundDatas.end()) return &*it;
  KLOG_WARN("sound", "SoundManager: there is no music named \"{}\"", name);
  return nullptr;
}

const SESoundData* SoundManager::FindSe(std::string_view name) const {
  auto it = std::ranges::find(seSoundDatas, name, &SESoundData::seName);
  if (it != seSoundDatas.end()) return &*it;
  KLOG_WARN("sound", "SoundManager: there is no sound effect named \"{}\"", name);
  return nullptr;
}

// Reads the settings record on every call, so a changed switch counts from the next start without
// anyone telling the manager.
bool SoundManager::IsBgmOn() const {
  const auto config = LoadConfig(GetEngine().Saves());
  return config && config->configBgm;
}

bool SoundManager::IsSeOn() const {
  const auto config = LoadConfig(GetEngine().Saves());
  return config && config->configSe;
}

// ---- music ----

void SoundManager::PlayBGM(const std::string& bgmName, bool isLoop) {
  // Stored before the early return, so a repeated request with another loop flag still updates
  // what is remembered, though the output keeps its present loop setting.
  _savedBgmName = bgmName;
  _savedIsLoop = isLoop;
  if (bgmName == _bgmPlayng) return;  // the track last started is not restarted
  _bgmPlayng = bgmName;
  const BGMSoundData* entry = FindBgm(bgmName);
  platform::AudioSource* output = bgmAudioSource.Get();
  if (entry == nullptr) return;
  if (output == nullptr) {
    KLOG_WARN("sound", "SoundManager: there is no music output");
    return;
  }
  output->SetClip(entry->audioClip);
  // For example, a master of 1.0, a slider factor of 0.5 and an entry volume of 0.8 give 0.4.
  output->SetVolume(masterVolume * bgmMasterVolume * entry->volume);
  // The entry volume is kept on its own, without the other two factors, so that a later slider
  // change can be multiplied in afresh.
  _savedDataVolume = entry->volume;
  output->SetLoop(isLoop);
  // Clip, level and loop are set even when the switch is off, so ResumeBGM can start the track
  // later.
  if (IsBgmOn()) output->Play();
}

// Leaves the clip and the remembered name in place: ResumeBGM can start the track again, while
// PlayBGM with the same name still returns early.
void SoundManager::StopBGM() {
  if (platform::AudioSource* output = bgmAudioSource.Get()) output->Stop();
}

void SoundManager::ResumeBGM(bool forcePlay) {
  platform::AudioSource* output = bgmAudioSource.Get();
  if (output == nullptr || output->Clip().empty()) {
    PlayBGM(_savedBgmName, _savedIsLoop);
    return;
  }
  // Worked out again because the output may have been left at another level, for instance partway
  // through a fade.
  output->SetVolume(masterVolume * bgmMasterVolume * _savedDataVolume);
  if (forcePlay || IsBgmOn()) output->Play();
}

void SoundManager::ChangeBGMVolume(float value) {
  const auto factor = SliderFactor(value, AppProperty::VL::VL_MAX_BGM_VALUE);
  if (!factor) return;
  bgmMasterVolume = *factor;
  if (platform::AudioSource* output = bgmAudioSource.Get()) {
    output->SetVolume(masterVolume * bgmMasterVolume * _savedDataVolume);
  }
}

void SoundManager::FadeBGM(bool onlyChangePitch, float value) { StartTask(Fade(onlyChangePitch, value)); }

void SoundManager::ResetBGMPitch() { StartTask(ChangePitch(1.0f)); }

platform::Task SoundManager::Fade(bool onlyChangePitch, float value) {
  if (!onlyChangePitch) {
    // The output is fetched anew on each pass because it may have gone during the wait; the loop
    // then just ends. A level of 0.75 takes eight steps to reach zero or below, about 0.4 s.
    while (platform::AudioSource* output = bgmAudioSource.Get()) {
      if (output->Volume() <= 0.0f) break;
      output->SetVolume(output->Volume() - kFadeStep);
      co_await platform::WaitForSeconds{kFadeInterval};
    }
  }
  co_await ChangePitch(value);
  if (onlyChangePitch) co_return;
  // Up to the first step above the target. The level cannot pass 1, so a
  // target of 1 or more ends the fade at 1.
  while (platform::AudioSource* output = bgmAudioSource.Get()) {
    // Computed on each pass, so a slider moved during the fade shifts the target. From 0 with a
    // target of 0.75, the steps run to about 0.8, the first level above it.
    const float target = _savedDataVolume * bgmMasterVolume * masterVolume;
    if (output->Volume() > target || output->Volume() >= 1.0f) break;
    output->SetVolume(output->Volume() + kFadeStep);
    co_await platform::WaitForSeconds{kFadeInterval};
  }
}

// Waits one frame even when the pitch is already right, so in a full fade the music starts to rise
// on a later frame than the pitch change.
platform::Task SoundManager::ChangePitch(float value) {
  platform::AudioSource* output = bgmAudioSource.Get();
  if (output != nullptr && output->Pitch() != value) output->SetPitch(value);
  co_await platform::NextFrame{};
}

// ---- effects ----

void SoundManager::PlayEffectOn(platform::AudioSource* output, std::string_view outputName, const std::string& seName) {
  // Tested before the lookup, so with effects off an unknown name is not logged either.
  if (!IsSeOn()) return;  // the level stays as it is too
  const SESoundData* entry = FindSe(seName);
  if (entry == nullptr) return;
  if (output == nullptr) {
    KLOG_WARN("sound", "SoundManager: there is no {} output", outputName);
    return;
  }
  // This is where a change made by ChangeSEVolume takes effect, since that method only stores the
  // factor. With 1.0, 0.7 and 0.5 the level is 0.35.
  output->SetVolume(masterVolume * seMasterVolume * entry->volume);
  output->PlayOneShot(entry->audioClip);
}

void SoundManager::PlaySE(const std::string& seName) { PlayEffectOn(seAudioSource.Get(), "effect", seName); }

void SoundManager::PlayEnvironmentSE(const std::string& seName) {
  PlayEffectOn(environmentSeAudioSource.Get(), "ambience", seName);
}

void SoundManager::StopSE() {
  if (platform::AudioSource* output = seAudioSource.Get()) output->Stop();
}

void SoundManager::StopEnvironmentSE() {
  if (platform::AudioSource* output = environmentSeAudioSource.Get()) output->Stop();
}

void SoundManager::MuteSE() {
  platform::AudioSource* output = seAudioSource.Get();
  if (output == nullptr) return;
  _savedVolume = output->Volume();
  output->SetVolume(0.0f);
}

void SoundManager::UnmuteSE() {
  platform::AudioSource* output = seAudioSource.Get();
  if (output == nullptr) return;
  output->SetVolume(_savedVolume);
  _savedVolume = 0.0f;
}

void SoundManager::ChangeSEVolume(float value) {
  const auto factor = SliderFactor(value, AppProperty::VL::VL_MAX_SE_VALUE);
  if (factor) seMasterVolume = *factor;
}

void SoundManager::CheckAudioNameAndData() {
  for (std::size_t i = 0; i < seSoundDatas.size(); ++i) {
    const SESoundData& entry = seSoundDatas[i];
    // A clip "Button1" under the name "button1" passes; "button2" under "button1" is logged with
    // its index in the catalogue. The music catalogue is not checked.
    if (EqualsIgnoringCase(entry.audioClip, entry.seName)) continue;
    platform::log::Category("trace")->trace("NAME ERROR[{}]:{} {}", i, entry.seName, entry.audioClip);
  }
}

}  // namespace kestrova
