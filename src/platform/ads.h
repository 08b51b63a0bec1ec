// The ads service, as far as starting it goes. The engine owns one
// (Engine::Ads()). Its reports arrive on the main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kestrova::platform {

// One mediation adapter's state after initialisation.
struct AdapterStatus {
  std::string name;
  bool ready = false;
};

class AdsService {
 public:
  using InitializationHandler = std::function<void(const std::vector<AdapterStatus>& adapters)>;

  virtual ~AdsService() = default;
  // Starts the service; `onDone` is called once it finished (possibly much
  // later, possibly never).
  virtual void Initialize(InitializationHandler onDone) = 0;
};

// The desktop shows no ads: initialising logs and reports done at once,
// with no adapters.
class DesktopAdsService : public AdsService {
 public:
  void Initialize(InitializationHandler onDone) override;
  int InitializeCount() const { return _initializeCount; }

 private:
  int _initializeCount = 0;
};

}  // namespace kestrova::platform
