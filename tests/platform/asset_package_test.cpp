/*
 * Builds small zip packages in a temp folder and checks what the package list and a single package
 * make of them. Tests mostly go one way: entries are written to a file, the list loads it under a
 * name, and assets are then asked for by kind and bare name. Problems show at two stages, and the
 * tests keep them apart: a bad archive, entry name or size makes the load return null, while a bad
 * picture or damaged data only makes that one asset null. Limits are set on the list before the
 * load they apply to.
 */
#include "platform/asset_package.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/engine.h"
#include "platform/task.h"
#include "support/test_support.h"

namespace kestrova::platform {
namespace {

using test::LogCapture;
using test::TempDir;

// A w x h texture whose every byte differs from its neighbours', so a wrong
// size, row order or channel order shows.
Texture Gradient(int w, int h) {
  Texture t;
  t.width = w;
  t.height = h;
  // The cast wraps at 256, and because 7 is odd the values repeat only after 256 bytes. The
  // largest picture used here, 4 x 4, has 64, so no two of its bytes are equal. The first pixel is
  // 3, 10, 17, 24.
  for (int i = 0; i < w * h * 4; ++i) t.pixels.push_back(static_cast<std::uint8_t>(i * 7 + 3));
  return t;
}

// Replaces the whole file. Binary mode keeps line ends as they are, and the stream closes on
// return, so the bytes are on disk before a test loads the file.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets its own folder, list and log. The folder is declared first and so destroyed last,
// after the list that loaded files from it.
class AssetPackageTest : public ::testing::Test {
 protected:
  // Writes a package file into the temp folder and returns its path.
  std::filesystem::path Write(const std::string& fileName, const std::vector<PackageFileEntry>& entries) {
    const auto file = dir.Path() / fileName;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A failed write is reported and the path is still returned.
    EXPECT_TRUE(WriteAssetPackage(file, entries));
    return file;
  }

  TempDir dir;
  AssetPackages packages;
  LogCapture log;
};

TEST_F(AssetPackageTest, FindsTexturesAndTextsByFileNameWithoutFoldersOrExtension) {
  const Texture apple = Gradient(3, 2);
  const auto file = Write("ab_demo", {
                                         {"icons/apple.png", EncodePng(apple)},
                                         {"Story.PNG", EncodePng(Gradient(1, 1))},
                                         {"hints.txt", "line1\tA\nline2\tB\n"},
                                         {"data/table.tsv", "a\tb"},
                                         {"data/config.json", "{}"},
                                         {"notes.md", "ignored"},
                                     });
  AssetPackage* package = packages.Load("ab_demo", file);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->Name(), "ab_demo");
  // Names come back in byte order, not entry order: the capital S of "Story" sorts before the
  // small a of "apple", although apple.png was written first.
  EXPECT_THAT(package->AssetNames(AssetKind::Texture), ::testing::ElementsAre("Story", "apple"));
  EXPECT_THAT(package->AssetNames(AssetKind::Text), ::testing::ElementsAre("config", "hints", "table"));

  auto texture = package->LoadTexture("apple");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->name, "apple");
  EXPECT_EQ(texture->width, 3);
  EXPECT_EQ(texture->height, 2);
  EXPECT_EQ(texture->pixels, apple.pixels);
  EXPECT_TRUE(texture->IsValid());
  EXPECT_EQ(package->LoadTexture("apple"), texture) << "decoded once, then cached";

  auto hints = package->LoadAsset<std::string>("hints");
  ASSERT_NE(hints, nullptr);
  EXPECT_EQ(*hints, "line1\tA\nline2\tB\n");

  // Lookups that must find nothing: wrong kind, folder in the name, extension
  // in the name, other case, an ignored file type.
  EXPECT_EQ(package->LoadText("apple"), nullptr);
  EXPECT_EQ(package->LoadTexture("hints"), nullptr);
  EXPECT_EQ(package->LoadTexture("icons/apple"), nullptr);
  EXPECT_EQ(package->LoadTexture("apple.png"), nullptr);
  EXPECT_EQ(package->LoadTexture("Apple"), nullptr);
  EXPECT_EQ(package->LoadText("notes"), nullptr);
  EXPECT_NE(package->LoadTexture("Story"), nullptr);
}

TEST_F(AssetPackageTest, TextDropsAUtf8ByteOrderMark) {
  // The first three bytes are the mark to drop; the escapes after the tab are ordinary text and
  // must stay. The escape \xBF ends only because "i" is not a hex digit: a text starting with a to
  // f would be read into it.
  const auto file = Write("p", {{"hints.txt", "\xEF\xBB\xBFid\t\xE3\x81\x82"}});
  AssetPackage* package = packages.Load("p", file);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(*package->LoadText("hints"), "id\t\xE3\x81\x82");
}

TEST_F(AssetPackageTest, FirstEntryWinsOnDuplicateNamesWithAWarning) {
  const auto file = Write("p", {
                                   {"a/apple.png", EncodePng(Gradient(1, 1))},
                                   {"b/apple.png", EncodePng(Gradient(2, 2))},
                                   {"apple.txt", "a text may share the name"},
                               });
  AssetPackage* package = packages.Load("p", file);
  ASSERT_NE(package, nullptr);
  // Width 1 can only come from a/apple.png, since the b/ picture is 2 wide. Duplicates count
  // within one kind, so apple.txt is still found as a text.
  EXPECT_EQ(package->LoadTexture("apple")->width, 1);
  EXPECT_NE(package->LoadText("apple"), nullptr);
  EXPECT_TRUE(log.Contains("\"b/apple.png\" is ignored"));
  EXPECT_TRUE(log.Contains("\"a/apple.png\""));
}

TEST_F(AssetPackageTest, RefusesEntryNamesThatCouldLeaveAFolder) {
  // Covers a parent step at the start, one that climbs past the root from inside a folder, an
  // absolute path, a backslash, and a drive letter with and without a slash.
  const std::string evil[] = {"../x.png", "icons/../../x.png", "/abs.png", "a\\b.png", "C:/x.png", "c:x.txt"};
  for (const auto& name : evil) {
    SCOPED_TRACE(name);
    // A new capture each round, so a line logged for an earlier name cannot satisfy this round's
    // checks.
    LogCapture caught;
    // The good entry comes first, so a null result shows that one bad name refuses the whole
    // package and not just its own entry.
    const auto file = Write("evil", {{"fine.png", EncodePng(Gradient(1, 1))}, {name, "x"}});
    EXPECT_EQ(packages.Load("evil", file), nullptr);
    EXPECT_EQ(packages.Find("evil"), nullptr);
    EXPECT_EQ(packages.Count(), 0u);
    EXPECT_TRUE(caught.Contains(file.string())) << "the log names the file";
    EXPECT_TRUE(caught.Contains("\"" + name + "\"")) << "the log names the entry";
  }
}

TEST_F(AssetPackageTest, RefusesArchivesOverTheSizeCaps) {
  struct Case {
    const char* label;
    AssetPackageLimits limits;
    const char* logged;  // what the log line names
  };
  // Each set starts from the defaults and lowers a single cap, so a refusal can be traced to that
  // cap. Here 80 bytes pass and 101 do not.
  AssetPackageLimits entryCap;
  entryCap.maxEntryBytes = 100;
  // The sum passes 150 at the second entry, 80 + 101 = 181, which is why the log is expected to
  // name big.txt and not third.txt.
  AssetPackageLimits totalCap;
  totalCap.maxTotalBytes = 150;
  // Three entries cannot fit in 64 bytes however well they compress: the zip headers alone take
  // more.
  AssetPackageLimits fileCap;
  fileCap.maxArchiveBytes = 64;
  AssetPackageLimits countCap;
  countCap.maxEntries = 2;
  const Case cases[] = {
      {"one entry too big", entryCap, "\"big.txt\""},
      {"all entries too big", totalCap, "\"big.txt\""},
      {"file too big", fileCap, "over the cap"},
      {"too many entries", countCap, "3 entries"},
  };
  // 80 + 101 bytes: each cap above is crossed, the defaults are not.
  const auto file = Write("big", {{"small.txt", std::string(80, 'a')}, {"big.txt", std::string(101, 'b')},
                                  {"third.txt", "c"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LogCapture caught;
    packages.SetLimits(c.limits);
    EXPECT_EQ(packages.Load("big", file), nullptr);
    EXPECT_TRUE(caught.Contains(file.string()));
    EXPECT_TRUE(caught.Contains(c.logged));
  }
  // Back to the defaults. The load below also shows that the refusals left the name "big" free.
  packages.SetLimits({});
  EXPECT_NE(packages.Load("big", file), nullptr) << "the same archive is fine under the default caps";
}

TEST_F(AssetPackageTest, RefusesFilesThatAreNotReadableZipArchives) {
  const std::string valid = ReadBytes(Write("valid", {{"a.txt", std::string(500, 'x')}, {"b.txt", "y"}}));
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"not a zip", "this is plain text, not an archive"},
      {"empty file", ""},
      {"cut in half", valid.substr(0, valid.size() / 2)},
      {"central directory cut off", valid.substr(0, valid.size() - 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LogCapture caught;
    const auto file = dir.Path() / "corrupt";
    WriteBytes(file, c.bytes);
    EXPECT_EQ(packages.Load("corrupt", file), nullptr);
    EXPECT_TRUE(caught.Contains(file.string()));
  }
  LogCapture caught;
  EXPECT_EQ(packages.Load("missing", dir.Path() / "no_such_file"), nullptr);
  EXPECT_TRUE(caught.Contains("no_such_file"));
  EXPECT_EQ(packages.Count(), 0u);
}

TEST_F(AssetPackageTest, CorruptPngGivesNoAssetAndOneWarning) {
  const std::string png = EncodePng(Gradient(4, 4));
  const auto file = Write("p", {
                                   {"garbage.png", "not a png at all"},
                                   {"cut.png", png.substr(0, png.size() / 2)},
                                   {"good.png", png},
                               });
  AssetPackage* package = packages.Load("p", file);
  ASSERT_NE(package, nullptr) << "bad pictures do not refuse the package";
  for (const char* name : {"garbage", "cut"}) {
    SCOPED_TRACE(name);
    LogCapture caught;
    EXPECT_EQ(package->LoadTexture(name), nullptr);
    EXPECT_TRUE(caught.Contains(std::string(name) + ".png"));
    // The second request must return null without logging, so the package has to remember the
    // failure as well as the successes.
    LogCapture again;
    EXPECT_EQ(package->LoadTexture(name), nullptr);
    EXPECT_TRUE(again.Lines().empty()) << "a failed decode is not retried";
  }
  ASSERT_NE(package->LoadTexture("good"), nullptr);
  EXPECT_EQ(package->LoadTexture("good")->width, 4);
}

TEST_F(AssetPackageTest, PictureOverTheDecodedCapGivesNoAsset) {
  AssetPackageLimits limits;
  limits.maxTextureBytes = 15;  // a 2x2 RGBA picture needs 16
  packages.SetLimits(limits);
  const auto file = Write("p", {{"big.png", EncodePng(Gradient(2, 2))}, {"one.png", EncodePng(Gradient(1, 1))}});
  AssetPackage* package = packages.Load("p", file);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->LoadTexture("big"), nullptr);
  EXPECT_TRUE(log.Contains("\"big.png\""));
  // One pixel needs 4 bytes and fits under 15, so the cap refuses single pictures and leaves the
  // rest of the package usable.
  EXPECT_NE(package->LoadTexture("one"), nullptr);
}

TEST_F(AssetPackageTest, DamagedEntryDataGivesNoAsset) {
  // Text that deflate cannot squeeze much, so its data is long enough to hit.
  std::string text;
  // A fixed seed gives the same text on every run, so the damaged byte is always the same one. The
  // unsigned arithmetic wraps by definition, and the shift takes the upper bits because the low
  // bits of such a generator repeat quickly.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 4000; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += static_cast<char>('a' + (seed >> 16) % 26);
  }
  const auto file = Write("p", {{"hints.txt", text}, {"other.txt", "fine"}});
  std::string bytes = ReadBytes(file);
  // The first entry's data follows its local header: 30 bytes, the name and
  // the extra field. Flip a byte in the middle of the data.
  const auto u16 = [&](std::size_t at) {
    // Reads a little-endian 16-bit number. Going through unsigned char keeps bytes from 0x80 up
    // from turning negative, and the shift binds tighter than the "or". For the name length of
    // "hints.txt" the bytes 9, 0 give 9.
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  // Offsets 26 and 28 of the local header hold the lengths of the name and the extra field. With a
  // 9-letter name and no extra field the data starts at 39 and the target is 1039.
  const std::size_t dataStart = 30 + u16(26) + u16(28);
  const std::size_t target = dataStart + 1000;
  // Keeps the flipped byte inside the first entry. That entry makes up nearly the whole file, so
  // the first half cannot reach other.txt or the directory at the end.
  ASSERT_LT(target, bytes.size() / 2);
  // XOR with a nonzero value changes the byte whatever it was. The file length stays the same, so
  // the archive still opens and the damage shows only when the entry is read.
  bytes[target] = static_cast<char>(bytes[target] ^ 0x5A);
  WriteBytes(file, bytes);

  AssetPackage* package = packages.Load("p", file);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->LoadText("hints"), nullptr);
  EXPECT_TRUE(log.Contains("\"hints.txt\""));
  ASSERT_NE(package->LoadText("other"), nullptr);
  EXPECT_EQ(*package->LoadText("other"), "fine");
}

TEST_F(AssetPackageTest, ListFindsByExactNameAndRefusesASecondCopy) {
  const auto a = Write("ab_a", {{"x.txt", "a"}});
  const auto b = Write("ab_b", {{"x.txt", "b"}});
  ASSERT_NE(packages.Load("ab_a", a), nullptr);
  ASSERT_NE(packages.Load("ab_b", b), nullptr);
  EXPECT_THAT(packages.LoadedNames(), ::testing::ElementsAre("ab_a", "ab_b"));
  EXPECT_EQ(*packages.Find("ab_b")->LoadText("x"), "b");
  EXPECT_EQ(packages.Find("AB_B"), nullptr) << "names are case-sensitive";
  // "ab_" begins both loaded names, so a prefix search would have found something here.
  EXPECT_EQ(packages.Find("ab_"), nullptr);

  LogCapture caught;
  // The file is a different one, so it is the name that is refused. The text read below would be
  // "b" if the new file had replaced the old.
  EXPECT_EQ(packages.Load("ab_a", b), nullptr);
  EXPECT_TRUE(caught.Contains("already loaded"));
  EXPECT_EQ(*packages.Find("ab_a")->LoadText("x"), "a") << "the first copy stays";

  EXPECT_TRUE(packages.Unload("ab_a", false));
  EXPECT_FALSE(packages.Unload("ab_a", false));
  EXPECT_EQ(packages.Find("ab_a"), nullptr);
  EXPECT_THAT(packages.LoadedNames(), ::testing::ElementsAre("ab_b"));
  packages.UnloadAll(false);
  EXPECT_EQ(packages.Count(), 0u);
}

TEST_F(AssetPackageTest, UnloadingWithLoadedObjectsEmptiesWhatWasHandedOut) {
  const auto file = Write("p", {{"apple.png", EncodePng(Gradient(2, 2))}, {"hints.txt", "text"}});
  for (bool destroyObjects : {false, true}) {
    for (bool all : {false, true}) {
      SCOPED_TRACE(std::string(destroyObjects ? "with" : "without") + " objects, " + (all ? "all" : "by name"));
      // Loading "p" again in each of the four rounds works only because the round before unloaded
      // it; a second copy of a loaded name is refused.
      AssetPackage* package = packages.Load("p", file);
      ASSERT_NE(package, nullptr);
      auto texture = package->LoadTexture("apple");
      auto text = package->LoadText("hints");
      ASSERT_TRUE(texture && text);
      if (all) {
        packages.UnloadAll(destroyObjects);
      } else {
        packages.Unload("p", destroyObjects);
      }
      EXPECT_EQ(packages.Find("p"), nullptr);
      if (destroyObjects) {
        // The test still holds its pointers, so the objects themselves live on; destroying them
        // means emptying them in place for every holder.
        EXPECT_FALSE(texture->IsValid());
        EXPECT_EQ(texture->width, 0);
        EXPECT_TRUE(texture->pixels.empty());
        EXPECT_TRUE(text->empty());
      } else {
        EXPECT_TRUE(texture->IsValid()) << "the holder keeps its object";
        EXPECT_EQ(texture->pixels, Gradient(2, 2).pixels);
        EXPECT_EQ(*text, "text");
      }
    }
  }
}

// Has no behaviour of its own; it only gives the load tasks a component to run on.
class Host : public Component {
  KESTROVA_COMPONENT_NO_FIELDS("Host")
};

TEST_F(AssetPackageTest, AsyncLoadDeliversInALaterFrameAndNothingOnceUnloaded) {
  test::EngineHarness h;
  const auto file = Write("p", {{"apple.png", EncodePng(Gradient(2, 3))}});
  // Uses the engine's own list, not the fixture's, so the package lives in the same engine whose
  // frames drive the task.
  ASSERT_NE(h.engine.Packages().Load("p", file), nullptr);
  Host& host = h.engine.CreateObject("host").AddComponent<Host>();

  int calls = 0;
  std::shared_ptr<const Texture> got;
  // Captures by reference, so both requests count into the same locals.
  const auto record = [&](std::shared_ptr<const Texture> t) {
    ++calls;
    got = std::move(t);
  };
  host.StartTask(AssetPackage::LoadAssetAsync<Texture>(h.engine.Packages().Find("p"), "apple", record));
  EXPECT_EQ(calls, 0) << "not in the frame it was asked for";
  h.Step();
  ASSERT_EQ(calls, 1);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->height, 3);

  host.StartTask(AssetPackage::LoadAssetAsync<Texture>(h.engine.Packages().Find("p"), "apple", record));
  // The package was found when the task started but is gone before the next frame. The callback
  // still runs once, with null, which replaces the picture left from the first request.
  h.engine.Packages().UnloadAll(false);
  h.Step();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(got, nullptr) << "the package went away before the load";
}

TEST(AssetPackageAuthoring, PngRoundTripsAndInvalidTexturesEncodeToNothing) {
  const Texture t = Gradient(5, 3);
  auto package = AssetPackage::Open("mem", "", "memory", {});
  EXPECT_EQ(package, nullptr) << "an empty buffer is no archive";

  TempDir dir;
  ASSERT_TRUE(WriteAssetPackage(dir.Path() / "p", {{"t.png", EncodePng(t)}}));
  package = AssetPackage::Open("mem", ReadBytes(dir.Path() / "p"), "memory", {});
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->LoadTexture("t")->pixels, t.pixels);

  Texture broken = t;
  // A 5 x 3 picture needs 60 bytes. With 59 the pixels no longer match the size, and the encoder
  // answers with an empty string.
  broken.pixels.pop_back();
  EXPECT_TRUE(EncodePng(broken).empty());
  EXPECT_TRUE(EncodePng(Texture{}).empty());
}

}  // namespace
}  // namespace kestrova::platform
