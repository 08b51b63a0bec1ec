// The splash scene's controller, run once per start: asks for the
// notification permission, starts the push-notification service, obtains the
// player's ads consent (the desktop's form is the scene's choice dialog),
// starts the ads service and then goes to the home scene through the loading
// scene. Whatever the services answer, or if the ads service never answers
// (a 5-second time-out), the home scene follows.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/task.h"
#include "platform/ui.h"
#include "ui/dialog_select_controller.h"

namespace kestrova {

// What the splash keeps for the whole run (a component on the persistent
// root object "SplashRunState", made on first use, so it belongs to its
// engine and outlives the splash scene).
class SplashRunState : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("SplashRunState")
 public:
  static constexpr std::string_view kObjectName = "SplashRunState";
  static SplashRunState& Of(platform::Engine& engine);

  // The ads service reported that its initialisation finished in this run.
  bool adsServiceInitialized = false;
};

class SplashController : public platform::Component {
  KESTROVA_COMPONENT("SplashController")
 public:
  // Deployment settings of the platform services.
  std::string pushNotificationAppId = "kestrova-desktop";
  std::vector<std::string> testDeviceHashedIds;  // development devices treated as in the EEA
  // The desktop's consent form; without it a required form cannot be shown.
  platform::ComponentRef<DialogSelectController> _consentDialog;
  platform::ComponentRef<platform::Text> _consentAcceptText;   // the OK button's label
  platform::ComponentRef<platform::Text> _consentDeclineText;  // the cancel button's label

  template <class V>
  void Fields(V& v) {
    v("pushNotificationAppId", pushNotificationAppId);
    v("testDeviceHashedIds", testDeviceHashedIds);
    v("_consentDialog", _consentDialog);
    v("_consentAcceptText", _consentAcceptText);
    v("_consentDeclineText", _consentDeclineText);
  }

  static constexpr float TIME_OUT_FOR_INITIALIZE_AD = 5.0f;

  // For a control: loads the consent form and shows it; errors are logged.
  void LoadAndShowConsentForm();
  // For a control: forgets the stored consent.
  void GDPRReset();

  // Whether the splash has asked for the home scene.
  bool IsLeaving() const { return _leaving; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void OnConsentInfoUpdated(const std::string& error);
  void OnConsentFormDismissed(const std::string& error);
  void SetupAds();
  void GoHome();
  void PresentConsentForm(std::function<void(bool accepted)> answer);
  platform::Task AdsTimeOut();

  platform::TaskId _timeOutTask = 0;
  bool _leaving = false;
};

}  // namespace kestrova
