// The tutorial, played through the pointer queue on a scene read from JSON:
// which buttons each page shows (opened by the stage or from the menu), the
// next button ending it on the last page, previous and skip, a swipe that
// the buttons follow, and the once-per-installation show at a stage's start.
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game_components.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/paged_scroll_view.h"
#include "progress/global_records.h"
#include "stage/stage_manager.h"
#include "support/test_support.h"
#include "ui/tutorial_controller.h"

namespace kestrova::test {
namespace {

using ::testing::ElementsAre;

constexpr float kFrame = 1.0f / 60.0f;

// JSON for one button object. Next, Play and Close are all placed at x 150, so they share one spot
// and only the active flags decide which can be seen; Play and Close start inactive.
std::string Button(const std::string& name, int x, bool active = true) {
  return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "components": [{"type": "RectTransform", "anchoredPosition": [)" + std::to_string(x) +
         R"(, -300], "sizeDelta": [100, 60]}, {"type": "Image"}, {"type": "Button"}]})";
}

// A tutorial of `pages` pages; with `stage` a stage manager that names it.
std::string TutorialSceneText(int pages, bool stage) {
  std::string pageList;
  for (int i = 0; i < pages; ++i) {
    // The separator goes before every page but the first, so the list stays valid JSON for one
    // page as well as for several.
    if (i > 0) pageList += ", ";
    pageList += R"({"name": "Page)" + std::to_string(i) + R"(", "components": [{"type": "RectTransform"}]})";
  }
  // The text stops with the objects array still open, which lets the stage objects be appended
  // before the return closes it.
  std::string scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Sound", "components": [{"type": "SoundManager", "seAudioSource": "Sound/SE",
       "seSoundDatas": [{"seName": "button_switch12", "audioClip": "button_switch12"}]}],
     "children": [{"name": "SE", "components": [{"type": "AudioSource"}]}]},
    {"name": "Tutorial", "components": [
       {"type": "Canvas", "sortingOrder": 35, "enabled": false},
       {"type": "TutorialController", "_tutorialCanvas": "Tutorial", "_tutorialScrollRect": "Tutorial/View",
        "_tutorialPreviousButton": "Tutorial/Previous", "_tutorialNextButton": "Tutorial/Next",
        "_tutorialPlayButton": "Tutorial/Play", "_tutorialCloseButton": "Tutorial/Close",
        "_tutorialSkipButton": "Tutorial/Skip"}],
     "children": [
       {"name": "View", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Image"}, {"type": "PagedScrollView", "content": "Tutorial/View/Content"}],
        "children": [{"name": "Content", "components": [{"type": "RectTransform"}], "children": [)" +
                      pageList + R"(]}]},
       )" + Button("Previous", -150) + ", " + Button("Next", 150) + ", " + Button("Play", 150, false) + ", " +
                      Button("Close", 150, false) + R"(,
       {"name": "Skip", "components": [{"type": "RectTransform", "anchoredPosition": [170, 340], "sizeDelta": [100, 60]},
          {"type": "Image"}, {"type": "Button"}]}]})";
  if (stage) {
    // The fragment begins with a comma because it continues the open array. The manager refers to
    // the controller by its object path, Tutorial, and to the save data controller on its own
    // object.
    scene += R"(,
    {"name": "Main Camera", "components": [{"type": "Camera"}]},
    {"name": "StageManager", "components": [{"type": "StageManager", "MainCamera": "Main Camera",
       "_saveDataController": "StageManager", "_tutorialController": "Tutorial"}, {"type": "SaveDataController"}]})";
  }
  // Closes the objects array and then the root object, with or without the stage part.
  return scene + "]}";
}

class TutorialScene {
 public:
  explicit TutorialScene(int pages, bool stage = false) : _engine(EngineSettingsIn(_dir), std::make_unique<platform::FixedDeviceInfo>("English")) {
    // The scene text names its components by type, so the game's types have to be registered
    // before the load.
    RegisterGameComponents(_engine.Registry());
    EnsureSystemRecord(_engine.Saves());
    EnsureConfigRecord(_engine.Saves(), _engine.Device());
    // The result is checked with EXPECT, since gtest's fatal ASSERT returns from the function and
    // can't be used in a constructor.
    const bool loaded = _engine.LoadSceneFromText("T02_Tutorial", TutorialSceneText(pages, stage),
                                                  "T02_Tutorial.scene.json");
    EXPECT_TRUE(loaded);
    // One frame runs before any test code. The stage test relies on it: it expects the tutorial to
    // be up right after construction.
    Step();
  }

  platform::Engine& Engine() { return _engine; }
  // Looked up on each call instead of kept, so no reference outlives a scene that a later load
  // replaces. The result is dereferenced at once, so the scene must hold a controller.
  TutorialController& Tutorial() { return *_engine.FindObjectOfType<TutorialController>(true); }
  platform::PagedScrollView& View() { return *_engine.FindObjectOfType<platform::PagedScrollView>(true); }
  bool Shown(const std::string& button) { return _engine.Find("Tutorial/" + button)->ActiveInHierarchy(); }
  // Which of previous, next, play and close are shown.
  std::vector<bool> Buttons() { return {Shown("Previous"), Shown("Next"), Shown("Play"), Shown("Close")}; }

  void Step() { _engine.Step(kFrame); }
  void Play(float seconds) {
    // Rounds up to whole frames; any positive time steps at least once.
    for (float t = 0.0f; t < seconds; t += kFrame) Step();
  }
  // A finger on the button, through the pointer queue; then the page slide.
  void Tap(const std::string& button) {
    // A failed ASSERT leaves only this helper and marks the test failed; the calling test runs on.
    ASSERT_TRUE(_engine.Input().TapObject(*_engine.Find("Tutorial/" + button)));
    Play(0.4f);
  }
  // A finger dragged `dx` across the screen's middle, and lifted.
  void Swipe(float dx) {
    platform::UiInput& input = _engine.Input();
    const glm::vec2 from(240.0f, 400.0f);
    input.Push({platform::PointerEventType::Down, from});
    Step();
    for (int i = 1; i <= 4; ++i) {
      // Four equal moves, each with its own frame, so the drag is spread over time. For a dx of
      // -300 the finger passes x 165, 90, 15 and -60, and is lifted at that last point.
      input.Push({platform::PointerEventType::Move, from + glm::vec2(dx * static_cast<float>(i) / 4.0f, 0.0f)});
      Step();
    }
    input.Push({platform::PointerEventType::Up, from + glm::vec2(dx, 0.0f)});
    Play(0.4f);
  }
  std::vector<std::string> Effects() {
    // The cast to a reference throws std::bad_cast if the engine runs another audio backend. The
    // path is the source that the scene gives to SoundManager for effects.
    return dynamic_cast<platform::NullAudioBackend&>(_engine.Audio()).StartedClips("Sound/SE");
  }

 private:
  // Must stay declared before the engine: members are built in this order and destroyed in
  // reverse, so the folder exists when the engine's settings are made from it and outlives the
  // engine.
  TempDir _dir;
  platform::Engine _engine;
};

TEST(TutorialTest, EachPageShowsTheButtonsItNeeds) {
  struct Case {
    int pages;
    bool fromMenu;
    int page;
    std::vector<bool> buttons;  // previous, next, play, close
  };
  // Previous is missing on the first page only, and Next gives way on the last page to Close from
  // the menu or Play from the stage. A single page is first and last at once, and there the first
  // page's rule wins: Next alone is shown.
  const Case cases[] = {
      {1, false, 0, {false, true, false, false}},
      {1, true, 0, {false, true, false, false}},
      {3, true, 0, {false, true, false, false}},
      {3, true, 1, {true, true, false, false}},
      {3, true, 2, {true, false, false, true}},
      {3, false, 2, {true, false, true, false}},
      {2, false, 1, {true, false, true, false}},
      {4, false, 2, {true, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages, page " + std::to_string(c.page) +
                 (c.fromMenu ? ", from the menu" : ", at the stage's start"));
    // A new scene for each case, so neither the page nor the saves carry over from the case
    // before.
    TutorialScene scene(c.pages);
    scene.Tutorial().ShowTutorial(c.fromMenu);
    scene.Step();
    for (int i = 0; i < c.page; ++i) scene.Tap("Next");
    ASSERT_TRUE(scene.Tutorial().IsShown());
    EXPECT_EQ(scene.Tutorial().CurrentPage(), c.page);
    EXPECT_EQ(scene.Buttons(), c.buttons);
  }
}

TEST(TutorialTest, NextOnTheLastPageHidesTheTutorialAndReports) {
  TutorialScene scene(3);
  int completed = 0;
  scene.Tutorial().CompleteHandler = [&] { ++completed; };
  scene.Tutorial().ShowTutorial(true);
  scene.Step();
  scene.Tap("Next");
  scene.Tap("Next");
  EXPECT_EQ(completed, 0);
  ASSERT_EQ(scene.Tutorial().CurrentPage(), 2);
  // The next button is hidden on the last page; its operation still ends it.
  scene.Tutorial().ButtonClickForTutorialNext();
  EXPECT_FALSE(scene.Tutorial().IsShown());
  EXPECT_EQ(completed, 1);
  // One sound for each of the two taps and one for the direct call; opening and ending the
  // tutorial add none.
  EXPECT_THAT(scene.Effects(), ElementsAre("button_switch12", "button_switch12", "button_switch12"));
}

TEST(TutorialTest, PreviousGoesBackAndCloseSkipAndPlayEndIt) {
  for (const char* way : {"Close", "Skip", "Play"}) {
    SCOPED_TRACE(way);
    TutorialScene scene(3);
    int completed = 0;
    scene.Tutorial().CompleteHandler = [&] { ++completed; };
    // Close is offered on the last page only when the menu opened the tutorial, so that round
    // passes true; the Play round needs false.
    scene.Tutorial().ShowTutorial(std::string(way) == "Close");
    scene.Step();
    scene.Tap("Next");
    scene.Tap("Next");
    scene.Tap("Previous");
    EXPECT_EQ(scene.Tutorial().CurrentPage(), 1);
    EXPECT_EQ(scene.Buttons(), (std::vector<bool>{true, true, false, false}));
    // After two steps forward and one back the tutorial is on page 1 of 0 to 2. Close and Play
    // need the last page, while Skip is tapped from the middle one.
    if (std::string(way) != "Skip") scene.Tap("Next");
    scene.Tap(way);
    EXPECT_FALSE(scene.Tutorial().IsShown());
    EXPECT_EQ(completed, 1);
  }
}

TEST(TutorialTest, ASwipeTurnsThePageAndTheButtonsFollow) {
  TutorialScene scene(3);
  scene.Tutorial().ShowTutorial(false);
  scene.Step();
  // A drag to the left goes forward and one to the right goes back, so the three swipes visit
  // pages 1, 2 and 1.
  scene.Swipe(-300.0f);
  EXPECT_EQ(scene.Tutorial().CurrentPage(), 1);
  EXPECT_EQ(scene.Buttons(), (std::vector<bool>{true, true, false, false}));
  scene.Swipe(-300.0f);
  EXPECT_EQ(scene.Buttons(), (std::vector<bool>{true, false, true, false}));
  scene.Swipe(300.0f);
  EXPECT_EQ(scene.Tutorial().CurrentPage(), 1);
  EXPECT_EQ(scene.Buttons(), (std::vector<bool>{true, true, false, false}));
}

TEST(TutorialTest, ShowingAgainOpensOnTheFirstPageAndAShownOneOnlyLearnsWhoAsked) {
  TutorialScene scene(3);
  scene.Tutorial().ShowTutorial(false);
  scene.Step();
  scene.Tap("Next");
  scene.Tap("Next");
  EXPECT_TRUE(scene.Shown("Play"));
  // Shown already: the page stays, the last page's way out follows the caller.
  scene.Tutorial().ShowTutorial(true);
  EXPECT_TRUE(scene.Tutorial()._bootFromMenu);
  EXPECT_EQ(scene.Tutorial().CurrentPage(), 2);
  // Play, on view since before the second call, still takes the tap and ends the tutorial.
  scene.Tap("Play");
  EXPECT_FALSE(scene.Tutorial().IsShown());
  // No frame runs between this call and the checks, so the page and the buttons must be reset
  // within ShowTutorial itself.
  scene.Tutorial().ShowTutorial(true);
  EXPECT_EQ(scene.Tutorial().CurrentPage(), 0);
  EXPECT_EQ(scene.Buttons(), (std::vector<bool>{false, true, false, false}));
}

TEST(TutorialTest, AStageShowsItOncePerInstallation) {
  TutorialScene first(3, /*stage=*/true);
  EXPECT_TRUE(first.Tutorial().IsShown());
  EXPECT_FALSE(first.Tutorial()._bootFromMenu);
  // The record is already set while the tutorial is still on view, before Skip is tapped.
  EXPECT_TRUE(LoadSystem(first.Engine().Saves()).systemConfirmforStageTitleTutorial);
  // The same installation's next start: not again.
  first.Tap("Skip");
  // Loading into the same engine keeps its save folder, and with it the record; a second
  // TutorialScene would start with a folder of its own.
  ASSERT_TRUE(first.Engine().LoadSceneFromText("T02_Tutorial", TutorialSceneText(3, true), "again.json"));
  // The same single frame in which the first start had opened the tutorial.
  first.Step();
  EXPECT_FALSE(first.Tutorial().IsShown());
}

}  // namespace
}  // namespace kestrova::test
