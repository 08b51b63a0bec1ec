/*
 * Drives the OK dialog, the choice dialog and the animated popup through a real engine, with
 * simulated taps and short fixed frames. UiFixture sets up a silent audio backend whose started
 * clips can be counted, and a saved language; the derived fixtures build the UI objects on top of
 * it. Objects are wired while inactive and then activated, so start-up sees complete references. A
 * tap takes effect in the next frame, while invoking onClick reaches the handler at once, and the
 * tests use both routes. The last test builds the same components from a scene text.
 */
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/save_store.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "support/test_support.h"
#include "ui/dialog_ok_controller.h"
#include "ui/dialog_select_controller.h"
#include "ui/popup_controller.h"
#include "ui/register_components.h"

namespace kestrova {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using platform::Button;
using platform::Canvas;
using platform::GameObject;
using platform::Text;

// Four of these frames make up one popup clip of 0.2 seconds.
constexpr float kFrame = 0.05f;
// The path of the object that holds the audio source in UiFixture; renaming either object there
// would make the sound counts come out as zero.
constexpr const char* kSeOutput = "Sound/SE";
// The scene's Japanese placeholders.
constexpr const char* kTitleJP = "タイトル";
constexpr const char* kMessageJP = "メッセージ本文";

// A pressable square at `position` (from the canvas centre) under `parent`.
Button& AddButton(GameObject& parent, const std::string& name, glm::vec2 position) {
  // The callers place buttons of one panel 100 apart, so these squares of 80 do not overlap and a
  // tap reaches one button.
  GameObject& object = parent.AddChild(name);
  auto& rect = object.AddComponent<platform::RectTransform>();
  rect.SetAnchoredPosition(position);
  rect.SetSizeDelta({80.0f, 80.0f});
  object.AddComponent<platform::Image>();
  return object.AddComponent<Button>();
}

Text& AddText(GameObject& parent, const std::string& name, glm::vec2 position, const std::string& text) {
  GameObject& object = parent.AddChild(name);
  auto& rect = object.AddComponent<platform::RectTransform>();
  rect.SetAnchoredPosition(position);
  rect.SetSizeDelta({300.0f, 60.0f});
  auto& label = object.AddComponent<Text>();
  label.text = text;
  // Keeps the label from catching taps meant for the buttons.
  label.raycastTarget = false;
  return label;
}

// An engine with a sound manager (so button sounds can be counted) and a
// Japanese settings record.
class UiFixture : public ::testing::Test {
 protected:
  UiFixture() : engine(platform::EngineSettings{dir.Path(), dir.Path()}) {
    auto backend = std::make_unique<platform::NullAudioBackend>();
    // The plain pointer is taken before ownership moves to the engine on the next line. It stays
    // usable as long as the engine keeps this backend.
    audio = backend.get();
    engine.SetAudioBackend(std::move(backend));

    GameObject& sound = engine.CreateObject("Sound");
    auto& manager = sound.AddComponent<SoundManager>();
    manager.seAudioSource.Set(&sound.AddChild("SE").AddComponent<platform::AudioSource>());
    // The dialog tests expect this clip by name after a press, so the entry has to be present for
    // the sound to be counted.
    manager.seSoundDatas = {{"button_switch12", "button_switch12", 1.0f}};
    // Japanese is saved by default so that the Japanese placeholder texts count as already
    // correct. Tests about other languages overwrite the record.
    SaveLanguage(LanguageValue::JP);
  }

  // Writes a fresh config, so other settings fall back to their defaults. The function returns
  // void because ASSERT_TRUE leaves by a plain return; a failure ends this function and not the
  // calling test.
  void SaveLanguage(LanguageValue language) {
    SaveConfig config;
    config.configLanguage = language;
    ASSERT_TRUE(SaveConfigRecord(engine.Saves(), config));
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine.Step(kFrame);
  }

  // A true result does not mean that the button was hit: the tap at a hidden dialog's button in
  // AHiddenDialogsButtonsCatchNoTap passes this assertion too. The effect shows after the next
  // frame.
  void Tap(const Button& button) { ASSERT_TRUE(engine.Input().TapObject(button.GetGameObject())); }

  // Counts from the creation of the engine, so tests with several presses compare with a count
  // taken beforehand.
  std::size_t ButtonSounds() const { return audio->StartedClips(kSeOutput).size(); }

  // Has to stay above the engine, which is given this folder during construction and is destroyed
  // first.
  test::TempDir dir;
  platform::Engine engine;
  platform::NullAudioBackend* audio = nullptr;
};

// ---- dialogs ------------------------------------------------------------------

// The OK dialog and the choice dialog side by side, both hidden, built the
// way a scene wires them: panel canvas, Japanese placeholder texts, buttons.
class DialogTest : public UiFixture {
 protected:
  DialogTest() {
    GameObject& okRoot = engine.CreateObject("OkDialog");
    // Kept inactive while the references are filled in, so the controller cannot start with empty
    // ones.
    okRoot.SetActive(false);
    ok = &okRoot.AddComponent<DialogOkController>();
    ok->_dialogCanvas.Set(&AddPanel(okRoot));
    ok->_headerTitleText.Set(&AddText(okRoot, "Title", {0.0f, 300.0f}, kTitleJP));
    ok->_messageText.Set(&AddText(okRoot, "Message", {0.0f, 200.0f}, kMessageJP));
    // Stores the button in the fixture and wires it to the dialog in one step, so tests press the
    // very button that the controller listens to.
    ok->okButton.Set(okButton = &AddButton(okRoot, "Ok", {0.0f, -200.0f}));
    okRoot.SetActive(true);

    GameObject& selectRoot = engine.CreateObject("SelectDialog");
    selectRoot.SetActive(false);
    select = &selectRoot.AddComponent<DialogSelectController>();
    select->_dialogCanvas.Set(&AddPanel(selectRoot));
    select->_headerTitleText.Set(&AddText(selectRoot, "Title", {0.0f, 300.0f}, kTitleJP));
    select->_messageText.Set(&AddText(selectRoot, "Message", {0.0f, 200.0f}, kMessageJP));
    select->okButton.Set(selectOk = &AddButton(selectRoot, "Ok", {-150.0f, -200.0f}));
    select->cancelButton.Set(selectCancel = &AddButton(selectRoot, "Cancel", {-50.0f, -200.0f}));
    select->appReviewButton.Set(selectReview = &AddButton(selectRoot, "Review", {50.0f, -200.0f}));
    select->movieAdsButton.Set(selectAds = &AddButton(selectRoot, "Ads", {150.0f, -200.0f}));
    selectRoot.SetActive(true);
    // Runs the start-up of both controllers, so the tests begin with dialogs that are ready and
    // hidden.
    Frames(1);
  }

  // The panel is the dialog object's canvas, hidden to begin with.
  static Canvas& AddPanel(GameObject& root) {
    auto& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = 10;
    // Switches off the canvas and not the object, so the controller on the same object stays
    // active while its dialog is hidden.
    canvas.SetEnabled(false);
    return canvas;
  }

 public:  // the button table below names the members
  // Both recorders write into the same list as integers, so one table can describe the results of
  // both dialogs. True becomes 1 and false becomes 0.
  DialogOkController::OnCompleteDelegate RecordOk() {
    return [this](bool result) { results.push_back(result ? 1 : 0); };
  }
  DialogSelectController::OnCompleteDelegate RecordSelect() {
    return [this](DialogSelectCallbackItem result) { results.push_back(static_cast<int>(result)); };
  }

  DialogOkController* ok = nullptr;
  Button* okButton = nullptr;
  DialogSelectController* select = nullptr;
  Button* selectOk = nullptr;
  Button* selectCancel = nullptr;
  Button* selectReview = nullptr;
  Button* selectAds = nullptr;
  std::vector<int> results;  // every handler call, in order
};

// Which button of which dialog, what the handler hears and whether the
// dialog is still shown afterwards.
struct ButtonCase {
  const char* name;
  bool selectDialog;
  // The members named here have to be public in DialogTest for the table to reach them.
  Button* DialogTest::*button;
  int result;  // 1 = true for the OK dialog, else a DialogSelectCallbackItem
  bool stillShown;
  const char* logLine;
};

// The video button is the one row that leaves the dialog up. A new button needs a row here to be
// covered by the press test and, for the choice dialog, by the test without a handler.
const ButtonCase kButtonCases[] = {
    {"ok dialog: OK", false, &DialogTest::okButton, 1, false, "ButtonClickForDialogOk"},
    {"select: OK", true, &DialogTest::selectOk, static_cast<int>(DialogSelectCallbackItem::OK), false,
     "ButtonClickForDialogOk"},
    {"select: cancel", true, &DialogTest::selectCancel, static_cast<int>(DialogSelectCallbackItem::CANCEL), false,
     "ButtonClickForDialogCancel"},
    {"select: app review", true, &DialogTest::selectReview,
     static_cast<int>(DialogSelectCallbackItem::APP_REVIEW), false, "ButtonClickForDialogAppReview"},
    {"select: movie ads", true, &DialogTest::selectAds, static_cast<int>(DialogSelectCallbackItem::MOVIE_ADS),
     true, "ButtonClickForDialogMovieAds"},
};

TEST_F(DialogTest, EachButtonPlaysTheClickReportsItsResultAndHidesUnlessItStartsAVideo) {
  // The click lines are looked for at debug level. The level is global, so it is set back at the
  // end for the tests that follow.
  platform::log::SetLevel(spdlog::level::debug);
  for (const ButtonCase& c : kButtonCases) {
    // The same expectations hold for a tap that travels through input and for a direct call of the
    // button's event.
    for (const bool tap : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (tap ? " (tapped)" : " (onClick invoked)"));
      results.clear();
      const std::size_t soundsBefore = ButtonSounds();
      // A new capture for each round, so a line logged by an earlier button cannot satisfy the
      // check below.
      test::LogCapture log;
      if (c.selectDialog) {
        select->ShowDialog("Title", "Question", RecordSelect());
      } else {
        ok->ShowDialog("Title", "Notice", RecordOk());
      }
      Button& button = *(this->*c.button);
      if (tap) {
        Tap(button);
        Frames(1);
      } else {
        button.onClick.Invoke();
      }
      // Requires exactly one call, so a button linked twice would fail here.
      EXPECT_THAT(results, ElementsAre(c.result));
      EXPECT_EQ(ButtonSounds(), soundsBefore + 1);
      EXPECT_EQ(audio->StartedClips(kSeOutput).back(), "button_switch12");
      const bool shown = c.selectDialog ? select->IsShown() : ok->IsShown();
      EXPECT_EQ(shown, c.stillShown);
      EXPECT_TRUE(log.Contains(c.logLine));
      // The video case leaves its dialog open, and hiding both gives the next round the same
      // starting point.
      ok->HideDialog();
      select->HideDialog();
    }
  }
  platform::log::SetLevel(spdlog::level::info);
}

TEST_F(DialogTest, TheDialogIsHiddenWhenTheHandlerRuns) {
  // Starts empty so that a handler that never runs is told apart from one that saw a hidden
  // dialog; an empty optional does not equal false.
  std::optional<bool> shownInHandler;
  ok->ShowDialog("Title", "Notice", [&](bool) { shownInHandler = ok->IsShown(); });
  Tap(*okButton);
  Frames(1);
  EXPECT_EQ(shownInHandler, false);

  std::vector<std::pair<DialogSelectCallbackItem, bool>> seen;
  select->ShowDialog("Title", "Question", [&](DialogSelectCallbackItem r) { seen.emplace_back(r, select->IsShown()); });
  selectAds->onClick.Invoke();
  selectCancel->onClick.Invoke();
  // The order matters for callers: cancel hides first and then reports, so a handler is free to
  // show something new. The video button reports while its dialog is still up.
  EXPECT_THAT(seen, ElementsAre(std::pair{DialogSelectCallbackItem::MOVIE_ADS, true},
                                std::pair{DialogSelectCallbackItem::CANCEL, false}));
}

TEST_F(DialogTest, ShowDialogFillsTheTextsAndShowsThePanel) {
  EXPECT_FALSE(ok->IsShown());
  ok->ShowDialog("Out of coins", "Watch a video?", nullptr);
  EXPECT_TRUE(ok->IsShown());
  EXPECT_TRUE(ok->_dialogCanvas->IsShown());
  EXPECT_EQ(ok->_headerTitleText->text, "Out of coins");
  EXPECT_EQ(ok->_messageText->text, "Watch a video?");

  // Showing again refills; hiding twice is harmless and calls nobody.
  ok->ShowDialog("Second", "Again", RecordOk());
  EXPECT_TRUE(ok->IsShown());
  EXPECT_EQ(ok->_headerTitleText->text, "Second");
  EXPECT_EQ(ok->_messageText->text, "Again");
  ok->HideDialog();
  ok->HideDialog();
  EXPECT_FALSE(ok->IsShown());
  // Hiding from code is not an answer by the player, so the recorded handler must not hear of it.
  EXPECT_THAT(results, IsEmpty());

  select->ShowDialog("Restart?", "Your progress will be lost.", RecordSelect());
  EXPECT_TRUE(select->IsShown());
  EXPECT_EQ(select->_headerTitleText->text, "Restart?");
  EXPECT_EQ(select->_messageText->text, "Your progress will be lost.");
  select->HideDialog();
  EXPECT_FALSE(select->IsShown());
  EXPECT_THAT(results, IsEmpty());
}

TEST_F(DialogTest, WithoutAHandlerTheButtonsOnlyHide) {
  ok->ShowDialog("Title", "Notice", nullptr);
  Tap(*okButton);
  Frames(1);
  EXPECT_FALSE(ok->IsShown());
  // The click sound belongs to the press itself and is played even when nobody listens for the
  // result.
  EXPECT_EQ(ButtonSounds(), 1u);

  for (const ButtonCase& c : kButtonCases) {
    if (!c.selectDialog) continue;
    SCOPED_TRACE(c.name);
    select->ShowDialog("Title", "Question", nullptr);
    (this->*c.button)->onClick.Invoke();
    // The video button leaves the dialog up even with no handler, so a caller that passes none has
    // to hide it in some other way.
    EXPECT_EQ(select->IsShown(), c.stillShown);
    select->HideDialog();
  }
}

TEST_F(DialogTest, OnlyTheLatestCallerHearsThePress) {
  std::vector<std::string> heard;
  ok->ShowDialog("First", "First", [&](bool) { heard.push_back("first"); });
  // Showing again replaces the stored handler instead of adding to it, so the first caller gets no
  // call.
  ok->ShowDialog("Second", "Second", [&](bool) { heard.push_back("second"); });
  Tap(*okButton);
  Frames(1);
  EXPECT_THAT(heard, ElementsAre("second"));

  heard.clear();
  select->ShowDialog("First", "First", [&](DialogSelectCallbackItem) { heard.push_back("first"); });
  // Passing no handler also replaces the old one; the press below must not fall back to the first
  // caller.
  select->ShowDialog("Second", "Second", nullptr);
  Tap(*selectOk);
  Frames(1);
  EXPECT_THAT(heard, IsEmpty());
}

// The handler is kept after the dialog hides, until another ShowDialog replaces it. Taps cannot
// reach it then because the panel is hidden, but a direct call of onClick still does.
TEST_F(DialogTest, TheHandlerStaysStoredAfterItIsCalled) {
  ok->ShowDialog("Title", "Notice", RecordOk());
  okButton->onClick.Invoke();
  okButton->onClick.Invoke();  // a call from code reaches the kept handler again
  EXPECT_THAT(results, ElementsAre(1, 1));

  // The video button may be pressed again while the dialog stays up; the
  // cancel that follows still reaches the same handler and hides.
  results.clear();
  select->ShowDialog("Free coin", "Watch a video?", RecordSelect());
  Tap(*selectAds);
  Frames(1);
  Tap(*selectAds);
  Frames(1);
  EXPECT_TRUE(select->IsShown());
  Tap(*selectCancel);
  Frames(1);
  EXPECT_FALSE(select->IsShown());
  // Two video presses, each recorded as 2, followed by the cancel, recorded as 0.
  EXPECT_THAT(results, ElementsAre(2, 2, 0));
}

TEST_F(DialogTest, ASecondTapOnAButtonThatHidTheDialogReachesNothing) {
  struct Case {
    const char* name;
    bool sameFrame;
  };
  for (const Case c : {Case{"taps in one frame", true}, Case{"taps in two frames", false}}) {
    SCOPED_TRACE(c.name);
    results.clear();
    const std::size_t soundsBefore = ButtonSounds();
    ok->ShowDialog("Title", "Notice", RecordOk());
    Tap(*okButton);
    // Skipping this frame leaves both taps waiting for the same step, so the first one must hide
    // the dialog before the second is handled.
    if (!c.sameFrame) Frames(1);
    Tap(*okButton);
    Frames(1);
    EXPECT_THAT(results, ElementsAre(1));
    // The second tap must not even play the click, which shows that it never got to the button.
    EXPECT_EQ(ButtonSounds(), soundsBefore + 1);

    results.clear();
    select->ShowDialog("Title", "Question", RecordSelect());
    Tap(*selectOk);
    if (!c.sameFrame) Frames(1);
    // Here the second tap goes to a different button, so a guard on the pressed button alone would
    // not be enough.
    Tap(*selectCancel);
    Frames(1);
    EXPECT_THAT(results, ElementsAre(static_cast<int>(DialogSelectCallbackItem::OK)));
  }
}

TEST_F(DialogTest, AHiddenDialogsButtonsCatchNoTap) {
  ok->ShowDialog("Title", "Notice", RecordOk());
  ok->HideDialog();
  select->ShowDialog("Title", "Question", RecordSelect());
  select->HideDialog();
  for (Button* button : {okButton, selectOk, selectCancel, selectReview, selectAds}) {
    // Each button gets a frame of its own, so one tap cannot mask the effect of another.
    Tap(*button);
    Frames(1);
  }
  EXPECT_THAT(results, IsEmpty());
  EXPECT_EQ(ButtonSounds(), 0u);
}

TEST_F(DialogTest, AHandlerMayShowTheSameDialogAgain) {
  // A notice that leads to a second notice on the same panel.
  std::vector<std::string> heard;
  // The first handler is replaced while it runs and goes on afterwards.
  ok->ShowDialog("Step 1", "First notice", [&, tag = std::string("first")](bool) {
    // The tag is captured by value and lives inside the handler object itself. Showing the dialog
    // below replaces the stored handler, so the controller has to keep the running one alive until
    // it returns.
    heard.push_back(tag);
    ok->ShowDialog("Step 2", "Second notice", [&](bool) { heard.push_back("second"); });
    // Reads the captured tag after the replacement, which would touch destroyed memory if the
    // controller had called its stored handler in place.
    heard.push_back(tag + " done");
  });
  Tap(*okButton);
  Frames(1);
  // The dialog was hidden before the handler ran, so the handler's own ShowDialog has the last
  // word and the panel is up.
  EXPECT_TRUE(ok->IsShown());
  EXPECT_EQ(ok->_headerTitleText->text, "Step 2");
  Tap(*okButton);
  Frames(1);
  EXPECT_FALSE(ok->IsShown());
  EXPECT_THAT(heard, ElementsAre("first", "first done", "second"));

  // A choice that asks a follow-up question on the same panel.
  heard.clear();
  select->ShowDialog("Question 1", "Sure?", [&, tag = std::string("q1")](DialogSelectCallbackItem) {
    select->ShowDialog("Question 2", "Really?", [&](DialogSelectCallbackItem) { heard.push_back("q2"); });
    heard.push_back(tag);
  });
  Tap(*selectCancel);
  Frames(1);
  EXPECT_TRUE(select->IsShown());
  EXPECT_EQ(select->_messageText->text, "Really?");
  Tap(*selectOk);
  Frames(1);
  EXPECT_THAT(heard, ElementsAre("q1", "q2"));

  // The video handler hides the dialog once the video has started.
  select->ShowDialog("Free coin", "Watch a video?", [&](DialogSelectCallbackItem r) {
    // The controller does not hide the dialog for this button, so the handler does it, while its
    // own call is still running.
    if (r == DialogSelectCallbackItem::MOVIE_ADS) select->HideDialog();
  });
  Tap(*selectAds);
  Frames(1);
  EXPECT_FALSE(select->IsShown());
}

TEST_F(DialogTest, ButtonsStopReachingADisabledController) {
  ok->ShowDialog("Title", "Notice", RecordOk());
  ok->SetEnabled(false);
  // Invoked directly because the dialog is still shown and the question is whether the controller
  // still listens, not whether a tap arrives.
  okButton->onClick.Invoke();
  EXPECT_THAT(results, IsEmpty());
  ok->SetEnabled(true);
  okButton->onClick.Invoke();
  EXPECT_THAT(results, ElementsAre(1));  // linked once again, not twice
}

TEST_F(DialogTest, WorksWithoutASoundManager) {
  engine.Find("Sound")->Destroy();
  Frames(1);
  // Confirms that the manager is really gone; otherwise the press below would prove nothing about
  // the missing sound.
  ASSERT_EQ(SoundManager::Instance, nullptr);
  select->ShowDialog("Title", "Question", RecordSelect());
  Tap(*selectReview);
  Frames(1);
  EXPECT_THAT(results, ElementsAre(static_cast<int>(DialogSelectCallbackItem::APP_REVIEW)));
  EXPECT_FALSE(select->IsShown());
}

// ---- the language of the placeholders ----

class DialogLanguageTest : public UiFixture {
 protected:
  // Works for both controllers because they share the names of the canvas and text members. No
  // frame is run here, so the caller decides what happens before start-up.
  template <class Dialog>
  Dialog& BuildDialog(const std::string& name) {
    GameObject& root = engine.CreateObject(name);
    // As in DialogTest, the object stays inactive until its references are complete.
    root.SetActive(false);
    auto& dialog = root.AddComponent<Dialog>();
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetEnabled(false);
    dialog._dialogCanvas.Set(&canvas);
    dialog._headerTitleText.Set(&AddText(root, "Title", {0.0f, 300.0f}, kTitleJP));
    dialog._messageText.Set(&AddText(root, "Message", {0.0f, 200.0f}, kMessageJP));
    root.SetActive(true);
    return dialog;
  }
};

TEST_F(DialogLanguageTest, EnglishPlaceholdersUnlessTheSettingsSayJapanese) {
  enum class Settings { Japanese, English, Missing, Damaged };
  struct Case {
    const char* name;
    Settings settings;
    bool english;
  };
  const Case cases[] = {
      {"Japanese settings", Settings::Japanese, false},
      {"English settings", Settings::English, true},
      {"no settings record", Settings::Missing, true},
      {"unreadable settings record", Settings::Damaged, true},
  };
  // The placeholder language is settled at start-up, so each case needs newly built dialogs. The
  // number keeps their object names apart.
  int built = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.settings) {
      case Settings::Japanese: SaveLanguage(LanguageValue::JP); break;
      case Settings::English: SaveLanguage(LanguageValue::EN); break;
      case Settings::Missing: engine.Saves().DeleteFile("f_config.es3"); break;
      case Settings::Damaged: {
        // The temporary stream closes at the end of this statement, so the broken text is on disk
        // before the settings are read.
        std::ofstream(engine.Saves().Folder() / "f_config.es3") << "{ not a save file";
        break;
      }
    }
    // Checks the setup itself: the two prepared languages must load and the other two cases must
    // not, or the dialogs would be tested against the wrong condition.
    ASSERT_EQ(LoadConfig(engine.Saves()).has_value(), c.settings == Settings::Japanese || c.settings == Settings::English);

    auto& ok = BuildDialog<DialogOkController>("Ok" + std::to_string(built));
    auto& select = BuildDialog<DialogSelectController>("Select" + std::to_string(built));
    ++built;
    Frames(1);
    // For Japanese the expected text is the very placeholder that BuildDialog put in, so the check
    // is that start-up leaves it alone.
    const std::string title = c.english ? "Header Title" : kTitleJP;
    const std::string message = c.english ? "Message" : kMessageJP;
    EXPECT_EQ(ok._headerTitleText->text, title);
    EXPECT_EQ(ok._messageText->text, message);
    EXPECT_EQ(select._headerTitleText->text, title);
    EXPECT_EQ(select._messageText->text, message);
    EXPECT_FALSE(ok.IsShown());
    EXPECT_FALSE(select.IsShown());
  }
}

TEST_F(DialogLanguageTest, AShowBeforeStartUpKeepsTheCallersTexts) {
  // English is needed here because it is the setting that makes start-up replace the placeholders.
  // With Japanese the texts would survive anyway and the test would show nothing.
  SaveLanguage(LanguageValue::EN);
  auto& ok = BuildDialog<DialogOkController>("Ok");
  auto& select = BuildDialog<DialogSelectController>("Select");
  ok.ShowDialog("Network error", "Please try again.", nullptr);
  select.ShowDialog("Review", "Do you enjoy the game?", nullptr);
  // Start-up runs in this frame, after the texts were filled in, and has to notice that a caller
  // has already used the dialog.
  Frames(1);
  EXPECT_EQ(ok._headerTitleText->text, "Network error");
  EXPECT_EQ(ok._messageText->text, "Please try again.");
  EXPECT_EQ(select._headerTitleText->text, "Review");
  EXPECT_EQ(select._messageText->text, "Do you enjoy the game?");
}

// ---- popups -------------------------------------------------------------------

constexpr float kClipLength = 0.2f;  // both the opening and the closing

// A popup object with its panel canvas, an animator with the states
// "Hidden" (default) and "Shown" switched by "IsOpen", and three buttons.
class PopupControllerTest : public UiFixture {
 protected:
  PopupControllerTest() {
    root = &engine.CreateObject("Popup");
    // Stays inactive until Start(), which lets a test change the animator states or the popup's
    // settings before start-up.
    root->SetActive(false);
    popup = &root->AddComponent<PopupController>();
    animator = &root->AddComponent<platform::Animator>();
    animator->defaultState = "Hidden";
    animator->parameters = {{"IsOpen", false}};
    // The two states lead to each other: "Hidden" is left when "IsOpen" is true and "Shown" when
    // it is false. Opening and closing therefore need just the one parameter.
    animator->states = {
        State("Hidden", "Shown", true),
        State("Shown", "Hidden", false),
    };
    // The panel is a child object, so a test can deactivate it without touching the popup
    // controller on the root.
    GameObject& panelObject = root->AddChild("Panel");
    panel = &panelObject.AddComponent<Canvas>();
    panel->SetEnabled(false);
    popup->_canvas.Set(panel);
    popup->okButton.Set(ok = &AddButton(panelObject, "Ok", {-100.0f, -200.0f}));
    popup->cancelButton.Set(cancel = &AddButton(panelObject, "Cancel", {0.0f, -200.0f}));
    popup->closeButton.Set(close = &AddButton(panelObject, "Close", {100.0f, -200.0f}));
  }

  // `openToLeave` is the value that "IsOpen" must have for the state to move on to `next`.
  static platform::AnimatorState State(const std::string& name, const std::string& next, bool openToLeave) {
    platform::AnimatorState state;
    state.name = name;
    // Gives the state a duration even though it moves nothing; the popup waits for this time to
    // pass.
    state.clip.length = kClipLength;
    state.transitions = {{next, {{"IsOpen", openToLeave}}, false, 1.0f}};
    return state;
  }

  // Wires the animator (or not), activates the object and runs start-up.
  void Start(bool useAnimation, bool withAnimator = true) {
    // Set before activation because start-up reads it to decide whether the animator is enabled.
    popup->UseAnimation = useAnimation;
    if (withAnimator) popup->_animator.Set(animator);
    root->SetActive(true);
    Frames(1);
  }

  // Frames until the transition ends (at most `limit`); the frames it took.
  int FramesUntilSettled(int limit = 100) {
    // The limit keeps a transition that never ends from hanging the test. Reaching it is not
    // reported as a failure, so callers check the state of the popup afterwards.
    int frames = 0;
    while (popup->IsTransition() && frames < limit) {
      Frames(1);
      ++frames;
    }
    return frames;
  }

  GameObject* root = nullptr;
  PopupController* popup = nullptr;
  platform::Animator* animator = nullptr;
  Canvas* panel = nullptr;
  Button* ok = nullptr;
  Button* cancel = nullptr;
  Button* close = nullptr;
};

// Runs the four combinations of setting and earlier animator state, so start-up must be seen both
// switching the animator on and switching it off, and not merely leaving it alone.
TEST_F(PopupControllerTest, StartUpEnablesTheAnimatorExactlyWhenItAnimates) {
  for (const bool useAnimation : {true, false}) {
    for (const bool animatorWasEnabled : {true, false}) {
      SCOPED_TRACE(testing::Message() << "UseAnimation " << useAnimation << ", animator enabled "
                                      << animatorWasEnabled);
      PopupController& other = engine.CreateObject("Other").AddComponent<PopupController>();
      auto& otherAnimator = other.GetGameObject().AddComponent<platform::Animator>();
      otherAnimator.SetEnabled(animatorWasEnabled);
      // Wired after the component was added to an active object, which still works because
      // start-up waits for the next frame.
      other.UseAnimation = useAnimation;
      other._animator.Set(&otherAnimator);
      Frames(1);
      EXPECT_EQ(otherAnimator.IsEnabled(), useAnimation);
      other.GetGameObject().Destroy();
      Frames(1);
    }
  }
}

TEST_F(PopupControllerTest, WithoutAnimationOpenAndCloseAreImmediate) {
  Start(false);
  EXPECT_FALSE(animator->IsEnabled());
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_FALSE(popup->IsActive());

  popup->Open();
  EXPECT_TRUE(panel->IsEnabled());
  EXPECT_TRUE(popup->IsOpen());
  EXPECT_TRUE(popup->IsActive());
  // There is nothing to wait for without animation, so a Close directly after Open would be
  // accepted.
  EXPECT_FALSE(popup->IsTransition());
  popup->Open();  // already open
  EXPECT_TRUE(popup->IsOpen());

  popup->Close();
  EXPECT_FALSE(panel->IsEnabled());
  EXPECT_FALSE(popup->IsOpen());
  popup->Close();  // already closed
  EXPECT_FALSE(panel->IsEnabled());
  // The animator was wired in Start(), so this shows that the popup leaves its parameter alone
  // when it does not animate.
  EXPECT_FALSE(animator->GetBool("IsOpen"));
}

TEST_F(PopupControllerTest, IsOpenNeedsTheActivePanelAndIsActiveOnlyItsSwitch) {
  Start(false);
  popup->Open();
  // Deactivates the panel's object while its canvas component stays enabled, which separates the
  // two questions: IsActive looks at the switch and IsOpen also at the object.
  panel->GetGameObject().SetActive(false);
  EXPECT_TRUE(popup->IsActive());
  EXPECT_FALSE(popup->IsOpen());
  popup->Close();  // not open: ignored
  // The ignored Close must not have touched the canvas, which is why reactivating the object makes
  // the popup open again.
  EXPECT_TRUE(panel->IsEnabled());
  panel->GetGameObject().SetActive(true);
  EXPECT_TRUE(popup->IsOpen());
}

TEST_F(PopupControllerTest, EachButtonClosesThePopup) {
  for (const bool animated : {false, true}) {
    if (animated) {
      // Start-up has already run in the first pass and switched the animator off, so the second
      // pass turns animation on by hand.
      popup->UseAnimation = true;
      popup->_animator.Set(animator);
      animator->SetEnabled(true);
    } else {
      Start(false);
    }
    for (Button* button : {ok, cancel, close}) {
      SCOPED_TRACE(testing::Message() << button->GetGameObject().Name() << (animated ? ", animated" : ""));
      popup->Open();
      // Returns at once when the popup does not animate, so both passes can share the loop.
      FramesUntilSettled();
      ASSERT_TRUE(popup->IsOpen());
      Tap(*button);
      Frames(1);
      FramesUntilSettled();
      EXPECT_FALSE(popup->IsOpen());
      EXPECT_FALSE(panel->IsEnabled());
    }
  }
}

TEST_F(PopupControllerTest, AnimatedOpenWaitsForShownToPlayThroughBeforeAcceptingClose) {
  Start(true);
  EXPECT_TRUE(animator->IsEnabled());

  popup->Open();
  // The panel has to be visible from the first frame, or the opening animation would play unseen.
  EXPECT_TRUE(panel->IsEnabled());
  EXPECT_TRUE(popup->IsTransition());
  EXPECT_TRUE(animator->GetBool("IsOpen"));

  // Close right after Open is ignored, and so is another Open.
  popup->Close();
  popup->Open();
  EXPECT_TRUE(animator->GetBool("IsOpen"));
  // 0.1 seconds of the 0.2 second clip, so the Close that follows falls in the middle of the
  // opening.
  Frames(2);
  popup->Close();
  EXPECT_TRUE(animator->GetBool("IsOpen"));
  EXPECT_TRUE(panel->IsEnabled());

  const int frames = FramesUntilSettled();
  EXPECT_FALSE(popup->IsTransition());
  EXPECT_EQ(animator->CurrentStateName(), "Shown");
  EXPECT_GE(animator->NormalizedTime(), 1.0f);
  // The two frames run above count towards the opening as well. The small allowance covers
  // rounding in the float product.
  EXPECT_GE((frames + 2) * kFrame, kClipLength - 1e-4f);
  EXPECT_TRUE(popup->IsOpen());

  // Now Close is accepted: the panel stays up until "Hidden" has played
  // through, and Open is ignored meanwhile.
  popup->Close();
  EXPECT_TRUE(popup->IsTransition());
  EXPECT_FALSE(animator->GetBool("IsOpen"));
  Frames(1);
  EXPECT_EQ(animator->CurrentStateName(), "Hidden");
  // The opposite order from opening: the canvas is switched off last, so the closing animation can
  // be seen.
  EXPECT_TRUE(panel->IsEnabled());
  popup->Open();
  // An Open accepted at this point would set the parameter to true and turn the animation round
  // halfway.
  EXPECT_FALSE(animator->GetBool("IsOpen"));
  FramesUntilSettled();
  EXPECT_FALSE(popup->IsTransition());
  EXPECT_FALSE(panel->IsEnabled());
  EXPECT_GE(animator->NormalizedTime(), 1.0f);

  // And it opens again.
  popup->Open();
  EXPECT_TRUE(popup->IsTransition());
  FramesUntilSettled();
  EXPECT_TRUE(popup->IsOpen());
}

TEST_F(PopupControllerTest, SetToAnimateWithoutAnAnimatorItNeverOpensNorCloses) {
  // Leaves the animator reference of the popup empty while asking for animation.
  Start(true, /*withAnimator=*/false);
  popup->Open();
  EXPECT_FALSE(panel->IsEnabled());
  // Open does nothing in this setup, so the canvas is switched on directly to give Close something
  // it could hide.
  panel->SetEnabled(true);  // shown some other way
  popup->Close();
  Frames(3);
  EXPECT_TRUE(panel->IsEnabled());
  EXPECT_FALSE(popup->IsTransition());
}

TEST_F(PopupControllerTest, AStateThatIsNeverReachedKeepsThePopupInTransition) {
  // Must come before Start(). The parameter still changes on Open, but the animator has no way to
  // reach the state that the popup waits for.
  animator->states[0].transitions.clear();  // "Hidden" never leads to "Shown"
  Start(true);
  popup->Open();
  // Two seconds, ten times the clip length, so the popup is not just slow to finish: it has no
  // time limit of its own.
  Frames(40);
  EXPECT_TRUE(popup->IsTransition());
  popup->Close();
  EXPECT_TRUE(panel->IsEnabled());
  EXPECT_TRUE(animator->GetBool("IsOpen"));
}

TEST_F(PopupControllerTest, DeactivatingThePopupEndsItsTransition) {
  Start(true);
  popup->Open();
  ASSERT_TRUE(popup->IsTransition());
  // Switching the object off and on again with no frame between them is enough to end the wait,
  // and the popup must not stay locked afterwards.
  root->SetActive(false);
  root->SetActive(true);
  EXPECT_FALSE(popup->IsTransition());
  FramesUntilSettled();
  // The canvas was left enabled by the interrupted opening, so the popup counts as open and
  // accepts Close, which starts a new transition.
  popup->Close();
  EXPECT_TRUE(popup->IsTransition());
  FramesUntilSettled();
  EXPECT_FALSE(panel->IsEnabled());
}

// ---- scene files ----------------------------------------------------------------

using DialogSceneTest = UiFixture;

TEST_F(DialogSceneTest, DialogsAndPopupsLoadFromASceneFile) {
  // The type names in the scene text can be resolved only after this registration.
  RegisterUiComponents(engine.Registry());
  // References are written as object paths from the top of the scene, and the controller names
  // children that come later in the text. Several references are null on purpose, to show that
  // buttons and texts are optional.
  const std::string scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Dialog", "components": [
       {"type": "Canvas", "enabled": false, "sortingOrder": 5},
       {"type": "DialogSelectController", "_dialogCanvas": "Dialog", "_headerTitleText": "Dialog/Title",
        "_messageText": "Dialog/Message", "okButton": "Dialog/Ok", "cancelButton": "Dialog/Cancel",
        "appReviewButton": null, "movieAdsButton": null}],
     "children": [
       {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "タイトル"}]},
       {"name": "Message", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "本文"}]},
       {"name": "Ok", "components": [{"type": "RectTransform", "anchoredPosition": [-100, -200]},
                                    {"type": "Image"}, {"type": "Button"}]},
       {"name": "Cancel", "components": [{"type": "RectTransform", "anchoredPosition": [100, -200]},
                                        {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Notice", "components": [
       {"type": "Canvas", "enabled": false},
       {"type": "DialogOkController", "_dialogCanvas": "Notice", "_headerTitleText": null, "_messageText": null,
        "okButton": null}]},
    {"name": "Popup", "components": [
       {"type": "PopupController", "UseAnimation": false, "_animator": null, "_canvas": "Popup/Panel", "_layer": 0,
        "okButton": null, "cancelButton": null, "closeButton": "Popup/Panel/Close"}],
     "children": [{"name": "Panel", "components": [{"type": "Canvas", "enabled": false}],
       "children": [{"name": "Close", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                                    {"type": "Button"}]}]}]}]})";
  ASSERT_TRUE(engine.LoadSceneFromText("DialogScene", scene, "DialogScene.scene.json"))
      << ::testing::PrintToString(engine.LastSceneErrors());
  Frames(1);

  auto* select = engine.Find("Dialog")->GetComponent<DialogSelectController>();
  ASSERT_NE(select, nullptr);
  std::vector<DialogSelectCallbackItem> results;
  select->ShowDialog("Review", "Rate the game?", [&](DialogSelectCallbackItem r) { results.push_back(r); });
  ASSERT_TRUE(engine.Input().TapObject(*engine.Find("Dialog/Cancel")));
  Frames(1);
  EXPECT_THAT(results, ElementsAre(DialogSelectCallbackItem::CANCEL));
  EXPECT_FALSE(select->IsShown());

  // A dialog without texts still shows and hides.
  auto* notice = engine.Find("Notice")->GetComponent<DialogOkController>();
  ASSERT_NE(notice, nullptr);
  notice->ShowDialog("Title", "Message", nullptr);
  EXPECT_TRUE(notice->IsShown());
  // The notice has no button in the scene, so the click method is called directly.
  notice->ButtonClickForDialogOk();
  EXPECT_FALSE(notice->IsShown());

  auto* popup = engine.Find("Popup")->GetComponent<PopupController>();
  ASSERT_NE(popup, nullptr);
  popup->Open();
  EXPECT_TRUE(popup->IsOpen());
  // The button sits under the panel's canvas, so it can be tapped because Open has just enabled
  // that canvas.
  ASSERT_TRUE(engine.Input().TapObject(*engine.Find("Popup/Panel/Close")));
  Frames(1);
  EXPECT_FALSE(popup->IsOpen());
}

}  // namespace
}  // namespace kestrova
