// The home screen's controller: the header (coins, version, menu, missions,
// badge collection, the sort switch) and the stage catalogue, a vertical list
// of series rows each holding its stages side by side. The catalogue is
// authored on this component (SeriesAndStageItemList) and its view model is
// rebuilt on every scene start from the records and the stages' saves.
// Tapping a stage covers the screen and loads the stage's scene.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "coins/rewarded_ad_slot.h"
#include "home/stage_catalogue.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/list_view.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"
#include "progress/save_data_controller.h"
#include "progress/save_records.h"
#include "stage/stage_hooks.h"
#include "toolkit/scene_singleton.h"

namespace kestrova {

class DialogOkController;

// A tab or switch of the home screen's header: its image shows the selected
// or unselected sprite and colour.
class HomeSwitchImage : public platform::Component {
  KESTROVA_COMPONENT("HomeSwitchImage")
 public:
  std::string selectedSprite;
  std::string unselectedSprite;
  glm::vec4 selectedColor{1.0f};
  glm::vec4 unselectedColor{1.0f, 1.0f, 1.0f, 0.4f};

  template <class V>
  void Fields(V& v) {
    v("selectedSprite", selectedSprite);
    v("unselectedSprite", unselectedSprite);
    v("selectedColor", selectedColor);
    v("unselectedColor", unselectedColor);
  }

  void SetSelected(bool selected);
  bool IsSelected() const { return _selected; }

 private:
  bool _selected = false;
};

// One of the home screen's buttons, wired to the controller's handler:
//   {"type": "HomeButton", "action": "SortSeries"}
class HomeButton : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT("HomeButton")
 public:
  // "Menu", "Mission", "BadgeCollection", "SortSeries", "Series", "MiniGame".
  std::string action;

  template <class V>
  void Fields(V& v) {
    v("action", action);
  }

  static bool IsKnownAction(const std::string& action);
  void OnPointerClick(const platform::PointerEvent& event) override;

 protected:
  void Awake() override;
};

class HomeSceneManager : public SceneSingleton<HomeSceneManager>,
                         public platform::ListViewDelegate,
                         public HomeMenuHook {
  KESTROVA_COMPONENT("HomeSceneManager")
 public:
  // The content package of the catalogue's thumbnails, built with the game
  // and read from the packaged data folder's Android/ folder.
  static constexpr std::string_view kThumbnailPackageName = "ab_home";

  HomeSceneManager();
  ~HomeSceneManager() override;

  // ---- authored ----
  std::vector<SeriesAndStageItem> SeriesAndStageItemList;

  platform::ObjectRef _menuController;             // an object with a MenuHook
  platform::ObjectRef _missionController;          // an object with a MissionController
  platform::ObjectRef _badgeCollectionController;  // an object with a BadgeCollectionController
  platform::ComponentRef<SaveDataController> _saveDataController;
  platform::ComponentRef<platform::Text> _coinText;
  platform::ComponentRef<platform::Text> _versionText;
  platform::ComponentRef<HomeSwitchImage> _sortSwitchImage;
  platform::ComponentRef<HomeSwitchImage> _seriesSwitchImage;
  platform::ComponentRef<HomeSwitchImage> _miniGameSwitchImage;
  platform::ObjectRef _missionUnreadIcon;
  platform::ObjectRef _badgeCollectionUnreadIcon;
  platform::ComponentRef<platform::RectTransform> OutsideSafeAreaImage;
  int OutsideImageHeight = 150;
  // The series list's rectangle, and the list itself.
  platform::ComponentRef<platform::RectTransform> MasterScrollerRect;
  platform::ComponentRef<platform::RecyclingListView> _masterListView;
  platform::ObjectRef _masterCellTemplate;  // a row with a StageSelectMasterCellView
  platform::ComponentRef<platform::Image> _faderImage;
  platform::ComponentRef<platform::Canvas> _developerCanvas;
  platform::ComponentRef<DialogOkController> _dialogOkController;  // "Ads could not be loaded."

  template <class V>
  void Fields(V& v) {
    v("SeriesAndStageItemList", SeriesAndStageItemList);
    v("_menuController", _menuController);
    v("_missionController", _missionController);
    v("_badgeCollectionController", _badgeCollectionController);
    v("_saveDataController", _saveDataController);
    v("_coinText", _coinText);
    v("_versionText", _versionText);
    v("_sortSwitchImage", _sortSwitchImage);
    v("_seriesSwitchImage", _seriesSwitchImage);
    v("_miniGameSwitchImage", _miniGameSwitchImage);
    v("_missionUnreadIcon", _missionUnreadIcon);
    v("_badgeCollectionUnreadIcon", _badgeCollectionUnreadIcon);
    v("OutsideSafeAreaImage", OutsideSafeAreaImage);
    v("OutsideImageHeight", OutsideImageHeight);
    v("MasterScrollerRect", MasterScrollerRect);
    v("_masterListView", _masterListView);
    v("_masterCellTemplate", _masterCellTemplate);
    v("_faderImage", _faderImage);
    v("_developerCanvas", _developerCanvas);
    v("_dialogOkController", _dialogOkController);
  }

  // ---- the rewarded video (its slot; rewarded_ad_slot.h) ----
  // Shows the scene's rewarded video for `requestType`; true when it
  // started, false when none can start: the error notice is shown (the
  // caller tells the player too). Of the rewards only the free coin is paid
  // here (by the menu), once per shown ad.
  bool ShowRewardedAd(MovieAdsRequestType requestType) { return _adSlot->ShowRewardedAd(requestType); }
  void LoadRewardedAd() { _adSlot->LoadRewardedAd(); }
  void ShowDialogForAdError() { _adSlot->ShowDialogForAdError(); }
  void StopBGMForMovieAd() { _adSlot->StopBGMForMovieAd(); }
  void ResumeBGMForMovieAd() { _adSlot->ResumeBGMForMovieAd(); }
  void SetupAdArea() { _adSlot->SetupAdArea(); }
  const RewardedAdSlot& AdSlot() const { return *_adSlot; }
  // What a watched video pays in the home scene: the free coin only.
  void RewardForMovieAds(MovieAdsRequestType requestType);
  // A new local day owes the daily login mission again.
  void CheckAndResetDailyLoginBonusAndDate();

  // ---- operations other screens use ----
  // Shows the stored coin balance.
  void RefreshHeaderInfo();
  // The mission icon while a reward waits to be collected, the badge
  // collection's while an earned badge is new for it.
  void RefreshUnreadIconState();
  // After a language change: covers the screen and loads the home scene again.
  void RefreshForChangeLanguage() override;
  void SetAvailableTouch(bool available) { _isAvailableTouch = available; }
  bool IsAvailableTouch() const override { return _isAvailableTouch; }
  // The fader overlay black, keeping its opacity.
  void ChangeFaderColor();

  // ---- buttons ----
  void ButtonClickForMenu();
  void ButtonClickForMission();
  void ButtonClickForBadgeCollection();
  void ButtonClickForSortSeries();
  void ButtonClickForSeries();
  void ButtonClickForMiniGame();

  // A stage cell was chosen: the screen is covered, then the stage's scene
  // (the home scene for an empty id) is loaded.
  void StartStage(const std::string& sceneName);

  // ---- the series list's questions: one 400-high row per series ----
  int GetNumberOfCells(platform::RecyclingListView& list) override;
  float GetCellViewSize(platform::RecyclingListView& list, int dataIndex) override;
  platform::GameObject* GetCellView(platform::RecyclingListView& list, int dataIndex, int cellIndex) override;

  // ---- catalogue ----
  // Builds the view model and lays the series list out again from the top.
  void LoadData();
  void ReloadMasterList();
  const std::vector<StageSelectMasterData>& Data() const { return _data; }
  const std::vector<SaveRecord>& SaveRecordList() const { return _saveRecordList; }
  // The series rows shown now, in list order.
  std::vector<class StageSelectMasterCellView*> MasterCells() const;
  // The shown cell of a full stage id; null when none.
  class StageSelectDetailCellView* FindStageCell(const std::string& stageId) const;
  // Whether a stage scene's file exists / a picture can be shown.
  bool SceneExists(const std::string& sceneName) const;
  bool PictureExists(const std::string& pictureName) const;

  // The safe-area bar: the band above the device's safe area.
  void ApplyOutsideSafeAreaImage();

  // The scene a chosen stage will load (after the cover); "" before.
  const std::string& RequestedScene() const { return _requestedScene; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // Back in the foreground on the home screen: the daily check and the unread icons.
  void OnApplicationFocus(bool hasFocus) override;

 private:
  void LoadThumbnailPackage();
  void DelayMethod(float waitTime, std::function<void()> action);
  void LoadSceneAfterCover(std::string sceneName);
  void PlaySE(const char* name);

  bool _isAvailableTouch = false;
  std::vector<SaveRecord> _saveRecordList;
  std::vector<StageSelectMasterData> _data;
  std::string _requestedScene;
  std::unique_ptr<RewardedAdSlot> _adSlot;
};

// Whether the home screen takes touches and nothing moves (no fade, no tween).
bool IsHomeSettled(platform::Engine& engine);

}  // namespace kestrova
