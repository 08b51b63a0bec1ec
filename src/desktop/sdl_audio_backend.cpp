/*
 * Plays sound clips by name, mixing the voices itself and feeding the result to SDL_mixer's music
 * hook. StartVoice finds and measures the clip through Entry, decodes it once a device is there
 * and starts it in a VoiceMixer, which the audio thread renders from under a mutex. The backend
 * keeps its own record of each voice with a clock that Update moves, so voices run and end without
 * a device too. The device can be opened on a second thread; FinishOpening, called by StartVoice
 * and Update, then collects the result and attaches the mixer.
 */
#include "desktop/sdl_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/log.h"
#include "platform/runtime_library.h"

namespace kestrova::desktop {

namespace {

// SDL_mixer, its decoders and what they bring (a third of the window's
// libraries) are loaded where the device is first opened, on the opening
// thread once the window shows its first picture, not by the start of the
// program: the table of its calls, filled once per process.
struct MixerCalls {
  // Calls go through these pointers with no further check, so each signature has to match the
  // library's own function exactly.
  int (*init)(int);
  void (*quit)();
  int (*openAudioDevice)(int, Uint16, int, int, const char*, int);
  int (*querySpec)(int*, Uint16*, int*);
  void (*hookMusic)(void (*)(void*, Uint8*, int), void*);
  void (*closeAudio)();
  Mix_Chunk* (*loadWavRw)(SDL_RWops*, int);
  void (*freeChunk)(Mix_Chunk*);
};

// The loaded library's calls, or null with `error` saying why not. Safe
// from any thread; the library stays loaded to the process's end.
const MixerCalls* Mixer(std::string* error = nullptr) {
  // The lookup runs once per process and its outcome stays: after a failure, later callers get the
  // same stored problem rather than a new attempt. call_once also makes the other threads wait
  // until the table is filled.
  static std::once_flag once;
  static MixerCalls calls{};
  static const MixerCalls* loaded = nullptr;
  static std::string problem;
  std::call_once(once, [] {
    platform::RuntimeLibrary library("libSDL2_mixer-2.0.so.0", "SDL_mixer");
    library.Find(calls.init, "Mix_Init");
    library.Find(calls.quit, "Mix_Quit");
    library.Find(calls.openAudioDevice, "Mix_OpenAudioDevice");
    library.Find(calls.querySpec, "Mix_QuerySpec");
    library.Find(calls.hookMusic, "Mix_HookMusic");
    library.Find(calls.closeAudio, "Mix_CloseAudio");
    library.Find(calls.loadWavRw, "Mix_LoadWAV_RW");
    library.Find(calls.freeChunk, "Mix_FreeChunk");
    problem = library.Problem();
    // The table is published only when no problem was reported, so a caller never receives one
    // with calls missing.
    if (!problem.empty()) return;
    loaded = &calls;
  });
  if (loaded == nullptr && error != nullptr) *error = problem;
  return loaded;
}

constexpr std::string_view kLog = "audio";

// NaN needs its own test, because clamp's comparisons are all false for it and would pass it
// through into the mix.
float Clamp01(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }
// Negative pitch and NaN become 0, which holds a voice at its place; nothing plays backwards.
float ValidPitch(float pitch) { return std::isnan(pitch) ? 0.0f : std::max(pitch, 0.0f); }

// Puts little-endian bytes together one at a time, so neither the machine's byte order nor the
// alignment of p matters. The bytes 44 AC 00 00 give 0xAC44, which is 44100. The caller makes sure
// that four bytes are there.
std::uint32_t ReadU32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t ReadU16(const unsigned char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8);
}
std::uint64_t ReadU64(const unsigned char* p) {
  return static_cast<std::uint64_t>(ReadU32(p)) | static_cast<std::uint64_t>(ReadU32(p + 4)) << 32;
}

// Lets a reader store its reason and return nothing in one statement; a null error simply drops
// the message.
std::optional<SoundFileInfo> Fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return std::nullopt;
}

// Walks the chunks after the 12-byte RIFF header, which the caller has checked. The format chunk
// has to come first, since the length of the data can't be worked out without its rate and frame
// size.
std::optional<SoundFileInfo> ReadWavInfo(const std::vector<unsigned char>& bytes, std::string* error) {
  std::optional<SoundFileInfo> info;
  std::uint16_t blockAlign = 0;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const unsigned char* chunk = bytes.data() + at;
    const std::uint32_t size = ReadU32(chunk + 4);
    const std::size_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The fields read below lie in the first 16 bytes of the body, so a chunk that claims or has
      // fewer is turned down before they are touched.
      if (size < 16 || body + 16 > bytes.size()) return Fail(error, "the format chunk is cut short");
      const std::uint16_t tag = ReadU16(bytes.data() + body);
      if (tag != 1 && tag != 3 && tag != 0xFFFE) {
        return Fail(error, "format tag " + std::to_string(tag) + " is neither PCM nor float");
      }
      info = SoundFileInfo{ReadU16(bytes.data() + body + 2), static_cast<int>(ReadU32(bytes.data() + body + 4)), 0.0f};
      blockAlign = ReadU16(bytes.data() + body + 12);
      // A zero frame size or rate would be a division by zero further down. A stored rate too
      // large for an int turns negative in the cast and is refused here as well.
      if (info->channels <= 0 || info->rate <= 0 || blockAlign == 0) {
        return Fail(error, "the format chunk has no channels, rate or frame size");
      }
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!info) return Fail(error, "the data chunk comes before the format chunk");
      // A writer that could not seek back leaves the size open: the data runs to the end.
      const std::size_t available = bytes.size() - body;
      // Data of 176400 bytes with 4-byte frames at 44100 Hz is 44100 frames, so 1 second. An
      // incomplete last frame is dropped by the whole-number division.
      const std::size_t dataBytes = std::min<std::size_t>(size, available);
      info->seconds = static_cast<float>(static_cast<double>(dataBytes / blockAlign) / info->rate);
      return info;
    }
    // A chunk of 5 bytes takes 8 + 5 + 1 = 14 bytes in the file. A size that points past the end
    // stops the loop, and the reason below tells which chunk was missing.
    at = body + size + (size & 1u);  // chunks are padded to an even size
  }
  return Fail(error, info ? "there is no data chunk" : "there is no format chunk");
}

// Ogg Vorbis or Opus: the rate from the first packet, the length from the
// granule position (sample count) of the stream's last page.
std::optional<SoundFileInfo> ReadOggInfo(const std::vector<unsigned char>& bytes, std::string* error) {
  if (bytes.size() < 28) return Fail(error, "the first page is cut short");
  const std::size_t segments = bytes[26];
  // The first packet follows the 27-byte page header and its segment table, whose length is byte
  // 26: with one segment it starts at byte 28.
  const std::size_t packet = 27 + segments;
  // Identifies the stream, so that the search from the end passes over pages belonging to other
  // streams in the same file.
  const std::uint32_t serial = ReadU32(bytes.data() + 14);
  SoundFileInfo info;
  std::uint64_t skipped = 0;
  if (packet + 16 <= bytes.size() && std::memcmp(bytes.data() + packet, "\x01vorbis", 7) == 0) {
    info.channels = bytes[packet + 11];
    info.rate = static_cast<int>(ReadU32(bytes.data() + packet + 12));
  } else if (packet + 19 <= bytes.size() && std::memcmp(bytes.data() + packet, "OpusHead", 8) == 0) {
    info.channels = bytes[packet + 9];
    info.rate = 48000;  // Opus granules always count 48 kHz samples
    skipped = ReadU16(bytes.data() + packet + 10);
  } else {
    return Fail(error, "the stream is neither Vorbis nor Opus");
  }
  if (info.channels <= 0 || info.rate <= 0) return Fail(error, "the stream header has no channels or rate");
  // Searches backwards for the last page of this stream, starting where a full 27-byte header
  // still fits; the size check at the top keeps the subtraction from wrapping. Position 0 is left
  // out because the page there is the header, not sound.
  for (std::size_t at = bytes.size() - 27; at > 0; --at) {
    const unsigned char* page = bytes.data() + at;
    if (std::memcmp(page, "OggS", 4) != 0 || ReadU32(page + 14) != serial) continue;
    const std::uint64_t granule = ReadU64(page + 6);
    if (granule == ~std::uint64_t{0}) continue;  // a page on which no packet ends
    // Opus counts samples at the start that aren't to be heard, so these come off: a granule of
    // 96312 with 312 skipped is 96000 samples, 2 seconds at 48 kHz. A granule below the skip gives
    // 0 instead of wrapping round.
    info.seconds = static_cast<float>(static_cast<double>(granule > skipped ? granule - skipped : 0) / info.rate);
    return info;
  }
  return Fail(error, "there is no page after the headers");
}

}  // namespace

// Chooses the reader by the file's first bytes, not by its extension, and finds the length from
// the headers without decoding any sound. The file's path is put in front of every reason.
std::optional<SoundFileInfo> ReadSoundFileInfo(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail(error, file.string() + ": cannot be opened");
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string reason;
  std::optional<SoundFileInfo> info;
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
      std::memcmp(bytes.data() + 8, "WAVE", 4) == 0) {
    info = ReadWavInfo(bytes, &reason);
  } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    info = ReadOggInfo(bytes, &reason);
  } else {
    reason = "not a WAV or Ogg file";
  }
  if (!info) return Fail(error, file.string() + ": " + reason);
  return info;
}

// ---- VoiceMixer ----

VoiceMixer::VoiceMixer(int channels, int rate) : _channels(std::max(channels, 1)), _rate(std::max(rate, 1)) {}

// Takes only clips already in the mixer's own rate and channel count, because RenderVoice doesn't
// convert. The voice is made ready before the lock is taken, so the audio thread waits only for
// the insertion. An id already in use is replaced.
bool VoiceMixer::Start(VoiceId id, std::shared_ptr<const PcmClip> clip, float level, float pitch, bool loop,
                       float offsetSeconds) {
  if (!clip || clip->channels != _channels || clip->rate != _rate) return false;
  Voice voice{std::move(clip), 0.0, Clamp01(level), ValidPitch(pitch), loop};
  const double frames = static_cast<double>(voice.clip->Frames());
  double start = std::isnan(offsetSeconds) ? 0.0 : std::max(0.0, static_cast<double>(offsetSeconds) * _rate);
  // An offset past the end wraps for a loop, so 2500 frames into a clip of 1000 starts at 500,
  // while a single play counts as ended at once. An empty clip ends even when looping, which
  // spares RenderVoice a wrap by zero frames.
  if (start >= frames) {
    if (loop && frames > 0) {
      start = std::fmod(start, frames);
    } else {
      voice.ended = true;
    }
  }
  voice.position = start;
  if (frames <= 0) voice.ended = true;
  std::lock_guard lock(_mutex);
  _voices[id] = std::move(voice);
  return true;
}

void VoiceMixer::Stop(VoiceId id) {
  std::lock_guard lock(_mutex);
  _voices.erase(id);
}

void VoiceMixer::SetPaused(VoiceId id, bool paused) {
  std::lock_guard lock(_mutex);
  if (auto it = _voices.find(id); it != _voices.end()) it->second.paused = paused;
}

void VoiceMixer::SetLevel(VoiceId id, float level) {
  std::lock_guard lock(_mutex);
  if (auto it = _voices.find(id); it != _voices.end()) it->second.level = Clamp01(level);
}

void VoiceMixer::SetPitch(VoiceId id, float pitch) {
  std::lock_guard lock(_mutex);
  if (auto it = _voices.find(id); it != _voices.end()) it->second.pitch = ValidPitch(pitch);
}

// A paused voice still counts as playing; only one that was stopped, removed or played out does
// not.
bool VoiceMixer::IsPlaying(VoiceId id) const {
  std::lock_guard lock(_mutex);
  auto it = _voices.find(id);
  return it != _voices.end() && !it->second.ended;
}

// In seconds of the clip, not of time gone by, so pitch is already in it. It can lie a little past
// the end, because the position steps on after the last frame.
std::optional<float> VoiceMixer::Position(VoiceId id) const {
  std::lock_guard lock(_mutex);
  auto it = _voices.find(id);
  if (it == _voices.end()) return std::nullopt;
  return static_cast<float>(it->second.position / _rate);
}

std::size_t VoiceMixer::VoiceCount() const {
  std::lock_guard lock(_mutex);
  return _voices.size();
}

// Rendering only marks voices as ended and leaves them in the map, so they stay until this or Stop
// takes them out.
std::size_t VoiceMixer::RemoveEnded() {
  std::lock_guard lock(_mutex);
  return std::erase_if(_voices, [](const auto& entry) { return entry.second.ended; });
}

// Adds one voice to what is already in the buffer, reading between frames so that any pitch works.
// Render calls it with the lock held and the buffer zeroed.
void VoiceMixer::RenderVoice(Voice& voice, float* out, std::size_t frames) const {
  if (voice.paused || voice.ended || voice.pitch <= 0.0f || voice.level <= 0.0f) return;
  const std::vector<float>& samples = voice.clip->samples;
  const std::size_t length = voice.clip->Frames();
  const auto channels = static_cast<std::size_t>(_channels);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    // The end is noticed only when another frame is wanted: a clip of 100 frames at pitch 1 that
    // exactly fills a buffer of 100 is marked as ended in the next one.
    if (voice.position >= static_cast<double>(length)) {
      if (!voice.loop) {
        voice.ended = true;
        return;
      }
      // The remainder keeps the fraction, so a loop of 1000 frames at position 1000.5 goes on at
      // 0.5 and the seam stays even.
      voice.position = std::fmod(voice.position, static_cast<double>(length));
    }
    const auto first = static_cast<std::size_t>(voice.position);
    // At position 10.25 the blend is 0.25: between samples of 0.4 and 0.8 the result is 0.4 + 0.4
    // * 0.25 = 0.5.
    const auto blend = static_cast<float>(voice.position - static_cast<double>(first));
    // Past the last frame a loop blends into its start; a single play holds its last frame.
    const std::size_t second = first + 1 < length ? first + 1 : (voice.loop ? 0 : first);
    for (std::size_t c = 0; c < channels; ++c) {
      const float a = samples[first * channels + c];
      const float b = samples[second * channels + c];
      out[frame * channels + c] += voice.level * (a + (b - a) * blend);
    }
    // Pitch is the step in clip frames per output frame, so 2 plays twice as fast and an octave
    // higher.
    voice.position += voice.pitch;
  }
}

// Runs on the audio thread once the hook is set. It holds the lock for the whole mix, so calls
// that change a voice wait at most until this buffer is done.
void VoiceMixer::Render(float* out, std::size_t frames) {
  const std::size_t count = frames * static_cast<std::size_t>(_channels);
  std::fill(out, out + count, 0.0f);
  std::lock_guard lock(_mutex);
  for (auto& [id, voice] : _voices) RenderVoice(voice, out, frames);
  // The sum is limited only after all voices are in: 0.8 and 0.7 add up to 1.5 and go out as 1.
  // Limiting earlier would make the result depend on the order of the voices.
  for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// ---- SdlAudioBackend ----

SdlAudioBackend::SdlAudioBackend(SdlAudioSettings settings) : _settings(std::move(settings)) {
  // Whichever branch is taken, the backend is usable afterwards: without a device voices run on
  // their clocks alone, and _deviceError says why there is no sound.
  if (!_settings.openDevice) {
    _deviceError = "no device was asked for";
  } else if (_settings.openInBackground) {
    _openDeferred = true;
    // With deferOpen the thread isn't started here, and the device stays closed until StartOpening
    // is called.
    if (!_settings.deferOpen) StartOpening();
  } else {
    int rate = 0;
    int channels = 0;
    if (OpenDevice(rate, channels)) {
      AttachMixer(rate, channels);
    } else {
      KLOG_INFO(kLog, "no audio device ({}); sound is silent", _deviceError);
      CloseDevice();
    }
  }
}

SdlAudioBackend::~SdlAudioBackend() {
  // Must come first: the opening thread writes the same flags that CloseDevice reads.
  if (_opening.joinable()) _opening.join();
  CloseDevice();
}

void SdlAudioBackend::StartOpening() {
  // The flag makes the opening a single event. Assigning a new thread over one that is still
  // joinable would end the program.
  if (!_openDeferred) return;
  _openDeferred = false;
  _opening = std::thread([this] {
    _openedOk = OpenDevice(_openedRate, _openedChannels);
    // A failed open is wound down here too: quitting SDL's audio waits
    // for its thread.
    if (!_openedOk) CloseDevice();
    // Last step of the thread. The release pairs with the acquire in FinishOpening, so whoever
    // sees true also sees the rate, the channels and the error written before it.
    _openingDone.store(true, std::memory_order_release);
  });
}

// Never waits for a slow device: while the thread is at work it returns at once, and the join
// comes only after the thread has reported being done. After that the thread is no longer
// joinable, so the outcome is handled once.
void SdlAudioBackend::FinishOpening() {
  if (!_opening.joinable() || !_openingDone.load(std::memory_order_acquire)) return;
  _opening.join();
  if (_openedOk) {
    AttachMixer(_openedRate, _openedChannels);
  } else {
    KLOG_INFO(kLog, "no audio device ({}); sound is silent", _deviceError);
  }
}

// Each step sets its flag as soon as it has succeeded, so CloseDevice can undo just those that
// were done. It doesn't create the mixer, as it may run on the opening thread while the owner is
// using the voices.
bool SdlAudioBackend::OpenDevice(int& rate, int& channels) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    _deviceError = std::string("SDL audio: ") + SDL_GetError();
    return false;
  }
  _audioInitialized = true;
  const MixerCalls* mix = Mixer(&_deviceError);
  if (mix == nullptr) return false;
  Uint16 format = 0;
  // Nothing but SDL's audio has been marked as ours at this point, so CloseDevice won't close the
  // device under its other user.
  if (mix->querySpec(&rate, &format, &channels) != 0) {
    // The mixer has one music hook, and somebody else holds the device.
    _deviceError = "the audio device is already in use by another output";
    return false;
  }
  mix->init(MIX_INIT_OGG);  // WAV needs nothing; without Ogg support those files fail to decode
  _mixInitialized = true;
  // The device may choose its own rate and channel count but not the sample format, because the
  // callback writes floats. The second querySpec then reads what was really opened.
  if (mix->openAudioDevice(_settings.frequency, AUDIO_F32SYS, 2, std::max(_settings.bufferFrames, 64), nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
    _deviceError = std::string("SDL_mixer: ") + Mix_GetError();
    return false;
  }
  _mixerOpened = true;
  if (mix->querySpec(&rate, &format, &channels) == 0 || format != AUDIO_F32SYS || channels <= 0 || rate <= 0) {
    _deviceError = "the device did not take 32-bit float samples";
    return false;
  }
  return true;
}

void SdlAudioBackend::AttachMixer(int rate, int channels) {
  // Comes before the loop because Decode returns nothing without a mixer, and before the hook
  // because MixCallback uses _mixer unchecked.
  _mixer = std::make_unique<VoiceMixer>(channels, rate);
  // Voices started while the device was opening go on from where their
  // clocks are.
  for (const auto& [id, live] : _voices) {
    const VoiceState& v = live.state;
    if (auto pcm = Decode(v.clip, Entry(v.clip))) {
      _mixer->Start(id, std::move(pcm), v.level, v.pitch, v.loop, v.position);
      if (v.paused) _mixer->SetPaused(id, true);
    }
  }
  // Set last, so the first callback finds the mixer with its voices already in place.
  Mixer()->hookMusic(&SdlAudioBackend::MixCallback, this);
  KLOG_INFO(kLog, "audio device \"{}\": {} Hz, {} channels", SDL_GetCurrentAudioDriver(), rate, channels);
}

// Undoes OpenDevice in reverse order and clears each flag, so it can follow a partly failed
// opening and be called again from the destructor without doing anything twice.
void SdlAudioBackend::CloseDevice() {
  if (_mixer) {
    // Returns once the audio thread is out of the callback.
    Mixer()->hookMusic(nullptr, nullptr);
    _mixer.reset();
  }
  if (_mixerOpened) {
    Mixer()->closeAudio();
    _mixerOpened = false;
  }
  if (_mixInitialized) {
    Mixer()->quit();
    _mixInitialized = false;
  }
  if (_audioInitialized) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _audioInitialized = false;
  }
}

void SdlAudioBackend::MixCallback(void* self, std::uint8_t* stream, int length) {
  VoiceMixer& mixer = *static_cast<SdlAudioBackend*>(self)->_mixer;
  // SDL gives the length in bytes: 4096 bytes with two float channels are 8 bytes a frame, so 512
  // frames.
  const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(mixer.Channels());
  // The device was opened for 32-bit float samples, in a buffer SDL allocated (so aligned).
  mixer.Render(reinterpret_cast<float*>(stream), static_cast<std::size_t>(std::max(length, 0)) / frameBytes);
}

// Accepts names with or without an extension. The suffix is appended, not swapped in, so "step.01"
// is looked for as "step.01.wav" and then "step.01.ogg". Lookup errors count as no such file,
// because the overloads with an error code don't throw.
std::optional<std::filesystem::path> SdlAudioBackend::ClipFile(std::string_view clip) const {
  if (clip.empty() || _settings.soundsFolder.empty()) return std::nullopt;
  const std::filesystem::path relative(clip);
  // Clip names come from scene files: they name files inside the folder only.
  if (relative.is_absolute() || std::ranges::find(relative, "..") != relative.end()) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path named = _settings.soundsFolder / relative;
  const std::string extension = named.extension().string();
  if ((extension == ".wav" || extension == ".ogg") && std::filesystem::is_regular_file(named, ec)) return named;
  for (const char* suffix : {".wav", ".ogg"}) {
    std::filesystem::path file = named;
    file += suffix;
    if (std::filesystem::is_regular_file(file, ec)) return file;
  }
  return std::nullopt;
}

// Fills the cache on first use, even from const callers. A clip that is missing or unreadable gets
// an entry too, so its warning is logged once and the disk isn't searched again.
SdlAudioBackend::ClipEntry& SdlAudioBackend::Entry(std::string_view clip) const {
  auto it = _clips.find(clip);
  if (it != _clips.end()) return it->second;
  ClipEntry entry;
  entry.file = ClipFile(clip);
  if (!entry.file) {
    KLOG_WARN(kLog, "there is no sound file for the clip \"{}\" in {}", clip, _settings.soundsFolder.string());
  } else {
    std::string error;
    if (auto info = ReadSoundFileInfo(*entry.file, &error)) {
      entry.seconds = info->seconds;
    } else {
      KLOG_WARN(kLog, "the clip \"{}\" cannot be read: {}", clip, error);
    }
  }
  return _clips.emplace(std::string(clip), std::move(entry)).first->second;
}

// Needs no device, because the length comes from the file's headers.
float SdlAudioBackend::ClipLength(std::string_view clip) const {
  if (clip.empty()) return 0.0f;
  return Entry(clip).seconds;
}

std::shared_ptr<const PcmClip> SdlAudioBackend::Decode(std::string_view clip, ClipEntry& entry) {
  // Covers four cases: already decoded, failed before, no mixer yet and no file. The missing mixer
  // isn't recorded as a failure, so AttachMixer can still decode the clip later.
  if (entry.pcm || entry.decodeFailed || !_mixer || !entry.file) return entry.pcm;
  // Only with a device: the library is loaded.
  const MixerCalls* mix = Mixer();
  // SDL_mixer converts to the format of the open device, which is why the mixer's rate and
  // channels are put on the clip below. The final 1 makes it close the file stream itself.
  Mix_Chunk* chunk = mix->loadWavRw(SDL_RWFromFile(entry.file->string().c_str(), "rb"), 1);
  if (chunk == nullptr) {
    KLOG_WARN(kLog, "the clip \"{}\" cannot be decoded: {}", clip, Mix_GetError());
    entry.decodeFailed = true;
    return nullptr;
  }
  auto pcm = std::make_shared<PcmClip>();
  pcm->channels = _mixer->Channels();
  pcm->rate = _mixer->Rate();
  pcm->samples.resize(chunk->alen / sizeof(float));
  // Copied so that the chunk can go back to the library at once; voices then share the copy, which
  // lives as long as one of them or the cache holds it.
  std::memcpy(pcm->samples.data(), chunk->abuf, pcm->samples.size() * sizeof(float));
  mix->freeChunk(chunk);
  entry.pcm = std::move(pcm);
  return entry.pcm;
}

// Returns 0 when nothing was started: for an empty name, or a clip whose length isn't known. A
// clip that can be measured but not decoded still gets a voice, which then runs silently on its
// clock.
platform::AudioBackend::VoiceId SdlAudioBackend::StartVoice(const VoiceRequest& request) {
  FinishOpening();
  if (request.clip.empty()) return 0;
  ClipEntry& entry = Entry(request.clip);
  if (entry.seconds <= 0.0f) return 0;
  const VoiceId id = _nextVoice++;
  if (_mixer) {
    if (auto pcm = Decode(request.clip, entry)) {
      _mixer->Start(id, std::move(pcm), request.level, request.pitch, request.loop, request.offset);
    }
  }
  float position = std::isnan(request.offset) ? 0.0f : std::max(request.offset, 0.0f);
  // An offset of 2.5 s into a loop of 2 s starts the clock at 0.5, as the mixer does with its own
  // position. The length is above 0 here, so the remainder is defined.
  if (request.loop) position = std::fmod(position, entry.seconds);
  // The current frame is stored so that Update doesn't add the time of the frame in which the
  // voice was started.
  _voices[id] = LiveVoice{VoiceState{request.sourcePath, request.clip, Clamp01(request.level),
                                     ValidPitch(request.pitch), request.loop, false, position, entry.seconds},
                          CurrentFrame()};
  return id;
}

void SdlAudioBackend::StopVoice(VoiceId voice) {
  if (_mixer) _mixer->Stop(voice);
  _voices.erase(voice);
}

// The clock and the mixer each have their own paused mark and must change together, or the
// reported state would drift away from what is heard.
void SdlAudioBackend::PauseVoice(VoiceId voice) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  it->second.state.paused = true;
  if (_mixer) _mixer->SetPaused(voice, true);
}

void SdlAudioBackend::ResumeVoice(VoiceId voice) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  it->second.state.paused = false;
  if (_mixer) _mixer->SetPaused(voice, false);
}

void SdlAudioBackend::SetVoiceLevel(VoiceId voice, float level) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  it->second.state.level = Clamp01(level);
  // The raw level can be passed on, as the mixer clamps it by the same rule; SetVoicePitch relies
  // on this as well.
  if (_mixer) _mixer->SetLevel(voice, level);
}

void SdlAudioBackend::SetVoicePitch(VoiceId voice, float pitch) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  it->second.state.pitch = ValidPitch(pitch);
  if (_mixer) _mixer->SetPitch(voice, pitch);
}

// Gives a copy of the state. Where the mixer has the voice, its position replaces the clock's,
// being what was really rendered, and it is capped because it can run slightly past the end.
std::optional<SdlAudioBackend::VoiceState> SdlAudioBackend::Voice(VoiceId voice) const {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return std::nullopt;
  VoiceState state = it->second.state;
  if (_mixer) {
    if (auto position = _mixer->Position(voice)) state.position = std::min(*position, state.length);
  }
  return state;
}

bool SdlAudioBackend::NeedsFrameTime() const {
  // An opening that hasn't been collected needs Update to come round, since that is where
  // FinishOpening attaches the mixer.
  if (_opening.joinable()) return true;
  return std::ranges::any_of(_voices, [](const auto& entry) {
    const VoiceState& v = entry.second.state;
    // Loops and paused voices don't end by the clock, so they alone don't ask for frame time.
    return !v.paused && !v.loop;
  });
}

void SdlAudioBackend::Update(const platform::FrameTime& time) {
  FinishOpening();
  // A negative time step counts as none, so clocks never run backwards.
  const float elapsed = std::max(time.unscaledDeltaTime, 0.0f);
  for (auto it = _voices.begin(); it != _voices.end();) {
    const VoiceId id = it->first;
    VoiceState& voice = it->second.state;
    const bool advances = !voice.paused && it->second.startedFrame < time.frameCount;
    // The clock moves in clip time: a frame of 0.02 s at pitch 2 adds 0.04 s.
    if (advances) voice.position += elapsed * voice.pitch;
    // Silent voices end on the clock; heard ones once the mixer has played them out.
    const bool ended = advances && voice.position >= voice.length && !voice.loop && !(_mixer && _mixer->IsPlaying(id));
    if (advances && voice.loop && voice.position >= voice.length)
      voice.position = std::fmod(voice.position, voice.length);
    if (ended) {
      if (_mixer) _mixer->Stop(id);
      // erase returns the next voice, so the iterator is stepped by hand only in the other branch.
      it = _voices.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace kestrova::desktop
