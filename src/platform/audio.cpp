/*
 * Turns play requests on scene objects into voices on a sound back end. An AudioSource holds at
 * most one main voice plus a list of one-shots, each known by the id the back end gave it, and its
 * setters pass changes on to voices already running. Update moves the source's own clock for each
 * voice and stops those that have run out, so the source decides when a sound ends.
 * NullAudioBackend stands in for a mixer: it tracks live voices and logs an event for each call
 * that concerns one.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"

namespace kestrova::platform {

std::string_view ToString(AudioEventKind kind) {
  switch (kind) {
    case AudioEventKind::Play:
      return "play";
    case AudioEventKind::OneShot:
      return "one-shot";
    case AudioEventKind::Stop:
      return "stop";
    case AudioEventKind::Pause:
      return "pause";
    case AudioEventKind::Resume:
      return "resume";
    case AudioEventKind::Level:
      return "level";
    case AudioEventKind::Pitch:
      return "pitch";
  }
  return "?";
}

// ---- NullAudioBackend ----

float NullAudioBackend::ClipLength(std::string_view clip) const {
  if (clip.empty()) return 0.0f;
  auto it = _lengths.find(clip);
  return it == _lengths.end() ? _defaultLength : it->second;
}

void NullAudioBackend::Record(AudioEventKind kind, VoiceId voice, const LiveVoice& state, float offset) {
  _events.push_back(
      AudioEvent{kind, state.source, state.clip, state.level, state.loop, state.pitch, offset, CurrentFrame(), voice});
}

AudioBackend::VoiceId NullAudioBackend::StartVoice(const VoiceRequest& request) {
  // Ids count up from 1 and are not reused, so 0 stays free to mean a failed start.
  const VoiceId id = _nextVoice++;
  LiveVoice& voice = _voices[id];
  voice = LiveVoice{request.sourcePath, request.clip, request.level, request.loop, request.pitch};
  Record(request.oneShot ? AudioEventKind::OneShot : AudioEventKind::Play, id, voice, request.offset);
  return id;
}

void NullAudioBackend::StopVoice(VoiceId voice) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  // The event copies the voice's state, so it must be recorded before the entry is erased. An id
  // that is not live, such as one stopped twice, leaves no event.
  Record(AudioEventKind::Stop, voice, it->second);
  _voices.erase(it);
}

void NullAudioBackend::PauseVoice(VoiceId voice) {
  if (auto it = _voices.find(voice); it != _voices.end()) Record(AudioEventKind::Pause, voice, it->second);
}

void NullAudioBackend::ResumeVoice(VoiceId voice) {
  if (auto it = _voices.find(voice); it != _voices.end()) Record(AudioEventKind::Resume, voice, it->second);
}

void NullAudioBackend::SetVoiceLevel(VoiceId voice, float level) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  it->second.level = level;
  Record(AudioEventKind::Level, voice, it->second);
}

void NullAudioBackend::SetVoicePitch(VoiceId voice, float pitch) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  it->second.pitch = pitch;
  Record(AudioEventKind::Pitch, voice, it->second);
}

std::vector<AudioEvent> NullAudioBackend::EventsOf(AudioEventKind kind, std::string_view source) const {
  std::vector<AudioEvent> out;
  for (const auto& e : _events) {
    if (e.kind == kind && (source.empty() || e.source == source)) out.push_back(e);
  }
  return out;
}

std::vector<AudioClip> NullAudioBackend::StartedClips(std::string_view source) const {
  std::vector<AudioClip> out;
  for (const auto& e : _events) {
    const bool started = e.kind == AudioEventKind::Play || e.kind == AudioEventKind::OneShot;
    if (started && (source.empty() || e.source == source)) out.push_back(e.clip);
  }
  return out;
}

// Searches from the newest event back. The pointer leads into the event list, so the next recorded
// event or ClearEvents can invalidate it.
const AudioEvent* NullAudioBackend::Last(AudioEventKind kind, std::string_view source) const {
  for (auto it = _events.rbegin(); it != _events.rend(); ++it) {
    if (it->kind == kind && (source.empty() || it->source == source)) return &*it;
  }
  return nullptr;
}

std::optional<float> NullAudioBackend::VoiceLevel(VoiceId voice) const {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return std::nullopt;
  return it->second.level;
}

// ---- AudioSource ----

namespace {
// NaN needs its own test: its comparisons are all false, so std::clamp would hand it back
// unchanged.
float Clamp01(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }
float ValidPitch(float pitch) { return std::isnan(pitch) ? 0.0f : std::max(pitch, 0.0f); }
}  // namespace

void AudioSource::ReadFields(JsonReader& r) {
  Fields(r);
  // Reading fills the members directly, past the setters, so their limits are applied here: a
  // stored volume of 1.7 becomes 1.
  _volume = Clamp01(_volume);
  _pitch = ValidPitch(_pitch);
}

void AudioSource::WriteFields(JsonWriter& w) const { const_cast<AudioSource*>(this)->Fields(w); }

// A voice id means something only to the back end that issued it, so after a change the voices are
// dropped without StopVoice calls. This call can therefore empty _main and _oneShots.
AudioBackend& AudioSource::Backend() {
  AudioBackend& backend = GetEngine().Audio();
  if (_voicesBackend.Get() != &backend) {
    // The voices belonged to a back end that has been replaced: they went with it.
    _main.reset();
    _oneShots.clear();
    _paused = false;
    _voicesBackend = &backend;
  }
  return backend;
}

std::optional<AudioSource::Voice> AudioSource::StartVoice(const AudioClip& clip, bool oneShot, float scale,
                                                          float offset) {
  AudioBackend& backend = Backend();
  const float length = backend.ClipLength(clip);
  // Advance relies on a length above zero, since it takes the remainder by it when a clip loops.
  if (length <= 0.0f) {
    KLOG_WARN("audio", "\"{}\": the clip \"{}\" is not known to the audio back end", GetGameObject().Path(), clip);
    return std::nullopt;
  }
  Voice voice{0, clip, length, offset, scale, Component::Time().frameCount};
  voice.id = backend.StartVoice(AudioBackend::VoiceRequest{GetGameObject().Path(), clip, oneShot, LevelOf(voice),
                                                           oneShot ? false : _loop, _pitch, offset});
  if (voice.id == 0) return std::nullopt;
  return voice;
}

void AudioSource::SetClip(AudioClip clip) {
  StopMain();
  _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume = Clamp01(volume);
  if (volume == _volume) return;
  _volume = volume;
  ApplyLevels();
}

void AudioSource::SetMute(bool mute) {
  if (mute == _mute) return;
  _mute = mute;
  ApplyLevels();
}

// A volume of 0.5 and a one-shot scale of 0.4 give level 0.2. Muting sends 0 but leaves volume and
// scales alone, so unmuting brings the same levels back.
void AudioSource::ApplyLevels() {
  AudioBackend& backend = Backend();
  if (_main) backend.SetVoiceLevel(_main->id, LevelOf(*_main));
  for (const auto& shot : _oneShots) backend.SetVoiceLevel(shot.id, LevelOf(shot));
}

void AudioSource::SetPitch(float pitch) {
  pitch = ValidPitch(pitch);
  if (pitch == _pitch) return;
  _pitch = pitch;
  AudioBackend& backend = Backend();
  if (_main) backend.SetVoicePitch(_main->id, _pitch);
  for (const auto& shot : _oneShots) backend.SetVoicePitch(shot.id, _pitch);
}

void AudioSource::SetLoop(bool loop) {
  if (loop == _loop) return;
  _loop = loop;
  if (!_main) return;
  // The back end took the loop flag when the voice started: start it again
  // where it is, with the new flag.
  const Voice old = *_main;
  Backend().StopVoice(old.id);
  _main = StartVoice(old.clip, false, old.scale, old.time);
  if (!_main) return;
  // StartVoice stamps the current frame, which would make Update skip the voice once more; the old
  // stamp keeps its clock running without a gap.
  _main->startedFrame = old.startedFrame;
  // The replacement voice starts out running, so a held source has to pause it again.
  if (_paused) Backend().PauseVoice(_main->id);
}

void AudioSource::StopMain() {
  if (!_main) return;
  Backend().StopVoice(_main->id);
  _main.reset();
  // The pause flag is shared with the one-shots and must stay set while any of them is still held.
  if (_oneShots.empty()) _paused = false;
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    KLOG_DEBUG("audio", "\"{}\": Play on a source that is off", GetGameObject().Path());
    return;
  }
  // Resuming comes first so that held one-shots play on beside the new main sound; one flag covers
  // the whole source.
  UnPause();
  StopMain();
  if (_clip.empty()) return;
  _main = StartVoice(_clip, false, 1.0f, 0.0f);
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
  if (!IsActiveAndEnabled() || clip.empty()) return;
  UnPause();
  if (auto voice = StartVoice(clip, true, Clamp01(volumeScale), 0.0f)) _oneShots.push_back(std::move(*voice));
}

void AudioSource::Stop() {
  AudioBackend& backend = Backend();
  StopMain();
  for (const auto& shot : _oneShots) backend.StopVoice(shot.id);
  _oneShots.clear();
  _paused = false;
}

void AudioSource::Pause() {
  if (_paused || (!_main && _oneShots.empty())) return;
  AudioBackend& backend = Backend();
  _paused = true;
  if (_main) backend.PauseVoice(_main->id);
  for (const auto& shot : _oneShots) backend.PauseVoice(shot.id);
}

void AudioSource::UnPause() {
  if (!_paused) return;
  AudioBackend& backend = Backend();
  _paused = false;
  if (_main) backend.ResumeVoice(_main->id);
  for (const auto& shot : _oneShots) backend.ResumeVoice(shot.id);
}

bool AudioSource::Advance(Voice& voice, float seconds, bool loop) {
  voice.time += seconds;
  if (voice.time < voice.length) return true;
  if (!loop) return false;
  // Keeps the overshoot: in a 2 s clip at 1.9 s, a step of 0.3 s gives 2.2 and wraps to 0.2. The
  // remainder also covers a step longer than several rounds.
  voice.time = std::fmod(voice.time, voice.length);
  return true;
}

void AudioSource::OnEnable() {
  if (_playOnAwake) Play();
}

void AudioSource::Update() {
  const FrameTime& time = Component::Time();
  AudioBackend& backend = Backend();
  // Comes before the pause test, so the back end gets its per-frame work even while this source is
  // held.
  backend.FrameUpdate(time);
  if (_paused) return;
  // A frame of 0.02 s at pitch 1.5 moves the clocks by 0.03 s. At pitch 0 they stand still, so the
  // sound does not end by itself.
  const float step = time.unscaledDeltaTime * _pitch;
  if (_main && _main->startedFrame < time.frameCount && !Advance(*_main, step, _loop)) StopMain();
  // The predicate also advances the shot's clock; that works because erase_if applies it exactly
  // once to each element.
  std::erase_if(_oneShots, [&](Voice& shot) {
    if (shot.startedFrame >= time.frameCount || Advance(shot, step, false)) return false;
    backend.StopVoice(shot.id);
    return true;
  });
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace kestrova::platform
