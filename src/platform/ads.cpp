#include "platform/ads.h"

#include "platform/log.h"

namespace kestrova::platform {

void DesktopAdsService::Initialize(InitializationHandler onDone) {
  ++_initializeCount;
  KLOG_INFO("ads", "ads service initialised (the desktop shows no ads)");
  if (onDone) onDone({});
}

}  // namespace kestrova::platform
