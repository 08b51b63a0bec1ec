// Scene components that hold a stage's configuration: rooms, items, the
// message and purpose databases, and the touch-area picture.
#pragma once

#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "stage/stage_records.h"

namespace kestrova {

// On each room object under the stage's cameras parent. The object's local
// pose is the room camera's pose; a Camera on it gives the far distance.
class RoomInfo : public platform::Component {
  KESTROVA_COMPONENT("RoomInfo")
 public:
  // A room id is the name of the object that carries the room's `RoomInfo`. `FindStageProblems`
  // reports an id that names no such object and skips an empty one.
  std::string leftRoomId;
  std::string backRoomId;
  std::string subBackRoomId;
  std::string rightRoomId;
  bool useMoveStepBack = false;
  MoveRoomType moveRoomTypeForStepBack = MoveRoomType::MOVE_NULL;
  // This flag and the id after it work as a pair, as do the two relay pairs below:
  // `FindStageProblems` looks at the id only while the flag is on.
  bool useRelayMoveLeft = false;
  std::string relayMoveLeftRoomId;
  bool useRelayMoveBack = false;
  std::string relayMoveBackRoomId;
  bool useRelayMoveRight = false;
  std::string relayMoveRightRoomId;
  std::string roomNameJP;
  std::string roomNameEN;
  platform::ObjectRef roomAnimationAndSoundPlayer;
  platform::ObjectRef objectToShow;
  platform::ObjectRef objectToHide;
  bool useCameraMask = false;
  platform::ObjectRef cameraMask;
  // When a saved game resumes in this room, `StartGame` opens `proxyRoomId` instead, provided that
  // room exists. A single step is taken: with a save in "A", proxy "B" on "A" and proxy "C" on
  // "B", the game opens in "B".
  bool useProxyRoomId = false;
  std::string proxyRoomId;
  bool useCancelResetObjectAction = false;
  bool useMoveRestrictionsForBackRoom = false;
  std::vector<AndOrLockRestrictListItem> _andOrLockRestrictEnableList;
  bool useMessageForMoveRestrictions = false;
  std::string messageIdForMoveRestrictions;
  // The sound effect `PlaySound` plays; empty means silence.
  std::string _animationSound;

  const std::vector<AndOrLockRestrictListItem>& GetAndOrLockRestrictEnableList() const {
    return _andOrLockRestrictEnableList;
  }
  // Plays the refusal sound of the back move, when there is one.
  void PlaySound();

  // Pairs each scene-file key with its member. A new member that scenes should set needs a line
  // here, and renaming a key cuts off the scenes that still use the old one.
  template <class V>
  void Fields(V& v) {
    v("leftRoomId", leftRoomId);
    v("backRoomId", backRoomId);
    v("subBackRoomId", subBackRoomId);
    v("rightRoomId", rightRoomId);
    v("useMoveStepBack", useMoveStepBack);
    v("moveRoomTypeForStepBack", moveRoomTypeForStepBack);
    v("useRelayMoveLeft", useRelayMoveLeft);
    v("relayMoveLeftRoomId", relayMoveLeftRoomId);
    v("useRelayMoveBack", useRelayMoveBack);
    v("relayMoveBackRoomId", relayMoveBackRoomId);
    v("useRelayMoveRight", useRelayMoveRight);
    v("relayMoveRightRoomId", relayMoveRightRoomId);
    v("roomNameJP", roomNameJP);
    v("roomNameEN", roomNameEN);
    v("roomAnimationAndSoundPlayer", roomAnimationAndSoundPlayer);
    v("objectToShow", objectToShow);
    v("objectToHide", objectToHide);
    v("useCameraMask", useCameraMask);
    v("cameraMask", cameraMask);
    v("useProxyRoomId", useProxyRoomId);
    v("proxyRoomId", proxyRoomId);
    v("useCancelResetObjectAction", useCancelResetObjectAction);
    v("useMoveRestrictionsForBackRoom", useMoveRestrictionsForBackRoom);
    v("_andOrLockRestrictEnableList", _andOrLockRestrictEnableList);
    v("useMessageForMoveRestrictions", useMessageForMoveRestrictions);
    v("messageIdForMoveRestrictions", messageIdForMoveRestrictions);
    v("_animationSound", _animationSound);
  }
};

// On each item model under the item stage.
class ItemInfo : public platform::Component {
  KESTROVA_COMPONENT("ItemInfo")
 public:
  std::string itemId;
  std::string itemNameJP;
  std::string itemNameEN;
  std::vector<ItemIDAndTransform> itemStateIDAndTransformList;
  ItemType itemType = ItemType::GeneralItem;
  float itemLightIntensity = 0.3f;
  std::string itemCurrentStateID;  // in memory only
  platform::ObjectRef refreshObjectStateManager;

  // `itemCurrentStateID` has no line here, so scene files cannot set it and a newly loaded item
  // starts with it empty.
  template <class V>
  void Fields(V& v) {
    v("itemId", itemId);
    v("itemNameJP", itemNameJP);
    v("itemNameEN", itemNameEN);
    v("itemStateIDAndTransformList", itemStateIDAndTransformList);
    v("itemType", itemType);
    v("itemLightIntensity", itemLightIntensity);
    v("refreshObjectStateManager", refreshObjectStateManager);
  }
};

class MessageDataBase : public platform::Component {
  KESTROVA_COMPONENT("MessageDataBase")
 public:
  // Order matters where names repeat: with "a", "b", "a" a lookup of "a" gives the first entry.
  std::vector<MessageInfo> Messages;

  // The first message whose name is `messageId`, or null.
  const MessageInfo* GetMessageInfoFromId(const std::string& messageId) const;

  template <class V>
  void Fields(V& v) {
    v("Messages", Messages);
  }
};

class PurposeDataBase : public platform::Component {
  KESTROVA_COMPONENT("PurposeDataBase")
 public:
  std::vector<PurposeInfo> Purposes;

  // Compares `eventId` with each entry's `name` and returns the first match, or null. The pointer
  // leads into `Purposes`, so adding entries or clearing the list can leave it dangling.
  const PurposeInfo* GetPurposeInfoFromId(const std::string& eventId) const;

  template <class V>
  void Fields(V& v) {
    v("Purposes", Purposes);
  }
};

}  // namespace kestrova
