// Events with any number of listeners: button clicks, slider changes, touch
// areas, animators' completion. A listener is any callable; AddListener hands
// back an id to remove it with.
//
//   Event<> onClick;
//   const ListenerId id = onClick.AddListener([this] { Open(); });
//   onClick.Invoke();
//   onClick.RemoveListener(id);
//
// Invoke calls the listeners in the order they were added. Listeners may add
// or remove listeners (their own included) and invoke the signal again while
// it runs: a listener removed during an invoke is not called afterwards, one
// added during an invoke is first called by the next invoke. The signal may
// even be destroyed by one of its listeners; the running invoke then stops
// after that listener.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kestrova::platform {

using ListenerId = std::uint64_t;

template <class... Args>
class Signal {
 public:
  using Listener = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  Signal(Signal&& other) noexcept : _state(std::move(other._state)) {}
  Signal& operator=(Signal&& other) noexcept {
    if (this != &other) {
      Drop();
      _state = std::move(other._state);
    }
    return *this;
  }
  ~Signal() { Drop(); }

  // Returns the listener's id (never 0); an empty callable is not added and
  // gets 0.
  ListenerId AddListener(Listener listener) {
    if (!listener) return 0;
    State& s = Shared();
    const ListenerId id = s.nextId++;
    s.entries.push_back(Entry{id, std::make_shared<const Listener>(std::move(listener)), false});
    return id;
  }

  // False when no listener has that id (already removed, or never added).
  bool RemoveListener(ListenerId id) {
    if (!_state) return false;
    for (auto& e : _state->entries) {
      if (e.id == id && !e.removed) {
        e.removed = true;
        _state->hasRemoved = true;
        Compact();
        return true;
      }
    }
    return false;
  }

  void RemoveAllListeners() {
    if (!_state) return;
    for (auto& e : _state->entries) e.removed = true;
    _state->hasRemoved = true;
    Compact();
  }

  std::size_t ListenerCount() const {
    if (!_state) return 0;
    std::size_t n = 0;
    for (const auto& e : _state->entries) n += e.removed ? 0 : 1;
    return n;
  }

  void Invoke(Args... args) {
    if (!_state) return;
    // Held so the listener list outlives a listener that destroys the signal.
    const std::shared_ptr<State> state = _state;
    const std::size_t count = state->entries.size();  // later additions wait
    ++state->invoking;
    for (std::size_t i = 0; i < count && !state->destroyed; ++i) {
      if (state->entries[i].removed) continue;
      // Held: the listener may remove itself, which must not free the
      // callable while it runs, and may add listeners, which moves the list.
      const std::shared_ptr<const Listener> listener = state->entries[i].listener;
      (*listener)(args...);
    }
    --state->invoking;
    if (!state->destroyed) Compact();
  }

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<const Listener> listener;
    bool removed;
  };
  struct State {
    std::vector<Entry> entries;
    ListenerId nextId = 1;
    int invoking = 0;
    bool hasRemoved = false;
    bool destroyed = false;
  };

  // Tells a running invoke that this signal is gone.
  void Drop() {
    if (_state) _state->destroyed = true;
    _state.reset();
  }
  State& Shared() {
    if (!_state) _state = std::make_shared<State>();
    return *_state;
  }
  // Removed entries stay (as gaps) while an invoke walks the list.
  void Compact() {
    if (!_state || _state->invoking > 0 || !_state->hasRemoved) return;
    std::erase_if(_state->entries, [](const Entry& e) { return e.removed; });
    _state->hasRemoved = false;
  }

  std::shared_ptr<State> _state;
};

// The name event fields use (`onClick`, `OnComplete`): the same type.
template <class... Args>
using Event = Signal<Args...>;

}  // namespace kestrova::platform
