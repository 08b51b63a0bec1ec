// The game's own scenes read the same through the fast parser as through the
// tree reader the loader falls back on: every object, component and field.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "game_components.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/scene_loader.h"
#include "platform/scratch_folder.h"

namespace kestrova {
namespace {

std::filesystem::path ContentFolder() { return std::filesystem::path(KESTROVA_TEST_DATA) / ".." / ".." / "content"; }

// The loaded scene's objects as scene JSON, right after the load.
platform::Json LoadedScene(const std::string& scene, const std::string& text) {
  platform::ScratchFolder saves("kestrova-scene-reading");
  platform::Engine engine(platform::EngineSettings{ContentFolder(), saves.Path()},
                          std::make_unique<platform::FixedDeviceInfo>("English"));
  RegisterGameComponents(engine.Registry());
  platform::Json objects = platform::Json::array();
  if (!engine.LoadSceneFromText(scene, text, scene + ".scene.json")) {
    for (const auto& e : engine.LastSceneErrors()) ADD_FAILURE() << e;
    return objects;
  }
  for (const auto& root : engine.Roots()) objects.push_back(platform::SceneLoader::ObjectToJson(*root));
  return objects;
}

TEST(SceneReading, GameScenesReadTheSameOnBothPaths) {
  int scenes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ContentFolder() / "scenes")) {
    const std::string file = entry.path().filename().string();
    if (!file.ends_with(".scene.json")) continue;
    const std::string scene = file.substr(0, file.size() - std::string(".scene.json").size());
    SCOPED_TRACE(scene);
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A byte order mark is valid for the tree reader only: it sends the text there.
    const platform::Json fast = LoadedScene(scene, text.str());
    const platform::Json tree = LoadedScene(scene, "\xEF\xBB\xBF" + text.str());
    EXPECT_FALSE(fast.empty());
    EXPECT_EQ(fast, tree);
    ++scenes;
  }
  EXPECT_GT(scenes, 0) << "no scene files were found";
}

}  // namespace
}  // namespace kestrova
