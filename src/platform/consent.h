// The ads consent service: whether the player agreed to ads, asked once per
// start and, where the law asks for it, through the service's own form.
// The engine owns one (Engine::Consent()).
//
// Every answer comes back through the callback given to the call; the
// desktop service answers at once, a phone's later, on the main thread. An
// empty error text means success.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kestrova::platform {

class DeviceInfo;
class SaveStore;

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

const char* ConsentStatusName(ConsentStatus status);

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  // Development devices told to behave as inside the European Economic Area.
  std::vector<std::string> testDeviceHashedIds;
};

class ConsentService {
 public:
  using ErrorHandler = std::function<void(const std::string& error)>;
  // Shows a form and reports the player's answer (true: accepted).
  using FormPresenter = std::function<void(std::function<void(bool accepted)> answer)>;

  virtual ~ConsentService() = default;
  virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters, ErrorHandler onDone) = 0;
  // Shows the form when the player's situation needs one; reports when it is
  // dismissed (or at once when none was needed).
  virtual void LoadAndShowConsentFormIfRequired(ErrorHandler onDismissed) = 0;
  // Loads the form and shows it whatever the stored answer.
  virtual void LoadConsentForm(ErrorHandler onLoaded) = 0;
  virtual void ShowConsentForm(ErrorHandler onDismissed) = 0;
  virtual ConsentStatus Status() const = 0;
  virtual bool CanRequestAds() const = 0;
  // Forgets the stored answer: the next start asks again.
  virtual void Reset() = 0;
  // Where a form is drawn: the scene that may ask installs its dialog here
  // (null removes it). Without one a form cannot be shown.
  virtual void SetFormPresenter(FormPresenter presenter) = 0;
};

// The desktop: the answer is a setting kept in the save folder (file
// "platform_consent.es3"). Without a stored answer the desktop counts as a
// place that needs no form (ads may be requested); `forceForm` (`--consent`)
// asks for the form on this start, drawn by the presenter's dialog, and
// stores its answer: accepting allows ad requests, declining does not. Like
// a phone's service, an update needs the network and fails while the device
// cannot reach it.
class DesktopConsentService : public ConsentService {
 public:
  DesktopConsentService(SaveStore& store, const DeviceInfo& device, bool forceForm = false);

  void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters, ErrorHandler onDone) override;
  void LoadAndShowConsentFormIfRequired(ErrorHandler onDismissed) override;
  void LoadConsentForm(ErrorHandler onLoaded) override;
  void ShowConsentForm(ErrorHandler onDismissed) override;
  ConsentStatus Status() const override { return _status; }
  bool CanRequestAds() const override;
  void Reset() override;
  void SetFormPresenter(FormPresenter presenter) override { _presenter = std::move(presenter); }

  void SetForceForm(bool force) { _forceForm = force; }

  static constexpr const char* kFile = "platform_consent.es3";
  static constexpr const char* kKey = "adsConsent";  // bool: accepted

 private:
  bool HasStoredAnswer() const;
  bool StoredAnswer() const;

  SaveStore& _store;
  const DeviceInfo& _device;
  bool _forceForm = false;
  bool _formLoaded = false;
  ConsentStatus _status = ConsentStatus::Unknown;
  FormPresenter _presenter;
};

}  // namespace kestrova::platform
