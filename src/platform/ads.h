// The rewarded video ads service. The engine owns one (Engine::Ads()).
//
// A scene loads a rewarded ad for a unit id and gets an ad object (or a load
// error); the ad object says whether it can show now, shows itself with a
// callback that receives the reward once the player has earned it, and
// tells its holder what happens through its notifications. Every report
// (load answers, notifications, rewards) is delivered on the main thread
// from the frame loop (DeliverEvents), never from inside the call that
// caused it, so a handler may destroy the ad or load the next one.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/weak.h"

namespace kestrova::platform {

class Engine;
class GameObject;
class Button;
class Text;

// One mediation adapter's state after initialisation.
struct AdapterStatus {
  std::string name;
  bool ready = false;
};

// What the service says the player earned. Games may ignore the amount.
struct AdReward {
  std::string type;
  double amount = 0.0;
};

// What an impression earned the publisher (the "paid" notification).
struct AdValue {
  std::int64_t valueMicros = 0;
  std::string currencyCode;
};

// A loaded rewarded ad. Its holder sets the notifications it wants before
// showing it; an ad shows once.
class RewardedAd {
 public:
  using RewardHandler = std::function<void(const AdReward& reward)>;

  virtual ~RewardedAd() = default;
  virtual bool CanShowAd() const = 0;
  // Shows the ad full screen; `onUserEarnedReward` runs when the player has
  // earned the reward (a service may report it more than once, or after the
  // close: callers guard what they pay).
  virtual void Show(RewardHandler onUserEarnedReward) = 0;
  // Releases the ad: no notification arrives after this (a reward already
  // earned may still arrive through the callback given to Show).
  virtual void Destroy() = 0;
  // The service's description of the load that produced it.
  virtual std::string ResponseInfo() const = 0;

  std::function<void()> onAdFullScreenContentOpened;
  std::function<void()> onAdFullScreenContentClosed;
  std::function<void(const std::string& error)> onAdFullScreenContentFailed;
  std::function<void()> onAdImpressionRecorded;
  std::function<void()> onAdClicked;
  std::function<void(const AdValue& value)> onAdPaid;
};

// The request of a load: no targeting, no extras.
struct AdRequest {};

class AdsService {
 public:
  using InitializationHandler = std::function<void(const std::vector<AdapterStatus>& adapters)>;
  // Either an ad (error empty) or a load error (ad null).
  using RewardedAdLoadHandler = std::function<void(std::shared_ptr<RewardedAd> ad, const std::string& error)>;

  virtual ~AdsService() = default;
  // The engine that owns the service, told when it is installed.
  virtual void AttachToEngine(Engine& /*engine*/) {}
  // Starts the service; `onDone` is called once it finished (possibly much
  // later, possibly never).
  virtual void Initialize(InitializationHandler onDone) = 0;
  virtual void LoadRewardedAd(const std::string& unitId, const AdRequest& request,
                              RewardedAdLoadHandler onLoaded) = 0;
  // Whether the application pauses while full-screen content is shown
  // (phones honour it on iOS only).
  virtual void SetAppPauseWhileShown(bool pause) = 0;
  virtual bool AppPauseWhileShown() const = 0;
  // Called by the engine once per frame with the frame's real time: runs
  // the reports that are due, on the main thread.
  virtual void DeliverEvents(float realDeltaSeconds) = 0;
  // Whether a report is waiting or comes due with time (a load, a video
  // playing): the frames that would deliver it cannot be left out.
  virtual bool HasTimedEvents() const { return true; }
};

// The desktop's ads: what a phone's service does, played out in the window
// (or headless) so every path of the game can be seen and tested.
//
// A load answers after `loadSeconds` of frames. Showing opens a full-screen
// "video" of its own on the engine's interface (an object "AdVideo" over
// every scene, with a countdown of `videoSeconds` and a close button);
// it reports opened and an impression, the reward once the countdown has
// run out, and closed when the player taps close. Closing before the end
// earns nothing. Loads are refused until the service was initialised (the
// splash starts it only when the player's consent allows ads).
//
// Faults, for tests and for a player who wants to see them:
enum class AdFault {
  None,
  LoadFails,         // every load answers with a network error
  NoFill,            // every load answers "no fill" (no ad to give)
  ShowFails,         // the ad loads but reports a failure when shown
  RewardTwice,       // the reward is reported twice for one video
  RewardAfterClose,  // the reward arrives only after the close
};

// "none", "load-fails", "no-fill", "show-fails", "reward-twice",
// "reward-after-close".
const char* AdFaultName(AdFault fault);
std::optional<AdFault> ParseAdFault(std::string_view name);

struct DesktopAdsSettings {
  float loadSeconds = 0.5f;
  float videoSeconds = 5.0f;
  AdFault fault = AdFault::None;
};

class DesktopAdsService : public AdsService {
 public:
  DesktopAdsService();
  explicit DesktopAdsService(DesktopAdsSettings settings);
  ~DesktopAdsService() override;

  void AttachToEngine(Engine& engine) override { _engine = &engine; }
  void Initialize(InitializationHandler onDone) override;
  void LoadRewardedAd(const std::string& unitId, const AdRequest& request, RewardedAdLoadHandler onLoaded) override;
  void SetAppPauseWhileShown(bool pause) override { _pauseWhileShown = pause; }
  bool AppPauseWhileShown() const override { return _pauseWhileShown; }
  void DeliverEvents(float realDeltaSeconds) override;
  bool HasTimedEvents() const override { return !_loads.empty() || !_reports.empty() || _showing.has_value(); }

  int InitializeCount() const { return _initializeCount; }
  bool IsInitialized() const { return _initializeCount > 0; }
  int LoadCount() const { return _loadCount; }
  // Videos shown so far (a show that failed is not counted).
  int ShowCount() const { return _showCount; }
  const DesktopAdsSettings& Settings() const { return _settings; }
  void SetSettings(const DesktopAdsSettings& settings) { _settings = settings; }
  // A fault takes effect from the next load (load faults) or show.
  void SetFault(AdFault fault) { _settings.fault = fault; }

  // The video on screen, while one is.
  bool IsVideoShown() const;
  float VideoSecondsLeft() const;
  Button* VideoCloseButton() const;
  Text* VideoCountdownText() const;

  // The video panel's report that its countdown ran out or that close was
  // tapped.
  void OnVideoFinished();
  void OnVideoClosed();

 private:
  class DesktopRewardedAd;
  friend class DesktopRewardedAd;

  struct PendingLoad {
    float secondsLeft = 0.0f;
    std::string unitId;
    RewardedAdLoadHandler onLoaded;
  };
  // What the ad on screen is, while its video runs.
  struct Showing {
    std::shared_ptr<DesktopRewardedAd> ad;
    RewardedAd::RewardHandler onReward;
    AdFault fault = AdFault::None;
    bool finished = false;
  };

  void Post(std::function<void()> report) { _reports.push_back(std::move(report)); }
  // Posts a notification of `ad` that is dropped if the ad is destroyed by
  // the time it is delivered.
  void PostNotification(const std::shared_ptr<DesktopRewardedAd>& ad, std::function<void(RewardedAd&)> call);
  void PostReward(const RewardedAd::RewardHandler& onReward);
  bool ShowAd(const std::shared_ptr<DesktopRewardedAd>& ad, RewardedAd::RewardHandler onReward);
  void OpenVideo();
  void CloseVideo();
  void DestroyAd(DesktopRewardedAd& ad);

  DesktopAdsSettings _settings;
  Engine* _engine = nullptr;
  int _initializeCount = 0;
  int _loadCount = 0;
  int _showCount = 0;
  int _nextAdNumber = 1;
  bool _pauseWhileShown = false;
  std::vector<PendingLoad> _loads;
  std::vector<std::weak_ptr<DesktopRewardedAd>> _ads;  // every ad given out, told when the service goes
  std::deque<std::function<void()>> _reports;
  std::optional<Showing> _showing;
  Weak<GameObject> _video;  // the panel's root (an engine root, persistent)
};

}  // namespace kestrova::platform
