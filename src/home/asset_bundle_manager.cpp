/*
 * Binds a set of static members to one engine through a runner component, and loads stage packages
 * into that engine's own list. Lookups and unloads reach the engine through a weak reference to
 * the runner, so they do nothing once the runner is gone. A stage load builds each package name
 * from a prefix and the stage id, drops a loaded package of that name, then reads the file. The
 * unloads need Initialize to have run, while the load uses the engine passed to it.
 */
#include "home/asset_bundle_manager.h"

#include "platform/log.h"

namespace kestrova {
namespace {

constexpr const char* kLog = "home";

}  // namespace

void AssetBundleManagerRunner::OnDestroy() { AssetBundleManager::Forget(this); }

// ---- AssetBundleManager ----

void AssetBundleManager::Initialize(platform::Engine& engine, std::string_view assetBundleDirectoryURL) {
  // The flag alone does not count: when the runner is gone or being destroyed, a new call may bind
  // the service again.
  if (_initialized && LiveEngine()) {
    KLOG_INFO(kLog, "Has initialized.");
    return;
  }
  platform::GameObject& object = engine.CreateObject("AssetBundleManager");
  object.SetPersistent(true);
  _instance = &object.AddComponent<AssetBundleManagerRunner>();
  _engine = &engine;
  _initialized = true;
  _baseURL = std::string(assetBundleDirectoryURL);
}

bool AssetBundleManager::Initialized() {
  const bool initialized = _initialized && LiveEngine();
  // The warning also needs an empty root, so a runner caught in the middle of its destruction,
  // with the root still stored, gives false without a log.
  if (!initialized && _baseURL.empty()) KLOG_WARN(kLog, "AssetBundleManager has not been Initialized.");
  return initialized;
}

AssetBundleManagerRunner* AssetBundleManager::Instance() {
  AssetBundleManagerRunner* runner = _instance.Get();
  // A runner being destroyed counts as gone already, which also makes LiveEngine null from that
  // moment.
  return runner && !runner->IsDestroying() ? runner : nullptr;
}

platform::Engine* AssetBundleManager::LiveEngine() {
  // The runner belongs to the engine: while it lives, so does the engine.
  return Instance() ? _engine : nullptr;
}

platform::AssetPackage* AssetBundleManager::FindLoaded(std::string_view bundleName) {
  platform::Engine* engine = LiveEngine();
  return engine ? engine->Packages().Find(bundleName) : nullptr;
}

platform::AssetPackage* AssetBundleManager::FindForLookup(std::string_view bundleName, std::string_view assetName) {
  if (!_initialized || !LiveEngine()) return nullptr;
  platform::AssetPackage* package = FindLoaded(bundleName);
  if (!package) {
    KLOG_WARN(kLog, "Could not load {}. because {} has not loaded.", assetName, bundleName);
  }
  return package;
}

void AssetBundleManager::Unload(bool unloadAllLoadedObjects) {
  if (!_initialized) return;
  if (platform::Engine* engine = LiveEngine()) engine->Packages().UnloadAll(unloadAllLoadedObjects);
}

void AssetBundleManager::Unload(const std::vector<std::string>& bundleNames) {
  if (!_initialized) return;
  platform::Engine* engine = LiveEngine();
  if (!engine) return;
  for (const auto& name : bundleNames) engine->Packages().Unload(name, false);
}

void AssetBundleManager::Forget(const AssetBundleManagerRunner* runner) {
  // Only the runner Initialize made (a copy placed by a scene file is not
  // it); a stored runner that is already gone is forgotten too.
  if (AssetBundleManagerRunner* stored = _instance.Get(); stored && stored != runner) return;
  _instance = platform::Weak<AssetBundleManagerRunner>();
  _engine = nullptr;
  _initialized = false;
  _baseURL.clear();
}

// ---- stage start ----

std::filesystem::path PackagedDataFolder(const platform::Engine& engine, const StagePackageSettings& settings) {
  return settings.packagedDataFolder.empty() ? engine.PackagedDataFolder() : settings.packagedDataFolder;
}

std::string StagePackageName(std::string_view prefix, std::string_view stageId) {
  std::string name(prefix);
  // Only the letters A to Z change, whatever the locale; digits, underscores and other bytes are
  // copied as they are.
  for (char c : stageId) name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return name;
}

void InitializeAssetBundleManager(platform::Engine& engine, const StagePackageSettings& settings) {
  AssetBundleManager::Initialize(engine, settings.contentRootURL);
}

void UnloadAssetBundle() { AssetBundleManager::Unload(true); }

bool LoadStagePackage(platform::Engine& engine, std::string_view stageId, const StagePackageSettings& settings) {
  bool success = true;
  const std::string path = PackagedDataFolder(engine, settings).string() + "/" +
                           std::string(AppProperty::AB::STREAMING_ASSETS_SUB_DIR);
  for (std::string_view prefix : STAGE_ASSET_BUNDLES) {
    const std::string name = StagePackageName(prefix, stageId);
    // Objects already taken from the old package are kept here; only UnloadAssetBundle asks for
    // them to go too.
    AssetBundleManager::Unload(std::vector<std::string>{name});
    // The handler runs before this call returns, so it may hold the local flag by reference. One
    // failure does not end the loop: the remaining prefixes are still tried.
    LoadDataFromStreamingAssets(engine, path, name, [&success](platform::AssetPackage* package) {
      if (package) return;
      success = false;
      KLOG_ERROR(kLog, "Failed to load AssetBundle!");
    });
  }
  if (success) KLOG_INFO(kLog, "Successed to load AssetBundle!");
  return success;
}

platform::Task LoadTitleDataFromLocal(platform::Engine& engine, std::string stageId, StagePackageSettings settings) {
  // The id and settings are parameters by value, so the coroutine holds its own copies and does
  // not depend on the caller's.
  LoadStagePackage(engine, stageId, settings);
  co_await platform::NextFrame{};
}

void LoadDataFromStreamingAssets(platform::Engine& engine, std::string_view path, std::string_view abName,
                                 const std::function<void(platform::AssetPackage*)>& handler) {
  if (!handler || path.empty()) return;
  // The two parts are joined with no separator, so the path must end in one: "data/Android/" and
  // "ab_s01_stage001" give "data/Android/ab_s01_stage001".
  const std::string file = std::string(path) + std::string(abName);
  KLOG_INFO(kLog, "Load from Streaming Assets:{}", file);
  platform::AssetPackage* package = engine.Packages().Load(std::string(abName), file);
  if (package) KLOG_INFO(kLog, "LOAD 成功:{}", abName);
  handler(package);
}

}  // namespace kestrova
