/*
 * Runs the fade tasks on an engine stepped in fixed quarter-second frames and compares the opacity
 * shown with smoothstep values worked out by hand. The fixture puts the faded components on one
 * object and starts the tasks from another, so a test can destroy a target while its task's host
 * lives on. StartTask runs a task up to its first wait, so a fade's first value can be read before
 * any Step. Tables of lambdas let one test body cover several kinds of fade and both clocks.
 */
#include "toolkit/mot_fade.h"

#include <functional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/scene3d.h"
#include "platform/ui.h"
#include "support/test_support.h"

namespace kestrova {
namespace {

using platform::CanvasGroup;
using platform::Image;
using platform::Text;

// Frames of a quarter second: a one-second fade has its quarter points exact.
constexpr float kFrame = 0.25f;

// Hosts the tasks, apart from the objects they fade.
class Runner : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("FadeRunner")
};

class MotFadeTest : public ::testing::Test {
 public:
  MotFadeTest() : engine(platform::EngineSettings{dir.Path(), dir.Path()}) {
    runner = &engine.CreateObject("Runner").AddComponent<Runner>();
    target = &engine.CreateObject("Target");
    image = &target->AddComponent<Image>();
    text = &target->AddComponent<Text>();
    group = &target->AddComponent<CanvasGroup>();
    sprite = &target->AddComponent<platform::SpriteRenderer>();
  }

  // Must stay declared before the engine: members are built in this order, so the folder exists
  // when the engine gets its path, and it is removed only after the engine is gone.
  test::TempDir dir;
  platform::Engine engine;
  Runner* runner = nullptr;
  platform::GameObject* target = nullptr;
  Image* image = nullptr;
  Text* text = nullptr;
  CanvasGroup* group = nullptr;
  platform::SpriteRenderer* sprite = nullptr;
};

// One kind of fade: how to start it from opacity 0 towards opacity 1, and how
// to read what it shows.
struct FadeKind {
  std::string name;
  // Takes the fixture as an argument because the table is built apart from it; the task is made
  // when a test calls this, with the targets as they are then.
  std::function<platform::Task(MotFadeTest&)> make;
  std::function<glm::vec4(MotFadeTest&)> shown;  // rgb and opacity
  glm::vec4 end;
};

// These fractions are exact in binary, so the tests can compare colours with plain equality.
const glm::vec4 kColor(0.25f, 0.5f, 0.75f, 1.0f);

// A canvas group has an opacity but no colour, so its readers fill in the expected red, green and
// blue. The colour check then holds trivially for it, and only the opacity is tested.
std::vector<FadeKind> Kinds() {
  return {
      {"image", [](MotFadeTest& t) { return MotFade::FadeImage(t.image, 1.0f, kColor); },
       [](MotFadeTest& t) { return t.image->color; }, kColor},
      {"text", [](MotFadeTest& t) { return MotFade::FadeText(t.text, 1.0f, kColor); },
       [](MotFadeTest& t) { return t.text->color; }, kColor},
      {"sprite", [](MotFadeTest& t) { return MotFade::FadeSprite(t.sprite, 1.0f, kColor); },
       [](MotFadeTest& t) { return t.sprite->color; }, kColor},
      {"canvas group, scaled", [](MotFadeTest& t) { return MotFade::FadeCanvasGroup(t.group, 1.0f, 1.0f, false); },
       [](MotFadeTest& t) { return glm::vec4(kColor.r, kColor.g, kColor.b, t.group->alpha); }, kColor},
      {"canvas group, unscaled",
       [](MotFadeTest& t) { return MotFade::FadeCanvasGroup(t.group, 1.0f, 1.0f, true); },
       [](MotFadeTest& t) { return glm::vec4(kColor.r, kColor.g, kColor.b, t.group->alpha); }, kColor},
  };
}

TEST_F(MotFadeTest, FollowsTheSmoothstepAndEndsExactly) {
  // Smoothstep at t = 0, 1/4, 1/2, 3/4; linear would give 0.25 at the first quarter.
  const std::vector<float> ramp = {0.0f, 0.15625f, 0.5f, 0.84375f};
  // The ramp is 3t² - 2t³: at a quarter, 0.1875 - 0.03125 = 0.15625. All kinds share one set of
  // targets, and both canvas group kinds write the same opacity, so every round starts by
  // resetting them. The starting colours differ from the fade's colour, so a fade that left them
  // alone would be noticed.
  for (const FadeKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    image->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    text->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.0f);
    sprite->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    group->alpha = 0.0f;
    const platform::TaskId id = runner->StartTask(kind.make(*this));
    for (std::size_t i = 0; i < ramp.size(); ++i) {
      SCOPED_TRACE("quarter " + std::to_string(i));
      const glm::vec4 shown = kind.shown(*this);
      // The colour's red, green and blue are taken at once; only the opacity ramps.
      EXPECT_EQ(glm::vec3(shown), glm::vec3(kColor));
      EXPECT_FLOAT_EQ(shown.a, ramp[i]);
      EXPECT_TRUE(runner->IsTaskRunning(id));
      // Each value is read before its step, so the first check sees the state right after
      // StartTask. The fourth step completes the second, and in it the task sets the end value and
      // finishes.
      engine.Step(kFrame);
    }
    EXPECT_EQ(kind.shown(*this), kind.end);
    EXPECT_FALSE(runner->IsTaskRunning(id));
  }
}

TEST_F(MotFadeTest, RampsFromTheCurrentOpacity) {
  image->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.8f);
  runner->StartTask(MotFade::FadeImage(image, 1.0f, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)));
  engine.Step(kFrame);
  engine.Step(kFrame);
  EXPECT_FLOAT_EQ(image->color.a, 0.4f);  // half way by smoothstep(0.5) = 0.5
  group->alpha = 0.5f;
  runner->StartTask(MotFade::FadeCanvasGroup(group, 1.0f, 0.0f, false));
  engine.Step(kFrame);
  // One frame is a quarter of the fade, so 0.15625 of the way from 0.5 to 0 is done, leaving
  // 0.421875.
  EXPECT_FLOAT_EQ(group->alpha, 0.5f * (1.0f - 0.15625f));
}

TEST_F(MotFadeTest, ClockOfEachFade) {
  struct Case {
    std::string name;
    std::function<platform::Task(MotFadeTest&)> make;
    std::function<float(MotFadeTest&)> alpha;
    float timeScale;
    float expected;  // opacity after two frames
  };
  // Two frames are half a second of real time. At half speed that is a quarter second of game
  // time, giving 0.15625; paused, game time stands still and the opacity stays 0. The fade on real
  // time ignores the pause and reaches 0.5.
  const std::vector<Case> cases = {
      {"image on game time, half speed", [](MotFadeTest& t) { return MotFade::FadeImage(t.image, 1.0f, kColor); },
       [](MotFadeTest& t) { return t.image->color.a; }, 0.5f, 0.15625f},
      {"image on game time, paused", [](MotFadeTest& t) { return MotFade::FadeImage(t.image, 1.0f, kColor); },
       [](MotFadeTest& t) { return t.image->color.a; }, 0.0f, 0.0f},
      {"text on game time, paused", [](MotFadeTest& t) { return MotFade::FadeText(t.text, 1.0f, kColor); },
       [](MotFadeTest& t) { return t.text->color.a; }, 0.0f, 0.0f},
      {"group on game time, paused",
       [](MotFadeTest& t) { return MotFade::FadeCanvasGroup(t.group, 1.0f, 1.0f, false); },
       [](MotFadeTest& t) { return t.group->alpha; }, 0.0f, 0.0f},
      {"group on real time, paused",
       [](MotFadeTest& t) { return MotFade::FadeCanvasGroup(t.group, 1.0f, 1.0f, true); },
       [](MotFadeTest& t) { return t.group->alpha; }, 0.0f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image->color = glm::vec4(0.0f);
    text->color = glm::vec4(0.0f);
    group->alpha = 0.0f;
    engine.SetTimeScale(c.timeScale);
    // The previous case's fade has not finished after two frames and would go on writing to a
    // target this case may share.
    runner->StopAllTasks();
    runner->StartTask(c.make(*this));
    engine.Step(kFrame);
    engine.Step(kFrame);
    EXPECT_FLOAT_EQ(c.alpha(*this), c.expected);
  }
}

TEST_F(MotFadeTest, ZeroDurationEndsAfterOneFrame) {
  image->color = glm::vec4(0.0f);
  const platform::TaskId id = runner->StartTask(MotFade::FadeImage(image, 0.0f, kColor));
  // Even with no duration the fade waits for one frame, so the old opacity still shows right after
  // the start.
  EXPECT_EQ(image->color.a, 0.0f);
  engine.Step(kFrame);
  EXPECT_EQ(image->color, kColor);
  EXPECT_FALSE(runner->IsTaskRunning(id));
}

TEST_F(MotFadeTest, EndsQuietlyWithoutItsTarget) {
  // Missing from the start.
  EXPECT_FALSE(runner->IsTaskRunning(runner->StartTask(MotFade::FadeImage(nullptr, 1.0f, kColor))));
  // A fade without a target ends inside StartTask, so the returned id is already not running
  // before any frame.
  EXPECT_FALSE(runner->IsTaskRunning(runner->StartTask(MotFade::FadeText(nullptr, 1.0f, kColor))));
  EXPECT_FALSE(runner->IsTaskRunning(runner->StartTask(MotFade::FadeCanvasGroup(nullptr, 1.0f, 1.0f, true))));

  // Destroyed while running: the object goes at the end of the frame, and
  // the tasks stop at their next step.
  const platform::TaskId fadeImage = runner->StartTask(MotFade::FadeImage(image, 1.0f, kColor));
  const platform::TaskId fadeText = runner->StartTask(MotFade::FadeText(text, 1.0f, kColor));
  const platform::TaskId fadeGroup = runner->StartTask(MotFade::FadeCanvasGroup(group, 1.0f, 1.0f, false));
  engine.Step(kFrame);
  target->Destroy();
  engine.Step(kFrame);
  engine.Step(kFrame);
  EXPECT_EQ(engine.Find("Target"), nullptr);
  // The runner sits on an object of its own, so it can still be asked about these tasks after the
  // target is gone.
  EXPECT_FALSE(runner->IsTaskRunning(fadeImage));
  EXPECT_FALSE(runner->IsTaskRunning(fadeText));
  EXPECT_FALSE(runner->IsTaskRunning(fadeGroup));
}

TEST_F(MotFadeTest, StopsWhenOnlyItsTargetComponentIsDestroyed) {
  image->color = glm::vec4(0.0f);
  const platform::TaskId id = runner->StartTask(MotFade::FadeImage(image, 1.0f, kColor));
  engine.Step(kFrame);
  // Copied now, because the pointer is no longer valid once the next frame has removed the image.
  const float shown = image->color.a;
  image->Destroy();  // marked now, removed at the end of the next frame
  engine.Step(kFrame);
  // The object itself is still alive here, so the fade has to watch the component and not just the
  // object that carries it.
  EXPECT_FALSE(runner->IsTaskRunning(id));
  EXPECT_EQ(target->GetComponent<Image>(), nullptr);
  EXPECT_EQ(shown, 0.15625f);
}

}  // namespace
}  // namespace kestrova
