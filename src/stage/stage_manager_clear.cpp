// Badges, earned records and the stage clear: the GET_BADGE and CLEAR_GAME
// actions, the header's badge icons, the records the result screen and the
// collections read, the review question after a clear and the ending's share
// button.
#include <string>
#include <string_view>
#include <utility>

#include "constants/app_property.h"
#include "platform/deployment_settings.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/share.h"
#include "platform/tween.h"
#include "platform/text_layout.h"
#include "presentation/object_state_manager.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "stage/stage_hooks.h"
#include "stage/stage_manager.h"
#include "toolkit/mot_utility.h"
#include "ui/dialog_select_controller.h"
#include "ui/result_controller.h"

namespace kestrova {
namespace {

namespace records = AppProperty::DEFINE_RECORDS;

using AppProperty::Define::APP_SHARE_STRING_EN;
using AppProperty::Define::APP_SHARE_STRING_JP;
using AppProperty::Define::APP_SHARE_TAG_EN;
using AppProperty::Define::APP_SHARE_TAG_JP;
constexpr const char* kSharePictureName = "share01.png";

// The review question.
constexpr const char* kReviewTitleJP = "アプリのレビュー";
constexpr const char* kReviewTitleEN = "App Review";
constexpr const char* kReviewMessageJP =
    "「脱出ゲーム Kestrova」はいかがですか？\n<size=26>よろしければ本アプリのレビューをお願いいたします。"
    "高評価をいただけたら開発の励みになります。</size>";
constexpr const char* kReviewMessageEN = "Thank you!\nPlease write us a review.";
constexpr const char* kStoreLinkPrefix = "market://details?id=";

// The clear sequence, in seconds from the clear event.
constexpr float kClearCoverDuration = 3.0f;
// The cover takes 3 s, so the ending music at 6 s begins 3 s after the fade has finished.
constexpr float kClearMusicDelay = 6.0f;
constexpr float kClearResultDelay = 9.0f;
// A length rather than a moment: the reveal starts with the result at 9 s and ends at 9 + 2 = 11
// s.
constexpr float kClearRevealDuration = 2.0f;
// Counted from the moment the result is shown, not from the clear, so the question falls due at
// about 9 + 2 = 11 s, just as the reveal ends.
constexpr float kReviewDelay = 2.0f;
// Belongs to the badge icons and not to the clear: how long GetBadge waits before the animators
// are switched off again.
constexpr float kBadgeAnimationDuration = 1.0f;


template <class Hook>
Hook* HookOn(const platform::ObjectRef& ref) {
  // The reference is resolved anew on each call. A vanished object and an object without the
  // component both give null, so callers need just one check.
  platform::GameObject* object = ref.Get();
  return object ? object->GetComponent<Hook>() : nullptr;
}

void DisableIfEnabled(platform::Animator* animator) {
  if (animator && animator->IsEnabled()) animator->SetEnabled(false);
}

}  // namespace

// ---- records ----

bool StageManager::IsRecordUnlock(const std::string& recordId) const {
  // An id with no entry in the list counts as not unlocked.
  const SaveRecord* record = FindRecord(_progress.SaveRecordList(), recordId);
  return record && record->unlockRecord;
}

// Reads the flag without clearing it. The entry stays new until CheckedUnlockNewForStageResult is
// called with the same id.
bool StageManager::IsRecordUnlockNewForStageResult(const std::string& recordId) const {
  const SaveRecord* record = FindRecord(_progress.SaveRecordList(), recordId);
  return record && record->unlockNewForStageResult;
}

void StageManager::UnlockRecord(const std::string& recordId) {
  // The list is written to storage only when EarnRecord returns true; otherwise the call ends
  // without a save.
  if (!EarnRecord(_progress.SaveRecordList(), recordId, MotUtility::GetLocalDateTimeNow(GetEngine().WallClock()))) return;
  SaveRecords();
}

// Clears the "new" mark of one record. An empty id, an unknown id or a mark already cleared
// returns before the save, so repeated calls cost no extra write.
void StageManager::CheckedUnlockNewForStageResult(const std::string& recordId) {
  if (recordId.empty()) return;
  SaveRecord* record = FindRecord(_progress.SaveRecordList(), recordId);
  if (!record || !record->unlockNewForStageResult) return;
  record->unlockNewForStageResult = false;
  SaveRecords();
}

void StageManager::SaveRecords() { kestrova::SaveRecordList(GetEngine().Saves(), _progress.SaveRecordList()); }

void StageManager::CheckAllMissions() {
  if (MissionHook* missions = HookOn<MissionHook>(_missionController)) missions->CheckAllMissionsAndUnlock();
}

bool StageManager::IsNetworkReachable() const { return GetEngine().Device().IsNetworkReachable(); }

void StageManager::CreateSendData(const std::string& dataId) {
  if (dataId.empty()) return;
  // Held by reference so that the appended entry lands in the live list as well as in the one
  // written below.
  std::vector<SaveSendData>& sendDatas = SaveSendDataList();
  // One entry per id: a second request for the same id changes nothing and writes nothing.
  if (FindSendData(sendDatas, dataId)) return;
  AppendSendData(sendDatas, dataId);
  ::kestrova::SaveSendDataList(GetEngine().Saves(), sendDatas);
}

// ---- badges ----

void StageManager::GetBadge(const TouchEventItem& item) {
  platform::log::Trace("StageManager", "GetBadge");
  const std::string& badgeId = item.eventItemId;
  // Without a badge id the whole action stops here, before items are removed or the one-time event
  // is recorded.
  if (badgeId.empty()) return;
  // Stands outside the record check below, so the items are used up even when the badge was
  // already earned.
  if (item.useAutoRemoveItem) {
    RemoveItem(item.autoRemoveItemIdList, true);
    RefreshItemListView();
  }

  const std::string recordId = BadgeRecordId(_seriesAndStageId, badgeId);
  // Animation, sound and record belong to the first time only. The check has to come before
  // UnlockRecord, which would make it false.
  if (!IsRecordUnlock(recordId)) {
    platform::Animator* animator = nullptr;
    const char* state = nullptr;
    if (badgeId == records::STR_GOLD_BADGE_ID) {
      animator = _goldBadgeAnimator.Get();
      state = "GetGoldBadgeInUIAnimation1";
    } else if (badgeId == records::STR_SILVER_BADGE_ID) {
      animator = _silverBadgeAnimator.Get();
      state = "GetSilverBadgeInUIAnimation1";
    } else if (badgeId == records::STR_BRONZE_BADGE_ID) {
      animator = _bronzeBadgeAnimator.Get();
      state = "GetBronzeBadgeInUIAnimation1";
    }
    if (animator) {
      // CallGetBadgeFinishAnimation leaves the animators disabled, so this one must be enabled
      // again before it can play.
      animator->SetEnabled(true);
      animator->Play(state, 0, 0.0f);
    }
    // The lambda holds a raw this pointer; SetLink ties the delayed call to this object for that
    // reason.
    GetEngine()
        .Tweens()
        .DelayedCall(kBadgeAnimationDuration, [this] { CallGetBadgeFinishAnimation(); }, true)
        .SetLink(*this);
    PlaySE("item_get2");
    UnlockRecord(recordId);
  }

  // Runs after the record is made, so missions that depend on this badge can see it. It also runs
  // when the badge was already held.
  CheckAllMissions();

  if (item.isOnetimeEvent) {
    SaveProcessForKeyEvent(item.eventId);
    KLOG_DEBUG("stage", "イベント一度のみ");
    if (item.useImmediatelyRefreshObjectState) {
      if (ObjectStateManager* states = StateManagerOf(item.objectStateManager)) states->LoadProcess();
    }
  }

  // What concerns the local save is finished by now, so being offline skips only the upload.
  if (!IsNetworkReachable()) return;
  StatsUploadHook* uploader = HookOn<StatsUploadHook>(_uploader);
  if (!uploader) return;
  // The upload depends on its own "completed" check and not on the badge being new. A badge earned
  // offline can therefore still be sent if the action runs again with a connection.
  if (badgeId == records::STR_GOLD_BADGE_ID) {
    if (!uploader->IsSendGetGoldBadgeCompletedForDataServer(_seriesAndStageId)) uploader->SendGoldBadgeCount();
  } else if (badgeId == records::STR_SILVER_BADGE_ID) {
    if (!uploader->IsSendGetSilverBadgeCompletedForDataServer(_seriesAndStageId)) uploader->SendSilverBadgeCount();
  } else if (badgeId == records::STR_BRONZE_BADGE_ID) {
    if (!uploader->IsSendGetBronzeBadgeCompletedForDataServer(_seriesAndStageId)) uploader->SendBronzeBadgeCount();
  }
}

void StageManager::CallGetBadgeFinishAnimation() {
  platform::log::Trace("StageManager", "CallGetBadgeFinishAnimation");
  // The callback isn't told which badge was playing, so it goes through all three; null and
  // already disabled animators are skipped.
  DisableIfEnabled(_goldBadgeAnimator.Get());
  DisableIfEnabled(_silverBadgeAnimator.Get());
  DisableIfEnabled(_bronzeBadgeAnimator.Get());
}

// Only ever switches icons on. A badge without a record keeps whatever state its icon has in the
// scene.
void StageManager::RefreshBadgeArea() {
  const std::pair<std::string_view, platform::GameObject*> badges[] = {
      {records::STR_GOLD_BADGE_ID, _goldBadge.Get()},
      {records::STR_SILVER_BADGE_ID, _silverBadge.Get()},
      {records::STR_BRONZE_BADGE_ID, _bronzeBadge.Get()},
  };
  for (const auto& [badgeId, icon] : badges) {
    if (icon && IsRecordUnlock(BadgeRecordId(_seriesAndStageId, badgeId)) && !icon->ActiveSelf()) icon->SetActive(true);
  }
}

// ---- the clear ----

void StageManager::ClearGame(const std::string& endingId) {
  platform::log::Trace("StageManager", "ClearGame");
  (void)endingId;
  HideRoomEventsCanvas();
  HideMoveButtons();
  // Touch stays off through the whole clear sequence. The delayed step in RequestReview gives it
  // back, about 9 + 2 = 11 s after the clear.
  _isAvailableTouch = false;

  const std::string recordId = StageClearRecordId(_seriesAndStageId);
  // The record comes before the mission check, so that missions which look for this clear find it.
  if (!IsRecordUnlock(recordId)) UnlockRecord(recordId);
  CheckAllMissions();
  if (IsNetworkReachable()) {
    StatsUploadHook* uploader = HookOn<StatsUploadHook>(_uploader);
    if (uploader && !uploader->IsSendClearCompletedForDataServer(_seriesAndStageId)) uploader->SendClearCount();
  }

  // Every step is timed from the clear itself, so a slow frame can bring
  // two of them into one frame but never swap them.
  FadeIn(kClearCoverDuration);
  DelayMethod(kClearMusicDelay, [this] {
    if (SoundManager* sound = SoundManager::Instance) sound->PlayBGM(_stageBgmEnd, true);
  });
  DelayMethod(kClearResultDelay, [this] {
    // Nothing farther than one unit from the camera is drawn from here on, so the room doesn't
    // reappear when the cover fades out.
    if (platform::Camera* camera = MainCamera.Get()) camera->farClipPlane = 1.0f;
    if (ResultController* result = _resultController.Get()) result->ShowResult();
    FadeOut(kClearRevealDuration);
    // Starts its own timer from inside this step, so the question keeps its distance from the
    // result if the times above are changed.
    RequestReview();
  });
}

void StageManager::RequestReview() {
  platform::log::Trace("StageManager", "RequestReview");
  DelayMethod(kReviewDelay, [this] {
    platform::SaveStore& store = GetEngine().Saves();
    // The question is put only while the flag is unset; the touch release below runs either way.
    if (!LoadSystem(store).systemAppReviewCompletedForAndroid) {
      if (DialogSelectController* dialog = _dialogSelectController.Get()) {
        const bool english = IsEnglish(store);
        dialog->ShowDialog(english ? kReviewTitleEN : kReviewTitleJP,
                           english ? std::string(kReviewMessageEN) : platform::WithNoBreakSpaces(kReviewMessageJP),
                           [self = platform::Weak<StageManager>(this)](DialogSelectCallbackItem result) {
                             if (StageManager* stage = self.Get()) stage->DialogCallbackForAppReview(result);
                           });
      }
    }
    // Must stay outside the conditions above. A player who has already been to the review page, or
    // a scene without the dialog, would otherwise remain locked after the clear.
    _isAvailableTouch = true;
  });
}

void StageManager::DialogCallbackForAppReview(DialogSelectCallbackItem result) {
  KLOG_DEBUG("stage", "DialogCallbackForAppReview: {}", static_cast<int>(result));
  // Any other answer leaves the flag unset, so the question returns at the next clear.
  if (result != DialogSelectCallbackItem::APP_REVIEW) return;
  platform::SaveStore& store = GetEngine().Saves();
  SaveSystem system = LoadSystem(store);
  if (!system.systemAppReviewCompletedForAndroid) {
    // Set before the page opens: it records that the player agreed to go there, not that a review
    // was written.
    system.systemAppReviewCompletedForAndroid = true;
    SaveSystemRecord(store, system);
  }
  // The deployment's store page in the player's language when it names one,
  // else the store app's page of this package.
  const platform::DeploymentSettings& deployment = GetEngine().Deployment();
  const std::string& storePage = IsEnglish(store) ? deployment.storeUrlEnglish : deployment.storeUrlJapanese;
  GetEngine().Share().OpenUrl(storePage.empty() ? kStoreLinkPrefix + appPackageId : storePage);
}

// ---- sharing ----

std::string StageManager::ShareImagePath(bool english) const {
  // English gives "<folder>/Promotion/en/share01.png"; otherwise it is
  // "<folder>/Promotion/share01.png", with no language folder.
  const std::string folder = GetEngine().PackagedDataFolder().string();
  return folder + (english ? "/Promotion/en/" : "/Promotion/") + kSharePictureName;
}

void StageManager::ButtonClickForShareForEnding() {
  platform::log::Trace("StageManager", "ButtonClickForShareForEnding");
  // Also keeps the button silent during the clear sequence, while ClearGame has touch switched
  // off.
  if (!_isAvailableTouch) return;
  PlaySE("button_switch12");
  const bool english = IsEnglish(GetEngine().Saves());
  // The deployment's store page when it names one, else the scene's.
  const platform::DeploymentSettings& deployment = GetEngine().Deployment();
  // A copy, unlike the reference in DialogCallbackForAppReview, because the next line may replace
  // it.
  std::string link = english ? deployment.storeUrlEnglish : deployment.storeUrlJapanese;
  if (link.empty()) link = storePageUrlPrefix + appPackageId + "&hl=" + (english ? "en" : "ja");
  // Three lines: message, tag, link. The first operand must be a std::string, since two plain C
  // strings can't be joined with +.
  const std::string text = std::string(english ? APP_SHARE_STRING_EN : APP_SHARE_STRING_JP) + "\n" +
                           (english ? APP_SHARE_TAG_EN : APP_SHARE_TAG_JP) + "\n" + link;
  GetEngine().Share().Share(text, ShareImagePath(english));
}

}  // namespace kestrova
