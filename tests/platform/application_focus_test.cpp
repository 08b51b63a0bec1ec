// The application's focus as the app layer reports it: told at the start of
// the next frame to the components that are active and enabled, in creation
// order, inside the frame's save action; repeated reports are dropped.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/save_store.h"
#include "platform/engine_harness.h"

namespace kestrova::test {
namespace {

using ::testing::ElementsAre;

class FocusProbe : public platform::Component {
  KESTROVA_COMPONENT_NO_FIELDS("FocusProbe")
 public:
  FocusProbe(EventLog& log, std::string name) : _log(log), _name(std::move(name)) {}
  bool savedInAction = false;

 protected:
  void Update() override { _log.push_back(_name + ".Update"); }
  void OnApplicationFocus(bool hasFocus) override {
    _log.push_back(_name + (hasFocus ? ".Gained" : ".Lost"));
    savedInAction = GetEngine().Saves().InAction();
  }

 private:
  EventLog& _log;
  std::string _name;
};

TEST(ApplicationFocusTest, ToldNextFrameToActiveEnabledComponentsInCreationOrder) {
  EngineHarness h;
  auto& a = h.engine.CreateObject("a").AddComponent<FocusProbe>(h.log, "a");
  h.engine.CreateObject("hidden").AddComponent<FocusProbe>(h.log, "hidden").GetGameObject().SetActive(false);
  h.engine.CreateObject("off").AddComponent<FocusProbe>(h.log, "off").SetEnabled(false);
  h.engine.CreateObject("b").AddComponent<FocusProbe>(h.log, "b");
  h.Step();
  EXPECT_TRUE(h.engine.HasApplicationFocus());

  h.engine.PushApplicationFocus(false);
  EXPECT_TRUE(h.Take().empty()) << "nothing before the next frame";
  EXPECT_THAT(h.Step(), ElementsAre("a.Lost", "b.Lost", "a.Update", "b.Update"));
  EXPECT_FALSE(h.engine.HasApplicationFocus());
  EXPECT_TRUE(a.savedInAction) << "what the handlers save is the frame's commit";

  // A report equal to the state is dropped; a quick lost-gained pair both arrive.
  h.engine.PushApplicationFocus(false);
  EXPECT_THAT(h.Step(), ElementsAre("a.Update", "b.Update"));
  h.engine.PushApplicationFocus(true);
  h.engine.PushApplicationFocus(false);
  h.engine.PushApplicationFocus(true);
  EXPECT_THAT(h.Step(), ElementsAre("a.Gained", "b.Gained", "a.Lost", "b.Lost", "a.Gained", "b.Gained", "a.Update",
                                    "b.Update"));
  EXPECT_TRUE(h.engine.HasApplicationFocus());
}

}  // namespace
}  // namespace kestrova::test
