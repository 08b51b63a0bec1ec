/*
 * Records each request in the log and in members, replacing the previous one.
 */
#include "platform/share.h"

#include "platform/log.h"

namespace kestrova::platform {

void LoggingShareService::Share(const std::string& text, const std::string& imagePath) {
  KLOG_INFO("share", "share: text {} image {}", text, imagePath);
  _lastText = text;
  _lastImage = imagePath;
  // Tells two identical shares in a row from one.
  ++_shareCount;
}

void LoggingShareService::OpenUrl(const std::string& url) {
  KLOG_INFO("share", "open url: {}", url);
  _lastUrl = url;
  ++_openUrlCount;
}

}  // namespace kestrova::platform
