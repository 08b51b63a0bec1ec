/*
 * Permission requests leave no state behind, while each Initialize call replaces the stored app id
 * and raises the count, even for a repeated id.
 */
#include "platform/push_notification.h"

#include "platform/log.h"

namespace kestrova::platform {

void LoggingPushNotificationService::RequestNotificationPermission() {
  KLOG_INFO("push", "notification permission requested (the desktop always has it)");
}

void LoggingPushNotificationService::Initialize(const std::string& appId) {
  _appId = appId;
  ++_initializeCount;
  KLOG_INFO("push", "push notifications initialised with app id \"{}\"", appId);
}

}  // namespace kestrova::platform
