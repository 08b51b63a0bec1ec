// The story reader: an opening or an ending told page by page, each line
// typed out character by character over a picture. A tap finishes the line
// being typed, then starts the next line, then the next page; after the last
// page the panel closes and the tutorial (after the opening, when the scene
// asks for it) or the completion callback follows. The scene binds the
// controls and events that start a story (see story_button.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"
#include "progress/save_records.h"

namespace kestrova {

// One line of a page: its picture ("" keeps the current one) and its text
// in both languages.
struct SCData {
  std::string storyImageName;
  std::string storyTextJP;
  std::string storyTextEN;

  template <class V>
  void Fields(V& v) {
    v("storyImageName", storyImageName);
    v("storyTextJP", storyTextJP);
    v("storyTextEN", storyTextEN);
  }
};

// One page: its lines in order.
struct ScenarioList {
  std::vector<SCData> List;

  template <class V>
  void Fields(V& v) {
    v("List", List);
  }
};

class StoryController : public platform::Component {
  KESTROVA_COMPONENT("StoryController")
 public:
  // Called when a story ends without a tutorial, or when the tutorial that
  // followed it closes.
  std::function<void()> CompleteHandler;

  std::vector<ScenarioList> _scenarioListItemsForOpening;  // "op001"
  std::vector<ScenarioList> _scenarioListItemsForEnding1;  // "ed001"
  std::vector<ScenarioList> _scenarioListItemsForEnding2;  // "ed002"
  std::vector<ScenarioList> _scenarioListItemsForEnding3;  // "ed003"
  platform::ComponentRef<platform::Canvas> _storyCanvas;   // the panel: shown exactly when enabled
  platform::ComponentRef<platform::Text> _storyText;
  platform::ComponentRef<platform::Image> _storyImage;
  bool _useStoryPage = false;                             // show the page counter
  platform::ComponentRef<platform::Text> _storyPageText;  // the page counter; may be absent
  float _intervalForCharacterDisplay = 0.05f;             // seconds per character
  bool _connectToTutorial = false;                        // the tutorial follows a story that is no ending
  platform::ObjectRef _tutorialController;                // an object with a TutorialHook
  bool isEnding = false;

  template <class V>
  void Fields(V& v) {
    v("_scenarioListItemsForOpening", _scenarioListItemsForOpening);
    v("_scenarioListItemsForEnding1", _scenarioListItemsForEnding1);
    v("_scenarioListItemsForEnding2", _scenarioListItemsForEnding2);
    v("_scenarioListItemsForEnding3", _scenarioListItemsForEnding3);
    v("_storyCanvas", _storyCanvas);
    v("_storyText", _storyText);
    v("_storyImage", _storyImage);
    v("_useStoryPage", _useStoryPage);
    v("_storyPageText", _storyPageText);
    v("_intervalForCharacterDisplay", _intervalForCharacterDisplay);
    v("_connectToTutorial", _connectToTutorial);
    v("_tutorialController", _tutorialController);
    v("isEnding", isEnding);
  }

  // Whether `storyId` names one of the four stories.
  static bool IsStoryId(std::string_view storyId);

  // Selects the story and rewinds it to its first line, which starts after a
  // one-second lead-in. Any other id does nothing; a story with no pages
  // ends at once (HideStory).
  void InitAndStart(const std::string& receivedStoryId);
  // Shows the panel (when hidden) and reads the language again.
  void ShowStory();
  // The player's tap on the story. Ignored during the lead-in.
  void TapForStory();
  // Closes the panel (when shown), then the tutorial or the callback.
  void HideStory();
  bool IsShowingStory() const;
  void SetEndingOption() { isEnding = true; }
  bool GetEndingOption() const { return isEnding; }
  void TutorialControllerCallBack();
  // Shows the package picture of that name; an empty name or a name that is
  // no picture of the stage's package keeps the current one.
  void RefreshStoryData(const std::string& filename);
  // Starts typing the next line of the page, if there is one.
  void SetNextLine();
  // Stops the lead-in and the typewriter and empties the panel.
  void ResetStoryView();

  // What the reader is at, for tests and the state print: the story id
  // ("" before any), the page index and the number of the page's lines
  // started, and whether the lead-in or the typing of a line still runs.
  const std::string& CurrentStoryId() const { return _storyId; }
  int CurrentPage() const { return _currentPage; }
  int CurrentLine() const { return _currentLine; }
  bool IsAnimating() const { return (_readyFlag && _timeForStart <= kLeadIn) || (_startFlag && _messageFlow); }

 protected:
  void Start() override;
  void Update() override;
  bool NeedsFrameTime() const override { return IsAnimating(); }

 private:
  static constexpr float kLeadIn = 1.5f;

  const std::vector<ScenarioList>* ListFor(std::string_view storyId) const;
  bool UseEnglish() const;
  const std::string& LineText(const SCData& line, bool english) const;
  // The page's lines before the current one, each followed by a blank line.
  std::string EarlierLines(bool english) const;
  void ShowPageCounter();

  const std::vector<ScenarioList>* _scenarioListItems = nullptr;  // the story being read
  std::string _storyId;
  int _currentPage = 0;
  int _currentLine = 0;
  std::string _currentText;
  float _timeUntilDisplay = 0.0f;
  float _timeElapsed = 1.0f;
  int _lastUpdateCharacter = -1;
  bool _messageFlow = true;
  bool _startFlag = false;
  float _timeForStart = 10.0f;  // counts down only from kLeadIn, so nothing starts before InitAndStart
  bool _readyFlag = true;
  std::string _strResource;
  std::string previousImageName;
  std::optional<SaveConfig> _thisSaveConfig;
};

}  // namespace kestrova
