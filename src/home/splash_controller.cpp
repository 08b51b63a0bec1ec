#include "home/splash_controller.h"

#include <utility>

#include "constants/app_property.h"
#include "platform/ads.h"
#include "platform/consent.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/push_notification.h"
#include "platform/weak.h"
#include "progress/global_records.h"
#include "toolkit/mot_scene_load_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(SplashController)
namespace {

constexpr const char* kLog = "home";

// The desktop consent form's texts.
constexpr const char* kConsentTitleJP = "広告の同意";
constexpr const char* kConsentTitleEN = "Ads consent";
constexpr const char* kConsentMessageJP = "あなたに合った広告を表示するために、\nデータの利用に同意しますか？";
constexpr const char* kConsentMessageEN = "Do you agree to the use of your data to show ads suited to you?";
constexpr const char* kConsentAcceptJP = "同意する";
constexpr const char* kConsentAcceptEN = "Accept";
constexpr const char* kConsentDeclineJP = "同意しない";
constexpr const char* kConsentDeclineEN = "Decline";

}  // namespace

SplashRunState& SplashRunState::Of(platform::Engine& engine) {
  for (const auto& root : engine.Roots()) {
    if (root->IsDestroying() || !root->IsPersistent() || root->Name() != kObjectName) continue;
    if (auto* state = root->GetComponent<SplashRunState>(); state && !state->IsDestroying()) return *state;
  }
  platform::GameObject& object = engine.CreateObject(std::string(kObjectName));
  object.SetPersistent(true);
  return object.AddComponent<SplashRunState>();
}

void SplashController::Start() {
  platform::Engine& engine = GetEngine();
  platform::PushNotificationService& push = engine.Push();
  if (!push.HasNotificationPermission()) push.RequestNotificationPermission();
  push.Initialize(pushNotificationAppId);

  platform::ConsentService& consent = engine.Consent();
  if (_consentDialog.Get()) {
    consent.SetFormPresenter([this](std::function<void(bool)> answer) { PresentConsentForm(std::move(answer)); });
  }
  platform::ConsentRequestParameters parameters;
  parameters.tagForUnderAgeOfConsent = false;
  parameters.testDeviceHashedIds = testDeviceHashedIds;
  platform::Weak<SplashController> self(this);
  consent.RequestConsentInfoUpdate(parameters, [self](const std::string& error) {
    if (SplashController* splash = self.Get()) splash->OnConsentInfoUpdated(error);
  });
}

void SplashController::OnDestroy() {
  // The time-out task ends with this component; the form goes with the scene.
  GetEngine().Consent().SetFormPresenter(nullptr);
}

void SplashController::OnConsentInfoUpdated(const std::string& error) {
  if (!error.empty()) {
    KLOG_ERROR(kLog, "error consentError = {}", error);
    if (GetEngine().Device().IsNetworkReachable()) {
      SetupAds();
    } else {
      GoHome();
    }
    return;
  }
  platform::Weak<SplashController> self(this);
  GetEngine().Consent().LoadAndShowConsentFormIfRequired([self](const std::string& formError) {
    if (SplashController* splash = self.Get()) splash->OnConsentFormDismissed(formError);
  });
}

void SplashController::OnConsentFormDismissed(const std::string& error) {
  if (!error.empty()) {
    KLOG_ERROR(kLog, "consent form error = {}", error);
    GoHome();
    return;
  }
  const platform::ConsentService& consent = GetEngine().Consent();
  KLOG_INFO(kLog, "ConsentStatus = {}", platform::ConsentStatusName(consent.Status()));
  KLOG_INFO(kLog, "CanRequestAds = {}", consent.CanRequestAds());
  if (consent.CanRequestAds()) {
    SetupAds();
  } else {
    GoHome();
  }
}

void SplashController::SetupAds() {
  platform::Engine& engine = GetEngine();
  if (SplashRunState::Of(engine).adsServiceInitialized) {
    // Started already in this run: nothing to wait for.
    GoHome();
    return;
  }
  _timeOutTask = StartTask(AdsTimeOut());
  platform::Weak<SplashController> self(this);
  platform::Engine* enginePtr = &engine;
  engine.Ads().Initialize([self, enginePtr](const std::vector<platform::AdapterStatus>& adapters) {
    for (const auto& adapter : adapters) {
      if (adapter.ready) {
        KLOG_INFO(kLog, "Adapter: {} is initialized.", adapter.name);
      } else {
        KLOG_INFO(kLog, "Adapter: {} not ready.", adapter.name);
      }
    }
    SplashRunState::Of(*enginePtr).adsServiceInitialized = true;
    KLOG_INFO(kLog, "MobileAds.Initialize:完了");
    // After the time-out the splash is gone (or going): home is on its way.
    if (SplashController* splash = self.Get()) splash->GoHome();
  });
}

platform::Task SplashController::AdsTimeOut() {
  co_await platform::WaitForSecondsRealtime{TIME_OUT_FOR_INITIALIZE_AD};
  _timeOutTask = 0;
  if (!SplashRunState::Of(GetEngine()).adsServiceInitialized) {
    KLOG_WARN(kLog, "SplashController: the ads service did not finish initialising in {} s",
              TIME_OUT_FOR_INITIALIZE_AD);
    GoHome();
  }
}

void SplashController::GoHome() {
  if (_leaving) return;
  _leaving = true;
  if (_timeOutTask != 0) {
    StopTask(_timeOutTask);
    _timeOutTask = 0;
  }
  MotSceneLoadManager::Of(GetEngine()).LoadSceneWithLoading(AppProperty::SN::SN_SCENE_HOME);
}

void SplashController::PresentConsentForm(std::function<void(bool accepted)> answer) {
  DialogSelectController* dialog = _consentDialog.Get();
  if (!dialog) return;
  const bool english = IsEnglish(GetEngine().Saves());
  if (platform::Text* accept = _consentAcceptText.Get()) accept->text = english ? kConsentAcceptEN : kConsentAcceptJP;
  if (platform::Text* decline = _consentDeclineText.Get()) {
    decline->text = english ? kConsentDeclineEN : kConsentDeclineJP;
  }
  dialog->ShowDialog(english ? kConsentTitleEN : kConsentTitleJP, english ? kConsentMessageEN : kConsentMessageJP,
                     [answer = std::move(answer)](DialogSelectCallbackItem result) {
                       if (answer) answer(result == DialogSelectCallbackItem::OK);
                     });
}

void SplashController::LoadAndShowConsentForm() {
  KLOG_INFO(kLog, "LoadAndShowConsentForm Start!");
  platform::ConsentService& consent = GetEngine().Consent();
  consent.LoadConsentForm([&consent](const std::string& loadError) {
    if (!loadError.empty()) {
      KLOG_ERROR(kLog, "error loadError = {}", loadError);
      return;
    }
    consent.ShowConsentForm([](const std::string& showError) {
      if (!showError.empty()) KLOG_ERROR(kLog, "error showError = {}", showError);
    });
  });
}

void SplashController::GDPRReset() {
  KLOG_INFO(kLog, "Reset Start!");
  GetEngine().Consent().Reset();
}

}  // namespace kestrova
