// `kestrova run`: loads a scene headless and plays a walkthrough script on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {
class DeviceInfo;
class Engine;
}  // namespace kestrova::platform

namespace kestrova {
class Walkthrough;
}

namespace kestrova::app {

// The device the game runs on: the desktop's own (language from the locale)
// or, for scripted runs, one that answers `language`. `network` (from
// `--network on|off`) overrides whether the network is reachable: without
// it the desktop looks for a default route and a scripted device is offline.
std::unique_ptr<platform::DeviceInfo> MakeDevice(const std::string& language,
                                                 std::optional<bool> network = std::nullopt);

// The deployment's settings, from `settingsFile` (`--settings`) or else the
// user's settings file, with the password from KESTROVA_STATS_PASSWORD when
// set. A problem is written to `err` (naming the file and key, never a
// value) and the statistics stay off.
void InstallDeploymentSettings(platform::Engine& engine, const std::filesystem::path& settingsFile, std::ostream& err);

// "on" / "off" of `--network`; nullopt for anything else (not given).
std::optional<bool> ParseNetworkOption(const std::string& value);

// A first start creates the system and settings records, as the splash scene
// does on a phone, so a stage opened directly speaks the device's language
// from its first room name on.
void CreateFirstStartRecords(platform::Engine& engine);

// The desktop's consent service; with `forceForm` the splash shows its form.
void InstallConsentService(platform::Engine& engine, bool forceForm);

// A game opened on a scene other than the splash starts the ads service as
// the splash would have: only when the player's consent allows ads.
void StartAdsWithoutSplash(platform::Engine& engine, const std::string& sceneName);

struct RunOptions {
  std::filesystem::path contentFolder;
  std::filesystem::path saveFolder;
  std::string sceneName;
  // Walkthroughs played one after the other in the same game; empty: play
  // `seconds` and print the state.
  std::vector<std::filesystem::path> scriptFiles;
  int fps = 60;
  float seconds = 3.0f;
  std::string deviceLanguage;  // empty: from the locale
  std::filesystem::path packagedDataFolder;  // empty: contentFolder/packages
  // Draw offscreen (the desktop back end), so the script's `screenshot` works.
  bool render = false;
  // A picture of the last frame, written when the run ends (implies render).
  std::filesystem::path screenshotFile;
  bool consentForm = false;  // ask for the ads consent on this start (the splash's form)
  std::filesystem::path settingsFile;  // empty: the user's settings file
  std::string network;                 // "on", "off", empty: from the device
  // The wall clock's start, local "YYYY-MM-DD HH:MM:SS"; empty: now. Runs
  // whose saves are compared start at the same time.
  std::string wallClock;
  // ---- test aids of the resume checks (one script only) ----
  // Kill the process (SIGKILL) right after this commit reached the disk; 0: never.
  std::uint64_t killAfterCommit = 0;
  // Record a clean run into this folder: reference.json (see ResumeReference)
  // and, after each commit k, a copy of the save files in commit-k/.
  std::filesystem::path recordResume;
  // Resume the script on the save folder from the reference recorded there.
  std::filesystem::path resumeFrom;
};

int RunScene(const RunOptions& options, std::ostream& out, std::ostream& err);

// Reads and checks every script before anything plays, each at `fps`;
// nullopt (the error printed) when one cannot be read or does not parse.
std::optional<std::vector<Walkthrough>> ReadScripts(const std::vector<std::filesystem::path>& files, int fps,
                                                    std::ostream& err);

// Loads each scene (all of contentFolder/scenes when `scenes` is empty) and
// reports every problem; returns 0 when all load. Stage packages come from
// `packagedDataFolder` (empty: contentFolder/packages).
int CheckScenes(const std::filesystem::path& contentFolder, const std::vector<std::string>& scenes,
                std::ostream& out, std::ostream& err, const std::filesystem::path& packagedDataFolder);

}  // namespace kestrova::app
