#include "platform/game_object.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"

namespace kestrova::platform {

// ---- Component ----

Component::~Component() {
  // A component freed outside the end-of-frame pass (its object was detached
  // and dropped) must not stay in the frame list.
  if (_registered && _gameObject) _gameObject->GetEngine().UnregisterLive(*this);
}

Transform& Component::GetTransform() const { return _gameObject->GetTransform(); }
Engine& Component::GetEngine() const { return _gameObject->GetEngine(); }
const FrameTime& Component::Time() const { return GetEngine().Time(); }

bool Component::IsActiveAndEnabled() const {
  return _enabled && !_destroying && _gameObject && _gameObject->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  if (!_gameObject) return;
  _gameObject->GetEngine().BumpHierarchyVersion();
  if (_gameObject->ActiveInHierarchy() && _awoken && !_destroying) {
    if (enabled && !_enabledCalled) {
      _enabledCalled = true;
      OnEnable();
    } else if (!enabled && _enabledCalled) {
      _enabledCalled = false;
      OnDisable();
    }
  }
  _gameObject->GetEngine().RefreshRunning(*this);
}

// Taken off the list from in here: after a call the frame must not touch the
// component, which its own hook may have freed.
void Component::Update() {
  _hasUpdate = false;
  if (_gameObject) GetEngine().RefreshRunning(*this);
}
void Component::LateUpdate() {
  _hasLateUpdate = false;
  if (_gameObject) GetEngine().RefreshRunning(*this);
}

void Component::Destroy() {
  if (_destroying) return;
  _destroying = true;
  if (_gameObject) _gameObject->GetEngine().MarkDestroyed();
}

TaskId Component::StartTask(Task task) {
  if (!task.Valid() || _destroying || !_gameObject) return 0;
  if (!_gameObject->ActiveInHierarchy()) {
    KLOG_WARN("engine", "a task of {} on \"{}\" was not started: the object is inactive", TypeName(),
              _gameObject->Path());
    return 0;
  }
  const TaskId id = _nextTaskId++;
  const std::uint64_t stopsBefore = _stopAllCount;
  // Run to the first wait now, as a started task does.
  if (!task.Start(Time())) return id;
  // The first run may have deactivated the object, destroyed this component
  // or stopped every task: then this one is stopped with the others.
  if (_destroying || _stopAllCount != stopsBefore || !_gameObject->ActiveInHierarchy()) return id;
  _tasks.push_back(RunningTask{id, std::move(task), Time().frameCount});
  GetEngine().RefreshRunning(*this);
  return id;
}

void Component::StopTask(TaskId id) {
  for (auto& t : _tasks) {
    if (t.id == id) t.stopped = true;
  }
  if (!_tickingTasks) {
    std::erase_if(_tasks, [](const RunningTask& t) { return t.stopped; });
    if (_gameObject) GetEngine().RefreshRunning(*this);
  }
}

void Component::StopAllTasks() {
  ++_stopAllCount;
  for (auto& t : _tasks) t.stopped = true;
  if (!_tickingTasks) {
    _tasks.clear();
    if (_gameObject) GetEngine().RefreshRunning(*this);
  }
}

bool Component::IsTaskRunning(TaskId id) const {
  return std::any_of(_tasks.begin(), _tasks.end(), [id](const RunningTask& t) { return t.id == id && !t.stopped; });
}

std::size_t Component::RunningTaskCount() const {
  return static_cast<std::size_t>(std::count_if(_tasks.begin(), _tasks.end(), [](const RunningTask& t) { return !t.stopped; }));
}

void Component::TickTasks(const FrameTime& time) {
  if (_tasks.empty()) return;
  _tickingTasks = true;
  // Tasks started during this frame (in an Update, or by another task of
  // this pass) ran to their first wait already and resume next frame.
  const std::size_t count = _tasks.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (_destroying) break;  // a task destroyed this component: its tasks are over
    if (_tasks[i].stopped || _tasks[i].startedFrame >= time.frameCount) continue;
    // The task may start others (growing the vector), so move it out first.
    Task task = std::move(_tasks[i].task);
    const bool running = task.Tick(time);
    _tasks[i].task = std::move(task);
    if (!running) _tasks[i].stopped = true;
  }
  _tickingTasks = false;
  std::erase_if(_tasks, [](const RunningTask& t) { return t.stopped; });
  GetEngine().RefreshRunning(*this);
}

// ---- GameObject ----

GameObject::GameObject(Engine& engine, std::string name) : _engine(engine), _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
  // Asked for every component several times a frame: the answer is cached
  // until anything changes an active flag or a parent (which bumps the
  // engine's activation epoch).
  const std::uint64_t epoch = _engine.ActivationEpoch();
  if (_activeEpoch == epoch) return _activeCache;
  _activeCache = _activeSelf && !_outOfScene && (!_parent || _parent->ActiveInHierarchy());
  _activeEpoch = epoch;
  return _activeCache;
}

void GameObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  const bool wasActive = ActiveInHierarchy();
  _activeSelf = active;
  _engine.BumpActivationEpoch();
  const bool nowActive = ActiveInHierarchy();
  if (wasActive != nowActive) PropagateActivation(nowActive);
}

void GameObject::PropagateActivation(bool nowActive) {
  // A hook may flip the object back (an OnDisable that shows it again): the
  // nested change has then brought everything in line, so stop here.
  for (std::size_t i = 0; i < _components.size(); ++i) {
    if (ActiveInHierarchy() != nowActive) return;
    Component& c = *_components[i];
    if (nowActive) {
      ActivateComponent(c);
    } else {
      DeactivateComponent(c);
    }
  }
  for (std::size_t i = 0; i < _children.size(); ++i) {
    if (ActiveInHierarchy() != nowActive) return;
    if (_children[i]->_activeSelf) _children[i]->PropagateActivation(nowActive);
  }
}

void GameObject::ActivateComponent(Component& c) {
  if (c._destroying) return;
  if (!c._awoken) {
    c._awoken = true;
    c.Awake();
  }
  if (c._enabled && !c._enabledCalled && !c._destroying && ActiveInHierarchy()) {
    c._enabledCalled = true;
    c.OnEnable();
  }
  _engine.RefreshRunning(c);
}

void GameObject::DeactivateComponent(Component& c) {
  if (c._enabledCalled) {
    c._enabledCalled = false;
    c.OnDisable();
  }
  // Unless OnDisable brought the object straight back.
  if (!ActiveInHierarchy()) c.StopAllTasks();
  _engine.RefreshRunning(c);
}

GameObject& GameObject::AddChild(std::string name) {
  auto child = std::make_unique<GameObject>(_engine, std::move(name));
  GameObject& ref = *child;
  AdoptChild(std::move(child));
  return ref;
}

void GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
  if (!child) return;
  const bool wasActive = child->ActiveInHierarchy();
  child->_parent = this;
  child->_outOfScene = false;
  _engine.BumpActivationEpoch();
  GameObject& ref = *child;
  _children.push_back(std::move(child));
  const bool nowActive = ref.ActiveInHierarchy();
  if (wasActive != nowActive) ref.PropagateActivation(nowActive);
}

void GameObject::SetParent(GameObject* parent) {
  if (parent == _parent) return;
  for (const GameObject* p = parent; p; p = p->_parent) {
    if (p == this) {
      KLOG_WARN("engine", "cannot move \"{}\" under itself or its own child", Path());
      return;
    }
  }
  auto& from = _parent ? _parent->_children : _engine._roots;
  auto it = std::find_if(from.begin(), from.end(), [&](const auto& o) { return o.get() == this; });
  if (it == from.end()) {
    KLOG_WARN("engine", "cannot move \"{}\": it is not in the scene", Path());
    return;
  }
  const bool wasActive = ActiveInHierarchy();
  std::unique_ptr<GameObject> self = std::move(*it);
  from.erase(it);
  _parent = parent;
  _engine.BumpActivationEpoch();
  (parent ? parent->_children : _engine._roots).push_back(std::move(self));
  const bool nowActive = ActiveInHierarchy();
  if (wasActive != nowActive) PropagateActivation(nowActive);
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject& child) {
  auto it = std::find_if(_children.begin(), _children.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == _children.end()) return nullptr;
  const bool wasActive = child.ActiveInHierarchy();
  std::unique_ptr<GameObject> owned = std::move(*it);
  _children.erase(it);
  owned->_parent = nullptr;
  owned->_outOfScene = true;
  _engine.BumpActivationEpoch();
  if (wasActive) owned->PropagateActivation(false);
  return owned;
}

GameObject* GameObject::FindChild(std::string_view name) const {
  for (const auto& c : _children) {
    if (c->_name == name && !c->_destroying) return c.get();
  }
  return nullptr;
}

GameObject* GameObject::FindPath(std::string_view path) const {
  const GameObject* current = this;
  while (!path.empty() && current) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    current = current->FindChild(part);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(current);
}

std::string GameObject::Path() const {
  return _parent ? _parent->Path() + "/" + _name : _name;
}

Component& GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component& ref = *component;
  ref._gameObject = this;
  _components.push_back(std::move(component));
  _engine.BumpHierarchyVersion();
  _engine.RegisterLive(ref);
  if (ActiveInHierarchy()) ActivateComponent(ref);
  return ref;
}

void GameObject::Destroy() {
  if (_destroying) return;
  _destroying = true;
  for (auto& c : _components) c->_destroying = true;
  for (auto& child : _children) child->Destroy();
  _engine.MarkDestroyed();
}

// Runs the end-of-life hooks of this object's subtree (children first, as
// their parent still exists while they go).
void GameObject::DestroyNow() {
  for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->DestroyNow();
  for (std::size_t i = 0; i < _components.size(); ++i) FinishComponent(*_components[i]);
}

void GameObject::FinishComponent(Component& c) {
  if (c._hooksDone) return;
  c._hooksDone = true;
  c._destroying = true;
  if (c._enabledCalled) {
    c._enabledCalled = false;
    c.OnDisable();
  }
  c.StopAllTasks();
  if (c._awoken) c.OnDestroy();
}

}  // namespace kestrova::platform
