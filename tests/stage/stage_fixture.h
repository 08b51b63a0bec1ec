// A stage scene built in code for the stage runtime's tests: a stage manager
// with rooms and their touch-area groups, an item stage with item models and
// their state groups, the inventory list, the message box and the canvases
// the runtime switches, over an engine whose save folder is a fresh
// temporary folder.
//
//   StageFixture stage;
//   stage.AddRoom("r01");
//   AnimatorStub& door = stage.AddAnimator("Door");
//   TouchEvent& area = stage.AddTouchArea("r01", "Door", {entry});
//   stage.Begin("r01");           // wakes the manager, plays its start-up, enters r01
//   area.OnPointerDown({});      // or stage.TapArea(area) through the interface layer
//   door.Complete();             // the animation ends
//
// Rooms, areas and items are added before Begin; Begin wakes the manager,
// which loads the saved progress of the stage id, so progress written to the
// save store before Begin is what the stage resumes with.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/physics.h"
#include "platform/save_store.h"
#include "platform/scene3d.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "presentation/base_animator.h"
#include "progress/save_data_controller.h"
#include "stage/list_item_button.h"
#include "stage/stage_components.h"
#include "stage/stage_manager.h"
#include "stage/touch_event.h"
#include "support/test_support.h"

namespace kestrova::test {

inline constexpr const char* kFixtureStageId = "Series01_Stage01";

// A stage animator that records what it is asked and finishes only when the
// test says so (Complete), like an animation that takes its time.
class AnimatorStub : public BaseAnimator {
  KESTROVA_COMPONENT("AnimatorStub")
 public:
  int startCount = 0;
  int lockCount = 0;
  int resetCount = 0;

  void StartAnimation() override { ++startCount; }
  void LockAnimation() override { ++lockCount; }
  void ResetAnimation() override { ++resetCount; }
  // Ends the running start or lock animation.
  void Complete() { OnComplete.Invoke(); }
};

// The gimmick a touch area opens, as far as a refused GIMMICK entry sees it.
class GimmickStub : public platform::Component, public PostLockMessageSource {
  KESTROVA_COMPONENT_NO_FIELDS("GimmickStub")
 public:
  bool usePostLockMessage = false;
  std::string postLockMessageId;

  bool UsePostLockMessage() const override { return usePostLockMessage; }
  const std::string& PostLockMessageId() const override { return postLockMessageId; }
};

class StageFixture {
 public:
  // `saveFileIo`, when given, makes the save store's file steps (a crash test's).
  explicit StageFixture(std::string stageId = kFixtureStageId,
                        std::function<std::unique_ptr<platform::SaveFileIo>()> saveFileIo = {})
      : _stageId(std::move(stageId)),
        _engine(
            [&] {
              platform::EngineSettings settings = EngineSettingsIn(_dir);
              settings.saveFileIo = std::move(saveFileIo);
              return settings;
            }(),
            std::make_unique<platform::FixedDeviceInfo>("English")) {
    _engine.Registry().Register<ListItemButton>();
    // The manager names its stage after the active scene.
    const bool loaded = _engine.LoadSceneFromText(
        _stageId, R"({"format": "kestrova-scene", "version": 1, "objects": []})", "fixture.json");
    EXPECT_TRUE(loaded) << "the fixture's empty stage scene did not load";
    Build();
  }

  platform::Engine& Engine() { return _engine; }
  platform::SaveStore& Saves() { return _engine.Saves(); }
  StageManager& Manager() { return *_manager; }
  const std::string& StageId() const { return _stageId; }
  std::filesystem::path SaveFolder() const { return _dir.Path() / "saves"; }
  std::filesystem::path StageFilePath() const { return SaveFolder() / ("f_" + _stageId + ".es3"); }
  std::filesystem::path HintFilePath() const { return SaveFolder() / ("f_" + _stageId + "_hints.es3"); }

  // ---- building, before Begin ----

  // A room camera (with its RoomInfo) and the room's touch-area group.
  RoomInfo& AddRoom(const std::string& roomId, const std::string& backRoomId = "") {
    platform::GameObject& room = _cameras->AddChild(roomId);
    room.AddComponent<platform::Camera>().SetEnabled(false);
    RoomInfo& info = room.AddComponent<RoomInfo>();
    info.backRoomId = backRoomId;
    platform::GameObject& group = _roomEventsPanel->AddChild(roomId);
    group.AddComponent<platform::RectTransform>();
    _roomGroups[roomId] = &group;
    return info;
  }

  // A touch area in a room's group, covering the whole screen.
  TouchEvent& AddTouchArea(const std::string& roomId, const std::string& name, std::vector<TouchEventItem> items) {
    platform::GameObject* group = _roomGroups.at(roomId);
    platform::GameObject& area = group->AddChild(name);
    platform::RectTransform& rect = area.AddComponent<platform::RectTransform>();
    rect.SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f));
    rect.SetSizeDelta(glm::vec2(0.0f));
    area.AddComponent<TouchAreaImage>();
    TouchEvent& touchEvent = area.AddComponent<TouchEvent>();
    touchEvent.EventItemList = std::move(items);
    return touchEvent;
  }

  // An item model under the item stage, with a state group per state id (the
  // first state an item shows is its id + "a").
  ItemInfo& AddItemModel(const std::string& itemId, const std::vector<std::string>& stateIds) {
    platform::GameObject& model = _targetItem->AddChild(itemId);
    model.SetActive(false);
    ItemInfo& info = model.AddComponent<ItemInfo>();
    info.itemId = itemId;
    platform::GameObject& group = _itemEventsPanel->AddChild(itemId + "_event");
    group.SetActive(false);
    for (const std::string& stateId : stateIds) {
      info.itemStateIDAndTransformList.push_back(ItemIDAndTransform{stateId, {}, {}, glm::vec3(1.0f)});
      _itemStateGroups[stateId] = &group.AddChild(stateId);
    }
    return info;
  }

  // A touch area of an item state, reached through the popup's ray cast.
  TouchEvent& AddItemTouchArea(const std::string& stateId, const std::string& name, std::vector<TouchEventItem> items) {
    platform::GameObject& area = _itemStateGroups.at(stateId)->AddChild(name);
    area.AddComponent<platform::BoxCollider>();
    TouchEvent& touchEvent = area.AddComponent<TouchEvent>();
    touchEvent.IsOnItem = true;
    touchEvent.EventItemList = std::move(items);
    return touchEvent;
  }

  // An animator object outside the interface, as scene furniture.
  template <class Animator = AnimatorStub>
  Animator& AddAnimator(const std::string& name) {
    return _furniture->AddChild(name).AddComponent<Animator>();
  }
  // A plain scene object (an item placed into the scene, a refresher's target).
  platform::GameObject& AddObject(const std::string& name, bool active = true) {
    platform::GameObject& object = _furniture->AddChild(name);
    object.SetActive(active);
    return object;
  }
  GimmickStub& AddGimmick(const std::string& name) { return _furniture->AddChild(name).AddComponent<GimmickStub>(); }

  void AddMessage(const std::string& messageId, std::vector<std::string> jp, std::vector<std::string> en) {
    MessageInfo info;
    info.name = messageId;
    info.messageListJP = std::move(jp);
    info.messageListEN = std::move(en);
    _messages->Messages.push_back(std::move(info));
  }

  // ---- running ----

  // Wakes the stage manager (it loads the stage's progress), plays its
  // start-up until touch is on, and enters `roomId` at once.
  void Begin(const std::string& roomId) {
    _managerObject->SetActive(true);
    for (int frame = 0; frame < 80 && !_manager->IsAvailableTouch(); ++frame) Step();
    EXPECT_TRUE(_manager->IsAvailableTouch()) << "the stage start-up did not open touch";
    if (!roomId.empty()) {
      EXPECT_TRUE(_manager->RefreshMainCameraAndRoom(roomId, false, MoveRoomType::MOVE_NULL, false, "", false, true))
          << "no room " << roomId;
    }
  }

  void Step(float seconds = 1.0f / 60.0f) { _engine.Step(seconds); }
  void Play(float seconds) {
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) Step();
  }

  // Presses and releases the middle of the screen through the interface
  // layer: the topmost room touch area gets it.
  void TapScreen() {
    _engine.Input().Tap(glm::vec2(240.0f, 400.0f));
    Step();
  }

  // Puts one of `itemId` into the inventory (and its cell into the list).
  void GiveItem(const std::string& itemId, int count = 1) {
    for (int i = 0; i < count; ++i) _manager->AddItem(itemId, true);
    _manager->RefreshItemListView();
  }
  // Selects the item's cell, as one tap on it does.
  void SelectItem(const std::string& itemId) {
    ListItemButton* cell = _manager->FindListItemButton(itemId);
    ASSERT_NE(cell, nullptr) << "no inventory cell for " << itemId;
    _manager->TouchItemInList(*cell);
  }
  // Opens the item popup on `itemId`.
  void InspectItem(const std::string& itemId) { _manager->ShowItemCamera(itemId); }

  // ---- scene parts ----
  platform::Canvas& RoomEventsCanvas() { return *_roomEventsCanvas; }
  platform::Canvas& GimmickCanvas() { return *_gimmickCanvas; }
  platform::GameObject& MoveButtons() { return *_moveButtons; }
  platform::GameObject& MessageArea() { return *_messageArea; }
  platform::Text& MessageText() { return *_messageText; }
  platform::Camera& MainCamera() { return *_mainCamera; }
  platform::GameObject& RoomGroup(const std::string& roomId) { return *_roomGroups.at(roomId); }
  platform::GameObject& ItemStateGroup(const std::string& stateId) { return *_itemStateGroups.at(stateId); }
  platform::Camera& ItemCamera() { return *_itemCamera; }

  // The saved value under `key` in the stage file, when there is one.
  template <class T>
  std::optional<T> Saved(std::string_view key) {
    return _engine.Saves().Load<T>(key, "f_" + _stageId + ".es3");
  }

 private:

  void Build() {
    _managerObject = &_engine.CreateObject("Stage");
    _managerObject->SetActive(false);  // woken by Begin, once the scene is wired
    _manager = &_managerObject->AddComponent<StageManager>();

    platform::GameObject& mainCamera = _engine.CreateObject("Main Camera");
    _mainCamera = &mainCamera.AddComponent<platform::Camera>();
    mainCamera.AddComponent<platform::PhysicsRaycaster>();  // presses reach the scene's boxes
    _cameras = &_engine.CreateObject("Cameras");

    platform::GameObject& itemCamera = _engine.CreateObject("Item Camera");
    _itemCamera = &itemCamera.AddComponent<platform::Camera>();
    _itemCamera->SetEnabled(false);
    _targetItem = &_engine.CreateObject("Items");
    _furniture = &_engine.CreateObject("Furniture");

    platform::GameObject& canvas = _engine.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    // The inventory first, so that the room's touch areas draw over its cells.
    platform::GameObject& inventory = canvas.AddChild("Inventory");
    platform::GameObject& itemBox = inventory.AddChild("ItemBox");
    itemBox.SetActive(false);
    itemBox.AddComponent<platform::RectTransform>();
    ListItemButton& templateCell = itemBox.AddComponent<ListItemButton>();
    templateCell.itemImage.Set(&itemBox.AddChild("Icon").AddComponent<platform::Image>());
    templateCell.overImage.Set(&itemBox.AddChild("Over").AddComponent<platform::Image>());
    templateCell.itemCountText.Set(&itemBox.AddChild("Count").AddComponent<platform::Text>());

    platform::GameObject& roomEvents = canvas.AddChild("RoomEvents");
    _roomEventsCanvas = &roomEvents.AddComponent<platform::Canvas>();
    _roomEventsPanel = &roomEvents.AddChild("Panel");
    platform::RectTransform& panelRect = _roomEventsPanel->AddComponent<platform::RectTransform>();
    panelRect.SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f));
    panelRect.SetSizeDelta(glm::vec2(0.0f));

    platform::GameObject& itemEvents = canvas.AddChild("ItemEvents");
    _itemEventsCanvas = &itemEvents.AddComponent<platform::Canvas>();
    _itemEventsCanvas->SetEnabled(false);
    _itemEventsPanel = &itemEvents.AddChild("Panel");

    platform::GameObject& gimmick = canvas.AddChild("Gimmick");
    _gimmickCanvas = &gimmick.AddComponent<platform::Canvas>();
    _gimmickCanvas->SetEnabled(false);

    _moveButtons = &canvas.AddChild("MoveButtons");
    platform::GameObject& left = _moveButtons->AddChild("Left");
    platform::GameObject& right = _moveButtons->AddChild("Right");
    platform::GameObject& back = _moveButtons->AddChild("Back");
    platform::GameObject& stepBack = _moveButtons->AddChild("StepBack");

    _messageArea = &canvas.AddChild("MessageArea");
    _messageArea->SetActive(false);
    _messageText = &_messageArea->AddChild("Text").AddComponent<platform::Text>();
    platform::GameObject& messageClose = _messageArea->AddChild("Close");

    _messages = &_engine.CreateObject("Messages").AddComponent<MessageDataBase>();
    SaveDataController& saveData = _engine.CreateObject("SaveData").AddComponent<SaveDataController>();

    StageManager& m = *_manager;
    m.MainCamera.Set(_mainCamera);
    m.ItemCamera.Set(_itemCamera);
    m._camerasTransform.Set(_cameras);
    m._roomEventsPanel.Set(_roomEventsPanel);
    m._itemEventsPanel.Set(_itemEventsPanel);
    m._targetItem.Set(_targetItem);
    m._itemListContent.Set(&inventory);
    m._itemBox.Set(&itemBox);
    m._roomEventsCanvas.Set(_roomEventsCanvas);
    m._itemEventsCanvas.Set(_itemEventsCanvas);
    m._gimmickCanvas.Set(_gimmickCanvas);
    m._messageArea.Set(_messageArea);
    m._messageText.Set(_messageText);
    m._messageCloseButton.Set(&messageClose);
    m._moveButtons.Set(_moveButtons);
    m._moveLeftButton.Set(&left);
    m._moveRightButton.Set(&right);
    m._moveBackButton.Set(&back);
    m._moveStepBackButton.Set(&stepBack);
    m._messageDataBase.Set(_messages);
    m._saveDataController.Set(&saveData);
  }

  std::string _stageId;
  TempDir _dir;
  platform::Engine _engine;
  platform::GameObject* _managerObject = nullptr;
  StageManager* _manager = nullptr;
  platform::Camera* _mainCamera = nullptr;
  platform::Camera* _itemCamera = nullptr;
  platform::GameObject* _cameras = nullptr;
  platform::GameObject* _targetItem = nullptr;
  platform::GameObject* _furniture = nullptr;
  platform::Canvas* _roomEventsCanvas = nullptr;
  platform::GameObject* _roomEventsPanel = nullptr;
  platform::Canvas* _itemEventsCanvas = nullptr;
  platform::GameObject* _itemEventsPanel = nullptr;
  platform::Canvas* _gimmickCanvas = nullptr;
  platform::GameObject* _moveButtons = nullptr;
  platform::GameObject* _messageArea = nullptr;
  platform::Text* _messageText = nullptr;
  MessageDataBase* _messages = nullptr;
  std::map<std::string, platform::GameObject*> _roomGroups;
  std::map<std::string, platform::GameObject*> _itemStateGroups;
};

// Entry builders for the common cases; tests set the other fields directly.
inline TouchEventItem MakeEntry(TouchEventType type, std::string eventId) {
  TouchEventItem item;
  item.eventType = type;
  item.eventId = std::move(eventId);
  return item;
}
inline TouchEventItem WithAnimator(TouchEventItem item, platform::GameObject& animator) {
  item.useEventAnimator = true;
  item.eventAnimator.Set(&animator);
  return item;
}
// A restriction of one group with one condition: `eventId` in state `isExecuted`.
inline TouchEventItem WithCondition(TouchEventItem item, std::string eventId, bool isExecuted) {
  item.useAndOrLockRestrictEnableList = true;
  item.andOrLockRestrictEnableList.push_back(
      AndOrLockRestrictListItem{{AndOrLockRestrictItem{std::move(eventId), isExecuted}}});
  return item;
}

}  // namespace kestrova::test
