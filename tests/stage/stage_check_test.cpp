// The authors' check of a stage scene: loops of subsequent and of linked
// touch areas, and move fields naming rooms the stage does not have.
#include "stage/stage_check.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "stage/stage_fixture.h"

namespace kestrova {
namespace {

using ::testing::UnorderedElementsAreArray;
using test::MakeEntry;
using test::StageFixture;

// Guards against false reports: each reference here is legitimate, so a single returned line fails
// the test.
TEST(StageCheckTest, ASceneWithoutLoopsOrMissingRoomsHasNoProblems) {
  StageFixture stage;
  stage.AddRoom("r01", "r02");
  // r01 leads back to r02 and r02 leads left to r01. Rooms that lead to each other are normal and
  // must not count as a loop.
  stage.AddRoom("r02").leftRoomId = "r01";
  TouchEventItem move = MakeEntry(TouchEventType::MOVE_ROOM, "r02");
  TouchEvent& a = stage.AddTouchArea("r01", "A", {move});
  TouchEvent& b = stage.AddTouchArea("r01", "B", {MakeEntry(TouchEventType::KEY_EVENT, "ke_b")});
  a.SubsequentTouchEvent.Set(&b);  // a chain that ends
  // Together the two references form a circle, A to B by subsequent and B to A by linked. Neither
  // kind closes a loop alone, so nothing may be reported.
  b.LinkedTouchEvent.Set(&a);
  EXPECT_THAT(FindStageProblems(stage.Engine()), ::testing::IsEmpty());
}

TEST(StageCheckTest, ReportsEveryLoopOnceAndEveryMissingRoom) {
  StageFixture stage;
  RoomInfo& r01 = stage.AddRoom("r01", "r09");
  r01.useRelayMoveRight = true;
  // Both r01 and r02 exist, but the value is matched as one whole room id, so this joined form is
  // expected as missing.
  r01.relayMoveRightRoomId = "r01/r02";
  r01.relayMoveLeftRoomId = "unused";  // its switch is off: never a move
  stage.AddRoom("r02").useProxyRoomId = true;
  TouchEventItem move = MakeEntry(TouchEventType::MOVE_ROOM, "hall");
  TouchEventItem key = MakeEntry(TouchEventType::KEY_EVENT, "ke_k");
  key.useAutoMove = true;
  key.autoMoveRoomId = "attic";
  key.useRelayMove = true;
  // This target exists, so of the entry's two moves only the automatic one to "attic" is expected
  // in the report.
  key.relayMoveRoomId = "r02";
  TouchEvent& self = stage.AddTouchArea("r01", "Self", {move});
  TouchEvent& a = stage.AddTouchArea("r01", "A", {MakeEntry(TouchEventType::EVENT_NULL, "")});
  TouchEvent& b = stage.AddTouchArea("r01", "B", {key});
  TouchEvent& c = stage.AddTouchArea("r02", "C", {});
  TouchEvent& lead = stage.AddTouchArea("r02", "Lead", {});
  // On an item the automatic move names the item's next state, not a room.
  stage.AddItemModel("box", {"boxa", "boxb"});
  TouchEventItem turn = MakeEntry(TouchEventType::KEY_EVENT, "ke_turn");
  turn.useAutoMove = true;
  turn.autoMoveRoomId = "boxb";
  stage.AddItemTouchArea("boxa", "Lid", {turn});
  // The shortest loop, one area naming itself, is expected as "Self -> Self".
  self.SubsequentTouchEvent.Set(&self);
  a.SubsequentTouchEvent.Set(&b);
  b.SubsequentTouchEvent.Set(&a);
  lead.SubsequentTouchEvent.Set(&a);  // runs into the loop: not a loop of its own
  // C and Lead close a loop through linked references only, while Lead's subsequent reference
  // leads elsewhere.
  c.LinkedTouchEvent.Set(&lead);
  lead.LinkedTouchEvent.Set(&c);

  const std::string r01Path = r01.GetGameObject().Path();
  const std::string selfPath = self.GetGameObject().Path();
  const std::string aPath = a.GetGameObject().Path();
  const std::string bPath = b.GetGameObject().Path();
  const std::string cPath = c.GetGameObject().Path();
  const std::string leadPath = lead.GetGameObject().Path();
  // Each loop's text must start at the right area: "A -> B -> A" would not match "B -> A -> B".
  const std::vector<std::string> expected = {
      selfPath + " -> " + selfPath + ": subsequent touch areas loop (each runs the next after its event)",
      aPath + " -> " + bPath + " -> " + aPath + ": subsequent touch areas loop (each runs the next after its event)",
      cPath + " -> " + leadPath + " -> " + cPath + ": linked touch areas loop (each uses the next one's entries)",
      r01Path + ": RoomInfo.backRoomId: room \"r09\" does not exist",
      r01Path + ": RoomInfo.relayMoveRightRoomId: room \"r01/r02\" does not exist",
      selfPath + ": TouchEvent.EventItemList[0].eventId: room \"hall\" does not exist",
      bPath + ": TouchEvent.EventItemList[0].autoMoveRoomId: room \"attic\" does not exist",
  };
  // The order of the lines is free, but their number is not: a loop reported again from its second
  // area would be an extra element and fail.
  EXPECT_THAT(FindStageProblems(stage.Engine()), UnorderedElementsAreArray(expected));
}

}  // namespace
}  // namespace kestrova
