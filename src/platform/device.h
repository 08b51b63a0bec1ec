// What the game may ask about the device it runs on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/app_version.h"

namespace kestrova::platform {

// A rectangle on the device's screen in pixels: lower-left corner and size.
struct ScreenArea {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool operator==(const ScreenArea&) const = default;
};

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
  // The screen's size in pixels; the game's logical screen (480 x 800)
  // unless the device says otherwise.
  virtual ScreenArea Screen() const { return {0.0f, 0.0f, 480.0f, 800.0f}; }
  // The part of the screen no notch, rounded corner or system bar covers,
  // in the screen's pixels: the whole screen unless the device says otherwise.
  virtual ScreenArea SafeArea() const { return Screen(); }
};

// The desktop: the language comes from the locale (LC_ALL, LC_MESSAGES, LANG);
// the network is reachable when a default route exists, or as
// `networkOverride` says (`--network on|off`).
class DesktopDeviceInfo : public DeviceInfo {
 public:
  explicit DesktopDeviceInfo(std::optional<bool> networkOverride = std::nullopt) : _networkOverride(networkOverride) {}
  std::string SystemLanguage() const override;
  std::string DeviceModel() const override;
  std::string OperatingSystem() const override;
  std::string AppVersion() const override;
  bool IsNetworkReachable() const override;

 private:
  std::optional<bool> _networkOverride;
};

// Whether either routing table (the kernel's /proc/net files) has a default
// route through an interface other than loopback.
bool HasDefaultRoute(const std::filesystem::path& ipv4Routes, const std::filesystem::path& ipv6Routes);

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
  ScreenArea Screen() const override { return _screen; }
  ScreenArea SafeArea() const override { return _safeArea; }

  // A device with another screen, or one whose safe area leaves out a notch
  // or bar (a test phone).
  void SetScreen(ScreenArea screen, ScreenArea safeArea) {
    _screen = screen;
    _safeArea = safeArea;
  }

 private:
  std::string _language;
  bool _networkReachable = false;
  ScreenArea _screen{0.0f, 0.0f, 480.0f, 800.0f};
  ScreenArea _safeArea{0.0f, 0.0f, 480.0f, 800.0f};
};

// Maps a POSIX locale name ("ja_JP.UTF-8") to a language name ("Japanese").
std::string LanguageFromLocale(const std::string& locale);

}  // namespace kestrova::platform
