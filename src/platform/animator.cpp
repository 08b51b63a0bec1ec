/*
 * Plays keyframed clips on an object and those below it, with a state machine driven by bool
 * parameters and exit times. Bind turns the authored description into working copies with indices
 * for names, found target objects and sorted keys, and playback reads those copies. Each Update
 * goes through Advance, which takes at most one transition, moves time while collecting the events
 * it crosses, writes the pose and then delivers the events. Hooks and handlers run on the way may
 * change or destroy the animator, so _generation rises on every bind, state entry and disable, and
 * a running advance stops when it sees a new value.
 */
#include "platform/animator.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <spdlog/fmt/fmt.h>

#include "platform/fields.h"
#include "platform/log.h"

namespace kestrova::platform {

KESTROVA_COMPONENT_FIELDS(Animator)

namespace {

// A looping clip wrapping more often than this in one advance skips the
// extra passes (and their events) instead of replaying them all.
constexpr int kMaxPassesPerAdvance = 64;

// The index written to out is cast to Property in Bind, so the order of the names must match that
// enum. An unknown name leaves out untouched.
bool ParseProperty(std::string_view name, int& out) {
  static constexpr std::string_view kNames[] = {"localPosition", "localEulerAngles", "localScale", "active"};
  for (int i = 0; i < 4; ++i) {
    if (kNames[i] == name) {
      out = i;
      return true;
    }
  }
  return false;
}

// Needs at least one key, in time order; Bind sees to both. Times outside the keys hold the
// nearest end value. With keys 0 at time 0 and 10 at time 2, t = 0.5 gives a weight of 0.25 and
// the value 2.5.
glm::vec3 SampleLinear(const std::vector<AnimationKey>& keys, float t) {
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the first key later than t. The two tests above leave t strictly between the ends, so
  // there is a key on either side. Where two keys share a time, the later one in the list is the
  // one left behind, which gives a clean jump.
  const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float time, const AnimationKey& k) { return time < k.time; });
  const auto prev = next - 1;
  const float span = next->time - prev->time;
  if (span <= 0.0f) return next->value;
  return glm::mix(prev->value, next->value, (t - prev->time) / span);
}

glm::vec3 SampleStep(const std::vector<AnimationKey>& keys, float t) {
  // Takes the last key at or before t with no blending, or the first key when t comes before them
  // all.
  const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float time, const AnimationKey& k) { return time < k.time; });
  return next == keys.begin() ? keys.front().value : (next - 1)->value;
}

// The start is normally left out and the end included, so steps that meet at 0.5 fire an event at
// 0.5 once, in the first of them. includeFrom is for a pass that has just begun, where an event at
// its very start has not fired yet.
void CollectEvents(const std::vector<AnimationEvent>& events, float from, float to, bool includeFrom,
                   std::vector<AnimationEvent>& fired) {
  for (const auto& e : events) {
    const bool afterStart = includeFrom ? e.time >= from : e.time > from;
    if (afterStart && e.time <= to) fired.push_back(e);
  }
}

}  // namespace

// ---- description checks ----

std::vector<FieldError> Animator::ValidateController(const std::string& defaultState,
                                                     const std::vector<AnimatorParameter>& parameters,
                                                     const std::vector<AnimatorState>& states) {
  // Gathers every problem instead of stopping at the first, each with the path of the field at
  // fault. Bind merely logs the list and then works around the bad parts.
  std::vector<FieldError> errors;
  auto hasState = [&](const std::string& name) {
    return std::any_of(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == name; });
  };
  auto hasParameter = [&](const std::string& name) {
    return std::any_of(parameters.begin(), parameters.end(), [&](const AnimatorParameter& p) { return p.name == name; });
  };

  if (!defaultState.empty() && !hasState(defaultState)) {
    errors.push_back({"defaultState", "no state named \"" + defaultState + "\""});
  }
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const std::string path = "parameters[" + std::to_string(i) + "].name";
    if (parameters[i].name.empty()) errors.push_back({path, "a parameter needs a name"});
    for (std::size_t j = 0; j < i; ++j) {
      // The later of two equal names gets the error, because name lookups find the earlier one.
      if (!parameters[i].name.empty() && parameters[j].name == parameters[i].name) {
        errors.push_back({path, "a parameter named \"" + parameters[i].name + "\" already exists"});
        break;
      }
    }
  }
  for (std::size_t i = 0; i < states.size(); ++i) {
    const AnimatorState& state = states[i];
    const std::string path = "states[" + std::to_string(i) + "]";
    if (state.name.empty()) errors.push_back({path + ".name", "a state needs a name"});
    for (std::size_t j = 0; j < i; ++j) {
      if (!state.name.empty() && states[j].name == state.name) {
        errors.push_back({path + ".name", "a state named \"" + state.name + "\" already exists"});
        break;
      }
    }
    const AnimationClip& clip = state.clip;
    // Written as a negated test so that NaN is reported too; the event time test below does the
    // same.
    if (!(clip.length >= 0.0f)) errors.push_back({path + ".clip.length", "must be 0 or more"});
    for (std::size_t k = 0; k < clip.tracks.size(); ++k) {
      int property = 0;
      if (!ParseProperty(clip.tracks[k].property, property)) {
        errors.push_back({path + ".clip.tracks[" + std::to_string(k) + "].property",
                          "unknown property \"" + clip.tracks[k].property +
                              "\" (expected localPosition, localEulerAngles, localScale or active)"});
      }
    }
    for (std::size_t k = 0; k < clip.events.size(); ++k) {
      const AnimationEvent& e = clip.events[k];
      const std::string epath = path + ".clip.events[" + std::to_string(k) + "]";
      if (!(e.time >= 0.0f && e.time <= clip.length)) {
        errors.push_back({epath + ".time", fmt::format("outside the clip (0 to {})", clip.length)});
      }
      if (e.functionName.empty()) errors.push_back({epath + ".functionName", "an event needs a function name"});
    }
    for (std::size_t k = 0; k < state.transitions.size(); ++k) {
      const AnimatorTransition& t = state.transitions[k];
      const std::string tpath = path + ".transitions[" + std::to_string(k) + "]";
      if (!hasState(t.destination)) {
        errors.push_back({tpath + ".destination", "no state named \"" + t.destination + "\""});
      }
      // Such a transition would hold at once and leave the state on the next advance. Bind drops
      // it.
      if (t.conditions.empty() && !t.hasExitTime) {
        errors.push_back({tpath, "a transition needs a condition or an exit time"});
      }
      for (std::size_t c = 0; c < t.conditions.size(); ++c) {
        if (!hasParameter(t.conditions[c].parameter)) {
          errors.push_back({tpath + ".conditions[" + std::to_string(c) + "].parameter",
                            "no parameter named \"" + t.conditions[c].parameter + "\""});
        }
      }
    }
  }
  return errors;
}

// ---- binding ----

std::string Animator::Describe() const { return "Animator on \"" + GetGameObject().Path() + "\""; }

void Animator::EnsureBound() {
  if (!_bound) Bind();
}

void Animator::Bind() {
  _bound = true;
  // Tells an advance in progress, if a handler called Rebind, that its state and tracks have been
  // replaced.
  ++_generation;
  for (const auto& e : ValidateController(defaultState, parameters, states)) {
    KLOG_WARN("animator", "{}: {}: {}", Describe(), e.path, e.message);
  }

  _parameterNames.clear();
  _parameterValues.clear();
  for (const auto& p : parameters) {
    if (FindParameter(p.name) >= 0) continue;  // the first of a name counts
    _parameterNames.push_back(p.name);
    _parameterValues.push_back(p.defaultValue);
  }

  _states.clear();
  _states.reserve(states.size());
  for (const auto& state : states) {
    BoundState bound;
    bound.name = state.name;
    // A negative or NaN length becomes 0, and a clip of length 0 never loops: the wrapping in
    // StepTime could not get past its end.
    bound.length = state.clip.length >= 0.0f ? state.clip.length : 0.0f;
    bound.loop = state.clip.loop && bound.length > 0.0f;
    for (const auto& track : state.clip.tracks) {
      int property = 0;
      if (!ParseProperty(track.property, property) || track.keys.empty()) continue;
      // Paths start at this object and are looked up once per bind, so a target added or moved
      // later is found after Rebind.
      GameObject* target = GetGameObject().FindPath(track.path);
      if (!target) {
        KLOG_WARN("animator", "{}: state \"{}\": no object at \"{}\"; its track is skipped", Describe(), state.name,
                  track.path);
        continue;
      }
      BoundTrack& t = bound.tracks.emplace_back();
      t.target = target;
      t.property = static_cast<Property>(property);
      t.keys = track.keys;
      // Stable, so keys with the same time keep their authored order and the samplers pick the
      // last of them.
      std::stable_sort(t.keys.begin(), t.keys.end(),
                       [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
    }
    bound.events = state.clip.events;
    std::stable_sort(bound.events.begin(), bound.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // A state is added even when parts of it were skipped, which keeps _states[i] in line with
    // states[i] for the loop below.
    _states.push_back(std::move(bound));
  }
  // Transitions once every state has its index.
  for (std::size_t i = 0; i < states.size(); ++i) {
    for (const auto& transition : states[i].transitions) {
      BoundTransition bound;
      bound.destination = FindState(transition.destination);
      bound.hasExitTime = transition.hasExitTime;
      bound.exitTime = transition.exitTime;
      bool usable = bound.destination >= 0 && (transition.hasExitTime || !transition.conditions.empty());
      for (const auto& condition : transition.conditions) {
        const int parameter = FindParameter(condition.parameter);
        // One unknown parameter rules out the whole transition. Dropping just that condition would
        // let it fire more easily than authored.
        usable = usable && parameter >= 0;
        bound.conditions.emplace_back(parameter, condition.value);
      }
      if (usable) _states[i].transitions.push_back(std::move(bound));
    }
  }

  _current = -1;
  if (_states.empty()) return;
  // An unknown default state falls back to the first one, so a controller with any states always
  // starts somewhere.
  int first = defaultState.empty() ? 0 : FindState(defaultState);
  if (first < 0) first = 0;
  EnterState(first, 0.0f);
}

int Animator::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < _states.size(); ++i) {
    if (_states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int Animator::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < _parameterNames.size(); ++i) {
    if (_parameterNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// ---- operations ----

void Animator::Rebind() {
  // Picks up changes to the description at the cost of the running state: parameters return to
  // their defaults and the default state starts again from 0.
  _bound = false;
  Bind();
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  // There is a single layer, reached as 0 or -1.
  if (layer != 0 && layer != -1) {
    KLOG_WARN("animator", "{}: no layer {}", Describe(), layer);
    return;
  }
  EnsureBound();
  const int index = FindState(stateName);
  if (index < 0) {
    KLOG_WARN("animator", "{}: no state \"{}\" to play", Describe(), stateName);
    return;
  }
  // Playing the state that is already current restarts it. The objects take the new pose on the
  // next advance, not here.
  EnterState(index, normalizedTime);
}

void Animator::SetBool(std::string_view name, bool value) {
  EnsureBound();
  const int index = FindParameter(name);
  if (index < 0) {
    KLOG_WARN("animator", "{}: no parameter \"{}\"", Describe(), name);
    return;
  }
  // Transitions read this on the next advance, so a value set and reset between two advances goes
  // unnoticed.
  _parameterValues[static_cast<std::size_t>(index)] = value;
}

bool Animator::GetBool(std::string_view name) const {
  // A const method cannot bind, so before binding this answers with the authored default. Taking
  // the first match agrees with what Bind keeps.
  if (!_bound) {
    for (const auto& p : parameters) {
      if (p.name == name) return p.defaultValue;
    }
  } else if (const int index = FindParameter(name); index >= 0) {
    return _parameterValues[static_cast<std::size_t>(index)];
  }
  KLOG_WARN("animator", "{}: no parameter \"{}\"", Describe(), name);
  return false;
}

std::string Animator::CurrentStateName(int layer) const {
  if (layer != 0 && layer != -1) return {};
  if (_bound) return _current >= 0 ? _states[static_cast<std::size_t>(_current)].name : std::string();
  // Not yet bound: the state it will start in.
  if (states.empty()) return {};
  for (const auto& s : states) {
    if (!defaultState.empty() && s.name == defaultState) return s.name;
  }
  return states.front().name;
}

float Animator::NormalizedTime(int layer) const {
  if ((layer != 0 && layer != -1) || !_bound || _current < 0) return 0.0f;
  const BoundState& state = _states[static_cast<std::size_t>(_current)];
  if (state.length <= 0.0f) return _ended ? 1.0f : 0.0f;
  // Not wrapped or capped: 5 s into a 2 s loop gives 2.5. This lets an exit time above 1 mean
  // several passes, or a wait after a clip that has ended.
  return _stateTime / state.length;
}

bool Animator::IsPlaying() const {
  if (!IsActiveAndEnabled()) return false;
  if (!_bound) return !states.empty();  // it starts its default state on the next advance
  if (_current < 0) return false;
  return _states[static_cast<std::size_t>(_current)].loop || !_ended;
}

void Animator::EnterState(int index, float normalizedTime) {
  // Also raised when the same state is entered again, so a handler that replays the current state
  // still ends the running advance.
  ++_generation;
  _current = index;
  const BoundState& state = _states[static_cast<std::size_t>(index)];
  const float n = normalizedTime > 0.0f ? normalizedTime : 0.0f;  // also catches NaN
  _stateTime = n * state.length;
  // For a clip of length 2, a start at 1.25 gives 2.5 s of state time. A loop then begins 0.5 s
  // into its pass, while a clip that plays once begins at its end, 2.
  if (state.loop) {
    _passTime = std::fmod(_stateTime, state.length);
  } else {
    _passTime = std::min(_stateTime, state.length);
  }
  // Events exactly at the starting time fire on the first step. _ended stays false even for a
  // start at the end, so that step still fires the closing events.
  _passFresh = true;
  _ended = false;
}

// The first usable transition in authored order wins. Exit times are compared with the time
// reached by the previous advance, so a clip of length 1 with exit time 1 shows its last pose for
// an advance before leaving, and the overshoot is not carried into the next state.
bool Animator::TakeTransition() {
  const BoundState& state = _states[static_cast<std::size_t>(_current)];
  for (const auto& transition : state.transitions) {
    if (transition.hasExitTime && NormalizedTime() < transition.exitTime) continue;
    const bool holds = std::all_of(transition.conditions.begin(), transition.conditions.end(), [&](const auto& c) {
      return _parameterValues[static_cast<std::size_t>(c.first)] == c.second;
    });
    // An empty condition list counts as holding, which is how a transition with just an exit time
    // passes.
    if (!holds) continue;
    KLOG_DEBUG("animator", "{}: \"{}\" -> \"{}\"", Describe(), state.name,
               _states[static_cast<std::size_t>(transition.destination)].name);
    EnterState(transition.destination, 0.0f);
    return true;
  }
  return false;
}

// ---- the advance ----

void Animator::Update() { Advance(Time().deltaTime); }

// A handler that disables the animator thereby stops the remaining events of that advance.
void Animator::OnDisable() { ++_generation; }

void Animator::Advance(float deltaSeconds) {
  // Catches negative values and NaN. An advance of 0 still takes transitions, writes the pose and
  // fires events waiting at a fresh start.
  if (!(deltaSeconds > 0.0f)) deltaSeconds = 0.0f;
  if (_advancing) {
    // From inside one of its own event handlers: time moves on once per advance.
    KLOG_DEBUG("animator", "{}: advance from inside an advance ignored", Describe());
    return;
  }
  EnsureBound();
  if (_current < 0) return;
  TakeTransition();

  // Holds copies of the events, so a handler that rebinds the animator does not pull them away
  // during delivery.
  std::vector<AnimationEvent> fired;
  StepTime(deltaSeconds, fired);

  // Hooks and handlers below may destroy this animator, so self is tested before any member is
  // touched again. The generation is read after TakeTransition, whose own state change must not
  // count as an interruption.
  const Weak<Animator> self(this);
  const std::uint64_t generation = _generation;
  _advancing = true;
  if (!ApplyPose(generation, self)) {
    if (self) _advancing = false;
    return;
  }
  // Delivered after the pose is written, so handlers see the objects where the clip has put them.
  Deliver(fired, generation, self);
  if (self) _advancing = false;
}

void Animator::StepTime(float deltaSeconds, std::vector<AnimationEvent>& fired) {
  const BoundState& state = _states[static_cast<std::size_t>(_current)];
  _stateTime += deltaSeconds;
  if (!state.loop) {
    // An ended clip fires nothing more, but its state time keeps growing for the exit times.
    if (_ended) return;
    const float to = std::min(_passTime + deltaSeconds, state.length);
    CollectEvents(state.events, _passTime, to, _passFresh, fired);
    _passTime = to;
    _passFresh = false;
    // A clip of length 0 ends on its first step, firing any events at time 0.
    _ended = to >= state.length;
    return;
  }
  // With length 1, a pass time of 0.9 and a step of 1.3, this collects events after 0.9 up to 1,
  // then a full pass from 0 to 1, then 0 to 0.2. An event at 1 fires twice, and the pass time ends
  // at 0.2.
  float remaining = deltaSeconds;
  for (int passes = 0;;) {
    const float to = _passTime + remaining;
    if (to < state.length) {
      CollectEvents(state.events, _passTime, to, _passFresh, fired);
      _passTime = to;
      _passFresh = false;
      return;
    }
    // To the end of this pass, events at the end included; the next pass
    // starts at 0, which counts as crossed.
    CollectEvents(state.events, _passTime, state.length, _passFresh, fired);
    remaining = to - state.length;
    _passTime = 0.0f;
    _passFresh = true;
    // Leaves less than one pass to go, so the next turn of the loop is the last.
    if (++passes >= kMaxPassesPerAdvance) remaining = std::fmod(remaining, state.length);
  }
}

bool Animator::ApplyPose(std::uint64_t generation, const Weak<Animator>& self) {
  const float t = _passTime;
  // Transforms first: changing activity runs other components' hooks.
  for (const auto& track : _states[static_cast<std::size_t>(_current)].tracks) {
    GameObject* target = track.target.Get();
    if (!target || track.property == Property::Active) continue;
    // Each component is blended on its own, so angles from 350 to 10 turn back through 180 instead
    // of taking the short way.
    const glm::vec3 value = SampleLinear(track.keys, t);
    Transform& transform = target->GetTransform();
    switch (track.property) {
      case Property::LocalPosition: transform.SetLocalPosition(value); break;
      case Property::LocalEulerAngles: transform.SetLocalEulerAngles(value); break;
      case Property::LocalScale: transform.SetLocalScale(value); break;
      case Property::Active: break;
    }
  }
  const std::size_t count = _states[static_cast<std::size_t>(_current)].tracks.size();
  for (std::size_t i = 0; i < count; ++i) {
    const BoundTrack& track = _states[static_cast<std::size_t>(_current)].tracks[i];
    GameObject* target = track.target.Get();
    if (!target || track.property != Property::Active) continue;
    // Activity switches at keys without blending, and just the x component counts: above 0.5 is
    // active.
    target->SetActive(SampleStep(track.keys, t).x > 0.5f);
    // The hooks run by SetActive may have destroyed the animator or replaced its state, after
    // which the remaining indices mean nothing. self comes first because _generation is a member.
    if (!self || _generation != generation) return false;
  }
  return true;
}

bool Animator::Deliver(const std::vector<AnimationEvent>& fired, std::uint64_t generation,
                       const Weak<Animator>& self) {
  // Weak, because one receiver's handler may remove another that is still waiting for the same
  // event.
  std::vector<Weak<Component>> receivers;
  for (const auto& e : fired) {
    // Taken afresh for each event: handlers may add or remove components.
    receivers.clear();
    for (const auto& c : GetGameObject().Components()) {
      if (!c->IsDestroying() && dynamic_cast<AnimationEventReceiver*>(c.get())) receivers.emplace_back(c.get());
    }
    if (receivers.empty()) {
      KLOG_DEBUG("animator", "{}: event \"{}\" has no receiver", Describe(), e.functionName);
    }
    for (const auto& weak : receivers) {
      Component* c = weak.Get();
      if (!c || c->IsDestroying()) continue;
      dynamic_cast<AnimationEventReceiver*>(c)->OnAnimationEvent(e.functionName, e.stringParameter);
      if (!self) return false;
    }
    // Tested between events, not between receivers: if a handler switches the state, the other
    // receivers still get this event, and the later ones are dropped.
    if (_generation != generation || IsDestroying()) return false;
  }
  return true;
}

}  // namespace kestrova::platform
