/*
 * Walks a list of entries and writes each admitted entry's end state onto its scene object, then
 * may force an animator. Start and outside callers share LoadProcess, which tests the conditions
 * and hands the entry to Apply; Apply keeps no record of what it did. Entries run in list order,
 * so when two name one object, the later one decides its active state.
 */
#include "presentation/object_state_manager.h"

#include "platform/fields.h"
#include "platform/log.h"
#include "platform/scene3d.h"
#include "presentation/base_animator.h"
#include "stage/stage_progress.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(ObjectStateManager)

namespace {

void DisableColliders(platform::GameObject& object) {
  // Only BoxCollider and types derived from it pass the cast; other kinds of collider keep their
  // state.
  for (const auto& component : object.Components()) {
    auto* collider = dynamic_cast<platform::BoxCollider*>(component.get());
    if (collider != nullptr && !collider->IsDestroying() && collider->IsEnabled()) collider->SetEnabled(false);
  }
}

// Descendants count while they and every object between them and the target
// are switched on, whether or not the target itself is.
void DisableActiveDescendantColliders(platform::GameObject& object) {
  // An inactive child ends the walk for its whole subtree, so colliders below it stay as they are
  // until a refresh finds that branch active.
  for (const auto& child : object.Children()) {
    if (!child->ActiveSelf() || child->IsDestroying()) continue;
    DisableColliders(*child);
    DisableActiveDescendantColliders(*child);
  }
}

}  // namespace

void ObjectStateManager::Start() { LoadProcess(); }

void ObjectStateManager::LoadProcess() {
  platform::log::Trace("ObjectStateManager", "LoadProcess");
  // Looked up once per refresh, and only when an entry has a condition.
  bool stageLooked = false;
  const StageProgress* stage = nullptr;
  for (const TargetObject& entry : _targetObjects) {
    if (!entry.andOrLockRestrictEnableList.empty()) {
      // The flag, not the pointer, records the lookup, so a null result is remembered and not
      // searched for again.
      if (!stageLooked) {
        stage = FindStageProgress(GetEngine());
        stageLooked = true;
      }
      if (stage == nullptr) continue;
      if (!stage->CheckAndOrLockRestrictItem(true, entry.andOrLockRestrictEnableList, false, {})) continue;
    }
    Apply(entry);
  }
}

void ObjectStateManager::Apply(const TargetObject& entry) {
  platform::GameObject* target = entry.target.Get();
  if (target != nullptr) {
    if (target->ActiveSelf() != entry.isEnabled) target->SetActive(entry.isEnabled);
    platform::Transform& transform = target->GetTransform();
    // The flags are needed because the stored vectors default to zero: an unflagged scale written
    // anyway would shrink the object to nothing.
    if (entry.useVariablePosition) transform.SetLocalPosition(entry.variablePosition);
    if (entry.useVariableRotation) transform.SetLocalEulerAngles(entry.variableRotation);
    if (entry.useVariableScale) transform.SetLocalScale(entry.variableScale);
    // Colliders are only ever switched off here.
    if (entry.isChildrenCollidersDisable) {
      DisableColliders(*target);
      DisableActiveDescendantColliders(*target);
    } else if (entry.isColliderDisable) {
      DisableColliders(*target);
    }
  }
  // Stands outside the target check, so an entry without a target can still force an animator.
  if (entry.useEventAnimator) {
    platform::GameObject* animatorObject = entry.eventAnimator.Get();
    if (ForceAnimatable* animator = animatorObject ? animatorObject->GetComponent<ForceAnimatable>() : nullptr) {
      animator->ForceAnimation();
    }
  }
}

std::vector<TargetObject>& ObjectStateManager::GetListTargetObject() {
  if (_targetObjects.empty()) _targetObjects.emplace_back();
  return _targetObjects;
}

std::vector<AndOrLockRestrictListItem>& ObjectStateManager::GetAndOrLockRestrictEnableList() {
  // Guarantees that front() exists. The blank alternative added below makes the first entry
  // conditional for LoadProcess, which treats only an empty list as unconditional.
  std::vector<TargetObject>& list = GetListTargetObject();
  if (list.front().andOrLockRestrictEnableList.empty()) list.front().andOrLockRestrictEnableList.emplace_back();
  return list.front().andOrLockRestrictEnableList;
}

}  // namespace kestrova
