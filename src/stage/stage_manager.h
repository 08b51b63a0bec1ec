// The hub of a stage scene: holds the stage's configuration references and
// run-time state, and carries out the stage lifecycle, touch events, rooms,
// items and progress. Every component of the scene reaches it through
// StageManager::Instance(engine).
//
// The implementation is split by concern:
//   stage_manager.cpp             lifecycle: start-up, StartGame, leaving, delays
//   stage_manager_touch.cpp       touch-event dispatch, key events, object actions
//   stage_manager_conditions.cpp  executed-event and restriction tests
//   stage_manager_progress.cpp    the stage's progress lists and their files
//   stage_manager_rooms.cpp       rooms, camera moves, move buttons, markers
//   stage_manager_items.cpp       inventory, item popup, item states
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "constants/app_property.h"
#include "platform/scene3d.h"
#include "platform/scene_refs.h"
#include "platform/task.h"
#include "platform/ui.h"
#include "progress/save_data_controller.h"
#include "progress/save_records.h"
#include "stage/stage_components.h"
#include "stage/stage_records.h"
#include "stage/stage_save_records.h"
#include "toolkit/scene_singleton.h"

namespace kestrova {

class BaseAnimator;
class ListItemButton;
class ObjectStateManager;
class TouchEvent;

class StageManager : public SceneSingleton<StageManager> {
  KESTROVA_COMPONENT("StageManager")
 public:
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
  ObjectActionItem* GetObjectActionItem(const std::string& actionId);
  void ResetObjectActionItem(bool isOnlyItem);
  void ResetObjectActionItemForRemoveItem(const std::string& itemId);
  void ResetObjectActionItemWithActionID(const std::string& actionId);
  const std::vector<ObjectActionItem>& ObjectActionItems() const { return _objectActionItemList; }
  TouchEvent* SavedSubsequentTouchEvent() const { return _savedSubsequentTouchEvent.Get(); }
  void ClearSavedSubsequentTouchEvent() { _savedSubsequentTouchEvent = platform::Weak<TouchEvent>(); }
  // The animator of an entry, when its object has a BaseAnimator.
  static BaseAnimator* AnimatorOf(const TouchEventItem& item);
  // The refresher an entry or item names, when its object has one.
  static ObjectStateManager* StateManagerOf(const platform::ObjectRef& ref);

  // Gimmicks, messages, badges and the clear are carried out by components of
  // later screens; until a scene has them these only keep the state below.
  void Gimmick(const TouchEventItem& item, platform::GameObject* gimmickManager, bool isOnItem);
  void ShowGimmickCanvas();
  void HideGimmickCanvas();
  void CancelGimmickCanvas();
  bool IsGimmickOpen() const { return _isGimmickOpen; }
  bool IsItemGimmickOpen() const { return _isGimmickOpen && _isGimmickOnItem; }
  void ShowMessage(const std::string& messageId);
  const std::string& CurrentMessageId() const { return _currentMessageId; }
  void CloseMessage();
  void GetBadge(const TouchEventItem& item);
  void ClearGame();
  // The key-event entries whose object-state refresh waits for their
  // post-event message to close (in a room / on an inspected item).
  const std::optional<TouchEventItem>& SavedTouchEventItem() const { return _savedTouchEventItem; }
  const std::optional<TouchEventItem>& SavedTouchEventItemOnItem() const { return _savedTouchEventItemOnItem; }

  // ==== conditions (stage_manager_conditions.cpp) ====
  bool IsAvailableActionItem(const std::string& actionId) const;
  bool IsExecutedEvent(const std::string& eventId) const;
  bool CheckAndOrLockRestrictItem(bool useAndOrLockRestrictEnableList,
                                  const std::vector<AndOrLockRestrictListItem>& andOrLockRestrictEnableList,
                                  bool useAndAllRestrictEnableList,
                                  const std::vector<std::string>& andAllRestrictEnableList) const;
  // The same with an entry's four restriction fields.
  bool CheckAndOrLockRestrictItem(const TouchEventItem& item) const;
  // Kinds of event ids, told by prefix and tested in this order.
  static constexpr std::string_view PREFIX_GIMMICK = AppProperty::PREFIX::GIMMICK;
  static constexpr std::string_view PREFIX_KEY_EVENT = AppProperty::PREFIX::KEY_EVENT;
  static constexpr std::string_view PREFIX_SYSTEM_EVENT = AppProperty::PREFIX::SYSTEM_EVENT;
  static constexpr std::string_view PREFIX_OBJECT_ACTION = AppProperty::PREFIX::OBJECT_ACTION;
  // Whether `eventId` is at least as long as `prefix` and begins with it.
  static bool HasPrefix(std::string_view eventId, std::string_view prefix);

  // ==== progress (stage_manager_progress.cpp) ====
  void InitProcess();
  void LoadProcess();
  SaveKeyEvent* KeyEventExistsInSaveData(const std::string& keyEventId);
  const SaveKeyEvent* KeyEventExistsInSaveData(const std::string& keyEventId) const;
  SaveKeyEvent AddKeyEventInSaveData(const std::string& keyEventId, bool isExecuted, bool saveFile);
  SaveSystemEvent* SystemEventExistsInSaveData(const std::string& systemEventId);
  const SaveSystemEvent* SystemEventExistsInSaveData(const std::string& systemEventId) const;
  SaveSystemEvent AddSystemEventInSaveData(const std::string& systemEventId, bool isExecuted, bool saveFile);
  SaveGimmick* GimmickExistsInSaveData(const std::string& gimmickId);
  const SaveGimmick* GimmickExistsInSaveData(const std::string& gimmickId) const;
  SaveGimmick AddGimmickInSaveData(const std::string& gimmickId, bool isExecuted, bool saveFile);
  void SaveProcessForKeyEvent(const std::string& eventId);
  void SaveProcessForRoom(const std::string& roomId);
  void SaveProcessForGimmick(bool isAddition, const SaveGimmick* saveGimmick);
  void SaveProcessForItems();
  void SaveProcessForSystemEvents();
  bool IsHintUnlock(const std::string& hintId) const;
  bool IsAnswerUnlock(const std::string& hintId) const;
  void UnlockHint(const std::string& hintId);
  void UnlockAnswer(const std::string& hintId);
  // Replaces the hint list with every id of the stage's hint table, in table
  // order (empty ids skipped), hint and answer unlocked; saves "hints".
  void UnlockAllHintsAndAnswers(const std::vector<std::string>& hintTableIds);
  void SaveProcessForHints();
  // The saved room id, when the stage file holds one.
  std::optional<std::string> LoadSavedRoomId() const;
  std::string StageFileName() const;  // "f_" + stage id + ".es3"
  std::string HintFileName() const;   // "f_" + stage id + "_hints.es3"
  const std::vector<SaveItem>& SaveItemList() const { return _saveItemList; }
  const std::vector<SaveKeyEvent>& SaveKeyEventList() const { return _saveKeyEventList; }
  const std::vector<SaveSystemEvent>& SaveSystemEventList() const { return _saveSystemEventList; }
  const std::vector<SaveGimmick>& SaveGimmickList() const { return _saveGimmickList; }
  const std::vector<SaveHint>& SaveHintList() const { return _saveHintList; }
  std::vector<SaveGimmick>& MutableSaveGimmickList() { return _saveGimmickList; }
  std::vector<SaveRecord>& SaveRecordList() { return _saveRecordList; }
  std::vector<SaveSendData>& SaveSendDataList() { return _saveSendDataList; }

  // ==== rooms (stage_manager_rooms.cpp) ====
  bool RefreshMainCameraAndRoom(const std::string& roomId, bool forceRefresh, MoveRoomType moveType,
                                bool useRelayRoom, const std::string& relayRoomId, bool isGimmick, bool isMuteSe);
  void RefreshRoomObjects(const Room& room);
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

  // ==== items (stage_manager_items.cpp) ====
  void GetItem(const TouchEventItem& item);
  SaveItem AddItem(const std::string& itemId, bool saveFile);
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
  void OnDestroy() override;

 private:
  platform::Task DelayTask(float waitTime, std::function<void()> action);
  void StartUp();
  bool ShowingItemOrPopup() const { return IsActiveItemPopup() || IsAvailableItemCamera(); }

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
  std::vector<ObjectActionItem> _objectActionItemList;
  platform::Weak<TouchEvent> _savedSubsequentTouchEvent;
  std::optional<TouchEventItem> _savedTouchEventItem;        // refresh after the message (room)
  std::optional<TouchEventItem> _savedTouchEventItemOnItem;  // refresh after the message (item)
  // Puts the inspected item into another state: closes an item gimmick,
  // resets the item's object actions, shows the state's pose and areas.
  void SwitchInspectedItemState(const std::string& itemStateId);

  // ---- run-time state: items ----
  std::optional<std::string> _selectedItemId;
  platform::Weak<ListItemButton> _lastListItemButton;
  std::optional<std::string> _popupItemId;
  platform::Weak<platform::GameObject> _savedItemObject;
  platform::Weak<platform::GameObject> _savedItemEvent;
  std::optional<std::string> _savedItemStateId;

  // Conditions: the saved isExecuted of a gimmick, key-event or system-event
  // id (false when it has no entry); nothing for an id of another kind.
  std::optional<bool> SavedExecutedState(const std::string& eventId) const;

  // ---- run-time state: gimmick, message (until their screens exist) ----
  bool _isGimmickOpen = false;
  bool _isGimmickOnItem = false;
  std::optional<TouchEventItem> _savedGimmickItem;
  std::string _currentMessageId;

  // ---- progress lists ----
  std::vector<SaveItem> _saveItemList;
  std::vector<SaveKeyEvent> _saveKeyEventList;
  std::vector<SaveSystemEvent> _saveSystemEventList;
  std::vector<SaveGimmick> _saveGimmickList;
  std::vector<SaveHint> _saveHintList;
  std::vector<SaveRecord> _saveRecordList;
  std::vector<SaveSendData> _saveSendDataList;
};

}  // namespace kestrova
