#include "run_command.h"

#include <chrono>
#include <ctime>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

#include "game_components.h"
#include "platform/ads.h"
#include "platform/consent.h"
#include "platform/deployment_settings.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/http_client.h"
#include "platform/save_store.h"
#include "platform/scratch_folder.h"
#include "progress/global_records.h"
#include "stage/stage_check.h"
#include "stage/stage_state.h"
#include "stage/walkthrough.h"
#include "toolkit/mot_utility.h"

#if KESTROVA_HAS_DESKTOP
#include "desktop/desktop_app.h"
#include "play_command.h"
#endif

namespace kestrova::app {

std::unique_ptr<platform::DeviceInfo> MakeDevice(const std::string& language, std::optional<bool> network) {
  if (language.empty()) return std::make_unique<platform::DesktopDeviceInfo>(network);
  return std::make_unique<platform::FixedDeviceInfo>(language, network.value_or(false));
}

std::optional<bool> ParseNetworkOption(const std::string& value) {
  if (value == "on") return true;
  if (value == "off") return false;
  return std::nullopt;
}

void InstallDeploymentSettings(platform::Engine& engine, const std::filesystem::path& settingsFile, std::ostream& err) {
  const bool named = !settingsFile.empty();
  const std::filesystem::path file = named ? settingsFile : platform::DefaultSettingsFile();
  platform::DeploymentSettingsResult result =
      platform::LoadDeploymentSettings(file, named, platform::StatsPasswordFromEnvironment());
  if (!result.error.empty()) err << "settings: " << result.error << " (statistics are off)\n";
  engine.SetDeploymentSettings(result.settings);
  if (auto* ads = dynamic_cast<platform::DesktopAdsService*>(&engine.Ads())) ads->SetSettings(result.settings.desktopAds);
}

void StartAdsWithoutSplash(platform::Engine& engine, const std::string& sceneName) {
  if (sceneName == "SplashScene") return;
  platform::ConsentService& consent = engine.Consent();
  consent.RequestConsentInfoUpdate(platform::ConsentRequestParameters{}, [&engine](const std::string& error) {
    if (error.empty() && engine.Consent().CanRequestAds()) engine.Ads().Initialize(nullptr);
  });
}

void CreateFirstStartRecords(platform::Engine& engine) {
  EnsureSystemRecord(engine.Saves());
  EnsureConfigRecord(engine.Saves(), engine.Device());
}

void InstallConsentService(platform::Engine& engine, bool forceForm) {
  engine.SetConsentService(std::make_unique<platform::DesktopConsentService>(engine.Saves(), engine.Device(), forceForm));
}

namespace {

// SIGINT and SIGTERM during a headless run end it once the commits handed to
// the save writer are on disk. Made before any other thread, so that every
// thread leaves the two signals to this one.
class QuitSignalGuard {
 public:
  QuitSignalGuard() {
    sigemptyset(&_signals);
    sigaddset(&_signals, SIGINT);
    sigaddset(&_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &_signals, &_previous);
    _thread = std::thread([this] {
      int signal = 0;
      sigwait(&_signals, &signal);
      if (_finished.load()) return;
      std::lock_guard lock(_storeMutex);
      if (_store) _store->FinishWrites();
      _exit(128 + signal);
    });
  }
  ~QuitSignalGuard() {
    _finished = true;
    pthread_kill(_thread.native_handle(), SIGTERM);
    _thread.join();
    pthread_sigmask(SIG_SETMASK, &_previous, nullptr);
  }
  QuitSignalGuard(const QuitSignalGuard&) = delete;
  QuitSignalGuard& operator=(const QuitSignalGuard&) = delete;

  // The store to wait for (null: none). Waits out a signal being handled.
  void Watch(platform::SaveStore* store) {
    std::lock_guard lock(_storeMutex);
    _store = store;
  }
  // Stops watching when it goes, before the store does.
  struct Watching {
    QuitSignalGuard& guard;
    ~Watching() { guard.Watch(nullptr); }
  };

 private:
  sigset_t _signals{};
  sigset_t _previous{};
  std::atomic<bool> _finished{false};
  std::mutex _storeMutex;
  platform::SaveStore* _store = nullptr;
  std::thread _thread;
};

// The test aids of the resume checks: a kill right after a chosen commit,
// or a record of every commit of a clean run (the folder's digest and a
// copy of its save files), both made on the save writer right after the
// commit reached the disk.
class CommitWatch {
 public:
  CommitWatch(const RunOptions& options, platform::SaveStore& store) : _options(options), _store(store) {}

  void Install() {
    if (_options.killAfterCommit == 0 && _options.recordResume.empty()) return;
    _store.SetCommittedHook([this](std::uint64_t committed) {
      if (!_options.recordResume.empty()) Record(committed);
      if (committed == _options.killAfterCommit) ::kill(::getpid(), SIGKILL);
    });
  }
  // The folder before the first commit, as state 0.
  void RecordStart() {
    std::error_code error;
    std::filesystem::create_directories(_options.recordResume / "commit-0", error);
    std::lock_guard lock(_mutex);
    _digests.push_back(SaveFolderDigest(_store.Folder()));
  }
  std::vector<std::string> Digests() {
    std::lock_guard lock(_mutex);
    return _digests;
  }

 private:
  void Record(std::uint64_t committed) {
    const std::filesystem::path copy = _options.recordResume / ("commit-" + std::to_string(committed));
    std::error_code error;
    std::filesystem::create_directories(copy, error);
    for (const auto& entry : std::filesystem::directory_iterator(_store.Folder(), error)) {
      std::error_code typeError;
      if (entry.symlink_status(typeError).type() == std::filesystem::file_type::regular &&
          entry.path().extension() == ".es3") {
        std::filesystem::copy_file(entry.path(), copy / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing, typeError);
      }
    }
    std::lock_guard lock(_mutex);
    _digests.resize(std::max<std::size_t>(_digests.size(), committed + 1));
    _digests[committed] = SaveFolderDigest(_store.Folder());
  }

  const RunOptions& _options;
  platform::SaveStore& _store;
  std::mutex _mutex;
  std::vector<std::string> _digests;
};

}  // namespace

int RunScene(const RunOptions& options, std::ostream& out, std::ostream& err) {
  QuitSignalGuard quitSignals;
  std::unique_ptr<platform::DeviceInfo> device =
      MakeDevice(options.deviceLanguage, ParseNetworkOption(options.network));
  std::optional<std::vector<Walkthrough>> scripts;
  if (!options.scriptFiles.empty()) {
    scripts = ReadScripts(options.scriptFiles, options.fps, err);
    if (!scripts) return 2;
  }
  const bool resumeAids = !options.recordResume.empty() || !options.resumeFrom.empty();
  if (resumeAids && (!scripts || scripts->size() != 1 || (!options.recordResume.empty() && !options.resumeFrom.empty()))) {
    err << "kestrova: --record-resume and --resume-from take one script, and not both at once\n";
    return 2;
  }
  std::optional<ResumeReference> reference;
  if (!options.resumeFrom.empty()) {
    const std::filesystem::path file = options.resumeFrom / "reference.json";
    std::ifstream in(file);
    const platform::Json json = platform::Json::parse(in, nullptr, false);
    std::string problem = json.is_discarded() ? "does not read as JSON" : std::string();
    if (problem.empty()) reference = ResumeReference::FromJson(json, problem);
    if (!reference) {
      err << file.string() << ": " << problem << "\n";
      return 2;
    }
  }

  platform::Engine engine(
      platform::EngineSettings{options.contentFolder, options.saveFolder, options.packagedDataFolder}, std::move(device));
  std::time_t wallClock = std::time(nullptr);  // the calendar day of the daily rewards
  if (!options.wallClock.empty()) {
    std::optional<std::tm> local = MotUtility::ParseDateTime(options.wallClock);
    wallClock = local ? std::mktime(&*local) : static_cast<std::time_t>(-1);
    if (wallClock == static_cast<std::time_t>(-1)) {
      err << "--wall-clock: a local date and time is needed (YYYY-MM-DD HH:MM:SS)\n";
      return 2;
    }
  }
  engine.SetWallClock(wallClock);
  RegisterGameComponents(engine.Registry());
  CommitWatch commitWatch(options, engine.Saves());
  commitWatch.Install();
  quitSignals.Watch(&engine.Saves());
  QuitSignalGuard::Watching watching{quitSignals};
  // One game per save folder: a second one would overwrite the first one's progress.
  if (!engine.Saves().Open()) {
    err << "kestrova: " << engine.Saves().LockProblem() << "\n";
    return 3;
  }
  // The folder as the last process left it (an interrupted commit finished).
  if (reference) {
    scripts->front().resumeFrom = &*reference;
    scripts->front().resumeDigest = SaveFolderDigest(engine.Saves().Folder());
  }
  ResumeReference recorded;
  if (!options.recordResume.empty()) {
    commitWatch.RecordStart();
    scripts->front().recordInto = &recorded;
  }
  InstallConsentService(engine, options.consentForm);
  InstallDeploymentSettings(engine, options.settingsFile, err);
  CreateFirstStartRecords(engine);
  StartAdsWithoutSplash(engine, options.sceneName);
  if (!engine.LoadScene(options.sceneName)) {
    for (const auto& e : engine.LastSceneErrors()) err << e << "\n";
    return 1;
  }

  // Pictures are drawn offscreen, when one is taken: drawing reads the
  // engine's state only, so a frame drawn on demand is the frame a window
  // would have shown.
  std::function<std::string(const std::string&)> takePicture;
#if KESTROVA_HAS_DESKTOP
  std::unique_ptr<desktop::DesktopApp> desktopApp;
  if (options.render || !options.screenshotFile.empty()) {
    desktop::DesktopOptions desktopOptions;
    desktopOptions.window.offscreen = true;
    desktopOptions.window.vsync = false;
    desktopOptions.mainCamera = [&engine] { return StageMainCamera(engine); };
    desktop::WindowError windowError;
    desktopApp = desktop::DesktopApp::Create(engine, desktopOptions, windowError);
    if (!desktopApp) {
      err << "--render: " << windowError.message << "\n";
      return 2;
    }
    takePicture = [&desktopApp](const std::string& file) { return desktopApp->RenderAndScreenshot(file); };
  }
#else
  if (options.render || !options.screenshotFile.empty()) {
    err << "--render: this kestrova was built without the desktop back end\n";
    return 2;
  }
#endif
  // The picture at the end, whatever the run's result.
  const auto finish = [&](int result) {
    // Requests still in flight when the run ends (the statistics sent in its
    // last frames, which run faster than real time) are let finish within
    // their own time limits, without stepping the game further.
    const auto givenUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (engine.Http().Running() > 0 && std::chrono::steady_clock::now() < givenUp) {
      engine.Http().Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (options.screenshotFile.empty() || !takePicture) return result;
    if (const std::string problem = takePicture(options.screenshotFile.string()); !problem.empty()) {
      err << "--screenshot " << options.screenshotFile.string() << ": " << problem << "\n";
      return result == 0 ? 1 : result;
    }
    return result;
  };

  if (!scripts) {
    const int frames = static_cast<int>(options.seconds * static_cast<float>(options.fps));
    for (int i = 0; i < frames; ++i) engine.Step(1.0f / static_cast<float>(options.fps));
    out << StageStateJson(engine).dump() << "\n";
    return finish(0);
  }
  // The scene starts (Start of every component) on its first frame.
  engine.Step(scripts->front().frameDelta);
  for (Walkthrough& script : *scripts) {
    script.screenshotHandler = takePicture;
    if (const int result = script.Run(engine, out, err); result != 0) return finish(result);
  }
  if (!options.recordResume.empty()) {
    engine.Saves().WaitForWriter();
    recorded.digests = commitWatch.Digests();
    std::ofstream file(options.recordResume / "reference.json");
    file << recorded.ToJson().dump(1) << "\n";
    if (!file) {
      err << (options.recordResume / "reference.json").string() << ": cannot be written\n";
      return finish(1);
    }
  }
  return finish(0);
}

std::optional<std::vector<Walkthrough>> ReadScripts(const std::vector<std::filesystem::path>& files, int fps,
                                                    std::ostream& err) {
  std::vector<Walkthrough> scripts;
  for (const std::filesystem::path& file : files) {
    std::string error;
    std::optional<Walkthrough> script = Walkthrough::ReadFile(file, error);
    if (!script) {
      err << error << "\n";
      return std::nullopt;
    }
    script->frameDelta = 1.0f / static_cast<float>(fps);
    scripts.push_back(std::move(*script));
  }
  return scripts;
}

int CheckScenes(const std::filesystem::path& contentFolder, const std::vector<std::string>& scenes,
                std::ostream& out, std::ostream& err, const std::filesystem::path& packagedDataFolder) {
  std::vector<std::string> names = scenes;
  if (names.empty()) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(contentFolder / "scenes", ec)) {
      const std::string file = entry.path().filename().string();
      const std::string suffix = ".scene.json";
      if (file.size() > suffix.size() && file.ends_with(suffix)) names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    std::sort(names.begin(), names.end());
  }
  // Loading may save (a stage's first start does): into a folder of this run's own.
  const platform::ScratchFolder scratchFolder("kestrova-check");
  if (!scratchFolder.Ok()) {
    err << "check: cannot make a temporary save folder\n";
    return 1;
  }
  const std::filesystem::path scratch = scratchFolder.Path() / "saves";
  int failed = 0;
  for (const auto& name : names) {
    // Each scene in an engine of its own, so one scene's objects cannot
    // satisfy another's references.
    platform::Engine engine(platform::EngineSettings{contentFolder, scratch, packagedDataFolder},
                            std::make_unique<platform::FixedDeviceInfo>("English"));
    RegisterGameComponents(engine.Registry());
    if (engine.LoadScene(name)) {
      const std::vector<std::string> problems = FindStageProblems(engine);
      if (problems.empty()) {
        out << name << ": ok\n";
      } else {
        ++failed;
        for (const auto& p : problems) err << name << ": " << p << "\n";
      }
    } else {
      ++failed;
      for (const auto& e : engine.LastSceneErrors()) err << e << "\n";
    }
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace kestrova::app
