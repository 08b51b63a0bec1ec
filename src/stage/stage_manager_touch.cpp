// What a touch event does once it may run: the dispatch by kind, key events,
// the automatic move after an event, and the in-memory object actions (doors
// and drawers that are open while the stage is).
#include "stage/stage_manager.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"
#include "presentation/base_animator.h"
#include "presentation/object_state_manager.h"
#include "progress/global_records.h"
#include "stage/touch_event.h"

namespace kestrova {
namespace {

// Does nothing when the reference leads to no live object or the object carries no state manager,
// so callers pass an entry's reference without testing it first.
void RefreshObjectState(const platform::ObjectRef& ref) {
  if (ObjectStateManager* states = StageManager::StateManagerOf(ref)) states->LoadProcess();
}

// A record without a live animator object is skipped silently; the callers below go on to erase it
// in either case.
void ResetAnimatorOf(const ObjectActionItem& action) {
  platform::GameObject* object = action.actionAnimator.Get();
  if (BaseAnimator* animator = object ? object->GetComponent<BaseAnimator>() : nullptr) animator->ResetAnimation();
}

}  // namespace

// Null stands for both a missing object and an object without the component, so one test covers
// both.
BaseAnimator* StageManager::AnimatorOf(const TouchEventItem& item) {
  platform::GameObject* object = item.eventAnimator.Get();
  return object ? object->GetComponent<BaseAnimator>() : nullptr;
}

ObjectStateManager* StageManager::StateManagerOf(const platform::ObjectRef& ref) {
  platform::GameObject* object = ref.Get();
  return object ? object->GetComponent<ObjectStateManager>() : nullptr;
}

// ---- the touch chain ----

void StageManager::StartTouchChain(TouchEvent& tapped) {
  // Each chain begins with the tapped area already counted as visited, so a path that leads back
  // to it is stopped as well.
  _touchChain.clear();
  _touchChain.emplace_back(&tapped);
}

// Returns true and records the area on its first visit, false on a repeat, where the chain is left
// unchanged. Areas are compared by object identity; a destroyed one yields null and so matches
// nothing.
bool StageManager::EnterTouchChain(TouchEvent& subsequent) {
  const bool seen = std::any_of(_touchChain.begin(), _touchChain.end(),
                                [&](const platform::Weak<TouchEvent>& area) { return area.Get() == &subsequent; });
  if (!seen) {
    _touchChain.emplace_back(&subsequent);
    return true;
  }
  // With A tapped, B following and A coming up again, the chain holds A and B and the logged text
  // is "A -> B -> A". Areas destroyed meanwhile are left out of the text.
  std::string loop;
  for (const platform::Weak<TouchEvent>& area : _touchChain) {
    if (const TouchEvent* event = area.Get()) loop += event->GetGameObject().Name() + " -> ";
  }
  loop += subsequent.GetGameObject().Name();
  KLOG_WARN("stage", "subsequent touch areas loop ({}); the chain stops here", loop);
  return false;
}

// ---- dispatch ----

void StageManager::TouchEventProcess(const TouchEventItem& receivedEventItem, TouchEvent& receivedTouchEvent) {
  // A copy: the actions below may change the scene the entry lives in.
  const TouchEventItem item = receivedEventItem;
  KLOG_DEBUG("stage", "イベントタイプ：{}", ToString(item.eventType));

  switch (item.eventType) {
    case TouchEventType::GET_ITEM:
      GetItem(item);
      RefreshItemListView();
      CheckAndAutoMove(item);
      break;
    case TouchEventType::OBJECT_ACTION:
      AddOrSwitchObjectActionItem(item);
      // An automatic move has already refreshed the camera and room for its target, so this
      // refresh with an empty room id runs only when there was none.
      if (!CheckAndAutoMove(item)) RefreshMainCameraAndRoom("", true, item.moveType, false, "", false, false);
      break;
    case TouchEventType::KEY_EVENT:
      // KeyEvent has to come first: it stores the event's flag and changes the items before the
      // move or refresh below. Its result says whether the item list needs redrawing.
      if (KeyEvent(item)) RefreshItemListView();
      if (!CheckAndAutoMove(item)) RefreshMainCameraAndRoom("", true, item.moveType, false, "", false, item.muteMoveSe);
      if (item.usePostEventMessage) {
        // KeyEvent skips the object refresh under these same two flags. The entry is kept here
        // instead, in the slot for the item view or the one for the room view, and that happens
        // before the message is shown.
        if (item.useImmediatelyRefreshObjectState && item.useRefreshAfterPostEventMessageForKeyEvent &&
            StateManagerOf(item.objectStateManager)) {
          (IsAvailableItemCamera() ? _savedTouchEventItemOnItem : _savedTouchEventItem) = item;
        }
        ShowMessage(item.postEventMessageId);
      }
      break;
    case TouchEventType::GIMMICK:
      _savedSubsequentTouchEvent = &receivedTouchEvent;
      if (receivedTouchEvent.useRefreshObjectStateBeforeGimmick) {
        RefreshObjectState(receivedTouchEvent.objectStateManager);
      }
      if (IsAvailableItemCamera()) {
        // Passing false also drops the resettable actions of the room, not just those made on the
        // item.
        ResetObjectActionItem(false);
        RefreshItemEvents(item.eventId);
        RefreshItemState(item.eventId, true);
        Gimmick(item, receivedTouchEvent.LinkedGimmickManager.Get(), true);
      } else {
        // The suffix is added to the room id alone: event id "G1" with suffix "_2" opens room
        // "G1_2", while the item handed to Gimmick still carries "G1". An empty suffix leaves the
        // plain id.
        std::string gimmickRoomId = item.eventId;
        if (item.isMultiGimmick && !item.multiGimmickSuffix.empty()) gimmickRoomId += item.multiGimmickSuffix;
        // The gimmick starts only when the room change reports success.
        if (RefreshMainCameraAndRoom(gimmickRoomId, false, item.moveType, item.useRelayMove, item.relayMoveRoomId, true,
                                     item.muteMoveSe)) {
          Gimmick(item, receivedTouchEvent.LinkedGimmickManager.Get(), false);
        }
      }
      break;
    case TouchEventType::MOVE_ROOM:
      // The room is saved only after a successful change, and under the destination id, even when
      // the move goes through a relay room.
      if (RefreshMainCameraAndRoom(item.eventId, false, item.moveType, item.useRelayMove, item.relayMoveRoomId, false,
                                   false)) {
        SaveProcessForRoom(item.eventId);
      }
      break;
    case TouchEventType::SET_OR_GET_ITEM:
      SetOrGetItem(item);
      RefreshItemListView();
      if (!CheckAndAutoMove(item)) RefreshMainCameraAndRoom("", true, item.moveType, false, "", false, false);
      break;
    case TouchEventType::ITEM_CHANGE_STATE:
      // For this kind the event id is the id of an item state.
      SwitchInspectedItemState(item.eventId);
      break;
    case TouchEventType::DISPLAY_MESSAGE:
      _savedSubsequentTouchEvent = &receivedTouchEvent;
      ShowMessage(item.eventId);
      break;
    case TouchEventType::GET_BADGE:
      GetBadge(item);
      CheckAndAutoMove(item);
      break;
    case TouchEventType::CLEAR_GAME:
      ClearGame(item.eventId);
      break;
    // These kinds do nothing of their own here, but still reach the common steps after the switch.
    case TouchEventType::EVENT_NULL:
    case TouchEventType::ITEM_DISASSEMBLE:
    case TouchEventType::ITEM_CHANGE_SELF:
      break;
  }

  // Every kind, those without an action of their own included.
  if (item.useCancelObjectAction && !item.cancelObjectActionId.empty()) {
    ResetObjectActionItemWithActionID(item.cancelObjectActionId);
  }
  // Recorded last, so the action above has run before the system event is marked executed and
  // written to the stage file.
  if (item.isSystemEvent) AddSystemEventInSaveData(item.systemEventId, true, true);
}

void StageManager::SwitchInspectedItemState(const std::string& itemStateId) {
  CancelGimmickCanvas();
  HideGimmickCanvas();
  // True limits the reset to actions made on an item; open doors and drawers of the room stay as
  // they are.
  ResetObjectActionItem(true);
  // Kept in memory only: a re-opened item shows the state it was left in.
  platform::GameObject* shown = _savedItemObject.Get();
  if (ItemInfo* info = shown ? shown->GetComponent<ItemInfo>() : nullptr) info->itemCurrentStateID = itemStateId;
  RefreshItemEvents(itemStateId);
  RefreshItemState(itemStateId, false);
}

// Returns whether the items may have changed, which tells the dispatch to redraw the item list.
bool StageManager::KeyEvent(const TouchEventItem& item) {
  if (item.isOnetimeEvent) SaveProcessForKeyEvent(item.eventId);
  if (item.isUndoEvent) {
    // Each run flips the saved state. An id without an entry becomes executed, the next run sets
    // it to false, the one after that to true again.
    const SaveKeyEvent* recorded = KeyEventExistsInSaveData(item.eventId);
    AddKeyEventInSaveData(item.eventId, recorded ? !recorded->isExecuted : true, true);
  }

  bool changed = false;
  if (item.useRequiredItem) changed = CheckRequiredItemAndRemove(item);
  if (item.useAutoRemoveItem) {
    RemoveItem(item.autoRemoveItemIdList, true);
    changed = true;
  }
  // While an item is inspected, the automatic "move" turns the item instead.
  if (IsAvailableItemCamera() && item.useAutoMove && !item.autoMoveRoomId.empty()) {
    // Here autoMoveRoomId is read as an item state id, not as a room id.
    SwitchInspectedItemState(item.autoMoveRoomId);
  }
  if (!item.eventItemId.empty()) {
    GetItem(item);
    changed = true;
  }
  // Placed last so that the event flag and the item changes above are already in the lists when
  // the object reloads its state.
  if (item.useImmediatelyRefreshObjectState && !item.useRefreshAfterPostEventMessageForKeyEvent) {
    RefreshObjectState(item.objectStateManager);
  }
  return changed;
}

// True means a target was found and the move was requested, whatever the room change itself
// reports; callers then leave out their own refresh.
bool StageManager::CheckAndAutoMove(const TouchEventItem& item) {
  KLOG_DEBUG("stage", "CheckAndAutoMove");
  if (!item.useAutoMove) return false;
  std::string target = item.autoMoveRoomId;
  // An empty target means "go back": in a room whose backRoomId is "R1" the target becomes "R1".
  // Without a current room or a back room there is no move, and the caller refreshes in place.
  if (target.empty()) {
    const RoomInfo* current = _currentRoom ? _currentRoom->roomInfo.Get() : nullptr;
    if (!current || current->backRoomId.empty()) return false;
    target = current->backRoomId;
  }
  RefreshMainCameraAndRoom(target, false, item.moveType, false, "", false, item.muteMoveSe);
  // Saved even when no room has that id (an item state): the camera stays
  // and the current room is saved again.
  if (std::optional<std::string> current = GetCurrentRoomId()) SaveProcessForRoom(*current);
  return true;
}

// ---- object actions ----

void StageManager::AddOrSwitchObjectActionItem(const TouchEventItem& item) {
  // A second touch flips the existing record rather than adding another, so an action id has one
  // entry: the first touch opens, the second closes, the third opens again.
  if (ObjectActionItem* existing = GetObjectActionItem(item.eventId)) {
    existing->isExecuted = !existing->isExecuted;
  } else {
    ObjectActionItem action;
    action.actionId = item.eventId;
    // The item id ties the action to the inspected item, which lets
    // ResetObjectActionItemForRemoveItem find it when that item goes.
    if (IsAvailableItemCamera() && _popupItemId && !_popupItemId->empty()) {
      action.isOnItem = true;
      action.actionItemId = *_popupItemId;
    }
    action.isExecuted = true;
    action.actionAnimator = item.eventAnimator;
    // Only actions whose animator can be reset are reset automatically.
    action.isUndoEvent = AnimatorOf(item) != nullptr && item.isUndoEvent;
    // Adding may move the whole list in memory, so pointers obtained earlier from
    // GetObjectActionItem must not be used after this.
    _progress.MutableObjectActionItems().push_back(std::move(action));
  }
  if (IsAvailableItemCamera()) RefreshItemEvents(_savedItemStateId.value_or(""));
}

void StageManager::ResetObjectActionItem(bool isOnlyItem) {
  std::vector<ObjectActionItem>& actions = _progress.MutableObjectActionItems();
  // Walks from the back because erasing shifts only the entries behind the erased one, which have
  // been visited. Three entries give i = 2, 1, 0; an empty list ends the loop at once, before the
  // unsigned index is used.
  for (std::size_t i = actions.size(); i-- > 0;) {
    ObjectActionItem& action = actions[i];
    // With isOnlyItem false, room and item actions both qualify. Actions that are not undoable or
    // have no animator set stay in the list.
    if ((action.isOnItem || !isOnlyItem) && action.isUndoEvent && action.actionAnimator) {
      action.isExecuted = false;
      // Must precede the erase, since `action` refers to the element being removed.
      ResetAnimatorOf(action);
      actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void StageManager::ResetObjectActionItemForRemoveItem(const std::string& itemId) {
  std::vector<ObjectActionItem>& actions = _progress.MutableObjectActionItems();
  // Takes the first matching action only, under the same undo and animator conditions as
  // ResetObjectActionItem.
  const auto it = std::find_if(actions.begin(), actions.end(), [&](const ObjectActionItem& a) {
    return a.isOnItem && a.actionItemId == itemId && a.isUndoEvent && a.actionAnimator;
  });
  if (it == actions.end()) return;
  it->isExecuted = false;
  ResetAnimatorOf(*it);
  actions.erase(it);
}

void StageManager::ResetObjectActionItemWithActionID(const std::string& actionId) {
  std::vector<ObjectActionItem>& actions = _progress.MutableObjectActionItems();
  // The id alone decides here: an explicitly cancelled action is removed even when it is not
  // undoable or has no animator. An unknown id changes nothing.
  const auto it =
      std::find_if(actions.begin(), actions.end(), [&](const ObjectActionItem& a) { return a.actionId == actionId; });
  if (it == actions.end()) return;
  it->isExecuted = false;
  ResetAnimatorOf(*it);
  actions.erase(it);
}

}  // namespace kestrova
