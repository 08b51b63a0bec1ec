// The desktop's rewarded ads: loads that take time and can fail, a video of
// its own on the interface that pays only when watched to its end, the
// faults, and every report delivered by the frame loop.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "platform/engine_harness.h"

namespace kestrova {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using platform::AdFault;
using platform::DesktopAdsService;
using platform::RewardedAd;

// One frame of a 60 Hz loop. The waits in this fixture are whole numbers of these frames, so the
// timed checks leave slack of a few frames.
constexpr float kFrame = 1.0f / 60.0f;

// Runs a real engine with the desktop ad service installed and already initialised. Loads are set
// to take half a second and videos five seconds. Tests go through Load, Show and TapClose, and
// read what happened from `events`, in order of arrival.
class DesktopAdsTest : public ::testing::Test {
 protected:
  DesktopAdsTest() {
    auto service = std::make_unique<DesktopAdsService>(platform::DesktopAdsSettings{0.5f, 5.0f, AdFault::None});
    // The raw pointer is taken before ownership moves to the engine. It stays usable only while
    // the engine keeps this service, so a test that installs another one must point `ads` at it.
    ads = service.get();
    h.engine.SetAdsService(std::move(service));
    ads->Initialize(nullptr);
  }

  void Play(float seconds) {
    // The small margin absorbs the rounding that builds up in `t`. Play(2 * kFrame) therefore runs
    // two frames and not a third.
    for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame) h.engine.Step(kFrame);
  }

  // Loads one ad and plays until its answer came; records its reports.
  void Load() {
    // The report handlers are attached inside the answer, before a test can call Show, so no
    // report can come too early to be recorded. A failed load brings a null ad, which leaves
    // nothing to attach to.
    ads->LoadRewardedAd("unit-1", platform::AdRequest{}, [this](std::shared_ptr<RewardedAd> loaded, const std::string& e) {
      ad = std::move(loaded);
      error = e;
      answered = true;
      if (!ad) return;
      ad->onAdFullScreenContentOpened = [this] { events.push_back("opened"); };
      ad->onAdImpressionRecorded = [this] { events.push_back("impression"); };
      ad->onAdFullScreenContentClosed = [this] { events.push_back("closed"); };
      ad->onAdFullScreenContentFailed = [this](const std::string& m) { events.push_back("failed: " + m); };
    });
    // Longer than the half second a load takes, so the answer is in when Load returns.
    Play(0.6f);
  }
  void Show() {
    // A failed ASSERT in a helper returns from the helper only; the test that called it goes on.
    ASSERT_TRUE(ad);
    ad->Show([this](const platform::AdReward& reward) {
      events.push_back("reward");
      EXPECT_FALSE(reward.type.empty());
    });
  }
  void TapClose() {
    platform::Button* close = ads->VideoCloseButton();
    ASSERT_NE(close, nullptr) << "no video is shown";
    ASSERT_TRUE(h.engine.Input().TapObject(close->GetGameObject()));
    // Frames have to run after the tap, because the close reports are delivered by the frame loop.
    Play(2 * kFrame);
  }

  // Declared first and so destroyed last: the fixture lets go of its ad while the engine still
  // exists.
  test::EngineHarness h;
  DesktopAdsService* ads = nullptr;
  std::shared_ptr<RewardedAd> ad;
  std::string error;
  bool answered = false;
  std::vector<std::string> events;
};

TEST_F(DesktopAdsTest, ALoadAnswersAfterItsTimeWithAnAdThatShowsOnce) {
  ads->LoadRewardedAd("unit-1", platform::AdRequest{}, [this](std::shared_ptr<RewardedAd> loaded, const std::string& e) {
    ad = std::move(loaded);
    error = e;
    answered = true;
  });
  Play(0.4f);
  EXPECT_FALSE(answered) << "a load takes half a second";
  Play(0.2f);
  ASSERT_TRUE(answered);
  ASSERT_TRUE(ad);
  EXPECT_EQ(error, "");
  EXPECT_THAT(ad->ResponseInfo(), ::testing::HasSubstr("unit-1"));
  EXPECT_TRUE(ad->CanShowAd());
  // A null reward callback is accepted. CanShowAd turns false within the call, before a frame has
  // run.
  ad->Show(nullptr);
  EXPECT_FALSE(ad->CanShowAd()) << "an ad shows once";
}

struct LoadCase {
  const char* name;
  AdFault fault;
  bool initialised;
  const char* errorPart;  // empty: an ad comes
};

class DesktopAdsLoadTest : public DesktopAdsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(DesktopAdsLoadTest, LoadFaultsAnswerWithAnErrorAndNoAd) {
  const LoadCase& c = GetParam();
  // A service on which Initialize was never called takes the place of the fixture's one. `ads` has
  // to follow it, or the fault and the load would go to the wrong service.
  if (!c.initialised) {
    auto fresh = std::make_unique<DesktopAdsService>();
    ads = fresh.get();
    h.engine.SetAdsService(std::move(fresh));
  }
  ads->SetFault(c.fault);
  Load();
  ASSERT_TRUE(answered);
  if (std::string(c.errorPart).empty()) {
    EXPECT_TRUE(ad);
    EXPECT_EQ(error, "");
  } else {
    EXPECT_FALSE(ad);
    EXPECT_THAT(error, ::testing::HasSubstr(c.errorPart));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DesktopAdsLoadTest,
    ::testing::Values(LoadCase{"Working", AdFault::None, true, ""},
                      LoadCase{"LoadFails", AdFault::LoadFails, true, "Network error"},
                      LoadCase{"NoFill", AdFault::NoFill, true, "No fill"},
                      LoadCase{"ShowFaultsStillLoad", AdFault::ShowFails, true, ""},
                      LoadCase{"NotInitialised", AdFault::None, false, "not initialised"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DesktopAdsTest, TheVideoCoversTheScreenAndCountsDownInRealTime) {
  Load();
  Show();
  EXPECT_THAT(events, IsEmpty()) << "reports come from the frame loop, not from inside Show";
  // Scaled time stands still from here, so a countdown that still moves must be using the real
  // frame time.
  h.engine.SetTimeScale(0.0f);  // a paused game does not stop the video
  Play(kFrame);
  EXPECT_THAT(events, ElementsAre("opened", "impression"));
  ASSERT_TRUE(ads->IsVideoShown());
  platform::GameObject* hit = h.engine.Input().HitTest({240.0f, 400.0f});
  ASSERT_NE(hit, nullptr);
  // rfind with position 0 matches only at the start of the path, so the object hit has to be the
  // video's root or something below it.
  EXPECT_EQ(hit->Path().rfind("AdVideo", 0), 0u) << "the game under the video takes no touch: " << hit->Path();
  ASSERT_NE(ads->VideoCountdownText(), nullptr);
  EXPECT_EQ(ads->VideoCountdownText()->text, "Reward in 5 s");
  Play(2.0f);
  // The tolerance of 0.05 s is three frames: one frame and then two seconds have been played of
  // the five.
  EXPECT_NEAR(ads->VideoSecondsLeft(), 3.0f, 0.05f);
  EXPECT_EQ(ads->VideoCountdownText()->text, "Reward in 3 s");
}

struct WatchCase {
  const char* name;
  AdFault fault;
  float watchSeconds;
  std::vector<std::string> events;
};

class DesktopAdsWatchTest : public DesktopAdsTest, public ::testing::WithParamInterface<WatchCase> {};

// The fault is set after the load, so it can only act on the show. Cases that leave a video on
// screen close it by a tap. The two extra frames then let late reports in, such as a reward that
// follows the close.
TEST_P(DesktopAdsWatchTest, TheRewardComesOnlyForAVideoWatchedToItsEnd) {
  const WatchCase& c = GetParam();
  Load();
  ads->SetFault(c.fault);
  Show();
  Play(c.watchSeconds);
  if (ads->IsVideoShown()) TapClose();
  Play(2 * kFrame);
  EXPECT_EQ(events, c.events);
  EXPECT_FALSE(ads->IsVideoShown());
  EXPECT_EQ(h.engine.Find("AdVideo"), nullptr) << "the video's objects are gone";
}

// The video lasts 5 s, so 5.2 s watches it to the end. 4.5 s stays short of it even with the four
// frames played around the close.
INSTANTIATE_TEST_SUITE_P(
    Faults, DesktopAdsWatchTest,
    ::testing::Values(
        WatchCase{"Watched", AdFault::None, 5.2f, {"opened", "impression", "reward", "closed"}},
        WatchCase{"ClosedEarly", AdFault::None, 4.5f, {"opened", "impression", "closed"}},
        WatchCase{"RewardTwice", AdFault::RewardTwice, 5.2f, {"opened", "impression", "reward", "reward", "closed"}},
        WatchCase{"RewardAfterClose", AdFault::RewardAfterClose, 5.2f, {"opened", "impression", "closed", "reward"}},
        WatchCase{"RewardAfterCloseClosedEarly", AdFault::RewardAfterClose, 3.0f, {"opened", "impression", "closed"}},
        WatchCase{"ShowFails", AdFault::ShowFails, 5.2f, {"failed: Internal error (desktop fault: show-fails)"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DesktopAdsTest, ADestroyedAdTakesItsVideoAwayAndReportsNothingMore) {
  Load();
  Show();
  Play(kFrame);
  ASSERT_TRUE(ads->IsVideoShown());
  // Drops the opening reports, so whatever is in the list at the end came after Destroy. The 6 s
  // that follow outlast the whole video, which would otherwise have paid its reward.
  events.clear();
  ad->Destroy();
  Play(6.0f);
  EXPECT_FALSE(ads->IsVideoShown());
  EXPECT_THAT(events, IsEmpty());
  EXPECT_FALSE(ad->CanShowAd());
}

TEST(AdFaultNamesTest, EveryFaultReadsBackFromItsName) {
  // The list is kept by hand: a new fault is covered only once it is added here. Names must match
  // exactly, so a spelling with an underscore gives no fault.
  for (AdFault fault : {AdFault::None, AdFault::LoadFails, AdFault::NoFill, AdFault::ShowFails, AdFault::RewardTwice,
                        AdFault::RewardAfterClose}) {
    EXPECT_EQ(platform::ParseAdFault(platform::AdFaultName(fault)), fault) << platform::AdFaultName(fault);
  }
  EXPECT_EQ(platform::ParseAdFault("reward_twice"), std::nullopt);
  EXPECT_EQ(platform::ParseAdFault(""), std::nullopt);
}

}  // namespace
}  // namespace kestrova
