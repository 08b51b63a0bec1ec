/*
 * Builds small WAV and Ogg files byte by byte, writes them to temporary folders and checks what
 * the sound code makes of them. The tests climb in layers: the header reader gets raw files, the
 * mixer gets clips made in memory, and the back end gets a folder of known sounds, first without a
 * device and then on SDL's dummy and disk drivers. Without a device a voice's time comes from
 * simulated frames; with one it comes from the mixer in real time, so those tests poll with a
 * deadline. The driver is picked through environment variables, which must be set before a back
 * end is constructed. The last test measures the generated sound files of the build.
 */
#include "desktop/sdl_audio_backend.h"

#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "platform/engine_harness.h"
#include "support/test_support.h"

namespace kestrova::desktop {
namespace {

using platform::AudioBackend;
using platform::FrameTime;
using ::testing::HasSubstr;

// ---- writing test sound files ----

void PutU16(std::string& out, unsigned value) {
  // Low byte first, because the numbers in both RIFF and Ogg files are little-endian. The masks
  // drop whatever lies above 16 bits.
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
// Writes the low half first, so 44100 (0xAC44) becomes the bytes 44 AC 00 00.
void PutU32(std::string& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}
void PutU64(std::string& out, std::uint64_t value) {
  PutU32(out, static_cast<std::uint32_t>(value));
  PutU32(out, static_cast<std::uint32_t>(value >> 32));
}

// The tests fill this by position, as in {1, 8000, 16, "", false, true, 0x55}, so reordering the
// fields would silently change what those files contain.
struct WavLayout {
  int channels = 1;
  int rate = 8000;
  int bits = 16;          // 8, 16 (PCM) or 32 (float)
  std::string extra;      // a chunk written between the format and the data chunks
  bool openSize = false;  // the data chunk's size left at 0xFFFFFFFF
  bool withData = true;
  unsigned formatTag = 0;  // 0: PCM or float by `bits`
};

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  // Binary mode keeps bytes equal to a newline from being translated. The stream closes on return,
  // so the file is complete before a test reads it.
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// A WAV file of `frames` frames; `sample(frame, channel)` gives -1..1.
std::string WavBytes(const WavLayout& layout, std::size_t frames,
                     const std::function<float(std::size_t, int)>& sample = {}) {
  std::string data;
  for (std::size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < layout.channels; ++c) {
      // Clamped before scaling, so the rounded value fits the integer types below. Without a
      // sample function the file holds silence.
      const float v = sample ? std::clamp(sample(f, c), -1.0f, 1.0f) : 0.0f;
      if (layout.bits == 8) {
        // 8-bit WAV samples are unsigned with silence at 128: -1 becomes 1, 0 becomes 128 and 1
        // becomes 255.
        data += static_cast<char>(static_cast<unsigned char>(std::lround(v * 127.0f) + 128));
      } else if (layout.bits == 16) {
        // The cast through int16_t and uint16_t keeps the two's complement bits of negative
        // samples. A sample of 0.5 scales to 16383.5 and is stored as 16384.
        PutU16(data,
               static_cast<unsigned>(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f)))));
      } else {
        // Any depth other than 8 or 16 lands here and is stored as the bits of a 32-bit float,
        // copied with memcpy because a pointer cast would break the aliasing rules.
        std::uint32_t bitsOf = 0;
        std::memcpy(&bitsOf, &v, sizeof bitsOf);
        PutU32(data, bitsOf);
      }
    }
  }
  // Bytes in one frame across its channels: stereo at 16 bits gives 2 * 16 / 8 = 4.
  const int blockAlign = layout.channels * layout.bits / 8;
  std::string body = "WAVE";
  body += "fmt ";
  // The size of the format chunk's fields that follow: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
  PutU32(body, 16);
  // A tag set by the test wins, even if it contradicts the sample depth; that is how a file of an
  // unsupported format is made. Otherwise 3 marks float and 1 marks PCM.
  PutU16(body, layout.formatTag != 0 ? layout.formatTag : (layout.bits == 32 ? 3 : 1));
  PutU16(body, static_cast<unsigned>(layout.channels));
  PutU32(body, static_cast<std::uint32_t>(layout.rate));
  PutU32(body, static_cast<std::uint32_t>(layout.rate * blockAlign));
  PutU16(body, static_cast<unsigned>(blockAlign));
  PutU16(body, static_cast<unsigned>(layout.bits));
  // Copied as it stands, so the string must already be a whole chunk with its name, size and any
  // pad byte.
  body += layout.extra;
  if (layout.withData) {
    body += "data";
    // With openSize the field no longer tells how much data follows, so a reader can get the
    // length only from the bytes really in the file.
    PutU32(body, layout.openSize ? 0xFFFFFFFFu : static_cast<std::uint32_t>(data.size()));
    body += data;
  }
  std::string riff = "RIFF";
  // The RIFF size counts what comes after this field, which is why "WAVE" was put into the body
  // and not into the prefix.
  PutU32(riff, static_cast<std::uint32_t>(body.size()));
  return riff + body;
}

void WriteWav(const std::filesystem::path& file, const WavLayout& layout, std::size_t frames,
              const std::function<float(std::size_t, int)>& sample = {}) {
  WriteFile(file, WavBytes(layout, frames, sample));
}

// One Ogg page holding one packet of up to 255 bytes (the checksum is not
// checked by the header reader, so it is left 0).
std::string OggPage(std::uint32_t serial, std::uint64_t granule, const std::string& packet) {
  std::string page = "OggS";
  page += '\0';  // version
  page += '\0';  // flags
  // The granule position is what the length tests turn on: it says how many samples the stream has
  // reached at the end of this page.
  PutU64(page, granule);
  PutU32(page, serial);
  PutU32(page, 0);  // sequence
  PutU32(page, 0);  // checksum
  // One segment, whose length is the next byte. A packet longer than that byte can hold would get
  // a wrong length: 300 would be written as 44.
  page += static_cast<char>(1);
  page += static_cast<char>(packet.size());
  return page + packet;
}

std::string VorbisHead(int channels, std::uint32_t rate) {
  // The hex escape ends at the 'v', which is no hex digit, so this is the byte 1 followed by the
  // name.
  std::string p = "\x01vorbis";
  PutU32(p, 0);
  p += static_cast<char>(channels);
  PutU32(p, rate);
  // Of the three bitrates, upper, nominal and lower, just the nominal one is set.
  PutU32(p, 0);
  PutU32(p, 128000);
  PutU32(p, 0);
  p += static_cast<char>(0xB8);
  p += static_cast<char>(1);
  return p;
}

// The header of an Opus stream. The 44100 in it is the rate of the original input and must not be
// reported as the stream's rate, since Opus positions count at 48000 Hz.
std::string OpusHead(int channels, unsigned preSkip) {
  std::string p = "OpusHead";
  p += static_cast<char>(1);
  p += static_cast<char>(channels);
  PutU16(p, preSkip);
  PutU32(p, 44100);
  PutU16(p, 0);
  p += '\0';
  return p;
}

// ---- file headers ----

TEST(SoundFileInfoTest, ReadsLengthAndLayoutFromTheHeader) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    int channels;
    int rate;
    float seconds;
  };
  // The size field says 3 and leaves out the pad byte. A reader that does not skip the pad would
  // look for the data chunk one byte too early.
  std::string oddChunk = "LIST";
  PutU32(oddChunk, 3);
  oddChunk += "abc";
  oddChunk += '\0';  // the pad byte of an odd-sized chunk
  // Lengths are frames over rate, such as 11025 / 22050 = 0.5 s. For Vorbis the last position of
  // the stream's own serial counts, 88200 / 44100 = 2 s: the page of serial 9 belongs to another
  // stream, and a position of all ones means that no packet ends on that page. For Opus the
  // pre-skip comes off first: (24312 - 312) / 48000 = 0.5 s.
  const std::vector<Case> cases = {
      {"mono16.wav", WavBytes({1, 22050, 16}, 11025), 1, 22050, 0.5f},
      {"stereo8.wav", WavBytes({2, 8000, 8}, 2000), 2, 8000, 0.25f},
      {"float.wav", WavBytes({2, 48000, 32}, 12000), 2, 48000, 0.25f},
      {"padded.wav", WavBytes({1, 8000, 16, oddChunk}, 8000), 1, 8000, 1.0f},
      {"streamed.wav", WavBytes({1, 8000, 16, "", true}, 4000), 1, 8000, 0.5f},
      {"vorbis.ogg",
       OggPage(7, 0, VorbisHead(2, 44100)) + OggPage(9, 999999, "other stream") + OggPage(7, 88200, "audio") +
           OggPage(7, ~std::uint64_t{0}, "continued"),
       2, 44100, 2.0f},
      {"opus.ogg", OggPage(3, 0, OpusHead(1, 312)) + OggPage(3, 24312, "a"), 1, 48000, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir.Path() / c.name;
    WriteFile(file, c.bytes);
    std::string error;
    const auto info = ReadSoundFileInfo(file, &error);
    ASSERT_TRUE(info.has_value()) << error;
    EXPECT_EQ(info->channels, c.channels);
    EXPECT_EQ(info->rate, c.rate);
    EXPECT_NEAR(info->seconds, c.seconds, 1e-4f);
  }
}

TEST(SoundFileInfoTest, BadFilesAreRefusedWithTheFileAndReason) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: no file
    const char* reason;
  };
  // Each file fails at a different point. The tag 0x55 is reported in decimal as 85. The "\x7f"
  // stands in a literal of its own because the F of FLAC is a hex digit and would be drawn into
  // the escape. With a header page alone there is no later position to take a length from.
  const std::vector<Case> cases = {
      {"missing.wav", std::nullopt, "cannot be opened"},
      {"text.wav", "just some text, not a sound", "not a WAV or Ogg"},
      {"nodata.wav", WavBytes({1, 8000, 16, "", false, false}, 10), "no data chunk"},
      {"mp3.wav", WavBytes({1, 8000, 16, "", false, true, 0x55}, 10), "format tag 85"},
      {"flac.ogg",
       OggPage(1, 0,
               "\x7f"
               "FLAC...."),
       "neither Vorbis nor Opus"},
      {"headonly.ogg", OggPage(1, 0, VorbisHead(1, 8000)), "no page after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir.Path() / c.name;
    // The missing file is simply not written, while its path is still passed to the reader.
    if (c.bytes) WriteFile(file, *c.bytes);
    std::string error;
    EXPECT_FALSE(ReadSoundFileInfo(file, &error).has_value());
    EXPECT_THAT(error, HasSubstr(c.name));
    EXPECT_THAT(error, HasSubstr(c.reason));
  }
}

// ---- mixing ----

// A mono clip at 100 Hz whose frame i holds i / 10: what a voice renders
// tells where in the clip it was.
std::shared_ptr<const PcmClip> Ramp() {
  // Ten frames, 0.1 s in all. Rate and channel count match the mono mixers of the tests below,
  // since a mixer refuses a clip of another layout.
  auto clip = std::make_shared<PcmClip>();
  clip->channels = 1;
  clip->rate = 100;
  for (int i = 0; i < 10; ++i) clip->samples.push_back(static_cast<float>(i) / 10.0f);
  return clip;
}

std::vector<float> Render(VoiceMixer& mixer, std::size_t frames) {
  // Filled with 99 so that a frame the mixer leaves untouched shows up as an error; silence has to
  // be written as zeros.
  std::vector<float> out(frames * static_cast<std::size_t>(mixer.Channels()), 99.0f);
  mixer.Render(out.data(), frames);
  return out;
}

void ExpectSamples(const std::vector<float>& actual, const std::vector<float>& expected) {
  // Stops this helper on a size mismatch, before the loop could index past the shorter vector. The
  // calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "at frame " << i;
}

TEST(VoiceMixerTest, AVoicePlaysItsClipAtItsLevelPitchLoopAndOffset) {
  struct Case {
    const char* name;
    float level, pitch;
    bool loop;
    float offset;  // seconds
    std::vector<float> expected;
    bool playingAfter;
  };
  // At 100 Hz an offset of 0.07 s is frame 7, and pitch 0.5 moves half a frame per output frame. A
  // looping voice at 9.5 lies midway between .9 and the first sample 0, hence .45. The offset 0.23
  // s is frame 23, which wraps to 3 in a ten-frame loop. At pitch 0 the voice stays alive but
  // gives 0 instead of repeating the sample it stands on.
  const std::vector<Case> cases = {
      {"full level, once", 1.0f, 1.0f, false, 0.0f, {0, .1f, .2f, .3f, .4f, .5f, .6f, .7f, .8f, .9f, 0, 0}, false},
      {"half level", 0.5f, 1.0f, false, 0.0f, {0, .05f, .1f, .15f, .2f, .25f, .3f, .35f, .4f, .45f, 0, 0}, false},
      {"double speed ends in half the frames", 1.0f, 2.0f, false, 0.0f, {0, .2f, .4f, .6f, .8f, 0, 0}, false},
      {"half speed interpolates", 1.0f, 0.5f, false, 0.0f, {0, .05f, .1f, .15f, .2f}, true},
      {"from an offset", 1.0f, 1.0f, false, 0.07f, {.7f, .8f, .9f, 0}, false},
      {"looping wraps to the start", 1.0f, 1.0f, true, 0.08f, {.8f, .9f, 0, .1f, .2f}, true},
      {"a loop blends its end into its start", 1.0f, 0.5f, true, 0.09f, {.9f, .45f, 0, .05f}, true},
      {"a loop offset past the end wraps", 1.0f, 1.0f, true, 0.23f, {.3f, .4f}, true},
      {"an offset past the end plays nothing", 1.0f, 1.0f, false, 0.5f, {0, 0}, false},
      {"pitch 0 holds still and silent", 1.0f, 0.0f, false, 0.03f, {0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh mixer for each case, so no voice is carried over under the same id.
    VoiceMixer mixer(1, 100);
    ASSERT_TRUE(mixer.Start(1, Ramp(), c.level, c.pitch, c.loop, c.offset));
    ExpectSamples(Render(mixer, c.expected.size()), c.expected);
    EXPECT_EQ(mixer.IsPlaying(1), c.playingAfter);
  }
}

TEST(VoiceMixerTest, PausingHoldsTheVoiceWhereItIsInSilence) {
  VoiceMixer mixer(1, 100);
  ASSERT_TRUE(mixer.Start(1, Ramp(), 1.0f, 1.0f, false, 0.0f));
  ExpectSamples(Render(mixer, 3), {0, .1f, .2f});
  mixer.SetPaused(1, true);
  ExpectSamples(Render(mixer, 4), {0, 0, 0, 0});
  // Three frames were rendered before the pause, 3 / 100 = 0.03 s; the four silent ones must not
  // move the position.
  EXPECT_NEAR(*mixer.Position(1), 0.03f, 1e-6f);
  EXPECT_TRUE(mixer.IsPlaying(1));
  mixer.SetPaused(1, false);
  ExpectSamples(Render(mixer, 2), {.3f, .4f});
}

TEST(VoiceMixerTest, LevelAndPitchChangeAVoiceWhilePlaying) {
  VoiceMixer mixer(1, 100);
  ASSERT_TRUE(mixer.Start(1, Ramp(), 1.0f, 1.0f, false, 0.0f));
  ExpectSamples(Render(mixer, 2), {0, .1f});
  mixer.SetLevel(1, 0.5f);
  mixer.SetPitch(1, 2.0f);
  ExpectSamples(Render(mixer, 3), {.1f, .2f, .3f});  // frames 2, 4, 6 at half level
  mixer.SetLevel(1, 7.0f);                           // clamped to 1
  // The voice stands at frame 8 after the previous render. That frame sounds at full level, and
  // the next step, to frame 10, is past the end.
  ExpectSamples(Render(mixer, 2), {.8f, 0});
  EXPECT_FALSE(mixer.IsPlaying(1));
}

TEST(VoiceMixerTest, VoicesAddUpAndTheSumIsClamped) {
  auto loud = std::make_shared<PcmClip>();
  loud->channels = 2;
  loud->rate = 100;
  // Two stereo frames, interleaved left and right. The opposite signs reveal swapped channels and
  // let one render reach both limits of the clamp.
  loud->samples = {0.7f, -0.7f, 0.7f, -0.7f};
  VoiceMixer mixer(2, 100);
  ASSERT_TRUE(mixer.Start(1, loud, 1.0f, 1.0f, false, 0.0f));
  ASSERT_TRUE(mixer.Start(2, loud, 0.2f, 1.0f, true, 0.0f));
  // Both channels of both voices: 0.7 + 0.14, then the loop alone once the first ended.
  ExpectSamples(Render(mixer, 3), {.84f, -.84f, .84f, -.84f, .14f, -.14f});
  ASSERT_TRUE(mixer.Start(3, loud, 1.0f, 1.0f, true, 0.0f));
  ASSERT_TRUE(mixer.Start(4, loud, 1.0f, 1.0f, true, 0.0f));
  // The looping voice and the two new ones add up to .14 + .7 + .7 = 1.54, which is cut to 1.
  ExpectSamples(Render(mixer, 1), {1.0f, -1.0f});
  // Voice 1 has ended but is still counted; an ended voice keeps its place until RemoveEnded takes
  // it out and reports how many went.
  EXPECT_EQ(mixer.VoiceCount(), 4u);
  EXPECT_EQ(mixer.RemoveEnded(), 1u);
  mixer.Stop(3);
  mixer.Stop(4);
  // The quiet loop comes back at its own level, so the clamp worked on the sum and left the voice
  // unchanged.
  ExpectSamples(Render(mixer, 1), {.14f, -.14f});
}

// The mixer does not convert: channel count and rate must both equal its own. A refused start, a
// null clip included, leaves no voice behind.
TEST(VoiceMixerTest, ClipsOfAnotherLayoutAreRefused) {
  VoiceMixer mixer(2, 100);
  EXPECT_FALSE(mixer.Start(1, Ramp(), 1.0f, 1.0f, false, 0.0f));  // mono
  auto otherRate = std::make_shared<PcmClip>(PcmClip{2, 200, {0.5f, 0.5f}});
  EXPECT_FALSE(mixer.Start(2, otherRate, 1.0f, 1.0f, false, 0.0f));
  EXPECT_FALSE(mixer.Start(3, nullptr, 1.0f, 1.0f, false, 0.0f));
  EXPECT_EQ(mixer.VoiceCount(), 0u);
  ExpectSamples(Render(mixer, 1), {0, 0});
}

// ---- the back end ----

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // Keeps the name as a bare pointer, so it must outlive the object; the tests pass string
  // literals. Declare it before the back end that reads the variable, so that it is set in time
  // and restored after the back end is gone.
  ScopedEnv(const char* name, const std::string& value) : _name(name) {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. An
    // empty optional means the variable was unset, which differs from being set to an empty
    // string.
    if (const char* old = std::getenv(name)) _old = old;
    ::setenv(name, value.c_str(), 1);
  }
  // A variable that did not exist before is removed again, so later tests in the process see the
  // environment as it was.
  ~ScopedEnv() {
    if (_old) {
      ::setenv(_name, _old->c_str(), 1);
    } else {
      ::unsetenv(_name);
    }
  }
  // A copy would restore the variable a second time, possibly while the first object is still
  // meant to hold it.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* _name;
  std::optional<std::string> _old;
};

// A sounds folder: "tone" (0.5 s of 440 Hz at 0.8, mono), "long" (2 s of a
// constant 0.5, stereo), "tick.ogg" (a header-only Ogg of 0.25 s) and
// "broken" (not a sound).
class SoundsFolder {
 public:
  // Lengths follow from the frame counts: 11025 / 22050 = 0.5 s, 88200 / 44100 = 2 s and 2000 /
  // 8000 = 0.25 s.
  SoundsFolder() {
    WriteWav(Path() / "tone.wav", {1, 22050, 16}, 11025, [](std::size_t f, int) {
      return 0.8f * std::sin(static_cast<float>(f) * 2.0f * 3.14159265f * 440.0f / 22050.0f);
    });
    WriteWav(Path() / "long.wav", {2, 44100, 16}, 88200, [](std::size_t, int) { return 0.5f; });
    WriteFile(Path() / "tick.ogg", OggPage(5, 0, VorbisHead(1, 8000)) + OggPage(5, 2000, "x"));
    // Has the RIFF and WAVE marks in their places but no usable chunk after them, so it is found
    // by name and fails when it is read.
    WriteFile(Path() / "broken.wav", "RIFF....WAVEjunk");
  }
  const std::filesystem::path& Path() const { return _dir.Path(); }

 private:
  test::TempDir _dir;
};

// Runs the back end's per-frame work as the engine would.
void RunFrame(AudioBackend& backend, std::int64_t frame, float seconds) {
  FrameTime time;
  // The back end tells frames apart by this number: passing the same one twice lets no time go by.
  time.frameCount = frame;
  // Scaled and unscaled time are set alike, so these tests do not show which of the two drives a
  // voice's clock.
  time.deltaTime = time.unscaledDeltaTime = seconds;
  backend.FrameUpdate(time);
}

TEST(SdlAudioBackendTest, WithoutADeviceItRunsSilently) {
  SoundsFolder sounds;
  struct Case {
    const char* name;
    bool openDevice;
    const char* driver;  // SDL_AUDIODRIVER
  };
  // The first case names a driver that would work, which shows that the setting alone keeps the
  // device closed.
  const std::vector<Case> cases = {
      {"no device asked for", false, "dummy"},
      {"SDL has no such audio driver", true, "no_such_driver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
    SdlAudioBackend backend({sounds.Path(), c.openDevice});
    EXPECT_FALSE(backend.HasDevice());
    // A reason is given even when no device was asked for.
    EXPECT_FALSE(backend.DeviceError().empty());
    EXPECT_EQ(backend.DeviceChannels(), 0);
    EXPECT_NEAR(backend.ClipLength("tone"), 0.5f, 1e-4f);
    EXPECT_NEAR(backend.ClipLength("tick"), 0.25f, 1e-4f);
    // Filled by position: source, clip, one-shot, level, loop, pitch and start offset in seconds.
    const AudioBackend::VoiceId voice = backend.StartVoice({"Room/Speaker", "tone", false, 0.7f, false, 1.0f, 0.1f});
    ASSERT_NE(voice, 0u);
    const auto state = backend.Voice(voice);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->sourcePath, "Room/Speaker");
    EXPECT_EQ(state->clip, "tone");
    EXPECT_FLOAT_EQ(state->level, 0.7f);
    // The offset is reported at once, before a frame has run.
    EXPECT_FLOAT_EQ(state->position, 0.1f);
    EXPECT_NEAR(state->length, 0.5f, 1e-4f);
  }
}

TEST(SdlAudioBackendTest, ClipsAreFoundByNameWithOrWithoutAnExtension) {
  SoundsFolder sounds;
  std::filesystem::create_directories(sounds.Path() / "room");
  WriteWav(sounds.Path() / "room" / "creak.wav", {1, 8000, 16}, 800);
  // Rooted in the subfolder, so that "../tone" and the absolute path name files that do exist but
  // must still not be found.
  SdlAudioBackend backend({sounds.Path() / "room", false});
  struct Case {
    std::string clip;
    const char* file;  // "" when there is none
    float seconds;
  };
  const std::vector<Case> cases = {
      {"creak", "creak.wav", 0.1f},
      {"creak.wav", "creak.wav", 0.1f},
      {"../room/creak", "", 0.0f},  // names stay inside the folder
      {(sounds.Path() / "room" / "creak.wav").string(), "", 0.0f},
      {"../tone", "", 0.0f},
      {"", "", 0.0f},
  };
  SdlAudioBackend top({sounds.Path(), false});
  // An extension given by the caller is binding: "tick.wav" does not fall back to tick.ogg.
  // "broken" has a file but a length of 0, because finding a clip and reading it are separate
  // steps.
  const std::vector<Case> topCases = {
      {"tone", "tone.wav", 0.5f},      {"tone.wav", "tone.wav", 0.5f},    {"tick", "tick.ogg", 0.25f},
      {"tick.ogg", "tick.ogg", 0.25f}, {"room/creak", "creak.wav", 0.1f}, {"tick.wav", "", 0.0f},
      {"nothing", "", 0.0f},           {"broken", "broken.wav", 0.0f},
  };
  // Must exist before the lookups below, since the messages are logged while they run.
  test::LogCapture log;
  const auto check = [](SdlAudioBackend& output, const Case& c) {
    SCOPED_TRACE(c.clip);
    const auto file = output.ClipFile(c.clip);
    EXPECT_EQ(file ? file->filename().string() : "", c.file);
    EXPECT_NEAR(output.ClipLength(c.clip), c.seconds, 1e-4f);
    // A clip without a readable length cannot be started; the id 0 stands for no voice.
    if (c.seconds == 0.0f) {
      EXPECT_EQ(output.StartVoice({"S", c.clip, true}), 0u);
    }
  };
  for (const Case& c : cases) check(backend, c);
  for (const Case& c : topCases) check(top, c);
  EXPECT_TRUE(log.Contains("there is no sound file for the clip \"nothing\""));
  EXPECT_TRUE(log.Contains("the clip \"broken\" cannot be read"));
}

TEST(SdlAudioBackendTest, SilentVoicesKeepTimeAndEndOnTheirClock) {
  SoundsFolder sounds;
  SdlAudioBackend backend({sounds.Path(), false});
  // Four voices on the same 0.5 s clip, differing in pitch, looping and pausing, so one run of
  // frames shows how each affects the clock.
  const auto once = backend.StartVoice({"A", "tone", false, 1.0f, false, 1.0f, 0.0f});
  const auto fast = backend.StartVoice({"B", "tone", true, 1.0f, false, 2.0f, 0.0f});
  const auto looping = backend.StartVoice({"C", "tone", false, 1.0f, true, 1.0f, 0.0f});
  const auto paused = backend.StartVoice({"D", "tone", false, 1.0f, false, 1.0f, 0.0f});
  backend.PauseVoice(paused);
  ASSERT_EQ(backend.LiveVoiceCount(), 4u);

  RunFrame(backend, 0, 0.1f);  // the frame they started in does not count
  EXPECT_FLOAT_EQ(backend.Voice(once)->position, 0.0f);
  RunFrame(backend, 1, 0.2f);
  EXPECT_NEAR(backend.Voice(once)->position, 0.2f, 1e-5f);
  // Pitch scales the clock: 0.2 s at double speed is 0.4 s of the clip.
  EXPECT_NEAR(backend.Voice(fast)->position, 0.4f, 1e-5f);
  RunFrame(backend, 2, 0.2f);  // the double-speed one-shot is past its end
  EXPECT_FALSE(backend.Voice(fast).has_value());
  RunFrame(backend, 2, 5.0f);  // the same frame again: no time passes
  EXPECT_NEAR(backend.Voice(once)->position, 0.4f, 1e-5f);
  RunFrame(backend, 3, 0.2f);
  // The clock has reached 0.6 s, past the 0.5 s of the clip, so the voice is dropped and its id
  // yields nothing.
  EXPECT_FALSE(backend.Voice(once).has_value());
  EXPECT_NEAR(backend.Voice(looping)->position, 0.1f, 1e-5f);  // 0.6 s into a 0.5 s loop
  EXPECT_FLOAT_EQ(backend.Voice(paused)->position, 0.0f);
  EXPECT_TRUE(backend.Voice(paused)->paused);

  backend.ResumeVoice(paused);
  backend.SetVoicePitch(paused, 0.5f);
  backend.SetVoiceLevel(paused, 2.0f);
  RunFrame(backend, 4, 0.4f);
  // 0.4 s at half speed advances the clip by 0.2 s; the time spent paused adds nothing. The level
  // of 2 is clamped to 1.
  EXPECT_NEAR(backend.Voice(paused)->position, 0.2f, 1e-5f);
  EXPECT_FLOAT_EQ(backend.Voice(paused)->pitch, 0.5f);
  EXPECT_FLOAT_EQ(backend.Voice(paused)->level, 1.0f);

  backend.StopVoice(looping);
  backend.StopVoice(looping);  // stopping twice is harmless
  backend.StopVoice(12345);
  // Just the resumed voice is left: two ended on their clocks, one was stopped, and the unknown id
  // changed nothing.
  EXPECT_EQ(backend.LiveVoiceCount(), 1u);
}

TEST(SdlAudioBackendTest, AnAudioSourceOnTheEngineRunsToTheEndOfTheFileLength) {
  SoundsFolder sounds;
  test::EngineHarness h;
  auto owned = std::make_unique<SdlAudioBackend>(SdlAudioSettings{sounds.Path(), false});
  // Taken before the move, because the engine owns the back end from then on. The pointer is good
  // for as long as the harness keeps that back end.
  SdlAudioBackend* backend = owned.get();
  h.engine.SetAudioBackend(std::move(owned));
  auto& source = h.engine.CreateObject("Speaker").AddComponent<platform::AudioSource>();
  source.SetClip("tone");
  source.SetVolume(0.5f);
  source.Play();
  source.PlayOneShot("tick", 0.5f);
  ASSERT_TRUE(source.IsPlaying());
  ASSERT_EQ(backend->LiveVoiceCount(), 2u);
  // After four steps the clocks stand at 0.3 or 0.4 s, depending on whether the first step counts.
  // Either way that is past the 0.25 s one-shot and short of the 0.5 s clip; three more steps pass
  // 0.5 s as well.
  for (int i = 0; i < 4; ++i) h.engine.Step(0.1f);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(source.OneShotCount(), 0u);  // the 0.25 s one-shot is over
  EXPECT_EQ(backend->LiveVoiceCount(), 1u);
  for (int i = 0; i < 3; ++i) h.engine.Step(0.1f);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(backend->LiveVoiceCount(), 0u);
}

// Waits (up to 10 s of real time) until the device has played `voice` to
// `seconds`; its position then.
float WaitUntilPlayedTo(const SdlAudioBackend& backend, AudioBackend::VoiceId voice, float seconds) {
  // The steady clock does not jump when the system time is changed, so the limit holds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Runs no frames, so progress can come from the device alone. For a looping voice the target
  // must lie below the clip's length, as the position wraps there.
  while (backend.Voice(voice) && backend.Voice(voice)->position < seconds &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A voice that has ended or is unknown gives 0, which fails the callers' lower bounds.
  return backend.Voice(voice) ? backend.Voice(voice)->position : 0.0f;
}

// SDL's "dummy" driver: a real mixer thread on a device that discards sound.
TEST(SdlAudioBackendTest, OnTheDummyDeviceVoicesArePlayedOut) {
  SoundsFolder sounds;
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  SdlAudioBackend backend({sounds.Path(), true, 22050, 256});
  ASSERT_TRUE(backend.HasDevice()) << backend.DeviceError();
  EXPECT_GT(backend.DeviceChannels(), 0);
  EXPECT_GT(backend.DeviceRate(), 0);
  const auto tone = backend.StartVoice({"A", "tone", true, 1.0f, false, 1.0f, 0.0f});
  const auto loop = backend.StartVoice({"B", "long", false, 1.0f, true, 1.0f, 0.0f});
  ASSERT_NE(tone, 0u);
  ASSERT_NE(loop, 0u);
  // The mixer, not the frame clock, tells where a heard voice is.
  EXPECT_GE(WaitUntilPlayedTo(backend, loop, 0.3f), 0.3f);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Well past its end on the clock, the one-shot goes once the mixer is done with it.
  std::int64_t frame = 1;
  // One simulated second per round puts the 0.5 s clip past its end on the frame clock almost at
  // once, but the voice stays until the mixer has finished it. The sleep gives the mixer thread
  // real time to do so, and the frame number must rise for time to pass.
  while (backend.Voice(tone).has_value() && std::chrono::steady_clock::now() < deadline) {
    RunFrame(backend, frame++, 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(backend.Voice(tone).has_value());
  EXPECT_TRUE(backend.Voice(loop).has_value());
}

// Opened in the background, the device is taken up on a later frame; a voice
// started before that keeps its clock meanwhile and is heard from where it is.
// A driver that fails leaves the back end silent, as a synchronous open does.
TEST(SdlAudioBackendTest, ADeviceOpenedInTheBackgroundTakesUpTheVoicesStartedMeanwhile) {
  SoundsFolder sounds;
  struct Case {
    const char* driver;
    bool device;
  };
  for (const Case& c : {Case{"dummy", true}, Case{"no_such_driver", false}}) {
    SCOPED_TRACE(c.driver);
    ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
    SdlAudioSettings settings{sounds.Path(), true, 22050, 256};
    settings.openInBackground = true;
    SdlAudioBackend backend(settings);
    const auto loop = backend.StartVoice({"B", "long", false, 1.0f, true, 1.0f, 0.25f});
    ASSERT_NE(loop, 0u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::int64_t frame = 1;
    // The opened device is taken up inside a frame, so frames must keep running while waiting.
    // Their length of 0 holds the voice's clock at 0.25 s.
    while (backend.IsOpening() && std::chrono::steady_clock::now() < deadline) {
      RunFrame(backend, frame++, 0.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(backend.HasDevice(), c.device) << backend.DeviceError();
    ASSERT_TRUE(backend.Voice(loop).has_value());
    if (!c.device) {
      EXPECT_FLOAT_EQ(backend.Voice(loop)->position, 0.25f);
      continue;
    }
    // With the clock held still, getting from 0.25 s to 0.5 s takes a device that plays the voice.
    EXPECT_GE(WaitUntilPlayedTo(backend, loop, 0.5f), 0.5f) << "heard on from its offset";
  }
}

// A deferred opening touches no device until StartOpening (the window's
// first picture): frames before it keep the voices' clocks, and the device,
// once open, plays them on from there.
TEST(SdlAudioBackendTest, ADeferredOpeningWaitsForItsStartAndKeepsTheClocks) {
  SoundsFolder sounds;
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  SdlAudioSettings settings{sounds.Path(), true, 22050, 256};
  settings.openInBackground = true;
  settings.deferOpen = true;
  SdlAudioBackend backend(settings);
  const auto loop = backend.StartVoice({"B", "long", false, 1.0f, true, 1.0f, 0.25f});
  ASSERT_NE(loop, 0u);
  // Numbered from 1, so all five frames count: 0.25 + 5 * 0.1 = 0.75 s. A voice started before the
  // first frame does not advance in frame 0.
  for (std::int64_t frame = 1; frame <= 5; ++frame) RunFrame(backend, frame, 0.1f);
  // A deferred opening already reports itself as opening, so this alone does not mean that work on
  // the device has begun.
  EXPECT_TRUE(backend.IsOpening());
  EXPECT_FALSE(backend.HasDevice());
  // SDL keeps this state for the whole process, so the check also needs the back ends of earlier
  // tests to have shut audio down again.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "nothing of the device before the start";
  ASSERT_TRUE(backend.Voice(loop).has_value());
  const float before = backend.Voice(loop)->position;
  EXPECT_NEAR(before, 0.75f, 1e-4f);  // five frames of 0.1 s on its clock
  backend.StartOpening();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::int64_t frame = 6;
  while (backend.IsOpening() && std::chrono::steady_clock::now() < deadline) {
    // Frames of length 0 let the device be taken up without moving the clock, so `before` is still
    // where playing should go on.
    RunFrame(backend, frame++, 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(backend.HasDevice()) << backend.DeviceError();
  EXPECT_GE(WaitUntilPlayedTo(backend, loop, before + 0.2f), before + 0.2f) << "heard on from its clock";
}

// SDL's "disk" driver writes what the device would play to a file: the
// back end's voices are in it, at their level.
TEST(SdlAudioBackendTest, WhatIsPlayedReachesTheDevice) {
  SoundsFolder sounds;
  test::TempDir out;
  const auto raw = out.Path() / "device.raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  // Has to be set, like the driver, before the back end opens the device. The temporary string is
  // fine because setenv copies it.
  ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
  int channels = 0;
  {
    // The inner scope destroys the back end before the file is read, so the device has stopped
    // writing by then. The channel count is copied out for the same reason.
    SdlAudioBackend backend({sounds.Path(), true, 44100, 512});
    ASSERT_TRUE(backend.HasDevice()) << backend.DeviceError();
    channels = backend.DeviceChannels();
    const auto quiet = backend.StartVoice({"A", "long", false, 0.25f, false, 1.0f, 0.0f});
    ASSERT_NE(quiet, 0u);
    // Waiting on both sides of the level change puts a stretch of each level into the file; 0.5 s
    // is still well inside the 2 s clip.
    ASSERT_GE(WaitUntilPlayedTo(backend, quiet, 0.2f), 0.2f);
    backend.SetVoiceLevel(quiet, 1.0f);
    ASSERT_GE(WaitUntilPlayedTo(backend, quiet, 0.5f), 0.5f);
  }
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The division drops an incomplete sample at the end. The device's output is read as 32-bit
  // floats.
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  ASSERT_GT(channels, 0);
  ASSERT_GT(samples.size(), 1000u);
  // The clip is a constant 0.5: first a quarter of it, then all of it.
  int quarter = 0;
  int full = 0;
  int other = 0;
  for (float s : samples) {
    // A quarter of the constant 0.5 is 0.125. The channels are counted together, and silence, such
    // as before the voice starts, falls into none of the three counts.
    if (std::abs(s - 0.125f) < 1e-3f) {
      ++quarter;
    } else if (std::abs(s - 0.5f) < 1e-3f) {
      ++full;
    } else if (std::abs(s) > 1e-3f) {
      ++other;
    }
  }
  EXPECT_GT(quarter, 100);
  EXPECT_GT(full, 100);
  EXPECT_LT(other, 64);  // the edges where a level changes mid-buffer
  // The quiet part comes before the loud one.
  const auto firstFull = std::find_if(samples.begin(), samples.end(), [](float s) { return s > 0.4f; });
  EXPECT_TRUE(std::none_of(firstFull, samples.end(), [](float s) { return std::abs(s - 0.125f) < 1e-3f; }));
}

// ---- the project's own sounds ----

// The generated sounds folder of this build, next to the tests' folder.
std::filesystem::path GeneratedFolder() {
  return std::filesystem::path(KESTROVA_TEST_OUTPUT).parent_path().parent_path() / "generated";
}

// The 16-bit mono samples of a generated file, as -1..1.
std::vector<float> ReadPcm16(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples;
  // Samples start at byte 44: 12 for the RIFF header, 24 for a plain format chunk and 8 for the
  // data chunk's header. This holds as long as no other chunk lies between. A shorter file gives
  // no samples, and an odd last byte is ignored.
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    // Joins the bytes low first; the cast to int16_t brings back the sign, so FF FF becomes -1.
    const auto v =
        static_cast<std::int16_t>(static_cast<unsigned>(bytes[i]) | static_cast<unsigned>(bytes[i + 1]) << 8);
    samples.push_back(static_cast<float>(v) / 32768.0f);
  }
  return samples;
}

TEST(GeneratedSoundsTest, EverySoundTheGamePlaysByNameIsThere) {
  const auto folder = GeneratedFolder();
  // Skipped instead of failed, because these files come from a separate build target that may not
  // have run.
  if (!std::filesystem::exists(folder / "sounds.txt")) {
    GTEST_SKIP() << "no generated sounds in " << folder << ": build the kestrova_generated target first";
  }
  enum class Kind { Music, Effect, Ambience };
  struct Case {
    const char* name;
    Kind kind;
  };
  const std::vector<Case> cases = {
      {"bgm_home", Kind::Music},         {"bgm_game1", Kind::Music},
      {"bgm_end1", Kind::Music},         {"button_switch1", Kind::Effect},
      {"button_switch2", Kind::Effect},  {"button_switch10", Kind::Effect},
      {"button_switch12", Kind::Effect}, {"button_switch14", Kind::Effect},
      {"suzu2", Kind::Effect},           {"item_get1", Kind::Effect},
      {"item_get2", Kind::Effect},       {"shine1", Kind::Effect},
      {"gimmick_clear", Kind::Effect},   {"gimmick_ng", Kind::Effect},
      {"walk_footstep1", Kind::Effect},  {"water4", Kind::Effect},
      {"ladder_slow1", Kind::Effect},    {"ladder_fast1", Kind::Effect},
      {"fly_short1", Kind::Effect},      {"fly_short2", Kind::Effect},
      {"fly_short3", Kind::Effect},      {"tv1", Kind::Effect},
      {"key_insert1", Kind::Effect},     {"key_unlock1", Kind::Effect},
      {"door_open", Kind::Effect},       {"door_locked", Kind::Effect},
      {"drawer_open", Kind::Effect},     {"drawer_close", Kind::Effect},
      {"amb_clock", Kind::Ambience},     {"amb_wind", Kind::Ambience},
      {"amb_hum", Kind::Ambience},       {"amb_drip", Kind::Ambience},
  };
  SdlAudioBackend backend({folder / "sounds", false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A missing or unreadable clip has length 0, which is below each kind's lower limit.
    const float seconds = backend.ClipLength(c.name);
    if (c.kind == Kind::Music) {
      EXPECT_GE(seconds, 4.0f);
      EXPECT_LE(seconds, 30.0f);
    } else if (c.kind == Kind::Effect) {
      EXPECT_GE(seconds, 0.05f);
      EXPECT_LE(seconds, 4.0f);
    } else {
      EXPECT_GE(seconds, 1.0f);
    }
    const auto file = backend.ClipFile(c.name);
    ASSERT_TRUE(file.has_value());
    const std::vector<float> samples = ReadPcm16(*file);
    ASSERT_FALSE(samples.empty());
    float peak = 0.0f;
    // The largest magnitude in either direction, so a waveform leaning to the negative side is
    // measured too.
    for (float s : samples) peak = std::max(peak, std::abs(s));
    EXPECT_NEAR(peak, 0.89f, 0.01f);  // levelled alike, so no sound drowns the others
    if (c.kind != Kind::Effect) {
      // A loop has no click where its end meets its start.
      EXPECT_LT(std::abs(samples.back() - samples.front()), 0.1f);
    } else {
      EXPECT_LT(std::abs(samples.back()), 0.05f);  // an effect has died away by its end
    }
  }
}

}  // namespace
}  // namespace kestrova::desktop
