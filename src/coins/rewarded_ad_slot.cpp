/*
 * Keeps one rewarded video loaded, shows it on request and reports the earned reward to the
 * handler given at construction. SetupAdArea starts the first load; the load's answer stores the
 * ad and attaches its event handlers, and closing the video loads the next one. Callbacks from the
 * ads service may come late, so those that use the slot first check a weak reference to _alive,
 * and load and show numbers sort out stale or repeated reports. Release ends all of this for good.
 */
#include "coins/rewarded_ad_slot.h"

#include <utility>

#include "constants/app_property.h"
#include "platform/ads.h"
#include "platform/deployment_settings.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {

namespace {
constexpr const char* kLog = "ads";
}  // namespace

// Construction only stores the handlers; no ad is requested until SetupAdArea.
RewardedAdSlot::RewardedAdSlot(platform::Component& owner, RewardHandler reward, OkDialogFinder okDialog)
    : _owner(owner), _reward(std::move(reward)), _okDialog(std::move(okDialog)) {}

RewardedAdSlot::~RewardedAdSlot() {
  // The ad belongs to the scene: it goes with it (and its video with it).
  if (_rewardedAd) _rewardedAd->Destroy();
}

platform::Engine& RewardedAdSlot::GetEngine() const { return _owner.GetEngine(); }

void RewardedAdSlot::SetupAdArea() { LoadRewardedAd(); }

void RewardedAdSlot::Release() {
  // The token goes first, so a callback set off by Destroy below already finds it expired. It is
  // not created again, so later calls to LoadRewardedAd return at once.
  _alive.reset();
  _loading = false;
  _showing = false;
  if (_rewardedAd) {
    _rewardedAd->Destroy();
    _rewardedAd.reset();
  }
}

void RewardedAdSlot::LoadRewardedAd() {
  if (!_alive) return;  // released with its scene
  if (_rewardedAd) {
    _rewardedAd->Destroy();
    _rewardedAd.reset();
  }
  _showing = false;
  _loading = true;
  // If load 1 is still pending when load 2 starts, the answer to load 1 finds 1 != 2 and destroys
  // its ad instead of replacing the newer one.
  const std::uint64_t loadNumber = ++_loadNumber;
  KLOG_INFO(kLog, "Loading the rewarded ad.");
  // The callback holds only a weak reference; a shared one would keep the token alive and defeat
  // the check. The check has to come before any use of `this`.
  const std::weak_ptr<int> alive = _alive;
  GetEngine().Ads().LoadRewardedAd(
      GetEngine().Deployment().adsRewardedUnitId, platform::AdRequest{},
      [this, alive, loadNumber](std::shared_ptr<platform::RewardedAd> ad, const std::string& error) {
        if (alive.expired()) {
          if (ad) ad->Destroy();
          return;
        }
        if (loadNumber != _loadNumber) {  // a newer load replaced this one
          if (ad) ad->Destroy();
          return;
        }
        _loading = false;
        // An ad that arrives together with an error counts as a failure too. No retry is started
        // here.
        if (!ad || !error.empty()) {
          KLOG_INFO(kLog, "Rewarded ad failed to load an ad with error : {}", error);
          if (ad) ad->Destroy();
          return;
        }
        KLOG_INFO(kLog, "Rewarded ad loaded with response : {}", ad->ResponseInfo());
        _rewardedAd = std::move(ad);
        // `ad` is empty after the move, so the handlers are attached through the member.
        RegisterEventHandlers(*_rewardedAd);
      });
}

void RewardedAdSlot::RegisterEventHandlers(platform::RewardedAd& ad) {
  const std::weak_ptr<int> alive = _alive;
  ad.onAdFullScreenContentOpened = [this, alive] {
    if (alive.expired()) return;
    KLOG_INFO(kLog, "Rewarded ad opening.");
    StopBGMForMovieAd();
    GetEngine().Ads().SetAppPauseWhileShown(true);
  };
  ad.onAdFullScreenContentClosed = [this, alive] {
    if (alive.expired()) return;
    KLOG_INFO(kLog, "Rewarded ad closed.");
    // Undoes the setting made when the video opened.
    GetEngine().Ads().SetAppPauseWhileShown(false);
    // The time scale is set to 1 whatever it was before the video.
    GetEngine().SetTimeScale(1.0f);
    // The shown ad is spent; this drops it, clears _showing and requests the next one.
    LoadRewardedAd();
    ResumeBGMForMovieAd();
  };
  ad.onAdFullScreenContentFailed = [this, alive](const std::string& error) {
    if (alive.expired()) return;
    KLOG_ERROR(kLog, "Rewarded ad failed to show with error: {}", error);
    // This failure leaves _adErrorCount alone, which counts only attempts that ShowRewardedAd
    // turned down.
    LoadRewardedAd();
  };
  ad.onAdImpressionRecorded = [alive] {
    if (!alive.expired()) KLOG_INFO(kLog, "Rewarded ad recorded an impression.");
  };
  ad.onAdClicked = [alive] {
    if (!alive.expired()) KLOG_INFO(kLog, "Rewarded ad recorded a click.");
  };
  ad.onAdPaid = [](const platform::AdValue&) {};
}

bool RewardedAdSlot::ShowRewardedAd(MovieAdsRequestType requestType) {
  if (_rewardedAd && _rewardedAd->CanShowAd()) {
    // The request type and show number are set before Show, so a reward reported from within that
    // call already pays the right request.
    _savedMovieAdsRequestType = requestType;
    _showing = true;
    const std::uint64_t showNumber = ++_showNumber;
    const std::weak_ptr<int> alive = _alive;
    // The ad object may be replaced before a late reward arrives: keep it
    // alive for the call.
    const std::shared_ptr<platform::RewardedAd> ad = _rewardedAd;
    ad->Show([this, alive, showNumber](const platform::AdReward& reward) {
      if (!alive.expired()) OnUserEarnedReward(showNumber, reward.type, reward.amount);
    });
    return true;
  }
  // Only reaching the limit resets the count; a successful show in between does not. With a limit
  // of 2, the first refusal leaves 1 and the second sets 0 and loads again, which also makes the
  // answer of a load still pending stale.
  _adErrorCount += 1;
  if (_adErrorCount >= AppProperty::Define::RETRY_COUNT_FOR_SHOW_AD) {
    _adErrorCount = 0;
    LoadRewardedAd();
  }
  ShowDialogForAdError();
  return false;
}

void RewardedAdSlot::OnUserEarnedReward(std::uint64_t showNumber, const std::string& type, double amount) {
  KLOG_INFO(kLog, "Rewarded ad rewarded the user. Type: {}, amount: {}.", type, amount);
  // One reward per shown ad, however often (or late) the service reports
  // it: a second report for the same show pays nothing.
  if (showNumber <= _paidShowNumber) {
    KLOG_WARN(kLog, "the reward of this ad was already paid: the repeated report is ignored");
    return;
  }
  // Marked as paid before the handler runs, so a repeated report arriving during the handler is
  // refused as well.
  _paidShowNumber = showNumber;
  ++_rewardsPaid;
  if (_reward) _reward(_savedMovieAdsRequestType);
}

void RewardedAdSlot::ShowDialogForAdError() {
  // Without a finder or a dialog the notice is skipped, and ShowRewardedAd still returns false to
  // its caller.
  DialogOkController* ok = _okDialog ? _okDialog() : nullptr;
  if (!ok) return;
  const bool english = IsEnglish(GetEngine().Saves());
  const std::weak_ptr<int> alive = _alive;
  ok->ShowDialog(english ? AppProperty::NW::NW_REWARD_AD_ERROR_TITLE_EN : AppProperty::NW::NW_REWARD_AD_ERROR_TITLE_JP,
                 english ? AppProperty::NW::NW_REWARD_AD_ERROR1_EN : AppProperty::NW::NW_REWARD_AD_ERROR1_JP,
                 [this, alive](auto) {
                   if (!alive.expired()) DialogCallbackForNetworkError();
                 });
}

void RewardedAdSlot::DialogCallbackForNetworkError() { KLOG_DEBUG(kLog, "DialogCallbackForNetworkError"); }

void RewardedAdSlot::StopBGMForMovieAd() {
  // Without a sound manager instance, both music calls do nothing.
  if (SoundManager* sound = SoundManager::Instance) sound->StopBGM();
}

void RewardedAdSlot::ResumeBGMForMovieAd() {
  if (SoundManager* sound = SoundManager::Instance) sound->ResumeBGM(false);
}

RewardedAdSlot::State RewardedAdSlot::GetState() const {
  // An ad is held both while ready and while showing, so the showing test must come first. Loading
  // is seen only with no ad held, which LoadRewardedAd ensures by dropping the old one.
  if (_rewardedAd && _showing) return State::Showing;
  if (_rewardedAd) return State::Ready;
  if (_loading) return State::Loading;
  return State::NoAd;
}

const char* RewardedAdSlot::StateName(State state) {
  switch (state) {
    case State::Loading:
      return "loading";
    case State::Ready:
      return "ready";
    case State::Showing:
      return "showing";
    case State::NoAd:
      // NoAd shares the final return with any number outside the enum.
      break;
  }
  return "no-ad";
}

}  // namespace kestrova
