// The menu: an overlay panel in the home scene and in every stage with the
// sound switches and volume sliders, the language switch, the missions, the
// free-coin marks and, in a stage, the ways to the home scene, the stage
// title and the tutorial. Every change is written to the settings record at
// once; there is no apply or cancel step.
//
// The scene binds its controls to the operations with MenuButton (buttons
// and slider presses); the sliders' value changes are followed by the
// controller itself.
#pragma once

#include <cstdint>
#include <string>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/signal.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "presentation/interface_controls.h"
#include "stage/stage_hooks.h"

namespace kestrova {

class DialogOkController;
class DialogSelectController;
enum class DialogSelectCallbackItem : std::int32_t;

// What the menu asks of the mission screen: open it, and whether a reward
// waits to be collected.
class MissionMenuHook {
 public:
  virtual ~MissionMenuHook() = default;
  virtual void ShowMission() = 0;
  virtual bool CheckReceiveItemExistInMissionItems() const = 0;
};

class MenuController : public platform::Component, public MenuHook, public FreeCoinRewardHook {
  KESTROVA_COMPONENT("MenuController")
 public:
  // Free coins a day, as the marks count them.
  static constexpr int MAX_LIMIT_GET_FREE_COIN_1DAY = 2;

  MenuController();
  ~MenuController() override;

  platform::ComponentRef<platform::Canvas> _menuCanvas;  // the panel: the menu is open exactly when it is enabled
  platform::ComponentRef<platform::Image> _headerImage;  // not driven by code
  platform::ComponentRef<platform::Image> _missionUnreadIconImage1;  // a mission reward waits
  platform::ComponentRef<platform::Image> _missionUnreadIconImage2;
  platform::ComponentRef<platform::Image> _getFreeCoinUnreadIconImage1;  // free coins still available today
  platform::ComponentRef<platform::Image> _getFreeCoinUnreadIconImage2;
  platform::ComponentRef<platform::Text> _officialText;  // label of the official social-media links
  platform::ComponentRef<platform::Slider> _bgmSlider;
  platform::ComponentRef<platform::Slider> _seSlider;
  platform::ComponentRef<SwitchImage> _bgmSwitchImage;
  platform::ComponentRef<SwitchImage> _bgmFillSwitchImage;
  platform::ComponentRef<SwitchImage> _seSwitchImage;
  platform::ComponentRef<SwitchImage> _seFillSwitchImage;
  platform::ComponentRef<SwitchImage> _selectLanguageSwitchImage;  // on = Japanese
  platform::ComponentRef<platform::Text> _myCoinText;             // the balance
  platform::ComponentRef<DialogSelectController> _dialogSelectController;
  platform::ComponentRef<DialogOkController> _dialogOkController;
  platform::ObjectRef _missionController;   // an object with a MissionMenuHook
  platform::ObjectRef _tutorialController;  // an object with a TutorialHook
  platform::ComponentRef<platform::RectTransform> _scrollerRectTransform;  // the panel's scrolling area

  template <class V>
  void Fields(V& v) {
    v("_menuCanvas", _menuCanvas);
    v("_headerImage", _headerImage);
    v("_missionUnreadIconImage1", _missionUnreadIconImage1);
    v("_missionUnreadIconImage2", _missionUnreadIconImage2);
    v("_getFreeCoinUnreadIconImage1", _getFreeCoinUnreadIconImage1);
    v("_getFreeCoinUnreadIconImage2", _getFreeCoinUnreadIconImage2);
    v("_officialText", _officialText);
    v("_bgmSlider", _bgmSlider);
    v("_seSlider", _seSlider);
    v("_bgmSwitchImage", _bgmSwitchImage);
    v("_bgmFillSwitchImage", _bgmFillSwitchImage);
    v("_seSwitchImage", _seSwitchImage);
    v("_seFillSwitchImage", _seFillSwitchImage);
    v("_selectLanguageSwitchImage", _selectLanguageSwitchImage);
    v("_myCoinText", _myCoinText);
    v("_dialogSelectController", _dialogSelectController);
    v("_dialogOkController", _dialogOkController);
    v("_missionController", _missionController);
    v("_tutorialController", _tutorialController);
    v("_scrollerRectTransform", _scrollerRectTransform);
  }

  // Start-up: the official-links label in English when the settings say so;
  // the scrolling area's top edge at the panel's top.
  void InitProcess();
  // Switch, fill and language pictures and slider values from the settings
  // record; each slider movable only while its sound is on. Nothing when the
  // record cannot be read.
  void LoadProcess();

  // Sound switches: off stops the sound silently; on plays the click and
  // starts the music again (or confirms the effects with the click). Saved
  // at once, then the slider follows.
  void ButtonClickForBgm();
  void ButtonClickForSe();
  // Slider movable exactly while its sound is on; the fill picture shows it.
  void RefreshBgmSlider();
  void RefreshSeSlider();
  // A changed volume is saved and applied; an unchanged one writes nothing.
  void OnChangedValueForBgmSlider();
  void OnChangedValueForSeSlider();
  void OnPointerDownForBgmSlider();
  void OnPointerDownForSeSlider();

  // Japanese <-> English, saved, then the screen is rebuilt in the new
  // language. Ignored while the scene takes no touches.
  void ButtonClickForSelectLanguage();
  // Home scene: rebuilt in place; a stage: back to its title.
  void RefreshForChangeLanguage();
  // No platform offers this app's notification page yet: the click only.
  void ButtonClickForPushNotification();

  // The balance as a plain number.
  void RefreshMenuState() override;
  void ButtonClickForMission();
  // A new local calendar day starts the day's free coins again.
  void CheckAndResetGetFreeCoinCountAndDate();
  // The free-coin offer: the day's limit reached, a notice with the count;
  // otherwise the offer of a video with the count (DialogCallbackForGetFreeCoin).
  void ButtonClickForGetFreeCoin();
  // The offer's video button asks the scene's manager for the video; the
  // offer closes when it started, else the failure is told.
  void DialogCallbackForGetFreeCoin(DialogSelectCallbackItem result);
  // What the watched video pays: `coinValue` coins and one of the day's free
  // coins, told in a dialog that offers the next video while the day allows.
  // Nothing for a value of 0 or less.
  void GetFreeCoin(int coinValue) override;
  // Free-coin marks while fewer than the day's free coins were taken; in a
  // stage, the mission marks while a reward waits.
  void RefreshUnreadIconState() override;

  void ButtonClickForHome();
  void ButtonClickForTutorial();
  void ButtonClickForStageTitle();
  void ButtonClickForClose();

  bool IsMenuActive() const override;
  // Opens the menu; nothing when it is open already.
  void ShowMenu();
  void HideMenu();
  void OpenMenu() override { ShowMenu(); }

 protected:
  void Start() override;
  void OnDestroy() override;
  // Back in the foreground: the day's free coins may start again.
  void OnApplicationFocus(bool hasFocus) override;

 private:
  bool IsHomeScene() const;
  // The select dialog with the free-coin title, `message` and the video button's callback.
  void ShowFreeCoinOffer(const std::string& message);
  void ListenToSliders();
  void UnlistenSliders();

  platform::Weak<platform::Slider> _listenedBgm;
  platform::Weak<platform::Slider> _listenedSe;
  platform::ListenerId _bgmListener = 0;
  platform::ListenerId _seListener = 0;
};

// Binds a control of the menu panel to one MenuController operation, as an
// editor binds a button's click:
//   {"type": "MenuButton", "_menuController": "MenuCanvas", "action": "Bgm"}
// Click actions: "Bgm", "Se", "SelectLanguage", "PushNotification",
// "Mission", "GetFreeCoin", "Home", "Tutorial", "StageTitle", "Close". On a slider, press
// actions: "BgmSliderDown", "SeSliderDown".
class MenuButton : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT("MenuButton")
 public:
  platform::ComponentRef<MenuController> _menuController;
  std::string action;

  template <class V>
  void Fields(V& v) {
    v("_menuController", _menuController);
    v("action", action);
  }

  static bool IsKnownAction(const std::string& action);
  void OnPointerDown(const platform::PointerEvent& event) override;
  void OnPointerClick(const platform::PointerEvent& event) override;

 protected:
  void Start() override;
};

}  // namespace kestrova
