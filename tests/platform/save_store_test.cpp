#include "platform/save_store.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <condition_variable>
#include <mutex>
#include <utility>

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
  // What is in the folder, for checking that nothing stray was left behind
  // (the store's lock file is always there once the folder is in use).
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(_folder, ignored)) {
      if (entry.path().filename() != SaveStore::kLockFileName) names.push_back(entry.path().filename());
    }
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

// The store keeps what it read; a file changed on disk behind it (by a
// tool, or by hand) is noticed and read again.
TEST_F(SaveStoreTest, AFileChangedBehindTheStoreIsReadAgain) {
  ASSERT_TRUE(_store->Save("coins", 1, kFile));
  const std::uint64_t reads = _store->DiskReads();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(_store->Load<int>("coins", kFile), 1);
  ASSERT_TRUE(_store->Save("coins", 2, kFile));
  EXPECT_EQ(_store->Load<int>("coins", kFile), 2);
  EXPECT_EQ(_store->DiskReads(), reads) << "its own files are never read again";

  const std::string changed = R"({"format": "kestrova-save", "version": 1,
                                  "entries": {"coins": {"type": "int", "value": 30}}})";
  WriteBytes(kFile, changed);
  EXPECT_EQ(_store->Load<int>("coins", kFile), 30);
  fs::remove(PathOf(kFile));
  EXPECT_EQ(_store->Load<int>("coins", kFile), std::nullopt);
  EXPECT_FALSE(_store->FileExists(kFile));
}

// One folder, one writer: a second store on it (in this process or another)
// reads but refuses to write, and says why.
TEST_F(SaveStoreTest, ASecondStoreOnTheFolderNeverWrites) {
  ASSERT_TRUE(_store->Save("coins", 1, kFile));
  const std::string bytes = ReadBytes(kFile);
  SaveStore other(_folder);
  EXPECT_FALSE(other.Open());
  EXPECT_NE(other.LockProblem().find("is in use by another Kestrova process"), std::string::npos);
  EXPECT_EQ(other.Load<int>("coins", kFile), 1);
  EXPECT_FALSE(other.Save("coins", 2, kFile));
  EXPECT_FALSE(other.DeleteFile(kFile));
  EXPECT_TRUE(Logged("error", "in use by another Kestrova process"));
  EXPECT_EQ(ReadBytes(kFile), bytes);

  // The lock goes with the store that held it.
  _store.reset();
  SaveStore next(_folder);
  EXPECT_TRUE(next.Open());
  EXPECT_TRUE(next.Save("coins", 3, kFile));
}

TEST_F(SaveStoreTest, LeftoverTemporaryFilesAreRemovedWhenTheFolderIsOpened) {
  ASSERT_TRUE(_store->Save("coins", 1, kFile));
  _store.reset();
  // Saves cut short by a crash.
  WriteBytes(std::string(kFile) + ".tmp", "{\"format\": \"kestrova-save\", \"vers");
  WriteBytes(std::string(kFile) + ".4242-7.tmp", "{\"format\": \"kestrova-save\", \"vers");

  SaveStore store(_folder);
  EXPECT_EQ(store.Load<int>("coins", kFile), 1);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(kFile)});
  ASSERT_TRUE(store.Save("coins", 2, kFile));
  EXPECT_EQ(store.Load<int>("coins", kFile), 2);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(kFile)});
}

// The real file steps, each written down as "<step> <file name>[ <file name>]".
class RecordingIo final : public SaveFileIo {
 public:
  explicit RecordingIo(std::vector<std::string>& steps) : _steps(steps) {}
  Status WriteAndSync(const fs::path& path, std::string_view data) override {
    Note("write " + Name(path));
    return _real.WriteAndSync(path, data);
  }
  Status Rename(const fs::path& from, const fs::path& to) override {
    Note("rename " + Name(from) + " " + Name(to));
    return _real.Rename(from, to);
  }
  Status SyncDirectory(const fs::path& folder) override {
    Note("sync");
    return _real.SyncDirectory(folder);
  }
  Status Remove(const fs::path& path) override {
    Note("remove " + Name(path));
    return _real.Remove(path);
  }
  ReadResult Read(const fs::path& path) override { return _real.Read(path); }

 private:
  // Temporary names differ per run: "f.es3.123-4.tmp" is written down as "f.es3.#.tmp".
  static std::string Name(const fs::path& path) {
    std::string name = path.filename().string();
    if (name.ends_with(".tmp")) {
      const std::size_t dash = name.rfind('-');
      const std::size_t dot = name.rfind('.', dash);
      if (dash != std::string::npos && dot != std::string::npos) name = name.substr(0, dot) + ".#.tmp";
    }
    return name;
  }
  void Note(std::string step) {
    std::lock_guard lock(_mutex);
    _steps.push_back(std::move(step));
  }
  std::vector<std::string>& _steps;
  std::mutex _mutex;
  PosixSaveFileIo _real;
};

// Holds the writer inside its first write of "a.es3" until released, and
// keeps the bytes of every write.
class GatedIo final : public SaveFileIo {
 public:
  Status WriteAndSync(const fs::path& path, std::string_view data) override {
    {
      std::unique_lock lock(_mutex);
      _written.emplace_back(path.filename().string(), std::string(data));
      if (path.filename().string().starts_with("a.es3") && !_heldOnce) {
        _heldOnce = true;
        _held = true;
        _changed.notify_all();
        _changed.wait(lock, [&] { return !_held; });
      }
    }
    return _real.WriteAndSync(path, data);
  }
  Status Rename(const fs::path& from, const fs::path& to) override { return _real.Rename(from, to); }
  Status SyncDirectory(const fs::path& folder) override { return _real.SyncDirectory(folder); }
  Status Remove(const fs::path& path) override { return _real.Remove(path); }
  ReadResult Read(const fs::path& path) override { return _real.Read(path); }

  void WaitUntilHeld() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [&] { return _held; });
  }
  void Release() {
    std::lock_guard lock(_mutex);
    _held = false;
    _changed.notify_all();
  }
  // What was written for `file`, in order.
  std::vector<std::string> WrittenFor(const std::string& file) {
    std::lock_guard lock(_mutex);
    std::vector<std::string> out;
    for (const auto& [name, data] : _written) {
      if (name.starts_with(file + ".")) out.push_back(data);
    }
    return out;
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  bool _held = false;
  bool _heldOnce = false;
  std::vector<std::pair<std::string, std::string>> _written;
  PosixSaveFileIo _real;
};

// The writer is handed the store's own documents, not copies: a save made
// while it is still writing an earlier commit must not leak into that
// commit, which stays exactly what the earlier action saved.
TEST_F(SaveStoreTest, ASaveWhileTheWriterIsBusyLeavesTheEarlierCommitAsItWas) {
  auto io = std::make_unique<GatedIo>();
  GatedIo& gate = *io;
  _store = std::make_unique<SaveStore>(_folder, std::move(io));
  _store->BeginAction();
  ASSERT_TRUE(_store->Save("coins", 1, "a.es3"));
  ASSERT_TRUE(_store->Save("coins", 1, "b.es3"));
  _store->EndAction();
  gate.WaitUntilHeld();  // the first commit is half written: b.es3 not yet
  _store->BeginAction();
  ASSERT_TRUE(_store->Save("coins", 2, "b.es3"));
  _store->EndAction();
  EXPECT_EQ(_store->Load<int>("coins", "b.es3"), 2);
  gate.Release();
  ASSERT_TRUE(_store->WaitForWriter());
  const std::vector<std::string> written = gate.WrittenFor("b.es3");
  ASSERT_EQ(written.size(), 2u);
  EXPECT_NE(written[0].find("\"value\": 1"), std::string::npos) << written[0];
  EXPECT_NE(written[1].find("\"value\": 2"), std::string::npos) << written[1];
  EXPECT_EQ(SaveStore(_folder).Load<int>("coins", "b.es3"), 2);
}

// Inside an action saves stay in memory, where readers see them; the end of
// the action commits each file touched once, all files together.
TEST_F(SaveStoreTest, SavesOfOneActionAreOneCommit) {
  std::vector<std::string> steps;
  _store = std::make_unique<SaveStore>(_folder, std::make_unique<RecordingIo>(steps));
  ASSERT_TRUE(_store->Save("coins", 1, kFile));
  ASSERT_TRUE(_store->Save("old", 1, "f_gone.es3"));
  const std::string before = ReadBytes(kFile);

  _store->BeginAction();
  ASSERT_TRUE(_store->Save("coins", 2, kFile));
  ASSERT_TRUE(_store->Save("badge", Badge{"b", 1, true}, kFile));
  ASSERT_TRUE(_store->Save("rooms", std::vector<int>{4}, "f_other.es3"));
  ASSERT_TRUE(_store->DeleteFile("f_gone.es3"));
  EXPECT_FALSE(_store->FileExists("f_gone.es3"));
  _store->BeginAction();  // nested: still the same action
  ASSERT_TRUE(_store->Save("coins", 3, kFile));
  _store->EndAction();

  EXPECT_EQ(_store->Load<int>("coins", kFile), 3);
  EXPECT_EQ(_store->Load<Badge>("badge", kFile), (Badge{"b", 1, true}));
  EXPECT_TRUE(_store->FileExists("f_other.es3"));
  EXPECT_EQ(_store->FileNames(), (std::vector<std::string>{"f_other.es3", std::string(kFile)}));
  ASSERT_TRUE(_store->WaitForWriter());
  EXPECT_EQ(ReadBytes(kFile), before) << "nothing is written before the action ends";
  EXPECT_FALSE(fs::exists(PathOf("f_other.es3")));
  EXPECT_TRUE(fs::exists(PathOf("f_gone.es3")));

  steps.clear();
  _store->EndAction();
  ASSERT_TRUE(_store->WaitForWriter());
  const std::vector<std::string> expected = {
      "write f_other.es3.#.tmp", "write f_system.es3.#.tmp",  // every new version, flushed
      "write kestrova.journal.#.tmp", "rename kestrova.journal.#.tmp kestrova.journal", "sync",  // the commit point
      "remove f_gone.es3", "rename f_other.es3.#.tmp f_other.es3", "rename f_system.es3.#.tmp f_system.es3", "sync",
      "remove kestrova.journal", "sync"};
  EXPECT_EQ(steps, expected);
  _store.reset();
  SaveStore reopened(_folder);
  EXPECT_EQ(reopened.Load<int>("coins", kFile), 3);
  EXPECT_EQ(reopened.Load<Badge>("badge", kFile), (Badge{"b", 1, true}));
  EXPECT_EQ(reopened.Load<std::vector<int>>("rooms", "f_other.es3"), std::vector<int>{4});
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"f_other.es3", std::string(kFile)}));
}

// The hook a kill test stops the process in: once per commit, numbered,
// after the commit's last step (the journal gone, the folder flushed).
TEST_F(SaveStoreTest, TheCommittedHookComesAfterTheWholeCommit) {
  std::vector<std::string> steps;
  _store = std::make_unique<SaveStore>(_folder, std::make_unique<RecordingIo>(steps));
  _store->SetCommittedHook([&steps](std::uint64_t committed) { steps.push_back("committed " + std::to_string(committed)); });
  ASSERT_TRUE(_store->Save("coins", 1, kFile));
  _store->BeginAction();
  ASSERT_TRUE(_store->Save("coins", 2, kFile));
  ASSERT_TRUE(_store->Save("rooms", std::vector<int>{4}, "f_other.es3"));
  _store->EndAction();
  ASSERT_TRUE(_store->WaitForWriter());
  EXPECT_EQ(_store->CommitsHanded(), 2u);
  const std::vector<std::string> expected = {
      "write f_system.es3.#.tmp", "rename f_system.es3.#.tmp f_system.es3", "sync", "committed 1",
      "write f_other.es3.#.tmp", "write f_system.es3.#.tmp", "write kestrova.journal.#.tmp",
      "rename kestrova.journal.#.tmp kestrova.journal", "sync", "rename f_other.es3.#.tmp f_other.es3",
      "rename f_system.es3.#.tmp f_system.es3", "sync", "remove kestrova.journal", "sync", "committed 2"};
  EXPECT_EQ(steps, expected);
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
        // (A file over the size cap is not read at all, and never written
        // over: see OnlyRegularFilesAreReadAndLinksAreNeverWrittenThrough.)
        DamagedCase{"ValueNested100000Deep", DeepValueFile(100000)}),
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

// A failed step keeps the old file on disk; the store keeps the new value
// and writes it with the next commit, and tells the game once.
TEST_F(SaveStoreTest, FailedSaveStepLeavesTheOldFileAndIsRetriedWithTheNextCommit) {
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
  _store.reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    {
      SaveStore seed(_folder);
      ASSERT_TRUE(seed.Save("records", oldValue, kFile));
      ASSERT_TRUE(seed.Save("coins", 5, kFile));
    }
    const std::string oldBytes = ReadBytes(kFile);
    std::optional<Step> failing;
    SaveStore store(_folder, std::make_unique<FaultyIo>(failing));
    ClearLog();

    // The store's first look at the file is the read; the other steps come with the save.
    failing = c.step;
    EXPECT_FALSE(store.Save("records", newValue, kFile));
    EXPECT_TRUE(Logged("error", PathOf(kFile).string()));
    EXPECT_TRUE(Logged("error", c.reason));
    const std::string problem = store.TakeWriteProblem();
    if (c.step != Step::Read) {
      EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
      EXPECT_NE(problem.find(PathOf(kFile).string()), std::string::npos) << problem;
    }
    failing.reset();

    EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(kFile)}) << "no temporary file is left";
    if (!c.newFileInPlace) {
      EXPECT_EQ(ReadBytes(kFile), oldBytes);
    }
    // The store is fine again once the fault is gone; what failed goes with the next commit.
    EXPECT_TRUE(store.Save("coins", 6, kFile));
    EXPECT_EQ(store.TakeWriteProblem(), "") << "told once";
    EXPECT_EQ(store.Load<int>("coins", kFile), 6);
    {
      SaveStore check(_folder, std::make_unique<FaultyIo>(failing));
      EXPECT_EQ(check.Load<std::vector<Badge>>("records", kFile), c.step == Step::Read ? oldValue : newValue);
      EXPECT_EQ(check.Load<int>("coins", kFile), 6);
    }
    ASSERT_TRUE(store.DeleteFile(kFile));
  }
}

// A failure inside an action is not seen by the caller of Save; the game
// hears of it once through TakeWriteProblem, however many commits fail.
TEST_F(SaveStoreTest, FailedCommitsAreToldOnceUntilSavingWorksAgain) {
  std::optional<Step> failing;
  _store = std::make_unique<SaveStore>(_folder, std::make_unique<FaultyIo>(failing));
  ASSERT_TRUE(_store->Save("coins", 1, kFile));
  failing = Step::Write;
  for (int value = 2; value <= 4; ++value) {
    _store->BeginAction();
    EXPECT_TRUE(_store->Save("coins", value, kFile));
    _store->EndAction();
    EXPECT_FALSE(_store->WaitForWriter());
    EXPECT_EQ(_store->Load<int>("coins", kFile), value);
  }
  EXPECT_NE(_store->TakeWriteProblem().find("injected write failure"), std::string::npos);
  EXPECT_EQ(_store->TakeWriteProblem(), "");
  {
    SaveStore check(_folder);
    EXPECT_EQ(check.Load<int>("coins", kFile), 1);
  }
  failing.reset();
  _store->BeginAction();
  _store->EndAction();  // an action that saves nothing does not try again
  EXPECT_FALSE(_store->WaitForWriter());
  _store->BeginAction();
  EXPECT_TRUE(_store->Save("coins", 1, "f_other.es3"));
  _store->EndAction();  // one that saves anything carries what failed
  EXPECT_TRUE(_store->WaitForWriter());
  {
    SaveStore check(_folder);
    EXPECT_EQ(check.Load<int>("coins", kFile), 4);
    EXPECT_EQ(check.Load<int>("coins", "f_other.es3"), 1);
  }
  // Once it worked, a new failure is told again.
  failing = Step::Rename;
  EXPECT_FALSE(_store->Save("coins", 5, kFile));
  EXPECT_NE(_store->TakeWriteProblem().find("injected rename failure"), std::string::npos);
}

TEST_F(SaveStoreTest, FailedStepsOfDeleteAndMoveAsideKeepTheFile) {
  _store.reset();
  std::optional<Step> failing;
  {
    SaveStore store(_folder, std::make_unique<FaultyIo>(failing));
    ASSERT_TRUE(store.Save("coins", 5, kFile));

    failing = Step::Remove;
    EXPECT_FALSE(store.DeleteFile(kFile));
    EXPECT_TRUE(Logged("error", "cannot delete '" + PathOf(kFile).string() + "': injected remove failure"));
    EXPECT_FALSE(store.FileExists(kFile)) << "the delete is still owed";
    EXPECT_TRUE(fs::exists(PathOf(kFile)));
    failing.reset();
  }
  EXPECT_EQ(FolderNames(), std::vector<std::string>{}) << "the delete went with the store's last commit";

  // A damaged file whose copy cannot be kept is never overwritten or deleted.
  WriteBytes(kFile, "damaged");
  {
    SaveStore store(_folder, std::make_unique<FaultyIo>(failing));
    failing = Step::Write;
    EXPECT_FALSE(store.Save("coins", 6, kFile));
    EXPECT_FALSE(store.DeleteFile(kFile));
    EXPECT_TRUE(Logged("error", "cannot be moved aside: injected write failure"));
    EXPECT_EQ(ReadBytes(kFile), "damaged");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(kFile)});
    failing.reset();
  }
  // Once the copy can be written, the owed delete goes ahead and the copy stays.
  EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(kFile) + ".damaged"});
  EXPECT_EQ(ReadBytes(std::string(kFile) + ".damaged"), "damaged");
}

// Links, FIFOs, devices and huge files in the folder are refused with a
// clear log: never read through, never written through.
TEST_F(SaveStoreTest, OnlyRegularFilesAreReadAndLinksAreNeverWrittenThrough) {
  fs::create_directories(_folder);
  const fs::path outside = _root.Path() / "outside.es3";
  std::ofstream(outside) << R"({"format": "kestrova-save", "version": 1, "entries": {}})";
  const std::string outsideBytes = ReadWhole(outside);
  fs::create_symlink(outside, PathOf("f_link.es3"));
  fs::create_symlink("/dev/zero", PathOf("f_zero.es3"));
  ASSERT_EQ(::mkfifo(PathOf("f_fifo.es3").c_str(), 0644), 0);
  {
    std::ofstream big(PathOf("f_big.es3"), std::ios::binary);
    big.seekp(SaveFileIo::kMaxFileBytes);
    big << 'x';
  }
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"f_link.es3", "is a symbolic link"},
      {"f_zero.es3", "is a symbolic link"},
      {"f_fifo.es3", "is not a regular file"},
      {"f_big.es3", "more than a save may be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ClearLog();
    EXPECT_EQ(_store->Load<int>("coins", c.file), std::nullopt);
    EXPECT_TRUE(Logged("error", c.reason));
    EXPECT_FALSE(_store->Save("coins", 1, c.file));
    EXPECT_FALSE(_store->DeleteFile(c.file));
  }
  EXPECT_EQ(ReadWhole(outside), outsideBytes);
  EXPECT_TRUE(fs::is_symlink(PathOf("f_link.es3")));
  EXPECT_TRUE(fs::is_fifo(PathOf("f_fifo.es3")));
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
