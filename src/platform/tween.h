// The engine's tween service: tweens of transforms and interface elements,
// shakes, sequences and delayed calls, advanced once per frame by the engine.
//
// Our own code on purpose: Debian 12 packages no maintained C++ tweening
// library (only JavaScript easing helpers), and none would know this engine's
// objects, frame loop or weak references.
//
//   auto& tweens = GetEngine().Tweens();
//   tweens.LocalMove(door, openPosition, 0.5f).SetDelay(0.2f);
//   Sequence s = tweens.CreateSequence();
//   s.Append(tweens.LocalMove(camera, target, 1.0f))
//       .Join(tweens.LocalRotate(camera, angles, 1.0f))
//       .OnComplete([this] { OnArrived(); });
//   tweens.DelayedCall(1.0f, [this] { Finish(); }).SetLink(*this);
//
// Timing: a tween first advances in the frame after the one it was made in
// (see the TweenManager constructor), by the frame's deltaTime, or its
// unscaledDeltaTime with SetUpdate(true). After its delay
// it reads its start value, fires OnStart, then OnUpdate after each change,
// and at the end sets the exact end value and fires OnComplete, once. A
// tween whose target object or component is destroyed (or marked for
// destruction) dies quietly, without OnComplete; so does one whose SetLink()
// owner is gone. Callbacks may make, kill or complete tweens, their own
// included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/animation_curve.h"
#include "platform/frame_time.h"
#include "platform/tween_core.h"
#include "platform/tween_ease.h"
#include "platform/weak.h"

namespace kestrova::platform {

class CanvasGroup;
class Image;
class Text;
class Transform;

// How a rotation tween reads its angles.
enum class RotateMode {
  Fast,           // to the given Euler angles, each axis the short way round (at most 180°)
  FastBeyond360,  // to the given Euler angles taken literally: 0 to 720 turns twice
  LocalAxisAdd,   // turns by the given angles about the object's own axes
  WorldAxisAdd,   // turns by the given angles about the world axes
};

// A reference to a tween or sequence; copies refer to the same one. An empty
// handle, or one whose tween has finished, answers queries with "inactive"
// and ignores every call. Tweens nested in a sequence are driven by it: their
// own Kill, Complete, Play and Pause are ignored.
class TweenHandle {
 public:
  TweenHandle() = default;

  // Not finished, not killed (a nested tween: while its sequence is active).
  bool IsActive() const;
  // Active and not paused.
  bool IsPlaying() const;
  // Time played since the delay ended, over all loops or within the current one.
  float Elapsed(bool includeLoops = true) const;
  // One loop (false) or all loops (true, infinity when endless); no delay.
  float Duration(bool includeLoops = true) const;
  float Delay() const;
  int Loops() const;
  int CompletedLoops() const;
  bool IsNested() const;

  // Stops the tween where it is, without callbacks; with `complete`, it
  // completes instead.
  void Kill(bool complete = false);
  // Jumps to the end as if the remaining time had passed in one update:
  // OnStart if still due, the end value, OnComplete (for a sequence, also
  // everything it still held). Endless loops end with the current loop.
  void Complete();

  bool operator==(const TweenHandle& other) const { return _core == other._core; }

 protected:
  explicit TweenHandle(std::shared_ptr<tween_detail::Core> core) : _core(std::move(core)) {}

  void DoSetEase(Ease ease);
  void DoSetEase(const AnimationCurve& curve);
  void DoSetDelay(float seconds);
  void DoSetUpdate(bool ignoreTimeScale);
  void DoSetLoops(int loops, LoopType type);
  void DoSetRelative(bool relative);
  void DoSetLink(const Lifetime& owner);
  void DoOnStart(std::function<void()> callback);
  void DoOnUpdate(std::function<void()> callback);
  void DoOnComplete(std::function<void()> callback);
  void DoPlay();
  void DoPause();

  std::shared_ptr<tween_detail::Core> _core;

  friend class Sequence;
  friend class Tween;
  friend class TweenManager;
};

// The settings every tween and sequence has, returning the handle's own type
// so that calls chain.
template <class Self>
class TweenSettings : public TweenHandle {
 public:
  // Named ease (tweens default to OutQuad, sequences to Linear) or an
  // authored curve evaluated over 0..1.
  Self& SetEase(Ease ease) { DoSetEase(ease); return Me(); }
  Self& SetEase(const AnimationCurve& curve) { DoSetEase(curve); return Me(); }
  // Seconds to wait before starting; set before the tween starts.
  Self& SetDelay(float seconds) { DoSetDelay(seconds); return Me(); }
  // true: advance by unscaled (real) time, ignoring the time scale.
  Self& SetUpdate(bool ignoreTimeScale) { DoSetUpdate(ignoreTimeScale); return Me(); }
  // Plays `loops` times (-1 = endless). Restart jumps back to the start,
  // Yoyo plays back and forth. Not for a nested tween once added.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart) { DoSetLoops(loops, type); return Me(); }
  // The end value is an offset from the start value (rotations: literal angles).
  Self& SetRelative(bool relative = true) { DoSetRelative(relative); return Me(); }
  // The tween dies quietly once `owner` (say the component whose callbacks
  // it runs) is destroyed or marked for destruction.
  Self& SetLink(const Lifetime& owner) { DoSetLink(owner); return Me(); }
  Self& OnStart(std::function<void()> callback) { DoOnStart(std::move(callback)); return Me(); }
  Self& OnUpdate(std::function<void()> callback) { DoOnUpdate(std::move(callback)); return Me(); }
  Self& OnComplete(std::function<void()> callback) { DoOnComplete(std::move(callback)); return Me(); }
  Self& Play() { DoPlay(); return Me(); }
  Self& Pause() { DoPause(); return Me(); }

 protected:
  TweenSettings() = default;
  explicit TweenSettings(std::shared_ptr<tween_detail::Core> core) : TweenHandle(std::move(core)) {}

 private:
  Self& Me() { return static_cast<Self&>(*this); }
};

class Tween : public TweenSettings<Tween> {
 public:
  Tween() = default;
  // Any handle, a sequence's included, can be held as a Tween.
  Tween(const TweenHandle& other) : TweenSettings(other._core) {}  // NOLINT: implicit on purpose

 private:
  explicit Tween(std::shared_ptr<tween_detail::Core> core) : TweenSettings(std::move(core)) {}
  friend class TweenManager;
};

// Tweens and callbacks on one timeline. Build it at once (it starts playing
// in the next frame unless paused) or paused and then Play() it; once it has
// played, or has been nested in another sequence, it can no longer change.
class Sequence : public TweenSettings<Sequence> {
 public:
  Sequence() = default;

  // At the end of the timeline.
  Sequence& Append(const TweenHandle& tween);
  // Starting together with the item placed last (Append, Insert, Join,
  // AppendInterval, a callback).
  Sequence& Join(const TweenHandle& tween);
  // At `atTime` seconds; the timeline grows to hold it.
  Sequence& Insert(float atTime, const TweenHandle& tween);
  // At the start, moving everything else later by its length.
  Sequence& Prepend(const TweenHandle& tween);
  Sequence& AppendInterval(float seconds);
  // Moves everything later by `seconds`.
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float atTime, std::function<void()> callback);

 private:
  explicit Sequence(std::shared_ptr<tween_detail::SequenceCore> core) : TweenSettings(std::move(core)) {}
  tween_detail::SequenceCore* Timeline() const;
  friend class TweenManager;
};

class TweenManager {
 public:
  static constexpr std::uint32_t kDefaultSeed = 0x5EED7A11u;

  // With `clock` (the engine's frame time, which must outlive the manager) a
  // tween made at any point of a frame first moves in the next frame, as
  // timed tasks do. Without it the manager only knows its own Updates: a
  // tween made by a callback during Update waits for the next one, a tween
  // made before Update moves in it.
  explicit TweenManager(const FrameTime* clock = nullptr, std::uint32_t seed = kDefaultSeed);
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Advances every playing top-level tween by one frame.
  void Update(const FrameTime& time);

  // ---- transforms ----
  Tween Move(Transform& transform, const glm::vec3& worldPosition, float duration);
  Tween LocalMove(Transform& transform, const glm::vec3& localPosition, float duration);
  // Local Euler angles (degrees).
  Tween LocalRotate(Transform& transform, const glm::vec3& eulerDegrees, float duration,
                    RotateMode mode = RotateMode::Fast);
  // World Euler angles (degrees).
  Tween Rotate(Transform& transform, const glm::vec3& eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
  // World / local rotation, the shortest way.
  Tween RotateQuaternion(Transform& transform, const glm::quat& worldRotation, float duration);
  Tween LocalRotateQuaternion(Transform& transform, const glm::quat& localRotation, float duration);
  Tween Scale(Transform& transform, const glm::vec3& localScale, float duration);
  Tween Scale(Transform& transform, float uniformScale, float duration);

  // Shakes the local position through offsets from where it is when the
  // shake starts, and ends exactly there. vibrato × duration offsets
  // (at least one), each turned from the opposite of the last by up to
  // `randomness` degrees (0: back and forth on one line, 180: anywhere);
  // each component stays within `strength`, shrinking towards the end with
  // `fadeOut`; `snapping` rounds the position to whole units. The directions
  // come from the manager's seeded random generator.
  Tween ShakePosition(Transform& transform, float duration, float strength, int vibrato = 10, float randomness = 90.0f,
                      bool snapping = false, bool fadeOut = true);
  Tween ShakePosition(Transform& transform, float duration, const glm::vec3& strength, int vibrato = 10,
                      float randomness = 90.0f, bool snapping = false, bool fadeOut = true);

  // ---- interface ----
  Tween Color(Image& image, const glm::vec4& color, float duration);
  Tween Fade(Image& image, float alpha, float duration);
  Tween Color(Text& text, const glm::vec4& color, float duration);
  Tween Fade(Text& text, float alpha, float duration);
  Tween Fade(CanvasGroup& group, float alpha, float duration);

  // ---- anything else: float, glm vectors ----
  // The getter is read when the tween starts. Use SetLink() when the
  // functions reach into an object that may go away.
  template <tween_detail::Tweenable T>
  Tween To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(const T&)>> setter,
           const T& end, float duration) {
    using Access = tween_detail::FunctionAccess<T>;
    return Add(std::make_shared<tween_detail::ValueCore<T, Access>>(Access{std::move(getter), std::move(setter)}, end),
               duration);
  }

  // ---- sequences and calls ----
  Sequence CreateSequence();
  // Calls `callback` once `seconds` have passed, counted in real time unless
  // `ignoreTimeScale` is false. Kill() cancels it; Complete() calls it now.
  Tween DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale = true);

  // ---- control ----
  // Kills (or completes) every top-level tween; tweens made by the
  // completion callbacks live on.
  void KillAll(bool complete = false);
  // Kills (or completes) the tweens that change `target` (a transform's
  // tweens target its GameObject); returns how many.
  int KillTweensOf(const Lifetime& target, bool complete = false);
  bool IsTweening(const Lifetime& target) const;
  // Active top-level tweens and sequences (nested ones are part of theirs).
  std::size_t ActiveCount() const;
  // Whether any tween or sequence is still held (playing, paused or
  // waiting to be dropped by the next Update).
  bool HasTweens() const { return !_active.empty(); }
  // Restarts the random generator shakes draw from.
  void SetSeed(std::uint32_t seed);

 private:
  Tween Add(std::shared_ptr<tween_detail::Core> core, float duration);
  void Track(const std::shared_ptr<tween_detail::Core>& core);
  float Random01();
  glm::vec3 RandomDirection(const glm::bvec3& axes);
  std::vector<glm::vec3> ShakeOffsets(float duration, const glm::vec3& strength, int vibrato, float randomness,
                                      bool fadeOut);

  std::vector<std::shared_ptr<tween_detail::Core>> _active;  // top-level tweens, in the order made
  const FrameTime* _clock;
  std::int64_t _updates = 0;  // Updates run so far: the frame count when there is no clock
  std::mt19937 _random;
};

}  // namespace kestrova::platform
