// The desktop sound output: plays the clips the audio sources ask for
// through SDL2_mixer.
//
// Clips are sound files in one folder, found by their asset name:
// "button_switch1" is button_switch1.wav (or .ogg) there; a name that
// already ends in ".wav" or ".ogg" is taken as it is. SDL_mixer opens the
// device and decodes the files into the device's format; the voices are
// mixed here (VoiceMixer), because the game needs per-voice pitch, start
// offsets and looping from an offset, which mixer channels do not give.
//
// Without an audio device (SDL's audio or the mixer cannot be opened, as on
// build machines) the back end works silently: clip lengths still come from
// the files' headers and the voices are still kept and timed, so the game
// runs the same with or without sound.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio.h"

namespace kestrova::desktop {

// Decoded sound: interleaved float samples (-1 to 1) at a fixed rate.
struct PcmClip {
  int channels = 1;
  int rate = 44100;
  std::vector<float> samples;

  std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  float Seconds() const { return rate > 0 ? static_cast<float>(Frames()) / static_cast<float>(rate) : 0.0f; }
};

// What a sound file's header says about it.
struct SoundFileInfo {
  int channels = 0;
  int rate = 0;
  float seconds = 0.0f;
};

// Reads the length and layout of a WAV (PCM or float) or Ogg Vorbis file
// from its header without decoding it; nullopt (with the reason in `error`)
// when the file is missing or not such a file.
std::optional<SoundFileInfo> ReadSoundFileInfo(const std::filesystem::path& file, std::string* error = nullptr);

// Mixes any number of voices into an interleaved float buffer of a fixed
// layout. Each voice plays one clip (of the mixer's channel count and rate)
// at a level, a pitch (playback speed, with linear interpolation), looping
// or once, from an offset; it can be paused. Commands come from the game
// thread and Render from the audio thread, so every call takes the lock.
class VoiceMixer {
 public:
  using VoiceId = platform::AudioBackend::VoiceId;

  VoiceMixer(int channels, int rate);

  int Channels() const { return _channels; }
  int Rate() const { return _rate; }

  // Adds (or replaces) voice `id`. A clip of another channel count or rate
  // than the mixer's is refused (false).
  bool Start(VoiceId id, std::shared_ptr<const PcmClip> clip, float level, float pitch, bool loop, float offsetSeconds);
  void Stop(VoiceId id);
  void SetPaused(VoiceId id, bool paused);
  void SetLevel(VoiceId id, float level);
  void SetPitch(VoiceId id, float pitch);

  // Whether the voice is there and has not reached its end.
  bool IsPlaying(VoiceId id) const;
  // Playback position of a voice in seconds; nullopt when there is no such voice.
  std::optional<float> Position(VoiceId id) const;
  std::size_t VoiceCount() const;
  // Removes the voices that reached their end; returns how many.
  std::size_t RemoveEnded();

  // Writes `frames` frames of every voice summed (silence when none) to
  // `out`, advancing the voices. The sum is clamped to -1..1.
  void Render(float* out, std::size_t frames);

 private:
  struct Voice {
    std::shared_ptr<const PcmClip> clip;
    double position = 0.0;  // in frames of the clip
    float level = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool paused = false;
    bool ended = false;
  };
  void RenderVoice(Voice& voice, float* out, std::size_t frames) const;

  int _channels;
  int _rate;
  mutable std::mutex _mutex;
  std::map<VoiceId, Voice> _voices;
};

struct SdlAudioSettings {
  std::filesystem::path soundsFolder;  // where the clips are
  bool openDevice = true;              // false: silent from the start
  int frequency = 44100;               // asked of the device; it may choose another
  int bufferFrames = 1024;             // device buffer, in frames
  // Opens the device on a thread of its own, so a slow or missing device
  // never holds up the caller; sounds started meanwhile join the device
  // where their clocks are once it is open.
  bool openInBackground = false;
  // With openInBackground: the opening waits for StartOpening (once the
  // window shows its first picture, say), so it takes nothing from the
  // start-up; sounds started before it are kept on their clocks.
  bool deferOpen = false;
};

class SdlAudioBackend final : public platform::AudioBackend {
 public:
  // What the back end knows about one of its voices.
  struct VoiceState {
    std::string sourcePath;
    platform::AudioClip clip;
    float level = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool paused = false;
    float position = 0.0f;  // seconds into the clip
    float length = 0.0f;    // seconds
  };

  explicit SdlAudioBackend(SdlAudioSettings settings);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  float ClipLength(std::string_view clip) const override;
  VoiceId StartVoice(const VoiceRequest& request) override;
  void StopVoice(VoiceId voice) override;
  void PauseVoice(VoiceId voice) override;
  void ResumeVoice(VoiceId voice) override;
  void SetVoiceLevel(VoiceId voice, float level) override;
  void SetVoicePitch(VoiceId voice, float pitch) override;

  // Whether sound reaches a device; false when working silently.
  bool HasDevice() const {
    const_cast<SdlAudioBackend*>(this)->FinishOpening();
    return _mixer != nullptr;
  }
  // Starts the background opening put off by `deferOpen` (nothing after
  // the first call, or without it).
  void StartOpening();
  // Whether the device is still being opened in the background (or waits
  // for StartOpening).
  bool IsOpening() const {
    const_cast<SdlAudioBackend*>(this)->FinishOpening();
    return _openDeferred || _opening.joinable();
  }
  // Why there is no device ("" with one, or while it is opening).
  const std::string& DeviceError() const {
    static const std::string kNone;
    return IsOpening() ? kNone : _deviceError;
  }
  // The device's layout (0 without a device).
  int DeviceChannels() const { return _mixer ? _mixer->Channels() : 0; }
  int DeviceRate() const { return _mixer ? _mixer->Rate() : 0; }
  const std::filesystem::path& SoundsFolder() const { return _settings.soundsFolder; }
  // The file a clip name stands for; nullopt when there is none, or when the
  // name is absolute or climbs out of the folder with "..".
  std::optional<std::filesystem::path> ClipFile(std::string_view clip) const;

  // Voices started and neither stopped nor ended yet.
  std::size_t LiveVoiceCount() const { return _voices.size(); }
  std::optional<VoiceState> Voice(VoiceId voice) const;

  // A device still opening, or a voice that ends, is seen to by a frame;
  // looping and paused voices only keep their clocks.
  bool NeedsFrameTime() const override;

 protected:
  // Advances the voices' clocks and forgets the ones that ended.
  void Update(const platform::FrameTime& time) override;

 private:
  struct ClipEntry {
    std::optional<std::filesystem::path> file;
    float seconds = 0.0f;
    std::shared_ptr<const PcmClip> pcm;  // decoded on first play, with a device only
    bool decodeFailed = false;
  };

  // Opens SDL's audio and the mixer's device; the device's rate and
  // channels on success. Touches no voice state (it may run on the opening
  // thread).
  bool OpenDevice(int& rate, int& channels);
  // Makes the mixer for an open device and hands it the live voices.
  void AttachMixer(int rate, int channels);
  // Takes the background opening's result once it is there.
  void FinishOpening();
  void CloseDevice();
  ClipEntry& Entry(std::string_view clip) const;
  std::shared_ptr<const PcmClip> Decode(std::string_view clip, ClipEntry& entry);
  static void MixCallback(void* self, std::uint8_t* stream, int length);

  SdlAudioSettings _settings;
  std::string _deviceError;
  bool _audioInitialized = false;  // SDL's audio subsystem is ours to quit
  bool _mixInitialized = false;    // Mix_Init ran: Mix_Quit is due
  bool _mixerOpened = false;       // Mix_OpenAudioDevice succeeded
  std::unique_ptr<VoiceMixer> _mixer;
  std::thread _opening;
  bool _openDeferred = false;  // the opening waits for StartOpening
  std::atomic<bool> _openingDone{false};
  bool _openedOk = false;  // written by the opening thread before _openingDone
  int _openedRate = 0;
  int _openedChannels = 0;
  struct LiveVoice {
    VoiceState state;
    std::int64_t startedFrame = 0;  // its clock does not run in the frame it started in
  };

  mutable std::map<std::string, ClipEntry, std::less<>> _clips;
  std::map<VoiceId, LiveVoice> _voices;
  VoiceId _nextVoice = 1;
};

}  // namespace kestrova::desktop
