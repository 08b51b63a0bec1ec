// References from one scene object to another object or component, written in
// scene files as the target's path ("Canvas/Fader") and resolved after every
// object of the scene exists.
#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/weak.h"

namespace kestrova::platform {

class ObjectRef : public RefBase {
 public:
  ObjectRef() = default;
  ObjectRef(GameObject* target) { Set(target); }  // NOLINT: implicit on purpose

  GameObject* Get() const { return _target.Get(); }
  GameObject* operator->() const { return Get(); }
  // The target's transform, or null when there is no target.
  Transform* GetTransform() const {
    GameObject* object = Get();
    return object ? &object->GetTransform() : nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }
  void Set(GameObject* target) {
    _target = target;
    targetPath = target ? target->Path() : std::string();
  }

  bool Resolve(GameObject& object, std::string&) override {
    _target = &object;
    return true;
  }
  void Clear() override { _target = nullptr; }

 private:
  Weak<GameObject> _target;
};

template <class T>
class ComponentRef : public RefBase {
 public:
  ComponentRef() = default;
  ComponentRef(T* target) { Set(target); }  // NOLINT: implicit on purpose

  T* Get() const { return _target.Get(); }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Set(T* target) {
    _target = target;
    targetPath = target ? target->GetGameObject().Path() : std::string();
  }

  bool Resolve(GameObject& object, std::string& error) override {
    T* component = object.GetComponent<T>();
    if (!component) {
      error = "object \"" + targetPath + "\" has no " + std::string(T::kTypeName) + " component";
      return false;
    }
    _target = component;
    return true;
  }
  void Clear() override { _target = nullptr; }

 private:
  Weak<T> _target;
};

}  // namespace kestrova::platform
