// Cost of one frame of the engine loop: 1,000 scene objects with a component
// each, 100 of them under a running tween, and the screen fader in the scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/engine.h"
#include "platform/scratch_folder.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "toolkit/mot_fader.h"

namespace kestrova {
namespace {

// A component with a little per-frame work, as a typical scene script has.
class Spinner : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("Spinner")
 protected:
  void Update() override {
    glm::vec3 e = GetTransform().LocalEulerAngles();
    e.y += 10.0f * Time().deltaTime;
    GetTransform().SetLocalEulerAngles(e);
  }
};

void BM_FrameWith1000ObjectsAnd100Tweens(benchmark::State& state) {
  const platform::ScratchFolder scratch("kestrova-frame-bench");
  const std::filesystem::path& folder = scratch.Path();
  platform::Engine engine(platform::EngineSettings{folder, folder});
  auto& overlay = engine.CreateObject("Fader");
  overlay.AddComponent<platform::CanvasGroup>();
  overlay.AddComponent<platform::Image>();
  overlay.AddComponent<MotFader>();

  auto& root = engine.CreateObject("Room");
  for (int i = 0; i < 1000; ++i) {
    auto& object = root.AddChild("Object" + std::to_string(i));
    object.AddComponent<Spinner>();
    if (i % 10 == 0) {
      engine.Tweens()
          .LocalMove(object.GetTransform(), glm::vec3(1.0f, 2.0f, 3.0f), 1.0f)
          .SetLoops(-1, platform::LoopType::Yoyo);
    }
  }
  engine.Step(1.0f / 60.0f);  // starts everything
  for (auto _ : state) {
    engine.Step(1.0f / 60.0f);
  }
  state.counters["tweens"] = static_cast<double>(engine.Tweens().ActiveCount());
  state.counters["objects"] = static_cast<double>(engine.ObjectCount());
}
BENCHMARK(BM_FrameWith1000ObjectsAnd100Tweens);

}  // namespace
}  // namespace kestrova
