// The game's desktop rewarded video on a test engine, played as a player
// plays it: the scene's ad loaded at its start, watched to the end of its
// countdown and closed with a tap on its close button.
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "coins/coin_types.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/ui_input.h"

namespace kestrova::test {

class DesktopVideo {
 public:
  // Installs the service on `engine`; before the scene starts, whose start
  // loads the first ad.
  explicit DesktopVideo(platform::Engine& engine) : _engine(engine) {
    auto service = std::make_unique<platform::DesktopAdsService>(
        platform::DesktopAdsSettings{0.5f, 5.0f, platform::AdFault::None});
    _ads = service.get();
    engine.SetAdsService(std::move(service));
    _ads->Initialize(nullptr);
  }
  platform::DesktopAdsService& Service() { return *_ads; }
  // Plays until the ad asked for at the scene's start has loaded.
  void LetTheAdLoad() { Play(0.6f); }
  // From now on loads fail (or succeed again); `reload` asks the scene's
  // manager for a new one and waits for its answer.
  template <class Manager>
  void SetAvailable(Manager& manager, bool available) {
    _ads->SetFault(available ? platform::AdFault::None : platform::AdFault::LoadFails);
    manager.LoadRewardedAd();
    Play(0.6f);
  }
  bool IsShown() const { return _ads->IsVideoShown(); }
  // Waits the countdown out and taps the close button, as a player does.
  void Watch() {
    ASSERT_TRUE(_ads->IsVideoShown()) << "no video is playing";
    Play(5.2f);
    platform::Button* close = _ads->VideoCloseButton();
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(_engine.Input().TapObject(close->GetGameObject()));
    Play(0.2f);
  }

 private:
  void Play(float seconds) {
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) _engine.Step(1.0f / 60.0f);
  }
  platform::Engine& _engine;
  platform::DesktopAdsService* _ads = nullptr;
};

}  // namespace kestrova::test
