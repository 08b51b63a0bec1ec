#include "platform/device.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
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

// Online when the kernel has a default route (IPv4 or IPv6), unless the
// command line said otherwise.
bool DesktopDeviceInfo::IsNetworkReachable() const {
  if (_networkOverride) return *_networkOverride;
  return HasDefaultRoute("/proc/net/route", "/proc/net/ipv6_route");
}

bool HasDefaultRoute(const std::filesystem::path& ipv4Routes, const std::filesystem::path& ipv6Routes) {
  // /proc/net/route: a header line, then "Iface Destination Gateway ..."
  // with the destination in hex; 00000000 is the default route.
  if (std::ifstream routes(ipv4Routes); routes) {
    std::string line;
    std::getline(routes, line);
    while (std::getline(routes, line)) {
      std::istringstream fields(line);
      std::string iface, destination;
      if (fields >> iface >> destination && destination == "00000000" && iface != "lo") return true;
    }
  }
  // /proc/net/ipv6_route: destination and prefix length first; ::/0 is the
  // default route (the unreachable one goes through "lo").
  if (std::ifstream routes(ipv6Routes); routes) {
    std::string line;
    while (std::getline(routes, line)) {
      std::istringstream fields(line);
      std::string destination, prefix, word, iface;
      if (!(fields >> destination >> prefix)) continue;
      while (fields >> word) iface = word;
      if (destination == std::string(32, '0') && prefix == "00" && iface != "lo") return true;
    }
  }
  return false;
}

}  // namespace kestrova::platform
