// The configuration records of a stage: what stage authors write into the
// stage scene, and what the stage runtime interprets. Field order is the
// declaration order authors see in the scene file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene_refs.h"

namespace kestrova {

class ObjectStateManager;
// Room below holds just a Weak<RoomInfo>, so the declaration is enough here; code that reaches
// through the reference needs the full type.
class RoomInfo;

// What a touch event does. Values are stored in scene files: 8 is unassigned
// and CLEAR_GAME is 99.
enum class TouchEventType : std::int32_t {
  EVENT_NULL = 0,
  GET_ITEM = 1,
  OBJECT_ACTION = 2,
  KEY_EVENT = 3,
  GIMMICK = 4,
  MOVE_ROOM = 5,
  SET_OR_GET_ITEM = 6,
  ITEM_CHANGE_STATE = 7,
  ITEM_DISASSEMBLE = 9,
  ITEM_CHANGE_SELF = 10,
  DISPLAY_MESSAGE = 11,
  GET_BADGE = 12,
  CLEAR_GAME = 99,
};

// How the camera gets to the next room. 13 is unassigned.
enum class MoveRoomType : std::int32_t {
  MOVE_NULL = 0,
  MOVE_WALK = 1,
  MOVE_RUN = 2,
  MOVE_SNEAK = 3,
  MOVE_STAIR_WALK = 4,
  MOVE_STAIR_RUN = 5,
  MOVE_STAIR_SNEAK = 6,
  MOVE_LADDER_SLOW = 7,
  MOVE_LADDER_FAST = 8,
  MOVE_FADE = 9,
  MOVE_JET_SLOW = 10,
  MOVE_JET_FAST = 11,
  MOVE_JET_LANDING = 12,
  MOVE_TV = 14,
  MOVE_DIVE_INTO_WATER = 15,
  MOVE_NO_SOUND = 99,
};

enum class ItemType : std::int32_t { GeneralItem = 0, KeyItem = 1 };
// The explicit numbers keep a value inserted later from renumbering the ones already here.
// SystemMessage is the value a fresh MessageInfo starts with.
enum class MessageType : std::int32_t { SystemMessage = 0, CharacterMessage = 1, NarrationMessage = 2 };

}  // namespace kestrova

// The namespace is closed before the macro and reopened after it, so every enumerator is written
// with its full qualification. A new enumerator needs a pair here, a case in ToString and a number
// that is not taken yet.
KESTROVA_ENUM_NAMES(kestrova::TouchEventType, {"EVENT_NULL", kestrova::TouchEventType::EVENT_NULL},
                    {"GET_ITEM", kestrova::TouchEventType::GET_ITEM},
                    {"OBJECT_ACTION", kestrova::TouchEventType::OBJECT_ACTION},
                    {"KEY_EVENT", kestrova::TouchEventType::KEY_EVENT},
                    {"GIMMICK", kestrova::TouchEventType::GIMMICK},
                    {"MOVE_ROOM", kestrova::TouchEventType::MOVE_ROOM},
                    {"SET_OR_GET_ITEM", kestrova::TouchEventType::SET_OR_GET_ITEM},
                    {"ITEM_CHANGE_STATE", kestrova::TouchEventType::ITEM_CHANGE_STATE},
                    {"ITEM_DISASSEMBLE", kestrova::TouchEventType::ITEM_DISASSEMBLE},
                    {"ITEM_CHANGE_SELF", kestrova::TouchEventType::ITEM_CHANGE_SELF},
                    {"DISPLAY_MESSAGE", kestrova::TouchEventType::DISPLAY_MESSAGE},
                    {"GET_BADGE", kestrova::TouchEventType::GET_BADGE},
                    {"CLEAR_GAME", kestrova::TouchEventType::CLEAR_GAME})

KESTROVA_ENUM_NAMES(kestrova::MoveRoomType, {"MOVE_NULL", kestrova::MoveRoomType::MOVE_NULL},
                    {"MOVE_WALK", kestrova::MoveRoomType::MOVE_WALK}, {"MOVE_RUN", kestrova::MoveRoomType::MOVE_RUN},
                    {"MOVE_SNEAK", kestrova::MoveRoomType::MOVE_SNEAK},
                    {"MOVE_STAIR_WALK", kestrova::MoveRoomType::MOVE_STAIR_WALK},
                    {"MOVE_STAIR_RUN", kestrova::MoveRoomType::MOVE_STAIR_RUN},
                    {"MOVE_STAIR_SNEAK", kestrova::MoveRoomType::MOVE_STAIR_SNEAK},
                    {"MOVE_LADDER_SLOW", kestrova::MoveRoomType::MOVE_LADDER_SLOW},
                    {"MOVE_LADDER_FAST", kestrova::MoveRoomType::MOVE_LADDER_FAST},
                    {"MOVE_FADE", kestrova::MoveRoomType::MOVE_FADE},
                    {"MOVE_JET_SLOW", kestrova::MoveRoomType::MOVE_JET_SLOW},
                    {"MOVE_JET_FAST", kestrova::MoveRoomType::MOVE_JET_FAST},
                    {"MOVE_JET_LANDING", kestrova::MoveRoomType::MOVE_JET_LANDING},
                    {"MOVE_TV", kestrova::MoveRoomType::MOVE_TV},
                    {"MOVE_DIVE_INTO_WATER", kestrova::MoveRoomType::MOVE_DIVE_INTO_WATER},
                    {"MOVE_NO_SOUND", kestrova::MoveRoomType::MOVE_NO_SOUND})

namespace kestrova {

// Names for logs and state dumps ("KEY_EVENT"); "UNKNOWN" for other values.
const char* ToString(TouchEventType type);
const char* ToString(MoveRoomType type);

// Pairs an item id with settings for its removal. The record itself enforces nothing between
// useItemRemove and the list: both are plain data, and either can be set without the other.
struct RequiredItem {
  std::string itemId;
  bool useItemRemove = false;
  std::vector<std::string> itemRemoveEventIdList;

  // Calls the visitor once per member with a key and a mutable reference, so the same function can
  // serve a visitor that fills the record and one that reads it. The key is a separate string:
  // renaming the C++ member leaves it alone, while editing the string changes what the visitor
  // sees. A member without a line here is invisible to visitors.
  template <class V>
  void Fields(V& v) {
    v("itemId", itemId);
    v("useItemRemove", useItemRemove);
    v("itemRemoveEventIdList", itemRemoveEventIdList);
  }
};

struct RemoveItem {
  std::string itemId;
  bool useItemExchange = false;
  std::string exchangeItemId;
  std::vector<std::string> itemRemoveEventIdList;

  template <class V>
  void Fields(V& v) {
    v("itemId", itemId);
    v("useItemExchange", useItemExchange);
    v("exchangeItemId", exchangeItemId);
    v("itemRemoveEventIdList", itemRemoveEventIdList);
  }
};

// One condition of a group, judged by StageProgress::CheckAndOrLockRestrictItem. An empty id holds
// whatever isExecuted says. An id whose prefix is of no known kind fails, even with isExecuted
// false.
struct AndOrLockRestrictItem {
  std::string andOrLockRestrictId;
  // The state the id is required to have, not its current state. With false, the condition holds
  // while the event is still undone, and a gimmick, key event or system event without a saved
  // record counts as undone. With true, that same missing record makes the condition fail.
  bool isExecuted = false;

  template <class V>
  void Fields(V& v) {
    v("andOrLockRestrictId", andOrLockRestrictId);
    v("isExecuted", isExecuted);
  }
};

// One alternative of a restriction: all of its items must hold.
struct AndOrLockRestrictListItem {
  // A group with an empty list holds, because std::all_of is true for an empty range. One such
  // group among the alternatives therefore satisfies the whole opening check.
  std::vector<AndOrLockRestrictItem> andOrLockRestrictEnableListItem;

  template <class V>
  void Fields(V& v) {
    v("andOrLockRestrictEnableListItem", andOrLockRestrictEnableListItem);
  }
};

// One entry of a touch area's event list.
struct TouchEventItem {
  // The defaults describe an event that does nothing in particular: null type, null move, empty
  // ids and every switch off. A key that the visitor leaves untouched keeps that default.
  TouchEventType eventType = TouchEventType::EVENT_NULL;
  MoveRoomType moveType = MoveRoomType::MOVE_NULL;
  std::string eventId;
  bool isOnetimeEvent = false;
  bool isUndoEvent = false;
  bool isSystemEvent = false;
  std::string systemEventId;
  bool isMultiGimmick = false;
  std::string multiGimmickSuffix;
  std::string eventItemId;
  platform::ObjectRef eventItemObject;
  bool useCustomSound = false;
  std::string customSoundId;
  bool useRequiredItem = false;
  std::vector<RequiredItem> requiredItemList;
  bool useAutoRemoveItem = false;
  std::vector<RemoveItem> autoRemoveItemIdList;
  std::vector<std::string> eventRoomIdList;
  // The groups count only when this is set and the list is not empty; otherwise the opening check
  // passes. One group that holds is enough. Example: with groups {A done, B undone} and {C done},
  // having A and B done but C undone fails both and blocks the event; finishing C lets the second
  // group pass.
  bool useAndOrLockRestrictEnableList = false;
  std::vector<AndOrLockRestrictListItem> andOrLockRestrictEnableList;
  // Works the other way round from the groups above: the list closes the event once all its ids
  // are executed. With {A, B}, the event stays available after A alone and is blocked after both.
  // It is judged after the groups, so it can still block an event they allow. Unset or empty, it
  // never blocks.
  bool useAndAllRestrictEnableList = false;
  // These ids go through IsExecutedEvent, where an empty id counts as executed and an id of no
  // known kind does not. A list holding just an empty id thus blocks at once, and one nonempty
  // unknown id keeps the list from ever closing.
  std::vector<std::string> andAllRestrictEnableList;
  bool useEventAnimator = false;
  // The animator's object; the event uses its BaseAnimator when it has one.
  platform::ObjectRef eventAnimator;
  bool disabledLetterBox = false;
  bool useCancelObjectAction = false;
  std::string cancelObjectActionId;
  bool useAutoMove = false;
  bool muteMoveSe = false;
  std::string autoMoveRoomId;
  bool useRelayMove = false;
  std::string relayMoveRoomId;
  bool usePostEventMessage = false;
  std::string postEventMessageId;
  bool useImmediatelyRefreshObjectState = false;
  bool useRefreshAfterPostEventMessageForKeyEvent = false;
  platform::ObjectRef objectStateManager;  // the object holding the ObjectStateManager

  // Covers every member above in declaration order. A new member needs its line at the matching
  // place, or visitors skip it and it stays at its default.
  template <class V>
  void Fields(V& v) {
    v("eventType", eventType);
    v("moveType", moveType);
    v("eventId", eventId);
    v("isOnetimeEvent", isOnetimeEvent);
    v("isUndoEvent", isUndoEvent);
    v("isSystemEvent", isSystemEvent);
    v("systemEventId", systemEventId);
    v("isMultiGimmick", isMultiGimmick);
    v("multiGimmickSuffix", multiGimmickSuffix);
    v("eventItemId", eventItemId);
    v("eventItemObject", eventItemObject);
    v("useCustomSound", useCustomSound);
    v("customSoundId", customSoundId);
    v("useRequiredItem", useRequiredItem);
    v("requiredItemList", requiredItemList);
    v("useAutoRemoveItem", useAutoRemoveItem);
    v("autoRemoveItemIdList", autoRemoveItemIdList);
    v("eventRoomIdList", eventRoomIdList);
    v("useAndOrLockRestrictEnableList", useAndOrLockRestrictEnableList);
    v("andOrLockRestrictEnableList", andOrLockRestrictEnableList);
    v("useAndAllRestrictEnableList", useAndAllRestrictEnableList);
    v("andAllRestrictEnableList", andAllRestrictEnableList);
    v("useEventAnimator", useEventAnimator);
    v("eventAnimator", eventAnimator);
    v("disabledLetterBox", disabledLetterBox);
    v("useCancelObjectAction", useCancelObjectAction);
    v("cancelObjectActionId", cancelObjectActionId);
    v("useAutoMove", useAutoMove);
    v("muteMoveSe", muteMoveSe);
    v("autoMoveRoomId", autoMoveRoomId);
    v("useRelayMove", useRelayMove);
    v("relayMoveRoomId", relayMoveRoomId);
    v("usePostEventMessage", usePostEventMessage);
    v("postEventMessageId", postEventMessageId);
    v("useImmediatelyRefreshObjectState", useImmediatelyRefreshObjectState);
    v("useRefreshAfterPostEventMessageForKeyEvent", useRefreshAfterPostEventMessageForKeyEvent);
    v("objectStateManager", objectStateManager);
  }
};

struct ItemIDAndTransform {
  std::string itemStateId;
  glm::vec3 itemPosition{0.0f};
  glm::vec3 itemRotation{0.0f};
  // One rather than zero, so that a record without a scale leaves the item at its natural size
  // instead of shrinking it to a point.
  glm::vec3 itemScale{1.0f};

  template <class V>
  void Fields(V& v) {
    v("itemStateId", itemStateId);
    v("itemPosition", itemPosition);
    v("itemRotation", itemRotation);
    v("itemScale", itemScale);
  }
};

// One step of a scripted camera move.
struct ChangeCameraItem {
  float cameraChangeTime = 0.0f;
  glm::vec3 cameraChangePosition{0.0f};
  glm::vec3 cameraChangeRotation{0.0f};
  bool turnOffTargetCamera = false;

  template <class V>
  void Fields(V& v) {
    v("cameraChangeTime", cameraChangeTime);
    v("cameraChangePosition", cameraChangePosition);
    v("cameraChangeRotation", cameraChangeRotation);
    v("turnOffTargetCamera", turnOffTargetCamera);
  }
};

// A room of the stage manager's room list (built from the RoomInfo objects).
struct Room {
  // Unlike the authored records around it, Room has no Fields, so the visitors that walk those
  // cannot be applied to it.
  std::string roomId;
  platform::Weak<RoomInfo> roomInfo;
  glm::vec3 roomPosition{0.0f};
  glm::vec3 roomRotation{0.0f};
  float roomCameraFar = 1000.0f;
};

// One message of the message database; `name` is its asset name (the message id).
struct MessageInfo {
  std::string name;
  MessageType messageType = MessageType::SystemMessage;
  // Nothing here keeps the two language lists equally long, so check an index against the list
  // that is actually read, not against the other language's.
  std::vector<std::string> messageListJP;
  std::vector<std::string> messageListEN;

  template <class V>
  void Fields(V& v) {
    v("name", name);
    v("messageType", messageType);
    v("messageListJP", messageListJP);
    v("messageListEN", messageListEN);
  }
};

// Holds a single string per language, where MessageInfo holds a list of lines.
struct PurposeInfo {
  std::string name;
  std::string purposeEventId;
  std::string purposeJP;
  std::string purposeEN;

  template <class V>
  void Fields(V& v) {
    v("name", name);
    v("purposeEventId", purposeEventId);
    v("purposeJP", purposeJP);
    v("purposeEN", purposeEN);
  }
};

// An object action (door, drawer) of the open stage; kept in memory only.
struct ObjectActionItem {
  // The key for IsAvailableActionItem, which scans the list from the front and stops at the first
  // match. If two entries shared an id, the state of the second would never be seen.
  std::string actionId;
  bool isOnItem = false;
  std::string actionItemId;
  // What the condition checks read for an object action. An action id that is not on the list
  // reads as false, the same as an entry that has not been executed.
  bool isExecuted = false;
  bool isUndoEvent = false;
  platform::ObjectRef actionAnimator;
};

}  // namespace kestrova
