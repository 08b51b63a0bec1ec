// Push notifications: the permission to post them and the service that
// delivers them. The engine owns one (Engine::Push()).
#pragma once

#include <string>

namespace kestrova::platform {

class PushNotificationService {
 public:
  virtual ~PushNotificationService() = default;
  virtual bool HasNotificationPermission() const = 0;
  // Asks the player; the answer is not waited for.
  virtual void RequestNotificationPermission() = 0;
  virtual void Initialize(const std::string& appId) = 0;
};

// The desktop has no push service: the permission counts as given and the
// calls are logged (and remembered, for tests and scripted runs).
class LoggingPushNotificationService : public PushNotificationService {
 public:
  bool HasNotificationPermission() const override { return true; }
  void RequestNotificationPermission() override;
  void Initialize(const std::string& appId) override;

  const std::string& InitializedAppId() const { return _appId; }
  int InitializeCount() const { return _initializeCount; }

 private:
  std::string _appId;
  int _initializeCount = 0;
};

}  // namespace kestrova::platform
