// The engine: owns the scene objects, the frame loop, scene loading and the
// platform services (save store, device, tweens). Game code reaches it through
// its components (Component::GetEngine()); nothing in the game reads a clock:
// the driver calls Step() with the frame's duration.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/device.h"  // complete: callers build the device argument
#include "platform/fields_fwd.h"
#include "platform/frame_time.h"
#include "platform/game_object.h"

namespace kestrova::platform {

class AdsService;
class AssetPackages;
class AudioBackend;
class ConsentService;
struct DeploymentSettings;
class HttpClient;
class PushNotificationService;
class SaveFileIo;
class SaveStore;
class SceneReadCache;
class ScratchFolder;
class ShareService;
class TweenManager;
class UiInput;

// Makes components by the type name scene files use.
class ComponentRegistry {
 public:
  // Makes a component in `arena`, or on the heap when it is null.
  using Factory = std::unique_ptr<Component> (*)(SceneArena* arena);

  template <class T>
  void Register() {
    _factories[std::string(T::kTypeName)] = [](SceneArena* arena) -> std::unique_ptr<Component> {
      return std::unique_ptr<Component>(arena != nullptr ? new (*arena) T() : new T());
    };
  }
  std::unique_ptr<Component> Create(std::string_view typeName, SceneArena* arena = nullptr) const;
  bool Has(std::string_view typeName) const { return _factories.find(typeName) != _factories.end(); }

 private:
  // Looked up for every component a scene file holds: hashed, by the name's
  // characters (no string is made for the lookup).
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Factory, NameHash, std::equal_to<>> _factories;
};

// An asynchronous scene load: the scene is read over the following frames and
// activated once `allowSceneActivation` is true.
struct SceneLoadOperation {
  std::string sceneName;
  float progress = 0.0f;  // 0.9 once read and waiting for activation, 1 when done
  bool allowSceneActivation = true;
  bool isDone = false;
  bool failed = false;
};

struct EngineSettings {
  std::filesystem::path contentFolder;  // scenes live in contentFolder/scenes/<name>.scene.json
  std::filesystem::path saveFolder;
  // The packaged read-only data folder (content packages live in its
  // "Android/" folder); empty means contentFolder/packages.
  std::filesystem::path packagedDataFolder;
  // Makes the save store's file steps; empty means the real files. Tests
  // hand in steps that fail, or stop the process at a chosen one.
  std::function<std::unique_ptr<SaveFileIo>()> saveFileIo;
};

class Engine {
 public:
  explicit Engine(EngineSettings settings, std::unique_ptr<DeviceInfo> device = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // ---- frame loop ----
  // Runs one frame of `deltaSeconds` real time: Start, Update, timed tasks,
  // tweens, LateUpdate, end-of-frame destruction, pending scene changes.
  // The frame's saves are one commit, written in the background.
  void Step(float deltaSeconds);
  const FrameTime& Time() const { return _time; }
  void SetTimeScale(float scale) { _time.timeScale = scale; }
  void SetTargetFrameRate(int fps) { _time.targetFrameRate = fps; }
  void SetVSync(bool on) { _time.vSync = on; }
  // The wall clock (seconds since the epoch) as the app layer pushes it in;
  // between pushes it advances with unscaled frame time, so a walkthrough
  // that sets it sees the same day boundary on every run. Game code reads
  // the date only from here.
  void SetWallClock(std::int64_t secondsSinceEpoch) {
    _wallClockBase = secondsSinceEpoch;
    _wallClockSetAt = _time.unscaledTime;
  }
  std::int64_t WallClock() const {
    return _wallClockBase + static_cast<std::int64_t>(_time.unscaledTime - _wallClockSetAt);
  }

  // ---- application focus ----
  // The app layer reports that the application came back to the foreground
  // (true) or went to the background (false). At the start of the next
  // frame, every active and enabled component is told (OnApplicationFocus),
  // in creation order; a report equal to the last one is dropped.
  void PushApplicationFocus(bool hasFocus);
  bool HasApplicationFocus() const { return _hasFocus; }

  // ---- objects ----
  GameObject& CreateObject(std::string name);
  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return _roots; }
  // "Root/child/grandchild" among the loaded scene objects.
  GameObject* Find(std::string_view path) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    ComponentTypeTest<T> test;
    for (const auto& root : _roots) {
      if (T* t = root->GetComponentInChildren<T>(includeInactive, test)) return t;
    }
    return nullptr;
  }
  std::size_t ObjectCount() const;
  // Components the frame calls (see RefreshRunning): what an idle frame costs.
  std::size_t RunningComponentCount() const { return _running.size(); }
  // What keeps the game from standing still: a component that runs and
  // needs time (Component::NeedsFrameTime, or one not started yet, or with
  // timed tasks), or a reason of the engine's own (queued input, tweens, a
  // scene load, a focus report, the ads service's timed events, sounds,
  // saves or requests in flight). Empty when nothing does: then any number
  // of frames, stepped in one, would leave the game where they would one
  // by one, until an event comes.
  struct FrameTimeNeed {
    const Component* component = nullptr;
    const char* reason = nullptr;
    explicit operator bool() const { return component != nullptr || reason != nullptr; }
  };
  FrameTimeNeed NeedsFrameTime() const;
  // Bumped by every change of an active flag or a parent, so objects can
  // cache whether they are active in the hierarchy.
  std::uint64_t ActivationEpoch() const { return _activationEpoch; }
  void BumpActivationEpoch() {
    ++_activationEpoch;
    ++_hierarchyVersion;
  }
  // Bumped by every change of what the hierarchy holds or shows: objects and
  // components made, moved, switched on or off, marked for destruction or
  // freed (not by changes of their fields). While it stays the same, the
  // objects and components seen last are all still there, in the same state.
  std::uint64_t HierarchyVersion() const { return _hierarchyVersion; }
  void BumpHierarchyVersion() { ++_hierarchyVersion; }
  // Copies `original` (its fields, children and components, as a scene file
  // holds them) under `parent`, or as a root when `parent` is null, and
  // activates the copy. References inside the copied tree point into the
  // copy. Returns null (and logs) if the copy could not be made.
  GameObject* Instantiate(const GameObject& original, GameObject* parent);

  // ---- scenes ----
  ComponentRegistry& Registry() { return _registry; }
  // The parser and field tables scene files are read with (kept between loads).
  SceneReadCache& SceneReading() { return *_sceneReading; }
  const std::filesystem::path& ContentFolder() const { return _settings.contentFolder; }
  std::filesystem::path PackagedDataFolder() const {
    return _settings.packagedDataFolder.empty() ? _settings.contentFolder / "packages" : _settings.packagedDataFolder;
  }
  std::filesystem::path ScenePath(std::string_view sceneName) const;

  // Loads a scene by name from the content folder, replacing every object
  // that is not persistent. Called inside a frame (or from an OnDestroy or
  // OnDisable run by the end-of-frame pass), the change happens at the end
  // of the frame. Returns false (and keeps the current scene) when the
  // file is missing or invalid; the reasons are in LastSceneErrors().
  bool LoadScene(std::string_view sceneName);
  // Loads a scene from JSON text (tests, tools); `fileName` names it in errors.
  bool LoadSceneFromText(std::string_view sceneName, std::string_view text, std::string_view fileName);
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view sceneName);
  const std::string& ActiveSceneName() const { return _activeScene; }
  // Each error reads "file: path: message".
  const std::vector<std::string>& LastSceneErrors() const { return _lastSceneErrors; }

  // ---- services ----
  SaveStore& Saves() { return *_saves; }
  DeviceInfo& Device() { return *_device; }
  TweenManager& Tweens() { return *_tweens; }
  // Pointer events for the interface, delivered at the start of each frame.
  UiInput& Input() { return *_input; }
  // The content packages loaded so far (asset_package.h).
  AssetPackages& Packages() { return *_packages; }
  const AssetPackages& Packages() const { return *_packages; }
  // Sound output: a NullAudioBackend until another is installed.
  AudioBackend& Audio() { return *_audio; }
  // Installs a back end (null: a new NullAudioBackend). What played on the
  // old one falls silent with it.
  void SetAudioBackend(std::unique_ptr<AudioBackend> backend);
  // The share sheet and URL opener: a LoggingShareService until another is
  // installed (null installs a new logging one).
  ShareService& Share() { return *_share; }
  void SetShareService(std::unique_ptr<ShareService> service);
  // The ads consent service, the push-notification service and the ads
  // service: the desktop ones until others are installed (null installs a
  // new desktop one).
  ConsentService& Consent() { return *_consent; }
  void SetConsentService(std::unique_ptr<ConsentService> service);
  PushNotificationService& Push() { return *_push; }
  void SetPushNotificationService(std::unique_ptr<PushNotificationService> service);
  AdsService& Ads() { return *_ads; }
  void SetAdsService(std::unique_ptr<AdsService> service);
  // The deployment's settings (stats service, store pages, links): empty,
  // with the stats off, until the app installs what it read.
  const DeploymentSettings& Deployment() const { return *_deployment; }
  void SetDeploymentSettings(const DeploymentSettings& settings);
  // The app's temporary cache folder: a folder of this run's own, made on
  // first use and removed with the engine; empty (logged) when it cannot be
  // made.
  const std::filesystem::path& TemporaryCacheFolder();
  // The HTTP requests of the game, advanced by the tasks that wait for them.
  HttpClient& Http() { return *_http; }

  // Objects marked for destruction are removed here; called at the end of
  // each frame and usable by tools outside a frame (inside one it waits for
  // the frame's end).
  void FlushDestroyed();

 private:
  friend class GameObject;
  friend class Component;

  struct PendingLoad {
    std::string sceneName;
    std::shared_ptr<SceneLoadOperation> operation;
    std::vector<std::unique_ptr<GameObject>> roots;  // read, not yet active
    bool read = false;
    std::int64_t requestedInFrame = 0;  // an asynchronous load is read in a later frame
  };

  void RegisterLive(Component& component);
  void UnregisterLive(Component& component);
  // Puts `component` into, or takes it out of, the list the frame walks:
  // the components that are active and enabled and still need a Start, an
  // Update or a LateUpdate, and those with timed tasks. Called wherever one
  // of those conditions may have changed.
  void RefreshRunning(Component& component);
  void RemoveRunning(Component& component);
  void EraseRunning(Component& component);  // its place in the list, if it has one
  std::vector<Component*>::iterator RunningPosition(std::uint64_t order);
  // Calls `call` for each component of the running list made before
  // `frameEnd`, in creation order, while the list may change under it.
  template <class F>
  void ForEachRunning(std::uint64_t frameEnd, F&& call);
  // Debug builds: every component that the frame would call is listed.
  void CheckRunningList() const;
  void MarkDestroyed() {
    _destroyPending = true;
    ++_hierarchyVersion;
  }
  bool BuildScene(std::string_view sceneName, std::string_view text, std::string_view fileName,
                  std::vector<std::unique_ptr<GameObject>>& roots);
  void ActivateScene(std::string_view sceneName, std::vector<std::unique_ptr<GameObject>> roots);
  void RunPendingLoads();
  void DeliverApplicationFocus();

  EngineSettings _settings;
  bool _hasFocus = true;
  std::vector<bool> _pendingFocus;
  FrameTime _time;
  std::int64_t _wallClockBase = 0;
  double _wallClockSetAt = 0.0;
  ComponentRegistry _registry;
  std::unique_ptr<SceneReadCache> _sceneReading;
  std::unique_ptr<DeviceInfo> _device;
  std::unique_ptr<SaveStore> _saves;
  std::unique_ptr<TweenManager> _tweens;
  std::unique_ptr<UiInput> _input;
  std::unique_ptr<AssetPackages> _packages;
  std::unique_ptr<AudioBackend> _audio;
  std::unique_ptr<ShareService> _share;
  std::unique_ptr<ConsentService> _consent;
  std::unique_ptr<PushNotificationService> _push;
  std::unique_ptr<AdsService> _ads;
  std::unique_ptr<DeploymentSettings> _deployment;
  std::unique_ptr<ScratchFolder> _temporaryCacheFolder;
  std::unique_ptr<HttpClient> _http;
  std::vector<std::unique_ptr<GameObject>> _roots;
  std::vector<Component*> _live;  // creation order; null once destroyed
  // What the frame calls, in creation order (a subset of _live); _runningEdits
  // counts its changes so a pass can tell when to find its place again.
  std::vector<Component*> _running;
  std::uint64_t _runningEdits = 0;
  bool _runningHasGaps = false;  // components a flush took off are still in their places
  std::uint64_t _nextOrder = 1;
  std::string _activeScene;
  std::vector<std::string> _lastSceneErrors;
  std::vector<PendingLoad> _pendingLoads;
  std::uint64_t _activationEpoch = 1;
  std::uint64_t _hierarchyVersion = 1;
  bool _inFrame = false;
  bool _destroyPending = false;
  bool _liveHasGaps = false;  // _live holds nulls left by freed components
  bool _flushing = false;     // end-of-life hooks are running
};

// Registers the engine's own component types (images, texts, groups, ...).
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace kestrova::platform
