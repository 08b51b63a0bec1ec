#include "platform/device.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <string_view>
#include <utility>

namespace kestrova::platform {

std::string LanguageFromLocale(const std::string& locale) {
  static constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
      {"ja", "Japanese"}, {"en", "English"}, {"fr", "French"},  {"de", "German"},
      {"es", "Spanish"},  {"it", "Italian"}, {"ko", "Korean"},  {"zh", "Chinese"},
      {"pt", "Portuguese"}, {"ru", "Russian"}, {"nl", "Dutch"},
  };
  const std::string code = locale.substr(0, locale.find_first_of("_.@"));
  for (const auto& [prefix, name] : kLanguages) {
    if (code == prefix) return std::string(name);
  }
  return "Unknown";
}

std::string DesktopDeviceInfo::SystemLanguage() const {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) return LanguageFromLocale(value);
  }
  return "Unknown";
}

std::string DesktopDeviceInfo::DeviceModel() const {
  utsname u{};
  return uname(&u) == 0 ? std::string(u.machine) : "Desktop";
}

std::string DesktopDeviceInfo::OperatingSystem() const {
  utsname u{};
  return uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "Desktop";
}

std::string DesktopDeviceInfo::AppVersion() const { return std::string(kAppVersion); }

// A desktop is taken to be online; a failed request reports itself.
bool DesktopDeviceInfo::IsNetworkReachable() const { return true; }

}  // namespace kestrova::platform
