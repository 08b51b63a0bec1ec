// The ways out of a stage go through the loading scene and land on a live
// screen: the result screen's HOME button, and the return to the stage's
// own title (the same scene loaded again).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "home/scene_flow_fixture.h"
#include "stage/stage_manager.h"
#include "platform/ui.h"
#include "stage/stage_start.h"
#include "ui/result_controller.h"

namespace kestrova {
namespace {

constexpr const char* kStage = "S02_Puzzles";

class StageExitTest : public test::SceneFlowFixture {
 protected:
  StageExitTest() : SceneFlowFixture("English") {
    WriteHome();
    std::filesystem::copy_file(test::GameContentFolder() / "scenes" / (std::string(kStage) + ".scene.json"),
                               Scenes() / (std::string(kStage) + ".scene.json"));
  }

  // Taps the object as a finger does, once it is the one a press reaches.
  void TapWhenReachable(const std::string& path) {
    platform::GameObject* object = engine->Find(path);
    ASSERT_NE(object, nullptr) << path;
    ASSERT_TRUE(StepUntil([&] { return HitAt(path) == object; }, 3.0f)) << path << " is not reachable";
    ASSERT_TRUE(engine->Input().TapObject(*object));
    Frames(2);
  }

  // The title of a freshly loaded stage: the one-time tutorial over it is
  // skipped, then New game is pressed.
  void StartFromTheTitle() {
    StageManager* stage = engine->FindObjectOfType<StageManager>();
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(StepUntil([&] { return stage->IsStageTitleActive(); }, 3.0f));
    if (engine->Find("TutorialCanvas")->GetComponent<platform::Canvas>()->IsEnabled()) {
      TapWhenReachable("TutorialCanvas/SkipButton");
    }
    TapWhenReachable("StageTitleCanvas/Panel/NewGameButton");
    EXPECT_TRUE(StepUntil([&] { return IsStageSettled(*engine); }, 5.0f));
  }

  StageManager& EnterStage() {
    EXPECT_TRUE(engine->LoadScene(kStage));
    Frames(1);
    StartFromTheTitle();
    return *engine->FindObjectOfType<StageManager>();
  }
};

TEST_F(StageExitTest, ResultHomeButtonGoesHomeThroughTheLoadingScene) {
  StageManager& stage = EnterStage();
  ResultController* result = engine->FindObjectOfType<ResultController>();
  ASSERT_NE(result, nullptr);
  result->ShowResult();
  ASSERT_TRUE(StepUntil([&] { return stage.IsAvailableTouch(); }, 5.0f));
  Frames(30);
  platform::GameObject* home = engine->Find("ResultCanvas/ResultScreen/HomeButton");
  ASSERT_NE(home, nullptr);
  ASSERT_EQ(HitAt("ResultCanvas/ResultScreen/HomeButton"), home);
  ASSERT_TRUE(engine->Input().TapObject(*home));

  ASSERT_TRUE(StepUntilScene("LoadingScene", 2.0f)) << "the exit passes through the loading scene";
  ASSERT_TRUE(StepUntilScene("HomeScene", 3.0f));
  Frames(2);
  EXPECT_EQ(HitAt("HomeCanvas/StartButton"), engine->Find("HomeCanvas/StartButton")) << "a live, touchable screen";
}

TEST_F(StageExitTest, BackToTheTitleReloadsTheStageThroughTheLoadingScene) {
  StageManager& stage = EnterStage();
  engine->FindObjectOfType<ResultController>()->ShowResult();
  ASSERT_TRUE(StepUntil([&] { return stage.IsAvailableTouch(); }, 5.0f));
  TapWhenReachable("ResultCanvas/ResultScreen/StageTitleButton");
  ASSERT_TRUE(StepUntilScene("LoadingScene", 2.0f));
  ASSERT_TRUE(StepUntilScene(kStage, 3.0f));
  Frames(1);
  StartFromTheTitle();
  EXPECT_TRUE(IsStageSettled(*engine)) << "the stage plays again";
}

}  // namespace
}  // namespace kestrova
