// The menu in a stage: opening and closing it through the stage's menu
// button, the sound switches and volume sliders (saved at once, applied to
// the sound manager, shown by their pictures), the language switch back to
// the stage title, the ways out and the marks. Every press goes through the
// engine's pointer queue.
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/save_store.h"
#include "stage/clear_stage.h"
#include "stage/stage_button.h"
#include "toolkit/mot_utility.h"
#include "ui/menu_controller.h"

namespace kestrova::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Takes the place of the stage title. A test sets active to tell the menu whether the title is
// already up, which decides if the title button leaves the stage or just closes the menu.
class StageTitleStub : public platform::Component, public StageTitleHook {
  KESTROVA_COMPONENT_NO_FIELDS("StageTitleStub")
 public:
  bool active = false;
  int shown = 0;
  void ShowStageTitle() override { ++shown; }
  void HideStageTitle() override {}
  bool IsStageTitleActive() const override { return active; }
};

// Keeps the argument of each call instead of a plain count, so one comparison checks both how
// often the tutorial was opened and that it was told it came from the menu.
class TutorialStub : public platform::Component, public TutorialHook {
  KESTROVA_COMPONENT_NO_FIELDS("TutorialStub")
 public:
  std::vector<bool> shown;  // bootFromMenu of each call
  void ShowTutorial(bool bootFromMenu) override { shown.push_back(bootFromMenu); }
  void SetCompleteHandler(std::function<void()>) override {}
};

// rewardWaiting is the answer the menu gets when it asks about unclaimed rewards; the mission
// marks are expected to follow it. Set it before the menu opens, since the marks are worked out on
// opening.
class MissionMenuStub : public platform::Component, public MissionMenuHook {
  KESTROVA_COMPONENT_NO_FIELDS("MissionMenuStub")
 public:
  bool rewardWaiting = false;
  int shown = 0;
  void ShowMission() override { ++shown; }
  bool CheckReceiveItemExistInMissionItems() const override { return rewardWaiting; }
};

// The default volume 5 is the middle of the 0 to 10 sliders, so a drag can change it in either
// direction. Fields not set here keep the defaults of SaveConfig.
SaveConfig MakeConfig(bool bgm, bool se, float bgmVolume = 5.0f, float seVolume = 5.0f,
                    LanguageValue language = LanguageValue::EN) {
  SaveConfig config;
  config.configBgm = bgm;
  config.configSe = se;
  config.configBgmVolume = bgmVolume;
  config.configSeVolume = seVolume;
  config.configLanguage = language;
  return config;
}

// A stage (ClearStage) with its menu button and a menu panel laid out as a
// scene would: buttons and sliders are rectangles with a picture, bound to
// the controller by MenuButton. Sliders are 400 px wide, 0 to 10 in whole
// steps, starting at their left edge x = 40.
class MenuStage {
 public:
  static constexpr float kSliderLeft = 40.0f;
  static constexpr float kSliderWidth = 400.0f;

  // Builds and wires the objects but does not start the stage. A test can still change saves,
  // stubs or the clock, or add components, before it calls Begin or BeginAndOpen.
  explicit MenuStage(SaveConfig config = MakeConfig(true, true)) {
    platform::Engine& engine = _stage.Engine();
    // Written before the menu objects are created, so the settings are already stored when
    // start-up reads them.
    EXPECT_TRUE(SaveConfigRecord(engine.Saves(), config));

    platform::GameObject& hud = engine.CreateObject("Hud");
    hud.AddComponent<platform::Canvas>().sortingOrder = 1;
    _menuButton = &Rect(hud.AddChild("MenuButton"), {400, 740}, {60, 60});
    _menuButton->AddComponent<platform::Image>();
    _menuButton->AddComponent<StageButton>().action = "Menu";

    platform::GameObject& panel = engine.CreateObject("Menu");
    _canvas = &panel.AddComponent<platform::Canvas>();
    // Above the order 1 of the Hud canvas, so the open menu takes the touches that would otherwise
    // reach the stage's menu button.
    _canvas->sortingOrder = 20;
    _canvas->SetEnabled(false);
    // Must come before the Button and Slider calls below: both bind their MenuButton to _menu,
    // which is null until here.
    _menu = &panel.AddComponent<MenuController>();
    MenuController& m = *_menu;
    m._menuCanvas.Set(_canvas);
    // A backdrop over the whole screen: nothing under the open menu is touched.
    platform::GameObject& backdrop = panel.AddChild("Backdrop");
    platform::RectTransform& full = backdrop.AddComponent<platform::RectTransform>();
    full.SetAnchors({0, 0}, {1, 1});
    full.SetSizeDelta({0, 0});
    backdrop.AddComponent<platform::Image>();
    platform::GameObject& scroller = panel.AddChild("Scroller");
    platform::RectTransform& scrollRect = scroller.AddComponent<platform::RectTransform>();
    scrollRect.SetAnchors({0, 0}, {1, 1});
    scrollRect.SetSizeDelta({0, 0});
    // Start-up is expected to clear the -90 and keep the -12. With both set, the test can tell a
    // move of the top edge from a reset of the whole offset.
    scrollRect.SetOffsetMax({-12, -90});  // inset from the top and the right
    m._scrollerRectTransform.Set(&scrollRect);

    // Button has already put an Image on the object and Switch reuses it, so the picture that
    // changes is the one being pressed. The fills further down are new children and get an Image
    // of their own.
    m._bgmSwitchImage.Set(&Switch(Button(scroller, "Bgm", {240, 600}, "Bgm")));
    m._seSwitchImage.Set(&Switch(Button(scroller, "Se", {240, 440}, "Se")));
    m._selectLanguageSwitchImage.Set(&Switch(Button(scroller, "Language", {240, 300}, "SelectLanguage")));
    // The heights keep the controls apart: this slider covers y 525 to 555, below the music button
    // (575 to 625) and above the effects button (415 to 465). Keep such gaps when adding a
    // control, or a press may land on its neighbour.
    _bgmSlider = &Slider(scroller, "BgmSlider", 540, "BgmSliderDown");
    _seSlider = &Slider(scroller, "SeSlider", 380, "SeSliderDown");
    m._bgmSlider.Set(_bgmSlider);
    m._seSlider.Set(_seSlider);
    m._bgmFillSwitchImage.Set(&Switch(_bgmSlider->GetGameObject().AddChild("Fill")));
    m._seFillSwitchImage.Set(&Switch(_seSlider->GetGameObject().AddChild("Fill")));
    // The first entry fixes the tuple type for the list; the braces after it are converted to that
    // type.
    for (const auto& [name, y, action] : {std::tuple{"Mission", 220.0f, "Mission"}, {"Tutorial", 160.0f, "Tutorial"},
                                          {"StageTitle", 100.0f, "StageTitle"}, {"Home", 40.0f, "Home"}}) {
      Button(scroller, name, {120, y}, action);
    }
    Button(panel, "Close", {60, 760}, "Close");
    m._officialText.Set(&scroller.AddChild("Official").AddComponent<platform::Text>());
    // Starts in Japanese so that the English text expected after start-up can only come from the
    // menu having replaced it.
    m._officialText.Get()->text = "公式SNS";
    m._myCoinText.Set(&scroller.AddChild("Coins").AddComponent<platform::Text>());
    m._missionUnreadIconImage1.Set(&Mark(scroller, "MissionMark1"));
    m._missionUnreadIconImage2.Set(&Mark(scroller, "MissionMark2"));
    m._getFreeCoinUnreadIconImage1.Set(&Mark(scroller, "FreeCoinMark1"));
    m._getFreeCoinUnreadIconImage2.Set(&Mark(scroller, "FreeCoinMark2"));

    _title = &engine.CreateObject("Title").AddComponent<StageTitleStub>();
    _tutorial = &engine.CreateObject("Tutorial").AddComponent<TutorialStub>();
    _missions = &engine.CreateObject("MissionList").AddComponent<MissionMenuStub>();
    // The references take the game object, not the stub component on it. The tutorial and mission
    // test shows that presses reach the stubs this way.
    m._tutorialController.Set(&_tutorial->GetGameObject());
    m._missionController.Set(&_missions->GetGameObject());
    // The manager is given the menu and the title before the stage begins, because the press on
    // the stage button reaches the menu through the stage.
    _stage.Manager()._menuController.Set(&panel);
    _stage.Manager()._stageTitleController.Set(&_title->GetGameObject());
  }

  ClearStage& Stage() { return _stage; }
  platform::Engine& Engine() { return _stage.Engine(); }
  MenuController& Menu() { return *_menu; }
  platform::Slider& BgmSlider() { return *_bgmSlider; }
  platform::Slider& SeSlider() { return *_seSlider; }
  StageTitleStub& Title() { return *_title; }
  TutorialStub& Tutorial() { return *_tutorial; }
  MissionMenuStub& Missions() { return *_missions; }
  // Dereferences the static Instance, so a sound manager must exist by then. The tests call this
  // after BeginAndOpen.
  SoundManager& Sound() { return *SoundManager::Instance; }
  platform::GameObject& Find(const std::string& path) {
    platform::GameObject* object = Engine().Find(path);
    EXPECT_NE(object, nullptr) << path;
    return *object;
  }
  SwitchImage& SwitchOf(const std::string& path) { return *Find(path).GetComponent<SwitchImage>(); }
  platform::Image& ImageOf(const std::string& path) { return *Find(path).GetComponent<platform::Image>(); }
  // A record that cannot be read comes back as default settings here. A test that must tell a
  // missing record from a default one has to call LoadConfig itself, as the last test does.
  SaveConfig Config() { return LoadConfig(Engine().Saves()).value_or(SaveConfig{}); }

  // The stage's start-up until touch is on, then the menu opened by its button.
  void BeginAndOpen() {
    _stage.Begin();
    Tap(*_menuButton);
    // A failed ASSERT leaves just this helper; the calling test goes on after it.
    ASSERT_TRUE(_menu->IsMenuActive()) << "the menu button did not open the menu";
    // Drops the sounds of start-up and opening, so later checks on effects or music concern what
    // the test does next.
    _stage.ClearSounds();
  }

  void Tap(platform::GameObject& object) {
    const std::optional<glm::vec2> point = Engine().Input().TapPointFor(object);
    ASSERT_TRUE(point) << object.Path();
    // The tap is only queued here; the step after it lets the engine handle it. Results can
    // therefore be checked as soon as Tap returns.
    Engine().Input().Tap(*point);
    _stage.Step();
  }
  void Tap(const std::string& path) { Tap(Find(path)); }
  void TapMenuButton() { Tap(*_menuButton); }

  // A press at `from` of the slider's width, moves to each of `to`, then the
  // release at the last point: one frame per event.
  void Drag(const platform::Slider& slider, float from, const std::vector<float>& to) {
    const float y = slider.GetComponent<platform::RectTransform>()->ScreenCenter().y;
    // Turns a fraction of the slider into a screen point: 0.8 gives x = 40 + 400 * 0.8 = 360. This
    // holds only while the sliders keep the left edge and width of the two constants.
    auto at = [&](float fraction) { return glm::vec2(kSliderLeft + kSliderWidth * fraction, y); };
    platform::UiInput& input = Engine().Input();
    input.Push({platform::PointerEventType::Down, at(from), 0});
    _stage.Step();
    // With an empty list of moves the release happens where the press did, which makes the drag a
    // plain press.
    glm::vec2 last = at(from);
    for (float fraction : to) {
      last = at(fraction);
      input.Push({platform::PointerEventType::Move, last, 0});
      _stage.Step();
    }
    input.Push({platform::PointerEventType::Up, last, 0});
    _stage.Step();
  }

 private:
  // Both anchors sit on the parent's lower left corner, so the centre counts from there and the
  // size is the real size, whatever the parent measures. The scroller's top edge can move at
  // start-up without shifting its buttons and sliders.
  static platform::GameObject& Rect(platform::GameObject& object, glm::vec2 centre, glm::vec2 size) {
    platform::RectTransform& rect = object.AddComponent<platform::RectTransform>();
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetAnchoredPosition(centre);
    rect.SetSizeDelta(size);
    return object;
  }
  platform::GameObject& Button(platform::GameObject& parent, const std::string& name, glm::vec2 centre,
                               const std::string& action) {
    platform::GameObject& button = Rect(parent.AddChild(name), centre, {100, 50});
    button.AddComponent<platform::Image>();
    MenuButton& binding = button.AddComponent<MenuButton>();
    binding.action = action;
    binding._menuController.Set(_menu);
    return button;
  }
  // Gives the object four different sprite names, so a single string shows both the state and the
  // language a picture was drawn for. Adds an Image only if the object has none.
  static SwitchImage& Switch(platform::GameObject& object) {
    platform::Image* image = object.GetComponent<platform::Image>();
    if (!image) image = &object.AddComponent<platform::Image>();
    SwitchImage& picture = object.AddComponent<SwitchImage>();
    picture._image.Set(image);
    picture._spriteOnJP = "on_jp";
    picture._spriteOffJP = "off_jp";
    picture._spriteOnEN = "on_en";
    picture._spriteOffEN = "off_en";
    return picture;
  }
  platform::Slider& Slider(platform::GameObject& parent, const std::string& name, float y, const std::string& press) {
    // The centre is 40 + 400 / 2 = 240, so the slider runs from x = 40 to 440 and each whole step
    // is 40 px wide.
    platform::GameObject& object = Rect(parent.AddChild(name), {kSliderLeft + kSliderWidth / 2, y}, {kSliderWidth, 30});
    object.AddComponent<platform::Image>();
    platform::Slider& slider = object.AddComponent<platform::Slider>();
    slider.minValue = 0.0f;
    slider.maxValue = 10.0f;
    slider.wholeNumbers = true;
    // The slider object also carries a MenuButton, so a press on it is reported to the controller
    // under the given action as well as moving the slider.
    MenuButton& binding = object.AddComponent<MenuButton>();
    binding.action = press;
    binding._menuController.Set(_menu);
    return slider;
  }
  // Marks start switched off, so an enabled mark in a test was turned on by the menu.
  static platform::Image& Mark(platform::GameObject& parent, const std::string& name) {
    platform::Image& image = parent.AddChild(name).AddComponent<platform::Image>();
    image.SetEnabled(false);
    return image;
  }

  // Holds the engine that owns the objects. The pointers below are borrowed from it and must not
  // be used after their objects are gone, for instance after a scene change.
  ClearStage _stage;
  platform::GameObject* _menuButton = nullptr;
  platform::Canvas* _canvas = nullptr;
  MenuController* _menu = nullptr;
  platform::Slider* _bgmSlider = nullptr;
  platform::Slider* _seSlider = nullptr;
  StageTitleStub* _title = nullptr;
  TutorialStub* _tutorial = nullptr;
  MissionMenuStub* _missions = nullptr;
};

// Gives the English names only, so it fits stages whose saved language is EN, the default of
// MakeConfig.
std::string Picture(bool on) { return on ? "on_en" : "off_en"; }

TEST(MenuControllerTest, TheMenuButtonOpensTheMenuOnlyWhileTheStageTakesTouchesAndCloseHidesIt) {
  MenuStage stage;
  stage.Stage().Begin();
  // While the stage takes no touches (a fade, a scene change) the button does nothing.
  stage.Stage().Manager().SetAvailableTouch(false);
  stage.TapMenuButton();
  EXPECT_FALSE(stage.Menu().IsMenuActive());
  stage.Stage().Manager().SetAvailableTouch(true);
  stage.TapMenuButton();
  EXPECT_TRUE(stage.Menu().IsMenuActive());
  // The open menu covers the stage: its button is under the panel now.
  EXPECT_EQ(stage.Engine().Input().HitTest({400, 740}), &stage.Find("Menu/Backdrop"));

  stage.Tap("Menu/Close");
  EXPECT_FALSE(stage.Menu().IsMenuActive());
  EXPECT_THAT(stage.Stage().Effects(), Contains("button_switch12"));
  // Closing uncovers the stage button again, so the same tap must open the menu a second time.
  stage.TapMenuButton();
  EXPECT_TRUE(stage.Menu().IsMenuActive());
}

TEST(MenuControllerTest, StartUpShowsTheSettingsAndMovesTheScrollerToThePanelTop) {
  // The two switches and the two volumes differ, so settings swapped between music and effects
  // would show up.
  MenuStage stage(MakeConfig(/*bgm=*/false, /*se=*/true, 3.0f, 7.0f));
  stage.Stage().Begin();
  EXPECT_EQ(stage.SwitchOf("Menu/Scroller/Bgm").GetComponent<platform::Image>()->sprite, "off_en");
  EXPECT_EQ(stage.ImageOf("Menu/Scroller/BgmSlider/Fill").sprite, "off_en");
  EXPECT_EQ(stage.ImageOf("Menu/Scroller/Se").sprite, "on_en");
  EXPECT_EQ(stage.ImageOf("Menu/Scroller/SeSlider/Fill").sprite, "on_en");
  EXPECT_EQ(stage.ImageOf("Menu/Scroller/Language").sprite, "off_en");  // English: the off picture
  EXPECT_FLOAT_EQ(stage.BgmSlider().Value(), 3.0f);
  EXPECT_FLOAT_EQ(stage.SeSlider().Value(), 7.0f);
  // A switched-off sound still shows its stored volume of 3; the slider just cannot be moved.
  EXPECT_FALSE(stage.BgmSlider().interactable);
  EXPECT_TRUE(stage.SeSlider().interactable);
  EXPECT_EQ(stage.Find("Menu/Scroller/Official").GetComponent<platform::Text>()->text, "Official SNS");
  const platform::RectTransform& scroller = *stage.Find("Menu/Scroller").GetComponent<platform::RectTransform>();
  EXPECT_FLOAT_EQ(scroller.OffsetMax().y, 0.0f);
  EXPECT_FLOAT_EQ(scroller.OffsetMax().x, -12.0f);  // the right edge kept
}

TEST(MenuControllerTest, SoundSwitchesSaveAtOnceAndDriveTheSoundPicturesAndSliders) {
  struct Case {
    const char* name;
    const char* button;
    bool bgmBefore, seBefore;
    bool bgmAfter, seAfter;
    // Expected when a switch turns on and not when it turns off. That includes switching the music
    // off, where effects are still on and a click could have been heard.
    bool click;  // the click sound plays
  };
  const Case cases[] = {
      {"music off", "Menu/Scroller/Bgm", true, true, false, true, false},
      {"music on", "Menu/Scroller/Bgm", false, true, true, true, true},
      {"effects off", "Menu/Scroller/Se", true, true, true, false, false},
      {"effects on", "Menu/Scroller/Se", true, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stage for each case brings its own saves and objects, so no setting carries over from
    // the case before.
    MenuStage stage(MakeConfig(c.bgmBefore, c.seBefore));
    stage.BeginAndOpen();
    stage.Tap(c.button);

    // Read straight after the tap with the menu still open, which shows that saving does not wait
    // for the menu to close.
    const SaveConfig saved = stage.Config();
    EXPECT_EQ(saved.configBgm, c.bgmAfter);
    EXPECT_EQ(saved.configSe, c.seAfter);
    EXPECT_EQ(stage.ImageOf("Menu/Scroller/Bgm").sprite, Picture(c.bgmAfter));
    EXPECT_EQ(stage.ImageOf("Menu/Scroller/BgmSlider/Fill").sprite, Picture(c.bgmAfter));
    EXPECT_EQ(stage.ImageOf("Menu/Scroller/Se").sprite, Picture(c.seAfter));
    EXPECT_EQ(stage.ImageOf("Menu/Scroller/SeSlider/Fill").sprite, Picture(c.seAfter));
    EXPECT_EQ(stage.BgmSlider().interactable, c.bgmAfter);
    EXPECT_EQ(stage.SeSlider().interactable, c.seAfter);
    if (c.click) {
      EXPECT_THAT(stage.Stage().Effects(), Contains("button_switch12"));
    } else {
      EXPECT_THAT(stage.Stage().Effects(), Not(Contains("button_switch12")));
    }
  }
}

TEST(MenuControllerTest, MusicOffStopsItAndOnResumesItThoughTheSettingWasJustOff) {
  MenuStage stage(MakeConfig(true, true));
  stage.BeginAndOpen();
  platform::AudioSource& music = *stage.Sound().bgmAudioSource.Get();
  ASSERT_TRUE(music.IsPlaying());
  stage.Tap("Menu/Scroller/Bgm");
  EXPECT_FALSE(music.IsPlaying());
  // Forgets the sounds so far, so the music looked for below must have been started by the second
  // tap.
  stage.Stage().ClearSounds();
  stage.Tap("Menu/Scroller/Bgm");
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_THAT(stage.Stage().Music(), Contains("bgm_game1"));
}

TEST(MenuControllerTest, SlidersSaveAndApplyAChangedVolumeAndFollowADrag) {
  struct Case {
    const char* name;
    bool music;  // the music slider, else the effects slider
    bool soundOn;
    // Fractions become volumes by the slider's range of 0 to 10: 0.8 stores 8, and a drag ending
    // at 0.9 stores 9.
    float from;
    std::vector<float> moves;  // fractions of the slider's width
    float saved;               // the stored volume afterwards
    // Tells whether a volume reached the sound manager at any point, not whether the stored one
    // ended up different. A press at 0.5 keeps 5 and applies nothing. A drag to 0.7 and back
    // applies 7 and then 5, so the level ends at 0.5.
    bool applied;              // passed to the sound manager
  };
  const Case cases[] = {
      {"press on the music slider", true, true, 0.8f, {}, 8.0f, true},
      {"drag along the music slider", true, true, 0.5f, {0.62f, 0.78f, 0.9f}, 9.0f, true},
      {"drag the effects slider down", false, true, 0.5f, {0.3f, 0.2f}, 2.0f, true},
      {"press at the saved value", true, true, 0.5f, {}, 5.0f, false},
      {"drag back to the saved value", false, true, 0.5f, {0.7f, 0.5f}, 5.0f, true},
      {"music off: the slider does not move", true, false, 0.8f, {0.9f}, 5.0f, false},
      {"effects off: the slider does not move", false, false, 0.1f, {}, 5.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the sound under test can be off; the other stays on, so a slider that looked at the
    // wrong switch would move when it should not.
    MenuStage stage(MakeConfig(c.music ? c.soundOn : true, c.music ? true : c.soundOn));
    stage.BeginAndOpen();
    // A level no slider value gives: it changes only when a volume is applied.
    stage.Sound().bgmMasterVolume = 0.123f;
    stage.Sound().seMasterVolume = 0.123f;
    platform::Slider& slider = c.music ? stage.BgmSlider() : stage.SeSlider();
    stage.Drag(slider, c.from, c.moves);

    const SaveConfig saved = stage.Config();
    EXPECT_FLOAT_EQ(c.music ? saved.configBgmVolume : saved.configSeVolume, c.saved);
    EXPECT_FLOAT_EQ(c.music ? saved.configSeVolume : saved.configBgmVolume, 5.0f);  // the other one untouched
    EXPECT_FLOAT_EQ(slider.Value(), c.saved);
    const float level = c.music ? stage.Sound().bgmMasterVolume : stage.Sound().seMasterVolume;
    // The sound manager works from 0 to 1, a tenth of the slider value: a stored 9 becomes 0.9.
    // Where nothing may be applied, the marker level 0.123 must still be there.
    EXPECT_FLOAT_EQ(level, c.applied ? c.saved / 10.0f : 0.123f);
  }
}

TEST(MenuControllerTest, ASliderWithAFillFollowsItsValue) {
  MenuStage stage(MakeConfig(true, true, 5.0f));
  platform::GameObject& fillObject = stage.Find("Menu/Scroller/BgmSlider/Fill");
  platform::RectTransform& fill = fillObject.AddComponent<platform::RectTransform>();
  platform::RectTransform& handle = stage.Find("Menu/Scroller/BgmSlider").AddChild("Handle").AddComponent<platform::RectTransform>();
  // The fixture's sliders have no fill or handle, so they are attached here, before the stage
  // starts.
  stage.BgmSlider().fillRect.Set(&fill);
  stage.BgmSlider().handleRect.Set(&handle);
  stage.BeginAndOpen();
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.5f);
  stage.Drag(stage.BgmSlider(), 0.5f, {0.7f});
  // The fill stretches from the left edge to the value, so only its right anchor moves: 5 of 10
  // gives 0.5, 7 gives 0.7. The handle has both anchors on the value and so travels along with it.
  EXPECT_FLOAT_EQ(fill.anchorMin.x, 0.0f);
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.7f);
  EXPECT_FLOAT_EQ(handle.anchorMin.x, 0.7f);
  EXPECT_FLOAT_EQ(handle.anchorMax.x, 0.7f);
}

TEST(MenuControllerTest, TheLanguageSwitchSavesTheOtherLanguageAndLeavesForTheStageTitle) {
  struct Case {
    LanguageValue before, after;
    const char* picture;  // drawn before the save, so in the language it replaces
  };
  for (const Case& c : {Case{LanguageValue::EN, LanguageValue::JP, "on_en"},
                        Case{LanguageValue::JP, LanguageValue::EN, "off_jp"}}) {
    SCOPED_TRACE(static_cast<int>(c.before));
    MenuStage stage(MakeConfig(true, true, 5.0f, 5.0f, c.before));
    stage.BeginAndOpen();
    stage.Tap("Menu/Scroller/Language");
    EXPECT_EQ(stage.Config().configLanguage, c.after);
    // The on picture stands for Japanese and the off picture for English. From EN to JP the
    // picture turns on while the language is still English, giving on_en; from JP to EN it turns
    // off in Japanese, giving off_jp.
    EXPECT_EQ(stage.ImageOf("Menu/Scroller/Language").sprite, c.picture);
    EXPECT_THAT(stage.Stage().Effects(), Contains("button_switch12"));
    // Leaving for the title: the stage takes no more touches.
    EXPECT_FALSE(stage.Stage().Manager().IsAvailableTouch());
  }
}

TEST(MenuControllerTest, TheLanguageSwitchIsIgnoredWhileTheStageTakesNoTouches) {
  MenuStage stage(MakeConfig(true, true, 5.0f, 5.0f, LanguageValue::EN));
  stage.BeginAndOpen();
  // Touch is taken away after opening, because the stage button would not open the menu without
  // it.
  stage.Stage().Manager().SetAvailableTouch(false);
  stage.Tap("Menu/Scroller/Language");
  EXPECT_EQ(stage.Config().configLanguage, LanguageValue::EN);
  // Still the picture that start-up draws for English; a switch that went ahead would have left
  // on_en.
  EXPECT_EQ(stage.ImageOf("Menu/Scroller/Language").sprite, "off_en");
  EXPECT_THAT(stage.Stage().Effects(), Not(Contains("button_switch12")));
}

TEST(MenuControllerTest, TheLanguageChangeReloadsTheStageAfterTheFade) {
  MenuStage stage(MakeConfig(true, true, 5.0f, 5.0f, LanguageValue::EN));
  // The stage's scene file, with a mark to tell the reloaded scene by.
  const std::filesystem::path file = stage.Engine().ScenePath(stage.Stage().StageId());
  // Opening an output stream does not create missing directories, so they are made first.
  std::filesystem::create_directories(file.parent_path());
  // The stream is a temporary and closes at the end of this statement, so the whole file is on
  // disk before the stage is loaded again.
  std::ofstream(file) << R"({"format": "kestrova-scene", "version": 1, "objects": [{"name": "Reloaded"}]})";
  stage.BeginAndOpen();
  stage.Tap("Menu/Scroller/Language");
  // The tap only starts the way out; the stage has to run on for the fade and the load to happen.
  stage.Stage().Play(2.0f);
  // After the reload, the checks go through the engine and its saves, not through the menu
  // pointers taken from the earlier objects.
  EXPECT_NE(stage.Engine().Find("Reloaded"), nullptr) << "the stage scene was not loaded again";
  EXPECT_EQ(LoadConfigLanguage(stage.Engine().Saves()), LanguageValue::JP);
}

TEST(MenuControllerTest, WaysOutHideTheMenuAndLeaveTheStage) {
  struct Case {
    const char* button;
    bool titleActive;
    bool leaves;  // the stage stops taking touches
  };
  const Case cases[] = {
      {"Menu/Scroller/Home", false, true},
      {"Menu/Scroller/StageTitle", false, true},
      {"Menu/Scroller/StageTitle", true, false},  // the title is up already: only the menu closes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.titleActive ? " over the title" : ""));
    MenuStage stage;
    stage.BeginAndOpen();
    // Set just before the tap, when the choice between leaving and closing is made.
    stage.Title().active = c.titleActive;
    stage.Tap(c.button);
    EXPECT_FALSE(stage.Menu().IsMenuActive());
    EXPECT_EQ(stage.Stage().Manager().IsAvailableTouch(), !c.leaves);
    EXPECT_THAT(stage.Stage().Effects(), Contains("button_switch12"));
  }
}

TEST(MenuControllerTest, TutorialAndMissionButtonsOpenTheirScreensAndTheMenuStaysOpen) {
  MenuStage stage;
  stage.BeginAndOpen();
  stage.Tap("Menu/Scroller/Tutorial");
  // One entry holding true means a single call, made as coming from the menu.
  EXPECT_EQ(stage.Tutorial().shown, std::vector<bool>{true});
  stage.Tap("Menu/Scroller/Mission");
  EXPECT_EQ(stage.Missions().shown, 1);
  EXPECT_TRUE(stage.Menu().IsMenuActive());
}

TEST(MenuControllerTest, OpeningShowsTheBalanceAndTheMarksAndStartsANewDaysFreeCoins) {
  struct Case {
    const char* name;
    std::string savedTime;  // of the last free-coin reset
    int freeCoinsTaken;
    bool rewardWaiting;
    bool freeCoinMarks;
    int countAfter;
  };
  const std::int64_t now = 1798800000;
  // Made from the same clock value by the same helper the menu's date check belongs to, so it has
  // the right format and falls on the same day as now.
  const std::string today = MotUtility::GetLocalDateTimeNow(now);
  // The marks show while fewer than two free coins are taken. Two taken today leave them off and
  // the count at 2; two taken on an earlier day are first reset to 0, so the marks come on again.
  // The reward flag varies separately, so the mission marks cannot merely copy the coin marks.
  const Case cases[] = {
      {"first day", "", 0, false, true, 0},
      {"two free coins today", today, 2, true, false, 2},
      {"one free coin today", today, 1, false, true, 1},
      {"two free coins yesterday", "2000-01-01 10:00:00", 2, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuStage stage;
    // Clock, coin record and reward flag must be in place before BeginAndOpen, since opening reads
    // them to reset the day and set the marks.
    stage.Engine().SetWallClock(now);
    UpdateSystem(stage.Engine().Saves(), [&](SaveSystem& s) {
      s.systemGetFreeCoinSavedTime = c.savedTime;
      s.systemGetFreeCoinCount = c.freeCoinsTaken;
      s.systemMyCoins = 12;
    });
    stage.Missions().rewardWaiting = c.rewardWaiting;
    stage.BeginAndOpen();
    EXPECT_EQ(stage.Find("Menu/Scroller/Coins").GetComponent<platform::Text>()->text, "12");
    EXPECT_EQ(stage.ImageOf("Menu/Scroller/FreeCoinMark1").IsEnabled(), c.freeCoinMarks);
    EXPECT_EQ(stage.ImageOf("Menu/Scroller/FreeCoinMark2").IsEnabled(), c.freeCoinMarks);
    EXPECT_EQ(stage.ImageOf("Menu/Scroller/MissionMark1").IsEnabled(), c.rewardWaiting);
    EXPECT_EQ(stage.ImageOf("Menu/Scroller/MissionMark2").IsEnabled(), c.rewardWaiting);
    const SaveSystem system = LoadSystem(stage.Engine().Saves());
    EXPECT_EQ(system.systemGetFreeCoinCount, c.countAfter);
    // Whatever the stored time was, after opening it lies on the current day, so another opening
    // that day would not reset the count again.
    EXPECT_FALSE(MotUtility::IsDateChanged(system.systemGetFreeCoinSavedTime, now));
  }
}

TEST(MenuControllerTest, OpeningAnOpenMenuRerunsNeitherTheResetNorTheMarks) {
  MenuStage stage;
  stage.BeginAndOpen();
  EXPECT_TRUE(stage.ImageOf("Menu/Scroller/FreeCoinMark1").IsEnabled());
  // Changed behind the open menu: a second opening must not pick it up.
  UpdateSystem(stage.Engine().Saves(), [](SaveSystem& s) {
    s.systemGetFreeCoinSavedTime = "2000-01-01 10:00:00";
    s.systemGetFreeCoinCount = 2;
  });
  // Called directly because the open menu covers the stage button, so no tap could ask for a
  // second opening.
  stage.Menu().ShowMenu();
  EXPECT_TRUE(stage.ImageOf("Menu/Scroller/FreeCoinMark1").IsEnabled());
  // The two checks work together. Redrawing the marks from a count of 2 would have turned them
  // off, and a reset for the old date would have brought the count back to 0.
  EXPECT_EQ(LoadSystem(stage.Engine().Saves()).systemGetFreeCoinCount, 2);
}

TEST(MenuControllerTest, AnUnreadableSettingsRecordMakesTheSwitchesAndSlidersDoNothing) {
  MenuStage stage(MakeConfig(true, true));
  stage.BeginAndOpen();
  // Deleted only after opening, so the menu has started with good settings and the record goes
  // missing under its controls.
  ASSERT_TRUE(stage.Engine().Saves().DeleteFile(AppProperty::Define::FILE_NAME_CONFIG));
  stage.Sound().bgmMasterVolume = 0.123f;
  stage.Tap("Menu/Scroller/Bgm");
  stage.Tap("Menu/Scroller/Se");
  stage.Drag(stage.BgmSlider(), 0.9f, {});
  // Checks that no control wrote a new record: a default one would quietly replace the player's
  // settings. The picture and the 0.123 level below show that nothing was drawn or applied either,
  // though the drag to 0.9 would have given 0.9.
  EXPECT_FALSE(LoadConfig(stage.Engine().Saves()).has_value());
  EXPECT_EQ(stage.ImageOf("Menu/Scroller/Bgm").sprite, "on_en");
  EXPECT_FLOAT_EQ(stage.Sound().bgmMasterVolume, 0.123f);
}

}  // namespace
}  // namespace kestrova::test
