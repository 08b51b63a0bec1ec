// The story reader played as the player reads it: taps on the story panel
// through the engine's input queue, the typewriter over frames, pages and
// their counter, the empty story, the language of the lines, and what follows
// the story (the tutorial or the callback). Also the credits panel and the
// labels that follow the language.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/save_store.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "presentation/localize_text.h"
#include "progress/global_records.h"
#include "stage/clear_stage.h"
#include "stage/stage_button.h"
#include "support/test_support.h"
#include "ui/credit_controller.h"
#include "ui/story_button.h"
#include "ui/story_controller.h"

namespace kestrova::test {
namespace {

using platform::GameObject;

// The tests' waits lean on this step: 40 characters take 2 s, which is 0.05 s a character, so
// typing advances by about one character a frame.
constexpr float kFrame = 0.05f;

// A tutorial that records being shown and closes when told.
class TutorialStub : public platform::Component, public TutorialHook {
  KESTROVA_COMPONENT_NO_FIELDS("TutorialStub")
 public:
  int shown = 0;
  std::function<void()> completeHandler;
  void ShowTutorial(bool) override { ++shown; }
  void SetCompleteHandler(std::function<void()> handler) override { completeHandler = std::move(handler); }
  // Stands in for the player closing the tutorial. The handler is kept after the call, so a second
  // Close would run it again; before SetCompleteHandler there is nothing to run.
  void Close() {
    if (completeHandler) completeHandler();
  }
};

// One page of lines, each the same text in both languages but marked.
ScenarioList Page(const std::vector<std::string>& lines) {
  // The prefix lets a test tell the languages apart: "hello" becomes {"", "JP:hello", "hello"},
  // Japanese second and English third.
  ScenarioList page;
  for (const std::string& line : lines) page.List.push_back({"", "JP:" + line, line});
  return page;
}

// Anchors on two opposite corners of the parent and a size delta of zero give the object exactly
// its parent's rectangle, whatever the screen size.
void StretchOverParent(GameObject& object) {
  auto& rect = object.AddComponent<platform::RectTransform>();
  rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  rect.SetSizeDelta({0.0f, 0.0f});
}

// The story panel as a scene has it: a hidden canvas, the full-screen tap
// target holding the reader, its text, its page counter, and a tutorial.
class StoryRig {
 public:
  // The order matters: the settings record is written first, the objects are built and wired next,
  // and one frame runs last. With std::nullopt no record is written, and the fresh folder then
  // holds none.
  explicit StoryRig(std::optional<LanguageValue> language = LanguageValue::EN)
      : _engine(platform::EngineSettings{_dir.Path(), _dir.Path()}) {
    if (language) {
      SaveConfig config;
      config.configLanguage = *language;
      EXPECT_TRUE(SaveConfigRecord(_engine.Saves(), config));
    }
    GameObject& root = _engine.CreateObject("StoryCanvas");
    canvas = &root.AddComponent<platform::Canvas>();
    canvas->SetEnabled(false);
    GameObject& panel = root.AddChild("Story");
    StretchOverParent(panel);
    panel.AddComponent<platform::Image>();
    StoryButton& tap = panel.AddComponent<StoryButton>();
    story = &panel.AddComponent<StoryController>();
    tap._storyController.Set(story);
    tap.action = "Tap";
    text = &panel.AddChild("Text").AddComponent<platform::Text>();
    // The text and the counter are children of the tap target and would lie over it; with
    // raycastTarget off a finger goes through them to the panel.
    text->raycastTarget = false;
    counter = &panel.AddChild("Page").AddComponent<platform::Text>();
    counter->raycastTarget = false;
    story->_storyCanvas.Set(canvas);
    story->_storyText.Set(text);
    story->_storyPageText.Set(counter);
    story->_useStoryPage = true;
    tutorial = &_engine.CreateObject("Tutorial").AddComponent<TutorialStub>();
    story->_tutorialController.Set(&tutorial->GetGameObject());
    // The lambda holds `this`, so the rig must stay at the address where it was built. The count
    // is not reset between stories, so tests that play two compare running totals.
    story->CompleteHandler = [this] { ++completed; };
    _engine.Step(kFrame);  // start-up
  }

  platform::Engine& Engine() { return _engine; }

  // What a scene binding does: show the story and start it.
  void Start(const std::string& id, bool ending = false) { StartStory(*story, id, ending); }

  // A finger on the story panel, then one frame.
  void Tap() {
    // A fatal assertion leaves just this method, not the test that called it. On success the frame
    // after it is needed, as the tap waits in the input queue until the engine steps.
    ASSERT_TRUE(_engine.Input().TapObject(story->GetGameObject()));
    _engine.Step(kFrame);
  }
  void Play(float seconds) {
    // Rounds to the nearest whole frame. Adding 0.5 before the cast keeps a quotient slightly
    // below a whole number from losing a frame: 1.5 s gives 30 steps and 0.2 s gives 4.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) _engine.Step(kFrame);
  }
  bool CounterShown() const { return counter->GetGameObject().ActiveSelf(); }

  StoryController* story = nullptr;
  platform::Canvas* canvas = nullptr;
  platform::Text* text = nullptr;
  platform::Text* counter = nullptr;
  TutorialStub* tutorial = nullptr;
  int completed = 0;

 private:
  // Must stay above _engine. Members are built in order of declaration, and the engine takes its
  // paths from this folder; on destruction the engine goes first, while the folder still exists.
  TempDir _dir;
  platform::Engine _engine;
};

TEST(StoryControllerTest, TapsReadLineByLineAndPageByPageThenClose) {
  StoryRig rig;
  rig.story->_scenarioListItemsForOpening = {Page({"one", "two"}), Page({"three"})};
  rig.Start("op001");
  EXPECT_TRUE(rig.story->IsShowingStory());
  EXPECT_EQ(rig.text->text, "");
  EXPECT_EQ(rig.counter->text, "1 / 2");

  struct Step {
    const char* what;
    bool tap;       // else wait for the line to be typed
    int page;       // index
    int line;       // lines of the page started
    const char* text;
    const char* counter;
  };
  // Each row goes on from the state the row before left, so rows cannot be reordered. A wait of
  // 1.5 s covers the 1 s lead-in and "one" at 3 x 0.05 s. The second row shows that the blank line
  // is put in before the first character, and that CurrentLine counts lines started, not finished:
  // it is 2 while nothing of "two" is visible.
  const Step steps[] = {
      {"lead-in and first line typed", false, 0, 1, "one", "1 / 2"},
      {"tap: second line starts", true, 0, 2, "one\n\n", "1 / 2"},
      {"second line typed under the first", false, 0, 2, "one\n\ntwo", "1 / 2"},
      {"tap: next page, emptied", true, 1, 1, "", "2 / 2"},
      {"its line typed", false, 1, 1, "three", "2 / 2"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.tap) {
      rig.Tap();
    } else {
      rig.Play(1.5f);
    }
    EXPECT_TRUE(rig.story->IsShowingStory());
    EXPECT_EQ(rig.story->CurrentPage(), step.page);
    EXPECT_EQ(rig.story->CurrentLine(), step.line);
    EXPECT_EQ(rig.text->text, step.text);
    EXPECT_EQ(rig.counter->text, step.counter);
  }
  rig.Tap();  // after the last line of the last page
  EXPECT_FALSE(rig.story->IsShowingStory());
  EXPECT_EQ(rig.text->text, "") << "the panel is emptied when it closes";
  EXPECT_EQ(rig.completed, 1);
}

TEST(StoryControllerTest, ALineTypesAtItsIntervalAndATapShowsItWhole) {
  StoryRig rig;
  const std::string line(40, 'x');
  rig.story->_scenarioListItemsForOpening = {Page({line, "next"})};
  rig.Start("op001");

  rig.Tap();  // during the lead-in: nothing to finish yet
  EXPECT_EQ(rig.story->CurrentLine(), 0);
  rig.Play(1.0f);  // the lead-in
  ASSERT_EQ(rig.story->CurrentLine(), 1);
  rig.Play(1.0f);  // half of the 2 s the 40 characters take
  // The early tap has already played one frame, so typing may be about a character ahead of 20.
  // The margin of 2 takes that and the rounding of summed frame times.
  EXPECT_NEAR(static_cast<double>(rig.text->text.size()), 20.0, 2.0);
  EXPECT_TRUE(rig.story->IsAnimating());

  rig.Tap();
  EXPECT_EQ(rig.text->text, line) << "a tap during typing shows the whole line";
  EXPECT_FALSE(rig.story->IsAnimating());
  EXPECT_EQ(rig.story->CurrentLine(), 1);

  rig.Tap();
  EXPECT_EQ(rig.story->CurrentLine(), 2) << "the next tap starts the following line";
  // "next" needs 4 x 0.05 = 0.2 s and no second lead-in, so half a second is enough.
  rig.Play(0.5f);
  EXPECT_EQ(rig.text->text, line + "\n\nnext");
}

TEST(StoryControllerTest, TheFullLengthTakesTwoSecondsForFortyCharacters) {
  StoryRig rig;
  rig.story->_scenarioListItemsForOpening = {Page({std::string(40, 'y')})};
  rig.Start("op001");
  // The two waits bracket the end of typing. At 2.9 s, lead-in included, about 38 of the 40
  // characters are out; at 3.1 s the line has to be complete. A clearly shorter or longer interval
  // fails one of the checks.
  rig.Play(1.0f + 1.9f);
  EXPECT_LT(rig.text->text.size(), 40u);
  rig.Play(0.2f);
  EXPECT_EQ(rig.text->text.size(), 40u);
  EXPECT_FALSE(rig.story->IsAnimating());
}

TEST(StoryControllerTest, AStoryWithNoPagesEndsAtOnceAndAnUnknownIdShowsNothing) {
  StoryRig rig;
  // With a tutorial in between, the callback would wait for it to close; turning the link off lets
  // `completed` count the end of the story directly.
  rig.story->_connectToTutorial = false;
  rig.Start("ed002");  // authored with no pages
  EXPECT_FALSE(rig.story->IsShowingStory());
  EXPECT_EQ(rig.completed, 1);
  EXPECT_FALSE(rig.CounterShown());

  rig.Start("ed009");
  EXPECT_FALSE(rig.story->IsShowingStory());
  // Still 1 from "ed002": an unknown id is not treated as a finished story, so it does not run the
  // callback.
  EXPECT_EQ(rig.completed, 1);
}

TEST(StoryControllerTest, ThePageCounterShowsOnlyForSeveralPagesWhenAsked) {
  struct Case {
    const char* name;
    int pages;
    bool usePage;
    bool shown;
    const char* text;
  };
  const Case cases[] = {
      {"three pages", 3, true, true, "1 / 3"},
      {"one page", 1, true, false, ""},
      {"three pages, counter off", 3, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoryRig rig;
    rig.story->_useStoryPage = c.usePage;
    // "ed001" reads this list. The same page is repeated, since just the number of pages matters
    // here: 3 copies give "1 / 3". No frame runs between Start and the checks, so the counter has
    // to be settled within Start.
    rig.story->_scenarioListItemsForEnding1.assign(static_cast<std::size_t>(c.pages), Page({"a"}));
    rig.Start("ed001", true);
    EXPECT_EQ(rig.CounterShown(), c.shown);
    EXPECT_EQ(rig.counter->text, c.text);
  }
}

TEST(StoryControllerTest, LinesAreInTheLanguageOfTheSettings) {
  struct Case {
    const char* name;
    std::optional<LanguageValue> language;
    const char* typed;
  };
  const Case cases[] = {
      {"English", LanguageValue::EN, "hello"},
      {"Japanese", LanguageValue::JP, "JP:hello"},
      {"no settings record", std::nullopt, "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoryRig rig(c.language);
    rig.story->_scenarioListItemsForOpening = {Page({"hello", "again"})};
    rig.Start("op001");
    // Long enough for the longest first line: 1 s of lead-in and the 8 characters of "JP:hello" at
    // 0.05 s make 1.4 s.
    rig.Play(1.5f);
    EXPECT_EQ(rig.text->text, c.typed);
    // A tap during typing reads the settings as they are then.
    rig.Tap();
    // The tap before started "again" with one frame of typing; this one completes it, so the whole
    // text can be checked without a wait.
    rig.Tap();
    // An empty optional compares unequal to LanguageValue::JP, so the row without a record expects
    // no prefix, like the English one.
    EXPECT_EQ(rig.text->text, std::string(c.typed) + "\n\n" + (c.language == LanguageValue::JP ? "JP:" : "") + "again");
  }
}

TEST(StoryControllerTest, TheOpeningLeadsToTheTutorialAndAnEndingStraightToTheCallback) {
  StoryRig rig;
  // The link stays on for both stories, so the second half shows that the ending passes the
  // tutorial over although one is connected.
  rig.story->_connectToTutorial = true;
  rig.story->_scenarioListItemsForOpening = {Page({"op"})};
  rig.story->_scenarioListItemsForEnding3 = {Page({"ed"})};

  rig.Start("op001");
  rig.Play(1.5f);
  rig.Tap();
  EXPECT_FALSE(rig.story->IsShowingStory());
  EXPECT_EQ(rig.tutorial->shown, 1);
  EXPECT_EQ(rig.completed, 0) << "the callback waits for the tutorial";
  rig.tutorial->Close();
  EXPECT_EQ(rig.completed, 1);

  rig.Start("ed003", /*ending=*/true);
  EXPECT_TRUE(rig.story->GetEndingOption());
  rig.Play(1.5f);
  rig.Tap();
  EXPECT_FALSE(rig.story->IsShowingStory());
  EXPECT_EQ(rig.tutorial->shown, 1) << "no tutorial after an ending";
  EXPECT_EQ(rig.completed, 2);
  EXPECT_FALSE(rig.story->GetEndingOption()) << "the mark is spent";
}

// ---- the opening at a new game, on a stage ----

TEST(StoryControllerTest, TheOpeningStartsWithANewGameOnly) {
  ClearStage stage;
  platform::Engine& engine = stage.Engine();
  GameObject& root = engine.CreateObject("StoryCanvas");
  auto& canvas = root.AddComponent<platform::Canvas>();
  canvas.SetEnabled(false);
  auto& story = root.AddChild("Story").AddComponent<StoryController>();
  story._storyCanvas.Set(&canvas);
  story._scenarioListItemsForOpening = {Page({"op"})};
  auto& binding = engine.CreateObject("Opening").AddComponent<StoryOnNewGame>();
  binding._storyController.Set(&story);
  stage.Begin();

  EXPECT_FALSE(story.IsShowingStory()) << "the stage title comes first";
  // Called directly in place of a tap on the title. No frame runs before the next check, so the
  // story has to start within this call.
  stage.Manager().StartGame();  // nothing saved for the stage: a new game
  EXPECT_TRUE(story.IsShowingStory());
  EXPECT_EQ(story.CurrentStoryId(), "op001");
}

// ---- the credits ----

TEST(CreditControllerTest, TheResultScreensCreditButtonOpensThemInTheLanguageAndATapClosesThem) {
  struct Case {
    const char* name;
    LanguageValue language;
    const char* text;
  };
  for (const Case& c : {Case{"English", LanguageValue::EN, "Made by us"}, Case{"Japanese", LanguageValue::JP, "制作"}}) {
    SCOPED_TRACE(c.name);
    ClearStage stage;
    stage.SetLanguage(c.language);
    platform::Engine& engine = stage.Engine();
    GameObject& root = engine.CreateObject("CreditCanvas");
    auto& canvas = root.AddComponent<platform::Canvas>();
    // Above the buttons' canvas at 30, so the open panel takes presses meant for them. While this
    // canvas is disabled it must not, or the tap on the credit button would not arrive.
    canvas.sortingOrder = 35;
    canvas.SetEnabled(false);
    GameObject& panel = root.AddChild("Credits");
    StretchOverParent(panel);
    panel.AddComponent<platform::Image>();
    auto& credits = panel.AddComponent<CreditController>();
    credits._creditCanvas.Set(&canvas);
    auto& text = panel.AddChild("Text").AddComponent<platform::Text>();
    text.raycastTarget = false;
    credits._creditText.Set(&text);
    credits._creditTextJP = "制作";
    credits._creditTextEN = "Made by us";
    stage.Result()._creditController.Set(&panel);

    GameObject& buttonCanvas = engine.CreateObject("ResultButtons");
    buttonCanvas.AddComponent<platform::Canvas>().sortingOrder = 30;
    GameObject& button = buttonCanvas.AddChild("CreditButton");
    auto& rect = button.AddComponent<platform::RectTransform>();
    rect.SetSizeDelta({180.0f, 50.0f});
    button.AddComponent<platform::Image>();
    button.AddComponent<StageButton>().action = "ResultCredit";
    stage.Begin();

    ASSERT_TRUE(engine.Input().TapObject(button));
    stage.Step();
    EXPECT_TRUE(credits.IsShown());
    EXPECT_EQ(text.text, c.text);
    EXPECT_EQ(engine.Input().HitTest(*engine.Input().TapPointFor(button)), &panel) << "the panel covers the buttons";

    ASSERT_TRUE(engine.Input().TapObject(panel));
    stage.Step();
    EXPECT_FALSE(credits.IsShown());
    const std::vector<std::string> effects = stage.Effects();
    // Counts this one clip instead of comparing the whole list, so other effects played by the
    // stage do not break the test.
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "button_switch12"), 2)
        << "one for opening, one for closing";
  }
}

TEST(LocalizeTextTest, ALabelShowsOneLanguage) {
  struct Case {
    const char* name;
    std::optional<LanguageValue> language;  // none: a first run, the device speaks English
    const char* shown;
  };
  for (const Case& c : {Case{"English", LanguageValue::EN, "CREDITS"}, Case{"Japanese", LanguageValue::JP, "クレジット"},
                        Case{"first run", std::nullopt, "CREDITS"}}) {
    SCOPED_TRACE(c.name);
    ClearStage stage;
    if (c.language) {
      stage.SetLanguage(*c.language);
    } else {
      stage.Saves().DeleteFile("f_config.es3");
    }
    auto& label = stage.Engine().CreateObject("Label").AddComponent<platform::Text>();
    // Starts out in Japanese, so the rows expecting "CREDITS" pass only if the component has
    // rewritten the label.
    label.text = "クレジット";
    auto& localize = label.GetGameObject().AddComponent<LocalizeText>();
    localize._text.Set(&label);
    localize._textJP = "クレジット";
    localize._textEN = "CREDITS";
    stage.Begin();
    EXPECT_EQ(label.text, c.shown);
  }
}

}  // namespace
}  // namespace kestrova::test
