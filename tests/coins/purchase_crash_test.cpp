// Paying and receiving under hard stops: the process killed inside every
// step of the commit of an automatic answer bought with a coin (the system
// record and the stage's progress file) and of a free coin paid by a video
// (the system record), and at random moments of both. After a fresh start
// on the folder every file reads, and the balance always matches what was
// bought: never a coin gone with the puzzle unsolved, never paid twice.
//
// KESTROVA_CRASH_ROUNDS sets the number of random kills of each action
// (default 80).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "coins/coin_dialogs.h"
#include "platform/ads.h"
#include "platform/save_store.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "progress/global_records.h"
#include "stage/gimmick_rig.h"
#include "stage/stage_fixture.h"
#include "ui/menu_controller.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using platform::SaveFileIo;

// The real file steps, killing the process at one chosen step once armed:
// before the step, or inside it (a write half done; other steps right after).
class KillingIo final : public SaveFileIo {
 public:
  enum class When { Before, Inside, Never };
  KillingIo(int killAt, When when) : _killAt(killAt), _when(when) {}

  void Arm() { _armed = true; }
  int StepsSinceArmed() const { return _calls; }

  Status WriteAndSync(const fs::path& path, std::string_view data) override {
    if (Due()) {
      if (_when == When::Inside) _real.WriteAndSync(path, data.substr(0, data.size() / 2));
      ::raise(SIGKILL);
    }
    return _real.WriteAndSync(path, data);
  }
  Status Rename(const fs::path& from, const fs::path& to) override { return Step([&] { return _real.Rename(from, to); }); }
  Status SyncDirectory(const fs::path& folder) override { return Step([&] { return _real.SyncDirectory(folder); }); }
  Status Remove(const fs::path& path) override { return Step([&] { return _real.Remove(path); }); }
  ReadResult Read(const fs::path& path) override { return _real.Read(path); }

 private:
  bool Due() {
    if (!_armed) return false;
    return _calls++ == _killAt && _when != When::Never;
  }
  template <class F>
  Status Step(F call) {
    const bool due = Due();
    if (due && _when == When::Before) ::raise(SIGKILL);
    Status status = call();
    if (due) ::raise(SIGKILL);
    return status;
  }

  bool _armed = false;
  int _calls = 0;
  const int _killAt;
  const When _when;
  platform::PosixSaveFileIo _real;
};

// A stage whose puzzle is open with one coin saved, the automatic-answer
// dialog wired in and shown; the purchase is the tap on its coin button.
class PurchaseStage {
 public:
  PurchaseStage(int killAt, KillingIo::When when)
      : _stage(test::kFixtureStageId, [this, killAt, when] {
          auto io = std::make_unique<KillingIo>(killAt, when);
          _io = io.get();
          return io;
        }) {
    _stage.AddRoom("gimmick_code");
    // Wired while inactive: the dialog links its buttons when it wakes.
    platform::GameObject& root = _stage.Engine().CreateObject("AutoAnswer");
    root.SetActive(false);
    platform::Canvas& panel = root.AddComponent<platform::Canvas>();
    panel.sortingOrder = 30;
    panel.SetEnabled(false);
    platform::GameObject& buttonObject = root.AddChild("CoinButton");
    buttonObject.AddComponent<platform::RectTransform>().SetSizeDelta({200.0f, 80.0f});
    buttonObject.AddComponent<platform::Image>();
    _coinButton = &buttonObject.AddComponent<platform::Button>();
    DialogAutoAnswerController& dialog = root.AddComponent<DialogAutoAnswerController>();
    dialog._dialogCanvas.Set(&panel);
    dialog.unlockWithCoinsButton.Set(_coinButton);
    root.SetActive(true);
    _stage.Manager()._dialogAutoAnswerController.Set(&root);
    _stage.Begin("gimmick_code");
    _rig = std::make_unique<test::PuzzleRig>(_stage, test::PuzzleKind::Passcode, 10, std::vector<std::int32_t>{3, 1, 4, 1},
                                             test::PuzzleRig::Configure{}, test::PuzzleRig::ConfigureButton{},
                                             "gimmick_code");
    _rig->Open();
    _rig->Tap(3);
    UpdateSystem(_stage.Saves(), [](SaveSystem& s) { s.systemMyCoins = 1; });
    _stage.Step();
    _stage.Manager().ButtonClickForAutoAnswerGimmick();
    _stage.Step();
    _stage.Saves().WaitForWriter();
  }

  fs::path Folder() const { return _stage.SaveFolder(); }
  KillingIo& Io() { return *_io; }
  // The player's tap on the coin button, and the frame that commits it.
  void Buy() {
    _stage.Engine().Input().TapObject(_coinButton->GetGameObject());
    _stage.Step();
    _stage.Saves().WaitForWriter();
  }

 private:
  KillingIo* _io = nullptr;
  test::StageFixture _stage;
  platform::Button* _coinButton = nullptr;
  std::unique_ptr<test::PuzzleRig> _rig;
};

// A stage whose menu pays the free coin of a watched video; three coins and
// none of the day's free coins saved.
// An ads service whose one ad loads with the next frame and reports its
// reward only when the test says the video was seen to the end.
class VideoStandIn : public platform::AdsService {
 public:
  class Ad : public platform::RewardedAd {
   public:
    bool CanShowAd() const override { return !shown; }
    void Show(RewardHandler onUserEarnedReward) override {
      shown = true;
      reward = std::move(onUserEarnedReward);
    }
    void Destroy() override {}
    std::string ResponseInfo() const override { return "stand-in"; }
    bool shown = false;
    RewardHandler reward;
  };

  void Initialize(InitializationHandler onDone) override {
    if (onDone) onDone({});
  }
  void LoadRewardedAd(const std::string&, const platform::AdRequest&, RewardedAdLoadHandler onLoaded) override {
    _pending.push_back(std::move(onLoaded));
  }
  void SetAppPauseWhileShown(bool) override {}
  bool AppPauseWhileShown() const override { return false; }
  void DeliverEvents(float) override {
    std::vector<RewardedAdLoadHandler> due;
    due.swap(_pending);
    for (auto& onLoaded : due) {
      ad = std::make_shared<Ad>();
      onLoaded(ad, "");
    }
  }
  // The service reports the reward of the ad shown.
  void reward() {
    ASSERT_TRUE(ad && ad->reward) << "no video is playing";
    ad->reward(platform::AdReward{"coins", 1.0});
  }

  std::shared_ptr<Ad> ad;

 private:
  std::vector<RewardedAdLoadHandler> _pending;
};

class RewardStage {
 public:
  RewardStage(int killAt, KillingIo::When when)
      : _stage(test::kFixtureStageId, [this, killAt, when] {
          auto io = std::make_unique<KillingIo>(killAt, when);
          _io = io.get();
          return io;
        }) {
    platform::GameObject& menu = _stage.Engine().CreateObject("Menu");
    menu.AddComponent<MenuController>();
    auto video = std::make_unique<VideoStandIn>();
    _video = video.get();
    _stage.Engine().SetAdsService(std::move(video));
    _stage.Manager()._menuController.Set(&menu);
    _stage.AddRoom("r01");
    _stage.Begin("r01");
    UpdateSystem(_stage.Saves(), [](SaveSystem& s) {
      s.systemMyCoins = 3;
      s.systemGetFreeCoinCount = 0;
    });
    // The video the menu's offer asks for; it plays until Watch.
    EXPECT_TRUE(_stage.Manager().ShowRewardedAd(MovieAdsRequestType::MOVIE_ADS_GET_FREE_COIN));
    _stage.Step();
    _stage.Saves().WaitForWriter();
  }

  fs::path Folder() const { return _stage.SaveFolder(); }
  KillingIo& Io() { return *_io; }
  // The video seen to the end: the service reports the reward.
  void Watch() {
    _video->reward();
    _stage.Saves().WaitForWriter();
  }

 private:
  KillingIo* _io = nullptr;
  test::StageFixture _stage;
  VideoStandIn* _video = nullptr;
};

// What the folder holds after a fresh start: -1 when a file does not read.
struct Outcome {
  bool readable = true;
  std::string problem;
  int coins = -1;
  int freeCoins = -1;
  bool solved = false;
};

Outcome Read(const fs::path& folder) {
  Outcome outcome;
  platform::SaveStore store(folder);
  store.Open();
  for (const std::string& file : store.FileNames()) {
    if (store.FileDamaged(file) || !store.Entries(file)) {
      outcome.readable = false;
      outcome.problem += file + (store.FileDamaged(file) ? " is damaged; " : " does not read; ");
    }
  }
  const std::optional<SaveSystem> system = store.Load<SaveSystem>("system", "f_system.es3");
  if (!system) {
    outcome.readable = false;
    outcome.problem += "no system record in " + folder.string() + ":";
    for (const auto& entry : fs::directory_iterator(folder)) outcome.problem += " " + entry.path().filename().string();
    return outcome;
  }
  outcome.coins = system->systemMyCoins;
  outcome.freeCoins = system->systemGetFreeCoinCount;
  const std::string stageFile = std::string("f_") + test::kFixtureStageId + ".es3";
  if (const auto gimmicks = store.Load<std::vector<SaveGimmick>>("gimmicks", stageFile)) {
    for (const SaveGimmick& g : *gimmicks) {
      if (g.gimmickId == "gimmick_code") outcome.solved = g.isExecuted;
    }
  }
  return outcome;
}

// The child's folder comes back through a pipe; true when it was killed.
struct ChildRun {
  bool killed = false;
  fs::path folder;
};

// Runs `body(report)` in a forked child; `report(folder)` hands the folder
// to the parent. `killAfter` (when given) kills the child that long after
// it reported, else it runs until it dies or ends.
ChildRun RunChild(const std::function<void(const std::function<void(const fs::path&)>&)>& body,
                  std::optional<std::chrono::microseconds> killAfter = std::nullopt) {
  int channel[2];
  EXPECT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    body([&](const fs::path& folder) {
      const std::string text = folder.string() + "\n";
      if (::write(channel[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
    });
    _exit(0);
  }
  ::close(channel[1]);
  std::string text;
  char c = 0;
  while (::read(channel[0], &c, 1) == 1 && c != '\n') text.push_back(c);
  if (killAfter && !text.empty()) {
    std::this_thread::sleep_for(*killAfter);
    ::kill(child, SIGKILL);
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ChildRun run;
  run.folder = text;
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (!run.killed) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: " << status;
  }
  return run;
}

// The folder's temporary root (the fixture's), removed after the checks.
void RemoveRunFolder(const fs::path& folder) {
  if (!folder.empty()) fs::remove_all(folder.parent_path());
}

// Every step of the commit, and of the recovery of an interrupted one,
// killed in turn. `check` judges one outcome; `seen` collects which side
// (before / after) each kill left.
template <class Stage, class Act>
void KillAtEveryStep(const Act& act, const std::function<int(const Outcome&)>& side) {
  std::set<int> seen;
  for (KillingIo::When when : {KillingIo::When::Before, KillingIo::When::Inside}) {
    for (int killAt = 0; killAt < 100; ++killAt) {
      SCOPED_TRACE("kill at step " + std::to_string(killAt) + (when == KillingIo::When::Before ? " before" : " inside"));
      const ChildRun run = RunChild([&](const auto& report) {
        Stage stage(killAt, when);
        report(stage.Folder());
        stage.Io().Arm();
        act(stage);
        // Left without the fixture's clean-up: the parent reads the folder.
        _exit(0);
      });
      ASSERT_FALSE(run.folder.empty()) << "the child never reached the action";
      if (fs::exists(run.folder / std::string(platform::SaveStore::kJournalFileName))) {
        // The next start finishes the commit; kill that too, at each of its steps.
        for (int recoverAt = 0; recoverAt < 100; ++recoverAt) {
          SCOPED_TRACE("recovery killed at step " + std::to_string(recoverAt));
          const fs::path copy = run.folder.parent_path() / ("copy" + std::to_string(recoverAt));
          fs::copy(run.folder, copy, fs::copy_options::recursive);
          const ChildRun recovery = RunChild([&](const auto&) {
            auto io = std::make_unique<KillingIo>(recoverAt, when);
            io->Arm();
            platform::SaveStore store(copy, std::move(io));
            store.Open();
            store.WaitForWriter();
            _exit(0);
          });
          const Outcome recovered = Read(copy);
          ASSERT_TRUE(recovered.readable) << recovered.problem;
          EXPECT_EQ(side(recovered), 1) << "a journal on disk means the action is committed";
          if (!recovery.killed) break;
        }
      }
      const Outcome outcome = Read(run.folder);
      ASSERT_TRUE(outcome.readable) << "a file does not read after the kill: " << outcome.problem;
      const int which = side(outcome);
      ASSERT_TRUE(which == 0 || which == 1) << "coins " << outcome.coins << ", free coins " << outcome.freeCoins
                                            << ", solved " << outcome.solved;
      seen.insert(which);
      RemoveRunFolder(run.folder);
      if (!run.killed) {
        EXPECT_EQ(which, 1) << "the action ran to its end";
        break;
      }
    }
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1})) << "the kills should land both before and after the commit point";
}

// Random moments of the action, as a power cut would choose them.
template <class Stage, class Act>
void KillAtRandomMoments(const Act& act, const std::function<int(const Outcome&)>& side) {
  const char* rounds = std::getenv("KESTROVA_CRASH_ROUNDS");
  const int count = rounds ? std::max(1, std::atoi(rounds)) : 80;
  std::mt19937 rng(20261225);
  std::uniform_int_distribution<int> delayUs(0, 30000);
  int after = 0;
  for (int round = 0; round < count; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const ChildRun run = RunChild(
        [&](const auto& report) {
          Stage stage(-1, KillingIo::When::Never);
          report(stage.Folder());
          act(stage);
          // Stay alive until killed: the parent always kills.
          for (;;) ::pause();
        },
        std::chrono::microseconds(delayUs(rng)));
    ASSERT_TRUE(run.killed);
    const Outcome outcome = Read(run.folder);
    ASSERT_TRUE(outcome.readable) << outcome.problem;
    const int which = side(outcome);
    ASSERT_TRUE(which == 0 || which == 1) << "coins " << outcome.coins << ", free coins " << outcome.freeCoins
                                          << ", solved " << outcome.solved;
    after += which;
    RemoveRunFolder(run.folder);
  }
  EXPECT_GT(after, 0) << "no action ever finished before the kill, so the kills proved little";
}

// 0: as before the purchase (one coin, unsolved); 1: after (none, solved); -1: neither.
int PurchaseSide(const Outcome& o) {
  if (o.coins == 1 && !o.solved) return 0;
  if (o.coins == 0 && o.solved) return 1;
  return -1;
}

// 0: three coins, none of the day's taken; 1: four coins, one taken; -1: neither.
int RewardSide(const Outcome& o) {
  if (o.coins == 3 && o.freeCoins == 0) return 0;
  if (o.coins == 4 && o.freeCoins == 1) return 1;
  return -1;
}

TEST(PurchaseCrashTest, AnAutomaticAnswerBoughtWithACoinIsWhollyBoughtOrNotAtAll) {
  KillAtEveryStep<PurchaseStage>([](PurchaseStage& stage) { stage.Buy(); }, PurchaseSide);
}

TEST(PurchaseCrashTest, AFreeCoinFromAVideoIsWhollyPaidOrNotAtAll) {
  KillAtEveryStep<RewardStage>([](RewardStage& stage) { stage.Watch(); }, RewardSide);
}

TEST(PurchaseCrashTest, KilledAtRandomMomentsOfPurchasesAndRewards) {
  KillAtRandomMoments<PurchaseStage>([](PurchaseStage& stage) { stage.Buy(); }, PurchaseSide);
  KillAtRandomMoments<RewardStage>([](RewardStage& stage) { stage.Watch(); }, RewardSide);
}

}  // namespace
}  // namespace kestrova
