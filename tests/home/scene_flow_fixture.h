// An engine on a content folder of its own: the game's real splash and
// loading scenes, and small fixture scenes written by each test (a home
// screen with one button, targets that load or fail).
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game_components.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "support/test_support.h"

namespace kestrova::test {

inline std::filesystem::path GameContentFolder() {
  return std::filesystem::path(KESTROVA_TEST_DATA) / ".." / ".." / "content";
}

// A home screen: one full-width button in the middle.
inline constexpr const char* kHomeFixture = R"({"format": "kestrova-scene", "version": 1, "objects": [
  {"name": "HomeCanvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "StartButton", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 120]}, {"type": "Image"}, {"type": "Button"}]}]}]})";

inline constexpr const char* kTargetFixture = R"({"format": "kestrova-scene", "version": 1, "objects": [
  {"name": "Arrival", "components": [{"type": "Canvas"}]}]})";

// Fails to load: its second object has a component type nobody knows.
inline constexpr const char* kBrokenFixture = R"({"format": "kestrova-scene", "version": 1, "objects": [
  {"name": "Fine"},
  {"name": "Door", "components": [{"type": "Teleporter"}]}]})";

class SceneFlowFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 30.0f;

  explicit SceneFlowFixture(std::string language = "Japanese", bool networkReachable = false) {
    std::filesystem::create_directories(Scenes());
    for (const char* scene : {"LoadingScene", "SplashScene"}) {
      std::filesystem::copy_file(GameContentFolder() / "scenes" / (std::string(scene) + ".scene.json"),
                                 Scenes() / (std::string(scene) + ".scene.json"));
    }
    WriteScene("Target", kTargetFixture);
    WriteScene("BrokenTarget", kBrokenFixture);
    engine = std::make_unique<platform::Engine>(
        platform::EngineSettings{dir.Path() / "content", dir.Path() / "saves"},
        std::make_unique<platform::FixedDeviceInfo>(std::move(language), networkReachable));
    RegisterGameComponents(engine->Registry());
  }

  std::filesystem::path Scenes() const { return dir.Path() / "content" / "scenes"; }
  void WriteScene(const std::string& name, const std::string& text) {
    std::ofstream(Scenes() / (name + ".scene.json")) << text;
  }
  void WriteHome() { WriteScene("HomeScene", kHomeFixture); }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine->Step(kFrame);
  }
  // Steps until `done` holds; false after `seconds` of frames without it.
  bool StepUntil(const std::function<bool()>& done, float seconds = 10.0f) {
    for (float t = 0.0f; t < seconds; t += kFrame) {
      if (done()) return true;
      engine->Step(kFrame);
    }
    return done();
  }
  bool StepUntilScene(const std::string& scene, float seconds = 10.0f) {
    return StepUntil([&] { return engine->ActiveSceneName() == scene; }, seconds);
  }
  // What a press at the object's centre would hit.
  platform::GameObject* HitAt(const std::string& path) {
    platform::GameObject* object = engine->Find(path);
    if (!object) return nullptr;
    const auto point = engine->Input().TapPointFor(*object);
    return point ? engine->Input().HitTest(*point) : nullptr;
  }

  TempDir dir;
  LogCapture log;
  std::unique_ptr<platform::Engine> engine;
};

}  // namespace kestrova::test
