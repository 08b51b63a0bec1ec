// The animation controller: named states, each playing one clip of keyed
// transform and activity tracks with timed events, switched by Play() or by
// transitions on bool parameters. Everything is authored inline in the scene
// file:
//
//   {"type": "Animator", "defaultState": "Closed",
//    "parameters": [{"name": "IsOpen", "default": false}],
//    "states": [
//      {"name": "Closed", "clip": {"length": 0},
//       "transitions": [{"destination": "Open", "conditions": [{"parameter": "IsOpen", "value": true}]}]},
//      {"name": "Open", "clip": {"length": 0.5, "loop": false,
//        "tracks": [{"path": "Lid", "property": "localEulerAngles",
//                    "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [-90, 0, 0]}]}],
//        "events": [{"time": 0.5, "functionName": "OnOpened", "stringParameter": ""}]}}]}
//
// Time only comes in through Advance() (called from Update with the frame's
// scaled time), so a run is the same for the same frames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/fields_fwd.h"
#include "platform/game_object.h"
#include "platform/scene3d.h"
#include "platform/weak.h"

namespace kestrova::platform {

// One key of a track. Activity tracks read `value.x`: above 0.5 is active.
struct AnimationKey {
  float time = 0.0f;
  glm::vec3 value{0.0f};

  template <class V>
  void Fields(V& v) {
    v("time", time);
    v("value", value);
  }
};

// A property of one object over time. `path` names a descendant of the
// animator's object ("Door/Handle"); "" is that object itself. `property` is
// "localPosition", "localEulerAngles", "localScale" (joined linearly between
// keys) or "active" (stepped: the last key at or before the time holds).
// Before the first key the first value holds, after the last the last value.
struct AnimationTrack {
  std::string path;
  std::string property;
  std::vector<AnimationKey> keys;

  template <class V>
  void Fields(V& v) {
    v("path", path);
    v("property", property);
    v("keys", keys);
  }
};

// A call made when the clip passes `time`, to every component on the
// animator's object that is an AnimationEventReceiver.
struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  std::string stringParameter;

  template <class V>
  void Fields(V& v) {
    v("time", time);
    v("functionName", functionName);
    v("stringParameter", stringParameter);
  }
};

struct AnimationClip {
  float length = 1.0f;  // seconds
  bool loop = false;    // a zero-length clip never loops
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // times from 0 to `length`

  template <class V>
  void Fields(V& v) {
    v("length", length);
    v("loop", loop);
    v("tracks", tracks);
    v("events", events);
  }
};

struct AnimatorCondition {
  std::string parameter;
  bool value = true;  // the transition needs the parameter to be this

  template <class V>
  void Fields(V& v) {
    v("parameter", parameter);
    v("value", value);
  }
};

// A move to another state, taken at the start of an advance when every
// condition holds and, with `hasExitTime`, once the current state's
// normalised time has reached `exitTime`. The new state starts from its
// beginning; at most one transition is taken per advance.
struct AnimatorTransition {
  std::string destination;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;

  template <class V>
  void Fields(V& v) {
    v("destination", destination);
    v("conditions", conditions);
    v("hasExitTime", hasExitTime);
    v("exitTime", exitTime);
  }
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
  std::vector<AnimatorTransition> transitions;

  template <class V>
  void Fields(V& v) {
    v("name", name);
    v("clip", clip);
    v("transitions", transitions);
  }
};

struct AnimatorParameter {
  std::string name;
  bool defaultValue = false;

  template <class V>
  void Fields(V& v) {
    v("name", name);
    v("default", defaultValue);
  }
};

// Implemented by components that take animation events.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const std::string& functionName, const std::string& parameter) = 0;
};

// The controller. It has one layer (0; -1 also means it). The states and
// parameters are taken in when first used (the first advance, Play or
// parameter call); after changing them at run time call Rebind().
//
// Timing: a pass over a clip fires each event once, when its time is crossed;
// the time a pass starts at counts as crossed (so events at 0 fire when a
// state is played from the start, on the following advance), and so does the
// clip's end when it is reached. A looping clip starts a new pass when it
// wraps; a non-looping one holds its last frame and fires nothing more.
// Disabling the controller pauses it where it is.
//
// Event handlers may disable the controller, play another state, rebind it or
// destroy its object: the event being delivered still reaches every receiver,
// the later events of that advance are dropped.
class Animator : public Component {
  KESTROVA_COMPONENT("Animator")
 public:
  std::string defaultState;  // the state entered when bound; "" = the first
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;

  template <class V>
  void Fields(V& v) {
    EnabledField(v, *this);
    v("defaultState", defaultState);
    v("parameters", parameters);
    v("states", states);
    if constexpr (std::is_same_v<V, JsonReader>) {
      for (auto& e : ValidateController(defaultState, parameters, states)) {
        v.Errors().push_back({v.Path().empty() ? e.path : v.Path() + "." + e.path, e.message});
      }
    }
  }

  // Switches to `stateName` at `normalizedTime` (0 = its start, 1 = its end),
  // restarting it if it is the current state. The pose and events follow on
  // the next advance. An unknown state or layer changes nothing (a warning).
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
  // Unknown parameters: a warning, and GetBool answers false.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  // "" when there is no state (or for another layer).
  std::string CurrentStateName(int layer = 0) const;
  // Time in the current state over its clip's length: the whole part counts
  // the passes done and it goes on growing past 1 after a non-looping clip
  // ends. A zero-length clip is at 1 once advanced.
  float NormalizedTime(int layer = 0) const;
  // Active and enabled, in a state whose clip loops or has not yet ended.
  bool IsPlaying() const;
  // Takes in the states and parameters again, finds the tracks' objects again,
  // resets the parameters to their defaults and enters the default state from
  // its start.
  void Rebind();

  // Moves time on by `deltaSeconds` (negative counts as 0): takes a due
  // transition, applies the tracks' values to their objects and fires the
  // events crossed. Update calls it with the frame's scaled time.
  void Advance(float deltaSeconds);

  // Problems in a controller description, with paths relative to the
  // component ("states[1].clip.events[0].time").
  static std::vector<FieldError> ValidateController(const std::string& defaultState,
                                                    const std::vector<AnimatorParameter>& parameters,
                                                    const std::vector<AnimatorState>& states);

 protected:
  void OnDisable() override;
  void Update() override;

 private:
  enum class Property { LocalPosition, LocalEulerAngles, LocalScale, Active };

  struct BoundTrack {
    Weak<GameObject> target;
    Property property = Property::LocalPosition;
    std::vector<AnimationKey> keys;  // in time order
  };
  struct BoundTransition {
    int destination = 0;
    std::vector<std::pair<int, bool>> conditions;  // parameter index, value needed
    bool hasExitTime = false;
    float exitTime = 1.0f;
  };
  struct BoundState {
    std::string name;
    float length = 0.0f;
    bool loop = false;  // and length > 0
    std::vector<BoundTrack> tracks;
    std::vector<AnimationEvent> events;  // in time order
    std::vector<BoundTransition> transitions;
  };

  void EnsureBound();
  void Bind();
  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;
  void EnterState(int index, float normalizedTime);
  bool TakeTransition();
  void StepTime(float deltaSeconds, std::vector<AnimationEvent>& fired);
  // Both return false when a hook they ran replaced the state, stopped the
  // controller or freed it (then nothing may be touched).
  bool ApplyPose(std::uint64_t generation, const Weak<Animator>& self);
  bool Deliver(const std::vector<AnimationEvent>& fired, std::uint64_t generation, const Weak<Animator>& self);
  std::string Describe() const;

  bool _bound = false;
  bool _advancing = false;
  std::vector<BoundState> _states;
  std::vector<std::string> _parameterNames;
  std::vector<bool> _parameterValues;
  int _current = -1;
  float _stateTime = 0.0f;  // seconds since the state's start (its start offset included)
  float _passTime = 0.0f;   // position in the current pass, 0 to length
  bool _passFresh = true;   // the pass's starting time has not been crossed yet
  bool _ended = false;      // a non-looping clip has reached its end
  std::uint64_t _generation = 0;  // changes whenever the state is replaced or the controller stops
};

}  // namespace kestrova::platform
