// The content-package registry: a process-wide static service that looks up
// the pictures and texts of the loaded stage package by package and asset
// name. It keeps no list of its own: a package is loaded when it is in the
// engine's list (Engine::Packages()) and is found there by its exact name.
//
// There is no global engine: Initialize binds the service to the engine it
// is given, and creates there the persistent object "AssetBundleManager" whose
// AssetBundleManagerRunner runs the service's timed tasks. The service serves
// that engine only (a later Initialize with another engine logs
// "Has initialized." like any repeat). When the runner is destroyed, which
// happens when its engine goes away, the service forgets the engine and is no
// longer initialized.
//
// Also here: the stage-start helpers that load a stage's package, so the
// stage lifecycle only calls them.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "constants/app_property.h"
#include "platform/asset_package.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/task.h"
#include "platform/weak.h"

namespace kestrova {

// Runs the registry's timed tasks; lives on the persistent "AssetBundleManager".
class AssetBundleManagerRunner : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("AssetBundleManagerRunner")

 protected:
  void OnDestroy() override;
};

class AssetBundleManager {
 public:
  template <class T>
  using Handler = std::function<void(std::shared_ptr<const T>)>;

  AssetBundleManager() = delete;

  // If already initialized, logs "Has initialized." and does nothing.
  // Otherwise creates the runner object in `engine` and keeps the root.
  static void Initialize(platform::Engine& engine, std::string_view assetBundleDirectoryURL);

  // Whether Initialize ran (for a live engine). Warns
  // "AssetBundleManager has not been Initialized." when it did not.
  static bool Initialized();

  // The root given to Initialize; "" before.
  static const std::string& AssetBundleDirectoryURL() { return _baseURL; }

  // The runner component, or null when not initialized.
  static AssetBundleManagerRunner* Instance();

  // The asset of that type from the loaded package named exactly
  // `bundleName`; null when the package has no such asset. Not initialized:
  // null without a log. Package not loaded: null, and logs
  // "Could not load <asset>. because <bundle> has not loaded."
  template <platform::PackageAsset T>
  static std::shared_ptr<const T> GetAsset(std::string_view bundleName, std::string_view assetName) {
    platform::AssetPackage* package = FindForLookup(bundleName, assetName);
    return package ? package->LoadAsset<T>(assetName) : nullptr;
  }

  // Loads the asset on the runner and passes it to `handler` in a later frame
  // (null if the package has no such asset or was unloaded meanwhile). Not
  // initialized: does nothing. Package not loaded: calls `handler` with null
  // at once.
  template <platform::PackageAsset T>
  static void GetAssetAsync(std::string_view bundleName, std::string_view assetName, Handler<T> handler) {
    if (!_initialized) return;
    platform::AssetPackage* package = FindLoaded(bundleName);
    AssetBundleManagerRunner* runner = Instance();
    if (package && runner &&
        runner->StartTask(platform::AssetPackage::LoadAssetAsync<T>(package, std::string(assetName), handler)) != 0) {
      return;
    }
    if (handler) handler(nullptr);
  }

  // Unloads every loaded package; with true, the objects already taken from
  // them are destroyed too (emptied, see asset_package.h). Needs Initialize.
  static void Unload(bool unloadAllLoadedObjects);
  // Unloads each named package that is loaded, keeping the objects already
  // taken from it. Needs Initialize.
  static void Unload(const std::vector<std::string>& bundleNames);

 private:
  friend class AssetBundleManagerRunner;

  // The served engine while its runner lives; null otherwise.
  static platform::Engine* LiveEngine();
  static platform::AssetPackage* FindLoaded(std::string_view bundleName);
  // Null when not initialized (silently) or the package is not loaded (logged).
  static platform::AssetPackage* FindForLookup(std::string_view bundleName, std::string_view assetName);
  static void Forget(const AssetBundleManagerRunner* runner);

  static inline platform::Weak<AssetBundleManagerRunner> _instance;
  static inline platform::Engine* _engine = nullptr;
  static inline bool _initialized = false;
  static inline std::string _baseURL;
};

// For callers that run their own timed tasks.
struct AssetBundleManagerExtensions {
  AssetBundleManagerExtensions() = delete;

  // A timed task: waits one frame, then looks the asset up with GetAsset and
  // passes the result to `onLoaded` (if set).
  template <platform::PackageAsset T>
  static platform::Task GetAssetAsync(std::string bundleName, std::string assetName,
                                      AssetBundleManager::Handler<T> onLoaded) {
    co_await platform::NextFrame{};
    std::shared_ptr<const T> asset = AssetBundleManager::GetAsset<T>(bundleName, assetName);
    if (onLoaded) onLoaded(std::move(asset));
  }
};

// ---- stage start ----

// The package-name prefixes of a stage's content (the stage manager's
// `assetBundles`): every step of a stage package load runs once per entry.
inline constexpr std::array<std::string_view, 1> STAGE_ASSET_BUNDLES{AppProperty::AB::AB_NAME};

// Where stage packages come from.
struct StagePackageSettings {
  // Handed to AssetBundleManager::Initialize; nothing reads it back.
  std::string contentRootURL;
  // The packaged data folder; empty means the engine's content folder +
  // "/packages". Packages are read from its "Android/" sub-folder.
  std::filesystem::path packagedDataFolder;
};

// The packaged data folder these settings name for `engine`.
std::filesystem::path PackagedDataFolder(const platform::Engine& engine, const StagePackageSettings& settings);

// `prefix` + the stage id in lower case: "ab_" and "S01_Stage001" give "ab_s01_stage001".
std::string StagePackageName(std::string_view prefix, std::string_view stageId);

// Stage start, step by step: initialize the registry with the content root,
// then unload everything a previous stage left (with its objects).
void InitializeAssetBundleManager(platform::Engine& engine, const StagePackageSettings& settings = {});
void UnloadAssetBundle();

// Loads the stage's package(s) at once from the packaged data folder, first
// unloading a loaded package of the same name. Logs
// "Successed to load AssetBundle!" and returns true when every one loaded;
// logs "Failed to load AssetBundle!" for each that did not.
bool LoadStagePackage(platform::Engine& engine, std::string_view stageId, const StagePackageSettings& settings = {});

// The stage start's timed task: LoadStagePackage at once, then one frame's
// wait. `engine` must outlive the task (run it on a component of it).
platform::Task LoadTitleDataFromLocal(platform::Engine& engine, std::string stageId, StagePackageSettings settings = {});

// Loads the package file `path` + `abName` into the engine's list under the
// name `abName` and passes the package (null when it did not load) to
// `handler`. Does nothing, without calling `handler`, when `handler` is not
// set or `path` is empty.
void LoadDataFromStreamingAssets(platform::Engine& engine, std::string_view path, std::string_view abName,
                                 const std::function<void(platform::AssetPackage*)>& handler);

}  // namespace kestrova
