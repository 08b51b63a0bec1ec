/*
 * Tests how a stage id becomes usable assets. A test writes a package file under a temporary
 * content folder, binds the static AssetBundleManager to the fixture's engine, loads the package
 * and then looks assets up by package name and bare asset name. The manager is reached through
 * static calls, so its binding is shared state that lasts until the engine is destroyed. Lookups
 * and unloads have no effect until Initialize has run. Frames are advanced by hand with
 * Engine::Step, so that an asynchronous answer can be pinned to one frame.
 */
#include "home/asset_bundle_manager.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_components.h"
#include "platform/asset_package.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "support/test_support.h"

namespace kestrova {
namespace {

using platform::PackageFileEntry;
using platform::Texture;
using test::LogCapture;
using test::TempDir;

// Bytes count up by 11 from 1 and wrap at 256. A 3 by 2 picture has 24 bytes, from 1 to 23 * 11 +
// 1 = 254, so no two are equal and a swapped pixel or channel would show. The same size gives the
// same bytes, which lets a test compare a loaded picture with a fresh call.
Texture Gradient(int w, int h) {
  Texture t;
  t.width = w;
  t.height = h;
  for (int i = 0; i < w * h * 4; ++i) t.pixels.push_back(static_cast<std::uint8_t>(i * 11 + 1));
  return t;
}

// Has no behaviour of its own; it gives a test a component on which to call StartTask.
class Host : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("Host")
};

// An engine whose content folder is a fresh temp folder, with stage packages
// written where a stage start looks for them. The registry is bound to the
// engine by each test and lets go of it when the engine goes.
class AssetBundleManagerTest : public ::testing::Test {
 protected:
  AssetBundleManagerTest()
      : engine(std::make_unique<platform::Engine>(platform::EngineSettings{content.Path(), saves.Path()},
                                                  std::make_unique<platform::FixedDeviceInfo>("English"))) {}

  // Writes <content>/packages/Android/<packageName>.
  std::filesystem::path WritePackage(const std::string& packageName, const std::vector<PackageFileEntry>& entries) {
    // A stage start appends the same Android folder to the packaged data folder, so a package
    // written elsewhere would not be found.
    const auto folder = content.Path() / "packages" / "Android";
    std::filesystem::create_directories(folder);
    const auto file = folder / packageName;
    // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and this method
    // has to return the path.
    EXPECT_TRUE(platform::WriteAssetPackage(file, entries));
    return file;
  }

  // The stage start's steps for `stageId`, as the stage lifecycle runs them.
  bool StartStage(std::string_view stageId) {
    // The empty second setting leaves the packaged data folder at its default, <content>/packages,
    // which is where WritePackage puts its files.
    InitializeAssetBundleManager(*engine, {"https://content.example/root/", {}});
    // Drops whatever was loaded before, along with the objects taken from it, so the new stage
    // starts with its own package alone.
    UnloadAssetBundle();
    return LoadStagePackage(*engine, stageId);
  }

  // Entry paths carry a folder and an extension, but lookups use neither: icons/item001.png is
  // found as item001 and hints.txt as hints.
  void WriteStage001() {
    WritePackage("ab_s01_stage001", {
                                        {"icons/item001.png", platform::EncodePng(Gradient(3, 2))},
                                        {"hints.txt", "h1\tfirst\n"},
                                    });
  }

  // Both folders are declared before the engine because the constructor reads their paths while
  // building it, and members are built in declaration order. Destruction runs backwards, so the
  // engine goes before its folders.
  TempDir content;
  TempDir saves;
  std::unique_ptr<platform::Engine> engine;
};

TEST_F(AssetBundleManagerTest, StageStartLoadsTheLowerCasePackageAndLooksAssetsUp) {
  WriteStage001();
  LogCapture log;
  ASSERT_TRUE(StartStage("S01_Stage001"));
  // Joined as text, because the log line is compared literally, forward slashes included.
  const std::string folder = (content.Path() / "packages").string() + "/Android/";
  EXPECT_TRUE(log.Contains("Load from Streaming Assets:" + folder + "ab_s01_stage001"));
  EXPECT_TRUE(log.Contains("LOAD 成功:ab_s01_stage001"));
  EXPECT_TRUE(log.Contains("Successed to load AssetBundle!"));
  EXPECT_FALSE(log.Contains("Failed to load AssetBundle!"));

  auto icon = AssetBundleManager::GetAsset<Texture>("ab_s01_stage001", "item001");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width, 3);
  EXPECT_EQ(icon->height, 2);
  // Holds only if the picture survives encoding and decoding without loss, alpha included, since
  // Gradient varies all four channels.
  EXPECT_EQ(icon->pixels, Gradient(3, 2).pixels);
  auto hints = AssetBundleManager::GetAsset<std::string>("ab_s01_stage001", "hints");
  ASSERT_NE(hints, nullptr);
  EXPECT_EQ(*hints, "h1\tfirst\n");
  EXPECT_EQ(AssetBundleManager::GetAsset<std::string>("ab_s01_stage001", "item001"), nullptr)
      << "a picture is not a text";
  EXPECT_EQ(AssetBundleManager::GetAsset<Texture>("ab_s01_stage001", "item999"), nullptr);

  // A fresh capture, so the message checked below comes from the capital-letter lookup and not
  // from the ones above.
  LogCapture lookups;
  // Lower-casing happens when the stage start builds the package name, not in the lookup, so
  // callers have to pass the lower-case form.
  EXPECT_EQ(AssetBundleManager::GetAsset<Texture>("ab_S01_Stage001", "item001"), nullptr)
      << "the package name keeps no capitals";
  EXPECT_TRUE(lookups.Contains("Could not load item001. because ab_S01_Stage001 has not loaded."));
}

TEST_F(AssetBundleManagerTest, MissingPackageFileFailsAndLaterLookupsSayWhy) {
  LogCapture log;
  EXPECT_FALSE(StartStage("S02_Stage404"));
  EXPECT_TRUE(log.Contains("Load from Streaming Assets:"));
  EXPECT_TRUE(log.Contains("Failed to load AssetBundle!"));
  EXPECT_FALSE(log.Contains("LOAD 成功"));
  EXPECT_FALSE(log.Contains("Successed to load AssetBundle!"));
  EXPECT_EQ(AssetBundleManager::GetAsset<std::string>("ab_s02_stage404", "hints"), nullptr);
  EXPECT_TRUE(log.Contains("Could not load hints. because ab_s02_stage404 has not loaded."));
}

TEST_F(AssetBundleManagerTest, RefusedPackageFailsLikeAMissingOne) {
  // Writing this entry name succeeds, as WritePackage checks; it is the load that turns the
  // package down and quotes the name in the log.
  WritePackage("ab_s01_evil", {{"../escape.png", "x"}});
  LogCapture log;
  EXPECT_FALSE(StartStage("S01_Evil"));
  EXPECT_TRUE(log.Contains("\"../escape.png\""));
  EXPECT_TRUE(log.Contains("Failed to load AssetBundle!"));
  // One bad entry refuses the whole package, and nothing stays registered.
  EXPECT_EQ(engine->Packages().Count(), 0u);
}

TEST_F(AssetBundleManagerTest, InitializingTwiceKeepsTheFirstRootAndOneRunner) {
  AssetBundleManager::Initialize(*engine, "first/");
  ASSERT_TRUE(AssetBundleManager::Initialized());
  // Initialize creates this object itself. It has to be persistent, or the scene change below
  // would take the runner with it.
  platform::GameObject* runnerObject = engine->Find("AssetBundleManager");
  ASSERT_NE(runnerObject, nullptr);
  EXPECT_TRUE(runnerObject->IsPersistent());
  EXPECT_EQ(AssetBundleManager::Instance(), runnerObject->GetComponent<AssetBundleManagerRunner>());

  // A scene change keeps the runner; a second start only logs.
  ASSERT_TRUE(engine->LoadSceneFromText("S01_Stage002", R"({"format": "kestrova-scene", "version": 1,
      "objects": [{"name": "Room"}]})", "test"));
  LogCapture log;
  AssetBundleManager::Initialize(*engine, "second/");
  EXPECT_TRUE(log.Contains("Has initialized."));
  // The second root is ignored: the URL stays first/ and does not become second/.
  EXPECT_EQ(AssetBundleManager::AssetBundleDirectoryURL(), "first/");
  int runners = 0;
  // Adds one for each root object that carries the runner, so a second Initialize that made
  // another would give 2.
  for (const auto& root : engine->Roots()) runners += root->GetComponent<AssetBundleManagerRunner>() != nullptr;
  EXPECT_EQ(runners, 1);
  EXPECT_NE(AssetBundleManager::Instance(), nullptr);
}

TEST_F(AssetBundleManagerTest, BeforeInitializeLookupsDoNothingQuietly) {
  const auto file = WritePackage("ab_x", {{"hints.txt", "t"}});
  // Loaded straight into the engine, past the manager. The null for ab_x below is therefore due to
  // the missing Initialize and not to a missing package.
  ASSERT_NE(engine->Packages().Load("ab_x", file), nullptr);
  LogCapture log;
  EXPECT_EQ(AssetBundleManager::GetAsset<std::string>("ab_x", "hints"), nullptr);
  EXPECT_EQ(AssetBundleManager::GetAsset<std::string>("ab_missing", "hints"), nullptr);
  int calls = 0;
  // Neither handler is ever called here, not even with null. After Initialize, a missing package
  // does answer its handler with null.
  AssetBundleManager::GetAssetAsync<std::string>("ab_missing", "hints", [&](auto) { ++calls; });
  AssetBundleManager::GetAssetAsync<std::string>("ab_x", "hints", [&](auto) { ++calls; });
  engine->Step(0.016f);
  engine->Step(0.016f);
  EXPECT_EQ(calls, 0);
  AssetBundleManager::Unload(true);
  AssetBundleManager::Unload(std::vector<std::string>{"ab_x"});
  EXPECT_NE(engine->Packages().Find("ab_x"), nullptr) << "unloading needs Initialize";
  // Has to be checked before Initialized() is called, because that query logs a message of its own
  // when the answer is no.
  EXPECT_TRUE(log.Lines().empty()) << "nothing is logged before Initialize";

  EXPECT_FALSE(AssetBundleManager::Initialized());
  EXPECT_TRUE(log.Contains("AssetBundleManager has not been Initialized."));
}

TEST_F(AssetBundleManagerTest, UnloadWithObjectsEndsEveryLookupAndEmptiesWhatWasTaken) {
  WriteStage001();
  ASSERT_TRUE(StartStage("S01_Stage001"));
  auto icon = AssetBundleManager::GetAsset<Texture>("ab_s01_stage001", "item001");
  auto hints = AssetBundleManager::GetAsset<std::string>("ab_s01_stage001", "hints");
  ASSERT_TRUE(icon && hints);

  UnloadAssetBundle();
  EXPECT_EQ(engine->Packages().Count(), 0u);
  EXPECT_EQ(AssetBundleManager::GetAsset<Texture>("ab_s01_stage001", "item001"), nullptr);
  EXPECT_EQ(AssetBundleManager::GetAsset<std::string>("ab_s01_stage001", "hints"), nullptr);
  // The shared pointers taken earlier remain non-null; it is the objects behind them that are
  // emptied. Code that keeps an asset across a full unload must check its content, not just the
  // pointer.
  EXPECT_FALSE(icon->IsValid()) << "the texture taken before was destroyed";
  EXPECT_TRUE(hints->empty());
}

TEST_F(AssetBundleManagerTest, UnloadByNameKeepsTakenObjectsAndSkipsUnknownNames) {
  const auto a = WritePackage("ab_a", {{"apple.png", platform::EncodePng(Gradient(1, 2))}});
  const auto b = WritePackage("ab_b", {{"hints.txt", "b"}});
  AssetBundleManager::Initialize(*engine, "");
  ASSERT_NE(engine->Packages().Load("ab_a", a), nullptr);
  ASSERT_NE(engine->Packages().Load("ab_b", b), nullptr);
  auto apple = AssetBundleManager::GetAsset<Texture>("ab_a", "apple");
  ASSERT_NE(apple, nullptr);

  // The unknown name comes first, to show that it does not stop the names after it from being
  // unloaded.
  AssetBundleManager::Unload(std::vector<std::string>{"ab_none", "ab_a"});
  EXPECT_EQ(engine->Packages().LoadedNames(), std::vector<std::string>{"ab_b"});
  EXPECT_TRUE(apple->IsValid()) << "kept: only the package went";
  EXPECT_EQ(apple->pixels, Gradient(1, 2).pixels);
}

TEST_F(AssetBundleManagerTest, ReloadingTheStageReplacesItsPackage) {
  WriteStage001();
  ASSERT_TRUE(StartStage("S01_Stage001"));
  auto before = AssetBundleManager::GetAsset<Texture>("ab_s01_stage001", "item001");
  // Loading again without the full unload first: the old copy goes, objects kept.
  LogCapture log;
  EXPECT_TRUE(LoadStagePackage(*engine, "S01_Stage001"));
  // The old copy leaves the registry before the new one is loaded, so the load never meets its own
  // name and the count stays at 1.
  EXPECT_FALSE(log.Contains("already loaded"));
  EXPECT_EQ(engine->Packages().Count(), 1u);
  auto after = AssetBundleManager::GetAsset<Texture>("ab_s01_stage001", "item001");
  ASSERT_TRUE(before && after);
  // Both pointers are still held, so different addresses mean two separate objects.
  EXPECT_NE(before, after);
  EXPECT_TRUE(before->IsValid());
}

TEST_F(AssetBundleManagerTest, AsyncLookupAnswersAtOnceOnlyWhenThePackageIsMissing) {
  WriteStage001();
  ASSERT_TRUE(StartStage("S01_Stage001"));

  // Handlers append here, so the size shows when an answer came: 1 before the step, 2 after it.
  std::vector<std::string> events;
  AssetBundleManager::GetAssetAsync<Texture>("ab_s01_stage999", "item001", [&](std::shared_ptr<const Texture> t) {
    events.push_back(t ? "missing: texture" : "missing: nothing");
  });
  EXPECT_EQ(events, std::vector<std::string>{"missing: nothing"}) << "at once, before any frame";

  std::shared_ptr<const Texture> got;
  AssetBundleManager::GetAssetAsync<Texture>("ab_s01_stage001", "item001", [&](std::shared_ptr<const Texture> t) {
    events.push_back("loaded");
    got = std::move(t);
  });
  EXPECT_EQ(events.size(), 1u) << "not in the frame it was asked for";
  engine->Step(0.016f);
  ASSERT_EQ(events.size(), 2u);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->width, 3);

  // No handler: the load still runs without calling anything.
  AssetBundleManager::GetAssetAsync<std::string>("ab_s01_stage001", "hints", nullptr);
  engine->Step(0.016f);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(AssetBundleManagerTest, ExtensionTaskLooksUpAFrameLater) {
  WriteStage001();
  ASSERT_TRUE(StartStage("S01_Stage001"));
  Host& host = engine->CreateObject("cell").AddComponent<Host>();

  // Empty means the handler has not run; the text "null" means it ran and received no asset.
  std::optional<std::string> got;
  host.StartTask(AssetBundleManagerExtensions::GetAssetAsync<std::string>(
      "ab_s01_stage001", "hints", [&](std::shared_ptr<const std::string> text) { got = text ? *text : "null"; }));
  EXPECT_FALSE(got.has_value());
  engine->Step(0.016f);
  EXPECT_EQ(got, "h1\tfirst\n");

  LogCapture log;
  got.reset();
  host.StartTask(AssetBundleManagerExtensions::GetAssetAsync<std::string>(
      "ab_other", "hints", [&](std::shared_ptr<const std::string> text) { got = text ? *text : "null"; }));
  engine->Step(0.016f);
  EXPECT_EQ(got, "null");
  EXPECT_TRUE(log.Contains("Could not load hints. because ab_other has not loaded."));
}

TEST_F(AssetBundleManagerTest, TitleDataTaskLoadsAtOnceAndEndsAfterAFrame) {
  WriteStage001();
  InitializeAssetBundleManager(*engine);
  Host& host = engine->CreateObject("stage").AddComponent<Host>();
  // StartTask runs the body up to its first wait straight away, so the package is already loaded
  // when the next line looks it up.
  const platform::TaskId id = host.StartTask(LoadTitleDataFromLocal(*engine, "S01_Stage001"));
  EXPECT_NE(AssetBundleManager::GetAsset<std::string>("ab_s01_stage001", "hints"), nullptr)
      << "usable in the same frame";
  EXPECT_TRUE(host.IsTaskRunning(id));
  engine->Step(0.016f);
  EXPECT_FALSE(host.IsTaskRunning(id));
}

TEST_F(AssetBundleManagerTest, PackagedDataFolderIsASetting) {
  TempDir elsewhere;
  std::filesystem::create_directories(elsewhere.Path() / "Android");
  ASSERT_TRUE(platform::WriteAssetPackage(elsewhere.Path() / "Android" / "ab_s03_x", {{"hints.txt", "far"}}));
  const StagePackageSettings settings{"", elsewhere.Path()};
  // A folder in the settings wins; an empty one falls back to <content>/packages.
  EXPECT_EQ(PackagedDataFolder(*engine, settings), elsewhere.Path());
  EXPECT_EQ(PackagedDataFolder(*engine, {}), content.Path() / "packages");

  InitializeAssetBundleManager(*engine, settings);
  // The load takes the settings too. The content folder holds no such package, so the text "far"
  // can only come from the other folder.
  EXPECT_TRUE(LoadStagePackage(*engine, "S03_X", settings));
  EXPECT_EQ(*AssetBundleManager::GetAsset<std::string>("ab_s03_x", "hints"), "far");
}

TEST_F(AssetBundleManagerTest, StreamingAssetsLoadNeedsAHandlerAndAPath) {
  WriteStage001();
  const std::string path = (content.Path() / "packages").string() + "/Android/";
  LogCapture log;
  // Without a handler nothing is loaded, although the path is good. The next call has a handler
  // but an empty path, and ends the same way.
  LoadDataFromStreamingAssets(*engine, path, "ab_s01_stage001", nullptr);
  int calls = 0;
  LoadDataFromStreamingAssets(*engine, "", "ab_s01_stage001", [&](platform::AssetPackage*) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(engine->Packages().Count(), 0u);
  EXPECT_TRUE(log.Lines().empty());

  platform::AssetPackage* received = nullptr;
  LoadDataFromStreamingAssets(*engine, path, "ab_s01_stage001", [&](platform::AssetPackage* p) {
    ++calls;
    received = p;
  });
  // No frame was stepped, so the handler ran inside the call.
  EXPECT_EQ(calls, 1);
  // The handler gets a plain pointer to the package that the engine's registry holds, not a copy.
  EXPECT_EQ(received, engine->Packages().Find("ab_s01_stage001"));
  EXPECT_NE(received, nullptr);
}

TEST_F(AssetBundleManagerTest, ForgetsItsEngineWhenTheEngineGoes) {
  WriteStage001();
  ASSERT_TRUE(StartStage("S01_Stage001"));
  engine.reset();
  EXPECT_EQ(AssetBundleManager::Instance(), nullptr);
  EXPECT_EQ(AssetBundleManager::GetAsset<std::string>("ab_s01_stage001", "hints"), nullptr);
  EXPECT_FALSE(AssetBundleManager::Initialized());

  // A new run starts from scratch.
  engine = std::make_unique<platform::Engine>(platform::EngineSettings{content.Path(), saves.Path()},
                                              std::make_unique<platform::FixedDeviceInfo>("English"));
  LogCapture log;
  ASSERT_TRUE(StartStage("S01_Stage001"));
  // This message would mean that the old binding had survived and the new engine had been ignored.
  EXPECT_FALSE(log.Contains("Has initialized."));
  EXPECT_NE(AssetBundleManager::GetAsset<std::string>("ab_s01_stage001", "hints"), nullptr);
}

// Only the stage id is lower-cased; digits and underscores pass through unchanged.
TEST(AssetBundleNaming, PackageNameIsThePrefixAndTheLowerCaseStageId) {
  EXPECT_EQ(StagePackageName(STAGE_ASSET_BUNDLES[0], "S01_Stage001"), "ab_s01_stage001");
  EXPECT_EQ(StagePackageName("ab_", "already_lower_9"), "ab_already_lower_9");
  EXPECT_EQ(STAGE_ASSET_BUNDLES.size(), 1u);
  EXPECT_EQ(STAGE_ASSET_BUNDLES[0], "ab_");
}

// Scene files name their components by type, so the runner has to be registered under exactly this
// string.
TEST(AssetBundleNaming, RunnerIsRegisteredForSceneFiles) {
  platform::ComponentRegistry registry;
  RegisterGameComponents(registry);
  EXPECT_TRUE(registry.Has("AssetBundleManagerRunner"));
}

}  // namespace
}  // namespace kestrova
