/*
 * Plays a story page by page, typing each line out over time. InitAndStart picks the page list and
 * resets the state, Update counts down a short lead-in and then reveals the current line, and
 * TapForStory completes a line or moves on until HideStory hands over to the tutorial or to
 * CompleteHandler. _currentPage counts from zero, while _currentLine is the number of lines
 * already begun on the page, so the line being typed is at _currentLine - 1. _startFlag tells that
 * the lead-in is over and _messageFlow that a line is still being typed.
 */
#include "ui/story_controller.h"

#include "platform/fields.h"
#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "constants/app_property.h"
#include "home/asset_bundle_manager.h"
#include "platform/asset_package.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/text_layout.h"
#include "progress/global_records.h"
#include "stage/stage_hooks.h"
#include "stage/stage_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(StoryController)
namespace {

namespace define = AppProperty::Define;

// Characters, not bytes: the Japanese lines are typed one character at a time.
int CharacterCount(const std::string& text) { return static_cast<int>(platform::DecodeUtf8(text).size()); }

// A negative count gives an empty string and one past the end gives the whole text. For "あいう" and
// 2 the result is "あい", where two bytes would cut the first character apart.
std::string FirstCharacters(const std::string& text, int count) {
  const std::u32string characters = platform::DecodeUtf8(text);
  const std::size_t n = std::min(characters.size(), static_cast<std::size_t>(std::max(count, 0)));
  return platform::EncodeUtf8(std::u32string_view(characters).substr(0, n));
}

void SetText(const platform::ComponentRef<platform::Text>& ref, const std::string& text) {
  if (platform::Text* label = ref.Get()) label->text = text;
}

}  // namespace

// Keep these ids in step with ListFor: StartStory trusts this answer and opens the panel before
// InitAndStart looks up the list.
bool StoryController::IsStoryId(std::string_view storyId) {
  return storyId == define::STR_OP1 || storyId == define::STR_ED1 || storyId == define::STR_ED2 ||
         storyId == define::STR_ED3;
}

// The result points into this component's own lists, so they must not be replaced while a story is
// using one.
const std::vector<ScenarioList>* StoryController::ListFor(std::string_view storyId) const {
  if (storyId == define::STR_OP1) return &_scenarioListItemsForOpening;
  if (storyId == define::STR_ED1) return &_scenarioListItemsForEnding1;
  if (storyId == define::STR_ED2) return &_scenarioListItemsForEnding2;
  if (storyId == define::STR_ED3) return &_scenarioListItemsForEnding3;
  return nullptr;
}

void StoryController::Start() { _thisSaveConfig = LoadConfig(GetEngine().Saves()); }

bool StoryController::UseEnglish() const {
  // With no config loaded the story is in English.
  return !_thisSaveConfig || _thisSaveConfig->configLanguage == LanguageValue::EN;
}

const std::string& StoryController::LineText(const SCData& line, bool english) const {
  return english ? line.storyTextEN : line.storyTextJP;
}

std::string StoryController::EarlierLines(bool english) const {
  std::string text;
  if (!_scenarioListItems || _currentPage >= static_cast<int>(_scenarioListItems->size())) return text;
  const std::vector<SCData>& lines = (*_scenarioListItems)[static_cast<std::size_t>(_currentPage)].List;
  const int earlier = std::min(_currentLine - 1, static_cast<int>(lines.size()));
  for (int i = 0; i < earlier; ++i) text += LineText(lines[static_cast<std::size_t>(i)], english) + "\n\n";
  return text;
}

void StoryController::ShowPageCounter() {
  platform::Text* counter = _storyPageText.Get();
  if (!counter || !_scenarioListItems) return;
  // The page index is shifted for the reader: index 0 of three pages reads "1 / 3".
  counter->text = fmt::format("{} / {}", _currentPage + 1, _scenarioListItems->size());
}

void StoryController::InitAndStart(const std::string& receivedStoryId) {
  platform::log::Trace("StoryController", "InitAndStart");
  const std::vector<ScenarioList>* list = ListFor(receivedStoryId);
  if (!list) {
    KLOG_WARN("story", "{}: no story \"{}\"; nothing starts", GetGameObject().Path(), receivedStoryId);
    return;
  }
  _scenarioListItems = list;
  _storyId = receivedStoryId;
  _currentPage = 0;
  _currentLine = 0;
  // No character count equals -1, so the first Update of a line draws even when it shows 0
  // characters.
  _lastUpdateCharacter = -1;
  _messageFlow = true;
  // While this is false Update types nothing and taps are ignored, although _messageFlow is
  // already on.
  _startFlag = false;
  _currentText.clear();
  _readyFlag = true;
  _timeUntilDisplay = 0.0f;
  _timeElapsed = 1.0f;
  _timeForStart = kLeadIn;
  SetText(_storyText, "");
  SetText(_storyPageText, "");

  if (platform::Text* counter = _storyPageText.Get()) {
    // The counter only where it tells something: two pages or more.
    const bool show = _useStoryPage && list->size() > 1;
    if (show) ShowPageCounter();
    if (counter->GetGameObject().ActiveSelf() != show) counter->GetGameObject().SetActive(show);
  }
  if (list->empty()) {
    // Nothing to read: the story ends at once rather than wait for taps.
    HideStory();
    return;
  }
  // The first picture is loaded now so that it can stand there during the lead-in. SetNextLine
  // then finds the same name and does not load it again.
  if (!list->front().List.empty()) {
    const std::string& picture = list->front().List.front().storyImageName;
    RefreshStoryData(picture);
    previousImageName = picture;
  }
}

void StoryController::ShowStory() {
  platform::log::Trace("StoryController", "ShowStory");
  if (platform::Canvas* panel = _storyCanvas.Get(); panel && !panel->IsEnabled()) panel->SetEnabled(true);
  // Read again at each showing, so a language changed since Start takes effect.
  _thisSaveConfig = LoadConfig(GetEngine().Saves());
}

bool StoryController::IsShowingStory() const {
  const platform::Canvas* panel = _storyCanvas.Get();
  return panel && panel->IsEnabled();
}

void StoryController::Update() {
  if (_readyFlag && _timeForStart <= kLeadIn) {
    // The countdown starts at kLeadIn and falls by kLeadIn per second, so it lasts about one
    // second whatever that constant is: with a deltaTime of 0.25 it ends on the fourth update.
    _timeForStart -= kLeadIn * GetEngine().Time().deltaTime;
    if (_timeForStart <= 0.0f) {
      _readyFlag = false;
      _startFlag = true;
      SetNextLine();
    }
  }
  if (!_startFlag || !_messageFlow) return;
  const float now = GetEngine().Time().time;
  // The share of the line's typing time that has passed. For 20 characters at 0.05 seconds each
  // the time is 1 second, so after 0.5 seconds 10 characters show. A time of zero shows the whole
  // line and avoids a division by zero.
  const float fraction =
      _timeUntilDisplay > 0.0f ? std::clamp((now - _timeElapsed) / _timeUntilDisplay, 0.0f, 1.0f) : 1.0f;
  const int length = CharacterCount(_currentText);
  const int shown = static_cast<int>(static_cast<float>(length) * fraction);
  // The text is rebuilt only when the count changes. The line counts as finished one update after
  // its last character was drawn, when the count stays at the full length.
  if (shown != _lastUpdateCharacter) {
    const bool english = UseEnglish();
    SetText(_storyText, EarlierLines(english) + FirstCharacters(_currentText, shown));
    _lastUpdateCharacter = shown;
  } else if (shown == length && shown > 0) {
    _messageFlow = false;
  }
}

void StoryController::SetNextLine() {
  if (!_scenarioListItems || _currentPage >= static_cast<int>(_scenarioListItems->size())) return;
  const std::vector<SCData>& lines = (*_scenarioListItems)[static_cast<std::size_t>(_currentPage)].List;
  if (_currentLine >= static_cast<int>(lines.size())) return;
  const SCData& line = lines[static_cast<std::size_t>(_currentLine)];
  // Lines that share a picture do not load it again.
  if (line.storyImageName != previousImageName) {
    RefreshStoryData(line.storyImageName);
    previousImageName = line.storyImageName;
  }
  _currentText = LineText(line, UseEnglish());
  // Raised as soon as the line is taken, so EarlierLines and TapForStory find the line being typed
  // one below this count.
  ++_currentLine;
  _timeUntilDisplay = _intervalForCharacterDisplay * static_cast<float>(CharacterCount(_currentText));
  // Holds the moment the line began, not a duration; Update subtracts it from the current time.
  _timeElapsed = GetEngine().Time().time;
  _lastUpdateCharacter = -1;
}

void StoryController::TapForStory() {
  platform::log::Trace("StoryController", "TapForStory");
  // Before the first line starts there is nothing to finish or skip to.
  if (!_startFlag || !_scenarioListItems) return;
  const int pages = static_cast<int>(_scenarioListItems->size());
  const int lines = _currentPage < pages
                        ? static_cast<int>((*_scenarioListItems)[static_cast<std::size_t>(_currentPage)].List.size())
                        : 0;
  if (_messageFlow) {
    // A tap during typing only completes the line. Typing is switched off first so that the next
    // Update does not put the partial text back.
    _messageFlow = false;
    // The language as the settings say now.
    const bool english = IsEnglish(GetEngine().Saves());
    std::string whole;
    if (_currentPage < pages && _currentLine >= 1 && _currentLine <= lines) {
      whole = LineText((*_scenarioListItems)[static_cast<std::size_t>(_currentPage)]
                           .List[static_cast<std::size_t>(_currentLine - 1)],
                       english);
    }
    SetText(_storyText, EarlierLines(english) + whole);
    return;
  }
  // With three lines and _currentLine at 1, line index 1 comes next; at 3 the page is used up and
  // the next page follows.
  if (_currentLine < lines) {
    _messageFlow = true;
    SetNextLine();
    return;
  }
  if (_currentPage + 1 < pages) {
    // Set back before the page changes, because SetNextLine reads both and must begin at the new
    // page's first line.
    _currentLine = 0;
    SetText(_storyText, "");
    ++_currentPage;
    ShowPageCounter();
    _messageFlow = true;
    SetNextLine();
    return;
  }
  HideStory();
}

void StoryController::ResetStoryView() {
  _readyFlag = false;
  _startFlag = false;
  _messageFlow = false;
  _timeForStart = 10.0f;
  _currentLine = 0;
  _currentText.clear();
  _strResource.clear();
  SetText(_storyText, "");
  if (platform::Image* picture = _storyImage.Get()) picture->sprite.clear();
  // The image was just blanked, so the remembered name must go too, or SetNextLine would take the
  // same picture as already shown and skip it.
  previousImageName.clear();
}

void StoryController::HideStory() {
  platform::log::Trace("StoryController", "HideStory");
  if (platform::Canvas* panel = _storyCanvas.Get(); panel && panel->IsEnabled()) {
    // Runs only when the panel was open, and before it closes, so no old text or picture is left
    // for the next showing.
    ResetStoryView();
    panel->SetEnabled(false);
  }
  platform::GameObject* tutorialObject = _tutorialController.Get();
  TutorialHook* tutorial = tutorialObject ? tutorialObject->GetComponent<TutorialHook>() : nullptr;
  // After an ending, or without a connected tutorial, the story reports completion directly.
  // Otherwise the tutorial comes first and CompleteHandler waits for its callback, which is set
  // before ShowTutorial so that even a tutorial ending at once would report.
  if (!isEnding && _connectToTutorial && tutorial) {
    tutorial->SetCompleteHandler([this] { TutorialControllerCallBack(); });
    tutorial->ShowTutorial(false);
  } else if (CompleteHandler) {
    // A copy: the handler may replace itself.
    const std::function<void()> handler = CompleteHandler;
    handler();
  }
  // The ending option holds for one story only; the choice above has already used it.
  isEnding = false;
}

void StoryController::TutorialControllerCallBack() {
  if (CompleteHandler) {
    const std::function<void()> handler = CompleteHandler;
    handler();
  }
}

void StoryController::RefreshStoryData(const std::string& filename) {
  if (filename.empty()) return;
  const StageManager* stage = StageManager::Instance(GetEngine());
  if (!stage) return;
  const std::string bundle = StagePackageName(StageManager::kAssetBundlePrefix, stage->GetSeriesAndStageId());
  const std::shared_ptr<const platform::Texture> texture =
      AssetBundleManager::GetAsset<platform::Texture>(bundle, filename);
  // An empty name, a missing stage or a texture that cannot be used leaves the picture on screen
  // as it was.
  if (!texture || !texture->IsValid()) return;
  // The image shows the whole texture by its asset name.
  if (platform::Image* picture = _storyImage.Get()) picture->sprite = filename;
}

}  // namespace kestrova
