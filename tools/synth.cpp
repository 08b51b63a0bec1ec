// kestrova_synth: makes every sound the game asks for by name, from
// nothing but arithmetic, so the project ships no recorded audio.
//
// usage: kestrova_synth OUTPUT_FOLDER   writes OUTPUT_FOLDER/sounds/<name>.wav
//        kestrova_synth OUTPUT_FOLDER MANIFEST   also lists the files written in MANIFEST
//        kestrova_synth --list          prints the file names, one a line
//
// Every file is 16-bit mono PCM at 22050 Hz. The output is the same bytes on
// every run: noise comes from a fixed generator seeded by the sound's name.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// ---- building blocks ----

// Small, fast and the same everywhere (xorshift32).
class Noise {
 public:
  explicit Noise(std::string_view seed) {
    std::uint32_t h = 2166136261u;  // FNV-1a of the sound's name
    for (char c : seed) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    _state = h == 0 ? 1u : h;
  }
  // -1 to 1.
  double Next() {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return static_cast<double>(_state) / 2147483647.5 - 1.0;
  }

 private:
  std::uint32_t _state;
};

enum class Wave { Sine, Triangle, Square, Saw };

double Oscillate(Wave wave, double phase) {  // phase in cycles
  const double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine:
      return std::sin(2.0 * kPi * p);
    case Wave::Triangle:
      return 4.0 * std::abs(p - 0.5) - 1.0;
    case Wave::Square:
      return p < 0.5 ? 0.7 : -0.7;
    case Wave::Saw:
      return 2.0 * p - 1.0;
  }
  return 0.0;
}

// Attack, then an exponential decay with time constant `decay` (seconds).
double Pluck(double t, double attack, double decay) {
  if (t < 0.0) return 0.0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Linear attack and release around a flat part; 0 outside 0..length.
double Gate(double t, double length, double attack, double release) {
  if (t < 0.0 || t > length) return 0.0;
  double level = 1.0;
  if (t < attack) level = t / attack;
  if (t > length - release) level = std::min(level, (length - t) / release);
  return level;
}

double NoteFrequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A sound being built: samples, added to at any time offset. With `wrap`,
// what runs past the end comes back in at the start, so loops are seamless.
class Track {
 public:
  Track(double seconds, bool wrap) : _samples(static_cast<std::size_t>(seconds * kRate), 0.0), _wrap(wrap) {}

  std::size_t Size() const { return _samples.size(); }
  std::vector<double>& Samples() { return _samples; }

  void Add(std::size_t index, double value) {
    if (index >= _samples.size()) {
      if (!_wrap) return;
      index %= _samples.size();
    }
    _samples[index] += value;
  }

  // A tone from `start` for `length` seconds; the frequency glides from f0
  // to f1; `envelope(t)` shapes it.
  void Tone(double start, double length, double f0, double f1, Wave wave, double gain,
            const std::function<double(double)>& envelope) {
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(length * kRate);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double f = f0 + (f1 - f0) * (t / length);
      Add(first + i, gain * envelope(t) * Oscillate(wave, phase));
      phase += f / kRate;
    }
  }

  // Noise through a one-pole low-pass (cutoff in Hz; <= 0: unfiltered) and,
  // with `highPass`, with that low-passed part taken out instead.
  void Hiss(double start, double length, double cutoff, bool highPass, double gain, Noise& noise,
            const std::function<double(double)>& envelope) {
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(length * kRate);
    const double a = cutoff > 0.0 ? 1.0 - std::exp(-2.0 * kPi * cutoff / kRate) : 1.0;
    double low = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
      const double raw = noise.Next();
      low += a * (raw - low);
      const double value = highPass ? raw - low : low;
      Add(first + i, gain * envelope(static_cast<double>(i) / kRate) * value);
    }
  }

  // A bell: a few inharmonic partials that fade at different rates.
  void Bell(double start, double f, double gain, double decay) {
    const double partials[][3] = {{1.0, 1.0, 1.0}, {2.76, 0.5, 0.6}, {5.4, 0.25, 0.35}, {8.93, 0.12, 0.2}};
    for (const auto& p : partials) {
      const double d = decay * p[2];
      Tone(start, d * 6.0, f * p[0], f * p[0], Wave::Sine, gain * p[1], [d](double t) { return Pluck(t, 0.002, d); });
    }
  }

  // A short knock: a falling sine thump with a click of noise on top.
  void Knock(double start, double f, double gain, Noise& noise) {
    Tone(start, 0.12, f * 1.6, f, Wave::Sine, gain, [](double t) { return Pluck(t, 0.001, 0.025); });
    Hiss(start, 0.03, 3000.0, false, gain * 0.5, noise, [](double t) { return Pluck(t, 0.0005, 0.006); });
  }

 private:
  std::vector<double> _samples;
  bool _wrap;
};

// ---- music ----

constexpr int kRest = -99;  // a melody step without a note

struct Song {
  double bpm;
  int root;                            // MIDI note of the key
  std::vector<std::vector<int>> bars;  // chord of each bar, semitones from the root
  std::vector<int> melody;             // one note per eighth, semitones from the root, or kRest
  Wave lead;
};

// Pads hold each bar's chord, the bass plays its root on the beats, the
// lead plays the melody in eighths; the whole thing loops.
void PlaySong(Track& track, const Song& song) {
  const double beat = 60.0 / song.bpm;
  const double bar = beat * 4.0;
  for (std::size_t b = 0; b < song.bars.size(); ++b) {
    const double start = bar * static_cast<double>(b);
    for (int note : song.bars[b]) {
      const double f = NoteFrequency(song.root + note);
      track.Tone(start, bar, f, f, Wave::Triangle, 0.09, [bar](double t) { return Gate(t, bar, 0.08, 0.25); });
    }
    const double bass = NoteFrequency(song.root + song.bars[b].front() - 12);
    for (int k = 0; k < 4; ++k) {
      track.Tone(start + beat * k, beat, bass, bass, Wave::Sine, 0.3, [](double t) { return Pluck(t, 0.005, 0.18); });
    }
  }
  for (std::size_t i = 0; i < song.melody.size(); ++i) {
    if (song.melody[i] == kRest) continue;
    const double f = NoteFrequency(song.root + 12 + song.melody[i]);
    track.Tone(beat * 0.5 * static_cast<double>(i), beat * 1.5, f, f, song.lead, 0.16,
               [](double t) { return Pluck(t, 0.01, 0.22); });
  }
}

double SongSeconds(const Song& song) { return 60.0 / song.bpm * 4.0 * static_cast<double>(song.bars.size()); }

// Major-key chords, in semitones from the key's root.
const std::vector<int> kI = {0, 4, 7}, kIV = {5, 9, 12}, kV = {7, 11, 14}, kVi = {9, 12, 16}, kIi = {2, 5, 9};
constexpr int R = kRest;  // short, for the melody tables

// Melodies: one line a bar, eight eighths each.
const Song kHome{96, 60, {kI, kVi, kIV, kV},
                 {0, 4, 7, 4, 9, 7, 4, R,
                  9, 12, 9, 7, 4, 2, 0, R,
                  5, 9, 12, 9, 7, 5, 4, 2,
                  7, 11, 14, 11, 7, 5, 2, R},
                 Wave::Triangle};
const Song kGame{84, 57, {kVi, kIV, kI, kV},
                 {9, R, 12, 11, 9, R, 7, R,
                  5, 9, 12, R, 9, 7, 5, 4,
                  4, 7, 12, R, 11, 9, 7, 4,
                  7, R, 11, 14, 11, R, 7, R},
                 Wave::Sine};
const Song kEnd{112, 62, {kI, kIV, kIi, kV, kI, kVi, kIV, kV},
                {0, 4, 7, 12, 7, 4, 0, 4,
                 5, 9, 12, 17, 12, 9, 5, 9,
                 2, 5, 9, 14, 9, 5, 2, 5,
                 7, 11, 14, 19, 14, 11, 7, 11,
                 12, R, 7, 4, 0, 4, 7, R,
                 9, 12, 16, 12, 9, 4, 0, R,
                 5, 9, 12, 9, 7, 11, 14, 11,
                 12, R, R, R, 0, R, R, R},
                Wave::Square};

// ---- the catalogue ----

struct Recipe {
  const char* name;
  double seconds;
  bool loop;  // music and ambience: seamless when repeated
  std::function<void(Track&, Noise&)> make;
};

double Ms(double ms) { return ms / 1000.0; }

// A switch click: a bright tick and a short tone of `f`.
void Click(Track& t, Noise& n, double at, double f, double gain) {
  t.Hiss(at, Ms(8), 0.0, true, gain * 0.6, n, [](double x) { return Pluck(x, 0.0003, 0.0015); });
  t.Tone(at, Ms(60), f, f * 0.92, Wave::Square, gain * 0.35, [](double x) { return Pluck(x, 0.001, 0.012); });
}

void Footstep(Track& t, Noise& n, double at, double gain) {
  t.Knock(at, 70.0, gain, n);
  t.Hiss(at, Ms(90), 1200.0, false, gain * 0.8, n, [](double x) { return Pluck(x, 0.004, 0.03); });
}

void Whoosh(Track& t, Noise& n, double length, double cutoff, double gain) {
  t.Hiss(0.0, length, cutoff, false, gain, n, [length](double x) { return std::sin(kPi * x / length); });
}

const std::vector<Recipe>& Catalogue() {
  static const std::vector<Recipe> recipes = {
      // ---- music ----
      {"bgm_home", SongSeconds(kHome), true, [](Track& t, Noise&) { PlaySong(t, kHome); }},
      {"bgm_game1", SongSeconds(kGame), true, [](Track& t, Noise&) { PlaySong(t, kGame); }},
      {"bgm_end1", SongSeconds(kEnd), true, [](Track& t, Noise&) { PlaySong(t, kEnd); }},
      // ---- interface ----
      {"button_switch1", 0.1, false, [](Track& t, Noise& n) { Click(t, n, 0.0, 1800.0, 1.0); }},
      {"button_switch2", 0.1, false, [](Track& t, Noise& n) { Click(t, n, 0.0, 1300.0, 0.8); }},
      {"button_switch10", 0.2, false,
       [](Track& t, Noise& n) {
         Click(t, n, 0.0, 900.0, 0.9);
         Click(t, n, 0.07, 700.0, 0.8);
       }},
      {"button_switch12", 0.12, false,
       [](Track& t, Noise& n) {
         Click(t, n, 0.0, 2200.0, 0.7);
         t.Tone(0.0, 0.1, 1320.0, 1320.0, Wave::Sine, 0.4, [](double x) { return Pluck(x, 0.002, 0.03); });
       }},
      {"button_switch14", 0.15, false,
       [](Track& t, Noise& n) {
         Click(t, n, 0.0, 1500.0, 0.7);
         t.Tone(0.02, 0.1, 600.0, 900.0, Wave::Triangle, 0.4, [](double x) { return Pluck(x, 0.003, 0.03); });
       }},
      // ---- rewards ----
      {"suzu2", 1.2, false,
       [](Track& t, Noise&) {
         for (int i = 0; i < 4; ++i) t.Bell(0.06 * i, 2637.0 + 180.0 * (i % 2), 0.3, 0.25);
       }},
      {"item_get1", 0.7, false,
       [](Track& t, Noise&) {
         const int notes[] = {72, 76, 79, 84};
         for (int i = 0; i < 4; ++i) {
           const double f = NoteFrequency(notes[i]);
           t.Tone(0.07 * i, 0.4, f, f, Wave::Triangle, 0.45, [](double x) { return Pluck(x, 0.004, 0.1); });
         }
       }},
      {"item_get2", 1.2, false,
       [](Track& t, Noise&) {
         const int notes[] = {67, 72, 76, 79, 84, 88};
         for (int i = 0; i < 6; ++i) t.Bell(0.08 * i, NoteFrequency(notes[i]), 0.25, 0.18);
       }},
      {"shine1", 1.5, false,
       [](Track& t, Noise& n) {
         t.Tone(0.0, 1.2, 1800.0, 4200.0, Wave::Sine, 0.12, [](double x) { return Gate(x, 1.2, 0.3, 0.8); });
         t.Hiss(0.0, 1.2, 0.0, true, 0.05, n, [](double x) { return Gate(x, 1.2, 0.4, 0.8); });
         for (int i = 0; i < 5; ++i) t.Bell(0.2 + 0.15 * i, 3136.0 * (1.0 + 0.12 * i), 0.16, 0.12);
       }},
      // ---- puzzles ----
      {"gimmick_clear", 1.0, false,
       [](Track& t, Noise&) {
         const int chord[] = {72, 76, 79};
         for (int i = 0; i < 3; ++i) {
           const double f = NoteFrequency(chord[i]);
           t.Tone(0.05 * i, 0.9, f, f, Wave::Triangle, 0.3, [](double x) { return Pluck(x, 0.005, 0.25); });
         }
         t.Bell(0.15, NoteFrequency(96), 0.15, 0.2);
       }},
      {"gimmick_ng", 0.5, false,
       [](Track& t, Noise&) {
         t.Tone(0.0, 0.18, 220.0, 200.0, Wave::Square, 0.45, [](double x) { return Gate(x, 0.18, 0.005, 0.04); });
         t.Tone(0.22, 0.22, 196.0, 170.0, Wave::Square, 0.45, [](double x) { return Gate(x, 0.22, 0.005, 0.06); });
       }},
      // ---- moving between rooms ----
      {"walk_footstep1", 0.8, false,
       [](Track& t, Noise& n) {
         Footstep(t, n, 0.0, 0.9);
         Footstep(t, n, 0.38, 0.75);
       }},
      {"water4", 1.0, false,
       [](Track& t, Noise& n) {
         t.Hiss(0.0, 1.0, 900.0, false, 0.6, n, [](double x) { return Gate(x, 1.0, 0.05, 0.5); });
         for (int i = 0; i < 6; ++i) {
           const double f = 500.0 + 170.0 * ((i * 7) % 5);
           t.Tone(0.1 + 0.13 * i, 0.08, f, f * 1.8, Wave::Sine, 0.3, [](double x) { return Pluck(x, 0.002, 0.02); });
         }
       }},
      {"ladder_slow1", 3.2, false,
       [](Track& t, Noise& n) {  // a rung every half second through the slow climb
         for (int i = 0; i < 6; ++i) t.Knock(0.05 + 0.5 * i, i % 2 == 0 ? 180.0 : 165.0, 0.8, n);
       }},
      {"ladder_fast1", 0.6, false,
       [](Track& t, Noise& n) {
         for (int i = 0; i < 4; ++i) t.Knock(0.02 + 0.13 * i, 200.0, 0.75, n);
       }},
      {"fly_short1", 1.2, false,
       [](Track& t, Noise& n) {
         Whoosh(t, n, 1.2, 1200.0, 0.9);
         t.Tone(0.0, 1.2, 220.0, 330.0, Wave::Saw, 0.08, [](double x) { return Gate(x, 1.2, 0.3, 0.6); });
       }},
      {"fly_short2", 0.6, false, [](Track& t, Noise& n) { Whoosh(t, n, 0.6, 2500.0, 1.0); }},
      {"fly_short3", 1.2, false,  // a landing: the rush falls and ends on a thud
       [](Track& t, Noise& n) {
         Whoosh(t, n, 1.0, 1800.0, 0.8);
         t.Tone(0.0, 1.0, 700.0, 200.0, Wave::Sine, 0.2, [](double x) { return Gate(x, 1.0, 0.05, 0.4); });
         t.Knock(0.95, 80.0, 1.0, n);
       }},
      {"tv1", 0.6, false,
       [](Track& t, Noise& n) {
         t.Tone(0.0, 0.05, 15000.0, 15000.0, Wave::Sine, 0.2, [](double x) { return Gate(x, 0.05, 0.001, 0.02); });
         t.Hiss(0.02, 0.55, 0.0, true, 0.5, n, [](double x) { return Gate(x, 0.55, 0.005, 0.3); });
         t.Tone(0.02, 0.55, 60.0, 60.0, Wave::Saw, 0.15, [](double x) { return Gate(x, 0.55, 0.005, 0.3); });
       }},
      // ---- keys and doors ----
      {"key_insert1", 0.4, false,
       [](Track& t, Noise& n) {
         t.Hiss(0.0, 0.2, 0.0, true, 0.35, n, [](double x) { return Gate(x, 0.2, 0.01, 0.05); });
         Click(t, n, 0.2, 2600.0, 0.8);
       }},
      {"key_unlock1", 0.5, false,
       [](Track& t, Noise& n) {
         Click(t, n, 0.0, 1600.0, 0.8);
         t.Knock(0.12, 320.0, 0.9, n);
         Click(t, n, 0.14, 3000.0, 0.6);
       }},
      {"door_open", 1.0, false,
       [](Track& t, Noise& n) {
         t.Tone(0.0, 0.7, 300.0, 420.0, Wave::Saw, 0.18, [](double x) { return Gate(x, 0.7, 0.05, 0.2); });
         t.Hiss(0.0, 0.7, 600.0, false, 0.3, n, [](double x) { return Gate(x, 0.7, 0.05, 0.3); });
         t.Knock(0.75, 90.0, 0.7, n);
       }},
      {"door_locked", 0.45, false,
       [](Track& t, Noise& n) {
         t.Knock(0.0, 140.0, 0.9, n);
         t.Knock(0.15, 130.0, 0.8, n);
         Click(t, n, 0.16, 900.0, 0.4);
       }},
      {"drawer_open", 0.6, false,
       [](Track& t, Noise& n) {
         t.Hiss(0.0, 0.45, 1800.0, false, 0.7, n, [](double x) { return Gate(x, 0.45, 0.03, 0.15); });
         t.Knock(0.45, 160.0, 0.5, n);
       }},
      {"drawer_close", 0.5, false,
       [](Track& t, Noise& n) {
         t.Hiss(0.0, 0.3, 1400.0, false, 0.7, n, [](double x) { return Gate(x, 0.3, 0.02, 0.05); });
         t.Knock(0.3, 110.0, 1.0, n);
       }},
      // ---- room ambience (loops) ----
      {"amb_clock", 2.0, true,
       [](Track& t, Noise& n) {
         for (int i = 0; i < 2; ++i) {
           Click(t, n, i * 1.0, 2400.0, 0.5);
           Click(t, n, i * 1.0 + 0.5, 2000.0, 0.4);
         }
       }},
      {"amb_wind", 6.0, true,
       [](Track& t, Noise& n) {
         // Two layers, slowly swelling against each other over the loop.
         t.Hiss(0.0, 6.0, 350.0, false, 1.0, n, [](double x) { return 0.6 + 0.4 * std::sin(2.0 * kPi * x / 6.0); });
         t.Hiss(0.0, 6.0, 900.0, false, 0.4, n, [](double x) { return 0.5 - 0.5 * std::cos(4.0 * kPi * x / 6.0); });
       }},
      {"amb_hum", 4.0, true,
       [](Track& t, Noise& n) {
         const auto steady = [](double) { return 1.0; };
         t.Tone(0.0, 4.0, 50.0, 50.0, Wave::Sine, 0.35, steady);
         t.Tone(0.0, 4.0, 100.0, 100.0, Wave::Sine, 0.2, steady);
         t.Tone(0.0, 4.0, 150.0, 150.0, Wave::Triangle, 0.08, steady);
         t.Hiss(0.0, 4.0, 4000.0, false, 0.03, n, steady);
       }},
      {"amb_drip", 3.0, true,
       [](Track& t, Noise&) {
         const double at[] = {0.2, 1.3, 2.1};
         for (double a : at) {
           t.Tone(a, 0.12, 900.0, 1700.0, Wave::Sine, 0.5, [](double x) { return Pluck(x, 0.002, 0.03); });
         }
       }},
  };
  return recipes;
}

// ---- writing ----

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFFu);
}

std::string Wav(const std::vector<double>& samples) {
  // Peak to -1 dBFS, whatever the recipe's gains added up to.
  double peak = 0.0;
  for (double s : samples) peak = std::max(peak, std::abs(s));
  const double scale = peak > 0.0 ? 0.89 / peak : 0.0;
  std::string data;
  data.reserve(samples.size() * 2);
  for (double s : samples) {
    const long v = std::lround(std::clamp(s * scale, -1.0, 1.0) * 32767.0);
    PutLe(data, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))), 2);
  }
  std::string out = "RIFF";
  PutLe(out, static_cast<std::uint32_t>(36 + data.size()), 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, kRate, 4);
  PutLe(out, kRate * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, static_cast<std::uint32_t>(data.size()), 4);
  return out + data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: kestrova_synth OUTPUT_FOLDER [MANIFEST] | --list\n");
    return 2;
  }
  const std::string_view arg = argv[1];
  if (arg == "--list") {
    for (const Recipe& r : Catalogue()) std::printf("sounds/%s.wav\n", r.name);
    return 0;
  }
  const std::filesystem::path folder = std::filesystem::path(arg) / "sounds";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", folder.string().c_str(), ec.message().c_str());
    return 1;
  }
  for (const Recipe& r : Catalogue()) {
    Track track(r.seconds, r.loop);
    Noise noise(r.name);
    r.make(track, noise);
    const std::filesystem::path file = folder / (std::string(r.name) + ".wav");
    std::ofstream out(file, std::ios::binary);
    out << Wav(track.Samples());
    if (!out) {
      std::fprintf(stderr, "%s: could not be written\n", file.string().c_str());
      return 1;
    }
  }
  // Written last, so it stands for a complete set.
  if (argc == 3) {
    std::ofstream manifest(argv[2]);
    for (const Recipe& r : Catalogue()) manifest << "sounds/" << r.name << ".wav\n";
    if (!manifest) {
      std::fprintf(stderr, "%s: could not be written\n", argv[2]);
      return 1;
    }
  }
  return 0;
}
