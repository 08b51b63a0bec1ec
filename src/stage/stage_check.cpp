/*
 * Collects authoring mistakes of a loaded scene as lines of text and changes nothing in the scene.
 * It gathers components from all root objects, follows the two kinds of touch-area link in search
 * of loops, and then compares room ids with the names of the objects that carry a `RoomInfo`. The
 * loop checks come first because they need no rooms; a scene without rooms ends there, before the
 * hint table's lines and the room ids.
 */
#include "stage/stage_check.h"

#include <algorithm>
#include <functional>
#include <set>

#include <fmt/format.h>

#include "platform/engine.h"
#include "stage/stage_components.h"
#include "stage/stage_manager.h"
#include "stage/touch_event.h"

namespace kestrova {
namespace {

template <class T>
std::vector<T*> AllComponents(const platform::Engine& engine) {
  std::vector<T*> found;
  for (const auto& root : engine.Roots()) root->GetComponentsInChildren(found, true);
  return found;
}

// Each loop of the graph `next` once, as its areas in order from the one
// whose path sorts first.
std::vector<std::vector<const TouchEvent*>> Loops(const std::vector<TouchEvent*>& areas,
                                                   const std::function<const TouchEvent*(const TouchEvent&)>& next) {
  std::vector<std::vector<const TouchEvent*>> loops;
  // Holds members of loops only. Areas that merely lead into a loop are not marked and can be
  // walked again from another start.
  std::set<const TouchEvent*> reported;
  for (const TouchEvent* start : areas) {
    std::vector<const TouchEvent*> walk;
    // An area has at most one successor, so a walk ends at null, at a loop already found, or at an
    // area it has passed before. With the links A -> B -> C -> B the walk is A, B, C; meeting B
    // again drops the lead-in A and leaves the loop B, C.
    for (const TouchEvent* at = start; at != nullptr; at = next(*at)) {
      const auto again = std::find(walk.begin(), walk.end(), at);
      if (again != walk.end()) {
        std::vector<const TouchEvent*> loop(again, walk.end());
        if (!reported.contains(loop.front())) {
          for (const TouchEvent* area : loop) reported.insert(area);
          // Rotating keeps the order of the links, which sorting would lose: C, A, B becomes A, B,
          // C. The text then does not depend on where the walk entered the loop.
          std::rotate(loop.begin(),
                      std::min_element(loop.begin(), loop.end(),
                                       [](const TouchEvent* a, const TouchEvent* b) {
                                         return a->GetGameObject().Path() < b->GetGameObject().Path();
                                       }),
                      loop.end());
          loops.push_back(std::move(loop));
        }
        break;
      }
      if (reported.contains(at)) break;  // runs into a loop already found
      walk.push_back(at);
    }
  }
  return loops;
}

// Repeats the first area at the end to show the closing link: A and B give "A -> B -> A". `loop`
// must not be empty, since its front is read.
std::string LoopText(const std::vector<const TouchEvent*>& loop) {
  std::string text;
  for (const TouchEvent* area : loop) text += area->GetGameObject().Path() + " -> ";
  return text + loop.front()->GetGameObject().Path();
}

}  // namespace

std::vector<std::string> FindStageProblems(const platform::Engine& engine) {
  std::vector<std::string> problems;
  const std::vector<TouchEvent*> areas = AllComponents<TouchEvent>(engine);

  for (const auto& loop : Loops(areas, [](const TouchEvent& a) { return a.SubsequentTouchEvent.Get(); })) {
    problems.push_back(LoopText(loop) + ": subsequent touch areas loop (each runs the next after its event)");
  }
  for (const auto& loop : Loops(areas, [](const TouchEvent& a) { return a.LinkedTouchEvent.Get(); })) {
    problems.push_back(LoopText(loop) + ": linked touch areas loop (each uses the next one's entries)");
  }

  // Rooms are the RoomInfo objects, by name, as the stage manager lists them.
  const std::vector<RoomInfo*> roomInfos = AllComponents<RoomInfo>(engine);
  if (roomInfos.empty()) return problems;
  std::set<std::string> rooms;
  for (const RoomInfo* info : roomInfos) rooms.insert(info->GetGameObject().Name());
  auto checkRoom = [&](const platform::Component& where, const std::string& field, const std::string& roomId) {
    // An empty id counts as unset and is not reported.
    if (roomId.empty() || rooms.contains(roomId)) return;
    problems.push_back(fmt::format("{}: {}.{}: room \"{}\" does not exist", where.GetGameObject().Path(),
                                   where.TypeName(), field, roomId));
  };

  for (const StageManager* manager : AllComponents<StageManager>(engine)) {
    // The hint table's bad lines, as the stage's load found them.
    for (const std::string& problem : manager->GetHintItems().Problems()) problems.push_back(problem);
    checkRoom(*manager, "_defaultRoomId", manager->DefaultRoomId());
  }
  for (const RoomInfo* info : roomInfos) {
    checkRoom(*info, "leftRoomId", info->leftRoomId);
    checkRoom(*info, "backRoomId", info->backRoomId);
    checkRoom(*info, "subBackRoomId", info->subBackRoomId);
    checkRoom(*info, "rightRoomId", info->rightRoomId);
    // Relay and proxy ids matter only while their flag is on, so an id left behind a switched-off
    // flag is not reported.
    if (info->useRelayMoveLeft) checkRoom(*info, "relayMoveLeftRoomId", info->relayMoveLeftRoomId);
    if (info->useRelayMoveBack) checkRoom(*info, "relayMoveBackRoomId", info->relayMoveBackRoomId);
    if (info->useRelayMoveRight) checkRoom(*info, "relayMoveRightRoomId", info->relayMoveRightRoomId);
    if (info->useProxyRoomId) checkRoom(*info, "proxyRoomId", info->proxyRoomId);
  }
  for (const TouchEvent* area : areas) {
    for (std::size_t i = 0; i < area->EventItemList.size(); ++i) {
      const TouchEventItem& item = area->EventItemList[i];
      const std::string entry = fmt::format("EventItemList[{}]", i);
      // Stands before the item test, so a room move placed on an item is checked too.
      if (item.eventType == TouchEventType::MOVE_ROOM) checkRoom(*area, entry + ".eventId", item.eventId);
      // On an item the automatic move turns the item to a state: no room.
      if (area->IsOnItem) continue;
      if (item.useAutoMove) checkRoom(*area, entry + ".autoMoveRoomId", item.autoMoveRoomId);
      if (item.useRelayMove) checkRoom(*area, entry + ".relayMoveRoomId", item.relayMoveRoomId);
    }
  }
  return problems;
}

}  // namespace kestrova
