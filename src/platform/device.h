// What the game may ask about the device it runs on.
#pragma once

#include <string>

#include "platform/app_version.h"

namespace kestrova::platform {

class DeviceInfo {
 public:
  virtual ~DeviceInfo() = default;
  // The system language by its English name: "Japanese", "English", ...
  // "Unknown" when it cannot be told.
  virtual std::string SystemLanguage() const = 0;
  virtual std::string DeviceModel() const = 0;
  virtual std::string OperatingSystem() const = 0;
  virtual std::string AppVersion() const = 0;
  // Whether the network can be reached now (uploads and store pages need it).
  virtual bool IsNetworkReachable() const = 0;
};

// The desktop: the language comes from the locale (LC_ALL, LC_MESSAGES, LANG).
class DesktopDeviceInfo : public DeviceInfo {
 public:
  std::string SystemLanguage() const override;
  std::string DeviceModel() const override;
  std::string OperatingSystem() const override;
  std::string AppVersion() const override;
  bool IsNetworkReachable() const override;
};

// Fixed answers, for tests and scripted runs.
class FixedDeviceInfo : public DeviceInfo {
 public:
  explicit FixedDeviceInfo(std::string language, bool networkReachable = false)
      : _language(std::move(language)), _networkReachable(networkReachable) {}
  std::string SystemLanguage() const override { return _language; }
  std::string DeviceModel() const override { return "Headless"; }
  std::string OperatingSystem() const override { return "Headless"; }
  std::string AppVersion() const override { return std::string(kAppVersion); }
  bool IsNetworkReachable() const override { return _networkReachable; }

 private:
  std::string _language;
  bool _networkReachable = false;
};

// Maps a POSIX locale name ("ja_JP.UTF-8") to a language name ("Japanese").
std::string LanguageFromLocale(const std::string& locale);

}  // namespace kestrova::platform
