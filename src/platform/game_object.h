// Scene objects and their components: the tree a scene is made of.
//
// Lifecycle of a component, in the usual engine order: Awake (the first time
// its object is active in the hierarchy), OnEnable (each time it becomes
// active and enabled), Start (before its first Update), Update and LateUpdate
// every frame, OnDisable, OnDestroy. Destroy() only marks: destruction happens
// at the end of the frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/fields_fwd.h"
#include "platform/frame_time.h"
#include "platform/scene_arena.h"
#include "platform/task.h"
#include "platform/transform.h"
#include "platform/weak.h"

namespace kestrova::platform {

class Engine;
class GameObject;
class Scene;

using TaskId = std::uint64_t;

class Component : public Lifetime {
 public:
  Component() = default;
  ~Component() override;

  // From a scene's arena when a scene file made it (scene_arena.h), from the
  // heap otherwise; deleted the same way in both cases.
  static void* operator new(std::size_t size) { return SceneArena::Allocate(size, nullptr); }
  static void* operator new(std::size_t size, SceneArena& arena) { return SceneArena::Allocate(size, &arena); }
  static void operator delete(void* piece) noexcept { SceneArena::Release(piece); }
  static void operator delete(void* piece, SceneArena&) noexcept { SceneArena::Release(piece); }

  // The name the component type is registered under in scene files.
  virtual std::string_view TypeName() const = 0;

  GameObject& GetGameObject() const { return *_gameObject; }
  Transform& GetTransform() const;
  Engine& GetEngine() const;
  const FrameTime& Time() const;

  bool IsEnabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool IsDestroying() const { return _destroying; }

  // Marks this component for destruction at the end of the frame.
  void Destroy();

  // Scene files: reads (and state dumps: writes) the declared fields.
  virtual void ReadFields(JsonReader&) {}
  virtual void WriteFields(JsonWriter&) const {}

  // Timed tasks owned by this component. Starting runs the task up to its
  // first wait, at once; it resumes from the next frame on. Returns 0 (and
  // runs nothing) when the object is not active in the hierarchy or the
  // component is being destroyed.
  TaskId StartTask(Task task);
  void StopTask(TaskId id);
  void StopAllTasks();
  bool IsTaskRunning(TaskId id) const;
  std::size_t RunningTaskCount() const;

  template <class T>
  T* GetComponent() const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions only tell the engine that the type has none, so it
  // stops calling them (overrides need not call these).
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // The application gained (true) or lost (false) the player's focus: back
  // in the foreground, or sent to the background. Told to active and
  // enabled components at the start of the frame after the app reported it.
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  // Whether this component's frame calls depend on time passing right now
  // (a fade, a slide, a clock it watches). While no component that runs
  // says so and nothing else is timed (Engine::NeedsFrameTime), the window
  // may leave frames out and step the time they would have taken in one
  // on waking. Yes by default for anything with an Update or LateUpdate;
  // a component whose per-frame work only follows state (a layout, a view
  // at rest) says no while that is all it does.
  virtual bool NeedsFrameTime() const { return true; }

 private:
  friend class GameObject;
  friend class Engine;

  void TickTasks(const FrameTime& time);

  struct RunningTask {
    TaskId id;
    Task task;
    std::int64_t startedFrame;  // a task does not resume in the frame it started in
    bool stopped = false;
  };

  GameObject* _gameObject = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enabledCalled = false;  // OnEnable ran without a matching OnDisable
  bool _destroying = false;
  bool _hooksDone = false;  // OnDisable/OnDestroy ran for the destruction
  bool _tickingTasks = false;
  bool _registered = false;  // in the engine's frame list
  bool _running = false;     // in the engine's list of what the frame calls
  bool _hasUpdate = true;    // until the base Update runs
  bool _hasLateUpdate = true;
  std::uint64_t _order = 0;  // creation order in the engine, from 1
  std::uint64_t _stopAllCount = 0;  // tells StartTask that its task's first run stopped everything
  TaskId _nextTaskId = 1;
  std::vector<RunningTask> _tasks;
};

// The component's own enabled switch as the scene key "enabled", so scene
// files can start a component switched off. Used in a Fields() list.
template <class V>
void EnabledField(V& v, Component& component) {
  bool enabled = component.IsEnabled();
  v("enabled", enabled);
  if (enabled != component.IsEnabled()) component.SetEnabled(enabled);
}

// Declares that a component reads and writes its fields through Fields().
// The reader and writer are defined where the JSON library is at hand: once,
// in the component's .cpp, with KESTROVA_COMPONENT_FIELDS (platform/fields.h).
#define KESTROVA_COMPONENT(TypeNameLiteral)                                  \
 public:                                                                     \
  static constexpr std::string_view kTypeName = TypeNameLiteral;             \
  std::string_view TypeName() const override { return kTypeName; }           \
  void ReadFields(::kestrova::platform::JsonReader& r) override;             \
  void WriteFields(::kestrova::platform::JsonWriter& w) const override;

// A component type with no configurable fields.
#define KESTROVA_COMPONENT_NO_FIELDS(TypeNameLiteral)                \
 public:                                                             \
  static constexpr std::string_view kTypeName = TypeNameLiteral;     \
  std::string_view TypeName() const override { return kTypeName; }

// Whether components are a T, asked once per component type: a search of a
// whole scene meets thousands of components of a few dozen types, and the
// answer (a dynamic_cast) costs more than looking it up.
template <class T>
class ComponentTypeTest {
 public:
  bool Is(const Component& component) {
    const std::type_info* type = &typeid(component);
    std::size_t i = (reinterpret_cast<std::uintptr_t>(type) >> 4) % kSlots;
    for (std::size_t probe = 0; probe < kSlots; ++probe, i = (i + 1) % kSlots) {
      Slot& slot = _slots[i];
      if (slot.type == type) return slot.isT;
      if (slot.type != nullptr) continue;
      const bool isT = dynamic_cast<const T*>(&component) != nullptr;
      if (_used < kSlots * 3 / 4) {
        slot = Slot{type, isT};
        ++_used;
      }
      return isT;
    }
    return dynamic_cast<const T*>(&component) != nullptr;
  }

 private:
  static constexpr std::size_t kSlots = 128;
  struct Slot {
    const std::type_info* type = nullptr;
    bool isT = false;
  };
  std::array<Slot, kSlots> _slots{};
  std::size_t _used = 0;
};

class GameObject : public Lifetime {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  // From a scene's arena when a scene file made it (scene_arena.h), from the
  // heap otherwise; deleted the same way in both cases.
  static void* operator new(std::size_t size) { return SceneArena::Allocate(size, nullptr); }
  static void* operator new(std::size_t size, SceneArena& arena) { return SceneArena::Allocate(size, &arena); }
  static void operator delete(void* piece) noexcept { SceneArena::Release(piece); }
  static void operator delete(void* piece, SceneArena&) noexcept { SceneArena::Release(piece); }

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  Engine& GetEngine() const { return _engine; }
  Transform& GetTransform() { return _transform; }
  const Transform& GetTransform() const { return _transform; }

  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const;
  // Activating runs Awake/OnEnable of components that become active;
  // deactivating runs OnDisable and stops their timed tasks.
  void SetActive(bool active);

  // Survives scene loads (the scene's root objects only).
  bool IsPersistent() const { return _persistent; }
  void SetPersistent(bool persistent) { _persistent = persistent; }

  GameObject* Parent() const { return _parent; }
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return _children; }
  GameObject& AddChild(std::string name);
  // Moves this object under `parent` (nullptr: to the scene's roots), keeping
  // its local pose. Hooks run only if its activity in the hierarchy changes;
  // an object cannot go under itself or its own descendants.
  void SetParent(GameObject* parent);
  // Puts an object taken out with DetachChild (or a new one) under this one.
  void AdoptChild(std::unique_ptr<GameObject> child);
  // Takes `child` out of the scene: it is inactive (OnDisable, its tasks
  // stop) until adopted again. Dropping it frees it without OnDestroy; use
  // Destroy() to remove an object from the scene.
  std::unique_ptr<GameObject> DetachChild(GameObject& child);
  GameObject* FindChild(std::string_view name) const;
  // "a/b/c" relative to this object.
  GameObject* FindPath(std::string_view path) const;
  // "Root/a/b" from the scene's root.
  std::string Path() const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    AttachComponent(std::move(component));
    return ref;
  }
  // Adds an already-made component (used by the scene loader).
  Component& AttachComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : _components) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroying) return t;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  // The same, asking `test` whether a component is a T (one search of many
  // objects shares its answers).
  template <class T>
  T* GetComponentInChildren(bool includeInactive, ComponentTypeTest<T>& test) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

  // Marks this object and its children for destruction at the end of the frame.
  void Destroy();
  bool IsDestroying() const { return _destroying; }

 private:
  friend class Engine;
  friend class Component;
  friend class SceneLoader;

  void PropagateActivation(bool nowActive);
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c);
  void DestroyNow();
  static void FinishComponent(Component& c);

  Engine& _engine;
  std::string _name;
  Transform _transform;
  bool _activeSelf = true;
  bool _persistent = false;
  bool _destroying = false;
  // Not part of the running scene (being built by the scene loader, or
  // detached): never active in the hierarchy, nor anything under it.
  bool _outOfScene = false;
  GameObject* _parent = nullptr;
  mutable std::uint64_t _activeEpoch = 0;  // ActiveInHierarchy's cache
  mutable bool _activeCache = false;
  std::vector<std::unique_ptr<GameObject>> _children;
  std::vector<std::unique_ptr<Component>> _components;
};

template <class T>
T* Component::GetComponent() const {
  return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const auto& child : _children) {
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive, ComponentTypeTest<T>& test) const {
  if (!includeInactive && !ActiveInHierarchy()) return nullptr;
  for (const auto& c : _components) {
    if (!c->_destroying && test.Is(*c)) return dynamic_cast<T*>(c.get());
  }
  for (const auto& child : _children) {
    if (T* t = child->GetComponentInChildren<T>(includeInactive, test)) return t;
  }
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy()) return;
  for (const auto& c : _components) {
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
  }
  for (const auto& child : _children) child->GetComponentsInChildren(out, includeInactive);
}

}  // namespace kestrova::platform
