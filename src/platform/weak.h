// Non-owning references that know when their target has been destroyed.
// Objects and components own a life token; a Weak<T> holds a pointer plus a
// weak_ptr to that token, so a timed task or tween can stop quietly when its
// target goes away.
#pragma once

#include <memory>

namespace kestrova::platform {

struct LifeToken {};

// Base for anything that Weak<T> can point at.
class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() = default;

  // The token is made when first watched: most objects and components of a
  // scene never are, and a scene holds thousands of them.
  std::weak_ptr<LifeToken> LifeWatch() const {
    if (!_life && !_ended) _life = std::make_shared<LifeToken>();
    return _life;
  }

 protected:
  // Called when destruction starts, so weak references expire before the
  // object's destructor runs any hooks.
  void EndLife() {
    _life.reset();
    _ended = true;
  }

 private:
  mutable std::shared_ptr<LifeToken> _life;
  bool _ended = false;
};

template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* target) : _target(target) {  // NOLINT: implicit on purpose
    if (target) _watch = target->LifeWatch();
  }

  T* Get() const { return _watch.expired() ? nullptr : _target; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Weak& other) const { return Get() == other.Get(); }

 private:
  T* _target = nullptr;
  std::weak_ptr<LifeToken> _watch;
};

}  // namespace kestrova::platform
