// Internals of the tween service: the timing core shared by every tween and
// sequence, and the value tween behind TweenManager::To(). Game code works
// with the handles of tween.h and never touches these types.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/animation_curve.h"
#include "platform/tween_ease.h"
#include "platform/weak.h"

namespace kestrova::platform {

// How a looping tween begins its next loop: from the start again, or by
// playing back the way it came.
enum class LoopType { Restart, Yoyo };

namespace tween_detail {

// Callbacks are shared so that one can be replaced while it runs (the
// running call keeps its own reference) and firing never allocates.
using Callback = std::shared_ptr<const std::function<void()>>;
Callback MakeCallback(std::function<void()> function);

// Values a tween can interpolate: a + (b - a) * p.
template <class T>
concept Tweenable = std::copyable<T> && std::default_initializable<T> && requires(const T& a, const T& b, float p) {
  { a + (b - a) * p } -> std::convertible_to<T>;
};

// The timing of one tween or sequence. Time is kept as the total time since
// the tween began, delay included, and every change goes through Goto(), so
// a top-level tween (moved forward by the manager each frame) and a nested
// one (placed by its sequence, forwards or backwards) behave the same way.
class Core : public std::enable_shared_from_this<Core> {
 public:
  Core() = default;
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;
  virtual ~Core() = default;

  // ---- settings ----
  float duration = 0.0f;
  float delay = 0.0f;
  int loops = 1;  // -1 = endless
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  std::shared_ptr<const AnimationCurve> curve;  // used instead of `ease` when set
  bool ignoreTimeScale = false;
  bool relative = false;
  bool paused = false;
  bool linked = false;
  std::weak_ptr<LifeToken> link;      // the tween dies quietly with this owner ...
  const Lifetime* linkOwner = nullptr;
  bool (*linkDying)(const Lifetime&) = nullptr;  // ... or once this says it is being destroyed
  Callback onStart;
  Callback onUpdate;
  Callback onComplete;

  // ---- state ----
  std::int64_t madeInFrame = 0;  // the manager's frame when it was made: it first moves in a later one
  double time = 0.0;       // since the tween began, delay included
  bool entered = false;    // placed at least once since it began or was rewound
  bool started = false;    // its delay ended: start values read, OnStart fired
  bool completed = false;  // a top-level tween that reached its end
  bool killed = false;
  bool nested = false;     // owned and driven by a sequence
  std::weak_ptr<Core> parent;

  // Not killed, not completed, and (when nested) its sequence is active.
  bool IsActive() const;
  bool IsPlaying() const;
  // One pass of the timeline (a tween's duration, a sequence's length).
  virtual double Length() const { return duration > 0.0f ? duration : 0.0; }
  // All loops without the delay; infinity for endless loops.
  double LoopedLength() const;
  double TotalTime() const { return delay + LoopedLength(); }
  bool Endless() const { return loops < 0 && Length() > 0.0; }
  // Progress through the current loop, loops done, both from `time`.
  double LoopTime() const;
  int CompletedLoops() const;
  float Eased(float u) const;

  // Moves the tween to `target` (clamped to 0..TotalTime()), firing its
  // callbacks when `callbacks`. A tween whose target is gone dies quietly.
  void Goto(double target, bool callbacks);
  // Jumps to the end as if the remaining time passed in one step (the end of
  // the current loop for endless loops). Top-level tweens only.
  void CompleteNow();
  void Kill() { killed = true; }
  // Puts a nested tween back to its beginning (its sequence restarts a loop).
  virtual void Rewind();

  // Whether what the tween writes to still exists.
  bool Alive() const {
    return TargetAlive() && (!linked || (!link.expired() && !(linkDying && linkDying(*linkOwner))));
  }
  virtual bool TargetAlive() const { return true; }
  // The object the tween changes, for KillTweensOf(); none for free tweens.
  virtual const Lifetime* Target() const { return nullptr; }

 protected:
  // The delay has ended for the first time: read start values.
  virtual void Begin() {}
  // Shows the tween at looped time `to`, coming from `from`; `inclusive`
  // when `from` itself has not been shown yet. Plain tweens show the value;
  // sequences play what lies between.
  virtual void Render(double from, double to, bool inclusive, bool callbacks);
  // Plain tweens: show linear progress `u` (0..1) through the current loop.
  virtual void Evaluate(float) {}
  // Plain tweens: the exact start (false) or end (true) value.
  virtual void Finish(bool) {}
  // The end was reached with callbacks on, just before OnComplete.
  virtual void Ended() {}
  static void Fire(const Callback& callback);

 private:
  void Step(double target, bool callbacks);

  double _renderedAt = -1.0;  // looped time last shown; -1 = nothing since it began or was rewound
  bool _atEnd = false;
  bool _busy = false;               // inside Goto(): callbacks may be running
  bool _completeRequested = false;  // Complete() asked from one of those callbacks
};

// A sequence: tweens and callbacks placed on a timeline, played together.
// It is built before it first plays; afterwards the timeline is fixed.
class SequenceCore final : public Core {
 public:
  SequenceCore() { ease = Ease::Linear; }

  double Length() const override { return _length; }
  void Rewind() override;

  // Building. Each returns false (and logs why) when refused.
  bool Insert(double at, const std::shared_ptr<Core>& tween, const char* operation = "Insert");
  bool Append(const std::shared_ptr<Core>& tween) { return Insert(_length, tween, "Append"); }
  bool Join(const std::shared_ptr<Core>& tween) { return Insert(_lastPlaced, tween, "Join"); }
  bool Prepend(const std::shared_ptr<Core>& tween);
  bool AppendInterval(double seconds);
  bool PrependInterval(double seconds);
  bool InsertCallback(double at, Callback callback);
  bool AppendCallback(Callback callback) { return InsertCallback(_length, std::move(callback)); }

 protected:
  void Render(double from, double to, bool inclusive, bool callbacks) override;

 private:
  struct Item {
    double start = 0.0;
    std::shared_ptr<Core> tween;  // either a tween ...
    Callback callback;            // ... or a callback
  };

  bool CanEdit(const char* operation) const;
  bool Adopt(const std::shared_ptr<Core>& tween, const char* operation);
  void Place(Item item);
  void Shift(double by);
  // Timeline position for position `pos` of loop `loop` (yoyo and ease applied).
  double Map(std::int64_t loop, double pos) const;
  // Plays the timeline from `a` to `b` (either way): children are placed and
  // callbacks passed over fire; `inclusive` also fires those at `a`.
  void Scrub(double a, double b, bool inclusive, bool callbacks);
  void RewindChildren();

  std::vector<Item> _items;  // by start time; equal starts in insertion order
  double _length = 0.0;
  double _lastPlaced = 0.0;  // where the last placed item starts: Join() goes there
  std::int64_t _loop = 0;    // where the playhead is: loop and position in it
  double _pos = 0.0;
};

// A tween of one value between its value at the start and an end value,
// read and written through an accessor with Alive(), Get(), Set(v), Target().
template <class T, class Access>
class ValueCore final : public Core {
 public:
  ValueCore(Access access, const T& end) : _access(std::move(access)), _end(end) {}

  bool TargetAlive() const override { return _access.Alive(); }
  const Lifetime* Target() const override { return _access.Target(); }

 protected:
  void Begin() override {
    _start = _access.Get();
    if (relative) _end = _start + _end;
  }
  void Evaluate(float u) override { _access.Set(_start + (_end - _start) * Eased(u)); }
  void Finish(bool atEnd) override { _access.Set(atEnd ? _end : _start); }

 private:
  Access _access;
  T _start{};
  T _end;
};

// Accessor of TweenManager::To(): caller-supplied getter and setter.
template <class T>
struct FunctionAccess {
  std::function<T()> get;
  std::function<void(const T&)> set;

  bool Alive() const { return get && set; }
  T Get() const { return get(); }
  void Set(const T& v) const { set(v); }
  const Lifetime* Target() const { return nullptr; }
};

}  // namespace tween_detail
}  // namespace kestrova::platform
