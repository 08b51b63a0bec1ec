// The hub of a stage scene: holds the stage's configuration references and
// run-time state, and carries out the stage lifecycle, touch events, rooms,
// items and progress. Every component of the scene reaches it through
// StageManager::Instance(engine).
//
// The progress lists and the condition tests live in the StageProgress it
// owns (stage_progress.h); the hub forwards their operations by name.
//
// The implementation is split by concern:
//   stage_manager.cpp             lifecycle: start-up, StartGame, leaving, delays
//   stage_manager_touch.cpp       touch-event dispatch, key events, object actions
//   stage_manager_progress.cpp    binding and loading the stage's progress
//   stage_manager_rooms.cpp       rooms, camera moves, move buttons, markers
//   stage_manager_items.cpp       inventory, item popup, item states
//   stage_manager_messages.cpp    the message box and the purpose hooks
//   stage_manager_clear.cpp       badges, earned records, the clear, review and share
//   stage_manager_gimmick.cpp     opening, solving and closing puzzles, the automatic answer
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "aids/hint_items.h"
#include "coins/coin_types.h"
#include "coins/rewarded_ad_slot.h"
#include "constants/app_property.h"
#include "platform/animator.h"
#include "platform/scene3d.h"
#include "platform/scene_refs.h"
#include "platform/task.h"
#include "platform/ui.h"
#include "progress/save_records.h"
#include "stage/stage_components.h"
#include "stage/stage_progress.h"
#include "stage/stage_records.h"
#include "stage/stage_save_records.h"
#include "toolkit/scene_singleton.h"

namespace kestrova {

class BaseAnimator;
class DialogOkController;
class DialogSelectController;
class GimmickManager;
class ListItemButton;
class ObjectStateManager;
class ResultController;
class SaveDataController;
class TouchEvent;
enum class DialogSelectCallbackItem : std::int32_t;

class StageManager : public SceneSingleton<StageManager> {
  KESTROVA_COMPONENT("StageManager")
 public:
  // Out of line: the references to the dialogs, the result screen and the
  // save controller resolve by type, which needs those types complete.
  StageManager();
  ~StageManager() override;

  // ---- constants ----
  static constexpr const char* kAssetBundlePrefix = "ab_";  // the one entry of assetBundles
  static constexpr int MAX_COUNT_MARK_POSITIONS_X = 7;
  static constexpr int MAX_COUNT_MARK_POSITIONS_Y = 9;
  static constexpr float SIZE_WIDTH_SCREENSHOT_IMAGE = 384.0f;
  static constexpr float SIZE_HEIGHT_SCREENSHOT_IMAGE = 512.0f;
  static constexpr float SIZE_WIDTH_MARK_IMAGE = 96.0f;
  static constexpr float SIZE_HEIGHT_MARK_IMAGE = 96.0f;

  // ---- configuration: scene and cameras ----
  platform::ComponentRef<platform::Camera> MainCamera;
  platform::ComponentRef<platform::Camera> ItemCamera;  // enabled = an item is inspected
  platform::ObjectRef _camerasTransform;  // one child per room, each with a RoomInfo
  platform::ObjectRef _roomEventsPanel;   // one touch-area group per room, named by room id
  platform::ObjectRef _itemEventsPanel;   // one group per item, named item id + "_event"
  platform::ObjectRef _targetItem;        // the item stage: one model per item
  platform::ComponentRef<platform::Light> _itemLight;
  platform::ObjectRef _itemListContent;   // parent of the inventory cells
  platform::ObjectRef _itemBox;           // the inventory cell template

  // ---- configuration: interface layers and widgets ----
  platform::ComponentRef<platform::Canvas> _staticUICanvas;
  platform::ComponentRef<platform::Canvas> _preDynamicUICanvas;
  platform::ComponentRef<platform::Canvas> _dynamicUICanvas;
  platform::ComponentRef<platform::RectTransform> DynamicHeaderRect;
  platform::ComponentRef<platform::RectTransform> PreDynamicHeaderRect;
  platform::ComponentRef<platform::RectTransform> StaticHeaderRect;
  platform::ComponentRef<platform::Image> _faderImage;
  platform::ComponentRef<platform::CanvasGroup> _faderCanvasGroup;
  platform::ComponentRef<platform::Canvas> _developerUICanvas;
  platform::ComponentRef<platform::Text> _developerUIText;
  platform::ComponentRef<platform::Canvas> _itemPopupCanvas;
  platform::ComponentRef<platform::Canvas> _itemPopupBackgroundCanvas;
  platform::ComponentRef<platform::Canvas> _roomEventsCanvas;
  platform::ComponentRef<platform::Canvas> _gimmickCanvas;
  platform::ComponentRef<platform::Canvas> _itemEventsCanvas;
  platform::ComponentRef<platform::Image> _roomNameBackgroundImage;
  platform::ComponentRef<platform::Text> _roomName;
  platform::ComponentRef<platform::Text> _itemPopupName;
  platform::ObjectRef _messageArea;
  platform::ComponentRef<platform::Text> _messageText;
  platform::ObjectRef _messageCloseButton;
  platform::ObjectRef _moveGuideSwitchImage;
  platform::ObjectRef _moveButtons;
  platform::ObjectRef _moveLeftButton;
  platform::ObjectRef _moveRightButton;
  platform::ObjectRef _moveBackButton;
  platform::ObjectRef _moveStepBackButton;

  // ---- configuration: collaborators (optional; missing ones make their steps do nothing) ----
  platform::ComponentRef<SaveDataController> _saveDataController;
  platform::ComponentRef<MessageDataBase> _messageDataBase;
  platform::ObjectRef _stageTitleController;  // an object with a StageTitleHook
  platform::ObjectRef _tutorialController;    // an object with a TutorialHook
  platform::ObjectRef _menuController;        // an object with a MenuHook

  // ---- configuration: badges, the clear, review and share (stage_manager_clear.cpp) ----
  platform::ComponentRef<platform::Animator> _goldBadgeAnimator;    // award animations in the header
  platform::ComponentRef<platform::Animator> _silverBadgeAnimator;
  platform::ComponentRef<platform::Animator> _bronzeBadgeAnimator;
  platform::ObjectRef _goldBadge;  // the header's badge icons
  platform::ObjectRef _silverBadge;
  platform::ObjectRef _bronzeBadge;
  platform::ComponentRef<ResultController> _resultController;
  platform::ComponentRef<DialogSelectController> _dialogSelectController;  // the review question
  platform::ObjectRef _missionController;  // an object with a MissionHook
  platform::ObjectRef _uploader;           // an object with a StatsUploadHook
  // The app's identifier in the platform store, and its store page address
  // before the identifier ("&hl=" + language follows it when shared).
  std::string appPackageId = "com.tolvane.kestrova";
  std::string storePageUrlPrefix = "https://play.google.com/store/apps/details?id=";

  // ---- configuration: the automatic answer of a puzzle (stage_manager_gimmick.cpp) ----
  platform::ObjectRef _dialogAutoAnswerController;    // an object with an AutoAnswerDialogHook
  platform::ObjectRef _dialogCoinShortageController;  // an object with a CoinShortageDialogHook
  platform::ComponentRef<DialogOkController> _dialogOkController;  // "Ads could not be loaded."
  // What a watched video pays besides the automatic answer.
  platform::ObjectRef _hintController;  // an object with a HintRewardHook
  platform::ObjectRef _memoController;  // an object with a MemoRewardHook

  // ---- configuration: values ----
  std::string _stageBgmGame = "bgm_game1";
  std::string _stageBgmEnd = "bgm_end1";
  std::string _defaultRoomId;

  template <class V>
  void Fields(V& v) {
    v("MainCamera", MainCamera);
    v("ItemCamera", ItemCamera);
    v("_camerasTransform", _camerasTransform);
    v("_roomEventsPanel", _roomEventsPanel);
    v("_itemEventsPanel", _itemEventsPanel);
    v("_targetItem", _targetItem);
    v("_itemLight", _itemLight);
    v("_itemListContent", _itemListContent);
    v("_itemBox", _itemBox);
    v("_staticUICanvas", _staticUICanvas);
    v("_preDynamicUICanvas", _preDynamicUICanvas);
    v("_dynamicUICanvas", _dynamicUICanvas);
    v("DynamicHeaderRect", DynamicHeaderRect);
    v("PreDynamicHeaderRect", PreDynamicHeaderRect);
    v("StaticHeaderRect", StaticHeaderRect);
    v("_faderImage", _faderImage);
    v("_faderCanvasGroup", _faderCanvasGroup);
    v("_developerUICanvas", _developerUICanvas);
    v("_developerUIText", _developerUIText);
    v("_itemPopupCanvas", _itemPopupCanvas);
    v("_itemPopupBackgroundCanvas", _itemPopupBackgroundCanvas);
    v("_roomEventsCanvas", _roomEventsCanvas);
    v("_gimmickCanvas", _gimmickCanvas);
    v("_itemEventsCanvas", _itemEventsCanvas);
    v("_roomNameBackgroundImage", _roomNameBackgroundImage);
    v("_roomName", _roomName);
    v("_itemPopupName", _itemPopupName);
    v("_messageArea", _messageArea);
    v("_messageText", _messageText);
    v("_messageCloseButton", _messageCloseButton);
    v("_moveGuideSwitchImage", _moveGuideSwitchImage);
    v("_moveButtons", _moveButtons);
    v("_moveLeftButton", _moveLeftButton);
    v("_moveRightButton", _moveRightButton);
    v("_moveBackButton", _moveBackButton);
    v("_moveStepBackButton", _moveStepBackButton);
    v("_saveDataController", _saveDataController);
    v("_messageDataBase", _messageDataBase);
    v("_stageTitleController", _stageTitleController);
    v("_tutorialController", _tutorialController);
    v("_menuController", _menuController);
    v("_stageBgmGame", _stageBgmGame);
    v("_stageBgmEnd", _stageBgmEnd);
    v("_defaultRoomId", _defaultRoomId);
    // badges, the clear, review and share
    v("_goldBadgeAnimator", _goldBadgeAnimator);
    v("_silverBadgeAnimator", _silverBadgeAnimator);
    v("_bronzeBadgeAnimator", _bronzeBadgeAnimator);
    v("_goldBadge", _goldBadge);
    v("_silverBadge", _silverBadge);
    v("_bronzeBadge", _bronzeBadge);
    v("_resultController", _resultController);
    v("_dialogSelectController", _dialogSelectController);
    v("_missionController", _missionController);
    v("_uploader", _uploader);
    v("appPackageId", appPackageId);
    v("storePageUrlPrefix", storePageUrlPrefix);
    // the automatic answer of a puzzle
    v("_dialogAutoAnswerController", _dialogAutoAnswerController);
    v("_dialogCoinShortageController", _dialogCoinShortageController);
    v("_dialogOkController", _dialogOkController);
    v("_hintController", _hintController);
    v("_memoController", _memoController);
  }

  // ==== lifecycle (stage_manager.cpp) ====
  void SetAvailableTouch(bool isAvailable) { _isAvailableTouch = isAvailable; }
  bool IsAvailableTouch() const { return _isAvailableTouch; }
  void EnableEventProcessing() { _isEventProcessing = true; }
  void DisableEventProcessing() { _isEventProcessing = false; }
  bool IsEventProcessing() const { return _isEventProcessing; }
  void ShowStaticAndDynamicUI();
  void HideStaticAndDynamicUI();
  bool IsStageTitleActive() const;
  bool IsMenuActive() const;
  void RefreshMenuState();
  void RefreshUnreadIconState();
  bool IsSaveDataExist() const;
  // Whether the stage's save file is there but damaged (it counts as no save).
  bool IsSaveDataDamaged() const;
  void DeleteSaveData();
  void StartGame();
  void LoadGame() { StartGame(); }
  bool CheckAndShowStageTutorial();
  void ButtonClickForHome();
  void ButtonClickForMenu();
  void ExitHome();
  void ExitStageTitle();
  void ExitHomeForResult() { ExitHome(); }
  // Runs `action` once after `waitTime` seconds of frame time (a wait of 0
  // still takes one frame). Returns the task's id on this component.
  platform::TaskId DelayMethod(float waitTime, std::function<void()> action);
  void ChangeFaderColor();
  void OutputDeveloperUIText(const std::string& text);
  void ClearOutputDeveloperUIText();
  const std::string& GetSeriesAndStageId() const { return _seriesAndStageId; }
  // Rebuilds RoomList and GuideImageList from the scene. Authors' tools run it
  // when a stage is laid out; this runtime also runs it when the scene wakes,
  // since the scene file does not store the lists.
  void RefreshRoomAndGuideList();
  // Plays an effect through the sound manager when there is one.
  void PlaySE(const std::string& name);
  // Raises the fade commands of the stage (id 0, linear, real time).
  static void FadeIn(float duration);
  static void FadeOut(float duration);

  // ==== touch events (stage_manager_touch.cpp) ====
  void TouchEventProcess(const TouchEventItem& receivedEventItem, TouchEvent& receivedTouchEvent);
  bool KeyEvent(const TouchEventItem& item);
  bool CheckAndAutoMove(const TouchEventItem& item);
  void AddOrSwitchObjectActionItem(const TouchEventItem& item);
  ObjectActionItem* GetObjectActionItem(const std::string& actionId) { return _progress.GetObjectActionItem(actionId); }
  void ResetObjectActionItem(bool isOnlyItem);
  void ResetObjectActionItemForRemoveItem(const std::string& itemId);
  void ResetObjectActionItemWithActionID(const std::string& actionId);
  const std::vector<ObjectActionItem>& ObjectActionItems() const { return _progress.ObjectActionItems(); }
  TouchEvent* SavedSubsequentTouchEvent() const { return _savedSubsequentTouchEvent.Get(); }
  void ClearSavedSubsequentTouchEvent() { _savedSubsequentTouchEvent = platform::Weak<TouchEvent>(); }
  // The touch chain: the areas run since the player's last accepted tap (the
  // tapped area, then each subsequent area). A tap starts a new chain; an
  // area that would run a second time in one chain is a loop of subsequent
  // areas, so EnterTouchChain refuses it (and logs the loop).
  void StartTouchChain(TouchEvent& tapped);
  bool EnterTouchChain(TouchEvent& subsequent);
  // The animator of an entry, when its object has a BaseAnimator.
  static BaseAnimator* AnimatorOf(const TouchEventItem& item);
  // The refresher an entry or item names, when its object has one.
  static ObjectStateManager* StateManagerOf(const platform::ObjectRef& ref);

  // The key-event entries whose object-state refresh waits for their
  // post-event message to close (in a room / on an inspected item).
  const std::optional<TouchEventItem>& SavedTouchEventItem() const { return _savedTouchEventItem; }
  const std::optional<TouchEventItem>& SavedTouchEventItemOnItem() const { return _savedTouchEventItemOnItem; }

  // ==== gimmicks (stage_manager_gimmick.cpp) ====
  // Opens the puzzle on `gimmickManager` (the object a touch area names as
  // its LinkedGimmickManager) for the entry `item`: remembers it as the room
  // or item puzzle, switches its colliders off, creates its record. Steps that
  // need its GimmickManager do nothing when the object has none.
  void Gimmick(const TouchEventItem& item, platform::GameObject* gimmickManager, bool isOnItem);
  // The puzzle is solved: feedback for 1 s, then back to where the player was.
  void GimmickExcuted();
  // A wrong answer: touch off and the lamp red for 0.5 s.
  void StartGimmickIncorrectAnimation();
  // The current puzzle's gauge, when it is a sequence puzzle with a gauge.
  void UpdateGaugeForGimmick(float value);
  void ResetGaugeForGimmick();
  void ButtonClickForResetGimmick();
  void ShowGimmickCanvas();
  void HideGimmickCanvas();
  // Forgets the current puzzle (the item one while an item is inspected, the
  // room one otherwise) and switches its colliders back on.
  void CancelGimmickCanvas();
  void ButtonClickForAutoAnswerGimmick();
  void DialogCallbackForAutoAnswer(DialogAutoAnswerCallbackItem result);
  // Takes one coin from the system record; false when there is none.
  bool CheckAndUseCoinsForAutoAnswer();
  void DialogCallbackForAutoAnswerShortage(DialogCoinShortageCallbackItem result);
  // ---- the rewarded video (its slot; rewarded_ad_slot.h) ----
  // Shows the scene's rewarded video for `requestType`; true when it
  // started. False when none can start: the error notice is shown (the
  // caller tells the player too). Once the player has earned the reward,
  // RewardForMovieAds pays it, once per shown ad.
  bool ShowRewardedAd(MovieAdsRequestType requestType) { return _adSlot->ShowRewardedAd(requestType); }
  void LoadRewardedAd() { _adSlot->LoadRewardedAd(); }
  void ShowDialogForAdError() { _adSlot->ShowDialogForAdError(); }
  void StopBGMForMovieAd() { _adSlot->StopBGMForMovieAd(); }
  void ResumeBGMForMovieAd() { _adSlot->ResumeBGMForMovieAd(); }
  void SetupAdArea() { _adSlot->SetupAdArea(); }
  const RewardedAdSlot& AdSlot() const { return *_adSlot; }
  // A new local day owes the daily login mission again.
  void CheckAndResetDailyLoginBonusAndDate();
  // Pays what a watched video of `requestType` was for: the current hint or
  // its answer, the automatic answer, the memo, or the free coin.
  void RewardForMovieAds(MovieAdsRequestType requestType);
  // The item puzzle while an item is inspected, the room puzzle otherwise;
  // null when that one is not open or its object has no GimmickManager.
  GimmickManager* CurrentGimmick() const;
  // A room or an item puzzle is open.
  bool IsGimmickOpen() const { return IsRoomGimmickOpen() || IsItemGimmickOpen(); }
  bool IsRoomGimmickOpen() const { return _savedGimmickManager.Get() != nullptr; }
  bool IsItemGimmickOpen() const { return _savedGimmickManagerOnItem.Get() != nullptr; }
  // The entries that opened the room and the item puzzle, while remembered.
  const std::optional<TouchEventItem>& SavedGimmickTouchEventItem() const { return _savedGimmickTouchEventItem; }
  const std::optional<TouchEventItem>& SavedGimmickTouchEventItemOnItem() const {
    return _savedGimmickTouchEventItemOnItem;
  }

  // ==== messages and purpose (stage_manager_messages.cpp) ====
  // Opens `messageId` at its first line, or shows the next line when it is
  // the open message; past the last line (or for an unknown id) it closes.
  void ShowMessage(const std::string& messageId);
  // The next line of the open message: the message box's tap target.
  void RefreshMessage();
  // Closes the box and lets the stage go on (room refresh, move buttons,
  // the remembered subsequent area).
  void HideMessage();
  // Whether the message box exists and is active.
  bool IsAvailableMessage() const;
  const std::string& CurrentMessageId() const { return _currentMessageId; }
  int CurrentMessageIndex() const { return _currentMessageIndex; }
  // Purpose hooks: no visible effect.
  void ShowPurpose();
  void HidePurpose();
  void ChangePurpose();

  // ==== badges, records and the clear (stage_manager_clear.cpp) ====
  void GetBadge(const TouchEventItem& item);
  void CallGetBadgeFinishAnimation();
  // Activates the header icons of the badges this stage has earned.
  void RefreshBadgeArea();
  // The clear sequence; `endingId` is not used.
  void ClearGame(const std::string& endingId);
  bool IsRecordUnlock(const std::string& recordId) const;
  // Earns a record and saves the records file.
  void UnlockRecord(const std::string& recordId);
  bool IsRecordUnlockNewForStageResult(const std::string& recordId) const;
  // Clears the record's result-screen mark, saving only when it was set.
  void CheckedUnlockNewForStageResult(const std::string& recordId);
  void ButtonClickForShareForEnding();
  // After 2 s: the review question unless answered before; touch back on.
  void RequestReview();
  void DialogCallbackForAppReview(DialogSelectCallbackItem result);
  // The ending's share picture, by language.
  std::string ShareImagePath(bool english) const;

  // ==== conditions (StageProgress) ====
  bool IsAvailableActionItem(const std::string& actionId) const { return _progress.IsAvailableActionItem(actionId); }
  bool IsExecutedEvent(const std::string& eventId) const { return _progress.IsExecutedEvent(eventId); }
  bool CheckAndOrLockRestrictItem(bool useAndOrLockRestrictEnableList,
                                  const std::vector<AndOrLockRestrictListItem>& andOrLockRestrictEnableList,
                                  bool useAndAllRestrictEnableList,
                                  const std::vector<std::string>& andAllRestrictEnableList) const {
    return _progress.CheckAndOrLockRestrictItem(useAndOrLockRestrictEnableList, andOrLockRestrictEnableList,
                                                useAndAllRestrictEnableList, andAllRestrictEnableList);
  }
  bool CheckAndOrLockRestrictItem(const TouchEventItem& item) const {
    return _progress.CheckAndOrLockRestrictItem(item);
  }
  static constexpr std::string_view PREFIX_GIMMICK = StageProgress::PREFIX_GIMMICK;
  static constexpr std::string_view PREFIX_KEY_EVENT = StageProgress::PREFIX_KEY_EVENT;
  static constexpr std::string_view PREFIX_SYSTEM_EVENT = StageProgress::PREFIX_SYSTEM_EVENT;
  static constexpr std::string_view PREFIX_OBJECT_ACTION = StageProgress::PREFIX_OBJECT_ACTION;
  static bool HasPrefix(std::string_view eventId, std::string_view prefix) {
    return StageProgress::HasPrefix(eventId, prefix);
  }

  // ==== progress (StageProgress; binding and loading in stage_manager_progress.cpp) ====
  StageProgress& Progress() { return _progress; }
  const StageProgress& Progress() const { return _progress; }
  void InitProcess();
  void LoadProcess();
  SaveKeyEvent* KeyEventExistsInSaveData(const std::string& keyEventId) {
    return _progress.KeyEventExistsInSaveData(keyEventId);
  }
  const SaveKeyEvent* KeyEventExistsInSaveData(const std::string& keyEventId) const {
    return _progress.KeyEventExistsInSaveData(keyEventId);
  }
  SaveKeyEvent AddKeyEventInSaveData(const std::string& keyEventId, bool isExecuted, bool saveFile) {
    return _progress.AddKeyEventInSaveData(keyEventId, isExecuted, saveFile);
  }
  SaveSystemEvent* SystemEventExistsInSaveData(const std::string& systemEventId) {
    return _progress.SystemEventExistsInSaveData(systemEventId);
  }
  const SaveSystemEvent* SystemEventExistsInSaveData(const std::string& systemEventId) const {
    return _progress.SystemEventExistsInSaveData(systemEventId);
  }
  SaveSystemEvent AddSystemEventInSaveData(const std::string& systemEventId, bool isExecuted, bool saveFile) {
    return _progress.AddSystemEventInSaveData(systemEventId, isExecuted, saveFile);
  }
  SaveGimmick* GimmickExistsInSaveData(const std::string& gimmickId) {
    return _progress.GimmickExistsInSaveData(gimmickId);
  }
  const SaveGimmick* GimmickExistsInSaveData(const std::string& gimmickId) const {
    return _progress.GimmickExistsInSaveData(gimmickId);
  }
  SaveGimmick AddGimmickInSaveData(const std::string& gimmickId, bool isExecuted, bool saveFile) {
    return _progress.AddGimmickInSaveData(gimmickId, isExecuted, saveFile);
  }
  void SaveProcessForKeyEvent(const std::string& eventId) { _progress.SaveProcessForKeyEvent(eventId); }
  void SaveProcessForRoom(const std::string& roomId) { _progress.SaveProcessForRoom(roomId); }
  void SaveProcessForGimmick(bool isAddition, const SaveGimmick* saveGimmick) {
    _progress.SaveProcessForGimmick(isAddition, saveGimmick);
  }
  void SaveProcessForItems() { _progress.SaveProcessForItems(); }
  void SaveProcessForSystemEvents() { _progress.SaveProcessForSystemEvents(); }
  bool IsHintUnlock(const std::string& hintId) const { return _progress.IsHintUnlock(hintId); }
  bool IsAnswerUnlock(const std::string& hintId) const { return _progress.IsAnswerUnlock(hintId); }
  void UnlockHint(const std::string& hintId) { _progress.UnlockHint(hintId); }
  void UnlockAnswer(const std::string& hintId) { _progress.UnlockAnswer(hintId); }
  void UnlockAllHintsAndAnswers(const std::vector<std::string>& hintTableIds) {
    _progress.UnlockAllHintsAndAnswers(hintTableIds);
  }
  void SaveProcessForHints() { _progress.SaveProcessForHints(); }
  // The stage's hint table, read from its package when the stage loads.
  const HintItems& GetHintItems() const { return _hintItems; }
  HintItems& GetHintItems() { return _hintItems; }
  // Unlocks every hint and answer of the stage's hint table.
  void UnlockAllHintsAndAnswers() { _progress.UnlockAllHintsAndAnswers(_hintItems.HintIds()); }
  std::optional<std::string> LoadSavedRoomId() const { return _progress.LoadSavedRoomId(); }
  std::string StageFileName() const { return _progress.StageFileName(); }
  std::string HintFileName() const { return _progress.HintFileName(); }
  const std::vector<SaveItem>& SaveItemList() const { return _progress.SaveItemList(); }
  const std::vector<SaveKeyEvent>& SaveKeyEventList() const { return _progress.SaveKeyEventList(); }
  const std::vector<SaveSystemEvent>& SaveSystemEventList() const { return _progress.SaveSystemEventList(); }
  const std::vector<SaveGimmick>& SaveGimmickList() const { return _progress.SaveGimmickList(); }
  const std::vector<SaveHint>& SaveHintList() const { return _progress.SaveHintList(); }
  std::vector<SaveGimmick>& MutableSaveGimmickList() { return _progress.MutableSaveGimmickList(); }
  std::vector<SaveRecord>& SaveRecordList() { return _progress.SaveRecordList(); }
  std::vector<SaveSendData>& SaveSendDataList() { return _progress.SaveSendDataList(); }

  // ==== rooms (stage_manager_rooms.cpp) ====
  bool RefreshMainCameraAndRoom(const std::string& roomId, bool forceRefresh, MoveRoomType moveType,
                                bool useRelayRoom, const std::string& relayRoomId, bool isGimmick, bool isMuteSe);
  void RefreshRoomObjects(const Room& room);
  // Shows each touch area under `parentEvents` that has entries exactly when
  // TouchAreaShows holds.
  void RefreshRoomAndItemEvents(platform::GameObject* parentEvents);
  void RefreshMoveButtons();
  void ShowMoveButtons();
  void HideMoveButtons();
  void ShowRoomEventsCanvas();
  void HideRoomEventsCanvas();
  void ShowRoomName();
  void HideRoomName();
  void ChangeRoomName(const Room& room);
  void ButtonClickForMoveToLeftRoom();
  void ButtonClickForMoveToRightRoom();
  void ButtonClickForMoveToBackRoom();
  void ButtonClickForMoveGuide();
  void ChangeMoveGuide(bool isAvailable);
  void RefreshMoveGuideImage();
  void InitMarkPositionListForHint();
  const std::vector<glm::vec2>& GetMarkPositionList() const { return _markPositionList; }
  std::optional<std::string> GetCurrentRoomId() const;
  std::optional<std::string> GetLastRoomId() const;
  const Room* FindRoom(const std::string& roomId) const;
  bool IsActiveItemPopup() const;
  // Duration and sound of each leg of a move (the transition table).
  static float MoveDuration(MoveRoomType type);
  static const char* MoveSound(MoveRoomType type);  // null = none
  const std::vector<Room>& GetRoomList() const { return RoomList; }
  // The room a new game starts in (and a stage whose saved room is gone).
  const std::string& DefaultRoomId() const { return _defaultRoomId; }

  // ==== items (stage_manager_items.cpp) ====
  void GetItem(const TouchEventItem& item);
  SaveItem AddItem(const std::string& itemId, bool saveFile) { return _progress.AddItem(itemId, saveFile); }
  void RemoveItem(const std::string& itemId, bool saveFile);
  void RemoveItem(const std::vector<kestrova::RemoveItem>& itemIdList, bool saveFile);
  void SetOrGetItem(const TouchEventItem& item);
  bool CheckRequiredItemAndRemove(const TouchEventItem& item);
  void RefreshItemListView();
  void TouchItemInList(ListItemButton& button);
  void ShowItemCamera(const std::string& itemId);
  void HideItemCamera();
  void ButtonClickForHideItemPopup();
  void AddOrSwitchItemObjectInPopup(const std::string& itemId);
  void HideItemObjectInPopup(const std::string& itemId);
  void RemoveItemObjectInPopup(const std::string& itemId);
  void RemoveItemEventsInPopup(const std::string& name);
  void RefreshItemEvents(const std::string& itemStateId);
  void RefreshItemState(const std::string& itemStateId, bool isGimmickOnItem);
  void ShowItemEventsCanvas();
  void HideItemEventsCanvas();
  const std::optional<std::string>& GetSelectedItemId() const { return _selectedItemId; }
  const std::optional<std::string>& GetCurrentItemStateId() const { return _savedItemStateId; }
  const std::optional<std::string>& GetPopupItemId() const { return _popupItemId; }
  bool IsAvailableItemCamera() const;
  // The inventory cell showing `itemId`, or null.
  ListItemButton* FindListItemButton(const std::string& itemId) const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  // Its Update tells a failed save; the engine waits for the save writer itself.
  bool NeedsFrameTime() const override { return false; }
  void OnDestroy() override;
  // Back in the foreground while this stage is the scene: the daily check.
  void OnApplicationFocus(bool hasFocus) override;

 private:
  void StartUp();
  // A save that could not be written: the player is told once, in the OK
  // dialog (the store retries with the next commit).
  void ReportSaveProblem();
  bool ShowingItemOrPopup() const { return IsActiveItemPopup() || IsAvailableItemCamera(); }
  // The end of a move: the room's name, and its touch areas and move
  // buttons unless a popup or an inspected item covers them; the gimmick
  // canvas for a puzzle's viewpoint.
  void ShowArrivedRoom(const Room& target, bool isGimmick, bool travelled);

  // ---- run-time state: lifecycle ----
  bool _isAvailableTouch = false;
  bool _isEventProcessing = false;
  std::string _seriesAndStageId;
  std::string _currentSceneName;
  bool _cancelFadeForRestart = false;

  // ---- run-time state: rooms ----
  std::vector<Room> RoomList;
  std::vector<platform::Weak<platform::Image>> GuideImageList;
  std::vector<glm::vec2> _markPositionList;
  std::optional<Room> _currentRoom;
  std::optional<Room> _lastRoom;
  platform::Weak<platform::GameObject> _lastRoomEvent;
  platform::Weak<platform::GameObject> _lastRoomAnimationAndSoundPlayer;
  platform::Weak<platform::GameObject> _lastObjectToShow;
  platform::Weak<platform::GameObject> _lastObjectToHide;
  platform::Weak<platform::GameObject> _lastCameraMask;

  // ---- run-time state: touch events ----
  platform::Weak<TouchEvent> _savedSubsequentTouchEvent;
  std::vector<platform::Weak<TouchEvent>> _touchChain;
  std::optional<TouchEventItem> _savedTouchEventItem;        // refresh after the message (room)
  std::optional<TouchEventItem> _savedTouchEventItemOnItem;  // refresh after the message (item)
  // Puts the inspected item into another state: closes an item gimmick,
  // resets the item's object actions, shows the state's pose and areas.
  void SwitchInspectedItemState(const std::string& itemStateId);

  // Whether a touch area shows: walking its entries in order, one whose
  // required item is not selected hides it, one whose restriction holds shows
  // it, one whose restriction fails is passed over; when none decides, it is
  // hidden. Only progress and the selection count, never what it showed before.
  bool TouchAreaShows(const TouchEvent& touchEvent) const;
  // Changes the selected item; when it differs, the current room's touch
  // areas and those of the inspected item's state follow at once.
  void ChangeSelectedItem(std::optional<std::string> itemId);

  // ---- run-time state: items ----
  std::optional<std::string> _selectedItemId;
  platform::Weak<ListItemButton> _lastListItemButton;
  // The inventory cells by item id, so finding one does not scan the list
  // (a long inventory would take a scan per item). Built from the list's
  // children when first needed or when the list changed; kept as cells come
  // and go.
  void IndexItemCells(const platform::GameObject& content) const;
  mutable std::unordered_map<std::string, platform::Weak<ListItemButton>> _itemCells;
  mutable platform::Weak<platform::GameObject> _itemCellsContent;
  std::optional<std::string> _popupItemId;
  platform::Weak<platform::GameObject> _savedItemObject;
  platform::Weak<platform::GameObject> _savedItemEvent;
  std::optional<std::string> _savedItemStateId;

  // ---- run-time state: gimmicks (stage_manager_gimmick.cpp) ----
  // The open room puzzle (the object holding its GimmickManager) and its
  // colliders, switched off while it is open; the same for an item puzzle.
  platform::Weak<platform::GameObject> _savedGimmickManager;
  std::vector<platform::Weak<platform::BoxCollider>> _savedColliderForGimmicks;
  platform::Weak<platform::GameObject> _savedGimmickManagerOnItem;
  platform::Weak<platform::BoxCollider> _savedColliderForGimmickOnItem;
  // The entries that opened them. Kept apart from _savedTouchEventItem(OnItem),
  // the key events waiting for their message: a puzzle stays open while
  // messages come and go, and neither may take the other's place.
  std::optional<TouchEventItem> _savedGimmickTouchEventItem;
  std::optional<TouchEventItem> _savedGimmickTouchEventItemOnItem;
  // The end of the solved feedback, in a room or on an item.
  void FinishGimmickInRoom();
  void FinishGimmickOnItem();
  // Whether the main camera already stands at the current room's viewpoint.
  bool IsCameraAtCurrentRoom() const;
  // Asks for the rewarded video of the automatic answer; when it starts,
  // hides the dialog that asked; when it cannot, shows the ads error notice.
  void ShowAutoAnswerAd(bool fromShortageDialog);

  // ---- run-time state: messages ----
  std::string _currentMessageId;
  int _currentMessageIndex = 0;
  std::optional<MessageInfo> _currentMessageInfo;
  // Runs the object-state refresh a key event left for after its message.
  void RefreshDeferredObjectState();

  // ---- run-time state: the clear ----
  // Records or a badge award's upload for the running stage.
  void SaveRecords();
  void CheckAllMissions();
  bool IsNetworkReachable() const;
  // Adds the upload flags of stage `dataId`, all unset, unless it has some.
  void CreateSendData(const std::string& dataId);

  // ---- the progress lists, object actions and condition tests ----
  StageProgress _progress;
  // ---- the hint table of the stage's package ----
  HintItems _hintItems;

  // ---- the rewarded video ----
  std::unique_ptr<RewardedAdSlot> _adSlot;
};

}  // namespace kestrova
