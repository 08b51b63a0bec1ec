// The message box: a message of the stage's database read line by line in
// the player's language, and what closing it sets off (the room refresh, the
// move buttons, the subsequent area, the deferred object-state refresh).
// Also the purpose hooks, which have no visible effect.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "presentation/object_state_manager.h"
#include "progress/global_records.h"
#include "stage/stage_manager.h"
#include "stage/touch_event.h"

namespace kestrova {
namespace {

void SetActiveIfDiffers(platform::GameObject* object, bool active) {
  if (object && object->ActiveSelf() != active) object->SetActive(active);
}

}  // namespace

void StageManager::ShowMessage(const std::string& messageId) {
  if (messageId == _currentMessageId) {
    ++_currentMessageIndex;
  } else {
    _currentMessageId = messageId;
    _currentMessageIndex = 0;
    _currentMessageInfo.reset();
    if (const MessageDataBase* messages = _messageDataBase.Get()) {
      if (const MessageInfo* info = messages->GetMessageInfoFromId(messageId)) _currentMessageInfo = *info;
    }
  }

  const bool english = IsEnglish(GetEngine().Saves());
  if (_currentMessageInfo) {
    const std::vector<std::string>& lines =
        english ? _currentMessageInfo->messageListEN : _currentMessageInfo->messageListJP;
    if (_currentMessageIndex >= 0 && static_cast<std::size_t>(_currentMessageIndex) < lines.size()) {
      if (platform::Text* text = _messageText.Get()) text->text = lines[static_cast<std::size_t>(_currentMessageIndex)];
      SetActiveIfDiffers(_messageArea.Get(), true);
      // The close mark says more lines follow.
      const bool isLastLine = static_cast<std::size_t>(_currentMessageIndex) + 1 == lines.size();
      SetActiveIfDiffers(_messageCloseButton.Get(), !isLastLine);
      HideMoveButtons();
      return;
    }
  } else {
    KLOG_DEBUG("stage", "ShowMessage: no message \"{}\"", messageId);
  }

  // Read to the end, or nothing to read: the stage goes on.
  HideMessage();
  RefreshDeferredObjectState();
}

void StageManager::RefreshDeferredObjectState() {
  std::optional<TouchEventItem>& deferred = IsAvailableItemCamera() ? _savedTouchEventItemOnItem : _savedTouchEventItem;
  if (!deferred || !deferred->useImmediatelyRefreshObjectState || !deferred->useRefreshAfterPostEventMessageForKeyEvent) {
    return;
  }
  ObjectStateManager* states = StateManagerOf(deferred->objectStateManager);
  if (!states) return;
  deferred.reset();
  states->LoadProcess();
}

void StageManager::RefreshMessage() {
  const std::string messageId = _currentMessageId;  // ShowMessage may clear the field
  ShowMessage(messageId);
}

void StageManager::HideMessage() {
  platform::log::Trace("StageManager", "HideMessage");
  // The room follows whatever progress was made while the message was open.
  RefreshMainCameraAndRoom("", true, MoveRoomType::MOVE_NULL, false, "", false, false);
  _currentMessageId.clear();
  _currentMessageInfo.reset();
  _currentMessageIndex = 0;
  SetActiveIfDiffers(_messageArea.Get(), false);
  if (!ShowingItemOrPopup()) ShowMoveButtons();

  if (TouchEvent* area = _savedSubsequentTouchEvent.Get(); area && area->SubsequentTouchEvent) {
    _savedSubsequentTouchEvent = nullptr;
    area->SubsequentProcessForDisplayMessageAndGimmick();
  }
}

bool StageManager::IsAvailableMessage() const {
  const platform::GameObject* area = _messageArea.Get();
  return area && area->ActiveSelf();
}

// ---- purpose ----

void StageManager::ShowPurpose() {}

void StageManager::HidePurpose() {}

void StageManager::ChangePurpose() {
  // The purpose text would follow the language; nothing displays it.
  (void)LoadConfig(GetEngine().Saves());
}

}  // namespace kestrova
