// Base of the scene managers (the stage manager, the home scene manager, ...):
// one instance per scene, reached through the static Instance.
//
//   class StageManager : public SceneSingleton<StageManager> { ... };
//   StageManager* manager = StageManager::Instance(GetEngine());
//
// Instance returns the stored instance, or finds the first component of type
// T among the loaded scene objects and stores it. A T that wakes up and is not
// the stored instance destroys itself, so a scene keeps one. The stored
// instance is forgotten when it is destroyed, so the next scene finds its own.
//
// A T that overrides Awake or OnDestroy calls SceneSingleton<T>::Awake() /
// OnDestroy() first; after Awake, IsDestroying() tells whether it stayed.
#pragma once

#include <string>
#include <typeinfo>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/weak.h"

namespace kestrova {

template <class T>
class SceneSingleton : public platform::Component {
 public:
  // The stored instance if it lives in `engine`; otherwise the first T found
  // among the engine's active objects, which becomes the stored instance.
  // Logs an error and returns null when the engine has none.
  static T* Instance(platform::Engine& engine) {
    if (T* stored = Stored(); stored && &stored->GetEngine() == &engine) return stored;
    T* found = engine.FindObjectOfType<T>();
    if (!found) {
      KLOG_ERROR("toolkit", "SceneSingleton: there is no {} in the loaded scenes", TypeLabel());
      _instance = platform::Weak<T>();
      return nullptr;
    }
    _instance = found;
    return found;
  }

  // The stored instance without searching; null when there is none.
  static T* StoredInstance() { return Stored(); }

 protected:
  SceneSingleton() = default;

  void Awake() override {
    if (Instance(GetEngine()) != static_cast<T*>(this)) Destroy();
  }

  void OnDestroy() override {
    if (_instance.Get() == static_cast<T*>(this)) _instance = platform::Weak<T>();
  }

 private:
  static T* Stored() {
    T* stored = _instance.Get();
    return stored && !stored->IsDestroying() ? stored : nullptr;
  }

  static std::string TypeLabel() {
    if constexpr (requires { T::kTypeName; }) {
      return std::string(T::kTypeName);
    } else {
      return typeid(T).name();
    }
  }

  // One stored instance per manager type.
  static inline platform::Weak<T> _instance;
};

}  // namespace kestrova
