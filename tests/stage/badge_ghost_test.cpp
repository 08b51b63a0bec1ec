// A badge object of a stage drawn as a ghost once its badge was collected
// on an earlier play, and as authored before.
#include <gtest/gtest.h>

#include "platform/scene3d.h"
#include "progress/badge_collection.h"
#include "progress/global_records.h"
#include "stage/stage_fixture.h"

namespace kestrova::test {
namespace {

TEST(BadgeGhostTest, ACollectedBadgeOfThisStageIsDrawnWithTheGhostMaterial) {
  struct Case {
    const char* name;
    std::vector<std::string> earned;
    bool ghostSet;
    bool ghost;
  };
  // The badge under test is badge003, so the matching record is series01_stage01_badge003. The
  // rows vary one thing at a time: the badge number, the stage, and whether a ghost material is
  // set, without which a collected badge keeps its authored look.
  const Case cases[] = {
      {"not yet collected", {}, true, false},
      {"collected before", {"series01_stage01_badge003"}, true, true},
      {"another badge of this stage", {"series01_stage01_badge002"}, true, false},
      {"the same badge of another stage", {"series01_stage02_badge003"}, true, false},
      {"collected, but no ghost material authored", {"series01_stage01_badge003"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageFixture stage;
    stage.AddRoom("r01");
    std::vector<SaveRecord> records;
    for (const std::string& id : c.earned) EarnRecord(records, id, "2027-01-01 00:00:00");
    // Saved before the stage begins, because the badge has to find the records of an earlier play
    // at its start. With no earned ids an empty list is written.
    SaveRecordList(stage.Saves(), records);
    platform::GameObject& badge = stage.AddObject("GoldBadge");
    platform::MeshRenderer& body = badge.AddComponent<platform::MeshRenderer>();
    body.material.color = glm::vec4(1.0f, 0.8f, 0.2f, 1.0f);
    platform::MeshRenderer& ribbon = badge.AddChild("Ribbon").AddComponent<platform::MeshRenderer>();
    ribbon.material.color = glm::vec4(0.8f, 0.1f, 0.1f, 1.0f);
    platform::MeshRenderer& untouched = badge.AddChild("Stand").AddComponent<platform::MeshRenderer>();
    BadgeStateManager& state = badge.AddComponent<BadgeStateManager>();
    state.badgeId = "badge003";
    state.RefreshComponent();
    // The ribbon is named explicitly, the body sits on the badge object itself, and the stand is
    // neither. The first two must change, while the stand keeps its default white.
    state.badgePartsMeshA = &ribbon;
    state.useGhostMaterial = c.ghostSet;
    state.badgeGhostMaterial.color = glm::vec4(1.0f, 1.0f, 1.0f, 0.3f);
    stage.Begin("r01");
    stage.Engine().Step(1.0f / 30.0f);
    EXPECT_EQ(state.IsGhost(), c.ghost);
    const glm::vec4 ghost(1.0f, 1.0f, 1.0f, 0.3f);
    // Comparing two booleans checks both directions: the ghost colour must be there when expected
    // and absent otherwise.
    EXPECT_EQ(body.material.color == ghost, c.ghost);
    EXPECT_EQ(ribbon.material.color == ghost, c.ghost);
    EXPECT_TRUE(untouched.material.color == glm::vec4(1.0f)) << "a renderer not named stays as authored";
  }
}

}  // namespace
}  // namespace kestrova::test
