#include "platform/save_store.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

struct Badge {
  static constexpr std::string_view kSaveTypeName = "Badge";
  std::string badgeId;
  int count = 0;
  bool unlocked = false;

  template <class V>
  void Fields(V& v) {
    v("badgeId", badgeId);
    v("count", count);
    v("unlocked", unlocked);
  }
  bool operator==(const Badge&) const = default;
};

enum class Sort { Newest = 0, Oldest = 1 };

constexpr std::string_view kFile = "f_system.es3";

// Each test gets an empty temporary root with the (not yet created) save
// folder inside it, and sees what the store logged.
class SaveStoreTest : public ::testing::Test {
 protected:
  // Whether the store logged a line at `level` ("warning", "error") containing `text`.
  bool Logged(std::string_view level, std::string_view text) const {
    const std::string prefix = "[" + std::string(level) + "] [save] ";
    for (const std::string& line : _log->Lines()) {
      if (line.starts_with(prefix) && line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  void ClearLog() { _log.emplace(); }

  fs::path PathOf(std::string_view name) const { return _folder / std::string(name); }
  std::string ReadBytes(std::string_view name) const { return ReadWhole(PathOf(name)); }
  static std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteBytes(std::string_view name, std::string_view bytes) {
    fs::create_directories(_folder);
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }
  // What is in the folder, for checking that nothing stray was left behind.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(_folder, ignored)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir _root;
  fs::path _folder = _root.Path() / "saves";
  std::unique_ptr<SaveStore> _store = std::make_unique<SaveStore>(_folder);
  std::optional<test::LogCapture> _log{std::in_place};

  // Saves under a key of its own, then checks the stored tag and the value read back.
  template <class T>
  void ExpectRoundTrip(const std::string& key, const T& value, std::string_view tag) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(_store->Save(key, value, kFile));
    std::optional<T> loaded = _store->Load<T>(key, kFile);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, value);
    EXPECT_EQ(Json::parse(ReadBytes(kFile))["entries"][key]["type"], tag);
  }
};

TEST_F(SaveStoreTest, RoundTripsEveryTypeTag) {
  ExpectRoundTrip("flag", true, "bool");
  ExpectRoundTrip("coins", 42, "int");
  ExpectRoundTrip("big", std::int64_t{-1234567890123}, "int");
  ExpectRoundTrip("small", std::uint8_t{255}, "int");
  ExpectRoundTrip("sort", Sort::Oldest, "int");
  ExpectRoundTrip("volume", 0.1f, "float");
  ExpectRoundTrip("ratio", -2.5e-300, "float");
  ExpectRoundTrip("name", std::string("日本語 \"quoted\"\n\\"), "string");
  ExpectRoundTrip("empty", std::string(), "string");
  ExpectRoundTrip("badge", Badge{"stage1_badge001", 3, true}, "Badge");
  ExpectRoundTrip("badges", std::vector<Badge>{{"a", 1, false}, {"b", 2, true}}, "list<Badge>");
  ExpectRoundTrip("none", std::vector<Badge>{}, "list<Badge>");
  ExpectRoundTrip("numbers", std::vector<int>{3, -1, 4}, "list<int>");
  ExpectRoundTrip("nested", std::vector<std::vector<Badge>>{{{"x", 1, true}}, {}}, "list<list<Badge>>");
}

TEST_F(SaveStoreTest, FirstSaveCreatesFolderAndWritesTheDocumentFormat) {
  EXPECT_FALSE(fs::exists(_folder));
  ASSERT_TRUE(_store->Save("coins", 7, kFile));
  Json expected = Json::parse(R"({"format": "kestrova-save", "version": 1,
                                  "entries": {"coins": {"type": "int", "value": 7}}})");
  EXPECT_EQ(Json::parse(ReadBytes(kFile)), expected);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(kFile)});
}

TEST_F(SaveStoreTest, SavingAKeyKeepsTheOtherKeysOfTheFile) {
  ASSERT_TRUE(_store->Save("rooms", std::vector<int>{1, 2}, kFile));
  ASSERT_TRUE(_store->Save("badge", Badge{"b", 1, false}, kFile));
  ASSERT_TRUE(_store->Save("rooms", std::vector<int>{9}, kFile));
  ASSERT_TRUE(_store->Save("other", true, "f_other.es3"));

  EXPECT_EQ(_store->Load<std::vector<int>>("rooms", kFile), std::vector<int>{9});
  EXPECT_EQ(_store->Load<Badge>("badge", kFile), (Badge{"b", 1, false}));
  EXPECT_FALSE(_store->KeyExists("other", kFile));
  // Replacing a value of another type is allowed; the tag follows the value.
  ASSERT_TRUE(_store->Save("rooms", std::string("none"), kFile));
  EXPECT_EQ(_store->Load<std::string>("rooms", kFile), "none");
}

TEST_F(SaveStoreTest, ValueOfAnotherTypeReadsAsMissingWithAWarning) {
  ASSERT_TRUE(_store->Save("coins", 5, kFile));
  ASSERT_TRUE(_store->Save("badge", Badge{"b", 1, true}, kFile));
  ASSERT_TRUE(_store->Save("badges", std::vector<Badge>{{"b", 1, true}}, kFile));

  EXPECT_EQ(_store->Load<std::string>("coins", kFile), std::nullopt);
  EXPECT_EQ(_store->Load<float>("coins", kFile), std::nullopt);
  EXPECT_EQ(_store->Load<bool>("coins", kFile), std::nullopt);
  EXPECT_EQ(_store->Load<std::vector<Badge>>("badge", kFile), std::nullopt);
  EXPECT_EQ(_store->Load<Badge>("badges", kFile), std::nullopt);
  EXPECT_EQ(_store->Load<std::vector<int>>("badges", kFile), std::nullopt);
  EXPECT_TRUE(Logged("warning", "\"coins\" in '" + PathOf(kFile).string() + "' is stored as int, not string"));
  EXPECT_TRUE(Logged("warning", "is stored as list<Badge>, not Badge"));
  // The key is still there and intact for its own type.
  EXPECT_TRUE(_store->KeyExists("coins", kFile));
  EXPECT_EQ(_store->Load<int>("coins", kFile), 5);
}

TEST_F(SaveStoreTest, ValueThatDoesNotReadAsTheTypeIsMissingAndLogged) {
  ASSERT_TRUE(_store->SaveJson("badge", "Badge", Json{{"badgeId", "b"}, {"count", "many"}}, kFile));
  EXPECT_EQ(_store->Load<Badge>("badge", kFile), std::nullopt);
  EXPECT_TRUE(Logged("warning", "$.count: expected an integer, got string"));

  ASSERT_TRUE(_store->Save("big", std::int64_t{1} << 40, kFile));
  EXPECT_EQ(_store->Load<std::int32_t>("big", kFile), std::nullopt);
  EXPECT_TRUE(Logged("warning", "integer out of range"));

  // Missing and unknown fields are fine: records of other game versions still load.
  ASSERT_TRUE(_store->SaveJson("old", "Badge", Json{{"badgeId", "b"}, {"retired", 1}}, kFile));
  EXPECT_EQ(_store->Load<Badge>("old", kFile), (Badge{"b", 0, false}));
}

// A value that does not read is missing; the caller may then save a fresh
// value over it, so the file as it was must be kept aside first.
TEST_F(SaveStoreTest, UnreadableValueKeepsACopyOfTheFileOnce) {
  ASSERT_TRUE(_store->SaveJson("record", "Badge", Json{{"badgeId", "b"}, {"count", "x"}}, kFile));
  const std::string original = ReadBytes(kFile);

  EXPECT_EQ(_store->Load<Badge>("record", kFile), std::nullopt);
  EXPECT_EQ(ReadBytes(std::string(kFile) + ".damaged"), original);
  EXPECT_EQ(ReadBytes(kFile), original);  // the file itself stays for its other keys

  // Reading again does not pile up identical copies.
  EXPECT_EQ(_store->Load<Badge>("record", kFile), std::nullopt);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{std::string(kFile), std::string(kFile) + ".damaged"}));

  // A fresh value saved over it leaves the copy alone.
  ASSERT_TRUE(_store->Save("record", Badge{"c", 1, true}, kFile));
  EXPECT_EQ(ReadBytes(std::string(kFile) + ".damaged"), original);
}

// One bad element of a list is left out (logged with its index); the good
// ones load. The next save writes the list without it, so the file as it
// was is kept aside once.
TEST_F(SaveStoreTest, AListKeepsItsGoodElementsAndDropsTheBadOnes) {
  struct Case {
    const char* name;
    Json list;
    std::vector<Badge> loaded;
    std::vector<std::string> logged;  // one line per dropped element
  };
  const Json good1{{"badgeId", "a"}, {"count", 1}};
  const Json good2{{"badgeId", "c"}, {"count", 3}, {"unlocked", true}};
  const Case cases[] = {
      {"a bad field in the middle", Json::array({good1, Json{{"badgeId", "b"}, {"count", "x"}}, good2}),
       {{"a", 1, false}, {"c", 3, true}},
       {"element 1 of \"records\""}},
      {"an element that is not an object", Json::array({42, good1}), {{"a", 1, false}}, {"element 0 of \"records\""}},
      {"every element bad", Json::array({"x", nullptr}), {}, {"element 0 of", "element 1 of"}},
      {"a number too large for its field", Json::array({good1, Json{{"badgeId", "b"}, {"count", 1e300}}}),
       {{"a", 1, false}},
       {"element 1 of \"records\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : FolderNames()) fs::remove(PathOf(name));
    ClearLog();
    ASSERT_TRUE(_store->SaveJson("records", "list<Badge>", c.list, kFile));
    const std::string original = ReadBytes(kFile);
    EXPECT_EQ(_store->Load<std::vector<Badge>>("records", kFile), c.loaded);
    for (const std::string& line : c.logged) EXPECT_TRUE(Logged("warning", line)) << line;
    EXPECT_EQ(ReadBytes(std::string(kFile) + ".damaged"), original);
    EXPECT_EQ(_store->Load<std::vector<Badge>>("records", kFile), c.loaded);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{std::string(kFile), std::string(kFile) + ".damaged"}));
  }

  // A list whose elements all read keeps no copy.
  for (const std::string& name : FolderNames()) fs::remove(PathOf(name));
  ASSERT_TRUE(_store->SaveJson("records", "list<Badge>", Json::array({good1, good2}), kFile));
  EXPECT_EQ(_store->Load<std::vector<Badge>>("records", kFile), (std::vector<Badge>{{"a", 1, false}, {"c", 3, true}}));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(kFile)});
}

TEST_F(SaveStoreTest, AFolderWithTheFileNameIsNotAFile) {
  fs::create_directories(PathOf(kFile));
  EXPECT_FALSE(_store->FileExists(kFile));
}

TEST_F(SaveStoreTest, KeyAndFileExistence) {
  EXPECT_FALSE(_store->FileExists(kFile));
  EXPECT_FALSE(_store->KeyExists("coins", kFile));
  EXPECT_EQ(_store->Load<int>("coins", kFile), std::nullopt);

  ASSERT_TRUE(_store->Save("coins", 3, kFile));
  EXPECT_TRUE(_store->FileExists(kFile));
  EXPECT_TRUE(_store->KeyExists("coins", kFile));
  EXPECT_FALSE(_store->KeyExists("Coins", kFile));
  EXPECT_FALSE(_store->KeyExists("coins", "f_config.es3"));
  EXPECT_FALSE(_store->FileExists("f_config.es3"));
}

TEST_F(SaveStoreTest, DeleteFileRemovesOnlyThatFile) {
  ASSERT_TRUE(_store->Save("rooms", 1, "f_s1_001.es3"));
  ASSERT_TRUE(_store->Save("records", 2, "f_records.es3"));

  EXPECT_TRUE(_store->DeleteFile("f_s1_001.es3"));
  EXPECT_FALSE(_store->FileExists("f_s1_001.es3"));
  EXPECT_FALSE(_store->KeyExists("rooms", "f_s1_001.es3"));
  EXPECT_EQ(_store->Load<int>("records", "f_records.es3"), 2);
  // Nothing to delete is not a failure.
  EXPECT_TRUE(_store->DeleteFile("f_s1_001.es3"));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"f_records.es3"});
}

TEST_F(SaveStoreTest, EveryReadGoesToTheDisk) {
  SaveStore other(_folder);
  ASSERT_TRUE(_store->Save("coins", 1, kFile));
  EXPECT_EQ(other.Load<int>("coins", kFile), 1);
  ASSERT_TRUE(_store->Save("coins", 2, kFile));
  EXPECT_EQ(other.Load<int>("coins", kFile), 2);
  ASSERT_TRUE(other.DeleteFile(kFile));
  EXPECT_EQ(_store->Load<int>("coins", kFile), std::nullopt);
}

TEST_F(SaveStoreTest, LeftoverTemporaryFileIsIgnoredAndReplaced) {
  ASSERT_TRUE(_store->Save("coins", 1, kFile));
  const std::string temp = std::string(kFile) + ".tmp";
  WriteBytes(temp, "{\"format\": \"kestrova-save\", \"vers");  // a save cut short by a crash

  EXPECT_EQ(_store->Load<int>("coins", kFile), 1);
  ASSERT_TRUE(_store->Save("coins", 2, kFile));
  EXPECT_EQ(_store->Load<int>("coins", kFile), 2);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(kFile)});
}

struct DamagedCase {
  const char* name;
  std::string content;
};

class SaveStoreDamagedTest : public SaveStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(SaveStoreDamagedTest, ReadsAsMissingAndIsMovedAsideBeforeBeingReplaced) {
  const std::string& content = GetParam().content;
  WriteBytes(kFile, content);

  EXPECT_EQ(_store->LoadJson("coins", "int", kFile), std::nullopt);
  EXPECT_EQ(_store->Load<int>("coins", kFile), std::nullopt);
  EXPECT_FALSE(_store->KeyExists("coins", kFile));
  EXPECT_TRUE(_store->FileExists(kFile));
  EXPECT_TRUE(Logged("warning", "is damaged"));
  EXPECT_EQ(ReadBytes(kFile), content) << "reading must not change the file";

  ASSERT_TRUE(_store->Save("coins", 9, kFile));
  EXPECT_TRUE(Logged("warning", "moved it aside to '" + PathOf("f_system.es3.damaged").string() + "'"));
  EXPECT_EQ(ReadBytes("f_system.es3.damaged"), content);
  EXPECT_EQ(_store->Load<int>("coins", kFile), 9);
}

// A value nested `levels` arrays deep under the key "coins".
std::string DeepValueFile(int levels) {
  return R"({"format": "kestrova-save", "version": 1, "entries": {"coins": {"type": "int", "value": )" +
         std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']') +
         "}}}";
}

const std::string kTruncated =
    std::string(R"({"format": "kestrova-save", "version": 1, "entries": {"coins": {"type": "int", "value": 1}}})")
        .substr(0, 60);

INSTANTIATE_TEST_SUITE_P(
    SaveStoreDamaged, SaveStoreDamagedTest,
    ::testing::Values(
        DamagedCase{"Garbage", std::string("\x00\xff\xfe garbage \x01", 14)}, DamagedCase{"Empty", ""},
        DamagedCase{"Truncated", kTruncated}, DamagedCase{"Array", "[1, 2, 3]"},
        DamagedCase{"OtherFormat", R"({"format": "es3", "version": 1, "entries": {}})"},
        DamagedCase{"NoFormat", R"({"version": 1, "entries": {}})"},
        DamagedCase{"VersionNotInteger", R"({"format": "kestrova-save", "version": "1", "entries": {}})"},
        DamagedCase{"VersionFraction", R"({"format": "kestrova-save", "version": 1.5, "entries": {}})"},
        DamagedCase{"UnknownOldVersion", R"({"format": "kestrova-save", "version": 0, "entries": {}})"},
        DamagedCase{"NoEntries", R"({"format": "kestrova-save", "version": 1})"},
        DamagedCase{"EntriesArray", R"({"format": "kestrova-save", "version": 1, "entries": []})"},
        DamagedCase{"EntryWithoutType",
                    R"({"format": "kestrova-save", "version": 1, "entries": {"coins": {"value": 1}}})"},
        DamagedCase{"EntryTypeNotString",
                    R"({"format": "kestrova-save", "version": 1, "entries": {"coins": {"type": 1, "value": 1}}})"},
        DamagedCase{"EntryWithoutValue",
                    R"({"format": "kestrova-save", "version": 1, "entries": {"coins": {"type": "int"}}})"},
        DamagedCase{"NumberOverflow", R"({"format": "kestrova-save", "version": 1e999, "entries": {}})"},
        DamagedCase{"NumberOverflowInAValue",
                    R"({"format": "kestrova-save", "version": 1, "entries": {"coins": {"type": "float", "value": -1e400}}})"},
        DamagedCase{"ValueNested100000Deep", DeepValueFile(100000)},
        DamagedCase{"OverTheSizeCap", std::string(SaveStore::kLimits.maxBytes + 1, ' ')}),
    [](const auto& param) { return std::string(param.param.name); });

// The log says where a file is damaged and why, quoting at most a short
// excerpt of the bad token.
TEST_F(SaveStoreTest, DamagedFileReasonNamesThePositionAndQuotesLittle) {
  struct Case {
    const char* name;
    std::string content;
    std::string reason;
  };
  const Case cases[] = {
      {"a value nested 100,000 deep", DeepValueFile(100000),
       "line 1, column 150: nested deeper than 64 levels of arrays and objects"},
      {"a number too large for a double", "{\"format\": \"kestrova-save\",\n \"version\": 1" + std::string(500, '0') + "}",
       "line 2, column 13: number too large for a double: '10000000000000000000000000000000...'"},
      {"a long bad string", "{\"format\": \"" + std::string(100000, 'z') + "\x01\"}",
       "last read: '\"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz...'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    WriteBytes(kFile, c.content);
    EXPECT_EQ(_store->Load<int>("coins", kFile), std::nullopt);
    EXPECT_TRUE(Logged("warning", c.reason));
    for (const std::string& line : _log->Lines()) EXPECT_LT(line.size(), 400u);
    // Later saves work: the file goes aside and a fresh one takes its place.
    ASSERT_TRUE(_store->Save("coins", 4, kFile));
    ASSERT_TRUE(_store->Save("coins", 5, kFile));
    EXPECT_EQ(_store->Load<int>("coins", kFile), 5);
    for (const std::string& name : FolderNames()) fs::remove(PathOf(name));
  }
}

TEST_F(SaveStoreTest, DamagedFilesMovedAsideGetNumberedNamesAndDeleteMovesThemToo) {
  WriteBytes(kFile, "first");
  ASSERT_TRUE(_store->Save("coins", 1, kFile));
  WriteBytes(kFile, "second");
  ASSERT_TRUE(_store->Save("coins", 2, kFile));
  WriteBytes(kFile, "third");
  EXPECT_TRUE(_store->DeleteFile(kFile));

  EXPECT_FALSE(_store->FileExists(kFile));
  EXPECT_EQ(ReadBytes("f_system.es3.damaged"), "first");
  EXPECT_EQ(ReadBytes("f_system.es3.damaged.1"), "second");
  EXPECT_EQ(ReadBytes("f_system.es3.damaged.2"), "third");
}

TEST_F(SaveStoreTest, FileOfANewerVersionIsRefusedAndKeptByteForByte) {
  for (const std::string& version : {std::string("2"), std::string("18446744073709551615")}) {
    SCOPED_TRACE(version);
    const std::string content = "{ \"format\":\"kestrova-save\",\"version\":" + version +
                                ",\n  \"entries\":{\"coins\":{\"type\":\"int\",\"value\":1}},\"more\":[]}";
    WriteBytes(kFile, content);
    ClearLog();

    EXPECT_EQ(_store->Load<int>("coins", kFile), std::nullopt);
    EXPECT_FALSE(_store->KeyExists("coins", kFile));
    EXPECT_TRUE(_store->FileExists(kFile));
    EXPECT_TRUE(Logged("warning", "written by a newer version (format version " + version + ")"));

    EXPECT_FALSE(_store->Save("coins", 2, kFile));
    EXPECT_TRUE(Logged("error", "not saving \"coins\": '" + PathOf(kFile).string() + "' was written"));
    EXPECT_FALSE(_store->DeleteFile(kFile));
    EXPECT_TRUE(Logged("error", "not deleting"));

    EXPECT_EQ(ReadBytes(kFile), content);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(kFile)});
  }
}

TEST_F(SaveStoreTest, FileNamesThatCouldLeaveTheFolderAreRefused) {
  fs::create_directories(_folder / "sub");
  std::ofstream(_root.Path() / "outside") << "keep";
  for (const std::string& name : {std::string(""), std::string("."), std::string(".."), std::string("../outside"),
                                 std::string("sub/f.es3"), std::string("a\\b"), std::string("/tmp/x"),
                                 std::string("f.es3\0/../../outside", 20), std::string("f\0.es3", 6),
                                 std::string("f_system.es3.tmp")}) {
    SCOPED_TRACE(name);
    ClearLog();
    EXPECT_FALSE(_store->Save("coins", 1, name));
    EXPECT_TRUE(Logged("error", "refused save file name"));
    EXPECT_EQ(_store->Load<int>("coins", name), std::nullopt);
    EXPECT_FALSE(_store->KeyExists("coins", name));
    EXPECT_FALSE(_store->FileExists(name));
    EXPECT_FALSE(_store->DeleteFile(name));
  }
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"sub"});
  EXPECT_TRUE(fs::is_empty(_folder / "sub"));
  EXPECT_EQ(ReadWhole(_root.Path() / "outside"), "keep");
  // Names with dots that stay inside the folder are fine.
  EXPECT_TRUE(_store->Save("coins", 1, "...es3"));
  EXPECT_TRUE(_store->Save("coins", 1, ".hidden"));
}

// The real file steps, any one of which can be made to fail.
enum class Step { Read, Write, Rename, SyncDirectory, Remove };

class FaultyIo final : public SaveFileIo {
 public:
  explicit FaultyIo(const std::optional<Step>& failing) : _failing(failing) {}

  Status WriteAndSync(const fs::path& path, std::string_view data) override {
    if (_failing != Step::Write) return _real.WriteAndSync(path, data);
    _real.WriteAndSync(path, data.substr(0, data.size() / 2));  // a disk that filled up half way
    return {"injected write failure"};
  }
  Status Rename(const fs::path& from, const fs::path& to) override {
    return _failing == Step::Rename ? Status{"injected rename failure"} : _real.Rename(from, to);
  }
  Status SyncDirectory(const fs::path& folder) override {
    return _failing == Step::SyncDirectory ? Status{"injected sync failure"} : _real.SyncDirectory(folder);
  }
  Status Remove(const fs::path& path) override {
    return _failing == Step::Remove ? Status{"injected remove failure"} : _real.Remove(path);
  }
  ReadResult Read(const fs::path& path) override {
    return _failing == Step::Read ? ReadResult{true, {}, "injected read failure"} : _real.Read(path);
  }

 private:
  const std::optional<Step>& _failing;
  PosixSaveFileIo _real;
};

TEST_F(SaveStoreTest, FailedSaveStepLeavesTheOldFileAndLogsAnError) {
  struct Case {
    Step step;
    const char* reason;
    bool newFileInPlace;  // the step comes after the rename: the new file is complete but maybe not durable
  };
  const Case cases[] = {
      {Step::Read, "injected read failure", false},
      {Step::Write, "injected write failure", false},
      {Step::Rename, "injected rename failure", false},
      {Step::SyncDirectory, "injected sync failure", true},
  };
  const std::vector<Badge> oldValue{{"old", 1, true}};
  const std::vector<Badge> newValue{{"new", 2, false}, {"longer", 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::optional<Step> failing;
    SaveStore store(_folder, std::make_unique<FaultyIo>(failing));
    ASSERT_TRUE(store.Save("records", oldValue, kFile));
    ASSERT_TRUE(store.Save("coins", 5, kFile));
    const std::string oldBytes = ReadBytes(kFile);
    ClearLog();

    failing = c.step;
    EXPECT_FALSE(store.Save("records", newValue, kFile));
    EXPECT_TRUE(Logged("error", PathOf(kFile).string()));
    EXPECT_TRUE(Logged("error", c.reason));
    failing.reset();

    EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(kFile)}) << "no temporary file is left";
    if (c.newFileInPlace) {
      EXPECT_EQ(store.Load<std::vector<Badge>>("records", kFile), newValue);
    } else {
      EXPECT_EQ(ReadBytes(kFile), oldBytes);
    }
    EXPECT_EQ(store.Load<int>("coins", kFile), 5);
    // The store is fine again once the fault is gone.
    EXPECT_TRUE(store.Save("records", newValue, kFile));
    EXPECT_EQ(store.Load<std::vector<Badge>>("records", kFile), newValue);
    ASSERT_TRUE(store.DeleteFile(kFile));
  }
}

TEST_F(SaveStoreTest, FailedStepsOfDeleteAndMoveAsideKeepTheFile) {
  std::optional<Step> failing;
  SaveStore store(_folder, std::make_unique<FaultyIo>(failing));
  ASSERT_TRUE(store.Save("coins", 5, kFile));

  failing = Step::Remove;
  EXPECT_FALSE(store.DeleteFile(kFile));
  EXPECT_TRUE(Logged("error", "cannot delete '" + PathOf(kFile).string() + "': injected remove failure"));
  failing.reset();
  EXPECT_EQ(store.Load<int>("coins", kFile), 5);

  // A damaged file that cannot be moved aside is never overwritten or deleted.
  WriteBytes(kFile, "damaged");
  failing = Step::Rename;
  EXPECT_FALSE(store.Save("coins", 6, kFile));
  EXPECT_FALSE(store.DeleteFile(kFile));
  EXPECT_TRUE(Logged("error", "cannot be moved aside: injected rename failure"));
  failing.reset();
  EXPECT_EQ(ReadBytes(kFile), "damaged");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(kFile)});
}

TEST_F(SaveStoreTest, RealWriteErrorIsReportedWithItsReason) {
  ASSERT_TRUE(_store->Save("coins", 1, kFile));
  // A directory where the temporary file should go makes creating it fail.
  fs::create_directories(PathOf(std::string(kFile) + ".tmp"));
  EXPECT_FALSE(_store->Save("coins", 2, kFile));
  EXPECT_TRUE(Logged("error", "cannot create '" + PathOf(std::string(kFile) + ".tmp").string() +
                                             "': Is a directory"));
  EXPECT_EQ(_store->Load<int>("coins", kFile), 1);
}

// Puts an environment variable back as it was.
class EnvRestorer {
 public:
  explicit EnvRestorer(const char* name) : _name(name) {
    if (const char* value = std::getenv(name)) _old = value;
  }
  ~EnvRestorer() {
    if (_old) {
      setenv(_name, _old->c_str(), 1);
    } else {
      unsetenv(_name);
    }
  }

 private:
  const char* _name;
  std::optional<std::string> _old;
};

TEST(DefaultSaveFolderTest, UsesXdgDataHomeThenHome) {
  EnvRestorer xdg("XDG_DATA_HOME");
  EnvRestorer home("HOME");
  setenv("HOME", "/home/player", 1);
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(DefaultSaveFolder(), fs::path("/data/xdg/kestrova"));
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(DefaultSaveFolder(), fs::path("/home/player/.local/share/kestrova"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultSaveFolder(), fs::path("/home/player/.local/share/kestrova"));
}

}  // namespace
}  // namespace kestrova::platform
