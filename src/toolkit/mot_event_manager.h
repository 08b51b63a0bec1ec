// The event bus: a process-wide, type-keyed publish/subscribe registry.
//
// A sender raises a value of some event type; every listener registered for
// exactly that type gets its own copy, synchronously, before the raise returns.
// Senders and listeners never know each other. Listeners register when they
// become enabled and unregister when they become disabled, so the registry
// (which outlives scene changes) never keeps listeners of an unloaded scene.
//
// Delivery walks the live list from the newest registration to the oldest:
// the newest listener hears first, a listener added during a raise does not
// hear that raise, and a listener may remove itself while handling an event
// without disturbing delivery to the older ones. Removing *other* listeners of
// the same type from inside a handler is not supported.
//
// Everything runs on the main thread; there is no locking.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrova {

// Marker base of every listener. The registry stores listeners under this
// type; it is a virtual base so that an object listening for several event
// types has a single identity.
class MotEventListenerBase {
 public:
  virtual ~MotEventListenerBase() = default;

 protected:
  MotEventListenerBase() = default;
  MotEventListenerBase(const MotEventListenerBase&) = default;
  MotEventListenerBase& operator=(const MotEventListenerBase&) = default;
};

// Listener interface for one event type. A class may implement it for several
// event types at once.
template <class T>
class MotEventListener : public virtual MotEventListenerBase {
 public:
  // Receives a fresh copy of the raised value.
  virtual void OnMotEvent(T eventValue) = 0;
};

class MotEventManager {
 public:
  using SubscriberList = std::vector<MotEventListenerBase*>;
  using SubscriberMap = std::unordered_map<std::type_index, SubscriberList>;

  MotEventManager() = delete;

  // Registers the listener for T, at most once per type (a repeated call keeps
  // the first place in the order). A null listener is ignored.
  template <class T>
  static void AddListener(MotEventListener<T>* listener) {
    if (listener == nullptr) return;
    MotEventListenerBase* base = listener;
    SubscriberList& list = SubscribersList()[std::type_index(typeid(T))];
    if (SubscriptionExists(typeid(T), base)) return;
    list.push_back(base);
  }

  // Unregisters the listener from T; the type's entry goes when its list
  // becomes empty. Unknown listeners and types are ignored.
  template <class T>
  static void RemoveListener(MotEventListener<T>* listener) {
    if (listener == nullptr) return;
    RemoveFrom(typeid(T), listener);
  }

  // Delivers a copy of the value to every listener of exactly T, newest
  // registration first. Allocates nothing beyond what copying T itself needs.
  template <class T>
  static void TriggerEvent(const T& newEvent) {
    const std::type_index key(typeid(T));
    SubscriberMap& map = SubscribersList();
    auto it = map.find(key);
    if (it == map.end()) return;
    // The list is not copied. It is looked up again at every step because a
    // handler may change it: removing itself (and so possibly the whole
    // entry) or raising other events.
    for (std::size_t i = it->second.size(); i-- > 0;) {
      auto live = map.find(key);
      if (live == map.end()) return;
      if (i >= live->second.size()) continue;  // only if a handler broke the contract
      auto* listener = dynamic_cast<MotEventListener<T>*>(live->second[i]);
      if (listener != nullptr) listener->OnMotEvent(newEvent);
    }
  }

  // True if the receiver (by identity) is registered for the given type.
  static bool SubscriptionExists(std::type_index type, const MotEventListenerBase* receiver);

  // Number of listeners registered for a type; 0 also means the type has no
  // entry in the registry.
  static std::size_t SubscriberCount(std::type_index type);

  // True while the type has an entry (that is, at least one listener).
  static bool HasEntry(std::type_index type);

 private:
  // The process-wide registry, created on first use and never cleared.
  static SubscriberMap& SubscribersList();
  static void RemoveFrom(std::type_index type, const MotEventListenerBase* listener);
};

// Shorthands a listener calls on itself.
struct EventRegister {
  EventRegister() = delete;

  template <class T>
  static void MotEventStartListening(MotEventListener<T>* caller) {
    MotEventManager::AddListener<T>(caller);
  }

  template <class T>
  static void MotEventStopListening(MotEventListener<T>* caller) {
    MotEventManager::RemoveListener<T>(caller);
  }
};

// A generic named event.
struct MotGameEvent {
  std::string EventName;

  MotGameEvent() = default;
  explicit MotGameEvent(std::string newName) : EventName(std::move(newName)) {}

  // The shared instance that Trigger fills in and raises.
  static MotGameEvent e;

  // Sets e.EventName and raises e.
  static void Trigger(const std::string& newName);
};

inline MotGameEvent MotGameEvent::e{};

// Adaptor that turns an event into a callback. It registers itself for TEvent
// on construction and unregisters on Dispose (which also drops the callback)
// or destruction. OnEvent converts the event into the callback's argument; the
// base version gives a value-initialised TTarget.
template <class TOwner, class TTarget, class TEvent>
class MotEventListenerWrapper : public MotEventListener<TEvent> {
 public:
  MotEventListenerWrapper(TOwner owner, std::function<void(TTarget)> callback)
      : _callback(std::move(callback)), _owner(std::move(owner)) {
    RegisterCallbacks(true);
  }

  // Registered by identity: neither copied nor moved.
  MotEventListenerWrapper(const MotEventListenerWrapper&) = delete;
  MotEventListenerWrapper& operator=(const MotEventListenerWrapper&) = delete;

  ~MotEventListenerWrapper() override { RegisterCallbacks(false); }

  void OnMotEvent(TEvent eventType) override {
    TTarget value = OnEvent(eventType);
    if (_callback) _callback(value);
  }

  virtual void Dispose() {
    RegisterCallbacks(false);
    _callback = nullptr;
  }

  virtual TTarget OnEvent(TEvent /*eventType*/) { return TTarget{}; }

 protected:
  std::function<void(TTarget)> _callback;  // may be empty
  TOwner _owner;                           // the object on whose behalf it listens

 private:
  void RegisterCallbacks(bool b) {
    if (b) {
      EventRegister::MotEventStartListening<TEvent>(this);
    } else {
      EventRegister::MotEventStopListening<TEvent>(this);
    }
  }
};

}  // namespace kestrova
