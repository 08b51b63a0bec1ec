// Playing a walkthrough: each action becomes what a player's finger or keys
// would give the game, handed to the driver; checks read the stage.
#include <cmath>
#include <ostream>
#include <vector>

#include <fmt/format.h>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "home/home_scene_manager.h"
#include "home/stage_select_cell_view.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/physics.h"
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
    for (const auto& command : _script.Commands()) {
      _line = command.line;
      if (!std::visit([this](const auto& action) { return Do(action); }, command.action)) return 1;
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
  Pressed _pressed;  // the object of the last `press`, and where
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
