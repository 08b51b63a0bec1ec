#include "home/loading_controller.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "home/scene_flow_fixture.h"
#include "platform/save_store.h"
#include "progress/global_records.h"
#include "toolkit/mot_scene_load_manager.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {
namespace {

using ::testing::HasSubstr;

constexpr const char* kTip = "Canvas/TipBox/TipText";
constexpr const char* kTipBox = "Canvas/TipBox";
constexpr const char* kBar = "Canvas/ProgressBar";
constexpr const char* kErrorDialog = "LoadErrorDialog";
constexpr const char* kErrorOk = "LoadErrorDialog/Panel/OkButton";
constexpr const char* kErrorMessage = "LoadErrorDialog/Panel/Message";

std::string NoBreak(std::string text) {
  std::string out;
  for (char c : text) out += c == ' ' ? std::string("\u00A0") : std::string(1, c);
  return out;
}

class LoadingTest : public test::SceneFlowFixture {
 protected:
  LoadingTest() { WriteHome(); }

  MotSceneLoadManager& Loader() { return MotSceneLoadManager::Of(*engine); }

  // What the loading screen showed on the way to `target`: the tip ("" when
  // the tip box stayed hidden). Ends once the target is the scene.
  std::string VisitLoading(const std::string& target = "Target") {
    Loader().LoadSceneWithLoading(target);
    EXPECT_TRUE(StepUntilScene("LoadingScene"));
    Frames(1);  // the loading controller starts
    std::string tip;
    const platform::GameObject* box = engine->Find(kTipBox);
    if (box && box->ActiveInHierarchy()) tip = engine->Find(kTip)->GetComponent<platform::Text>()->text;
    EXPECT_TRUE(StepUntilScene(target));
    return tip;
  }

  void SetLanguage(LanguageValue language) {
    ASSERT_TRUE(UpdateConfig(engine->Saves(), [&](SaveConfig& c) { c.configLanguage = language; }));
  }

  DialogOkController* ErrorDialog() {
    platform::GameObject* root = engine->Find(kErrorDialog);
    return root ? root->GetComponent<DialogOkController>() : nullptr;
  }
  std::string ErrorMessage() { return engine->Find(kErrorMessage)->GetComponent<platform::Text>()->text; }
};

// A fresh installation has no settings record: the first loading screen
// shows no tip. From then on the tips follow the table, wrap round, and the
// language in the settings picks the text.
TEST_F(LoadingTest, TipsRotateInTableOrderAndFollowTheLanguage) {
  EXPECT_EQ(VisitLoading(), "");
  EXPECT_FALSE(engine->Saves().FileExists("f_config.es3"));
  EXPECT_TRUE(engine->Saves().FileExists("f_system.es3")) << "the loading screen creates the system record";
  EXPECT_EQ(LoadSystem(engine->Saves()).systemLoadingMessageIndex, 0);

  // The home screen creates the settings (in the device's language).
  EnsureConfigRecord(engine->Saves(), engine->Device());
  const std::vector<LoadingMessageItem> tips = DefaultLoadingMessages();
  ASSERT_EQ(tips.size(), 7u);
  const std::vector<std::string> ids = {"lodmes001", "lodmes002", "lodmes004", "lodmes005",
                                        "lodmes007", "lodmes008", "lodmes009"};
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(tips[i].loadingMessageId, ids[i]);

  struct Visit {
    std::size_t tip;
    LanguageValue language;
  };
  const std::vector<Visit> visits = {
      {0, LanguageValue::JP}, {1, LanguageValue::JP}, {2, LanguageValue::JP}, {3, LanguageValue::JP},
      {4, LanguageValue::JP}, {5, LanguageValue::JP}, {6, LanguageValue::JP},
      {0, LanguageValue::JP},  // back to the first after the last
      {1, LanguageValue::EN}, {2, LanguageValue::EN}, {3, LanguageValue::JP},
  };
  for (std::size_t v = 0; v < visits.size(); ++v) {
    SCOPED_TRACE(v);
    SetLanguage(visits[v].language);
    const LoadingMessageItem& tip = tips[visits[v].tip];
    EXPECT_EQ(VisitLoading(), visits[v].language == LanguageValue::EN ? NoBreak(tip.loadingMessageEN)
                                                                       : tip.loadingMessageJP);
  }
}

TEST_F(LoadingTest, TipTextsAreTheGameTable) {
  const std::vector<LoadingMessageItem> tips = DefaultLoadingMessages();
  ASSERT_EQ(tips.size(), 7u);
  EXPECT_EQ(tips[0].loadingMessageJP,
            "ケストローヴァは\n更新型の脱出ゲームです。\n<size=26>※コンテンツは随時追加されます</size>");
  EXPECT_EQ(tips[1].loadingMessageEN,
            "Log in once a day to get 1 coin for free. You can receive them on the \"MISSION\" screen.");
  EXPECT_EQ(tips[3].loadingMessageEN, "If you find a bug, please report it from the \"REPORT\" section.");
  EXPECT_EQ(tips[6].loadingMessageJP, "アプリを削除すると\nデータは全て消えます。");
}

// A stored index past the end of the list (a longer list once) restarts the
// rotation instead of reading outside it.
TEST_F(LoadingTest, IndexOutsideTheListStartsAgain) {
  EnsureConfigRecord(engine->Saves(), engine->Device());
  ASSERT_TRUE(UpdateSystem(engine->Saves(), [](SaveSystem& s) { s.systemLoadingMessageIndex = 42; }));
  EXPECT_EQ(VisitLoading(), DefaultLoadingMessages()[0].loadingMessageJP);
  EXPECT_EQ(LoadSystem(engine->Saves()).systemLoadingMessageIndex, 1);
}

// The bar: at 0 until the target has been read (the engine's load reports
// 0.9 then, held), 1 from then on, never above; the switch comes at least
// 1.5 s after the bar filled, and promptly after that.
TEST_F(LoadingTest, BarFillsAtNinetyPercentAndTheSwitchWaitsAtLeastTheHold) {
  for (const float frame : {1.0f / 60.0f, 0.1f, 0.25f}) {
    SCOPED_TRACE(frame);
    Loader().LoadSceneWithLoading("Target");
    ASSERT_TRUE(StepUntilScene("LoadingScene"));
    const platform::Slider* bar = engine->Find(kBar)->GetComponent<platform::Slider>();
    float time = 0.0f;
    float filledAt = -1.0f;
    int framesAtZero = 0;
    while (engine->ActiveSceneName() == "LoadingScene" && time < 10.0f) {
      engine->Step(frame);
      time += frame;
      if (engine->ActiveSceneName() != "LoadingScene") break;
      const float value = bar->Value();
      EXPECT_LE(value, 1.0f);
      EXPECT_GE(value, 0.0f);
      if (value == 1.0f && filledAt < 0.0f) filledAt = time;
      if (filledAt < 0.0f) {
        EXPECT_EQ(value, 0.0f);
        ++framesAtZero;
      } else {
        EXPECT_EQ(value, 1.0f) << "the bar never goes back";
      }
      EXPECT_EQ(engine->Find("Arrival"), nullptr) << "the target stays held while the loading scene shows";
    }
    ASSERT_EQ(engine->ActiveSceneName(), "Target");
    ASSERT_GE(filledAt, 0.0f);
    EXPECT_LE(framesAtZero, 2) << "the target is read within a frame of the loading scene's start";
    const float switchedAt = time;
    EXPECT_GE(switchedAt - filledAt, LoadingController::kHoldSeconds - 1e-4f);
    EXPECT_LE(switchedAt - filledAt, LoadingController::kHoldSeconds + 2.0f * frame + 1e-4f);
    EXPECT_NE(engine->Find("Arrival"), nullptr);
    EXPECT_EQ(Loader().NextSceneName(), "") << "cleared once the target load started";
  }
}

// A target that does not load: its errors are logged with file and position,
// the home scene follows with an OK dialog over it in the player's
// language; OK closes it and the home screen takes the touch.
TEST_F(LoadingTest, FailingTargetGoesHomeWithANotice) {
  struct Case {
    LanguageValue language;
    std::string message;
  };
  const std::vector<Case> cases = {
      {LanguageValue::JP, "シーンを読み込めませんでした。\nホーム画面に戻ります。"},
      {LanguageValue::EN, "The scene could not be loaded. Returning to the home screen."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SetLanguage(c.language);
    Loader().LoadSceneWithLoading("BrokenTarget");
    ASSERT_TRUE(StepUntilScene("LoadingScene"));
    ASSERT_TRUE(StepUntilScene("HomeScene"));
    Frames(2);
    EXPECT_TRUE(log.Contains("BrokenTarget.scene.json: objects[1].components[0]")) << "file and position logged";
    EXPECT_TRUE(log.Contains("LoadingController: the scene \"BrokenTarget\" could not be loaded"));
    auto* dialog = ErrorDialog();
    ASSERT_NE(dialog, nullptr) << "the notice is kept over the home scene";
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(ErrorMessage(), c.message);
    EXPECT_NE(HitAt("HomeCanvas/StartButton"), engine->Find("HomeCanvas/StartButton"))
        << "the notice covers the home screen";

    ASSERT_TRUE(engine->Input().TapObject(*engine->Find(kErrorOk)));
    Frames(2);
    EXPECT_EQ(engine->Find(kErrorDialog), nullptr);
    EXPECT_EQ(engine->ActiveSceneName(), "HomeScene");
    EXPECT_EQ(HitAt("HomeCanvas/StartButton"), engine->Find("HomeCanvas/StartButton")) << "home is touchable";
  }
}

// Neither the target nor the home scene loads: the loading scene stays with
// the error on it, and nothing is tried again.
TEST_F(LoadingTest, HomeThatDoesNotLoadEitherLeavesTheErrorShown) {
  std::filesystem::remove(Scenes() / "HomeScene.scene.json");
  SetLanguage(LanguageValue::EN);
  Loader().LoadSceneWithLoading("BrokenTarget");
  ASSERT_TRUE(StepUntilScene("LoadingScene"));
  Frames(10);
  EXPECT_TRUE(log.Contains("HomeScene.scene.json: cannot read the scene file"));
  auto* dialog = ErrorDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsShown());
  const std::string message = "The home screen could not be loaded. Please restart the app.";
  EXPECT_EQ(ErrorMessage(), message);

  ASSERT_TRUE(engine->Input().TapObject(*engine->Find(kErrorOk)));
  Frames(2);
  const auto attemptsBefore = log.Lines().size();
  for (int i = 0; i < 300; ++i) engine->Step(0.05f);
  EXPECT_EQ(engine->ActiveSceneName(), "LoadingScene");
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_EQ(engine->Find(kTip)->GetComponent<platform::Text>()->text, message) << "the error stays on the screen";
  EXPECT_TRUE(engine->Find(kTip)->ActiveInHierarchy());
  EXPECT_EQ(log.Lines().size(), attemptsBefore) << "no further load is tried";
}

// The home scene as the target that fails: no second try of the same scene.
TEST_F(LoadingTest, FailingHomeTargetIsNotRetried) {
  WriteScene("HomeScene", test::kBrokenFixture);
  SetLanguage(LanguageValue::JP);
  Loader().LoadSceneWithLoading("HomeScene");
  ASSERT_TRUE(StepUntilScene("LoadingScene"));
  Frames(60);
  EXPECT_EQ(engine->ActiveSceneName(), "LoadingScene");
  ASSERT_NE(ErrorDialog(), nullptr);
  EXPECT_TRUE(ErrorDialog()->IsShown());
  EXPECT_EQ(ErrorMessage(), "ホーム画面を読み込めませんでした。\nアプリを再起動してください。");
  int failures = 0;
  for (const auto& line : log.Lines()) failures += line.find("could not be loaded") != std::string::npos;
  EXPECT_EQ(failures, 1);
}

TEST_F(LoadingTest, LoadingSceneWithoutATargetStays) {
  ASSERT_TRUE(engine->LoadScene("LoadingScene"));
  Frames(120);
  EXPECT_EQ(engine->ActiveSceneName(), "LoadingScene");
  EXPECT_TRUE(log.Contains("次にロードするシーン名が指定されていません！"));
  EXPECT_FALSE(engine->Find(kTipBox)->ActiveInHierarchy());
}

// The target is kept by the engine's own persistent manager: it survives
// the scene change, and an engine of its own has its own.
TEST_F(LoadingTest, TargetIsKeptPerEngineAcrossScenes) {
  ASSERT_TRUE(engine->LoadScene("Target"));
  Loader().SetNextSceneName("HomeScene");
  ASSERT_TRUE(engine->LoadScene("HomeScene"));
  Frames(1);
  EXPECT_EQ(Loader().NextSceneName(), "HomeScene");
  platform::Engine other(platform::EngineSettings{dir.Path() / "content", dir.Path() / "other"},
                         std::make_unique<platform::FixedDeviceInfo>("Japanese"));
  EXPECT_EQ(MotSceneLoadManager::Of(other).NextSceneName(), "");
  EXPECT_EQ(&MotSceneLoadManager::Of(*engine), &Loader());
}

// Without a loading scene the target is loaded directly: an exit never
// leaves the player where it started.
TEST_F(LoadingTest, MissingLoadingSceneLoadsTheTargetDirectly) {
  std::filesystem::remove(Scenes() / "LoadingScene.scene.json");
  Loader().LoadSceneWithLoading("Target");
  EXPECT_TRUE(StepUntilScene("Target", 1.0f));
  EXPECT_TRUE(log.Contains("the loading scene did not load"));
}

}  // namespace
}  // namespace kestrova
