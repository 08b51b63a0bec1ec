// How a scene starts and reads its stories, as an author would wire a
// button's click or a stage event in an editor:
//   {"type": "StoryButton", "_storyController": "StoryCanvas/Story", "action": "Tap"}
//   {"type": "StoryButton", "_storyController": "StoryCanvas/Story", "action": "Start",
//    "storyId": "ed001", "ending": true}
//   {"type": "StoryOnNewGame", "_storyController": "StoryCanvas/Story", "storyId": "op001"}
#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/ui_input.h"
#include "stage/stage_hooks.h"
#include "ui/story_controller.h"

namespace kestrova {

// Shows the story `storyId` from its first line (marked as an ending when
// `ending`). Unknown ids are logged and show nothing.
void StartStory(StoryController& story, const std::string& storyId, bool ending);

// A control of the story: "Tap" reads on (the story panel's tap target),
// "Start" shows the story `storyId`.
class StoryButton : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT("StoryButton")
 public:
  platform::ComponentRef<StoryController> _storyController;
  std::string action;
  std::string storyId;
  bool ending = false;

  template <class V>
  void Fields(V& v) {
    v("_storyController", _storyController);
    v("action", action);
    v("storyId", storyId);
    v("ending", ending);
  }

  void OnPointerClick(const platform::PointerEvent& event) override;

 protected:
  void Awake() override;
};

// Shows the story `storyId` when a new game starts on the stage (not when a
// saved game resumes).
class StoryOnNewGame : public platform::Component, public GameStartListener {
  KESTROVA_COMPONENT("StoryOnNewGame")
 public:
  platform::ComponentRef<StoryController> _storyController;
  std::string storyId = "op001";

  template <class V>
  void Fields(V& v) {
    v("_storyController", _storyController);
    v("storyId", storyId);
  }

  void OnGameStarted(bool newGame) override;
};

}  // namespace kestrova
