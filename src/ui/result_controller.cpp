/*
 * Swaps the stage view for the result panel and back. ShowResult turns the main camera off, hides
 * the stage interface, enables the panel and runs ShowBadge, which asks StageManager about each
 * badge and schedules the end of its animation. HideResult undoes the swap and then calls
 * CompleteHandler. The panel's enabled flag is the one record of whether the screen is shown, so
 * both go through IsShown.
 */
#include "ui/result_controller.h"

#include <optional>
#include <string>
#include <string_view>

#include "constants/app_property.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/scene3d.h"
#include "platform/tween.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "stage/stage_hooks.h"
#include "stage/stage_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(ResultController)

namespace {

void PlaySE(const char* name) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlaySE(name);
}

// The finish calls come a second late, when the animator may be gone or already off; both cases
// are left alone.
void DisableIfEnabled(platform::Animator* animator) {
  if (animator && animator->IsEnabled()) animator->SetEnabled(false);
}

}  // namespace

void ResultController::InitProcess() {
  const std::optional<SaveConfig> config = LoadConfig(GetEngine().Saves());
  // Without a saved config, or in another language, the label keeps the text the scene gave it.
  if (config && config->configLanguage == LanguageValue::EN) {
    if (platform::Text* label = _officialText.Get()) label->text = "Official SNS";
  }
}

bool ResultController::IsShown() const {
  const platform::Canvas* panel = _resultCanvas.Get();
  return panel && panel->IsEnabled();
}

void ResultController::ShowResult() {
  platform::log::Trace("ResultController", "ShowResult");
  if (IsShown()) return;
  if (StageManager* stage = StageManager::Instance(GetEngine())) {
    if (platform::Camera* camera = stage->MainCamera.Get(); camera && camera->IsEnabled()) camera->SetEnabled(false);
    stage->HideStaticAndDynamicUI();
  }
  if (platform::Canvas* panel = _resultCanvas.Get()) panel->SetEnabled(true);
  ShowBadge();
}

void ResultController::HideResult() {
  platform::log::Trace("ResultController", "HideResult");
  if (IsShown()) {
    // IsShown has just found the panel, so the reference is used without another null test.
    _resultCanvas.Get()->SetEnabled(false);
    if (StageManager* stage = StageManager::Instance(GetEngine())) {
      if (platform::Camera* camera = stage->MainCamera.Get(); camera && !camera->IsEnabled()) camera->SetEnabled(true);
      stage->ShowStaticAndDynamicUI();
    }
  }
  // A copy: the handler may replace itself.
  const std::function<void()> handler = CompleteHandler;
  // Runs after the camera and the interface are back, so the handler starts from the restored
  // stage view.
  if (handler) handler();
}

void ResultController::ShowBadge() {
  StageManager* stage = StageManager::Instance(GetEngine());
  if (!stage) return;
  // One row ties a badge's record to its picture, animator, state name and finish method, so a
  // single loop serves all three badges.
  struct Badge {
    std::string_view badgeId;
    platform::Animator* animator;
    platform::GameObject* picture;
    const char* state;
    void (ResultController::*finish)();
  };
  const Badge badges[] = {
      {AppProperty::DEFINE_RECORDS::STR_GOLD_BADGE_ID, _goldBadgeAnimator.Get(), _goldBadge.Get(),
       "GetGoldBadgeInResultUIAnimation1", &ResultController::CallShowGoldBadgeFinishAnimation},
      {AppProperty::DEFINE_RECORDS::STR_SILVER_BADGE_ID, _silverBadgeAnimator.Get(), _silverBadge.Get(),
       "GetSilverBadgeInResultUIAnimation1", &ResultController::CallShowSilverBadgeFinishAnimation},
      {AppProperty::DEFINE_RECORDS::STR_BRONZE_BADGE_ID, _bronzeBadgeAnimator.Get(), _bronzeBadge.Get(),
       "GetBronzeBadgeInResultUIAnimation1", &ResultController::CallShowBronzeBadgeFinishAnimation},
  };
  for (const Badge& badge : badges) {
    const std::string recordId = BadgeRecordId(stage->GetSeriesAndStageId(), badge.badgeId);
    // Earned and new are separate questions: an earned badge gets its picture every time, but only
    // one still marked new goes on to the animation.
    if (stage->IsRecordUnlock(recordId) && badge.picture && !badge.picture->ActiveSelf()) {
      badge.picture->SetActive(true);
    }
    if (!stage->IsRecordUnlockNewForStageResult(recordId)) continue;
    // The mark is cleared as the animation starts, not when it ends, so a repeated ShowBadge does
    // not animate the same badge again.
    stage->CheckedUnlockNewForStageResult(recordId);
    if (badge.animator) {
      badge.animator->SetEnabled(true);
      badge.animator->Play(badge.state, 0, 0.0f);
    }
    // Real time: the screen's animations do not follow the game's time scale.
    GetEngine().Tweens().DelayedCall(1.0f, [this, finish = badge.finish] { (this->*finish)(); }, true).SetLink(*this);
    // With gold and silver both new, gold plays the sound and sets the flag, and silver finds it
    // set. Nothing in this class resets the flag, so showing the result again on the same object
    // stays silent.
    if (!_isShine) {
      PlaySE("shine1");
      _isShine = true;
    }
  }
}

void ResultController::ButtonClickForHome() {
  StageManager* stage = StageManager::Instance(GetEngine());
  // The touch test comes before the sound, so a refused press gives no click.
  if (!stage || !stage->IsAvailableTouch()) return;
  PlaySE("button_switch12");
  stage->ExitHome();
}

void ResultController::ButtonClickForStageTitle() {
  StageManager* stage = StageManager::Instance(GetEngine());
  if (!stage || !stage->IsAvailableTouch()) return;
  PlaySE("button_switch12");
  stage->ExitStageTitle();
}

void ResultController::ButtonClickForCredit() {
  PlaySE("button_switch12");
  platform::GameObject* object = _creditController.Get();
  // The credits are found through the CreditHook interface on the referenced object; with no
  // object or no hook, only the click is heard.
  if (CreditHook* credit = object ? object->GetComponent<CreditHook>() : nullptr) credit->ShowCredit();
}

void ResultController::CallShowGoldBadgeFinishAnimation() { DisableIfEnabled(_goldBadgeAnimator.Get()); }
void ResultController::CallShowSilverBadgeFinishAnimation() { DisableIfEnabled(_silverBadgeAnimator.Get()); }
void ResultController::CallShowBronzeBadgeFinishAnimation() { DisableIfEnabled(_bronzeBadgeAnimator.Get()); }

}  // namespace kestrova
