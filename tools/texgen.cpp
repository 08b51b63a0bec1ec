// kestrova_texgen: draws the project's own pictures, so it ships no
// third-party art: tiling surface textures and item icons.
//
// usage: kestrova_texgen OUTPUT_FOLDER   writes OUTPUT_FOLDER/textures/<name>.png
//                                        and OUTPUT_FOLDER/icons/<name>.png
//        kestrova_texgen OUTPUT_FOLDER MANIFEST   also lists the files written in MANIFEST
//        kestrova_texgen --list          prints the file names, one a line
//
// Textures are 256x256, opaque and tile seamlessly; icons are 128x128
// shapes on a transparent ground. The same bytes come out on every run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asset_package.h"

namespace {

namespace platform = kestrova::platform;

constexpr double kPi = 3.14159265358979323846;

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
};

Color Rgb(int hex, double alpha = 1.0) {
  return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}
Color Scale(Color c, double k) {
  return {std::clamp(c.r * k, 0.0, 1.0), std::clamp(c.g * k, 0.0, 1.0), std::clamp(c.b * k, 0.0, 1.0), c.a};
}
Color Mix(Color a, Color b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

struct Vec {
  double x = 0, y = 0;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }

// An RGBA picture in floating point, straight (not premultiplied) alpha.
class Picture {
 public:
  Picture(int width, int height) : _w(width), _h(height), _px(static_cast<std::size_t>(width * height)) {
    for (auto& p : _px) p.a = 0.0;
  }
  int Width() const { return _w; }
  int Height() const { return _h; }
  Color& At(int x, int y) { return _px[static_cast<std::size_t>(y * _w + x)]; }

  // Lays `color` over the pixel with `coverage` (0..1): the "over" operator.
  void Blend(int x, int y, Color color, double coverage) {
    Color& dst = At(x, y);
    const double a = color.a * std::clamp(coverage, 0.0, 1.0);
    const double out = a + dst.a * (1.0 - a);
    if (out <= 0.0) return;
    const auto channel = [&](double s, double d) { return (s * a + d * dst.a * (1.0 - a)) / out; };
    dst = {channel(color.r, dst.r), channel(color.g, dst.g), channel(color.b, dst.b), out};
  }

  // Fills the shape whose signed distance (pixels, negative inside) is
  // `sdf`, edges smoothed over a pixel; `paint` colours each pixel. With an
  // outline, a dark rim of that width is drawn just inside the edge.
  void Fill(const std::function<double(Vec)>& sdf, const std::function<Color(Vec)>& paint, double outline = 0.0,
            Color rim = Rgb(0x201810)) {
    for (int y = 0; y < _h; ++y) {
      for (int x = 0; x < _w; ++x) {
        const Vec p{x + 0.5, y + 0.5};
        const double d = sdf(p);
        if (d > 1.0) continue;
        const double cover = std::clamp(0.5 - d, 0.0, 1.0);
        Color c = paint(p);
        if (outline > 0.0) c = Mix(c, Color{rim.r, rim.g, rim.b, c.a}, std::clamp(d + outline + 0.5, 0.0, 1.0));
        Blend(x, y, c, cover);
      }
    }
  }

  platform::Texture ToTexture() const {
    platform::Texture t{"", _w, _h, {}};
    t.pixels.reserve(_px.size() * 4);
    for (const Color& c : _px) {
      for (double v : {c.r, c.g, c.b, c.a})
        t.pixels.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)));
    }
    return t;
  }

 private:
  int _w, _h;
  std::vector<Color> _px;
};

// ---- shapes (signed distances in pixels) ----

auto Circle(Vec c, double r) {
  return [=](Vec p) { return Length(p - c) - r; };
}
auto Ring(Vec c, double r, double thickness) {
  return [=](Vec p) { return std::abs(Length(p - c) - r) - thickness / 2; };
}
// A box centred at `c` with half sizes `h`, corners rounded by `round`.
auto Box(Vec c, Vec h, double round = 0.0) {
  return [=](Vec p) {
    const Vec q{std::abs(p.x - c.x) - h.x + round, std::abs(p.y - c.y) - h.y + round};
    const Vec outside{std::max(q.x, 0.0), std::max(q.y, 0.0)};
    return Length(outside) + std::min(std::max(q.x, q.y), 0.0) - round;
  };
}
// A segment from a to b with round ends, `r` thick on each side.
auto Capsule(Vec a, Vec b, double r) {
  return [=](Vec p) {
    const Vec pa = p - a, ba = b - a;
    const double h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
    return Length(Vec{pa.x - ba.x * h, pa.y - ba.y * h}) - r;
  };
}
// Any simple polygon: distance to the nearest edge, negative inside.
auto Polygon(std::vector<Vec> points) {
  return [points = std::move(points)](Vec p) {
    double best = 1e9;
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Vec a = points[j], b = points[i];
      const Vec pa = p - a, ba = b - a;
      const double h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
      best = std::min(best, Length(Vec{pa.x - ba.x * h, pa.y - ba.y * h}));
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -best : best;
  };
}
auto Union(std::function<double(Vec)> a, std::function<double(Vec)> b) {
  return [=](Vec p) { return std::min(a(p), b(p)); };
}
auto Subtract(std::function<double(Vec)> a, std::function<double(Vec)> b) {
  return [=](Vec p) { return std::max(a(p), -b(p)); };
}

// A colour lit from the top left: lighter there, darker toward the bottom right.
auto Lit(Color base, double size = 128.0) {
  return [=](Vec p) { return Scale(base, 1.25 - 0.5 * (p.x + p.y) / (2.0 * size)); };
}
auto Flat(Color c) {
  return [=](Vec) { return c; };
}

// ---- tiling noise ----

// Value noise on a lattice of `period` cells that wraps around the picture.
class TileNoise {
 public:
  explicit TileNoise(std::uint32_t seed) : _seed(seed) {}

  double Lattice(int x, int y, int period) const { return Lattice(x, y, period, period); }
  double Lattice(int x, int y, int periodX, int periodY) const {
    x = ((x % periodX) + periodX) % periodX;
    y = ((y % periodY) + periodY) % periodY;
    std::uint32_t h =
        _seed ^ (static_cast<std::uint32_t>(x) * 0x8da6b343u) ^ (static_cast<std::uint32_t>(y) * 0xd8163841u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<double>(h & 0xFFFFFF) / 16777215.0;
  }
  // u, v in 0..1 over the picture; cells `periodX` across and `periodY` down.
  double Value(double u, double v, int period) const { return Value(u, v, period, period); }
  double Value(double u, double v, int periodX, int periodY) const {
    const double x = u * periodX, y = v * periodY;
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Lattice(ix, iy, periodX, periodY), b = Lattice(ix + 1, iy, periodX, periodY);
    const double c = Lattice(ix, iy + 1, periodX, periodY), d = Lattice(ix + 1, iy + 1, periodX, periodY);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
  }
  // Octaves from `period` up, each twice as fine and half as strong; 0..1.
  double Fbm(double u, double v, int period, int octaves) const {
    double sum = 0, weight = 0, w = 1;
    for (int o = 0; o < octaves; ++o, period *= 2, w *= 0.5) {
      sum += w * Value(u, v, period);
      weight += w;
    }
    return sum / weight;
  }

 private:
  std::uint32_t _seed;
};

constexpr int kTexture = 256;

Picture Surface(const std::function<Color(double u, double v)>& shade) {
  Picture pic(kTexture, kTexture);
  for (int y = 0; y < kTexture; ++y) {
    for (int x = 0; x < kTexture; ++x) {
      Color c = shade((x + 0.5) / kTexture, (y + 0.5) / kTexture);
      c.a = 1.0;
      pic.At(x, y) = c;
    }
  }
  return pic;
}

Picture Wall() {
  const TileNoise n(11);
  return Surface([&](double u, double v) {
    const double plaster = n.Fbm(u, v, 8, 5);
    const double speck = n.Value(u, v, 128) > 0.93 ? 0.92 : 1.0;
    return Scale(Rgb(0xd8cbb3), (0.86 + 0.22 * plaster) * speck);
  });
}

Picture Floor() {
  const TileNoise n(23);
  return Surface([&](double u, double v) {
    constexpr int kTiles = 4;
    const double tu = u * kTiles, tv = v * kTiles;
    const int ix = static_cast<int>(tu), iy = static_cast<int>(tv);
    const double fx = tu - ix, fy = tv - iy;
    const double edge = std::min({fx, 1 - fx, fy, 1 - fy});
    if (edge < 0.025) return Scale(Rgb(0x4a4640), 0.9 + 0.2 * n.Value(u, v, 64));  // grout
    const bool dark = (ix + iy) % 2 == 1;
    const double vary = 0.92 + 0.12 * n.Lattice(ix, iy, kTiles);
    const double bevel = edge < 0.06 ? 0.9 : 1.0;
    return Scale(dark ? Rgb(0x6b5d50) : Rgb(0xbfb3a0), vary * bevel * (0.93 + 0.12 * n.Fbm(u, v, 16, 3)));
  });
}

Picture Wood() {
  const TileNoise n(37);
  return Surface([&](double u, double v) {
    constexpr int kPlanks = 4;
    const double pv = v * kPlanks;
    const int plank = static_cast<int>(pv);
    const double fy = pv - plank;
    if (fy < 0.03) return Rgb(0x2e1c10);  // the gap between planks
    // Grain: rings bent by noise, each plank shifted so they do not line up.
    const double shift = n.Lattice(plank, 0, kPlanks);
    const double bend = n.Fbm(u + shift, v, 4, 3);
    const double grain = 0.5 + 0.5 * std::sin(2 * kPi * (fy * 3.0 + bend * 6.0 + shift * 10.0));
    const double fine = n.Value(u, v * 8.0 - std::floor(v * 8.0), 64);
    Color c = Mix(Rgb(0x8a5a34), Rgb(0x5e3a1e), std::pow(grain, 3.0));
    return Scale(c, 0.9 + 0.15 * fine + 0.08 * (shift - 0.5));
  });
}

Picture Metal() {
  const TileNoise n(41);
  return Surface([&](double u, double v) {
    // Brushed along u: noise much finer across the strokes than along them.
    const double brush = n.Fbm(u, v, 4, 2) * 0.25 + n.Value(u, v, 4, 256) * 0.35 + n.Value(u, v, 16, 128) * 0.2;
    Color c = Scale(Rgb(0x9aa3ab), 0.7 + brush * 0.6);
    // A rivet near each corner of the tile (one rivet, seen across the wrap).
    const double du = std::min(u, 1 - u) * kTexture, dv = std::min(v, 1 - v) * kTexture;
    const double r = std::hypot(du - 0.0, dv - 0.0);
    if (r < 9.0) c = Scale(Rgb(0xb8c0c8), 1.15 - r / 18.0);
    return c;
  });
}

// ---- icons ----

constexpr int kIcon = 128;
const Color kGold = Rgb(0xe0b040);

Picture Key() {
  Picture pic(kIcon, kIcon);
  const auto shape = Union(Union(Ring({38, 64}, 18, 14), Capsule({54, 64}, {110, 64}, 6)),
                           Union(Box({98, 76}, {5, 9}), Box({84, 74}, {4, 7})));
  pic.Fill(shape, Lit(kGold), 2.5, Rgb(0x6a4a10));
  return pic;
}

Picture Gem() {
  Picture pic(kIcon, kIcon);
  const std::vector<Vec> outline = {{30, 48}, {46, 28}, {82, 28}, {98, 48}, {64, 104}};
  pic.Fill(Polygon(outline), Lit(Rgb(0x30a0e0)), 2.5, Rgb(0x10305a));
  pic.Fill(Polygon({{46, 30}, {82, 30}, {72, 47}, {56, 47}}), Flat(Rgb(0xb0e4ff, 0.8)));
  pic.Fill(Polygon({{56, 49}, {72, 49}, {64, 98}}), Flat(Rgb(0x80c8f0, 0.6)));
  pic.Fill(Circle({50, 38}, 4), Flat(Rgb(0xffffff, 0.9)));
  return pic;
}

Picture Lens() {
  Picture pic(kIcon, kIcon);
  pic.Fill(Capsule({78, 78}, {108, 108}, 8), Lit(Rgb(0x7a4a24)), 2.0);
  pic.Fill(Circle({52, 52}, 30), Flat(Rgb(0xbfe6ff, 0.45)));
  pic.Fill(Ring({52, 52}, 31, 8), Lit(Rgb(0x8890a0)), 1.5);
  pic.Fill(Capsule({38, 40}, {44, 34}, 3), Flat(Rgb(0xffffff, 0.85)));
  return pic;
}

Picture Note() {
  Picture pic(kIcon, kIcon);
  const auto paper = Subtract(Box({64, 64}, {34, 44}, 2), Polygon({{84, 0}, {128, 0}, {128, 44}}));
  pic.Fill(paper, Flat(Rgb(0xf4efe0)), 2.0, Rgb(0x6a6050));
  pic.Fill(Polygon({{84, 20}, {98, 34}, {84, 34}}), Flat(Rgb(0xd8d0bc)), 1.5, Rgb(0x6a6050));
  for (int i = 0; i < 5; ++i) pic.Fill(Box({60, 46.0 + 12 * i}, {20, 1.2}), Flat(Rgb(0x7890b0)));
  return pic;
}

Picture BoxIcon() {
  Picture pic(kIcon, kIcon);
  pic.Fill(Polygon({{22, 50}, {80, 50}, {80, 108}, {22, 108}}), Lit(Rgb(0xb07a44)), 2.0);
  pic.Fill(Polygon({{80, 50}, {106, 34}, {106, 92}, {80, 108}}), Lit(Rgb(0x8a5c30)), 2.0);
  pic.Fill(Polygon({{22, 50}, {48, 34}, {106, 34}, {80, 50}}), Lit(Rgb(0xd09a60)), 2.0);
  pic.Fill(Polygon({{44, 50}, {58, 50}, {84, 34}, {70, 34}}), Flat(Rgb(0xe8d8a8)));
  pic.Fill(Box({51, 79}, {7, 28}), Flat(Rgb(0xe8d8a8)));
  return pic;
}

Picture Coin() {
  Picture pic(kIcon, kIcon);
  pic.Fill(Circle({64, 64}, 44), Lit(kGold), 2.5, Rgb(0x6a4a10));
  pic.Fill(Ring({64, 64}, 34, 3), Flat(Rgb(0xa07820)));
  pic.Fill(Box({64, 64}, {9, 9}), Flat(Rgb(0xa07820)));
  pic.Fill(Box({64, 64}, {5, 5}), Flat(Rgb(0xf0d070)));
  return pic;
}

Picture Battery() {
  Picture pic(kIcon, kIcon);
  pic.Fill(Box({64, 24}, {10, 6}, 2), Lit(Rgb(0xc0c0c8)), 1.5);
  pic.Fill(Box({64, 70}, {24, 44}, 6), Lit(Rgb(0x303438)), 2.0, Rgb(0x101010));
  pic.Fill(Box({64, 88}, {20, 22}, 3), Lit(Rgb(0x40b050)));
  pic.Fill(Box({64, 52}, {8, 2.5}), Flat(Rgb(0xf0f0f0)));
  pic.Fill(Box({64, 52}, {2.5, 8}), Flat(Rgb(0xf0f0f0)));
  return pic;
}

Picture Star() {
  Picture pic(kIcon, kIcon);
  std::vector<Vec> points;
  for (int i = 0; i < 10; ++i) {
    const double angle = -kPi / 2 + i * kPi / 5;
    const double r = i % 2 == 0 ? 52.0 : 22.0;
    points.push_back({64 + r * std::cos(angle), 68 + r * std::sin(angle)});
  }
  pic.Fill(Polygon(points), Lit(Rgb(0xf8d030)), 2.5, Rgb(0x7a5a00));
  return pic;
}

struct Output {
  const char* file;  // relative to the output folder
  std::function<Picture()> draw;
};

const std::vector<Output>& Outputs() {
  static const std::vector<Output> outputs = {
      {"textures/wall.png", Wall},   {"textures/floor.png", Floor},  {"textures/wood.png", Wood},
      {"textures/metal.png", Metal}, {"icons/key.png", Key},         {"icons/gem.png", Gem},
      {"icons/lens.png", Lens},      {"icons/note.png", Note},       {"icons/box.png", BoxIcon},
      {"icons/coin.png", Coin},      {"icons/battery.png", Battery}, {"icons/star.png", Star},
  };
  return outputs;
}

}  // namespace

int main(int argc, char** argv) {
  using kestrova::platform::EncodePng;
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: kestrova_texgen OUTPUT_FOLDER [MANIFEST] | --list\n");
    return 2;
  }
  const std::string_view arg = argv[1];
  if (arg == "--list") {
    for (const Output& o : Outputs()) std::printf("%s\n", o.file);
    return 0;
  }
  const std::filesystem::path folder(arg);
  for (const Output& o : Outputs()) {
    const std::filesystem::path file = folder / o.file;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string png = EncodePng(o.draw().ToTexture());
    std::ofstream out(file, std::ios::binary);
    out << png;
    if (png.empty() || !out) {
      std::fprintf(stderr, "%s: could not be written\n", file.string().c_str());
      return 1;
    }
  }
  // Written last, so it stands for a complete set.
  if (argc == 3) {
    std::ofstream manifest(argv[2]);
    for (const Output& o : Outputs()) manifest << o.file << "\n";
    if (!manifest) {
      std::fprintf(stderr, "%s: could not be written\n", argv[2]);
      return 1;
    }
  }
  return 0;
}
