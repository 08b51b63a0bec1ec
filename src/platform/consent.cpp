/*
 * Keeps one yes/no answer in the save store and derives the consent status from it. An update sets
 * the status from the network, the force flag and the stored answer; a form is then loaded, shown
 * through the installed presenter, and its answer saved. Each showing needs its own load first,
 * and ads stay off until an update succeeds or a form is answered.
 */
#include "platform/consent.h"

#include <utility>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/save_store.h"

namespace kestrova::platform {

const char* ConsentStatusName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::NotRequired:
      return "NOT_REQUIRED";
    case ConsentStatus::Required:
      return "REQUIRED";
    case ConsentStatus::Obtained:
      return "OBTAINED";
    case ConsentStatus::Unknown:
      break;
  }
  return "UNKNOWN";
}

DesktopConsentService::DesktopConsentService(SaveStore& store, const DeviceInfo& device, bool forceForm)
    : _store(store), _device(device), _forceForm(forceForm) {}

bool DesktopConsentService::HasStoredAnswer() const { return _store.KeyExists(kKey, kFile); }

// No value in the store reads as declined.
bool DesktopConsentService::StoredAnswer() const { return _store.Load<bool>(kKey, kFile).value_or(false); }

void DesktopConsentService::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                                     ErrorHandler onDone) {
  KLOG_DEBUG("consent", "consent update (under age: {}, test devices: {})", parameters.tagForUnderAgeOfConsent,
             parameters.testDeviceHashedIds.size());
  std::string error;
  // Offline, the status keeps its former value and only the error is reported.
  if (!_device.IsNetworkReachable()) {
    error = "the consent information cannot be updated without a network connection";
  } else if (_forceForm) {
    // Tested before the stored answer, so a forced form asks again even when an answer was saved
    // earlier.
    _status = ConsentStatus::Required;
  } else {
    _status = HasStoredAnswer() ? ConsentStatus::Obtained : ConsentStatus::NotRequired;
  }
  if (onDone) onDone(error);
}

void DesktopConsentService::LoadAndShowConsentFormIfRequired(ErrorHandler onDismissed) {
  if (_status != ConsentStatus::Required) {
    if (onDismissed) onDismissed("");
    return;
  }
  LoadConsentForm([this, onDismissed](const std::string& loadError) {
    if (!loadError.empty()) {
      if (onDismissed) onDismissed(loadError);
      return;
    }
    ShowConsentForm(onDismissed);
  });
}

void DesktopConsentService::LoadConsentForm(ErrorHandler onLoaded) {
  std::string error;
  if (!_device.IsNetworkReachable()) {
    error = "the consent form cannot be loaded without a network connection";
  } else {
    _formLoaded = true;
  }
  if (onLoaded) onLoaded(error);
}

void DesktopConsentService::ShowConsentForm(ErrorHandler onDismissed) {
  std::string error;
  if (!_formLoaded) {
    error = "the consent form is not loaded";
  } else if (!_presenter) {
    error = "there is no place to show the consent form";
  }
  // A missing presenter leaves the loaded flag set, so the form can be shown later without another
  // load.
  if (!error.empty()) {
    if (onDismissed) onDismissed(error);
    return;
  }
  _formLoaded = false;  // a form is shown once per load
  // The answer may come after this method has returned, so the service must outlive the open form.
  _presenter([this, onDismissed](bool accepted) {
    _store.Save(kKey, accepted, kFile);
    _status = ConsentStatus::Obtained;
    _forceForm = false;  // answered for this run
    KLOG_INFO("consent", "consent {}", accepted ? "accepted" : "declined");
    if (onDismissed) onDismissed("");
  });
}

bool DesktopConsentService::CanRequestAds() const {
  // Obtained alone is not enough, since a declined form ends there too; Unknown and Required give
  // false.
  if (_status == ConsentStatus::NotRequired) return true;
  return _status == ConsentStatus::Obtained && StoredAnswer();
}

void DesktopConsentService::Reset() {
  _store.DeleteFile(kFile);
  // Unknown blocks ads until the next update; the force flag and the presenter are left as they
  // are.
  _status = ConsentStatus::Unknown;
  _formLoaded = false;
}

}  // namespace kestrova::platform
