// Playing a walkthrough: each action becomes what a player's finger or keys
// would give the game, handed to the driver; checks read the stage.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "constants/app_property.h"
#include "home/home_scene_manager.h"
#include "home/stage_select_cell_view.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/save_store.h"
#include "platform/scene3d.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "progress/mission_controller.h"
#include "stage/list_item_button.h"
#include "stage/stage_manager.h"
#include "stage/stage_start.h"
#include "stage/stage_state.h"
#include "stage/touch_event.h"
#include "stage/walkthrough.h"
#include "stage/walkthrough_checks.h"
#include "ui/dialog_select_controller.h"
#include "ui/story_button.h"
#include "ui/story_controller.h"
#include "ui/stage_title_controller.h"
#include "ui/tutorial_controller.h"

namespace kestrova {

void EngineDriver::Pointer(const platform::PointerEvent& event) { _engine.Input().Push(event); }

void EngineDriver::BackKey() {
  if (const std::optional<glm::vec2> point = BackKeyPoint(_engine)) _engine.Input().Tap(*point);
}

void EngineDriver::Frame(float seconds) { _engine.Step(seconds); }

std::string EngineDriver::Screenshot(const std::string& file) {
  if (!screenshotHandler) return kNoPictures;
  return screenshotHandler(file);
}

namespace {

bool IsInside(const platform::GameObject* hit, const platform::GameObject& object) {
  for (const platform::GameObject* o = hit; o; o = o->Parent()) {
    if (o == &object) return true;
  }
  return false;
}

std::string PathOf(const platform::GameObject* object) { return object ? object->Path() : std::string("nothing"); }

class Runner {
 public:
  Runner(const Walkthrough& script, platform::Engine& engine, WalkthroughDriver& driver, std::ostream& out,
         std::ostream& err)
      : _script(script), _engine(engine), _driver(driver), _out(out), _err(err) {}

  int Run() {
    if (_script.resumeFrom) return Resume(*_script.resumeFrom);
    return RunFrom(0);
  }

  // Plays the commands from `first` on; a clean run from the first one
  // records what a resume needs when asked to.
  int RunFrom(std::size_t first) {
    ResumeReference* record = first == 0 ? _script.recordInto : nullptr;
    if (record) record->commitsBefore = _engine.Saves().CommitsHanded();
    const auto& commands = _script.Commands();
    for (std::size_t i = first; i < commands.size(); ++i) {
      _line = commands[i].line;
      if (record) record->contexts.push_back(InterfaceContext(_engine));
      if (SelectedAlready(i)) continue;
      if (!std::visit([this](const auto& action) { return Do(action); }, commands[i].action)) return 1;
      if (record) record->commitsAfter.push_back(_engine.Saves().CommitsHanded());
      if (!CatchUpItemState(i + 1)) return 1;
      CatchUpSelection(i + 1);
    }
    return 0;
  }

 private:
  bool Fail(const std::string& message) {
    _err << _script.FileName() << ":" << _line << ": " << message << "\n";
    return false;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) _driver.Frame(_script.frameDelta);
  }

  // A look for the stage, not the game asking for its singleton: none is
  // a normal answer on the splash, loading and home screens.
  StageManager* Stage() { return _engine.FindObjectOfType<StageManager>(); }

  bool Do(const walk::Step& a) {
    Frames(a.frames);
    return true;
  }
  bool Do(const walk::Wait& a) {
    Frames(static_cast<int>(std::ceil(a.seconds / _script.frameDelta - 1e-4)));
    return true;
  }
  bool Do(const walk::Print&) {
    _out << StageStateJson(_engine).dump() << "\n";
    return true;
  }
  bool Do(const walk::Clock& a) {
    _engine.SetWallClock(a.secondsSinceEpoch);
    return true;
  }
  // ---- missions and the application's focus ----
  bool Do(const walk::Focus& a) {
    _engine.PushApplicationFocus(a.gained);
    Frames(1);
    return true;
  }
  MissionController* ShownMissions() {
    MissionController* missions = _engine.FindObjectOfType<MissionController>(true);
    return missions && missions->IsMissionShown() ? missions : nullptr;
  }
  // The cell of a mission on the shown mission screen, the list scrolled to
  // it first, as a player scrolls to find it; null after a failure.
  MissionCellView* ShownMissionCell(const std::string& missionId) {
    MissionController* missions = ShownMissions();
    if (!missions) {
      Fail("the mission screen is not shown");
      return nullptr;
    }
    const auto& data = missions->Data();
    int index = -1;
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (data[i].missionId == missionId) index = static_cast<int>(i);
    }
    if (index < 0) {
      Fail("the mission screen has no mission \"" + missionId + "\"");
      return nullptr;
    }
    if (platform::RecyclingListView* list = missions->_listView.Get(); list && !missions->FindCell(missionId)) {
      list->JumpToDataIndex(index);
      Frames(1);
    }
    MissionCellView* cell = missions->FindCell(missionId);
    if (!cell) Fail("the cell of mission \"" + missionId + "\" is not shown");
    return cell;
  }
  bool Do(const walk::CollectMission& a) {
    MissionCellView* cell = ShownMissionCell(a.missionId);
    if (!cell) return false;
    platform::GameObject* receive = cell->ReceiveButton.Get();
    if (!receive || !receive->ActiveInHierarchy()) {
      return Fail("mission \"" + a.missionId + "\" shows no receive button (it is " +
                  MissionStateWord(cell->ShownStatus()) + ")");
    }
    if (!TapWhenReachable(*receive, "the receive button of mission " + a.missionId)) return false;
    Frames(1);
    return true;
  }
  bool Do(const walk::TapMission& a) {
    MissionCellView* cell = ShownMissionCell(a.missionId);
    if (!cell) return false;
    const char* which = a.share ? "share" : "review";
    platform::GameObject* button = (a.share ? cell->ShareButton : cell->ReviewButton).Get();
    if (!button || !button->ActiveInHierarchy()) {
      return Fail("mission \"" + a.missionId + "\" shows no " + which + " button");
    }
    if (!TapWhenReachable(*button, std::string("the ") + which + " button of mission " + a.missionId)) return false;
    Frames(1);
    return true;
  }
  bool Do(const walk::CollectAllMissions&) {
    MissionController* missions = ShownMissions();
    if (!missions) return Fail("the mission screen is not shown");
    if (!TapWhenReachable(missions->_receiveAllButton.Get(), "the mission screen's receive-all button")) return false;
    Frames(1);
    return true;
  }
  // The desktop's rewarded video, as a player meets it: the fault is the
  // service's setting; watching waits the countdown out in frames and taps
  // the close button, closing taps it at once.
  bool Do(const walk::Ads& a) {
    auto* ads = dynamic_cast<platform::DesktopAdsService*>(&_engine.Ads());
    if (!ads) return Fail("ads: the ads service is not the desktop's");
    if (a.kind == walk::AdsKind::Fault) {
      ads->SetFault(*platform::ParseAdFault(a.fault));
      return true;
    }
    if (!ads->IsVideoShown()) return Fail("ads: no video is shown");
    if (a.kind == walk::AdsKind::Watch) {
      const int maxFrames = static_cast<int>((ads->Settings().videoSeconds + 1.0f) / _script.frameDelta) + 1;
      for (int i = 0; ads->IsVideoShown() && ads->VideoSecondsLeft() > 0.0f; ++i) {
        if (i >= maxFrames) return Fail("ads: the video's countdown did not run out");
        Frames(1);
      }
      Frames(1);  // the reward's report
    }
    if (!TapWhenReachable(ads->VideoCloseButton(), "the video's close button")) return false;
    Frames(1);  // the close's report
    return true;
  }
  bool Do(const walk::Screenshot& a) {
    const std::string problem = _driver.Screenshot(a.file);
    if (problem.empty()) return true;
    if (problem == EngineDriver::kNoPictures) return Fail(problem);
    return Fail("screenshot \"" + a.file + "\": " + problem);
    return true;
  }
  bool Do(const walk::Show& a) {
    platform::GameObject* object = _engine.Find(a.path);
    if (!object) return Fail("no object at \"" + a.path + "\"");
    object->SetActive(true);
    if (auto* canvas = object->GetComponent<platform::Canvas>()) canvas->SetEnabled(true);
    return true;
  }
  // What a reader does: tap the story's panel, line after line, until the
  // story closes. Nothing when no story is shown.
  bool Do(const walk::ReadStory&) {
    for (int taps = 0; taps < 1000; ++taps) {
      const StoryController* story = ShownStory(_engine);
      if (!story) return true;
      platform::GameObject* target = StoryTapTarget(*story);
      if (!target) return Fail("the story \"" + story->CurrentStoryId() + "\" has no panel to tap (a StoryButton \"Tap\")");
      if (!TapWhenReachable(*target, "the story's panel")) return false;
      Frames(2);
    }
    return Fail("the story did not close after 1000 taps");
  }
  platform::GameObject* StoryTapTarget(const StoryController& story) {
    std::vector<StoryButton*> buttons;
    for (const auto& root : _engine.Roots()) root->GetComponentsInChildren(buttons);
    for (StoryButton* button : buttons) {
      if (button->action == "Tap" && button->_storyController.Get() == &story && button->IsActiveAndEnabled()) {
        return &button->GetGameObject();
      }
    }
    return nullptr;
  }
  bool Do(const walk::Back&) {
    _driver.BackKey();
    Frames(1);
    return true;
  }
  // `new-game` and `continue` do what the stage title's buttons do, pressed
  // as a player presses them; a stage without a title starts directly.
  bool Do(const walk::NewGame&) {
    StageManager* stage = Stage();
    if (!stage) return Fail("new-game needs a stage title or a stage; the scene has neither");
    StageTitleController* title = TitleOf(*stage);
    if (!title) {
      if (!StartNewGameDiscardingSave(*stage, _engine)) {
        return Fail("could not reload the stage scene \"" + stage->GetSeriesAndStageId() + "\"");
      }
      Frames(1);
      return true;
    }
    if (!CloseTutorial(*stage)) return false;
    if (!title->IsStageTitleActive()) return Fail("new-game: the stage title is not shown");
    const bool saved = stage->IsSaveDataExist();
    const platform::Weak<StageManager> before(stage);
    if (!TapWhenReachable(title->_newGameButton.Get(), "the title's New game button")) return false;
    if (!saved) return true;
    // The question over a saved game, answered yes: the stage restarts.
    DialogSelectController* question = title->_dialogSelectController.Get();
    if (!question || !question->IsShown()) return Fail("New game over a saved game did not ask before deleting it");
    if (!TapWhenReachable(question->okButton.Get(), "the question's OK button")) return false;
    return WaitForRestart(before);
  }
  bool Do(const walk::Continue&) {
    StageManager* stage = Stage();
    if (!stage) return Fail("continue needs a stage title or a stage; the scene has neither");
    StageTitleController* title = TitleOf(*stage);
    if (!title) {
      stage->LoadGame();
      Frames(1);
      return true;
    }
    if (!CloseTutorial(*stage)) return false;
    if (!title->IsStageTitleActive()) return Fail("continue: the stage title is not shown");
    platform::Button* resume = title->_continueButton.Get();
    if (!resume || !resume->GetGameObject().ActiveInHierarchy()) {
      return Fail("continue: the title offers no Continue button (the stage has no saved game)");
    }
    return TapWhenReachable(resume, "the title's Continue button");
  }
  HomeSceneManager* Home() { return _engine.FindObjectOfType<HomeSceneManager>(); }

  bool Do(const walk::Settle& a) {
    const int maxFrames = static_cast<int>(a.seconds / _script.frameDelta) + 1;
    Frames(1);
    // A scene change on the way (the splash, the loading scene) is waited
    // out too: settled means a home screen or a stage the player can act on.
    for (int i = 0;; ++i) {
      const bool home = Home() != nullptr;
      const bool stage = !home && Stage() != nullptr;
      if (home ? IsHomeSettled(_engine) : stage && IsStageSettled(_engine)) return true;
      if (i >= maxFrames) {
        if (!home && !stage) {
          return Fail(fmt::format("neither a home screen nor a stage came within {} s (the scene is \"{}\")",
                                  a.seconds, _engine.ActiveSceneName()));
        }
        return Fail(fmt::format("the {} did not settle within {} s", home ? "home screen" : "stage", a.seconds));
      }
      Frames(1);
    }
  }
  bool Do(const walk::Expect& a) {
    if (a.what == "catalogue") {
      const std::string problem = RunCatalogueCheck(_engine, a.args);
      return problem.empty() || Fail(problem);
    }
    const std::string problem = RunCheck(_engine, Stage(), a.what, a.args);
    return problem.empty() || Fail(problem);
  }
  bool Do(const walk::Touch& a) {
    platform::GameObject* object = _engine.Find(a.path);
    if (!object) return Fail("no object at \"" + a.path + "\"");
    return Touch(*object, a.kind);
  }
  // A press at the object's point, moves there in a few even steps (a frame
  // each), the release at the end: what a finger dragging it gives.
  bool Do(const walk::Drag& a) {
    if (!Stage()) return Fail("the scene has no StageManager");
    platform::GameObject* object = _engine.Find(a.path);
    if (!object) return Fail("no object at \"" + a.path + "\"");
    std::string problem;
    const std::optional<glm::vec2> start = ScreenPointOf(*object, problem);
    if (!start) return Fail(problem);
    constexpr int kSteps = 5;
    _driver.Pointer({platform::PointerEventType::Down, *start, 0});
    Frames(1);
    const glm::vec2 end = *start + glm::vec2(a.dx, a.dy);
    for (int i = 1; i <= kSteps; ++i) {
      _driver.Pointer({platform::PointerEventType::Move, *start + (end - *start) * (float(i) / kSteps), 0});
      Frames(1);
    }
    _driver.Pointer({platform::PointerEventType::Up, end, 0});
    _pressed = {};
    Frames(1);
    return true;
  }
  // Down at the first point of the object's rectangle, a move a frame to
  // each further point, up at the last: a finger drawing a line.
  bool Do(const walk::Stroke& a) {
    platform::GameObject* object = _engine.Find(a.path);
    if (!object) return Fail("no object at \"" + a.path + "\"");
    const platform::RectTransform* rect = object->GetComponent<platform::RectTransform>();
    if (!rect) return Fail("\"" + a.path + "\" has no screen rectangle to draw on");
    const platform::UiRect r = rect->ScreenRect();
    const auto at = [&](glm::vec2 f) { return glm::vec2(r.x + f.x * r.width, r.y + f.y * r.height); };
    _driver.Pointer({platform::PointerEventType::Down, at(a.points.front()), 0});
    Frames(1);
    for (std::size_t i = 1; i < a.points.size(); ++i) {
      _driver.Pointer({platform::PointerEventType::Move, at(a.points[i]), 0});
      Frames(1);
    }
    _driver.Pointer({platform::PointerEventType::Up, at(a.points.back()), 0});
    _pressed = {};
    Frames(1);
    return true;
  }
  bool Do(const walk::TapItem& a) {
    StageManager* stage = Stage();
    if (!stage) return Fail("the scene has no StageManager");
    ListItemButton* cell = stage->FindListItemButton(a.itemId);
    if (!cell) return Fail("no inventory cell for item \"" + a.itemId + "\"");
    return Touch(cell->GetGameObject(), walk::TouchKind::Tap);
  }
  bool Do(const walk::TapStage& a) {
    HomeSceneManager* home = Home();
    if (!home) return Fail("the scene has no HomeSceneManager");
    StageSelectDetailCellView* cell = home->FindStageCell(a.stageId);
    if (!cell) return Fail("no catalogue cell for stage \"" + a.stageId + "\"");
    return Touch(cell->GetGameObject(), walk::TouchKind::Tap);
  }

  static StageTitleController* TitleOf(const StageManager& stage) {
    platform::GameObject* object = stage._stageTitleController.Get();
    return object ? object->GetComponent<StageTitleController>() : nullptr;
  }

  // Closes the tutorial when it is open, as a player does: its skip button,
  // else the page buttons until the last one ends it.
  bool CloseTutorial(const StageManager& stage) {
    platform::GameObject* object = stage._tutorialController.Get();
    TutorialController* tutorial = object ? object->GetComponent<TutorialController>() : nullptr;
    if (!tutorial || !tutorial->IsShown()) return true;
    const auto shown = [](const platform::ComponentRef<platform::Button>& ref) {
      platform::Button* button = ref.Get();
      return button && button->GetGameObject().ActiveInHierarchy() ? button : nullptr;
    };
    if (platform::Button* skip = shown(tutorial->_tutorialSkipButton)) {
      if (!TapWhenReachable(skip, "the tutorial's skip button")) return false;
    }
    for (int page = 0; tutorial->IsShown() && page < 100; ++page) {
      platform::Button* button = shown(tutorial->_tutorialNextButton);
      if (!button) button = shown(tutorial->_tutorialPlayButton);
      if (!button) button = shown(tutorial->_tutorialCloseButton);
      if (!TapWhenReachable(button, "the tutorial's next, play or close button")) return false;
    }
    return !tutorial->IsShown() || Fail("the tutorial did not close");
  }

  // Taps the button once nothing covers it (a fade covers the screen for a
  // moment when a stage starts); an error when it does not come free.
  bool TapWhenReachable(platform::Button* button, const std::string& what, double seconds = 10.0) {
    if (!button) return Fail("there is no " + what);
    return TapWhenReachable(button->GetGameObject(), what, seconds);
  }
  bool TapWhenReachable(platform::GameObject& start, const std::string& what, double seconds = 10.0) {
    const platform::Weak<platform::GameObject> object(&start);
    const int maxFrames = static_cast<int>(seconds / _script.frameDelta) + 1;
    std::string problem;
    for (int i = 0;; ++i) {
      platform::GameObject* target = object.Get();
      if (!target) return Fail(what + " went away");
      if (!target->ActiveInHierarchy()) return Fail(what + " is not shown");
      if (ScreenPointOf(*target, problem)) return Touch(*target, walk::TouchKind::Tap);
      if (i >= maxFrames) return Fail(fmt::format("{} could not be tapped within {} s: {}", what, seconds, problem));
      Frames(1);
    }
  }

  // Plays until the stage that was `before` has been replaced by a newly
  // loaded one that has started play.
  bool WaitForRestart(const platform::Weak<StageManager>& before, double seconds = 30.0) {
    const int maxFrames = static_cast<int>(seconds / _script.frameDelta) + 1;
    for (int i = 0; i < maxFrames; ++i) {
      Frames(1);
      StageManager* stage = Stage();
      if (!before.Get() && stage && stage->GetCurrentRoomId() && !stage->IsStageTitleActive()) return true;
    }
    return Fail(fmt::format("the stage did not restart into a new game within {} s", seconds));
  }

  // A press and/or release at the object's screen point, as pointer events.
  // A release of the object pressed last lifts where it was pressed, as a
  // finger does, however the object moved meanwhile.
  bool Touch(platform::GameObject& object, walk::TouchKind kind) {
    using walk::TouchKind;
    std::optional<glm::vec2> point;
    if (kind == TouchKind::Release && _pressed.object.Get() == &object) {
      point = _pressed.point;
    } else {
      std::string problem;
      point = ScreenPointOf(object, problem);
      if (!point) return Fail(problem);
    }
    if (kind != TouchKind::Release) _driver.Pointer({platform::PointerEventType::Down, *point, 0});
    if (kind != TouchKind::Press) _driver.Pointer({platform::PointerEventType::Up, *point, 0});
    _pressed = kind == TouchKind::Press ? Pressed{platform::Weak<platform::GameObject>(&object), *point} : Pressed{};
    Frames(1);
    return true;
  }

  // Where a finger touches the object: the centre of its rectangle, or its
  // box's centre as a camera that takes presses shows it. Nothing (with the
  // reason) when something else is on top there or no camera shows it.
  std::optional<glm::vec2> ScreenPointOf(platform::GameObject& object, std::string& problem) {
    platform::UiInput& input = _engine.Input();
    if (const std::optional<glm::vec2> centre = input.TapPointFor(object)) {
      platform::GameObject* hit = input.HitTest(*centre);
      if (IsInside(hit, object)) return centre;
      problem = fmt::format("\"{}\" is covered by \"{}\" at its centre", object.Path(), PathOf(hit));
      return std::nullopt;
    }
    const platform::BoxCollider* collider = object.GetComponent<platform::BoxCollider>();
    if (!collider) {
      problem = fmt::format("\"{}\" can not be touched: it has neither a rectangle nor a BoxCollider", object.Path());
      return std::nullopt;
    }
    if (!collider->IsActiveAndEnabled()) {
      problem = fmt::format("\"{}\" can not be touched: its BoxCollider is off", object.Path());
      return std::nullopt;
    }
    const glm::vec3 centre = glm::vec3(object.GetTransform().WorldMatrix() * glm::vec4(collider->center, 1.0f));
    // Pictures of cameras shown on the interface (the item popup) first:
    // they are drawn over the room.
    std::vector<platform::Camera*> cameras;
    for (const auto& root : _engine.Roots()) root->GetComponentsInChildren(cameras);
    for (int pass = 0; pass < 2; ++pass) {
      for (platform::Camera* camera : cameras) {
        if (!camera->IsActiveAndEnabled()) continue;
        RenderTextureRaycaster* picture = PictureShowing(*camera);
        const bool onScreen = camera->targetTexture.empty() && camera->GetComponent<platform::PhysicsRaycaster>();
        if ((pass == 0 && !picture) || (pass == 1 && (picture || !onScreen))) continue;
        const glm::vec3 viewport = camera->WorldToViewportPoint(centre);
        const bool inView = viewport.z > camera->nearClipPlane && viewport.z < camera->farClipPlane &&
                            viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f && viewport.y <= 1.0f;
        if (!inView) continue;
        // The camera's own ray must reach the object first.
        platform::RaycastHit hit;
        const bool reached = platform::Physics::Raycast(_engine, camera->ViewportPointToRay(glm::vec2(viewport)),
                                                        camera->farClipPlane, hit);
        if (!reached || hit.gameObject != &object) {
          problem = fmt::format("\"{}\" is covered by \"{}\" in the view of \"{}\"", object.Path(),
                                reached ? PathOf(hit.gameObject) : std::string("nothing"),
                                camera->GetGameObject().Path());
          return std::nullopt;
        }
        return picture ? PointOnPicture(object, *picture, glm::vec2(viewport), problem)
                       : PointOnScreen(object, *camera, glm::vec2(viewport), problem);
      }
    }
    problem = fmt::format("\"{}\" is in the view of no enabled stage camera", object.Path());
    return std::nullopt;
  }

  // The active interface picture that shows `camera`'s view, if any.
  RenderTextureRaycaster* PictureShowing(const platform::Camera& camera) {
    std::vector<RenderTextureRaycaster*> pictures;
    for (const auto& root : _engine.Roots()) root->GetComponentsInChildren(pictures);
    for (RenderTextureRaycaster* picture : pictures) {
      if (picture->IsActiveAndEnabled() && picture->renderItemCamera.Get() == &camera) return picture;
    }
    return nullptr;
  }

  // The screen point of a viewport point of a camera drawn on the screen;
  // the press must reach the object there (no interface on top).
  std::optional<glm::vec2> PointOnScreen(platform::GameObject& object, const platform::Camera& camera,
                                         glm::vec2 viewport, std::string& problem) {
    const glm::vec2 point = viewport * glm::vec2(platform::kLogicalScreenWidth, platform::kLogicalScreenHeight);
    platform::GameObject* hit = _engine.Input().HitTest(point);
    if (hit == &object) return point;
    problem = fmt::format("\"{}\" is covered by \"{}\" over the view of \"{}\"", object.Path(), PathOf(hit),
                          camera.GetGameObject().Path());
    return std::nullopt;
  }

  // The screen point of a viewport point of the camera the picture shows:
  // the inverse of the picture's mapping from the screen to the view.
  std::optional<glm::vec2> PointOnPicture(platform::GameObject& object, RenderTextureRaycaster& picture,
                                          glm::vec2 viewport, std::string& problem) {
    const platform::RectTransform* image = picture.renderTextureImageRect.Get();
    if (!image) {
      problem = fmt::format("\"{}\": the picture that shows it has no rectangle", object.Path());
      return std::nullopt;
    }
    glm::vec2 scale(1.0f);
    if (const platform::RectTransform* canvas = picture.itemsCanvasRect.Get()) {
      scale = glm::vec2(canvas->GetTransform().LocalScale());
    }
    const glm::vec2 size = image->Size() * scale;
    const platform::UiRect onScreen = image->ScreenRect();
    const glm::vec2 position = onScreen.Min() + image->pivot * onScreen.Size();
    const glm::vec2 point = position - size * 0.5f + viewport * size;
    platform::GameObject* hit = _engine.Input().HitTest(point);
    if (platform::FindPointerHandlerObject(hit) == &picture.GetGameObject()) return point;
    problem = fmt::format("\"{}\" is covered by \"{}\" on the item picture", object.Path(), PathOf(hit));
    return std::nullopt;
  }

  // ---- resuming where a saved game left the script ----
  // The interface fields a resume may bring back through the player's input;
  // every other one must already be as the script expects.
  static bool Restorable(const std::string& key) {
    return key == "room" || key == "selectedItem" || key == "popupItem" || key == "itemState" || key == "gimmick" ||
           key == "itemStates" || key == "objectActions";
  }
  static platform::Json Field(const platform::Json& context, const std::string& key) {
    return context.contains(key) ? context[key] : platform::Json(nullptr);
  }
  static bool SameExcept(const platform::Json& a, const platform::Json& b, bool restorableToo) {
    for (const auto* side : {&a, &b}) {
      for (const auto& [key, value] : side->items()) {
        if (!restorableToo && Restorable(key)) continue;
        if (Field(a, key) != Field(b, key)) return false;
      }
    }
    return true;
  }
  static std::string Differences(const platform::Json& now, const platform::Json& wanted) {
    std::string text;
    for (const auto& [key, value] : wanted.items()) {
      if (Field(now, key) != value) text += fmt::format(" {}: {} instead of {};", key, Field(now, key).dump(), value.dump());
    }
    return text;
  }

  // What brings the resumed interface to the reference's before command `j`:
  // player actions in order.
  struct RestoreAction {
    enum class Kind { Replay, Inspect, Select } kind = Kind::Replay;
    std::size_t command = 0;  // Replay: a tap of the script that opened a close-up or a puzzle
    std::string item;         // Inspect, Select
    std::string state;        // Inspect: the state to bring the item to (empty: its first)
  };
  struct Restore {
    std::vector<RestoreAction> actions;
    // Items the reference left in another state than their first: brought
    // back when the script opens them again.
    std::map<std::string, std::string> pending;
    std::string extraSelection;  // selected here, where the clean run had nothing selected
  };

  // The tap that made `key` of the reference's context what it is before
  // command `j`: back to where the value began, then to the tap just
  // before (a settle or a few frames may come between).
  std::optional<std::size_t> OpenerOf(const ResumeReference& ref, std::size_t j, const std::string& key) const {
    const platform::Json value = Field(ref.contexts[j], key);
    std::size_t start = j;
    while (start > 0 && Field(ref.contexts[start - 1], key) == value) --start;
    for (std::size_t m = start; m-- > 0 && m + 8 > start;) {
      const auto* touch = std::get_if<walk::Touch>(&_script.Commands()[m].action);
      if (touch && touch->kind == walk::TouchKind::Tap) return m;
    }
    return std::nullopt;
  }

  // The tap that did the object action `action` the reference shows as done
  // before command `j`.
  std::optional<std::size_t> ActionOpenerOf(const ResumeReference& ref, std::size_t j, const platform::Json& action) const {
    const auto done = [&](std::size_t i) {
      const platform::Json actions = Field(ref.contexts[i], "objectActions");
      return actions.is_array() && std::find(actions.begin(), actions.end(), action) != actions.end();
    };
    std::size_t start = j;
    while (start > 0 && done(start - 1)) --start;
    for (std::size_t m = start; m-- > 0 && m + 8 > start;) {
      const auto* touch = std::get_if<walk::Touch>(&_script.Commands()[m].action);
      if (touch && touch->kind == walk::TouchKind::Tap) return m;
    }
    return std::nullopt;
  }

  static std::string FirstStateOf(const std::string& item) { return item + "a"; }

  // How to get from the resumed interface `now` to the reference's before
  // command `j`; nullopt when the player's input cannot get there (an item
  // once selected stays selected until it is used up, a message or a story
  // cannot be called back).
  std::optional<Restore> PlanRestore(const ResumeReference& ref, const platform::Json& now, std::size_t j,
                                     bool allowExtraSelection, int depth = 0) const {
    using Kind = RestoreAction::Kind;
    const platform::Json& want = ref.contexts[j];
    if (depth > 4 || !SameExcept(now, want, false)) return std::nullopt;
    Restore plan;
    platform::Json reached = now;
    if (!Field(now, "gimmick").is_null() && Field(now, "gimmick") != Field(want, "gimmick")) return std::nullopt;
    const bool gimmickDiffers = !Field(want, "gimmick").is_null() && Field(now, "gimmick") != Field(want, "gimmick");
    if (gimmickDiffers || Field(now, "room") != Field(want, "room")) {
      const std::optional<std::size_t> opener = OpenerOf(ref, j, gimmickDiffers ? "gimmick" : "room");
      if (!opener) return std::nullopt;
      std::optional<Restore> before = PlanRestore(ref, now, *opener, allowExtraSelection, depth + 1);
      if (!before) return std::nullopt;
      plan = std::move(*before);
      plan.actions.push_back({Kind::Replay, *opener, {}, {}});
      reached = ref.contexts[*opener];
    }
    if (!gimmickDiffers) {
      // Object actions (a drawer pulled open) are done again with the tap
      // that did them, where it was done.
      const platform::Json wantActions = Field(want, "objectActions");
      const platform::Json hadActions = Field(reached, "objectActions");
      if (wantActions.is_array()) {
        for (const auto& action : wantActions) {
          if (hadActions.is_array() && std::find(hadActions.begin(), hadActions.end(), action) != hadActions.end()) continue;
          const std::optional<std::size_t> opener = ActionOpenerOf(ref, j, action);
          if (!opener) return std::nullopt;
          const platform::Json& at = ref.contexts[*opener];
          if (Field(at, "room") != Field(want, "room") || !Field(at, "popupItem").is_null() ||
              !Field(at, "gimmick").is_null()) {
            return std::nullopt;
          }
          plan.actions.push_back({Kind::Replay, *opener, {}, {}});
        }
      }
      if (hadActions.is_array()) {
        for (const auto& action : hadActions) {
          if (!wantActions.is_array() || std::find(wantActions.begin(), wantActions.end(), action) == wantActions.end()) {
            return std::nullopt;
          }
        }
      }
      std::string selected =
          Field(reached, "selectedItem").is_string() ? Field(reached, "selectedItem").get<std::string>() : "";
      std::string inspected;
      if (Field(want, "popupItem") != Field(reached, "popupItem")) {
        if (!Field(reached, "popupItem").is_null() || !Field(want, "popupItem").is_string()) return std::nullopt;
        inspected = Field(want, "popupItem").get<std::string>();
        const platform::Json state = Field(want, "itemState");
        plan.actions.push_back({Kind::Inspect, 0, inspected,
                                state.is_string() && state.get<std::string>() != FirstStateOf(inspected)
                                    ? state.get<std::string>()
                                    : std::string()});
        selected = inspected;
      }
      // The item open in the popup, opened from the inventory here or by a
      // way given up before.
      const std::string opened =
          !inspected.empty() || Field(reached, "popupItem") != platform::Json(selected) ? inspected : selected;
      if (Field(want, "selectedItem") != (selected.empty() ? platform::Json(nullptr) : platform::Json(selected))) {
        if (allowExtraSelection && Field(want, "selectedItem").is_null() && !opened.empty()) {
          // Opened from the inventory, the item is selected too, where the
          // clean run had it open with nothing selected (just picked up). No
          // tap takes a selection back: it stays until the script selects.
          plan.extraSelection = opened;
        } else {
          if (!Field(want, "selectedItem").is_string() || !inspected.empty()) return std::nullopt;
          plan.actions.push_back({Kind::Select, 0, Field(want, "selectedItem").get<std::string>(), {}});
        }
      }
    }
    const platform::Json states = Field(want, "itemStates");
    const platform::Json nowStates = Field(now, "itemStates");
    if (depth == 0 && states.is_object()) {
      for (const auto& [item, state] : states.items()) {
        if (!nowStates.is_object() || Field(nowStates, item) != state) plan.pending[item] = state.get<std::string>();
      }
      // An item brought to its state on the way needs no more.
      for (const RestoreAction& action : plan.actions) {
        if (action.kind == Kind::Inspect && !action.state.empty()) plan.pending.erase(action.item);
      }
    }
    return plan;
  }

  // The path of a tap in the script that closed a popup (or, with
  // `message`, moved a message on), as the script's own way to do it.
  std::optional<std::string> CloserIn(const ResumeReference& ref, const std::string& key) const {
    const auto& commands = _script.Commands();
    for (std::size_t m = 0; m + 1 < ref.contexts.size(); ++m) {
      const auto* touch = std::get_if<walk::Touch>(&commands[m].action);
      if (!touch || touch->kind != walk::TouchKind::Tap || Field(ref.contexts[m], key).is_null()) continue;
      if (Field(ref.contexts[m + 1], key) != Field(ref.contexts[m], key)) return touch->path;
    }
    return std::nullopt;
  }

  bool TapPath(const std::string& path) {
    platform::GameObject* object = _engine.Find(path);
    if (!object) return Fail("resume: no object at \"" + path + "\"");
    return Touch(*object, walk::TouchKind::Tap);
  }

  // Closes a shown message, a tap at a time, as its reader does.
  bool CloseMessage(const std::optional<std::string>& closer) {
    for (int taps = 0; taps < 50; ++taps) {
      StageManager* stage = Stage();
      if (!stage || stage->CurrentMessageId().empty()) return true;
      if (!closer) return Fail("resume: a message is shown and the script never closes one");
      if (!TapPath(*closer) || !Do(walk::Settle{})) return false;
    }
    return Fail("resume: the message did not close");
  }

  // The saves as the game holds them now, to tell a tap that changed progress.
  platform::Json SavedNow() {
    platform::Json saves = platform::Json::object();
    for (const std::string& file : _engine.Saves().FileNames()) {
      std::optional<platform::Json> entries = _engine.Saves().Entries(file);
      saves[file] = entries ? std::move(*entries) : platform::Json(nullptr);
    }
    return saves;
  }

  // Brings the item shown in the popup to `state` as a player finds the
  // way: tapping, one at a time, the touch areas the popup shows, each
  // message read out, until the state shows. A tap that changes the saved
  // progress is a failure (the script would see it done twice).
  bool ExploreItemState(const ResumeReference& ref, const std::string& item, const std::string& state) {
    const std::optional<std::string> messageCloser = CloserIn(ref, "message");
    if (!Do(walk::Settle{})) return false;
    const platform::Json saved = SavedNow();
    const auto shownState = [&] { return Field(InterfaceContext(_engine), "itemState"); };
    for (int round = 0; round < 4 && shownState() != platform::Json(state); ++round) {
      StageManager* stage = Stage();
      platform::GameObject* panel = stage ? stage->_itemEventsPanel.Get() : nullptr;
      const platform::Json shown = shownState();
      platform::GameObject* group =
          panel && shown.is_string() ? panel->FindPath(item + "_event/" + shown.get<std::string>()) : nullptr;
      if (!group) return Fail("resume: item \"" + item + "\" shows no touch areas");
      std::vector<platform::Weak<platform::GameObject>> areas;
      for (const auto& child : group->Children()) {
        if (child->ActiveInHierarchy()) areas.emplace_back(child.get());
      }
      bool moved = false;
      for (const auto& area : areas) {
        std::string problem;
        if (!area.Get() || !area.Get()->ActiveInHierarchy() || !ScreenPointOf(*area.Get(), problem)) continue;
        const platform::Json before = shownState();
        const std::string path = area.Get()->Path();
        if (!Touch(*area.Get(), walk::TouchKind::Tap) || !Do(walk::Settle{}) || !CloseMessage(messageCloser)) return false;
        if (SavedNow() != saved) return Fail("resume: tapping \"" + path + "\" changed the saved progress");
        if (shownState() != before) {
          moved = true;
          break;
        }
      }
      if (!moved) break;
    }
    if (shownState() == platform::Json(state)) return true;
    return Fail(fmt::format("resume: item \"{}\" could not be brought to the state \"{}\"", item, state));
  }

  // A resumed run with an item selected where the clean run had none: the
  // script's tap that selects that item finds it selected already (a second
  // tap would open it), so it is not made.
  bool SelectedAlready(std::size_t i) {
    const ResumeReference* ref = _script.resumeFrom;
    if (!ref || _extraSelection.empty() || i + 1 >= ref->contexts.size()) return false;
    const auto* tap = std::get_if<walk::TapItem>(&_script.Commands()[i].action);
    const platform::Json& after = ref->contexts[i + 1];
    if (!tap || tap->itemId != _extraSelection || !Field(ref->contexts[i], "selectedItem").is_null() ||
        Field(after, "selectedItem") != platform::Json(_extraSelection) || !Field(after, "popupItem").is_null()) {
      return false;
    }
    StageManager* stage = Stage();
    if (!stage || stage->GetSelectedItemId() != std::optional<std::string>(_extraSelection)) return false;
    _extraSelection.clear();
    return true;
  }
  // Once the selections agree again (another item selected, the item used
  // up), nothing is left to make up.
  void CatchUpSelection(std::size_t next) {
    const ResumeReference* ref = _script.resumeFrom;
    if (!ref || _extraSelection.empty() || next >= ref->contexts.size()) return;
    if (Field(InterfaceContext(_engine), "selectedItem") == Field(ref->contexts[next], "selectedItem")) {
      _extraSelection.clear();
    }
  }

  // A resumed run: an item the reference had left in another state, opened
  // in the popup where the script expects that state next, is brought to it.
  bool CatchUpItemState(std::size_t next) {
    const ResumeReference* ref = _script.resumeFrom;
    if (!ref || _pending.empty() || next >= ref->contexts.size()) return true;
    const platform::Json& want = ref->contexts[next];
    const platform::Json now = InterfaceContext(_engine);
    const platform::Json popup = Field(now, "popupItem");
    if (!popup.is_string()) return true;
    const auto pending = _pending.find(popup.get<std::string>());
    if (pending == _pending.end() || Field(want, "popupItem") != popup) return true;
    const std::string state = pending->second;
    _pending.erase(pending);
    if (Field(want, "itemState") != platform::Json(state) || Field(now, "itemState") == platform::Json(state)) return true;
    return ExploreItemState(*ref, popup.get<std::string>(), state);
  }

  // Done; Abandoned: a tap to play again finds nothing to tap there (what
  // it opened is gone: a solved puzzle), so this way is given up with no
  // tap made for it; Failed.
  enum class Applied { Done, Abandoned, Failed };
  Applied ApplyRestore(const ResumeReference& ref, const Restore& plan) {
    const Applied result = ApplyActions(ref, plan);
    if (result == Applied::Done) {
      _pending = plan.pending;
      _extraSelection = plan.extraSelection;
    }
    return result;
  }
  Applied ApplyActions(const ResumeReference& ref, const Restore& plan) {
    using Kind = RestoreAction::Kind;
    constexpr Applied kFailed = Applied::Failed;
    for (const RestoreAction& action : plan.actions) {
      switch (action.kind) {
        case Kind::Replay: {
          const auto& command = _script.Commands()[action.command];
          _line = command.line;
          if (const auto* touch = std::get_if<walk::Touch>(&command.action)) {
            platform::GameObject* object = _engine.Find(touch->path);
            std::string problem;
            if (!object || !object->ActiveInHierarchy() || !ScreenPointOf(*object, problem)) return Applied::Abandoned;
          }
          if (!std::visit([this](const auto& a) { return Do(a); }, command.action) || !Do(walk::Settle{})) return kFailed;
          break;
        }
        case Kind::Inspect:
          // Already open (a way given up before opened it).
          if (Field(InterfaceContext(_engine), "popupItem") == platform::Json(action.item)) break;
          if (!Do(walk::TapItem{action.item}) || !Do(walk::TapItem{action.item}) || !Do(walk::Settle{})) return kFailed;
          if (!action.state.empty() && !ExploreItemState(ref, action.item, action.state)) return kFailed;
          break;
        case Kind::Select:
          if (!Do(walk::TapItem{action.item})) return kFailed;
          break;
      }
    }
    return Applied::Done;
  }

  // The command during which commit `c` was handed; -1: before the script.
  static long StepOf(const ResumeReference& ref, std::uint64_t c) {
    const std::size_t n = ref.contexts.size();
    if (c <= ref.commitsBefore) return -1;
    for (std::size_t i = 0; i < n; ++i) {
      if (ref.commitsAfter[i] >= c) return static_cast<long>(i);
    }
    return static_cast<long>(n) - 1;
  }

  // Where the reference run was when its save folder was state `k`: from
  // the command after the one that handed commit k to the writer up to the
  // one that handed commit k + 1 (the commands in between leave the save as
  // it is), and that last one's own start when both came in one command.
  std::vector<std::size_t> CandidatesFor(const ResumeReference& ref, std::size_t k) const {
    const std::size_t n = ref.contexts.size();
    const long a = k == 0 ? -1 : StepOf(ref, k);
    const long b = k + 1 < ref.digests.size() ? StepOf(ref, k + 1) : static_cast<long>(n) - 1;
    std::vector<std::size_t> candidates;
    for (long j = a + 1; j <= b; ++j) candidates.push_back(static_cast<std::size_t>(j));
    // A command that only waits (or starts a new game) may be played again;
    // a tap would be the player's action done twice.
    if (a >= 0 && !std::holds_alternative<walk::Touch>(_script.Commands()[static_cast<std::size_t>(a)].action) &&
        !std::holds_alternative<walk::TapItem>(_script.Commands()[static_cast<std::size_t>(a)].action)) {
      candidates.push_back(static_cast<std::size_t>(a));
    }
    // Killed inside a chain a tap started (a door swinging open to the
    // clear) that handed no commit itself: the player taps again.
    for (long t = a; t >= 0 && t + 8 > a; --t) {
      const auto& action = _script.Commands()[static_cast<std::size_t>(t)].action;
      if (std::holds_alternative<walk::TapItem>(action)) break;
      const auto* touch = std::get_if<walk::Touch>(&action);
      if (!touch) continue;
      const std::uint64_t before = t == 0 ? ref.commitsBefore : ref.commitsAfter[static_cast<std::size_t>(t) - 1];
      if (touch->kind == walk::TouchKind::Tap && ref.commitsAfter[static_cast<std::size_t>(t)] == before &&
          t != a) {
        candidates.push_back(static_cast<std::size_t>(t));
      }
      break;
    }
    if (candidates.empty() && n > 0) candidates.push_back(0);
    return candidates;
  }

  // The tap the clean run made last up to where commit `k` was handed (a
  // few commands back at most: the chain it started, a door swinging open
  // to the clear, may have handed commits later).
  std::optional<std::size_t> LastTapUpTo(const ResumeReference& ref, std::size_t k) const {
    const long a = k == 0 ? -1 : StepOf(ref, k);
    for (long t = a; t >= 0 && t + 8 > a; --t) {
      const auto& action = _script.Commands()[static_cast<std::size_t>(t)].action;
      if (std::holds_alternative<walk::TapItem>(action)) return std::nullopt;
      const auto* touch = std::get_if<walk::Touch>(&action);
      if (touch && touch->kind == walk::TouchKind::Tap) return static_cast<std::size_t>(t);
    }
    return std::nullopt;
  }

  // A resumed game back where the clean run was just before its tap `t`:
  // the player makes that tap again. Taken only when the tap saves nothing
  // this time (a clear already earned plays the ending again and earns no
  // new record); a tap that saves would be the player's action done twice.
  enum class TappedAgain { Taken, NotHere, Failed };
  TappedAgain TapAgain(const ResumeReference& ref, std::size_t t, const platform::Json& now) {
    const std::optional<Restore> plan = PlanRestore(ref, now, t, false);
    if (!plan || !plan->actions.empty()) return TappedAgain::NotHere;
    platform::Json restored = now;
    platform::Json wanted = ref.contexts[t];
    restored.erase("itemStates");
    wanted.erase("itemStates");
    if (!SameExcept(restored, wanted, true)) return TappedAgain::NotHere;
    const auto& command = _script.Commands()[t];
    const auto* touch = std::get_if<walk::Touch>(&command.action);
    platform::GameObject* object = touch ? _engine.Find(touch->path) : nullptr;
    std::string problem;
    if (!object || !object->ActiveInHierarchy() || !ScreenPointOf(*object, problem)) return TappedAgain::NotHere;
    _pending = plan->pending;
    _line = command.line;
    const platform::Json saved = SavedNow();
    if (!Do(*touch)) return TappedAgain::Failed;
    if (SavedNow() != saved) {
      Fail("resume: tapping \"" + touch->path + "\" again changed the saved progress");
      return TappedAgain::Failed;
    }
    return TappedAgain::Taken;
  }

  int Resume(const ResumeReference& ref) {
    std::vector<std::size_t> states;
    for (std::size_t k = 0; k < ref.digests.size(); ++k) {
      if (ref.digests[k] == _script.resumeDigest) states.push_back(k);
    }
    if (states.empty()) {
      Fail(fmt::format("resume: the save folder (digest {}) is at none of the {} states the walkthrough passes through",
                       _script.resumeDigest, ref.digests.size()));
      return 1;
    }
    // States the folder stands for without being them: k -> the state it is.
    std::map<std::size_t, std::size_t> standsFor;
    // `tapped`: command j, a tap, was made again already.
    const auto start = [&](std::size_t k, std::size_t j, bool continued, bool tapped = false) {
      const auto stands = standsFor.find(k);
      const std::optional<std::size_t> from = _movedFrom ? _movedFrom
                                              : stands != standsFor.end() ? std::optional<std::size_t>(stands->second)
                                                                          : std::nullopt;
      _out << platform::Json{{"resume", {{"commit", from.value_or(k)},
                                         {"movedTo", from ? platform::Json(k) : platform::Json(nullptr)},
                                         {"commits", ref.digests.size() - 1},
                                         {"line", _script.Commands()[j].line},
                                         {"continued", continued},
                                         {"tappedAgain", tapped}}}}
                  .dump()
           << "\n";
      if (!tapped) return RunFrom(j);
      if (!CatchUpItemState(j + 1)) return 1;
      CatchUpSelection(j + 1);
      return RunFrom(j + 1);
    };
    // A save from before the stage's own first commit: the title offers no
    // Continue, the script is played on from the title.
    platform::Json now = InterfaceContext(_engine);
    for (auto k = states.rbegin(); k != states.rend(); ++k) {
      for (const std::size_t j : CandidatesFor(ref, *k)) {
        // The title and what covers it; a first start's tutorial is the
        // new game's to close.
        const platform::Json& want = ref.contexts[j];
        if (Field(want, "title") == true && Field(now, "title") == true && Field(now, "scene") == Field(want, "scene") &&
            Field(now, "dialogs") == Field(want, "dialogs")) {
          return start(*k, j, false);
        }
      }
    }
    _line = _script.Commands().empty() ? 0 : _script.Commands().front().line;
    if (!Do(walk::Continue{})) {
      const std::vector<std::size_t> first = CandidatesFor(ref, states.back());
      Fail("resume: nor is the title as the script has it here:" + Differences(now, ref.contexts[first.front()]));
      return 1;
    }
    if (!Do(walk::Settle{})) return 1;
    now = InterfaceContext(_engine);
    // The game may have moved its saves on by itself as it started (a wrong
    // code left complete clears itself): then its place is where that is.
    _engine.Saves().WaitForWriter();
    std::vector<std::size_t> started;
    const std::string digest = SaveFolderDigest(_engine.Saves().Folder());
    for (std::size_t k = 0; k < ref.digests.size(); ++k) {
      if (ref.digests[k] == digest) started.push_back(k);
    }
    if (!started.empty() && started != states) {
      _movedFrom = states.back();
      states = started;
    }
    // A stage file that holds no room starts the game in the room it is in
    // now, as one that saved that room would: the folder stands for the
    // state that differs from it only by that saved room.
    if (StageManager* stage = Stage(); stage && stage->GetCurrentRoomId()) {
      const std::string stageFile = stage->StageFileName();
      const std::string room = *stage->GetCurrentRoomId();
      const std::string withRoom =
          SaveFolderDigest(_engine.Saves().Folder(), [&](const std::string& file, platform::Json& contents) {
            if (file != stageFile || !contents.contains("entries") || !contents["entries"].is_object()) return;
            platform::Json& entries = contents["entries"];
            const std::string key(AppProperty::Define::STR_ROOMS);
            if (!entries.contains(key)) entries[key] = platform::Json{{"type", "string"}, {"value", room}};
          });
      const std::size_t from = states.back();
      for (std::size_t k = 0; k < ref.digests.size(); ++k) {
        if (ref.digests[k] != withRoom || std::find(states.begin(), states.end(), k) != states.end()) continue;
        standsFor[k] = from;
        states.push_back(k);
      }
      std::sort(states.begin(), states.end());
    }
    // A way that leaves an item selected the clean run had not is the last
    // resort (a selected item shows touch areas of its own).
    for (int pass = 0; pass < 2; ++pass) {
      for (auto k = states.rbegin(); k != states.rend(); ++k) {
        for (const std::size_t j : CandidatesFor(ref, *k)) {
          const std::optional<Restore> plan = PlanRestore(ref, now, j, pass == 1);
          if (!plan) continue;
          const Applied applied = ApplyRestore(ref, *plan);
          if (applied == Applied::Failed) return 1;
          if (applied == Applied::Abandoned) {
            now = InterfaceContext(_engine);
            continue;
          }
          platform::Json restored = InterfaceContext(_engine);
          platform::Json wanted = ref.contexts[j];
          restored.erase("itemStates");  // the pending ones come back when the script opens them
          wanted.erase("itemStates");
          if (!_extraSelection.empty() && Field(restored, "selectedItem") == platform::Json(_extraSelection) &&
              Field(wanted, "selectedItem").is_null()) {
            restored.erase("selectedItem");
            wanted.erase("selectedItem");
          }
          if (!SameExcept(restored, wanted, true)) {
            _line = _script.Commands()[j].line;
            Fail("resume: the interface could not be brought back to what the script expects here:" +
                 Differences(restored, wanted));
            return 1;
          }
          return start(*k, j, true);
        }
      }
    }
    // No span within reach: the game may stand where the clean run made its
    // last tap, a tap that saves nothing when made again.
    for (auto k = states.rbegin(); k != states.rend(); ++k) {
      const std::optional<std::size_t> t = LastTapUpTo(ref, *k);
      if (!t) continue;
      const TappedAgain tapped = TapAgain(ref, *t, now);
      if (tapped == TappedAgain::Failed) return 1;
      if (tapped == TappedAgain::Taken) return start(*k, *t, true, true);
    }
    const std::vector<std::size_t> last = CandidatesFor(ref, states.back());
    _line = _script.Commands()[last.front()].line;
    Fail(fmt::format("resume: the resumed game (after commit {}) shows an interface from which the script cannot go on:{}",
                     states.back(), Differences(now, ref.contexts[last.front()])));
    return 1;
  }

  struct Pressed {
    platform::Weak<platform::GameObject> object;
    glm::vec2 point{0.0f};
  };

  const Walkthrough& _script;
  platform::Engine& _engine;
  WalkthroughDriver& _driver;
  std::ostream& _out;
  std::ostream& _err;
  int _line = 0;
  Pressed _pressed;
  std::optional<std::size_t> _movedFrom;  // a resume: the state the folder was in before the game moved it on
  std::map<std::string, std::string> _pending;
  std::string _extraSelection;  // a resume: selected here, where the clean run had nothing selected  // a resume: item -> the state the script expects it in  // the object of the last `press`, and where
};

}  // namespace

int Walkthrough::Run(platform::Engine& engine, WalkthroughDriver& driver, std::ostream& out,
                     std::ostream& err) const {
  return Runner(*this, engine, driver, out, err).Run();
}

int Walkthrough::Run(platform::Engine& engine, std::ostream& out, std::ostream& err) const {
  EngineDriver driver(engine);
  driver.screenshotHandler = screenshotHandler;
  return Run(engine, driver, out, err);
}

}  // namespace kestrova
