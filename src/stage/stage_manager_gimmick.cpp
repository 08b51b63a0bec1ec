// Puzzles from the stage's side: opening one (its colliders off, its record
// made), the feedback when it is solved or answered wrongly, the gimmick
// canvas with its reset and automatic-answer buttons, and the automatic
// answer paid for with a coin or a rewarded video.
#include <cmath>
#include <string>
#include <utility>

#include <glm/geometric.hpp>

#include "constants/app_property.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "presentation/object_state_manager.h"
#include "progress/daily_login.h"
#include "progress/global_records.h"
#include "stage/gimmick_manager.h"
#include "stage/stage_hooks.h"
#include "stage/stage_manager.h"
#include "stage/touch_event.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {
namespace {

constexpr float kSolvedFeedbackDuration = 1.0f;
constexpr float kIncorrectFeedbackDuration = 0.5f;
// Serves two measures in IsCameraAtCurrentRoom: a distance in world units, and how far a
// quaternion dot product may be from 1.
constexpr float kCameraPoseTolerance = 0.0001f;

using AppProperty::NW::NW_REWARD_AD_ERROR1_EN;
using AppProperty::NW::NW_REWARD_AD_ERROR1_JP;
using AppProperty::NW::NW_REWARD_AD_ERROR_TITLE_EN;
using AppProperty::NW::NW_REWARD_AD_ERROR_TITLE_JP;

template <class Hook>
Hook* HookOn(const platform::ObjectRef& ref) {
  platform::GameObject* object = ref.Get();
  return object ? object->GetComponent<Hook>() : nullptr;
}

// Null covers both a destroyed object and one that carries no GimmickManager.
GimmickManager* ManagerOn(const platform::Weak<platform::GameObject>& object) {
  platform::GameObject* target = object.Get();
  return target ? target->GetComponent<GimmickManager>() : nullptr;
}

void RefreshObjectState(const platform::ObjectRef& ref) {
  if (ObjectStateManager* states = StageManager::StateManagerOf(ref)) states->LoadProcess();
}

}  // namespace

// ---- opening ----

void StageManager::Gimmick(const TouchEventItem& item, platform::GameObject* gimmickManager, bool isOnItem) {
  platform::log::Trace("StageManager", "Gimmick");
  if (gimmickManager == nullptr) return;
  GimmickManager* manager = gimmickManager->GetComponent<GimmickManager>();

  // A puzzle on an item and one in the room are kept in separate fields, so opening one on an item
  // leaves the room's saved puzzle, colliders and opening event as they are.
  if (isOnItem) {
    // Has to be stored before the gauge is updated: UpdateGaugeForGimmick finds its puzzle through
    // CurrentGimmick, which reads this field.
    _savedGimmickManagerOnItem = gimmickManager;
    platform::BoxCollider* collider = gimmickManager->GetComponent<platform::BoxCollider>();
    _savedColliderForGimmickOnItem = collider;
    if (manager) {
      manager->InitProcess();
      if (manager->IsSequenceGimmick()) UpdateGaugeForGimmick(manager->GetGaugeValue());
    }
    // Stays off while the puzzle is open; CancelGimmickCanvas enables it again through the saved
    // reference.
    if (collider) collider->SetEnabled(false);
    _savedGimmickTouchEventItemOnItem = item;
    return;
  }

  _savedGimmickManager = gimmickManager;
  _savedColliderForGimmicks.clear();
  // A room puzzle may carry several box colliders, so the components are walked instead of asking
  // for one. Those already being destroyed are left out.
  for (const auto& component : gimmickManager->Components()) {
    auto* collider = dynamic_cast<platform::BoxCollider*>(component.get());
    if (collider && !collider->IsDestroying()) _savedColliderForGimmicks.emplace_back(collider);
  }
  if (manager) {
    // InitProcess comes first, so the gauge value read next is that of the prepared puzzle.
    manager->InitProcess();
    if (manager->IsSequenceGimmick()) UpdateGaugeForGimmick(manager->GetGaugeValue());
  }
  for (const auto& weak : _savedColliderForGimmicks) {
    if (platform::BoxCollider* collider = weak.Get(); collider && collider->IsEnabled()) collider->SetEnabled(false);
  }
  // Stored as a copy, because the solved feedback and the closing steps read it long after the
  // touch that supplied the item has ended.
  _savedGimmickTouchEventItem = item;
  // The move to the puzzle's room shows the canvas when it arrives; a puzzle
  // opened where the camera already stands has no move to wait for.
  if (IsCameraAtCurrentRoom()) ShowGimmickCanvas();
}

bool StageManager::IsCameraAtCurrentRoom() const {
  const platform::Camera* camera = MainCamera.Get();
  // Without a camera or a current room the answer is no, and Gimmick then leaves the canvas to the
  // move.
  if (camera == nullptr || !_currentRoom) return false;
  const platform::Transform& t = camera->GetTransform();
  // For a transform without a parent the local pose is the world pose, so it can be read directly.
  const bool root = t.Parent() == nullptr;
  const glm::vec3 position = root ? t.LocalPosition() : t.Position();
  const glm::quat rotation = root ? t.LocalRotation() : t.Rotation();
  const glm::quat wanted = platform::EulerToQuat(_currentRoom->roomRotation);
  // A quaternion and its negative describe the same rotation, hence the inner abs: a dot product
  // of -0.99995 becomes 0.99995, is 0.00005 away from 1 and passes. The dot is the cosine of half
  // the angle between the two, so this tolerance accepts a turn of up to about 1.6 degrees.
  return glm::distance(position, _currentRoom->roomPosition) < kCameraPoseTolerance &&
         std::abs(std::abs(glm::dot(rotation, wanted)) - 1.0f) < kCameraPoseTolerance;
}

GimmickManager* StageManager::CurrentGimmick() const {
  // The item camera decides which of the two saved puzzles counts. Solving, wrong answers, the
  // gauge, reset and automatic answer all go through here, so the same code serves both places.
  return ManagerOn(IsAvailableItemCamera() ? _savedGimmickManagerOnItem : _savedGimmickManager);
}

// ---- solved and wrong ----

void StageManager::GimmickExcuted() {
  platform::log::Trace("StageManager", "GimmickExcuted");
  GimmickManager* current = CurrentGimmick();
  if (current == nullptr) return;
  // Fixed at the moment of solving, so the start and the end of the feedback use the same set of
  // saved fields even if the item camera changes in between.
  const bool onItem = IsAvailableItemCamera();
  // The puzzle may be destroyed during the one-second wait; the lamp step looks it up again and
  // skips it if it is gone.
  const platform::Weak<GimmickManager> gimmick = current;

  platform::Sequence sequence = GetEngine().Tweens().CreateSequence();
  // Paused while it is put together and played on the last line, so the start and completion
  // callbacks are in place before it runs.
  sequence.Pause().SetLink(*this);
  sequence.AppendInterval(kSolvedFeedbackDuration);
  sequence.OnStart([this, gimmick, onItem] {
    SetAvailableTouch(false);
    if (GimmickManager* solved = gimmick.Get()) solved->ChangeLampColorForCorrect();
    const std::optional<TouchEventItem>& opening =
        onItem ? _savedGimmickTouchEventItemOnItem : _savedGimmickTouchEventItem;
    if (opening && opening->useAutoRemoveItem) {
      // Copied first, so the list being worked through doesn't depend on the saved opening staying
      // unchanged during the removal.
      const std::vector<kestrova::RemoveItem> items = opening->autoRemoveItemIdList;
      RemoveItem(items, true);
      RefreshItemListView();
    }
  });
  // Touch is given back in both finishing methods, not here; a new path added at this point has to
  // do the same.
  sequence.OnComplete([this, onItem] {
    if (onItem) {
      FinishGimmickOnItem();
    } else {
      FinishGimmickInRoom();
    }
  });
  sequence.Play();
}

void StageManager::FinishGimmickInRoom() {
  // Comes before the early return, so a puzzle without a saved opening doesn't leave the stage
  // locked.
  SetAvailableTouch(true);
  if (!_savedGimmickTouchEventItem) return;
  // A copy, because the saved opening may change while the puzzle is being closed, and its message
  // and refresh settings are still needed afterwards.
  const TouchEventItem opening = *_savedGimmickTouchEventItem;
  // Closes the puzzle on the way.
  ButtonClickForMoveToBackRoom();

  // A waiting follow-up event takes over from here: the opening's own message and state refresh
  // are skipped.
  if (TouchEvent* area = _savedSubsequentTouchEvent.Get(); area && area->SubsequentTouchEvent) {
    // Cleared before the call, so the follow-up is used once and one saved during the call isn't
    // wiped out afterwards.
    _savedSubsequentTouchEvent = nullptr;
    area->SubsequentProcessForDisplayMessageAndGimmick();
    return;
  }
  if (opening.usePostEventMessage) ShowMessage(opening.postEventMessageId);
  if (opening.useImmediatelyRefreshObjectState && StateManagerOf(opening.objectStateManager)) {
    RefreshObjectState(opening.objectStateManager);
    _savedGimmickTouchEventItem.reset();
  }
}

void StageManager::FinishGimmickOnItem() {
  SetAvailableTouch(true);
  if (!_savedGimmickTouchEventItemOnItem) return;
  const TouchEventItem opening = *_savedGimmickTouchEventItemOnItem;
  // For a puzzle on an item the first entry of the room id list serves as the item's next state.
  // With an empty list the item keeps the state it has, and front() is never reached.
  if (IsItemGimmickOpen() && !opening.eventRoomIdList.empty()) {
    const std::string state = opening.eventRoomIdList.front();
    RefreshItemEvents(state);
    RefreshItemState(state, false);
    ResetObjectActionItem(false);
  }
  // This must run while the item camera is still the active one, since it picks the item's fields
  // by that. It releases the puzzle and its collider but leaves the canvas visible, so the hide
  // call follows.
  CancelGimmickCanvas();
  HideGimmickCanvas();
  if (opening.usePostEventMessage) ShowMessage(opening.postEventMessageId);
  if (opening.useImmediatelyRefreshObjectState) RefreshObjectState(opening.objectStateManager);
  // Dropped last, so the same solved opening can't be applied a second time.
  _savedGimmickTouchEventItemOnItem.reset();
}

void StageManager::StartGimmickIncorrectAnimation() {
  platform::log::Trace("StageManager", "StartGimmickIncorrectAnimation");
  GimmickManager* current = CurrentGimmick();
  if (current == nullptr) return;
  const platform::Weak<GimmickManager> gimmick = current;

  platform::Sequence sequence = GetEngine().Tweens().CreateSequence();
  sequence.Pause().SetLink(*this);
  // Wrong answers hold touch for half a second, against one second for a solved puzzle, and they
  // use up no items.
  sequence.AppendInterval(kIncorrectFeedbackDuration);
  sequence.OnStart([this, gimmick] {
    SetAvailableTouch(false);
    if (GimmickManager* wrong = gimmick.Get()) wrong->ChangeLampColorForIncorrect();
  });
  sequence.OnComplete([this, gimmick] {
    GimmickManager* wrong = gimmick.Get();
    // Only sequence puzzles have their gauge set back. The lamps return to default for either
    // kind.
    if (wrong && wrong->IsSequenceGimmick()) ResetGaugeForGimmick();
    if (wrong) wrong->ChangeLampColorForDefault();
    // Outside the null checks: touch must come back even if the puzzle vanished during the wait.
    SetAvailableTouch(true);
  });
  sequence.Play();
}

// ---- gauge ----

void StageManager::UpdateGaugeForGimmick(float value) {
  GimmickManager* current = CurrentGimmick();
  // The value is dropped without effect unless the puzzle in view is a sequence puzzle with a
  // gauge available, so callers needn't check this first.
  if (current && current->IsSequenceGimmick() && current->IsGaugeAvailable()) current->UpdateGaugeScale(value);
}

void StageManager::ResetGaugeForGimmick() {
  GimmickManager* current = CurrentGimmick();
  if (current && current->IsSequenceGimmick() && current->IsGaugeAvailable()) current->ResetGaugeScale();
}

// ---- the gimmick canvas ----

void StageManager::ButtonClickForResetGimmick() {
  platform::log::Trace("StageManager", "ButtonClickForResetGimmick");
  // While solved or wrong feedback has touch switched off, a reset would clear the input under the
  // running sequence.
  if (!_isAvailableTouch) return;
  GimmickManager* current = CurrentGimmick();
  if (current == nullptr) return;
  current->ResetInput(true);
  ResetGaugeForGimmick();
  PlaySE("button_switch10");
}

void StageManager::ShowGimmickCanvas() {
  if (platform::Canvas* canvas = _gimmickCanvas.Get(); canvas && !canvas->IsEnabled()) canvas->SetEnabled(true);
}

void StageManager::HideGimmickCanvas() {
  if (platform::Canvas* canvas = _gimmickCanvas.Get(); canvas && canvas->IsEnabled()) canvas->SetEnabled(false);
}

void StageManager::CancelGimmickCanvas() {
  platform::log::Trace("StageManager", "CancelGimmickCanvas");
  // On an item, only the item's puzzle is released and the method returns; a room puzzle opened
  // underneath stays saved with its colliders off.
  if (IsAvailableItemCamera()) {
    _savedGimmickManagerOnItem = nullptr;
    if (platform::BoxCollider* collider = _savedColliderForGimmickOnItem.Get()) collider->SetEnabled(true);
    _savedColliderForGimmickOnItem = nullptr;
    return;
  }
  // From here on CurrentGimmick gives null for the room, so gauge, reset and answer calls do
  // nothing until another puzzle is opened.
  _savedGimmickManager = nullptr;
  for (const auto& weak : _savedColliderForGimmicks) {
    // The references are weak, so colliders destroyed while the puzzle was open are passed over.
    if (platform::BoxCollider* collider = weak.Get(); collider && !collider->IsEnabled()) collider->SetEnabled(true);
  }
  _savedColliderForGimmicks.clear();
}

// ---- the automatic answer ----

void StageManager::ButtonClickForAutoAnswerGimmick() {
  platform::log::Trace("StageManager", "ButtonClickForAutoAnswerGimmick");
  if (!_isAvailableTouch) return;
  PlaySE("button_switch10");
  if (AutoAnswerDialogHook* dialog = HookOn<AutoAnswerDialogHook>(_dialogAutoAnswerController)) {
    // The answer comes back at a time the player chooses, so the dialog gets a weak reference and
    // not a bare this pointer.
    const platform::Weak<StageManager> self = this;
    dialog->Show([self](DialogAutoAnswerCallbackItem result) {
      if (StageManager* stage = self.Get()) stage->DialogCallbackForAutoAnswer(result);
    });
  }
}

void StageManager::DialogCallbackForAutoAnswer(DialogAutoAnswerCallbackItem result) {
  KLOG_DEBUG("stage", "DialogCallbackForAutoAnswer:{}", ToString(result));
  switch (result) {
    case DialogAutoAnswerCallbackItem::ANSWER_MOVIE_ADS:
      ShowAutoAnswerAd(false);
      break;
    case DialogAutoAnswerCallbackItem::ANSWER_WITH_COINS:
      // Payment comes first and the puzzle answers only if it succeeded; a refusal leads to the
      // shortage dialog, which can offer the video instead.
      if (CheckAndUseCoinsForAutoAnswer()) {
        PlaySE("suzu2");
        if (GimmickManager* current = CurrentGimmick()) current->AutoAnswer();
      } else {
        PlaySE("button_switch12");
        if (CoinShortageDialogHook* shortage = HookOn<CoinShortageDialogHook>(_dialogCoinShortageController)) {
          const platform::Weak<StageManager> self = this;
          shortage->Show(DialogCoinShortageType::SHORTAGE_AUTO_ANSWER, [self](DialogCoinShortageCallbackItem answer) {
            if (StageManager* stage = self.Get()) stage->DialogCallbackForAutoAnswerShortage(answer);
          });
        }
      }
      break;
    case DialogAutoAnswerCallbackItem::CANCEL:
      break;
  }
}

bool StageManager::CheckAndUseCoinsForAutoAnswer() {
  // A true result is treated by the caller as coins already taken, so it must not be called merely
  // to see whether the player could afford the answer.
  return PayCoins(GetEngine().Saves(), AppProperty::NUMBER_OF_COIN::AUTO_ANSWER);
}

void StageManager::DialogCallbackForAutoAnswerShortage(DialogCoinShortageCallbackItem result) {
  KLOG_DEBUG("stage", "DialogCallbackForAutoAnswerShortage:{}", ToString(result));
  // Other choices need no work here. The flag tells ShowAutoAnswerAd that it is the shortage
  // dialog that has to be closed.
  if (result == DialogCoinShortageCallbackItem::AUTO_ANSWER_MOVIE_ADS) ShowAutoAnswerAd(true);
}

void StageManager::CheckAndResetDailyLoginBonusAndDate() {
  CheckAndResetDailyLoginBonus(GetEngine().Saves(), GetEngine().WallClock(), HookOn<MissionHook>(_missionController));
}

// The single place where a finished video turns into its reward, for hints, answers, memos and
// free coins as well as puzzles. The request type given when the ad was started selects the case.
void StageManager::RewardForMovieAds(MovieAdsRequestType requestType) {
  KLOG_INFO("stage", "RewardForMovieAds:{}", ToString(requestType));
  switch (requestType) {
    case MovieAdsRequestType::MOVIE_ADS_UNLOCK_HINT:
      // Hooks are looked up when the reward arrives, not when the ad was requested, so no pointer
      // is held while the video plays.
      if (HintRewardHook* hints = HookOn<HintRewardHook>(_hintController)) hints->UnlockOneHintProcess();
      break;
    case MovieAdsRequestType::MOVIE_ADS_UNLOCK_ANSWER:
      if (HintRewardHook* hints = HookOn<HintRewardHook>(_hintController)) hints->UnlockOneAnswerProcess();
      break;
    case MovieAdsRequestType::MOVIE_ADS_AUTO_ANSWER:
      // The puzzle in view when the reward arrives answers itself.
      if (GimmickManager* current = CurrentGimmick()) current->AutoAnswer();
      break;
    case MovieAdsRequestType::MOVIE_ADS_UNLOCK_MEMO:
      if (MemoRewardHook* memo = HookOn<MemoRewardHook>(_memoController)) memo->UnlockMemoProcess();
      break;
    case MovieAdsRequestType::MOVIE_ADS_GET_FREE_COIN:
      if (FreeCoinRewardHook* menu = HookOn<FreeCoinRewardHook>(_menuController)) {
        menu->GetFreeCoin(AppProperty::NUMBER_OF_COIN::GET_FREE_COIN_1DAY_NUMBER);
      }
      break;
  }
}

void StageManager::ShowAutoAnswerAd(bool fromShortageDialog) {
  // Only starts the video. The puzzle isn't answered here but in RewardForMovieAds, when the
  // reward comes in with this request type.
  const bool started = ShowRewardedAd(MovieAdsRequestType::MOVIE_ADS_AUTO_ANSWER);
  if (started) {
    // Two dialogs lead here, and just the one the player came from is hidden.
    if (fromShortageDialog) {
      if (CoinShortageDialogHook* shortage = HookOn<CoinShortageDialogHook>(_dialogCoinShortageController)) {
        shortage->Hide();
      }
    } else if (AutoAnswerDialogHook* dialog = HookOn<AutoAnswerDialogHook>(_dialogAutoAnswerController)) {
      dialog->Hide();
    }
    return;
  }
  // The ad didn't start: the dialog behind stays open, so after this notice the player can still
  // pick another way.
  if (DialogOkController* ok = _dialogOkController.Get()) {
    const bool english = IsEnglish(GetEngine().Saves());
    ok->ShowDialog(english ? NW_REWARD_AD_ERROR_TITLE_EN : NW_REWARD_AD_ERROR_TITLE_JP,
                   english ? NW_REWARD_AD_ERROR1_EN : NW_REWARD_AD_ERROR1_JP, nullptr);
  }
}

}  // namespace kestrova
