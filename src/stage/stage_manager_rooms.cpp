// Rooms and navigation: camera moves between rooms with their transitions,
// what a room switches when it becomes current, the move buttons, the
// waypoint markers and the mark grid of the pinpoint hint.
#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene3d.h"
#include "platform/transform.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progress/global_records.h"
#include "stage/stage_components.h"
#include "stage/stage_manager.h"

#include "presentation/room_animation_and_sound_player.h"
#include "stage/touch_event.h"

namespace kestrova {
namespace {

// Moves the main camera between the rooms of RoomList and switches what belongs to each room: its
// objects, ambience, touch areas and move buttons. RefreshRoomAndGuideList has to fill the list
// first, since an empty list refuses each move. The button handlers choose a target and call
// RefreshMainCameraAndRoom, which cuts, fades or travels there and finishes in ShowArrivedRoom.
// _currentRoom changes as soon as a move is set up, not on arrival, and _isAvailableTouch holds
// the button handlers off while the camera is under way.
constexpr float kDefaultLegDuration = 0.5f;
constexpr float kLadderSlowRelayLegDuration = 0.5f;
constexpr float kFadeCoverDuration = 1.5f;
constexpr float kFadeRevealDuration = 1.5f;
// Counted from the start of the fade: 1.5 s to cover plus 1.5 s to reveal gives 3.0 s. If either
// of those changes, this must change with them, or touches return too early or too late.
constexpr float kFadeTouchDelay = 3.0f;
constexpr const char* kGuideImageName = "GuideImage";

void SetActiveIfDiffers(platform::GameObject* object, bool active) {
  if (object && object->ActiveSelf() != active) object->SetActive(active);
}

template <class C>
void SetEnabledIfDiffers(C* component, bool enabled) {
  if (component && component->IsEnabled() != enabled) component->SetEnabled(enabled);
}

// Puts the camera at a room's pose in world space. A camera at the top of
// the scene takes the angles as they are written, so they read back exactly.
void PlaceCamera(platform::Transform& camera, const Room& room) {
  if (camera.Parent() == nullptr) {
    camera.SetLocalPosition(room.roomPosition);
    camera.SetLocalEulerAngles(room.roomRotation);
  } else {
    // Under a parent the pose is set in world space, so the parent's own position and rotation are
    // not added to it.
    camera.SetPosition(room.roomPosition);
    camera.SetRotation(platform::EulerToQuat(room.roomRotation));
  }
}

void ApplyFarDistance(platform::Camera* camera, const Room& room) {
  if (camera && camera->farClipPlane != room.roomCameraFar) camera->farClipPlane = room.roomCameraFar;
}

// One switch of RefreshRoomObjects: `wanted` is what the room asks for,
// `remembered` what the previous room switched; `onValue` is the state the
// room's object takes while the room is current.
void SwitchRoomObject(platform::GameObject* wanted, platform::Weak<platform::GameObject>& remembered, bool onValue) {
  if (wanted) {
    platform::GameObject* last = remembered.Get();
    // Example with onValue true: room A shows a lamp, room B a door, room C nothing. Entering B
    // switches the lamp off and the door on; entering C switches the door off.
    if (last && last != wanted) {
      SetActiveIfDiffers(last, !onValue);
      remembered = nullptr;
    }
    // An object that is already remembered is left alone, so refreshing the same room does not
    // undo a switch made in the meantime.
    if (!remembered.Get()) {
      remembered = wanted;
      SetActiveIfDiffers(wanted, onValue);
    }
  } else {
    // The object gets the opposite of onValue, not the state it had before the room was entered.
    SetActiveIfDiffers(remembered.Get(), !onValue);
    remembered = nullptr;
  }
}

// The room's ambience player plays while its own condition holds.
bool AmbienceMayPlay(const StageManager& stage, platform::GameObject& object) {
  auto* player = object.GetComponent<RoomAnimationAndSoundPlayer>();
  return player && stage.CheckAndOrLockRestrictItem(true, player->GetAndOrLockRestrictEnableList(), false, {});
}
void StartAmbience(platform::GameObject& object) {
  if (auto* player = object.GetComponent<RoomAnimationAndSoundPlayer>()) player->PlayAnimation();
}
void StopAmbience(platform::GameObject& object) {
  if (auto* player = object.GetComponent<RoomAnimationAndSoundPlayer>()) player->StopAnimation();
}

}  // namespace

// ---- the transition table ----

float StageManager::MoveDuration(MoveRoomType type) {
  // The length in seconds of one leg, not of the whole trip: a default move through a relay room
  // takes 0.5 + 0.5 = 1.0 s. A zero for MOVE_NO_SOUND still goes through the sequence and its
  // callbacks, while MOVE_NULL is handled as a cut.
  switch (type) {
    case MoveRoomType::MOVE_NULL: return 0.0f;
    case MoveRoomType::MOVE_LADDER_SLOW: return 3.5f;
    case MoveRoomType::MOVE_FADE: return kFadeCoverDuration;
    case MoveRoomType::MOVE_JET_SLOW: return 2.0f;
    case MoveRoomType::MOVE_JET_FAST: return 1.0f;
    case MoveRoomType::MOVE_JET_LANDING: return 2.0f;
    case MoveRoomType::MOVE_NO_SOUND: return 0.0f;
    default: return kDefaultLegDuration;
  }
}

const char* StageManager::MoveSound(MoveRoomType type) {
  // A null result means a silent move. MOVE_NULL has no case of its own and gets the footstep,
  // which is why the cut can hand the result to PlaySE without testing it.
  switch (type) {
    case MoveRoomType::MOVE_LADDER_SLOW: return "ladder_slow1";
    case MoveRoomType::MOVE_LADDER_FAST: return "ladder_fast1";
    case MoveRoomType::MOVE_FADE: return nullptr;
    case MoveRoomType::MOVE_JET_SLOW: return "fly_short1";
    case MoveRoomType::MOVE_JET_FAST: return "fly_short2";
    case MoveRoomType::MOVE_JET_LANDING: return "fly_short3";
    case MoveRoomType::MOVE_TV: return "tv1";
    case MoveRoomType::MOVE_DIVE_INTO_WATER: return "water4";
    case MoveRoomType::MOVE_NO_SOUND: return nullptr;
    default: return "walk_footstep1";
  }
}

// ---- moving ----

bool StageManager::RefreshMainCameraAndRoom(const std::string& roomId, bool forceRefresh, MoveRoomType moveType,
                                            bool useRelayRoom, const std::string& relayRoomId, bool isGimmick,
                                            bool isMuteSe) {
  // Works in two ways. A forced refresh ignores roomId and checks the current room again without
  // moving the camera; otherwise the room is looked up and a move begins. True means that the move
  // was set up, not that the camera has arrived; false means that nothing was moved.
  platform::log::Trace("StageManager", "RefreshMainCameraAndRoom");
  if (RoomList.empty()) return false;

  Room target;
  if (forceRefresh) {
    // Before the first move there is no room to refresh.
    if (!_currentRoom) return false;
    target = *_currentRoom;
    ChangeRoomName(target);
  } else {
    const Room* found = nullptr;
    const Room* relay = nullptr;
    const bool wantRelay = useRelayRoom && !relayRoomId.empty();
    for (const Room& room : RoomList) {
      if (!found && !roomId.empty() && room.roomId == roomId) found = &room;
      if (wantRelay && !relay && room.roomId == relayRoomId) relay = &room;
      // The search stops early only once everything wanted has been found. A relay room that does
      // not exist does not stop the move: the camera then goes straight to the target.
      if (found && (!wantRelay || relay)) break;
    }
    if (!found) {
      KLOG_DEBUG("stage", "RefreshMainCameraAndRoom: no room \"{}\"", roomId);
      return false;
    }
    // Copied out of the list, because the callbacks below run after this method has returned and
    // need a room of their own.
    target = *found;
    std::optional<Room> relayRoom;
    if (relay) relayRoom = *relay;

    platform::Camera* camera = MainCamera.Get();
    // A cut places the camera at the target at once; the relay room plays a part only in the
    // travelling branch.
    if (moveType == MoveRoomType::MOVE_NULL) {
      HideRoomName();
      if (!isMuteSe) PlaySE(MoveSound(moveType));
      if (camera) {
        PlaceCamera(camera->GetTransform(), target);
        ApplyFarDistance(camera, target);
      }
      ShowArrivedRoom(target, isGimmick, false);
    } else if (moveType == MoveRoomType::MOVE_FADE) {
      _isAvailableTouch = false;
      HidePurpose();
      HideRoomName();
      HideRoomEventsCanvas();
      HideMoveButtons();
      FadeIn(kFadeCoverDuration);
      // The camera and the room's objects change only when the screen is covered, so the player
      // does not see the jump. The name and the buttons return at the same moment, under the
      // cover.
      DelayMethod(kFadeCoverDuration, [this, target, isGimmick] {
        RefreshRoomObjects(target);
        if (platform::Camera* cam = MainCamera.Get()) {
          PlaceCamera(cam->GetTransform(), target);
          ApplyFarDistance(cam, target);
        }
        ShowArrivedRoom(target, isGimmick, true);
        FadeOut(kFadeRevealDuration);
      });
      // Timed from now and not from the callback above, so touches come back when the reveal has
      // ended.
      DelayMethod(kFadeTouchDelay, [this] { _isAvailableTouch = true; });
    } else {
      platform::TweenManager& tweens = GetEngine().Tweens();
      platform::Sequence sequence = tweens.CreateSequence();
      // Held back until all its legs and callbacks are in place; Play at the end lets it run.
      sequence.Pause();
      sequence.SetLink(*this);
      const char* sound = MoveSound(moveType);
      sequence.OnStart([this, isMuteSe, sound] {
        _isAvailableTouch = false;
        HidePurpose();
        HideRoomName();
        HideRoomEventsCanvas();
        HideMoveButtons();
        if (!isMuteSe && sound) PlaySE(sound);
      });
      // Each leg moves and turns the camera together; without a camera the
      // legs keep their length so the move still takes its time.
      auto appendLeg = [&](const Room& to, float duration) {
        if (camera) {
          platform::Transform& t = camera->GetTransform();
          sequence.Append(tweens.LocalMove(t, to.roomPosition, duration))
              .Join(tweens.LocalRotate(t, to.roomRotation, duration));
        } else {
          sequence.AppendInterval(duration);
        }
      };
      float duration = MoveDuration(moveType);
      if (relayRoom) {
        appendLeg(*relayRoom, duration);
        // The relay leg up a slow ladder takes 3.5 s and the rest 0.5 s, so that trip lasts 4.0 s.
        // Without a relay the single leg takes the full 3.5 s.
        if (moveType == MoveRoomType::MOVE_LADDER_SLOW) duration = kLadderSlowRelayLegDuration;
      }
      appendLeg(target, duration);
      sequence.OnComplete([this, target, isGimmick] {
        // The far distance changes only on arrival, so the trip itself is seen with the distance
        // of the room being left.
        ApplyFarDistance(MainCamera.Get(), target);
        ShowArrivedRoom(target, isGimmick, true);
        _isAvailableTouch = true;
      });
      sequence.Play();
    }

    // Done at once, though the camera may still be travelling: the steps below and the callers'
    // saves work with the new room. _lastRoom is what the back button later compares with
    // subBackRoomId.
    _lastRoom = _currentRoom;
    _currentRoom = target;

    // A touch-area group carries the name of its room. If the panel has none for this room,
    // _lastRoomEvent stays empty and the area refresh at the end does nothing.
    _lastRoomEvent = nullptr;
    if (platform::GameObject* panel = _roomEventsPanel.Get()) {
      for (const auto& group : panel->Children()) {
        if (group->IsDestroying()) continue;
        if (group->Name() == roomId && !_lastRoomEvent.Get()) {
          SetActiveIfDiffers(group.get(), true);
          _lastRoomEvent = group.get();
        } else {
          SetActiveIfDiffers(group.get(), false);
        }
      }
    }
  }

  // From here on both ways run on target, so a forced refresh also checks the ambience condition,
  // the room's objects and the touch areas against the present progress.
  RoomInfo* info = target.roomInfo.Get();
  platform::GameObject* player = info ? info->roomAnimationAndSoundPlayer.Get() : nullptr;
  if (player && AmbienceMayPlay(*this, *player)) {
    _lastRoomAnimationAndSoundPlayer = player;
    StartAmbience(*player);
  } else {
    if (platform::GameObject* playing = _lastRoomAnimationAndSoundPlayer.Get()) StopAmbience(*playing);
    _lastRoomAnimationAndSoundPlayer = nullptr;
  }

  // A fade switches the objects in its delayed callback, under the cover; switching them here
  // would show the change before the screen is dark.
  if (moveType != MoveRoomType::MOVE_FADE) RefreshRoomObjects(target);

  if (!forceRefresh) {
    // Only a real move resets the object action, and the room being entered can opt out. A room
    // without RoomInfo has no such flag and gets the reset.
    if (!info || !info->useCancelResetObjectAction) ResetObjectActionItem(false);
    RefreshMoveButtons();
  }

  RefreshRoomAndItemEvents(_lastRoomEvent.Get());
  return true;
}

// A room without RoomInfo asks for nothing, which undoes whatever the previous room had switched.
// The mask counts only while useCameraMask is set, even if a mask object is assigned.
void StageManager::RefreshRoomObjects(const Room& room) {
  RoomInfo* info = room.roomInfo.Get();
  SwitchRoomObject(info ? info->objectToShow.Get() : nullptr, _lastObjectToShow, true);
  SwitchRoomObject(info ? info->objectToHide.Get() : nullptr, _lastObjectToHide, false);
  platform::GameObject* mask = info && info->useCameraMask ? info->cameraMask.Get() : nullptr;
  SwitchRoomObject(mask, _lastCameraMask, true);
}

// The order of the entries matters. The first entry whose required item is not met hides the area,
// even if a later entry would allow it; the first one that meets both tests shows it. If entry 1
// has its item but is locked and entry 2 lacks its item, the area is hidden. An area whose entries
// are all locked is hidden too.
bool StageManager::TouchAreaShows(const TouchEvent& touchEvent) const {
  for (const TouchEventItem& entry : touchEvent.EventItemList) {
    if (!touchEvent.CheckRequiredItem(entry)) return false;
    if (CheckAndOrLockRestrictItem(entry)) return true;
  }
  return false;
}

// Serves both kinds of parent: a room's group and the active state of the item in the popup. Null
// is accepted for rooms that have no group.
void StageManager::RefreshRoomAndItemEvents(platform::GameObject* parentEvents) {
  if (!parentEvents) return;
  for (const auto& child : parentEvents->Children()) {
    const TouchEvent* touchEvent = child->GetComponent<TouchEvent>();
    // An area without entries of its own has nothing to decide by: it keeps
    // the state it was laid out with (a cover that catches taps, an area
    // that borrows a linked list).
    if (!touchEvent || touchEvent->EventItemList.empty()) continue;
    SetActiveIfDiffers(child.get(), TouchAreaShows(*touchEvent));
  }
}

// ---- move buttons, touch-area canvas, room name ----

void StageManager::RefreshMoveButtons() {
  const RoomInfo* info = _currentRoom ? _currentRoom->roomInfo.Get() : nullptr;
  // Without RoomInfo the buttons keep the state they had in the previous room.
  if (!info) return;
  SetActiveIfDiffers(_moveLeftButton.Get(), !info->leftRoomId.empty());
  SetActiveIfDiffers(_moveRightButton.Get(), !info->rightRoomId.empty());
  // There is one way back but two buttons for it; useMoveStepBack picks which of them shows, so
  // they are never switched on together here.
  const bool hasBack = !info->backRoomId.empty();
  SetActiveIfDiffers(_moveStepBackButton.Get(), hasBack && info->useMoveStepBack);
  SetActiveIfDiffers(_moveBackButton.Get(), hasBack && !info->useMoveStepBack);
}

// Switches the parent of all the move buttons. Which of them appear inside it is decided
// separately by RefreshMoveButtons.
void StageManager::ShowMoveButtons() { SetActiveIfDiffers(_moveButtons.Get(), true); }
void StageManager::HideMoveButtons() { SetActiveIfDiffers(_moveButtons.Get(), false); }

void StageManager::ShowRoomEventsCanvas() { SetEnabledIfDiffers(_roomEventsCanvas.Get(), true); }
void StageManager::HideRoomEventsCanvas() { SetEnabledIfDiffers(_roomEventsCanvas.Get(), false); }

// The common end of all three kinds of move. While an item or popup is showing, the room's name,
// touch areas and buttons stay hidden, and HideItemCamera brings them back when the popup closes.
// The gimmick canvas does not depend on that test.
void StageManager::ShowArrivedRoom(const Room& target, bool isGimmick, bool travelled) {
  ChangeRoomName(target);
  if (!ShowingItemOrPopup()) {
    ShowRoomName();
    ShowRoomEventsCanvas();
    ShowMoveButtons();
    // The purpose shows again only after a travel or fade hid it.
    if (travelled) ShowPurpose();
  }
  if (isGimmick) ShowGimmickCanvas();
}

void StageManager::ShowRoomName() {
  platform::Text* label = _roomName.Get();
  if (label && !label->IsActiveAndEnabled()) label->SetEnabled(true);
  platform::Image* background = _roomNameBackgroundImage.Get();
  // The background appears only behind a name that has text, so an unnamed room shows no empty
  // plate. ChangeRoomName must therefore run before this, as it does in ShowArrivedRoom.
  if (background && label && !label->text.empty() && !background->IsActiveAndEnabled()) {
    background->SetEnabled(true);
  }
}

void StageManager::HideRoomName() {
  if (platform::Text* label = _roomName.Get(); label && label->IsActiveAndEnabled()) label->SetEnabled(false);
  if (platform::Image* background = _roomNameBackgroundImage.Get(); background && background->IsActiveAndEnabled()) {
    background->SetEnabled(false);
  }
}

void StageManager::ChangeRoomName(const Room& room) {
  ChangePurpose();
  platform::Text* label = _roomName.Get();
  const RoomInfo* info = room.roomInfo.Get();
  // A room without RoomInfo leaves the label with the previous room's name.
  if (!label || !info) return;
  const std::string& name = IsEnglish(GetEngine().Saves()) ? info->roomNameEN : info->roomNameJP;
  if (label->text != name) label->text = name;
}

// ---- the move buttons' handlers ----

namespace {

// A side button's move: a cut, through the relay room when it is used; the
// new room is saved when the move happened.
void MoveSideways(StageManager& stage, const std::string& target, bool useRelay, const std::string& relay) {
  // An empty or unknown target makes the move fail, and then nothing is saved.
  if (!stage.RefreshMainCameraAndRoom(target, false, MoveRoomType::MOVE_NULL, useRelay, relay, false, false)) return;
  if (std::optional<std::string> current = stage.GetCurrentRoomId()) stage.SaveProcessForRoom(*current);
}

}  // namespace

void StageManager::ButtonClickForMoveToLeftRoom() {
  platform::log::Trace("StageManager", "ButtonClickForMoveToLeftRoom");
  // Touches are off during a fade or a trip, so a second tap cannot start another move on top of
  // it.
  if (!_isAvailableTouch || !_currentRoom) return;
  if (const RoomInfo* info = _currentRoom->roomInfo.Get()) {
    MoveSideways(*this, info->leftRoomId, info->useRelayMoveLeft, info->relayMoveLeftRoomId);
  }
}

void StageManager::ButtonClickForMoveToRightRoom() {
  platform::log::Trace("StageManager", "ButtonClickForMoveToRightRoom");
  if (!_isAvailableTouch || !_currentRoom) return;
  if (const RoomInfo* info = _currentRoom->roomInfo.Get()) {
    MoveSideways(*this, info->rightRoomId, info->useRelayMoveRight, info->relayMoveRightRoomId);
  }
}

void StageManager::ButtonClickForMoveToBackRoom() {
  platform::log::Trace("StageManager", "ButtonClickForMoveToBackRoom");
  if (!_isAvailableTouch || !_currentRoom) return;
  RoomInfo* info = _currentRoom->roomInfo.Get();
  if (!info) return;

  // A way back whose conditions do not hold leaves everything as it is: the player hears the
  // sound, may get a message, and an open gimmick stays open.
  if (info->useMoveRestrictionsForBackRoom &&
      !CheckAndOrLockRestrictItem(true, info->GetAndOrLockRestrictEnableList(), false, {})) {
    if (info->useMessageForMoveRestrictions) ShowMessage(info->messageIdForMoveRestrictions);
    info->PlaySound();
    return;
  }

  CancelGimmickCanvas();
  HideGimmickCanvas();

  std::string target = info->backRoomId;
  // The way back can depend on where the player came from. With backRoomId "hall" and
  // subBackRoomId "desk", a player who was last at "desk" returns there and anyone else goes to
  // "hall". The test for an empty id keeps an unset subBackRoomId from matching.
  if (_lastRoom && !_lastRoom->roomId.empty() && _lastRoom->roomId == info->subBackRoomId) {
    target = info->subBackRoomId;
  }
  const std::string relay = info->relayMoveBackRoomId;
  if (RefreshMainCameraAndRoom(target, false, info->moveRoomTypeForStepBack, info->useRelayMoveBack, relay, false,
                               false)) {
    // After a successful move _currentRoom is already the destination, so that room is saved even
    // while the camera is still on its way.
    SaveProcessForRoom(_currentRoom->roomId);
  }
}

// ---- waypoint markers ----

void StageManager::ButtonClickForMoveGuide() {
  platform::log::Trace("StageManager", "ButtonClickForMoveGuide");
  PlaySE("button_switch12");
  bool isAvailable = false;
  UpdateConfig(GetEngine().Saves(), [&](SaveConfig& config) {
    config.configMoveGuide = !config.configMoveGuide;
    // Carried out of the callback so that the markers follow the value just written to the config,
    // not a separate copy of the setting.
    isAvailable = config.configMoveGuide;
  });
  // The on/off picture of the markers' switch (_moveGuideSwitchImage) is
  // changed by its SwitchImage component, which the interface controls add;
  // until then the switch keeps its picture.
  ChangeMoveGuide(isAvailable);
}

void StageManager::ChangeMoveGuide(bool isAvailable) {
  for (const auto& image : GuideImageList) SetEnabledIfDiffers(image.Get(), isAvailable);
}

void StageManager::RefreshMoveGuideImage() {
  const std::optional<SaveConfig> config = LoadConfig(GetEngine().Saves());
  // Only ever switches the markers off. When the setting is on, or there is no config yet, they
  // keep their present state.
  if (!config) return;
  // The switch picture follows the setting once SwitchImage exists (see
  // ButtonClickForMoveGuide); the markers themselves are switched here.
  if (!config->configMoveGuide) ChangeMoveGuide(false);
}

// ---- the pinpoint hint's mark grid ----

void StageManager::InitMarkPositionListForHint() {
  _markPositionList.clear();
  constexpr float kStep = 52.0f;
  constexpr float kColumnStep = 48.0f;
  for (int row = 0; row < MAX_COUNT_MARK_POSITIONS_Y; ++row) {
    // Rows run downwards from the largest y. With 5 rows the middle index is 2, giving 104, 52, 0,
    // -52 and -104. The half is an integer division, so an even number of rows is not centred: 4
    // rows give 52, 0, -52 and -104.
    const float y = kStep * static_cast<float>((MAX_COUNT_MARK_POSITIONS_Y - 1) / 2 - row);
    for (int column = 0; column < MAX_COUNT_MARK_POSITIONS_X; ++column) {
      const float x = kColumnStep * static_cast<float>(column - (MAX_COUNT_MARK_POSITIONS_X - 1) / 2);
      // Stored row by row, so the mark at a given row and column has the index row *
      // MAX_COUNT_MARK_POSITIONS_X + column.
      _markPositionList.emplace_back(x, y);
    }
  }
}

// ---- queries ----

std::optional<std::string> StageManager::GetCurrentRoomId() const {
  if (!_currentRoom) return std::nullopt;
  return _currentRoom->roomId;
}

std::optional<std::string> StageManager::GetLastRoomId() const {
  if (!_lastRoom) return std::nullopt;
  return _lastRoom->roomId;
}

// The result points into RoomList and is valid only until RefreshRoomAndGuideList rebuilds the
// list. Callers that need the room for longer must copy it.
const Room* StageManager::FindRoom(const std::string& roomId) const {
  if (roomId.empty()) return nullptr;
  for (const Room& room : RoomList) {
    if (room.roomId == roomId) return &room;
  }
  return nullptr;
}

bool StageManager::IsActiveItemPopup() const {
  // The id is tested as well as the canvas because HideItemCamera only disables the canvas
  // component; its object can remain active in the hierarchy.
  if (!_popupItemId || _popupItemId->empty()) return false;
  const platform::Canvas* canvas = _itemPopupCanvas.Get();
  return canvas && canvas->GetGameObject().ActiveInHierarchy();
}

// ---- building the room list ----

void StageManager::RefreshRoomAndGuideList() {
  RoomList.clear();
  if (platform::GameObject* cameras = _camerasTransform.Get()) {
    std::vector<RoomInfo*> rooms;
    cameras->GetComponentsInChildren(rooms, true);
    // Names are compared as text, so "room10" comes before "room2". The stable sort keeps rooms of
    // equal name in the order they were found, and a lookup by id then returns the first of them.
    std::stable_sort(rooms.begin(), rooms.end(), [](const RoomInfo* a, const RoomInfo* b) {
      return a->GetGameObject().Name() < b->GetGameObject().Name();
    });

    // Each room goes to the end of its parent's children, in name order. A
    // parent whose children already stand that way is left alone, so a
    // sorted hierarchy sees no detach and re-attach.
    std::map<platform::GameObject*, std::vector<platform::GameObject*>> roomsByParent;
    // Rooms may hang under different parents, and each parent's children are ordered separately.
    for (RoomInfo* room : rooms) {
      platform::GameObject& object = room->GetGameObject();
      if (object.Parent()) roomsByParent[object.Parent()].push_back(&object);
    }
    for (auto& [parent, sorted] : roomsByParent) {
      std::vector<platform::GameObject*> expected;
      for (const auto& child : parent->Children()) {
        // Children that are not rooms come first, in their present order. With the children B,
        // lamp, A, where A and B are rooms, the expected order is lamp, A, B.
        if (std::find(sorted.begin(), sorted.end(), child.get()) == sorted.end()) expected.push_back(child.get());
      }
      expected.insert(expected.end(), sorted.begin(), sorted.end());
      bool inOrder = expected.size() == parent->Children().size();
      for (std::size_t i = 0; inOrder && i < expected.size(); ++i) {
        inOrder = parent->Children()[i].get() == expected[i];
      }
      if (inOrder) continue;
      for (platform::GameObject* object : sorted) {
        // Moving each room to the end in sorted order leaves them sorted. Ownership passes through
        // the local pointer, so the object lives on and the RoomInfo pointers collected above can
        // still be used below.
        if (std::unique_ptr<platform::GameObject> owned = parent->DetachChild(*object)) {
          parent->AdoptChild(std::move(owned));
        }
      }
    }

    for (RoomInfo* info : rooms) {
      platform::GameObject& object = info->GetGameObject();
      Room room;
      room.roomId = object.Name();
      room.roomInfo = info;
      // The pose is taken relative to the room's parent, while PlaceCamera applies it as a world
      // pose. The two agree when the parents above the rooms have no offset, rotation or scale.
      room.roomPosition = object.GetTransform().LocalPosition();
      room.roomRotation = object.GetTransform().LocalEulerAngles();
      // A room without a camera of its own keeps the far distance that Room starts with.
      if (const platform::Camera* camera = object.GetComponent<platform::Camera>()) {
        room.roomCameraFar = camera->farClipPlane;
      }
      RoomList.push_back(std::move(room));
    }
  }

  GuideImageList.clear();
  if (platform::GameObject* panel = _roomEventsPanel.Get()) {
    for (const auto& group : panel->Children()) {
      for (const auto& child : group->Children()) {
        // Markers are recognised by name alone and only as direct children of a room's touch-area
        // group; deeper ones are not collected. The list is rebuilt even when there is no camera
        // root.
        if (child->Name() != kGuideImageName) continue;
        if (platform::Image* image = child->GetComponent<platform::Image>()) GuideImageList.emplace_back(image);
      }
    }
  }
}

}  // namespace kestrova
