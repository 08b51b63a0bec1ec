/*
 * Creates tweens and advances them frame by frame until they end or are killed. A TweenManager
 * factory call builds a core around a target and an end value, Add cleans up the duration and
 * lists the core, and the caller gets a handle sharing it. Update then hands each due core its new
 * time, and the core's Begin, Evaluate and Finish read the start value and write the target.
 * Settings made through a handle go straight into the shared core, so those read at the start,
 * such as the delay, must be set before then. A tween placed in a sequence drops out of the
 * manager's list and is driven by that sequence.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/transform.h"
#include "platform/ui.h"

namespace kestrova::platform {

using tween_detail::Core;
using tween_detail::MakeCallback;
using tween_detail::SequenceCore;
using tween_detail::ValueCore;

// ---- handles ----

bool TweenHandle::IsActive() const { return _core && _core->IsActive(); }
bool TweenHandle::IsPlaying() const { return _core && _core->IsPlaying(); }

float TweenHandle::Elapsed(bool includeLoops) const {
  if (!_core) return 0.0f;
  // The core's time includes the delay. With time 0.3 and delay 0.5 the difference is -0.2, so the
  // clamp makes a tween that is still waiting answer 0.
  return static_cast<float>(includeLoops ? std::max(0.0, _core->time - _core->delay) : _core->LoopTime());
}

float TweenHandle::Duration(bool includeLoops) const {
  if (!_core) return 0.0f;
  return static_cast<float>(includeLoops ? _core->LoopedLength() : _core->Length());
}

float TweenHandle::Delay() const { return _core ? _core->delay : 0.0f; }
int TweenHandle::Loops() const { return _core ? _core->loops : 0; }
int TweenHandle::CompletedLoops() const { return _core ? _core->CompletedLoops() : 0; }
bool TweenHandle::IsNested() const { return _core && _core->nested; }

void TweenHandle::Kill(bool complete) {
  const auto core = _core;  // a callback may reassign this handle
  if (!core || !core->IsActive()) return;
  if (core->nested) {
    KLOG_WARN("tween", "Kill: a tween inside a sequence is controlled by its sequence");
    return;
  }
  if (complete) {
    core->CompleteNow();
  } else {
    core->Kill();
  }
}

void TweenHandle::Complete() { Kill(true); }

void TweenHandle::DoSetEase(Ease ease) {
  if (!_core) return;
  _core->ease = ease;
  // Drops a curve set earlier, so that the last SetEase call decides between a named ease and a
  // curve.
  _core->curve.reset();
}

void TweenHandle::DoSetEase(const AnimationCurve& curve) {
  // The tween holds its own copy, so the caller's curve need not outlive the call.
  if (_core) _core->curve = std::make_shared<const AnimationCurve>(curve);
}

void TweenHandle::DoSetDelay(float seconds) {
  if (!_core) return;
  // Elapsed counts from the delay, so moving the delay of a running tween would shift the time it
  // has already played.
  if (_core->nested || _core->started) {
    KLOG_WARN("tween", "SetDelay: the delay of a started or nested tween cannot change");
    return;
  }
  // Negative, NaN and infinite delays become 0, so a bad value cannot keep the tween waiting
  // forever.
  _core->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

void TweenHandle::DoSetUpdate(bool ignoreTimeScale) {
  if (_core) _core->ignoreTimeScale = ignoreTimeScale;
}

void TweenHandle::DoSetLoops(int loops, LoopType type) {
  if (!_core) return;
  if (_core->nested) {
    KLOG_WARN("tween", "SetLoops: the loops of a nested tween cannot change");
    return;
  }
  // Any negative count means endless and is stored as -1, and 0 is raised to one loop: -5 gives
  // -1, 0 gives 1, 3 stays 3.
  _core->loops = loops < 0 ? -1 : std::max(loops, 1);
  _core->loopType = type;
}

void TweenHandle::DoSetRelative(bool relative) {
  // The rotation cores look at this flag in Begin and not afterwards, so for them a change after
  // the start has no effect.
  if (_core) _core->relative = relative;
}

namespace {
// Objects and components are marked for destruction before they go: a linked
// tween stops at the mark.
bool Dying(const Lifetime& owner) {
  if (const auto* object = dynamic_cast<const GameObject*>(&owner)) return object->IsDestroying();
  if (const auto* component = dynamic_cast<const Component*>(&owner)) return component->IsDestroying();
  // Any other kind of owner has no destruction mark to ask for, so its link ends through the life
  // watch alone.
  return false;
}
}  // namespace

void TweenHandle::DoSetLink(const Lifetime& owner) {
  if (!_core) return;
  _core->link = owner.LifeWatch();
  // A bare pointer that does not keep the owner alive. There is one link per tween: a second call
  // replaces the first owner.
  _core->linkOwner = &owner;
  _core->linkDying = &Dying;
  _core->linked = true;
}

void TweenHandle::DoOnStart(std::function<void()> callback) {
  // There is one slot per event, so a second OnStart replaces the first callback. The same goes
  // for OnUpdate and OnComplete.
  if (_core) _core->onStart = MakeCallback(std::move(callback));
}

void TweenHandle::DoOnUpdate(std::function<void()> callback) {
  if (_core) _core->onUpdate = MakeCallback(std::move(callback));
}

void TweenHandle::DoOnComplete(std::function<void()> callback) {
  if (_core) _core->onComplete = MakeCallback(std::move(callback));
}

void TweenHandle::DoPlay() {
  if (_core && !_core->nested) _core->paused = false;
}

void TweenHandle::DoPause() {
  if (_core && !_core->nested) _core->paused = true;
}

// ---- sequences ----

SequenceCore* Sequence::Timeline() const { return static_cast<SequenceCore*>(_core.get()); }

// The cast in Timeline relies on Sequence's constructor taking a SequenceCore. On an empty handle
// this and the other building calls do nothing, yet still return the sequence so that a chain goes
// on.
Sequence& Sequence::Append(const TweenHandle& tween) {
  if (auto* t = Timeline()) t->Append(tween._core);
  return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
  if (auto* t = Timeline()) t->Join(tween._core);
  return *this;
}

Sequence& Sequence::Insert(float atTime, const TweenHandle& tween) {
  if (auto* t = Timeline()) t->Insert(atTime, tween._core, "Insert");
  return *this;
}

Sequence& Sequence::Prepend(const TweenHandle& tween) {
  if (auto* t = Timeline()) t->Prepend(tween._core);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* t = Timeline()) t->AppendInterval(seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* t = Timeline()) t->PrependInterval(seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (auto* t = Timeline()) t->AppendCallback(MakeCallback(std::move(callback)));
  return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> callback) {
  if (auto* t = Timeline()) t->InsertCallback(atTime, MakeCallback(std::move(callback)));
  return *this;
}

// ---- what the tweens write to ----

namespace {

template <class Owner>
bool Living(const Owner* owner) {
  // An object marked for destruction counts as dead although its pointer is still good, so a tween
  // stops before its target goes.
  return owner != nullptr && !owner->IsDestroying();
}

// A property of a scene object or component, read and written through two
// plain functions: nothing is allocated per tween beyond the tween itself.
template <class Owner, class T, T (*Read)(Owner&), void (*Write)(Owner&, const T&)>
struct PropertyAccess {
  Weak<Owner> target;

  bool Alive() const { return Living(target.Get()); }
  T Get() const {
    // The target can vanish between two calls, so each access asks for the pointer again. Without
    // a target a read gives T{} and a write is dropped.
    Owner* owner = target.Get();
    return owner ? Read(*owner) : T{};
  }
  void Set(const T& value) const {
    if (Owner* owner = target.Get()) Write(*owner, value);
  }
  // For transform properties this is the GameObject, for interface properties the component
  // itself. KillTweensOf and IsTweening compare by this address, so pass the Image, not its
  // object, to find a fade.
  const Lifetime* Target() const { return target.Get(); }
};

glm::vec3 ReadPosition(GameObject& o) { return o.GetTransform().Position(); }
// Each write converts the world point through the parent's pose of that moment, so the object
// keeps to its world path while the parent moves.
void WritePosition(GameObject& o, const glm::vec3& v) { o.GetTransform().SetPosition(v); }
glm::vec3 ReadLocalPosition(GameObject& o) { return o.GetTransform().LocalPosition(); }
void WriteLocalPosition(GameObject& o, const glm::vec3& v) { o.GetTransform().SetLocalPosition(v); }
glm::vec3 ReadLocalScale(GameObject& o) { return o.GetTransform().LocalScale(); }
void WriteLocalScale(GameObject& o, const glm::vec3& v) { o.GetTransform().SetLocalScale(v); }
glm::vec4 ReadImageColor(Image& i) { return i.color; }
void WriteImageColor(Image& i, const glm::vec4& v) { i.color = v; }
float ReadImageAlpha(Image& i) { return i.color.a; }
// Leaves the colour channels alone. A Color tween on the same image writes alpha too; if both are
// top-level and move in the same frame, the one made later wins because it is updated later.
void WriteImageAlpha(Image& i, const float& v) { i.color.a = v; }
glm::vec4 ReadTextColor(Text& t) { return t.color; }
void WriteTextColor(Text& t, const glm::vec4& v) { t.color = v; }
float ReadTextAlpha(Text& t) { return t.color.a; }
void WriteTextAlpha(Text& t, const float& v) { t.color.a = v; }
float ReadGroupAlpha(CanvasGroup& g) { return g.alpha; }
void WriteGroupAlpha(CanvasGroup& g, const float& v) { g.alpha = v; }

using PositionAccess = PropertyAccess<GameObject, glm::vec3, &ReadPosition, &WritePosition>;
using LocalPositionAccess = PropertyAccess<GameObject, glm::vec3, &ReadLocalPosition, &WriteLocalPosition>;
using LocalScaleAccess = PropertyAccess<GameObject, glm::vec3, &ReadLocalScale, &WriteLocalScale>;
using ImageColorAccess = PropertyAccess<Image, glm::vec4, &ReadImageColor, &WriteImageColor>;
using ImageAlphaAccess = PropertyAccess<Image, float, &ReadImageAlpha, &WriteImageAlpha>;
using TextColorAccess = PropertyAccess<Text, glm::vec4, &ReadTextColor, &WriteTextColor>;
using TextAlphaAccess = PropertyAccess<Text, float, &ReadTextAlpha, &WriteTextAlpha>;
using GroupAlphaAccess = PropertyAccess<CanvasGroup, float, &ReadGroupAlpha, &WriteGroupAlpha>;

// Base of the tweens that write a transform.
class TransformCore : public Core {
 public:
  // Transform has no lifetime tracking of its own, so the tween watches the owning object and
  // fetches the transform anew on each use.
  explicit TransformCore(Transform& transform) : _object(&transform.Owner()) {}
  bool TargetAlive() const override { return Living(_object.Get()); }
  const Lifetime* Target() const override { return _object.Get(); }

 protected:
  Transform* Get() const {
    GameObject* object = _object.Get();
    return object ? &object->GetTransform() : nullptr;
  }

 private:
  Weak<GameObject> _object;
};

// Euler angles, local or world, either the short way round per axis or
// literally.
class EulerCore final : public TransformCore {
 public:
  EulerCore(Transform& transform, const glm::vec3& end, bool world, bool shortest)
      : TransformCore(transform), _end(end), _world(world), _shortest(shortest) {}

 protected:
  void Begin() override {
    const Transform* t = Get();
    if (!t) return;
    _start = _world ? t->EulerAngles() : t->LocalEulerAngles();
    // Turns the offset into an absolute end, so Begin must run once per tween: a second run would
    // add the start again.
    if (relative) _end = _start + _end;
    _change = _end - _start;
    if (_shortest && !relative) {
      // Takes whole turns out of the change. From 350 to 10 the change is -340, which rounds to -1
      // turn and becomes +20. An exact half turn comes out with the other sign, 180 as -180.
      // Relative tweens skip this because their angles are meant literally.
      for (int i = 0; i < 3; ++i) _change[i] -= 360.0f * std::round(_change[i] / 360.0f);
    }
  }
  void Evaluate(float u) override { Write(_start + _change * Eased(u)); }
  // Writes the end angle as given rather than start plus change: going from 350 to 10 the last
  // steps near 370, and this leaves 10.
  void Finish(bool atEnd) override { Write(atEnd ? _end : _start); }

 private:
  void Write(const glm::vec3& angles) {
    Transform* t = Get();
    if (!t) return;
    if (_world) {
      // The world path goes through a quaternion and back, so the stored local angles end up
      // wrapped into 0 to 360. The local path below stores the numbers as they are, so a turn to
      // 720 leaves 720 behind.
      t->SetRotation(EulerToQuat(angles));
    } else {
      t->SetLocalEulerAngles(angles);
    }
  }

  glm::vec3 _start{0.0f};
  glm::vec3 _end;
  glm::vec3 _change{0.0f};
  bool _world;
  bool _shortest;
};

// Rotations as quaternions: towards a rotation the shortest way, or turning
// by Euler angles about the object's own or the world axes.
class QuaternionCore final : public TransformCore {
 public:
  enum class Kind { ToLocal, ToWorld, AddLocalAxes, AddWorldAxes };

  QuaternionCore(Transform& transform, Kind kind, const glm::quat& end, const glm::vec3& turn)
      : TransformCore(transform), _kind(kind), _end(end), _turn(turn) {}

 protected:
  void Begin() override {
    const Transform* t = Get();
    if (!t) return;
    // The start must be read in the same space Write uses, otherwise the object would jump on the
    // first step.
    const bool world = _kind == Kind::ToWorld || _kind == Kind::AddWorldAxes;
    _start = world ? t->Rotation() : t->LocalRotation();
    // Multiplying on the right applies the given rotation about the object's own axes as they
    // stand at the start.
    if (relative && (_kind == Kind::ToLocal || _kind == Kind::ToWorld)) _end = _start * _end;
    // At does not read _end for these two kinds, so it can be used here to work it out. The
    // relative flag changes nothing for them, as they add to the start anyway.
    if (_kind == Kind::AddLocalAxes || _kind == Kind::AddWorldAxes) _end = At(1.0f);
  }
  void Evaluate(float u) override { Write(At(Eased(u))); }
  void Finish(bool atEnd) override { Write(atEnd ? _end : _start); }

 private:
  glm::quat At(float p) const {
    switch (_kind) {
      case Kind::ToLocal:
      case Kind::ToWorld:
        return glm::slerp(_start, _end, p);
      case Kind::AddLocalAxes:
        // The angles are scaled before they become a quaternion, which keeps full turns: 720
        // degrees at p = 0.25 gives 180. A slerp would find start and end alike and not move.
        // Multiplying on the right turns about the object's own axes, on the left about the
        // world's.
        return _start * EulerToQuat(_turn * p);
      case Kind::AddWorldAxes:
        return EulerToQuat(_turn * p) * _start;
    }
    return _end;
  }
  void Write(const glm::quat& q) {
    Transform* t = Get();
    if (!t) return;
    if (_kind == Kind::ToWorld || _kind == Kind::AddWorldAxes) {
      t->SetRotation(q);
    } else {
      t->SetLocalRotation(q);
    }
  }

  Kind _kind;
  glm::quat _start{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat _end;
  glm::vec3 _turn;
};

// A position shake: from the origin through each offset and back, one equal
// segment per step, the ease applied within each segment.
class ShakeCore final : public TransformCore {
 public:
  ShakeCore(Transform& transform, std::vector<glm::vec3> offsets, bool snapping)
      : TransformCore(transform), _offsets(std::move(offsets)), _snapping(snapping) {}

 protected:
  void Begin() override {
    // Read at the start, not when the tween is made, so a shake placed after a move in a sequence
    // begins where the move left the object.
    if (const Transform* t = Get()) _origin = t->LocalPosition();
  }
  void Evaluate(float u) override {
    const std::size_t segments = _offsets.size() + 1;
    // With 4 offsets there are 5 segments: u = 0.5 gives x = 2.5, so segment 2 is half done,
    // between the second and third offset.
    const float x = u * static_cast<float>(segments);
    // At u = 1, x equals the segment count. The clamp keeps the last segment, with within = 1,
    // instead of reading past the offsets.
    const std::size_t segment = std::min(static_cast<std::size_t>(x), segments - 1);
    const float within = x - static_cast<float>(segment);
    const glm::vec3 from = segment == 0 ? glm::vec3(0.0f) : _offsets[segment - 1];
    const glm::vec3 to = segment == _offsets.size() ? glm::vec3(0.0f) : _offsets[segment];
    glm::vec3 p = _origin + from + (to - from) * Eased(within);
    if (_snapping) p = glm::round(p);
    Write(p);
  }
  // A shake starts and ends at the origin, so the direction of the last loop does not matter. The
  // origin is written unrounded even with snapping, which returns the object exactly.
  void Finish(bool) override { Write(_origin); }

 private:
  void Write(const glm::vec3& p) {
    if (Transform* t = Get()) t->SetLocalPosition(p);
  }

  std::vector<glm::vec3> _offsets;
  glm::vec3 _origin{0.0f};
  bool _snapping;
};

// A delayed call: nothing to show, one call at the end.
class CallCore final : public Core {
 public:
  explicit CallCore(std::function<void()> callback) : _callback(MakeCallback(std::move(callback))) {}

 protected:
  void Ended() override { Fire(_callback); }

 private:
  tween_detail::Callback _callback;
};

// NaN and infinity become 0, so a bad duration gives a tween that ends rather than one that never
// does.
float Sanitized(float seconds) { return std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f; }

}  // namespace

// ---- the manager ----

TweenManager::TweenManager(const FrameTime* clock, std::uint32_t seed) : _clock(clock), _random(seed) {}

TweenManager::~TweenManager() = default;

void TweenManager::SetSeed(std::uint32_t seed) { _random.seed(seed); }

void TweenManager::Track(const std::shared_ptr<Core>& core) {
  // Update skips a core while this stamp is not below the current frame. Without a clock, a tween
  // made after 4 updates is stamped 4 and moves in update 5; one made by a callback during update
  // 5 is stamped 5 and waits for update 6.
  core->madeInFrame = _clock ? _clock->frameCount : _updates;
  _active.push_back(core);
}

Tween TweenManager::Add(std::shared_ptr<Core> core, float duration) {
  core->duration = Sanitized(duration);
  Track(core);
  return Tween(std::move(core));
}

void TweenManager::Update(const FrameTime& time) {
  // With a clock the frame number comes from the argument, so the time passed in must carry the
  // same frame count as the clock that Track reads.
  const std::int64_t frame = _clock ? time.frameCount : ++_updates;
  // Tweens made by callbacks are appended behind the ones walked here and
  // belong to this frame, so they wait. Kills only set flags; the dead are
  // swept afterwards.
  const std::size_t count = _active.size();
  // Walks by index because a callback may append and make the vector reallocate. Entries are
  // removed nowhere but in the sweep below, so a callback must not call Update itself: the inner
  // sweep would shift or free cores this loop still uses.
  for (std::size_t i = 0; i < count; ++i) {
    Core& core = *_active[i];  // stays put even if the list grows meanwhile
    if (core.nested || core.paused || core.madeInFrame >= frame || !core.IsActive()) continue;
    const float dt = core.ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime;
    // The sum is kept in double so that small frame steps are not lost on a tween that runs for a
    // long time.
    core.Goto(core.time + static_cast<double>(dt), true);
  }
  // Paused tweens stay listed. A finished core that a handle still refers to lives on, so the
  // handle can go on answering queries.
  std::erase_if(_active, [](const std::shared_ptr<Core>& c) { return c->nested || !c->IsActive(); });
}

Tween TweenManager::Move(Transform& transform, const glm::vec3& worldPosition, float duration) {
  return Add(std::make_shared<ValueCore<glm::vec3, PositionAccess>>(PositionAccess{&transform.Owner()}, worldPosition),
             duration);
}

Tween TweenManager::LocalMove(Transform& transform, const glm::vec3& localPosition, float duration) {
  return Add(std::make_shared<ValueCore<glm::vec3, LocalPositionAccess>>(LocalPositionAccess{&transform.Owner()},
                                                                          localPosition),
             duration);
}

Tween TweenManager::LocalRotate(Transform& transform, const glm::vec3& eulerDegrees, float duration, RotateMode mode) {
  using Kind = QuaternionCore::Kind;
  switch (mode) {
    case RotateMode::LocalAxisAdd:
      // The end rotation passed here is not read: Begin works it out from the start and the
      // angles.
      return Add(std::make_shared<QuaternionCore>(transform, Kind::AddLocalAxes, glm::quat(), eulerDegrees), duration);
    case RotateMode::WorldAxisAdd:
      return Add(std::make_shared<QuaternionCore>(transform, Kind::AddWorldAxes, glm::quat(), eulerDegrees), duration);
    case RotateMode::FastBeyond360:
      return Add(std::make_shared<EulerCore>(transform, eulerDegrees, false, false), duration);
    case RotateMode::Fast:
      // Fast is handled after the switch, which gives the function a return on every path.
      break;
  }
  return Add(std::make_shared<EulerCore>(transform, eulerDegrees, false, true), duration);
}

Tween TweenManager::Rotate(Transform& transform, const glm::vec3& eulerDegrees, float duration, RotateMode mode) {
  switch (mode) {
    case RotateMode::LocalAxisAdd:
    case RotateMode::WorldAxisAdd:
      return LocalRotate(transform, eulerDegrees, duration, mode);  // turning by angles: the axes decide, not the frame
    case RotateMode::FastBeyond360:
      return Add(std::make_shared<EulerCore>(transform, eulerDegrees, true, false), duration);
    case RotateMode::Fast:
      break;
  }
  return Add(std::make_shared<EulerCore>(transform, eulerDegrees, true, true), duration);
}

Tween TweenManager::RotateQuaternion(Transform& transform, const glm::quat& worldRotation, float duration) {
  // Slerp expects unit quaternions, so a caller's unnormalised rotation is brought to length 1
  // first.
  return Add(std::make_shared<QuaternionCore>(transform, QuaternionCore::Kind::ToWorld, glm::normalize(worldRotation),
                                              glm::vec3(0.0f)),
             duration);
}

Tween TweenManager::LocalRotateQuaternion(Transform& transform, const glm::quat& localRotation, float duration) {
  return Add(std::make_shared<QuaternionCore>(transform, QuaternionCore::Kind::ToLocal, glm::normalize(localRotation),
                                              glm::vec3(0.0f)),
             duration);
}

Tween TweenManager::Scale(Transform& transform, const glm::vec3& localScale, float duration) {
  return Add(std::make_shared<ValueCore<glm::vec3, LocalScaleAccess>>(LocalScaleAccess{&transform.Owner()}, localScale),
             duration);
}

Tween TweenManager::Scale(Transform& transform, float uniformScale, float duration) {
  return Scale(transform, glm::vec3(uniformScale), duration);
}

Tween TweenManager::Color(Image& image, const glm::vec4& color, float duration) {
  return Add(std::make_shared<ValueCore<glm::vec4, ImageColorAccess>>(ImageColorAccess{&image}, color), duration);
}

Tween TweenManager::Fade(Image& image, float alpha, float duration) {
  return Add(std::make_shared<ValueCore<float, ImageAlphaAccess>>(ImageAlphaAccess{&image}, alpha), duration);
}

Tween TweenManager::Color(Text& text, const glm::vec4& color, float duration) {
  return Add(std::make_shared<ValueCore<glm::vec4, TextColorAccess>>(TextColorAccess{&text}, color), duration);
}

Tween TweenManager::Fade(Text& text, float alpha, float duration) {
  return Add(std::make_shared<ValueCore<float, TextAlphaAccess>>(TextAlphaAccess{&text}, alpha), duration);
}

Tween TweenManager::Fade(CanvasGroup& group, float alpha, float duration) {
  return Add(std::make_shared<ValueCore<float, GroupAlphaAccess>>(GroupAlphaAccess{&group}, alpha), duration);
}

// ---- shakes ----

float TweenManager::Random01() {
  // 24 random bits: the same numbers for a seed on every platform, which
  // the standard distributions do not promise.
  return static_cast<float>(_random() >> 8) * (1.0f / 16777216.0f);
}

// Returns a unit vector within the allowed axes, or zero when there are none. It draws one random
// number for one or two axes and two for three, so the axes used also affect what later shakes get
// from the same seed.
glm::vec3 TweenManager::RandomDirection(const glm::bvec3& axes) {
  int free[3] = {0, 0, 0};
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    // Collects the indices of the allowed axes: x and z allowed gives free = {0, 2} and n = 2, so
    // the direction lies on a circle in the x-z plane.
    if (axes[i]) free[n++] = i;
  }
  glm::vec3 d(0.0f);
  constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
  if (n == 1) {
    d[free[0]] = Random01() < 0.5f ? -1.0f : 1.0f;
  } else if (n == 2) {
    const float a = Random01() * kTau;
    d[free[0]] = std::cos(a);
    d[free[1]] = std::sin(a);
  } else if (n == 3) {
    // An even height plus an even angle spreads directions evenly over the sphere. For z = 0.6 the
    // circle at that height has radius 0.8. The two draws are separate statements, which fixes
    // their order and so the result for a seed.
    const float z = Random01() * 2.0f - 1.0f;
    const float a = Random01() * kTau;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    d = glm::vec3(r * std::cos(a), r * std::sin(a), z);
  }
  return d;
}

std::vector<glm::vec3> TweenManager::ShakeOffsets(float duration, const glm::vec3& strength, int vibrato,
                                                  float randomness, bool fadeOut) {
  constexpr long kMaxSegments = 10000;
  // Vibrato 10 over 0.5 seconds gives 5 segments and therefore 4 offsets. The lower bound of 2
  // guarantees one offset even for a zero duration, and the upper bound limits the vector to 9999.
  const long segments =
      std::clamp(std::lround(static_cast<double>(std::max(vibrato, 0)) * duration), 2L, kMaxSegments);
  const glm::bvec3 axes(strength.x != 0.0f, strength.y != 0.0f, strength.z != 0.0f);
  const int axisCount = static_cast<int>(axes.x) + static_cast<int>(axes.y) + static_cast<int>(axes.z);
  const float maxTurn = glm::radians(std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 0.0f);

  std::vector<glm::vec3> offsets;
  offsets.reserve(static_cast<std::size_t>(segments - 1));
  glm::vec3 direction = RandomDirection(axes);
  for (long i = 1; i < segments; ++i) {
    if (i > 1) {
      // Back the other way, turned by up to `randomness` within the shaken axes.
      direction = -direction;
      // Drawn even when a single axis is shaken and the turn goes unused. There the shake just
      // alternates between the two sides.
      const float turn = (Random01() * 2.0f - 1.0f) * maxTurn;
      if (axisCount == 2) {
        // Finds the two shaken axes: strength (1, 0, 1) gives a = 0 and b = 2. Both searches end
        // because exactly two flags are set.
        int a = 0;
        while (!axes[a]) ++a;
        int b = a + 1;
        while (!axes[b]) ++b;
        // Both components are copied first, since the first assignment below overwrites a value
        // the second one needs.
        const float x = direction[a];
        const float y = direction[b];
        direction[a] = x * std::cos(turn) - y * std::sin(turn);
        direction[b] = x * std::sin(turn) + y * std::cos(turn);
      } else if (axisCount == 3) {
        glm::vec3 axis(0.0f);
        for (int attempt = 0; attempt < 4 && glm::length(axis) < 1e-3f; ++attempt) {
          // The cross product gives a rotation axis at right angles to the direction. It shrinks
          // to nothing when the random vector is nearly parallel, hence the retries; if they all
          // fail, the step is a plain reversal.
          axis = glm::cross(direction, RandomDirection(axes));
        }
        if (glm::length(axis) >= 1e-3f) {
          axis = glm::normalize(axis);
          // Rodrigues' rotation formula. Its third term, along the axis, is zero here because the
          // axis is perpendicular to the direction.
          direction = direction * std::cos(turn) + glm::cross(axis, direction) * std::sin(turn);
          // Keeps rounding errors from building up, as each direction is derived from the one
          // before.
          direction = glm::normalize(direction);
        }
      }
    }
    // Falls in even steps from full strength: 5 segments give 1, 0.75, 0.5 and 0.25. The divisor
    // is at least 1 because there are two segments or more.
    const float fade = fadeOut ? static_cast<float>(segments - i) / static_cast<float>(segments - 1) : 1.0f;
    offsets.push_back(direction * strength * fade);
  }
  return offsets;
}

Tween TweenManager::ShakePosition(Transform& transform, float duration, float strength, int vibrato, float randomness,
                                  bool snapping, bool fadeOut) {
  // A single strength shakes all three axes. Use the vector form with a zero component to keep an
  // axis still.
  return ShakePosition(transform, duration, glm::vec3(strength), vibrato, randomness, snapping, fadeOut);
}

Tween TweenManager::ShakePosition(Transform& transform, float duration, const glm::vec3& strength, int vibrato,
                                  float randomness, bool snapping, bool fadeOut) {
  // Cleaned here as well as in Add, because the number of offsets is computed from it first.
  const float seconds = Sanitized(duration);
  // The sign of the strength carries no meaning, as directions go both ways. Offsets are drawn
  // when the tween is made, so the order of creation, not of starting, decides which random
  // numbers a shake gets.
  auto offsets = ShakeOffsets(seconds, glm::abs(strength), vibrato, randomness, fadeOut);
  return Add(std::make_shared<ShakeCore>(transform, std::move(offsets), snapping), seconds);
}

// ---- sequences and calls ----

Sequence TweenManager::CreateSequence() {
  auto core = std::make_shared<SequenceCore>();
  // Goes past Add because no duration is given: a sequence's length follows from what is placed on
  // it.
  Track(core);
  return Sequence(std::move(core));
}

Tween TweenManager::DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale) {
  // The wait is the tween's duration, not its delay, so Delay() answers 0, and a SetDelay on the
  // result adds to the wait.
  Tween call = Add(std::make_shared<CallCore>(std::move(callback)), seconds);
  call.SetUpdate(ignoreTimeScale);
  return call;
}

// ---- control ----

void TweenManager::KillAll(bool complete) {
  // Fixed before the walk, so tweens that completion callbacks append are left alone.
  const std::size_t count = _active.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::shared_ptr<Core> core = _active[i];  // the list may grow under a completion callback
    if (core->nested) continue;
    if (complete) {
      core->CompleteNow();
    } else {
      core->Kill();
    }
  }
}

int TweenManager::KillTweensOf(const Lifetime& target, bool complete) {
  int killed = 0;
  const std::size_t count = _active.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::shared_ptr<Core> core = _active[i];
    // Checked again at each step because a completion callback may already have ended a later
    // tween; such a tween is not counted. Tweens inside a sequence are not matched even if they
    // change the target.
    if (core->nested || !core->IsActive() || core->Target() != &target) continue;
    ++killed;
    if (complete) {
      core->CompleteNow();
    } else {
      core->Kill();
    }
  }
  return killed;
}

bool TweenManager::IsTweening(const Lifetime& target) const {
  return std::any_of(_active.begin(), _active.end(), [&](const std::shared_ptr<Core>& core) {
    // A paused tween, or one still in its delay, counts as tweening.
    return !core->nested && core->IsActive() && core->Target() == &target;
  });
}

std::size_t TweenManager::ActiveCount() const {
  // Counted rather than taken from the list's size, because ended and newly nested tweens stay
  // listed until the next sweep.
  return static_cast<std::size_t>(std::count_if(_active.begin(), _active.end(), [](const std::shared_ptr<Core>& core) {
    return !core->nested && core->IsActive();
  }));
}

}  // namespace kestrova::platform
