// Values that belong to a deployment rather than to the code: the stats
// service, the store pages, the support address, the social links and the
// ads unit. They are read from one JSON file the player (or packager) gives;
// the stats password may come from the environment instead.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/ads.h"

namespace kestrova::platform {

struct StatsSettings {
  std::string rootUrl;      // ends in "/"; https, or http for a loopback host
  std::string requestCode;
  std::string userName = "tolvane";
  std::string password;     // a secret: never logged, printed or echoed in errors
  std::filesystem::path caFile;  // extra trusted roots (PEM), optional
};

struct DeploymentSettings {
  StatsSettings stats;
  std::string storeUrlJapanese;
  std::string storeUrlEnglish;
  std::string contactMailAddress;
  std::map<std::string, std::string> links;  // social accounts by name
  std::string adsRewardedUnitId;
  // The desktop's stand-in for the ads service: how long a load and a video
  // take, and the fault it plays ("ads": {"desktop": {...}}).
  DesktopAdsSettings desktopAds;
  // Whether uploads may run: a root URL was given and the file was valid.
  bool statsEnabled = false;
};

struct DeploymentSettingsResult {
  DeploymentSettings settings;
  // Empty when the file was read (or there was none to read); otherwise
  // "FILE: key: problem", never quoting a value.
  std::string error;
};

// The file `--settings` names, else $XDG_CONFIG_HOME/kestrova/settings.json
// (~/.config/kestrova/settings.json); empty when neither can be formed.
std::filesystem::path DefaultSettingsFile();

// Reads the settings from `file`. A missing file is no error unless
// `required` (it was named on the command line). `envPassword` (the
// KESTROVA_STATS_PASSWORD variable) wins over the file's password. On any
// error the stats stay off; the other values that were read are kept.
DeploymentSettingsResult LoadDeploymentSettings(const std::filesystem::path& file, bool required,
                                                const std::optional<std::string>& envPassword);

// The password from KESTROVA_STATS_PASSWORD, if set.
std::optional<std::string> StatsPasswordFromEnvironment();

// Whether a URL may carry the stats: https, or http to a loopback host.
bool IsAllowedStatsUrl(const std::string& url);

}  // namespace kestrova::platform
