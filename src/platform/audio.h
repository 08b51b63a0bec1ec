// Sound: audio sources on scene objects and the back end that makes them
// heard.
//
// A clip is named by its asset name, as scene files write it; only the back
// end knows what the name stands for (and how long it lasts). An AudioSource
// plays one clip at a time as its main sound plus any number of overlapping
// one-shots, and keeps its own timeline: playback time advances with the
// engine's unscaled frame time times the pitch, so looping, the end of a clip
// and IsPlaying() behave the same with or without a real mixer. The source
// tells the back end what to start and stop; the back end only renders.
//
// The engine starts with a NullAudioBackend, which renders nothing and
// records every call, so tests and headless runs can check what was heard.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fields_fwd.h"
#include "platform/frame_time.h"
#include "platform/game_object.h"
#include "platform/weak.h"

namespace kestrova::platform {

// A clip, by its asset name ("" = none).
using AudioClip = std::string;

// What the sources ask of a sound output. Levels are 0 to 1 and already
// include the source's volume and mute; pitch is the playback speed.
class AudioBackend : public Lifetime {
 public:
  using VoiceId = std::uint64_t;  // 0 is never a voice

  struct VoiceRequest {
    std::string sourcePath;  // object path of the source, for diagnostics
    AudioClip clip;
    bool oneShot = false;  // an overlapping one-shot rather than the source's main sound
    float level = 1.0f;
    bool loop = false;
    float pitch = 1.0f;
    float offset = 0.0f;  // seconds into the clip to start at
  };

  ~AudioBackend() override = default;

  // Length of `clip` in seconds; 0 when the back end does not know the clip.
  virtual float ClipLength(std::string_view clip) const = 0;
  // Starts a voice; 0 when it could not be started.
  virtual VoiceId StartVoice(const VoiceRequest& request) = 0;
  virtual void StopVoice(VoiceId voice) = 0;
  virtual void PauseVoice(VoiceId voice) = 0;
  virtual void ResumeVoice(VoiceId voice) = 0;
  virtual void SetVoiceLevel(VoiceId voice, float level) = 0;
  virtual void SetVoicePitch(VoiceId voice, float pitch) = 0;

  // Runs Update() once per engine frame, however many sources ask. The
  // sources call it as they advance their timelines.
  void FrameUpdate(const FrameTime& time) {
    if (_updatedFrame == time.frameCount) return;
    _updatedFrame = time.frameCount;
    Update(time);
  }

  // Whether the back end's per-frame work depends on time right now (voices
  // to advance or reap): the frames that would do it cannot be left out.
  virtual bool NeedsFrameTime() const { return false; }

  // The engine's clock, given by the engine when it installs the back end.
  void AttachClock(const FrameTime& time) { _clock = &time; }

 protected:
  // Per-frame work of the back end (streaming, reaping finished voices).
  virtual void Update(const FrameTime& time) = 0;
  // The engine frame being run; 0 before the back end is installed.
  std::int64_t CurrentFrame() const { return _clock ? _clock->frameCount : 0; }

 private:
  const FrameTime* _clock = nullptr;
  std::int64_t _updatedFrame = -1;
};

enum class AudioEventKind { Play, OneShot, Stop, Pause, Resume, Level, Pitch };

std::string_view ToString(AudioEventKind kind);

// One call made to the null back end. Stop, pause, resume, level and pitch
// events repeat the source, clip and loop flag of the voice they concern;
// `level` and `pitch` are the voice's values after the call.
struct AudioEvent {
  AudioEventKind kind = AudioEventKind::Play;
  std::string source;
  AudioClip clip;
  float level = 0.0f;
  bool loop = false;
  float pitch = 1.0f;
  float offset = 0.0f;
  std::int64_t frame = 0;
  AudioBackend::VoiceId voice = 0;
};

// Renders nothing; records every call. Every clip lasts 1 s unless a test
// says otherwise with SetClipLength (or SetDefaultClipLength).
class NullAudioBackend final : public AudioBackend {
 public:
  float ClipLength(std::string_view clip) const override;
  VoiceId StartVoice(const VoiceRequest& request) override;
  void StopVoice(VoiceId voice) override;
  void PauseVoice(VoiceId voice) override;
  void ResumeVoice(VoiceId voice) override;
  void SetVoiceLevel(VoiceId voice, float level) override;
  void SetVoicePitch(VoiceId voice, float pitch) override;

  void SetClipLength(std::string clip, float seconds) { _lengths[std::move(clip)] = seconds; }
  void SetDefaultClipLength(float seconds) { _defaultLength = seconds; }

  // ---- what was asked, for tests ----
  const std::vector<AudioEvent>& Events() const { return _events; }
  // The events of one kind, optionally of one source (object path); in order.
  std::vector<AudioEvent> EventsOf(AudioEventKind kind, std::string_view source = {}) const;
  // The clips started (main sounds and one-shots), optionally of one source.
  std::vector<AudioClip> StartedClips(std::string_view source = {}) const;
  // The latest event of one kind, optionally of one source; null when none.
  const AudioEvent* Last(AudioEventKind kind, std::string_view source = {}) const;
  void ClearEvents() { _events.clear(); }

  // Voices started and not stopped yet (paused ones included).
  std::size_t LiveVoiceCount() const { return _voices.size(); }
  // The current level of a live voice; nullopt when it is not live.
  std::optional<float> VoiceLevel(VoiceId voice) const;

 protected:
  void Update(const FrameTime&) override {}

 private:
  struct LiveVoice {
    std::string source;
    AudioClip clip;
    float level = 0.0f;
    bool loop = false;
    float pitch = 1.0f;
  };
  void Record(AudioEventKind kind, VoiceId voice, const LiveVoice& state, float offset = 0.0f);

  std::map<std::string, float, std::less<>> _lengths;
  float _defaultLength = 1.0f;
  std::map<VoiceId, LiveVoice> _voices;
  VoiceId _nextVoice = 1;
  std::vector<AudioEvent> _events;
};

// A sound output on a scene object. Play() starts the clip as the main sound
// (from the start); PlayOneShot() adds an overlapping one-shot that plays its
// clip once at the source's volume times its own scale. Volume, mute and
// pitch apply at once to everything the source plays, one-shots included.
// Turning the component or its object off stops everything; with
// playOnAwake, turning it on plays the clip.
class AudioSource : public Component {
 public:
  static constexpr std::string_view kTypeName = "AudioSource";
  std::string_view TypeName() const override { return kTypeName; }
  void ReadFields(JsonReader& r) override;
  void WriteFields(JsonWriter& w) const override;

  template <class V>
  void Fields(V& v) {
    v("clip", _clip);
    v("volume", _volume);
    v("loop", _loop);
    v("pitch", _pitch);
    v("playOnAwake", _playOnAwake);
    v("mute", _mute);
  }

  const AudioClip& Clip() const { return _clip; }
  // Replacing the clip stops the main sound (one-shots play on).
  void SetClip(AudioClip clip);
  float Volume() const { return _volume; }
  // Clamped to 0..1.
  void SetVolume(float volume);
  bool Loop() const { return _loop; }
  void SetLoop(bool loop);
  float Pitch() const { return _pitch; }
  // Playback speed; negative values count as 0 (the sound holds still).
  void SetPitch(float pitch);
  bool PlayOnAwake() const { return _playOnAwake; }
  void SetPlayOnAwake(bool playOnAwake) { _playOnAwake = playOnAwake; }
  bool Mute() const { return _mute; }
  void SetMute(bool mute);

  // Starts the clip from its beginning as the main sound, replacing the
  // current one. Nothing without a clip, or when the source is off.
  void Play();
  // Stops the main sound and every one-shot.
  void Stop();
  // Holds the main sound and every one-shot where they are; UnPause goes on.
  void Pause();
  void UnPause();
  // Plays `clip` once over whatever is playing; volumeScale is clamped to 0..1.
  void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);

  // Whether the main sound is playing (not paused, not ended).
  bool IsPlaying() const { return _main.has_value() && !_paused; }
  bool IsPaused() const { return _paused; }
  // Playback position of the main sound in seconds; 0 when there is none.
  float PlaybackTime() const { return _main ? _main->time : 0.0f; }
  // One-shots still playing.
  std::size_t OneShotCount() const { return _oneShots.size(); }

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  // A sound that ends (a one-shot, a main sound that does not loop) is
  // stopped by the frame it ends in; a looping one only keeps its clock,
  // which one longer step moves as far.
  bool NeedsFrameTime() const override { return !_paused && ((_main && !_loop) || !_oneShots.empty()); }

 private:
  struct Voice {
    AudioBackend::VoiceId id = 0;
    AudioClip clip;
    float length = 0.0f;
    float time = 0.0f;
    float scale = 1.0f;
    std::int64_t startedFrame = 0;  // not advanced in the frame it started in
  };

  // The engine's back end; forgets the voices when it was replaced since
  // they started.
  AudioBackend& Backend();
  float LevelOf(const Voice& voice) const { return _mute ? 0.0f : _volume * voice.scale; }
  std::optional<Voice> StartVoice(const AudioClip& clip, bool oneShot, float scale, float offset);
  void ApplyLevels();
  void StopMain();
  // Advances a voice by `seconds`; false when a non-looping voice has ended.
  static bool Advance(Voice& voice, float seconds, bool loop);

  AudioClip _clip;
  float _volume = 1.0f;
  bool _loop = false;
  float _pitch = 1.0f;
  bool _playOnAwake = false;
  bool _mute = false;

  std::optional<Voice> _main;
  std::vector<Voice> _oneShots;
  bool _paused = false;
  Weak<AudioBackend> _voicesBackend;  // the back end the voices live on
};

}  // namespace kestrova::platform
