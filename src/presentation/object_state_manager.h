// Brings scene objects into the state the stage progress asks for: shown or
// hidden, placed, colliders off, a door animator forced open. It refreshes
// once when it starts (so a resumed game shows the saved progress) and
// whenever the stage runtime asks after an event that changed progress. A
// refresh only drives objects towards their end states; nothing is undone.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "stage/stage_records.h"

namespace kestrova {

// One object and the end state it takes once its condition holds.
struct TargetObject {
  platform::ObjectRef target;
  bool isEnabled = false;                   // the active state to have
  bool isColliderDisable = false;           // colliders on the object itself off
  bool isChildrenCollidersDisable = false;  // ... and on its active descendants
  bool useVariablePosition = false;
  glm::vec3 variablePosition{0.0f};  // local position
  bool useVariableRotation = false;
  glm::vec3 variableRotation{0.0f};  // local Euler angles, degrees
  bool useVariableScale = false;
  glm::vec3 variableScale{0.0f};  // local scale
  bool useEventAnimator = false;
  // An object with a door or free animator, forced to its end pose; an
  // object with neither is left alone.
  platform::ObjectRef eventAnimator;
  // Alternatives of progress conditions; empty = always.
  std::vector<AndOrLockRestrictListItem> andOrLockRestrictEnableList;

  template <class V>
  void Fields(V& v) {
    v("target", target);
    v("isEnabled", isEnabled);
    v("isColliderDisable", isColliderDisable);
    v("isChildrenCollidersDisable", isChildrenCollidersDisable);
    v("useVariablePosition", useVariablePosition);
    v("variablePosition", variablePosition);
    v("useVariableRotation", useVariableRotation);
    v("variableRotation", variableRotation);
    v("useVariableScale", useVariableScale);
    v("variableScale", variableScale);
    v("useEventAnimator", useEventAnimator);
    v("eventAnimator", eventAnimator);
    v("andOrLockRestrictEnableList", andOrLockRestrictEnableList);
  }
};

class ObjectStateManager : public platform::Component {
  KESTROVA_COMPONENT("ObjectStateManager")
 public:
  std::vector<TargetObject> _targetObjects;

  template <class V>
  void Fields(V& v) {
    v("_targetObjects", _targetObjects);
  }

  // Applies every entry whose condition holds, in list order. Entries with
  // a condition need the scene's stage manager; without one they are skipped.
  void LoadProcess();

  // Authoring aids: make sure the list (and the first entry's condition
  // list) holds at least one empty entry, and return it.
  std::vector<TargetObject>& GetListTargetObject();
  std::vector<AndOrLockRestrictListItem>& GetAndOrLockRestrictEnableList();

 protected:
  void Start() override;

 private:
  static void Apply(const TargetObject& entry);
};

}  // namespace kestrova
