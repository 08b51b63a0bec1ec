// The rewarded video of a scene manager: one preloaded ad, shown on request
// and reloaded after each show; when the player has earned the reward, the
// manager pays what the request was for. The stage and the home scene
// managers each hold one and differ only in what they pay.
//
// States: no ad -> loading -> ready -> showing -> closed -> loading again. A
// failed load leaves no ad until a close, a show failure or the second
// failed show attempt starts a new load.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "coins/coin_types.h"
#include "platform/weak.h"

namespace kestrova {

namespace platform {
class Component;
class Engine;
class RewardedAd;
}  // namespace platform

class DialogOkController;

class RewardedAdSlot {
 public:
  using RewardHandler = std::function<void(MovieAdsRequestType requestType)>;
  using OkDialogFinder = std::function<DialogOkController*()>;

  enum class State { NoAd, Loading, Ready, Showing };

  // `owner` is the scene manager that holds the slot (its engine serves the
  // ads, its life bounds every report); `reward` pays a request; `okDialog`
  // finds the scene's OK dialog for the error notice.
  RewardedAdSlot(platform::Component& owner, RewardHandler reward, OkDialogFinder okDialog);
  ~RewardedAdSlot();
  RewardedAdSlot(const RewardedAdSlot&) = delete;
  RewardedAdSlot& operator=(const RewardedAdSlot&) = delete;

  // At scene start: the first load.
  void SetupAdArea();
  // When the scene goes: the ad is destroyed and no report reaches the
  // slot any more.
  void Release();
  // Drops any held ad and asks for a new one.
  void LoadRewardedAd();
  void RegisterEventHandlers(platform::RewardedAd& ad);
  // Shows the held ad for `requestType`: true when it started. Otherwise
  // counts the failed attempt (the second forces a new load), shows the
  // error notice and returns false.
  bool ShowRewardedAd(MovieAdsRequestType requestType);
  void ShowDialogForAdError();
  void DialogCallbackForNetworkError();
  void StopBGMForMovieAd();
  void ResumeBGMForMovieAd();

  State GetState() const;
  static const char* StateName(State state);
  int AdErrorCount() const { return _adErrorCount; }
  MovieAdsRequestType SavedMovieAdsRequestType() const { return _savedMovieAdsRequestType; }
  // Rewards paid since the scene started (each shown ad pays at most once).
  int RewardsPaid() const { return _rewardsPaid; }

 private:
  platform::Engine& GetEngine() const;
  // The reward callback of the show numbered `showNumber`.
  void OnUserEarnedReward(std::uint64_t showNumber, const std::string& type, double amount);

  platform::Component& _owner;
  RewardHandler _reward;
  OkDialogFinder _okDialog;

  std::shared_ptr<platform::RewardedAd> _rewardedAd;
  int _adErrorCount = 0;
  MovieAdsRequestType _savedMovieAdsRequestType = MovieAdsRequestType::MOVIE_ADS_UNLOCK_HINT;

  bool _loading = false;
  bool _showing = false;
  // Each load and each show gets a number, so that a late answer of an
  // earlier one is told apart; a show pays at most once.
  std::uint64_t _loadNumber = 0;
  std::uint64_t _showNumber = 0;
  std::uint64_t _paidShowNumber = 0;
  int _rewardsPaid = 0;
  // Reports for the slot come through the owner's life: none after it died.
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace kestrova
