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
#include <iterator>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "platform/save_store.h"
#include "support/test_support.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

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

TEST(SaveStoreCrashTest, WriterKilledAtRandomMomentsLeavesACompleteFile) {
  test::TempDir root;
  const fs::path folder = root.Path() / "saves";
  SaveStore store(folder);
  constexpr std::int64_t kRoundStride = 1'000'000;  // iterations of round r start at (r + 1) * stride

  // Kill delays scale with how long one save takes here, so that some kills
  // land after a complete save, most in the middle of one.
  ASSERT_TRUE(store.Save("progress", MakeProgress(0), kFile));
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(store.Save("progress", MakeProgress(i), kFile));
  const auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 5;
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

    ASSERT_TRUE(store.FileExists(kFile));
    std::optional<CrashProgress> loaded = store.Load<CrashProgress>("progress", kFile);
    ASSERT_TRUE(loaded.has_value()) << "the file no longer loads";
    ASSERT_EQ(*loaded, MakeProgress(loaded->iteration)) << "the file holds a value that was never written";
    ASSERT_GE(loaded->iteration, lastIteration) << "an older value came back";
    lastIteration = loaded->iteration;
    if (loaded->iteration / kRoundStride == round + 1) ++roundsThatSaved;

    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename();
      ASSERT_TRUE(name == kFile || name == std::string(kFile) + ".tmp") << "unexpected file " << name;
    }
  }
  EXPECT_GT(roundsThatSaved, 0) << "no writer ever finished a save, so the kills proved little";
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
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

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
  EXPECT_EQ(store.Load<CrashProgress>("progress", kFile), MakeProgress(1));

  // Once there is room again, saving works.
  fs::remove(filler);
  EXPECT_TRUE(store.Save("progress", MakeProgress(3), kFile));
  EXPECT_EQ(store.Load<CrashProgress>("progress", kFile), MakeProgress(3));
}

}  // namespace
}  // namespace kestrova::platform
