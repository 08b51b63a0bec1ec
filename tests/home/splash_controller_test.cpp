/*
 * Plays the splash scene on an engine with replaceable ads, consent and push services, and checks
 * when it leaves and what it logged, counted or stored. Each test puts its services in place
 * first, then loads the scene and steps frames until the splash hands over to the loading scene
 * and home follows. The consent result comes first and decides whether the ads service is started;
 * the splash then waits for that service's answer or for the time-out. The fixture keeps plain
 * pointers to services the engine owns, so a test can read their counters or answer in their
 * place.
 */
#include "home/splash_controller.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "home/scene_flow_fixture.h"
#include "platform/ads.h"
#include "platform/consent.h"
#include "platform/push_notification.h"
#include "platform/save_store.h"
#include "progress/global_records.h"
#include "ui/dialog_select_controller.h"

namespace kestrova {
namespace {

constexpr const char* kConsentDialog = "ConsentDialog";
constexpr const char* kAccept = "ConsentDialog/Panel/AcceptButton";
constexpr const char* kDecline = "ConsentDialog/Panel/DeclineButton";

// An ads service that reports when the test says so (or never).
class ManualAdsService : public platform::AdsService {
 public:
  // Keeps the callback instead of calling it, so the splash stays in its waiting state until a
  // test calls the handler itself or the time-out passes.
  void Initialize(InitializationHandler onDone) override {
    ++initializeCount;
    handler = std::move(onDone);
  }
  // The splash loads no ad.
  void LoadRewardedAd(const std::string&, const platform::AdRequest&, RewardedAdLoadHandler onLoaded) override {
    onLoaded(nullptr, "no ads in this test");
  }
  void SetAppPauseWhileShown(bool) override {}
  bool AppPauseWhileShown() const override { return false; }
  void DeliverEvents(float) override {}
  InitializationHandler handler;
  int initializeCount = 0;
};

// A consent service whose update fails.
class FailingConsentService : public platform::ConsentService {
 public:
  // Reports the failure before returning, with a non-empty text; an empty text means success, as
  // in the form call below.
  void RequestConsentInfoUpdate(const platform::ConsentRequestParameters&, ErrorHandler onDone) override {
    onDone("the consent service is unreachable");
  }
  void LoadAndShowConsentFormIfRequired(ErrorHandler onDismissed) override {
    // Counted so that a test can show the form step is skipped after a failed update.
    ++formRequests;
    onDismissed("");
  }
  void LoadConsentForm(ErrorHandler onLoaded) override { onLoaded("no form"); }
  void ShowConsentForm(ErrorHandler onDismissed) override { onDismissed("no form"); }
  platform::ConsentStatus Status() const override { return platform::ConsentStatus::Unknown; }
  bool CanRequestAds() const override { return false; }
  void Reset() override {}
  void SetFormPresenter(FormPresenter) override {}
  int formRequests = 0;
};

// Sets up the home scene, the settings record and the services before any scene loads. The
// settings take their language from the device, "Japanese" here, and the consent dialog test
// compares Japanese labels, so another language would break it.
class SplashTest : public test::SceneFlowFixture {
 protected:
  explicit SplashTest(bool network) : SceneFlowFixture("Japanese", network) {
    WriteHome();
    EnsureConfigRecord(engine->Saves(), engine->Device());  // in Japanese
    auto ads = std::make_unique<ManualAdsService>();
    // The pointer is taken before the move, because the unique_ptr is empty afterwards.
    manualAds = ads.get();
    engine->SetAdsService(std::move(ads));
    auto service = std::make_unique<platform::LoggingPushNotificationService>();
    push = service.get();
    engine->SetPushNotificationService(std::move(service));
  }
  // Swaps in the service that answers by itself. To be called before the splash loads, and
  // manualAds is cleared because it no longer points to the engine's service.
  void UseDesktopAds() {
    auto ads = std::make_unique<platform::DesktopAdsService>();
    desktopAds = ads.get();
    engine->SetAdsService(std::move(ads));
    manualAds = nullptr;
  }
  // The last argument forces the form even when an answer is already stored; the answer goes into
  // the engine's own saves, where tests read it back.
  void ForceConsentForm() {
    engine->SetConsentService(
        std::make_unique<platform::DesktopConsentService>(engine->Saves(), engine->Device(), true));
  }
  // Plays the splash; the time at which it asked for the loading scene.
  float StartSplashUntilLeaving(float limit) {
    // EXPECT rather than ASSERT, since a fatal assertion can only return from a void function.
    EXPECT_TRUE(engine->LoadScene("SplashScene"));
    float time = 0.0f;
    // Stops at the first frame that shows another scene, or once the limit is used up; a result
    // below the limit therefore means the splash really left.
    while (time < limit && engine->ActiveSceneName() == "SplashScene") {
      engine->Step(kFrame);
      time += kFrame;
    }
    return time;
  }
  bool ConsentFormShown() {
    platform::GameObject* root = engine->Find(kConsentDialog);
    return root && root->GetComponent<DialogSelectController>()->IsShown();
  }

  // Not owned: each is valid only while the engine holds that service, and desktopAds stays null
  // until UseDesktopAds.
  ManualAdsService* manualAds = nullptr;
  platform::DesktopAdsService* desktopAds = nullptr;
  platform::LoggingPushNotificationService* push = nullptr;
};

// TEST_F needs a fixture with a default constructor, so the network flag is fixed by a subclass
// for each value.
class SplashOfflineTest : public SplashTest {
 protected:
  SplashOfflineTest() : SplashTest(false) {}
};
class SplashOnlineTest : public SplashTest {
 protected:
  SplashOnlineTest() : SplashTest(true) {}
};

// No network: the consent update fails and the splash goes on to the home
// scene at once, without starting the ads service or waiting for its time-out.
TEST_F(SplashOfflineTest, ConsentErrorWithoutNetworkGoesStraightHome) {
  const float left = StartSplashUntilLeaving(10.0f);
  // Half a second is 15 frames, far below the 5-second time-out, so leaving this early cannot be
  // the time-out's doing.
  EXPECT_LT(left, 0.5f);
  EXPECT_TRUE(log.Contains("error consentError = "));
  EXPECT_EQ(manualAds->initializeCount, 0);
  EXPECT_EQ(push->InitializeCount(), 1);
  EXPECT_EQ(push->InitializedAppId(), "kestrova-desktop");
  EXPECT_TRUE(StepUntilScene("HomeScene", 3.0f));
}

// With network, a consent error still sets the ads service up.
TEST_F(SplashOnlineTest, ConsentErrorWithNetworkStillStartsTheAds) {
  auto consent = std::make_unique<FailingConsentService>();
  FailingConsentService* failing = consent.get();
  engine->SetConsentService(std::move(consent));
  UseDesktopAds();
  StartSplashUntilLeaving(1.0f);
  EXPECT_TRUE(log.Contains("error consentError = the consent service is unreachable"));
  EXPECT_EQ(failing->formRequests, 0);
  EXPECT_EQ(desktopAds->InitializeCount(), 1);
  EXPECT_TRUE(StepUntilScene("HomeScene", 3.0f));
}

// The desktop path: no form needed, the ads service reports at once, home.
TEST_F(SplashOnlineTest, DesktopServicesGoHomeAtOnce) {
  UseDesktopAds();
  const float left = StartSplashUntilLeaving(10.0f);
  EXPECT_LT(left, 0.5f);
  EXPECT_TRUE(log.Contains("ConsentStatus = NOT_REQUIRED"));
  EXPECT_TRUE(log.Contains("CanRequestAds = true"));
  EXPECT_TRUE(log.Contains("MobileAds.Initialize:完了"));
  EXPECT_EQ(desktopAds->InitializeCount(), 1);
  // Read after the splash scene has gone: the state belongs to the engine, not to the scene.
  EXPECT_TRUE(SplashRunState::Of(*engine).adsServiceInitialized);
  EXPECT_TRUE(StepUntilScene("HomeScene", 3.0f));
}

// An ads service that does not answer: the home scene comes by the 5-second
// time-out, not before; a late answer afterwards changes nothing.
TEST_F(SplashOnlineTest, SlowAdsServiceTimesOutAfterFiveSeconds) {
  const float left = StartSplashUntilLeaving(10.0f);
  EXPECT_EQ(manualAds->initializeCount, 1);
  EXPECT_GE(left, SplashController::TIME_OUT_FOR_INITIALIZE_AD);
  // Three frames of 1/30 s allow 0.1 s for start-up and for rounding to whole frames, so the
  // splash must leave between 5.0 and 5.1 s.
  EXPECT_LE(left, SplashController::TIME_OUT_FOR_INITIALIZE_AD + 3 * kFrame);
  EXPECT_EQ(engine->ActiveSceneName(), "LoadingScene");
  ASSERT_TRUE(StepUntilScene("HomeScene", 3.0f));
  Frames(2);

  ASSERT_TRUE(manualAds->handler);
  // The splash scene that registered this callback has already been left. The answer is still
  // logged and recorded, but must not cause another scene change.
  manualAds->handler({{"DesktopAdapter", false}});
  Frames(120);
  EXPECT_EQ(engine->ActiveSceneName(), "HomeScene");
  EXPECT_TRUE(log.Contains("Adapter: DesktopAdapter not ready."));
  EXPECT_TRUE(SplashRunState::Of(*engine).adsServiceInitialized);
  EXPECT_EQ(engine->Find("LoadingController"), nullptr) << "no second trip through the loading scene";
}

// An answer before the time-out goes home then and cancels the time-out.
TEST_F(SplashOnlineTest, AdsAnswerBeforeTheTimeOutGoesHomeThen) {
  ASSERT_TRUE(engine->LoadScene("SplashScene"));
  for (int i = 0; i < 30; ++i) engine->Step(0.1f);  // 3 s
  ASSERT_EQ(engine->ActiveSceneName(), "SplashScene");
  ASSERT_TRUE(manualAds->handler);
  manualAds->handler({{"a", true}});
  EXPECT_TRUE(log.Contains("Adapter: a is initialized."));
  // About 2 s of the time-out remain here and the loading screen holds for at least 1.5 s, so
  // going home by the time-out would take some 3.5 s. Arriving within 3 s shows that the answer
  // triggered it.
  ASSERT_TRUE(StepUntilScene("HomeScene", 3.0f));
  EXPECT_FALSE(log.Contains("did not finish initialising"));
}

// `--consent`: the desktop form is the splash's choice dialog; the answer is
// stored, and only an accepted consent starts the ads service.
TEST_F(SplashOnlineTest, ForcedConsentFormAsksAndStoresTheAnswer) {
  struct Case {
    const char* button;
    bool accepted;
  };
  // Both cases run on one engine, so the second starts with the first one's accepted answer in the
  // saves. Forcing the form makes it ask again, and the new ads service starts its count at 0.
  for (const Case c : {Case{kAccept, true}, Case{kDecline, false}}) {
    SCOPED_TRACE(c.button);
    ForceConsentForm();
    UseDesktopAds();
    ASSERT_TRUE(engine->LoadScene("SplashScene"));
    Frames(3);
    EXPECT_EQ(engine->ActiveSceneName(), "SplashScene") << "the form waits for the player";
    ASSERT_TRUE(ConsentFormShown());
    EXPECT_EQ(engine->Find("ConsentDialog/Panel/Title")->GetComponent<platform::Text>()->text, "広告の同意");
    EXPECT_EQ(engine->Find(std::string(kAccept) + "/Label")->GetComponent<platform::Text>()->text, "同意する");

    ASSERT_TRUE(engine->Input().TapObject(*engine->Find(c.button)));
    Frames(1);
    EXPECT_FALSE(ConsentFormShown());
    EXPECT_EQ(engine->Saves().Load<bool>(platform::DesktopConsentService::kKey, platform::DesktopConsentService::kFile),
              c.accepted);
    EXPECT_EQ(desktopAds->InitializeCount(), c.accepted ? 1 : 0);
    EXPECT_TRUE(StepUntilScene("HomeScene", 3.0f));
  }
}

// Without --consent a stored answer is used as it is: no form.
TEST_F(SplashOnlineTest, StoredDeclineIsKeptWithoutAForm) {
  // Stored before the scene loads, so the service finds it as an earlier answer. A refusal also
  // counts as OBTAINED: the status says the question was answered, CanRequestAds says how.
  ASSERT_TRUE(engine->Saves().Save(platform::DesktopConsentService::kKey, false, platform::DesktopConsentService::kFile));
  UseDesktopAds();
  StartSplashUntilLeaving(1.0f);
  EXPECT_TRUE(log.Contains("ConsentStatus = OBTAINED"));
  EXPECT_TRUE(log.Contains("CanRequestAds = false"));
  EXPECT_EQ(desktopAds->InitializeCount(), 0);
  EXPECT_TRUE(StepUntilScene("HomeScene", 3.0f));
}

// Keeps the manual ads service on purpose: after the tap on accept it never answers, so the splash
// scene stays and its controller can be found and called directly.
TEST_F(SplashOnlineTest, ConsentControlsShowTheFormAndReset) {
  ForceConsentForm();
  ASSERT_TRUE(engine->LoadScene("SplashScene"));
  Frames(2);
  ASSERT_TRUE(engine->Input().TapObject(*engine->Find(kAccept)));
  Frames(1);
  auto* splash = engine->FindObjectOfType<SplashController>();
  ASSERT_NE(splash, nullptr) << "the splash waits for the ads service";
  splash->LoadAndShowConsentForm();
  EXPECT_TRUE(log.Contains("LoadAndShowConsentForm Start!"));
  EXPECT_TRUE(ConsentFormShown());
  splash->GDPRReset();
  EXPECT_TRUE(log.Contains("Reset Start!"));
  // Accepting had stored an answer, and the reset removes its whole file.
  EXPECT_FALSE(engine->Saves().FileExists(platform::DesktopConsentService::kFile));
}

}  // namespace
}  // namespace kestrova
