// Kills a save writer on purpose, for the crash tests: file steps that kill
// the process at one chosen step, and a forked child to run them in.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/save_store.h"

namespace kestrova::test {

// File steps that kill the process at one chosen step: before the call,
// after it, or (for a write) half way through the data.
class KillingIo final : public platform::SaveFileIo {
 public:
  enum class When { Before, Inside };
  KillingIo(int killAt, When when) : _killAt(killAt), _when(when) {}

  Status WriteAndSync(const std::filesystem::path& path, std::string_view data) override {
    if (Due()) {
      if (_when == When::Inside) _real.WriteAndSync(path, data.substr(0, data.size() / 2));
      ::raise(SIGKILL);
    }
    return _real.WriteAndSync(path, data);
  }
  Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) override { return Step([&] { return _real.Rename(from, to); }); }
  Status SyncDirectory(const std::filesystem::path& folder) override {
    return Step([&] { return _real.SyncDirectory(folder); });
  }
  Status Remove(const std::filesystem::path& path) override { return Step([&] { return _real.Remove(path); }); }
  ReadResult Read(const std::filesystem::path& path) override { return _real.Read(path); }

 private:
  bool Due() { return _calls++ == _killAt; }
  // A step other than a write: killed before it, or right after it.
  template <class F>
  Status Step(F call) {
    const bool due = Due();
    if (due && _when == When::Before) ::raise(SIGKILL);
    Status status = call();
    if (due) ::raise(SIGKILL);
    return status;
  }

  int _calls = 0;
  const int _killAt;
  const When _when;
  platform::PosixSaveFileIo _real;
};


// Runs `body` in a forked child; true when the child was killed, false when
// it ended by itself (the step to kill at was past the last one).
inline bool KilledInChild(const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: " << status;
  return false;
}

}  // namespace kestrova::test
