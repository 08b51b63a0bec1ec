/*
 * Reads the deployment's JSON file into a settings struct and decides whether stats uploads may
 * run. The loader calls one reader that parses the text, checks the shape of the groups, copies
 * their values and last checks the stats URL. The small helpers share one convention: an absent
 * key is success and leaves the target alone, while a bad value returns false with a message that
 * names the key. Values are written straight into the result, so those copied before a failure
 * remain, and the loader then clears the root URL to keep the stats off.
 */
#include "platform/deployment_settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace kestrova::platform {

namespace {

using nlohmann::json;

// Reads an optional string at `object[key]`; a wrong type is an error
// naming the dotted key.
bool ReadString(const json& object, const char* group, const char* key, std::string& out, std::string& error) {
  // Absent keeps the caller's default, such as the preset user name; an explicit null is not a
  // string and fails below.
  if (!object.contains(key)) return true;
  const json& value = object.at(key);
  if (!value.is_string()) {
    error = std::string(group) + "." + key + ": must be a string";
    return false;
  }
  out = value.get<std::string>();
  return true;
}

// Reads an optional number of seconds from 0 to 3600 at `object[key]`.
bool ReadSeconds(const json& object, const char* group, const char* key, float& out, std::string& error) {
  if (!object.contains(key)) return true;
  const json& value = object.at(key);
  // The type is tested first because get<double> throws on a string. The range is checked as a
  // double, before the value is narrowed to float.
  if (!value.is_number() || value.get<double>() < 0.0 || value.get<double>() > 3600.0) {
    error = std::string(group) + "." + key + ": must be a number of seconds from 0 to 3600";
    return false;
  }
  out = value.get<float>();
  return true;
}

// The desktop ads group: {"loadSeconds": 0.5, "videoSeconds": 5, "fault": "none"}.
bool ReadDesktopAds(const json& ads, DesktopAdsSettings& out, std::string& error) {
  if (!ads.contains("desktop")) return true;
  const json& desktop = ads.at("desktop");
  if (!desktop.is_object()) {
    error = "ads.desktop: must be an object";
    return false;
  }
  if (!ReadSeconds(desktop, "ads.desktop", "loadSeconds", out.loadSeconds, error) ||
      !ReadSeconds(desktop, "ads.desktop", "videoSeconds", out.videoSeconds, error)) {
    return false;
  }
  std::string fault;
  if (!ReadString(desktop, "ads.desktop", "fault", fault, error)) return false;
  // An empty fault counts as not given and keeps the default.
  if (!fault.empty()) {
    const std::optional<AdFault> parsed = ParseAdFault(fault);
    if (!parsed) {
      error =
          "ads.desktop.fault: must be one of none, load-fails, no-fill, show-fails, reward-twice, reward-after-close";
      return false;
    }
    out.fault = *parsed;
  }
  return true;
}

// Success with a null `out` means the group is absent, so callers must test the pointer. Otherwise
// it points into `root` and is valid only while `root` lives.
bool ReadGroup(const json& root, const char* group, const json*& out, std::string& error) {
  out = nullptr;
  if (!root.contains(group)) return true;
  const json& value = root.at(group);
  if (!value.is_object()) {
    error = std::string(group) + ": must be an object";
    return false;
  }
  out = &value;
  return true;
}

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 text pass through unchanged.
std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  if (host.rfind("127.", 0) != 0) return false;
  return host.find_first_not_of("0123456789.") == std::string::npos;  // a dotted address, not a name
}

bool ReadAll(const std::filesystem::path& file, DeploymentSettings& s, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, bad syntax comes back as a discarded value instead of a throw.
  const json root = json::parse(text.str(), nullptr, false);
  if (root.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!root.is_object()) {
    error = "must be a JSON object";
    return false;
  }
  const json* stats = nullptr;
  const json* store = nullptr;
  const json* contact = nullptr;
  const json* links = nullptr;
  const json* ads = nullptr;
  // Every group's shape is checked before any value is copied, so a group of the wrong type leaves
  // `s` untouched.
  if (!ReadGroup(root, "stats", stats, error) || !ReadGroup(root, "store", store, error) ||
      !ReadGroup(root, "contact", contact, error) || !ReadGroup(root, "links", links, error) ||
      !ReadGroup(root, "ads", ads, error)) {
    return false;
  }
  if (stats) {
    // ReadString fills a std::string, so the path goes through a temporary; an absent key gives an
    // empty path.
    std::string caFile;
    if (!ReadString(*stats, "stats", "rootUrl", s.stats.rootUrl, error) ||
        !ReadString(*stats, "stats", "requestCode", s.stats.requestCode, error) ||
        !ReadString(*stats, "stats", "userName", s.stats.userName, error) ||
        !ReadString(*stats, "stats", "password", s.stats.password, error) ||
        !ReadString(*stats, "stats", "caFile", caFile, error)) {
      return false;
    }
    s.stats.caFile = caFile;
  }
  if (store && (!ReadString(*store, "store", "urlJapanese", s.storeUrlJapanese, error) ||
                !ReadString(*store, "store", "urlEnglish", s.storeUrlEnglish, error))) {
    return false;
  }
  if (contact && !ReadString(*contact, "contact", "mailAddress", s.contactMailAddress, error)) return false;
  if (ads && (!ReadString(*ads, "ads", "rewardedUnitId", s.adsRewardedUnitId, error) ||
              !ReadDesktopAds(*ads, s.desktopAds, error))) {
    return false;
  }
  if (links) {
    for (const auto& [name, value] : links->items()) {
      if (!value.is_string()) {
        error = "links." + name + ": must be a string";
        return false;
      }
      s.links[name] = value.get<std::string>();
    }
  }
  // Checked last, so a refused URL does not cost the store, contact, ads and link values already
  // copied. Without a URL the CA file is not checked either.
  if (!s.stats.rootUrl.empty()) {
    if (!IsAllowedStatsUrl(s.stats.rootUrl)) {
      error = "stats.rootUrl: must be https (http only for a loopback host)";
      return false;
    }
    if (s.stats.rootUrl.back() != '/') {
      error = "stats.rootUrl: must end in \"/\"";
      return false;
    }
    if (!s.stats.caFile.empty()) {
      std::error_code ec;
      // The error_code overload reports an unreachable path as false instead of throwing. A
      // relative path is resolved against the working directory, not the settings file's folder.
      if (!std::filesystem::is_regular_file(s.stats.caFile, ec)) {
        error = "stats.caFile: no such file";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// A variable that is set but empty counts as unset. Only the path is formed here; whether the file
// exists is left to the loader.
std::filesystem::path DefaultSettingsFile() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "kestrova" / "settings.json";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".config" / "kestrova" / "settings.json";
  }
  return {};
}

std::optional<std::string> StatsPasswordFromEnvironment() {
  if (const char* password = std::getenv("KESTROVA_STATS_PASSWORD")) return std::string(password);
  return std::nullopt;
}

bool IsAllowedStatsUrl(const std::string& url) {
  const std::string lower = LowerAscii(url);
  if (lower.rfind("https://", 0) == 0) return lower.size() > 8;
  if (lower.rfind("http://", 0) != 0) return false;
  const std::string rest = lower.substr(7);
  std::string host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.find('@') != std::string::npos) return false;
  if (host.rfind('[', 0) == 0) {
    // An IPv6 address contains colons itself, so "[::1]:8080" is cut after the bracket, giving
    // "[::1]". With no closing bracket, npos + 1 wraps to 0 and the empty host is refused.
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return IsLoopbackHost(host);
}

DeploymentSettingsResult LoadDeploymentSettings(const std::filesystem::path& file, bool required,
                                                const std::optional<std::string>& envPassword) {
  DeploymentSettingsResult result;
  std::error_code ec;
  const bool exists = !file.empty() && std::filesystem::exists(file, ec);
  // A required file that is missing still goes to ReadAll, whose failure to open it becomes the
  // error.
  if (exists || required) {
    std::string problem;
    if (!ReadAll(file, result.settings, problem)) {
      result.error = file.string() + ": " + problem;
      result.settings.stats.rootUrl.clear();
    }
  }
  // Applied after the file is read, so it wins, even when it is an empty string or the file had an
  // error.
  if (envPassword) result.settings.stats.password = *envPassword;
  result.settings.statsEnabled = result.error.empty() && !result.settings.stats.rootUrl.empty();
  return result;
}

}  // namespace kestrova::platform
