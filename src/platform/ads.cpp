/*
 * Plays rewarded ads inside the desktop window. A load waits out a timer, a show opens a video
 * panel built from engine objects, and load answers, ad notifications and rewards go through the
 * _reports queue. DeliverEvents must run every frame: it ages the loads, turns due ones into an ad
 * or an error, then runs the queue. The panel counts down by itself and calls back into the
 * service, which keeps the ad on screen in _showing and its panel in _video. Ads point back to the
 * service with a raw pointer that the destructor clears.
 */
#include "platform/ads.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/weak.h"

namespace kestrova::platform {

namespace {

// Both AdFaultName and ParseAdFault search this table, so one row per fault keeps the two
// directions in step.
constexpr std::pair<AdFault, const char*> kFaultNames[] = {
    {AdFault::None, "none"},
    {AdFault::LoadFails, "load-fails"},
    {AdFault::NoFill, "no-fill"},
    {AdFault::ShowFails, "show-fails"},
    {AdFault::RewardTwice, "reward-twice"},
    {AdFault::RewardAfterClose, "reward-after-close"},
};

// Over every scene's canvases and the fader.
constexpr int kVideoSortingOrder = 30000;

// The video's own screen: counts its seconds down in real time (a game's
// time scale does not reach it) and tells the service when it ran out.
class AdVideoPanel : public Component {
  KESTROVA_COMPONENT_NO_FIELDS("AdVideoPanel")
 public:
  DesktopAdsService* service = nullptr;
  Text* countdown = nullptr;
  float secondsLeft = 0.0f;
  bool finished = false;

  // Rounds up, so 4.2 seconds left reads as 5 and 0.3 as 1; the text does not reach 0 while time
  // remains.
  void Refresh() {
    if (!countdown) return;
    countdown->text = finished ? std::string("Reward earned: you may close the video")
                               : fmt::format("Reward in {} s", static_cast<int>(std::ceil(secondsLeft)));
  }

 protected:
  void Update() override {
    if (finished) return;
    secondsLeft = std::max(0.0f, secondsLeft - GetEngine().Time().unscaledDeltaTime);
    if (secondsLeft <= 0.0f) {
      // Set before the service is told, so later updates return early and the end is reported
      // once.
      finished = true;
      Refresh();
      if (service) service->OnVideoFinished();
      return;
    }
    Refresh();
  }
};

// Anchors on opposite corners with a zero size delta make the rectangle exactly as large as its
// parent, at any window size.
RectTransform& Stretch(GameObject& object) {
  auto& rect = object.AddComponent<RectTransform>();
  rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  rect.SetSizeDelta({0.0f, 0.0f});
  return rect;
}

Text& AddLabel(GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
               const std::string& value, int fontSize) {
  GameObject& object = parent.AddChild(name);
  auto& rect = object.AddComponent<RectTransform>();
  rect.SetAnchoredPosition(position);
  rect.SetSizeDelta(size);
  auto& label = object.AddComponent<Text>();
  label.text = value;
  label.fontSize = fontSize;
  label.color = {1.0f, 1.0f, 1.0f, 1.0f};
  label.alignment = TextAlignment::MiddleCenter;
  // Labels let touches through. The one on the close button covers it completely and would
  // otherwise take its taps.
  label.raycastTarget = false;
  return label;
}

}  // namespace

const char* AdFaultName(AdFault fault) {
  for (const auto& [value, name] : kFaultNames) {
    if (value == fault) return name;
  }
  return "none";
}

std::optional<AdFault> ParseAdFault(std::string_view name) {
  for (const auto& [value, text] : kFaultNames) {
    if (name == text) return value;
  }
  return std::nullopt;
}

// ---- the ad object ----

class DesktopAdsService::DesktopRewardedAd : public RewardedAd,
                                             public std::enable_shared_from_this<DesktopRewardedAd> {
 public:
  DesktopRewardedAd(DesktopAdsService& service, int number, std::string unitId)
      : _service(&service), _number(number), _unitId(std::move(unitId)) {}

  // Nothing sets _shown back, so one accepted show uses the ad up, even one that then fails
  // through the ShowFails fault.
  bool CanShowAd() const override { return _service && !_destroyed && !_shown; }
  void Show(RewardHandler onUserEarnedReward) override {
    if (!_service) return;
    // shared_from_this needs the ad to be owned by a shared_ptr already, which DeliverEvents
    // ensures by creating it with make_shared. The service keeps that pointer while the video runs
    // and in queued notifications.
    _service->ShowAd(shared_from_this(), std::move(onUserEarnedReward));
  }
  void Destroy() override {
    if (_destroyed) return;
    // Notifications already in the queue test this flag when they are delivered, so setting it
    // silences them too.
    _destroyed = true;
    if (_service) _service->DestroyAd(*this);
  }
  std::string ResponseInfo() const override {
    return fmt::format("{{ desktop rewarded ad #{}, unit \"{}\" }}", _number, _unitId);
  }

  bool IsDestroyed() const { return _destroyed; }
  void MarkShown() { _shown = true; }
  // The service went away: the ad can do nothing more.
  void Orphan() { _service = nullptr; }

 private:
  DesktopAdsService* _service;
  int _number;
  std::string _unitId;
  bool _destroyed = false;
  bool _shown = false;
};

// ---- the service ----

DesktopAdsService::DesktopAdsService() : DesktopAdsService(DesktopAdsSettings{}) {}

DesktopAdsService::DesktopAdsService(DesktopAdsSettings settings) : _settings(settings) {}

// A game may hold its ads longer than the service lives. Orphaning them first makes a later Show
// or Destroy on such an ad do nothing instead of reaching a dead service.
DesktopAdsService::~DesktopAdsService() {
  for (const auto& weak : _ads) {
    if (const std::shared_ptr<DesktopRewardedAd> ad = weak.lock()) ad->Orphan();
  }
  _showing.reset();
  CloseVideo();
}

// Unlike the other answers, onDone runs before this returns, with an empty adapter list. Calling
// again raises the count and answers again.
void DesktopAdsService::Initialize(InitializationHandler onDone) {
  ++_initializeCount;
  KLOG_INFO("ads", "ads service initialised (desktop videos: {} s to load, {} s to watch, fault {})",
            _settings.loadSeconds, _settings.videoSeconds, AdFaultName(_settings.fault));
  if (onDone) onDone({});
}

void DesktopAdsService::LoadRewardedAd(const std::string& unitId, const AdRequest& /*request*/,
                                       RewardedAdLoadHandler onLoaded) {
  ++_loadCount;
  // Even a load time of zero or less is answered by the next DeliverEvents and not from here. With
  // 0.5 s to load and frames of 0.2 s, the answer comes on the third frame.
  _loads.push_back(PendingLoad{std::max(0.0f, _settings.loadSeconds), unitId, std::move(onLoaded)});
}

void DesktopAdsService::DeliverEvents(float realDeltaSeconds) {
  // Loads come due with real time; their answers join the reports.
  for (PendingLoad& load : _loads) load.secondsLeft -= std::max(0.0f, realDeltaSeconds);
  // Due loads keep the order they were requested in, and so do their answers.
  std::vector<PendingLoad> due;
  for (auto it = _loads.begin(); it != _loads.end();) {
    if (it->secondsLeft <= 0.0f) {
      due.push_back(std::move(*it));
      it = _loads.erase(it);
    } else {
      ++it;
    }
  }
  for (PendingLoad& load : due) {
    std::string error;
    // Initialisation and fault are looked at when the load comes due, not when it was requested: a
    // load made just before Initialize can still succeed, and SetFault also reaches loads that are
    // waiting.
    if (!IsInitialized()) {
      error = "the ads service is not initialised (ads are not allowed or not started)";
    } else if (_settings.fault == AdFault::LoadFails) {
      error = "Network error (desktop fault: load-fails)";
    } else if (_settings.fault == AdFault::NoFill) {
      error = "No fill (desktop fault: no-fill)";
    }
    std::shared_ptr<RewardedAd> ad;
    if (error.empty()) {
      auto made = std::make_shared<DesktopRewardedAd>(*this, _nextAdNumber++, load.unitId);
      // Drops entries whose ads are gone, so the list does not grow with each load over a long
      // session.
      std::erase_if(_ads, [](const auto& weak) { return weak.expired(); });
      _ads.push_back(made);
      ad = std::move(made);
    }
    Post([onLoaded = std::move(load.onLoaded), ad, error] {
      if (onLoaded) onLoaded(ad, error);
    });
  }
  // Reports posted while these run wait for the next frame.
  std::deque<std::function<void()>> now;
  // Load answers posted just above run in this same call, after the reports queued earlier.
  // Swapping the queue out also lets handlers post new reports without disturbing the loop.
  now.swap(_reports);
  for (auto& report : now) report();
}

void DesktopAdsService::PostNotification(const std::shared_ptr<DesktopRewardedAd>& ad,
                                         std::function<void(RewardedAd&)> call) {
  // The captured shared_ptr keeps the ad alive until delivery. Its handlers are looked up then as
  // well, so one set right after Show is still called.
  Post([ad, call = std::move(call)] {
    if (!ad->IsDestroyed()) call(*ad);
  });
}

// There is no test for a destroyed ad here, unlike PostNotification: a reward already earned is
// still paid out. The handler is copied because the same one may be posted twice.
void DesktopAdsService::PostReward(const RewardedAd::RewardHandler& onReward) {
  Post([onReward] {
    if (onReward) onReward(AdReward{"coins", 10.0});
  });
}

bool DesktopAdsService::ShowAd(const std::shared_ptr<DesktopRewardedAd>& ad, RewardedAd::RewardHandler onReward) {
  // An ad refused because another is on screen is not marked shown and can be tried again later.
  // For a destroyed ad the failure notification is dropped on delivery, so its holder hears
  // nothing.
  if (!ad->CanShowAd() || _showing) {
    PostNotification(ad, [](RewardedAd& a) {
      if (a.onAdFullScreenContentFailed) a.onAdFullScreenContentFailed("The ad cannot be shown now.");
    });
    return false;
  }
  ad->MarkShown();
  if (_settings.fault == AdFault::ShowFails) {
    PostNotification(ad, [](RewardedAd& a) {
      if (a.onAdFullScreenContentFailed) a.onAdFullScreenContentFailed("Internal error (desktop fault: show-fails)");
    });
    return false;
  }
  ++_showCount;
  // The fault is copied for this video, so a SetFault call while it plays changes nothing about
  // its reward.
  _showing = Showing{ad, std::move(onReward), _settings.fault, false};
  OpenVideo();
  // The queue keeps posting order, so the holder hears opened, then impression, then paid.
  PostNotification(ad, [](RewardedAd& a) {
    if (a.onAdFullScreenContentOpened) a.onAdFullScreenContentOpened();
  });
  PostNotification(ad, [](RewardedAd& a) {
    if (a.onAdImpressionRecorded) a.onAdImpressionRecorded();
  });
  PostNotification(ad, [](RewardedAd& a) {
    if (a.onAdPaid) a.onAdPaid(AdValue{0, "USD"});
  });
  return true;
}

void DesktopAdsService::OnVideoFinished() {
  if (!_showing || _showing->finished) return;
  _showing->finished = true;
  if (_showing->fault == AdFault::RewardAfterClose) return;  // paid at the close
  PostReward(_showing->onReward);
  if (_showing->fault == AdFault::RewardTwice) PostReward(_showing->onReward);
}

void DesktopAdsService::OnVideoClosed() {
  if (!_showing) return;
  // Moved out before _showing is cleared, since the ad and reward handler are still needed below.
  // A second close finds _showing empty and does nothing.
  Showing shown = std::move(*_showing);
  _showing.reset();
  CloseVideo();
  PostNotification(shown.ad, [](RewardedAd& a) {
    if (a.onAdFullScreenContentClosed) a.onAdFullScreenContentClosed();
  });
  // Posted after the closed notification so that it arrives later. Closing early leaves finished
  // false, and no reward is posted.
  if (shown.finished && shown.fault == AdFault::RewardAfterClose) PostReward(shown.onReward);
}

void DesktopAdsService::DestroyAd(DesktopRewardedAd& ad) {
  // Destroying the ad on screen takes its video away, with no report.
  if (_showing && _showing->ad.get() == &ad) {
    _showing.reset();
    CloseVideo();
  }
}

void DesktopAdsService::OpenVideo() {
  CloseVideo();
  // With no engine, just the drawing is skipped: _showing stays set, and OnVideoFinished and
  // OnVideoClosed still work when called directly.
  if (!_engine) {
    KLOG_WARN("ads", "the desktop ads service has no engine: the video cannot be drawn");
    return;
  }
  GameObject& root = _engine->CreateObject("AdVideo");
  root.SetPersistent(true);
  auto& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = kVideoSortingOrder;
  GameObject& screen = root.AddChild("Screen");
  Stretch(screen);
  auto& background = screen.AddComponent<Image>();
  background.color = {0.05f, 0.05f, 0.08f, 1.0f};
  background.raycastTarget = true;  // the game under the video takes no touch
  AddLabel(screen, "Title", {0.0f, 120.0f}, {440.0f, 60.0f}, "Rewarded video", 32);
  Text& countdown = AddLabel(screen, "Countdown", {0.0f, 0.0f}, {440.0f, 60.0f}, "", 24);

  GameObject& close = screen.AddChild("Close");
  auto& closeRect = close.AddComponent<RectTransform>();
  // Anchors and pivot share the same corner, so the offset of -16 leaves a margin of 16 units on
  // both sides whatever the window size.
  closeRect.SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
  closeRect.SetPivot({1.0f, 1.0f});
  closeRect.SetAnchoredPosition({-16.0f, -16.0f});
  closeRect.SetSizeDelta({96.0f, 56.0f});
  auto& closeImage = close.AddComponent<Image>();
  closeImage.color = {0.85f, 0.85f, 0.9f, 1.0f};
  auto& closeButton = close.AddComponent<Button>();
  Text& closeLabel = AddLabel(close, "Label", {0.0f, 0.0f}, {96.0f, 56.0f}, "Close", 22);
  closeLabel.color = {0.0f, 0.0f, 0.0f, 1.0f};
  // The raw this stays valid because the service's destructor takes the video down.
  closeButton.onClick.AddListener([this] { OnVideoClosed(); });

  auto& panel = root.AddComponent<AdVideoPanel>();
  panel.service = this;
  panel.countdown = &countdown;
  panel.secondsLeft = std::max(0.0f, _settings.videoSeconds);
  // Fills in the countdown now; until the first Update it would be blank.
  panel.Refresh();
  _video = &root;
  KLOG_INFO("ads", "desktop video shown ({} s)", _settings.videoSeconds);
}

void DesktopAdsService::CloseVideo() {
  GameObject* video = _video.Get();
  // Cleared before Destroy, so IsVideoShown is false from here on even while the object is still
  // being taken down.
  _video = Weak<GameObject>();
  if (video && !video->IsDestroying()) video->Destroy();
}

bool DesktopAdsService::IsVideoShown() const { return _video.Get() != nullptr; }

float DesktopAdsService::VideoSecondsLeft() const {
  GameObject* video = _video.Get();
  AdVideoPanel* panel = video ? video->GetComponent<AdVideoPanel>() : nullptr;
  return panel ? panel->secondsLeft : 0.0f;
}

Button* DesktopAdsService::VideoCloseButton() const {
  GameObject* video = _video.Get();
  // This path, like the one in VideoCountdownText, must match the object names given in OpenVideo.
  GameObject* close = video ? video->FindPath("Screen/Close") : nullptr;
  return close ? close->GetComponent<Button>() : nullptr;
}

Text* DesktopAdsService::VideoCountdownText() const {
  GameObject* video = _video.Get();
  GameObject* label = video ? video->FindPath("Screen/Countdown") : nullptr;
  return label ? label->GetComponent<Text>() : nullptr;
}

}  // namespace kestrova::platform
