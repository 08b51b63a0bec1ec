/*
 * Turns a tap on a touch area into one stage event or a refusal. A press scans a copy of the entry
 * list through the checks; the chosen entry runs StartEvent then FinishEvent, a refused one
 * LockEvent then FinishLockEvent, and an animator's completion signal joins the halves where one
 * is used. _isProcessing and the stage manager's event-processing state hold off new scans in
 * between, so a path that sets them has to reach its finish. A finished event can hand over to a
 * subsequent area within the same touch chain. The raycaster at the end passes presses on a
 * rendered picture to the 3D objects behind it.
 */
#include "stage/touch_event.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "presentation/base_animator.h"
#include "stage/stage_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(TouchEvent)
KESTROVA_COMPONENT_FIELDS(TouchAreaImage)
KESTROVA_COMPONENT_FIELDS(RenderTextureRaycaster)

// ---- TouchEvent ----

StageManager* TouchEvent::Manager() const { return StageManager::Instance(GetEngine()); }

// Null means that the caller finishes the entry at once, in the same call, instead of waiting for
// a completion signal.
BaseAnimator* TouchEvent::UsedAnimator(const TouchEventItem& item) {
  return item.useEventAnimator ? StageManager::AnimatorOf(item) : nullptr;
}

// Null covers a missing gimmick object, a missing component and a message that is turned off, so
// callers need only one test.
const PostLockMessageSource* TouchEvent::LinkedGimmickLockMessage() const {
  const platform::GameObject* gimmick = LinkedGimmickManager.Get();
  const PostLockMessageSource* source = gimmick ? gimmick->GetComponent<PostLockMessageSource>() : nullptr;
  return source && source->UsePostLockMessage() ? source : nullptr;
}

// Follows one link only: if A links to B and B links to C, A scans B's own list, not C's. Only the
// list is borrowed; IsOnItem and the other settings stay those of this area.
const std::vector<TouchEventItem>& TouchEvent::ActiveEventItemList() const {
  if (const TouchEvent* linked = LinkedTouchEvent.Get()) return linked->EventItemList;
  return EventItemList;
}

// ButtonPressed fires on every press, before any check, so its listeners also hear taps that start
// nothing.
void TouchEvent::OnPointerDown(const platform::PointerEvent&) {
  KLOG_DEBUG("stage", "TouchEvent:OnPointerDown {}", GetGameObject().Name());
  ButtonPressed.Invoke();
  AvailableTouchEventProcess(false);
}

void TouchEvent::OnPointerUp(const platform::PointerEvent&) { ButtonReleased.Invoke(); }

// The first entry that passes every check starts, even if an earlier one was refused. With entries
// [refused with animator, accepted], the first is only remembered and the second runs. With
// [refused with animator, hidden], the scan runs out and the remembered refusal plays after the
// loop.
void TouchEvent::AvailableTouchEventProcess(bool subsequentProcess) {
  StageManager* manager = Manager();
  if (!manager) return;
  // Item-popup areas work only while the popup is open, room areas only while it is closed.
  if (!manager->IsAvailableTouch() || _isProcessing || manager->IsEventProcessing() ||
      IsOnItem != manager->IsAvailableItemCamera()) {
    return;
  }
  // Only a direct tap opens a chain. A subsequent area has already been entered by RunSubsequent,
  // and restarting the chain here would defeat the check that keeps an area from running twice in
  // it.
  if (!subsequentProcess) manager->StartTouchChain(*this);

  // A copy: starting an entry may change the scene the list lives in.
  const std::vector<TouchEventItem> items = ActiveEventItemList();
  // The candidate outlives its scan. Left in place, it would keep this scan from remembering its
  // own refusal and would play again after the loop.
  _savedFirstLockEventItem.reset();

  for (std::size_t i = 0; i < items.size(); ++i) {
    const TouchEventItem& item = items[i];
    const bool isLastEntry = i + 1 == items.size();
    KLOG_DEBUG("stage", "AvailableTouchEventProcess:{} {}", ToString(item.eventType), item.eventId);

    // Failing the room or system-event check hides an entry from the player;
    // failing the one-time, required-item or restriction check refuses it.
    if (!CheckRoomItem(item)) continue;
    if (!CheckOnetimeEvent(item)) {
      if (MayBeLockCandidate(item, subsequentProcess) && TakeLockCandidate(item, isLastEntry)) return;
      continue;
    }
    if (!CheckSystemEvent(item)) continue;
    if (!CheckRequiredItem(item)) {
      if (MayBeLockCandidate(item, subsequentProcess) && TakeLockCandidate(item, isLastEntry)) return;
      continue;
    }
    // Asked last, so the manager is consulted only for an entry that has passed the four checks
    // above.
    if (manager->CheckAndOrLockRestrictItem(item)) {
      KLOG_DEBUG("stage", "AvailableTouchEventProcess:チェック完了（OK）");
      // Set before the call: without an animator FinishEvent runs inside StartEvent and clears the
      // flag, so setting it afterwards would leave the area blocked.
      _isProcessing = true;
      StartEvent(item, subsequentProcess);
      return;
    }
    if (MayBeLockCandidate(item, subsequentProcess)) {
      if (TakeLockCandidate(item, isLastEntry)) return;
      continue;
    }
    // Reached when only the restriction check failed and the entry cannot become the candidate,
    // for example because it has no animator.
    if (item.eventType == TouchEventType::GIMMICK && LinkedGimmickLockMessage()) {
      // The gimmick tells the player why; the scan ends here.
      _isProcessing = true;
      LockEvent(item);
      break;
    }
  }

  if (_savedFirstLockEventItem) {
    _isProcessing = true;
    // The copy stays valid even if another scan resets the saved entry while the refusal runs.
    const TouchEventItem candidate = *_savedFirstLockEventItem;
    LockEvent(candidate);
  }
}

bool TouchEvent::MayBeLockCandidate(const TouchEventItem& item, bool subsequentProcess) const {
  // Only a direct tap plays a refusal, and only the first refused entry with an animator.
  return !subsequentProcess && item.useEventAnimator && !_savedFirstLockEventItem;
}

// A later entry may still be accepted and then wins over the refusal, so the feedback waits while
// entries remain. Of three entries, a refusal at index 0 or 1 returns false and the scan goes on;
// at index 2 it plays now.
bool TouchEvent::TakeLockCandidate(const TouchEventItem& item, bool isLastEntry) {
  _savedFirstLockEventItem = item;
  if (!isLastEntry) return false;
  _isProcessing = true;
  LockEvent(item);
  return true;
}

// An empty list means everywhere. For an item area the list is compared with the item's state id,
// for a room area with the room id; when there is no current id, a restricted entry stays hidden.
bool TouchEvent::CheckRoomItem(const TouchEventItem& item) const {
  if (item.eventRoomIdList.empty()) return true;
  const StageManager* manager = Manager();
  if (!manager) return false;
  const std::optional<std::string> where = IsOnItem ? manager->GetCurrentItemStateId() : manager->GetCurrentRoomId();
  if (!where) return false;
  return std::find(item.eventRoomIdList.begin(), item.eventRoomIdList.end(), *where) != item.eventRoomIdList.end();
}

// An event without a save record counts as not yet executed, so the entry passes until a record
// says otherwise.
bool TouchEvent::CheckOnetimeEvent(const TouchEventItem& item) const {
  if (!item.isOnetimeEvent) return true;
  const StageManager* manager = Manager();
  const SaveKeyEvent* keyEvent = manager ? manager->KeyEventExistsInSaveData(item.eventId) : nullptr;
  return !(keyEvent && keyEvent->isExecuted);
}

bool TouchEvent::CheckSystemEvent(const TouchEventItem& item) const {
  if (!item.isSystemEvent) return true;
  const StageManager* manager = Manager();
  const SaveSystemEvent* systemEvent = manager ? manager->SystemEventExistsInSaveData(item.systemEventId) : nullptr;
  return !(systemEvent && systemEvent->isExecuted);
}

// One match is enough: with items A and B listed, selecting either passes. Blank ids are skipped,
// so a list of blanks alone refuses every selection.
bool TouchEvent::CheckRequiredItem(const TouchEventItem& item) const {
  if (!item.useRequiredItem || item.requiredItemList.empty()) return true;
  // Taking back a placed item needs no selection.
  if (item.eventType == TouchEventType::SET_OR_GET_ITEM && item.eventItemObject &&
      item.eventItemObject->ActiveSelf()) {
    return true;
  }
  const StageManager* manager = Manager();
  if (!manager) return false;
  const std::optional<std::string>& selected = manager->GetSelectedItemId();
  if (!selected) return false;
  return std::any_of(item.requiredItemList.begin(), item.requiredItemList.end(), [&](const RequiredItem& required) {
    return !required.itemId.empty() && required.itemId == *selected;
  });
}

// Expects _isProcessing to be set by the caller; every early exit here has to clear it again.
void TouchEvent::StartEvent(const TouchEventItem& item, bool isSubsequentProcess) {
  platform::log::Trace("TouchEvent", "StartEvent");
  StageManager* manager = Manager();
  if (!manager) {
    _isProcessing = false;
    return;
  }
  manager->EnableEventProcessing();

  if (isSubsequentProcess) {
    // A chained event records its progress before it plays, so that leaving
    // the app during its animation does not lose it.
    const bool isKeyEvent = StageManager::HasPrefix(item.eventId, StageManager::PREFIX_KEY_EVENT);
    if (item.eventType != TouchEventType::GET_BADGE && isKeyEvent) {
      manager->SaveProcessForKeyEvent(item.eventId);
      if (item.useAutoRemoveItem) manager->RemoveItem(item.autoRemoveItemIdList, true);
    }
    // Unlike the key-event record, the target room is saved for every event type.
    if (item.useAutoMove && !item.autoMoveRoomId.empty()) manager->SaveProcessForRoom(item.autoMoveRoomId);
  }

  if (BaseAnimator* animator = UsedAnimator(item)) {
    // The listener runs after this call has returned, when the scan's list is gone and the area
    // may be too. It therefore holds its own copy of the entry and a weak reference.
    animator->OnComplete.AddListener([self = platform::Weak<TouchEvent>(this), item] {
      if (TouchEvent* touchEvent = self.Get()) touchEvent->FinishEvent(item);
    });
    // The object is shown so that it is visible during the animation, and the flag tells
    // FinishEvent to hide it again. An object that is already active is being taken back and stays
    // as it is.
    if (item.eventType == TouchEventType::SET_OR_GET_ITEM && item.eventItemObject &&
        !item.eventItemObject->ActiveSelf()) {
      item.eventItemObject->SetActive(true);
      _isActiveEventItemObject = true;
    }
    animator->StartAnimation();
    // FinishEvent restores these under the same condition; the two places have to stay in step.
    if (!IsOnItem) {
      manager->HideRoomEventsCanvas();
      manager->HideMoveButtons();
    }
    manager->SetAvailableTouch(false);
    return;
  }
  FinishEvent(item);
}

void TouchEvent::FinishEvent(const TouchEventItem& item) {
  platform::log::Trace("TouchEvent", "FinishEvent");
  StageManager* manager = Manager();
  if (!manager) {
    _isProcessing = false;
    return;
  }
  // Has to precede RunSubsequent, because the subsequent area's scan returns at once while the
  // manager reports an event in process.
  manager->DisableEventProcessing();

  if (BaseAnimator* animator = UsedAnimator(item)) {
    // The listener serves one run. Left in place, the next run of the same animator would finish
    // this entry again.
    animator->OnComplete.RemoveAllListeners();
    if (_isActiveEventItemObject) {
      // The placement itself happens in the action, which expects the object hidden.
      if (platform::GameObject* object = item.eventItemObject.Get()) object->SetActive(false);
      _isActiveEventItemObject = false;
    }
    if (!IsOnItem) {
      manager->ShowRoomEventsCanvas();
      manager->ShowMoveButtons();
    }
    manager->SetAvailableTouch(true);
  }

  // The action may destroy this area, after which no member may be touched, not even to clear
  // _isProcessing.
  const platform::Weak<TouchEvent> self(this);
  manager->TouchEventProcess(item, *this);
  if (!self.Get()) return;  // the action left the scene
  _isProcessing = false;

  // A message or a gimmick runs the subsequent area when it closes or is solved.
  if (item.eventType == TouchEventType::GIMMICK || item.eventType == TouchEventType::DISPLAY_MESSAGE) return;
  RunSubsequent();
}

// The subsequent area makes its own choice from its own entries and may name a further area, so
// one tap can lead from A to B to C.
void TouchEvent::RunSubsequent() {
  TouchEvent* subsequent = SubsequentTouchEvent.Get();
  if (!subsequent) return;
  StageManager* manager = Manager();
  if (!manager || !manager->EnterTouchChain(*subsequent)) return;
  subsequent->AvailableTouchEventProcess(true);
}

// Mirrors StartEvent but saves nothing, shows no item object and leaves the room controls visible.
// New taps are held off by the event-processing state alone.
void TouchEvent::LockEvent(const TouchEventItem& item) {
  platform::log::Trace("TouchEvent", "LockEvent");
  StageManager* manager = Manager();
  if (!manager) {
    _isProcessing = false;
    return;
  }
  manager->EnableEventProcessing();
  if (BaseAnimator* animator = UsedAnimator(item)) {
    animator->OnComplete.AddListener([self = platform::Weak<TouchEvent>(this), item] {
      if (TouchEvent* touchEvent = self.Get()) touchEvent->FinishLockEvent(item);
    });
    animator->LockAnimation();
    return;
  }
  FinishLockEvent(item);
}

void TouchEvent::FinishLockEvent(const TouchEventItem& item) {
  platform::log::Trace("TouchEvent", "FinishLockEvent");
  StageManager* manager = Manager();
  if (!manager) {
    _isProcessing = false;
    return;
  }
  manager->DisableEventProcessing();
  // A refusal changes no progress; at most it explains itself.
  std::optional<std::string> message;
  // With an animator, only its own message counts: if that is turned off, even a GIMMICK entry
  // shows nothing. The gimmick's message serves entries without one.
  if (BaseAnimator* animator = UsedAnimator(item)) {
    animator->OnComplete.RemoveAllListeners();
    if (animator->usePostLockMessage) message = animator->postLockMessageId;
  } else if (item.eventType == TouchEventType::GIMMICK) {
    if (const PostLockMessageSource* gimmick = LinkedGimmickLockMessage()) message = gimmick->PostLockMessageId();
  }
  if (message) manager->ShowMessage(*message);
  _isProcessing = false;
}

void TouchEvent::SubsequentProcessForDisplayMessageAndGimmick() { RunSubsequent(); }

// ---- TouchAreaImage ----

void TouchAreaImage::Awake() {
  // Replaces any configured colour with white; only the alpha differs, 0 for the authoring frame
  // and 1 otherwise.
  color = glm::vec4(1.0f, 1.0f, 1.0f, sprite == kAuthoringFrameSprite ? 0.0f : 1.0f);
}

// ---- RenderTextureRaycaster ----

std::optional<glm::vec2> RenderTextureRaycaster::ViewportPoint(glm::vec2 screenPoint) const {
  // Example: a 200 x 100 image at canvas scale 2 covers 400 x 200. With a centred pivot at (500,
  // 300) its lower left is (300, 200), so screen point (400, 250) gives (0.25, 0.25). Points
  // outside the image are not clamped and give values below 0 or above 1.
  const platform::RectTransform* image = renderTextureImageRect.Get();
  if (!image) return std::nullopt;
  glm::vec2 scale(1.0f);
  if (const platform::RectTransform* canvas = itemsCanvasRect.Get()) {
    const glm::vec3 local = canvas->GetTransform().LocalScale();
    scale = glm::vec2(local.x, local.y);
  }
  const glm::vec2 size = image->Size() * scale;
  // Guards the division below; written as negated comparisons, the tests reject NaN as well as
  // zero and negative sizes.
  if (!(size.x > 0.0f) || !(size.y > 0.0f)) return std::nullopt;
  // The image's position is its pivot on the screen.
  const platform::UiRect onScreen = image->ScreenRect();
  const glm::vec2 position = onScreen.Min() + image->pivot * onScreen.Size();
  const glm::vec2 lowerLeft = position - size * 0.5f;
  return (screenPoint - lowerLeft) / size;
}

void RenderTextureRaycaster::OnPointerDown(const platform::PointerEvent& event) {
  // Cleared before anything can fail, so that the release after a missed press does not reach the
  // target of an earlier one.
  savedTouchEvent = nullptr;
  savedButtonAnimator = nullptr;
  const platform::Camera* camera = renderItemCamera.Get();
  const std::optional<glm::vec2> viewport = ViewportPoint(event.position);
  if (!camera || !viewport) return;

  platform::RaycastHit hit;
  if (!platform::Physics::Raycast(GetEngine(), camera->ViewportPointToRay(*viewport), platform::Physics::kInfinity,
                                  hit) ||
      !hit.gameObject) {
    return;
  }
  if (TouchEvent* touchEvent = hit.gameObject->GetComponent<TouchEvent>()) {
    // Saved before the press is forwarded, since the press may remove the object; the weak
    // reference then turns null and the release goes nowhere.
    savedTouchEvent = touchEvent;
    touchEvent->OnPointerDown(event);
    return;
  }
  // A gimmick button on the item.
  for (const auto& component : hit.gameObject->Components()) {
    auto* handler = dynamic_cast<platform::PointerHandler*>(component.get());
    // Disabled handlers are passed over, and the first enabled one in component order takes the
    // press.
    if (!handler || !component->IsActiveAndEnabled()) continue;
    savedButtonAnimator = component.get();
    handler->OnPointerDown(event);
    return;
  }
}

// No new ray is cast: the release goes to whatever took the press, even if the pointer has moved
// off it.
void RenderTextureRaycaster::OnPointerUp(const platform::PointerEvent& event) {
  if (TouchEvent* touchEvent = savedTouchEvent.Get()) {
    touchEvent->OnPointerUp(event);
  } else if (platform::Component* button = savedButtonAnimator.Get()) {
    if (auto* handler = dynamic_cast<platform::PointerHandler*>(button)) handler->OnPointerUp(event);
  }
}

}  // namespace kestrova
