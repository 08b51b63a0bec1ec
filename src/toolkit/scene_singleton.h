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

#include <array>
#include <cstddef>
#include <cstdint>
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
    T* found = FindFirst(engine);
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

  // Which component types are a T, each asked once per search: a scene
  // holds thousands of components of a few dozen types, and the answer
  // (a dynamic_cast) costs more than looking it up.
  class TypeAnswers {
   public:
    bool IsT(const platform::Component& component) {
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

  // The first T among the engine's active objects, as
  // engine.FindObjectOfType<T>() finds it: in scene order, objects inactive
  // in the hierarchy and components being destroyed left out.
  static T* FindFirst(const platform::Engine& engine) {
    TypeAnswers answers;
    for (const auto& root : engine.Roots()) {
      if (T* found = FindUnder(*root, answers)) return found;
    }
    return nullptr;
  }
  static T* FindUnder(const platform::GameObject& object, TypeAnswers& answers) {
    if (!object.ActiveInHierarchy()) return nullptr;
    for (const auto& c : object.Components()) {
      if (answers.IsT(*c) && !c->IsDestroying()) return dynamic_cast<T*>(c.get());
    }
    for (const auto& child : object.Children()) {
      if (T* found = FindUnder(*child, answers)) return found;
    }
    return nullptr;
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
