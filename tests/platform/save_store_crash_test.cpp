// The save store under hard stops: a writer killed at random moments, and a
// disk that runs full.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/save_store.h"
#include "support/killing_io.h"
#include "support/test_support.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;
using test::KilledInChild;
using test::KillingIo;

constexpr std::string_view kFile = "f_progress.es3";

struct CrashItem {
  static constexpr std::string_view kSaveTypeName = "CrashItem";
  std::string itemId;
  int slot = 0;
  bool used = false;

  template <class V>
  void Fields(V& v) {
    v("itemId", itemId);
    v("slot", slot);
    v("used", used);
  }
  bool operator==(const CrashItem&) const = default;
};

struct CrashProgress {
  static constexpr std::string_view kSaveTypeName = "CrashProgress";
  std::int64_t iteration = 0;
  std::string label;
  double score = 0;
  std::vector<CrashItem> items;

  template <class V>
  void Fields(V& v) {
    v("iteration", iteration);
    v("label", label);
    v("score", score);
    v("items", items);
  }
  bool operator==(const CrashProgress&) const = default;
};

// The value written in a given iteration. Every field follows from the
// iteration, and the item count varies so that file sizes differ (0.1 to 25 KB).
CrashProgress MakeProgress(std::int64_t iteration) {
  CrashProgress progress{iteration, "iteration-" + std::to_string(iteration), static_cast<double>(iteration) / 7, {}};
  const std::int64_t count = (iteration * 37) % 301;
  for (std::int64_t i = 0; i < count; ++i) {
    progress.items.push_back({"item-" + std::to_string(iteration) + "-" + std::to_string(i), static_cast<int>(i),
                              (i + iteration) % 2 == 0});
  }
  return progress;
}

// Runs in the forked child: rewrites the file until killed. Leaves through
// _exit only, so nothing of the test framework runs twice.
[[noreturn]] void RewriteUntilKilled(const fs::path& folder, std::int64_t firstIteration, int readyPipe) {
  SaveStore store(folder);
  const char ready = 1;
  if (::write(readyPipe, &ready, 1) != 1) _exit(3);
  for (std::int64_t i = firstIteration;; ++i) {
    if (!store.Save("progress", MakeProgress(i), kFile)) _exit(2);
  }
}

// What is in the folder besides the store's lock file.
std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != SaveStore::kLockFileName) names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaveStoreCrashTest, WriterKilledAtRandomMomentsLeavesACompleteFile) {
  test::TempDir root;
  const fs::path folder = root.Path() / "saves";
  constexpr std::int64_t kRoundStride = 1'000'000;  // iterations of round r start at (r + 1) * stride

  // Kill delays scale with how long one save takes here, so that some kills
  // land after a complete save, most in the middle of one. No store of the
  // parent holds the folder while a child writes.
  std::chrono::microseconds perSave{};
  {
    SaveStore store(folder);
    ASSERT_TRUE(store.Save("progress", MakeProgress(0), kFile));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(store.Save("progress", MakeProgress(i), kFile));
    perSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 5;
  }
  const int maxDelayUs = static_cast<int>(std::clamp<std::int64_t>(perSave.count() * 4, 3000, 50000));

  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayUs(5, maxDelayUs);
  std::int64_t lastIteration = 5;
  int roundsThatSaved = 0;
  constexpr int kRounds = 150;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
      ::close(ready[0]);
      RewriteUntilKilled(folder, (round + 1) * kRoundStride, ready[1]);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself: " << status;

    // A fresh start on the folder, as after a real crash.
    SaveStore store(folder);
    ASSERT_TRUE(store.FileExists(kFile));
    std::optional<CrashProgress> loaded = store.Load<CrashProgress>("progress", kFile);
    ASSERT_TRUE(loaded.has_value()) << "the file no longer loads";
    ASSERT_EQ(*loaded, MakeProgress(loaded->iteration)) << "the file holds a value that was never written";
    ASSERT_GE(loaded->iteration, lastIteration) << "an older value came back";
    lastIteration = loaded->iteration;
    if (loaded->iteration / kRoundStride == round + 1) ++roundsThatSaved;

    ASSERT_EQ(FolderNames(folder), std::vector<std::string>{std::string(kFile)}) << "leftovers are removed at start";
  }
  EXPECT_GT(roundsThatSaved, 0) << "no writer ever finished a save, so the kills proved little";
}

const std::vector<std::string> kFiles = {"f_s1_001.es3", "f_s1_001_hints.es3", "f_records.es3"};

// Which of the two versions every file holds after a fresh start on the
// folder: 1 or 2 for all of them, or -1 when they disagree or are broken.
int FolderVersion(const fs::path& folder) {
  SaveStore store(folder);
  std::set<std::int64_t> versions;
  for (const std::string& file : kFiles) {
    std::optional<CrashProgress> loaded = store.Load<CrashProgress>("progress", file);
    if (!loaded || *loaded != MakeProgress(loaded->iteration)) return -1;
    versions.insert(loaded->iteration);
  }
  return versions.size() == 1 ? static_cast<int>(*versions.begin()) : -1;
}

// One player action that changes three files, killed at every step of its
// commit (and every step of the recovery of an interrupted one): each time
// the folder is wholly before or wholly after the action.
TEST(SaveStoreCrashTest, KilledInsideEveryStepOfACommitOfSeveralFiles) {
  std::set<int> seen;
  for (KillingIo::When when : {KillingIo::When::Before, KillingIo::When::Inside}) {
    for (int killAt = 0;; ++killAt) {
      SCOPED_TRACE("kill at step " + std::to_string(killAt) + (when == KillingIo::When::Before ? " before" : " inside"));
      test::TempDir root;
      const fs::path folder = root.Path() / "saves";
      {
        SaveStore store(folder);
        for (const std::string& file : kFiles) ASSERT_TRUE(store.Save("progress", MakeProgress(1), file));
      }
      const bool killed = KilledInChild([&] {
        SaveStore store(folder, std::make_unique<KillingIo>(killAt, when));
        store.BeginAction();
        for (const std::string& file : kFiles) store.Save("progress", MakeProgress(2), file);
        store.EndAction();
        store.WaitForWriter();
      });
      const bool journalLeft = fs::exists(folder / std::string(SaveStore::kJournalFileName));
      if (journalLeft) {
        // The next start finishes the commit; kill that too, at each of its steps.
        for (int recoverAt = 0;; ++recoverAt) {
          SCOPED_TRACE("recovery killed at step " + std::to_string(recoverAt));
          const fs::path copy = root.Path() / ("copy" + std::to_string(recoverAt));
          fs::copy(folder, copy, fs::copy_options::recursive);
          const bool recoveryKilled = KilledInChild([&] {
            SaveStore store(copy, std::make_unique<KillingIo>(recoverAt, when));
            store.Open();
          });
          const int version = FolderVersion(copy);
          EXPECT_EQ(version, 2) << "a journal on disk means the action is committed";
          if (!recoveryKilled) break;
        }
      }
      const int version = FolderVersion(folder);
      ASSERT_TRUE(version == 1 || version == 2) << "the files disagree or do not load";
      seen.insert(version);
      std::vector<std::string> expected = kFiles;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(FolderNames(folder), expected) << "temporaries and the journal are gone after a start";
      if (!killed) {
        EXPECT_EQ(version, 2);
        break;
      }
    }
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2})) << "the kills should land both before and after the commit point";
}

// A tiny tmpfs mounted for one test and unmounted again.
class TinyDisk {
 public:
  TinyDisk() {
    if (::mount("tmpfs", _folder.Path().c_str(), "tmpfs", 0, "size=64k") != 0) _error = std::strerror(errno);
  }
  ~TinyDisk() {
    if (_error.empty()) ::umount2(_folder.Path().c_str(), MNT_DETACH);
  }
  TinyDisk(const TinyDisk&) = delete;
  TinyDisk& operator=(const TinyDisk&) = delete;

  const std::string& Error() const { return _error; }  // empty when mounted
  const fs::path& Path() const { return _folder.Path(); }

 private:
  test::TempDir _folder;
  std::string _error;
};

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SaveStoreDiskFullTest, FullDiskKeepsThePreviousFileAndLogsTheReason) {
  TinyDisk disk;
  if (!disk.Error().empty()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.Error() << ")";
  test::LogCapture log;
  const fs::path folder = disk.Path() / "saves";
  const fs::path file = folder / std::string(kFile);
  const fs::path filler = disk.Path() / "filler";
  SaveStore store(folder);

  ASSERT_TRUE(store.Save("progress", MakeProgress(1), kFile));
  const std::string oldBytes = ReadWhole(file);

  // A value larger than the whole disk fails part way through the write.
  CrashProgress huge = MakeProgress(2);
  huge.label.assign(100'000, 'x');
  EXPECT_FALSE(store.Save("progress", huge, kFile));
  EXPECT_TRUE(log.Contains("[error] [save] cannot save '" + file.string() + "': cannot write"));
  EXPECT_TRUE(log.Contains("No space left on device"));
  EXPECT_EQ(ReadWhole(file), oldBytes);
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{std::string(kFile)}) << "no temporary is left";

  // A disk filled by something else refuses even a small save.
  {
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string chunk(4096, 'f');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    ::close(fd);
  }
  EXPECT_FALSE(store.Save("progress", MakeProgress(3), kFile));
  EXPECT_EQ(ReadWhole(file), oldBytes);
  // The store keeps the newest value for the retry; the disk still holds the old one.
  EXPECT_EQ(store.Load<CrashProgress>("progress", kFile), MakeProgress(3));
  EXPECT_EQ(SaveStore(folder).Load<CrashProgress>("progress", kFile), MakeProgress(1));

  // Once there is room again, saving works.
  fs::remove(filler);
  EXPECT_TRUE(store.Save("progress", MakeProgress(3), kFile));
  EXPECT_EQ(store.Load<CrashProgress>("progress", kFile), MakeProgress(3));
}

}  // namespace
}  // namespace kestrova::platform
