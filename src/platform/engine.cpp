#include "platform/engine.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/ads.h"
#include "platform/asset_package.h"
#include "platform/audio.h"
#include "platform/consent.h"
#include "platform/deployment_settings.h"
#include "platform/device.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/push_notification.h"
#include "platform/save_store.h"
#include "platform/scene_loader.h"
#include "platform/scene_value.h"
#include "platform/scratch_folder.h"
#include "platform/share.h"
#include "platform/tween.h"
#include "platform/ui_input.h"

namespace kestrova::platform {

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName, SceneArena* arena) const {
  auto it = _factories.find(typeName);
  return it == _factories.end() ? nullptr : it->second(arena);
}

Engine::Engine(EngineSettings settings, std::unique_ptr<DeviceInfo> device)
    : _settings(std::move(settings)),
      _device(device ? std::move(device) : std::make_unique<DesktopDeviceInfo>()),
      _saves(std::make_unique<SaveStore>(_settings.saveFolder,
                                         _settings.saveFileIo ? _settings.saveFileIo() : nullptr)),
      _tweens(std::make_unique<TweenManager>(&_time)),
      _input(std::make_unique<UiInput>(*this)),
      _packages(std::make_unique<AssetPackages>()),
      _audio(std::make_unique<NullAudioBackend>()),
      _share(std::make_unique<LoggingShareService>()),
      _consent(std::make_unique<DesktopConsentService>(*_saves, *_device)),
      _push(std::make_unique<LoggingPushNotificationService>()),
      _ads(std::make_unique<DesktopAdsService>()),
      _deployment(std::make_unique<DeploymentSettings>()),
      _http(std::make_unique<HttpClient>()) {
  _audio->AttachClock(_time);
  _sceneReading = std::make_unique<SceneReadCache>();
  _ads->AttachToEngine(*this);
  RegisterEngineComponents(_registry);
}

void Engine::SetAudioBackend(std::unique_ptr<AudioBackend> backend) {
  _audio = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  _audio->AttachClock(_time);
}

void Engine::SetShareService(std::unique_ptr<ShareService> service) {
  _share = service ? std::move(service) : std::make_unique<LoggingShareService>();
}

void Engine::SetConsentService(std::unique_ptr<ConsentService> service) {
  _consent = service ? std::move(service) : std::make_unique<DesktopConsentService>(*_saves, *_device);
}

void Engine::SetPushNotificationService(std::unique_ptr<PushNotificationService> service) {
  _push = service ? std::move(service) : std::make_unique<LoggingPushNotificationService>();
}

void Engine::SetAdsService(std::unique_ptr<AdsService> service) {
  _ads = service ? std::move(service) : std::make_unique<DesktopAdsService>();
  _ads->AttachToEngine(*this);
}

void Engine::SetDeploymentSettings(const DeploymentSettings& settings) { *_deployment = settings; }

const std::filesystem::path& Engine::TemporaryCacheFolder() {
  if (!_temporaryCacheFolder) _temporaryCacheFolder = std::make_unique<ScratchFolder>("kestrova-cache");
  return _temporaryCacheFolder->Path();
}

Engine::~Engine() {
  _inFrame = false;
  _pendingLoads.clear();  // read but never active: no hooks to run
  // Tear down every object so OnDisable/OnDestroy run (listeners unregister).
  // Hooks may make new objects; a few rounds take those too.
  for (int round = 0; round < 4 && !_roots.empty(); ++round) {
    for (auto& root : _roots) root->Destroy();
    FlushDestroyed();
  }
  // Freed here, while the frame list their components leave still exists.
  _pendingLoads.clear();  // asked for by teardown hooks
  _roots.clear();
}

void Engine::RegisterLive(Component& component) {
  _live.push_back(&component);
  component._registered = true;
  component._order = _nextOrder++;
}

namespace {
bool WantsFrameCalls(const Component& c, bool registered, bool hasTasks, bool started, bool hasUpdate,
                     bool hasLateUpdate) {
  if (!registered || c.IsDestroying()) return false;
  if (hasTasks) return true;
  return c.IsActiveAndEnabled() && (!started || hasUpdate || hasLateUpdate);
}
}  // namespace

std::vector<Component*>::iterator Engine::RunningPosition(std::uint64_t order) {
  return std::lower_bound(_running.begin(), _running.end(), order,
                          [](const Component* c, std::uint64_t o) { return c->_order < o; });
}

void Engine::RefreshRunning(Component& c) {
  const bool wanted =
      WantsFrameCalls(c, c._registered, !c._tasks.empty(), c._started, c._hasUpdate, c._hasLateUpdate);
  if (wanted == c._running) return;
  if (!wanted) {
    RemoveRunning(c);
    return;
  }
  // Mostly new components: at the end.
  if (_running.empty() || _running.back()->_order < c._order) {
    _running.push_back(&c);
  } else {
    // It may still be in its place, taken off during this flush.
    const auto it = RunningPosition(c._order);
    if (it == _running.end() || *it != &c) _running.insert(it, &c);
  }
  c._running = true;
  ++_runningEdits;
}

void Engine::RemoveRunning(Component& c) {
  if (!c._running) return;
  c._running = false;
  ++_runningEdits;
  // A flush takes many components off, and each erase would shift the rest
  // of the list: they stay in their places until it ends, then go in one pass.
  if (_flushing) {
    _runningHasGaps = true;
    return;
  }
  EraseRunning(c);
}

void Engine::EraseRunning(Component& c) {
  auto it = RunningPosition(c._order);
  if (it != _running.end() && *it == &c) _running.erase(it);
}

template <class F>
void Engine::ForEachRunning(std::uint64_t frameEnd, F&& call) {
  std::size_t index = 0;
  std::uint64_t edits = _runningEdits;
  std::uint64_t lastOrder = 0;
  for (;;) {
    if (edits != _runningEdits) {
      // Calls added or removed components: continue after the last one called.
      index = static_cast<std::size_t>(
          std::upper_bound(_running.begin(), _running.end(), lastOrder,
                           [](std::uint64_t o, const Component* c) { return o < c->_order; }) -
          _running.begin());
      edits = _runningEdits;
    }
    if (index >= _running.size() || _running[index]->_order >= frameEnd) return;
    Component& c = *_running[index];
    lastOrder = c._order;
    ++index;
    call(c);
  }
}

void Engine::CheckRunningList() const {
#ifndef NDEBUG
  for (const Component* c : _live) {
    if (c == nullptr) continue;
    const bool needsCall = !c->IsDestroying() && (!c->_tasks.empty() || c->IsActiveAndEnabled());
    const bool wanted = needsCall && (!c->_tasks.empty() || !c->_started || c->_hasUpdate || c->_hasLateUpdate);
    if (wanted && !c->_running) {
      KLOG_ERROR("engine", "{} on \"{}\" needs frame calls but is not in the running list", c->TypeName(),
                 c->_gameObject ? c->_gameObject->Path() : std::string("?"));
      std::abort();
    }
  }
#endif
}

void Engine::UnregisterLive(Component& component) {
  // Only nulled: the frame loop may be walking the list right now.
  for (auto it = _live.rbegin(); it != _live.rend(); ++it) {
    if (*it == &component) {
      *it = nullptr;
      break;
    }
  }
  component._registered = false;
  _liveHasGaps = true;
  // Being freed: out of the list at once, even from a place a flush left.
  if (component._running) {
    component._running = false;
    ++_runningEdits;
  }
  EraseRunning(component);
}

void Engine::Step(float deltaSeconds) {
  if (deltaSeconds < 0.0f) deltaSeconds = 0.0f;
  // Everything a frame saves (the player's action and what it sets off) is
  // one commit, handed to the save writer at the frame's end.
  _saves->BeginAction();
  _inFrame = true;
  _time.frameCount += 1;
  _time.unscaledDeltaTime = deltaSeconds;
  _time.deltaTime = deltaSeconds * _time.timeScale;
  _time.time += _time.deltaTime;
  _time.unscaledTime += deltaSeconds;
  _time.realtimeSinceStartup += deltaSeconds;
  _input->ProcessEvents();

  RunPendingLoads();
  DeliverApplicationFocus();

  CheckRunningList();
  // Only what runs is walked: the running list, in creation order, so the
  // calls come in the order they would over every component. Components
  // added during this frame wait for the next one.
  const std::uint64_t frameEnd = _nextOrder;
  // A hook may free its own component: nothing touches it after the call
  // (the base Update and LateUpdate take a component off the list).
  ForEachRunning(frameEnd, [](Component& c) {
    if (!c._started && c.IsActiveAndEnabled()) {
      c._started = true;
      c.Start();
    }
  });
  ForEachRunning(frameEnd, [](Component& c) {
    if (c._started && c.IsActiveAndEnabled()) c.Update();
  });
  // The ads service's reports run on the main thread, inside the frame, so
  // what a reward saves is part of the frame's commit.
  _ads->DeliverEvents(deltaSeconds);
  ForEachRunning(frameEnd, [this](Component& c) {
    if (!c._tasks.empty() && !c._destroying && c._gameObject->ActiveInHierarchy()) c.TickTasks(_time);
  });
  _tweens->Update(_time);
  ForEachRunning(frameEnd, [](Component& c) {
    if (c._started && c.IsActiveAndEnabled()) c.LateUpdate();
  });
  _inFrame = false;
  FlushDestroyed();
  RunPendingLoads();
  _saves->EndAction();
}

Engine::FrameTimeNeed Engine::NeedsFrameTime() const {
  if (_input->PendingCount() > 0) return {nullptr, "input"};
  if (!_pendingLoads.empty()) return {nullptr, "a scene load"};
  if (!_pendingFocus.empty()) return {nullptr, "a focus report"};
  if (_tweens->HasTweens()) return {nullptr, "tweens"};
  if (_ads->HasTimedEvents()) return {nullptr, "the ads service"};
  if (_audio->NeedsFrameTime()) return {nullptr, "sounds"};
  if (!_saves->IsSettled()) return {nullptr, "saves"};
  if (_http->Running() > 0) return {nullptr, "requests"};
  for (const Component* c : _running) {
    if (!c->_started || !c->_tasks.empty() || c->NeedsFrameTime()) return {c, nullptr};
  }
  return {};
}

void Engine::PushApplicationFocus(bool hasFocus) {
  const bool last = _pendingFocus.empty() ? _hasFocus : _pendingFocus.back();
  if (last != hasFocus) _pendingFocus.push_back(hasFocus);
}

void Engine::DeliverApplicationFocus() {
  const std::vector<bool> reports = std::exchange(_pendingFocus, {});
  for (const bool hasFocus : reports) {
    _hasFocus = hasFocus;
    // By index: a handler may create components (told from the next report
    // on); destroyed ones stay in the list until the frame's end.
    const std::size_t count = _live.size();
    for (std::size_t i = 0; i < count && i < _live.size(); ++i) {
      Component* c = _live[i];
      if (c != nullptr && !c->_destroying && c->IsActiveAndEnabled()) c->OnApplicationFocus(hasFocus);
    }
  }
}

GameObject& Engine::CreateObject(std::string name) {
  _roots.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  BumpHierarchyVersion();
  return *_roots.back();
}

GameObject* Engine::Find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (const auto& root : _roots) {
    if (root->Name() != first || root->IsDestroying()) continue;
    if (slash == std::string_view::npos) return root.get();
    if (GameObject* found = root->FindPath(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

GameObject* Engine::Instantiate(const GameObject& original, GameObject* parent) {
  SceneLoader loader(*this, "copy of " + original.Path());
  std::unique_ptr<GameObject> clone = loader.BuildClone(SceneLoader::ObjectToJson(original), original.Path());
  if (!clone || !loader.Errors().empty()) {
    for (const auto& e : loader.Errors()) KLOG_ERROR("scene", "{}", e);
    return nullptr;  // never active: freed without hooks
  }
  GameObject* result = clone.get();
  if (parent) {
    parent->AdoptChild(std::move(clone));
  } else {
    clone->_outOfScene = false;
    BumpActivationEpoch();
    _roots.push_back(std::move(clone));
    if (result->_activeSelf) result->PropagateActivation(true);
  }
  return result;
}

std::size_t Engine::ObjectCount() const {
  std::size_t n = 0;
  std::function<void(const GameObject&)> count = [&](const GameObject& o) {
    ++n;
    for (const auto& c : o.Children()) count(*c);
  };
  for (const auto& r : _roots) count(*r);
  return n;
}

void Engine::FlushDestroyed() {
  // Inside a frame the loop is walking the objects, and inside a flush its
  // hooks are: the running pass (or the frame's end) does this.
  if (_inFrame || _flushing) return;
  if (_liveHasGaps) {
    std::erase(_live, nullptr);
    _liveHasGaps = false;
  }
  if (!_destroyPending) return;
  // Hooks may destroy more objects; keep going until nothing new is marked.
  std::function<void(GameObject&)> runHooks = [&](GameObject& o) {
    if (o._destroying) {
      o.DestroyNow();
      return;
    }
    for (std::size_t i = 0; i < o._components.size(); ++i) {
      if (o._components[i]->_destroying) GameObject::FinishComponent(*o._components[i]);
    }
    for (std::size_t i = 0; i < o._children.size(); ++i) runHooks(*o._children[i]);
  };
  _flushing = true;
  while (_destroyPending) {
    _destroyPending = false;
    for (std::size_t i = 0; i < _roots.size(); ++i) runHooks(*_roots[i]);
  }
  _flushing = false;
  if (_runningHasGaps) {
    std::erase_if(_running, [](const Component* c) { return !c->_running; });
    _runningHasGaps = false;
    ++_runningEdits;
  }
  std::erase_if(_live, [this](Component* c) {
    if (c == nullptr) return true;
    if (!c->_destroying) return false;
    c->_registered = false;
    RemoveRunning(*c);
    return true;
  });
  BumpHierarchyVersion();  // what was marked is freed now
  std::function<void(GameObject&)> prune = [&](GameObject& o) {
    std::erase_if(o._components, [](const auto& c) { return c->_destroying; });
    std::erase_if(o._children, [](const auto& c) { return c->_destroying; });
    for (auto& child : o._children) prune(*child);
  };
  std::erase_if(_roots, [](const auto& r) { return r->_destroying; });
  for (auto& root : _roots) prune(*root);
}

std::filesystem::path Engine::ScenePath(std::string_view sceneName) const {
  return _settings.contentFolder / "scenes" / (std::string(sceneName) + ".scene.json");
}

namespace {
// Reads at most `limit` + 1 bytes, so the parser refuses a file over its cap
// (or an endless device) without it being read whole.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.clear();
  char buffer[1 << 16];
  while (out.size() <= limit && in.read(buffer, sizeof buffer).gcount() > 0) {
    out.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (out.size() > limit + 1) out.resize(limit + 1);
  return true;
}
}  // namespace

bool Engine::BuildScene(std::string_view sceneName, std::string_view text, std::string_view fileName,
                        std::vector<std::unique_ptr<GameObject>>& roots) {
  _lastSceneErrors.clear();
  SceneLoader loader(*this, std::string(fileName));
  if (!loader.Build(text, roots, _roots)) {
    _lastSceneErrors = loader.Errors();
    for (const auto& e : _lastSceneErrors) KLOG_ERROR("scene", "{}", e);
    KLOG_ERROR("scene", "scene \"{}\" was not loaded", sceneName);
    // The half-built objects were never active: freed without hooks (their
    // components leave the frame list as they go).
    roots.clear();
    return false;
  }
  return true;
}

void Engine::ActivateScene(std::string_view sceneName, std::vector<std::unique_ptr<GameObject>> roots) {
  for (auto& root : _roots) {
    if (!root->IsPersistent()) root->Destroy();
  }
  const bool wasInFrame = _inFrame;
  _inFrame = false;
  FlushDestroyed();
  _inFrame = wasInFrame;
  _activeScene = std::string(sceneName);
  const std::size_t first = _roots.size();
  for (auto& root : roots) _roots.push_back(std::move(root));
  for (std::size_t i = first; i < _roots.size(); ++i) {
    GameObject& root = *_roots[i];
    root._outOfScene = false;
    BumpActivationEpoch();
    if (root._activeSelf) root.PropagateActivation(true);
  }
  KLOG_INFO("scene", "scene \"{}\" loaded", sceneName);
}

bool Engine::LoadSceneFromText(std::string_view sceneName, std::string_view text, std::string_view fileName) {
  std::vector<std::unique_ptr<GameObject>> roots;
  if (!BuildScene(sceneName, text, fileName, roots)) return false;
  // Inside a frame, or asked for by an end-of-life hook while objects are
  // being freed, the switch waits for the end of the frame.
  if (_inFrame || _flushing) {
    _pendingLoads.push_back(PendingLoad{std::string(sceneName), nullptr, std::move(roots), true, _time.frameCount});
  } else {
    ActivateScene(sceneName, std::move(roots));
  }
  return true;
}

bool Engine::LoadScene(std::string_view sceneName) {
  const auto path = ScenePath(sceneName);
  std::string text;
  if (!ReadWholeFile(path, text, SceneLoader::kLimits.maxBytes)) {
    _lastSceneErrors = {path.string() + ": cannot read the scene file"};
    KLOG_ERROR("scene", "{}", _lastSceneErrors.front());
    return false;
  }
  return LoadSceneFromText(sceneName, text, path.string());
}

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(std::string_view sceneName) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->sceneName = std::string(sceneName);
  _pendingLoads.push_back(PendingLoad{std::string(sceneName), op, {}, false, _time.frameCount});
  return op;
}

void Engine::RunPendingLoads() {
  if (_pendingLoads.empty()) return;
  // Loads queued by a synchronous call inside a frame activate at its end;
  // asynchronous ones are read on the next frame and then wait for
  // permission to activate.
  std::vector<PendingLoad> pending = std::move(_pendingLoads);
  _pendingLoads.clear();
  std::vector<PendingLoad> keep;
  for (auto& load : pending) {
    if (!load.read && _time.frameCount <= load.requestedInFrame) {
      keep.push_back(std::move(load));
      continue;
    }
    if (!load.read) {
      const auto path = ScenePath(load.sceneName);
      std::string text;
      bool ok = ReadWholeFile(path, text, SceneLoader::kLimits.maxBytes);
      if (!ok) {
        _lastSceneErrors = {path.string() + ": cannot read the scene file"};
        KLOG_ERROR("scene", "{}", _lastSceneErrors.front());
      } else {
        ok = BuildScene(load.sceneName, text, path.string(), load.roots);
      }
      load.read = true;
      if (!ok) {
        if (load.operation) {
          load.operation->failed = true;
          load.operation->isDone = true;
        }
        continue;
      }
      if (load.operation) load.operation->progress = 0.9f;
      keep.push_back(std::move(load));
      continue;
    }
    if (_inFrame || (load.operation && !load.operation->allowSceneActivation)) {
      keep.push_back(std::move(load));
      continue;
    }
    ActivateScene(load.sceneName, std::move(load.roots));
    if (load.operation) {
      load.operation->progress = 1.0f;
      load.operation->isDone = true;
    }
  }
  for (auto& k : keep) _pendingLoads.push_back(std::move(k));
}

}  // namespace kestrova::platform
