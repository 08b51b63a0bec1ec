/*
 * Builds one JSON snapshot of the running game from the engine, the controllers found in the
 * scene, and the save store. Frame, time, scene, coins and saves are present in every snapshot;
 * the other sections depend on what the scene contains. A missing key therefore means that its
 * source was not found, while null inside a stage section means that the source exists but has
 * nothing open or selected. StageStateJson fills the object from top to bottom, and AdsJson serves
 * both the stage and the home section.
 */
#include "stage/stage_state.h"

#include <optional>
#include <string>

#include "aids/drawing_manager.h"
#include "aids/memo_controller.h"
#include "home/home_scene_manager.h"
#include "home/stage_select_cell_view.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/save_store.h"
#include "platform/ui.h"
#include "progress/badge_collection.h"
#include "progress/mission_controller.h"
#include "progress/missions.h"
#include "stage/gimmick_manager.h"
#include "stage/stage_manager.h"
#include "stage/walkthrough_checks.h"
#include "progress/global_records.h"
#include "ui/menu_controller.h"
#include "ui/result_controller.h"
#include "ui/story_controller.h"
#include "ui/tutorial_controller.h"

namespace kestrova {
namespace {

// Writes an unset value as null, which keeps it distinct from an id that is set but empty.
platform::Json Optional(const std::optional<std::string>& value) {
  return value ? platform::Json(*value) : platform::Json(nullptr);
}

// The scene manager's rewarded video and, on the desktop, the video on screen.
platform::Json AdsJson(platform::Engine& engine, const RewardedAdSlot& slot) {
  platform::Json ads = {{"state", RewardedAdSlot::StateName(slot.GetState())},
                        {"errorCount", slot.AdErrorCount()},
                        {"rewardsPaid", slot.RewardsPaid()}};
  // The cast yields null for any other ads service, and then the fault and video keys are left out
  // altogether.
  if (const auto* desktop = dynamic_cast<const platform::DesktopAdsService*>(&engine.Ads())) {
    ads["fault"] = platform::AdFaultName(desktop->Settings().fault);
    // Seconds left while a video is on screen, null otherwise, so zero seconds left is not
    // confused with no video.
    ads["video"] = desktop->IsVideoShown() ? platform::Json(desktop->VideoSecondsLeft()) : platform::Json(nullptr);
  }
  return ads;
}

}  // namespace

platform::Json StageStateJson(platform::Engine& engine) {
  platform::Json state = platform::Json::object();
  state["frame"] = engine.Time().frameCount;
  state["time"] = engine.Time().time;
  state["scene"] = engine.ActiveSceneName();
  if (const MenuController* menu = engine.FindObjectOfType<MenuController>(true)) state["menuOpen"] = menu->IsMenuActive();
  // Without a stored config the settings key is omitted; no defaults are made up for it.
  if (const std::optional<SaveConfig> config = LoadConfig(engine.Saves())) {
    state["settings"] = {{"bgm", config->configBgm},
                         {"bgmVolume", config->configBgmVolume},
                         {"se", config->configSe},
                         {"seVolume", config->configSeVolume},
                         {"language", config->configLanguage == LanguageValue::EN ? "en" : "jp"}};
  }
  // Only a stage scene has a stage manager (asking for one elsewhere logs).
  StageManager* stage = engine.FindObjectOfType<StageManager>() ? StageManager::Instance(engine) : nullptr;
  // Everything in this block needs the stage manager, so outside a stage scene none of these keys
  // appear, not even as null.
  if (stage) {
    state["stage"] = stage->GetSeriesAndStageId();
    state["room"] = Optional(stage->GetCurrentRoomId());
    state["lastRoom"] = Optional(stage->GetLastRoomId());
    state["selectedItem"] = Optional(stage->GetSelectedItemId());
    state["popupItem"] = Optional(stage->GetPopupItemId());
    state["itemState"] = Optional(stage->GetCurrentItemStateId());
    state["message"] = stage->CurrentMessageId().empty() ? platform::Json(nullptr)
                                                          : platform::Json(stage->CurrentMessageId());
    state["touch"] = stage->IsAvailableTouch();
    state["eventProcessing"] = stage->IsEventProcessing();
    state["gimmickOpen"] = stage->IsGimmickOpen();
    platform::Json actions = platform::Json::array();
    // Object actions are held in memory only, so they are reported from the stage manager and not
    // through the save files below.
    for (const auto& action : stage->ObjectActionItems()) {
      actions.push_back({{"actionId", action.actionId}, {"isExecuted", action.isExecuted}});
    }
    state["objectActions"] = std::move(actions);

    platform::Json gimmicks = platform::Json::array();
    for (const SaveGimmick& gimmick : stage->SaveGimmickList()) {
      gimmicks.push_back(
          {{"id", gimmick.gimmickId}, {"input", gimmick.inputValueList}, {"executed", gimmick.isExecuted}});
    }
    state["gimmicks"] = std::move(gimmicks);
    const GimmickManager* openGimmick = stage->CurrentGimmick();
    state["openGimmick"] = openGimmick ? platform::Json(openGimmick->GimmickId()) : platform::Json(nullptr);
    // An empty message id is the sign that no message is open, and openMessage is then null just
    // like message above.
    if (stage->CurrentMessageId().empty()) {
      state["openMessage"] = nullptr;
    } else {
      // The text component may be missing, in which case the id and line are still reported and
      // only the text is null.
      const platform::Text* text = stage->_messageText.Get();
      state["openMessage"] = {{"id", stage->CurrentMessageId()},
                              {"line", stage->CurrentMessageIndex()},
                              {"text", text ? platform::Json(text->text) : platform::Json(nullptr)}};
    }
    state["dialogs"] = ShownDialogPaths(engine);
    platform::Json records = platform::Json::array();
    // Read from the save store under this stage's id, so these are the stored records and not a
    // copy held by the stage manager.
    for (const SaveRecord& record : StageRecords(engine.Saves(), stage->GetSeriesAndStageId())) {
      records.push_back({{"id", record.recordId}, {"unlockRecord", record.unlockRecord}});
    }
    state["records"] = std::move(records);
    const ResultController* result = ResultOf(*stage, engine);
    // False both when there is no result controller and when it exists but is hidden.
    state["result"] = result != nullptr && result->IsShown();
    const StoryController* story = ShownStory(engine);
    // The page is counted from 1 here, so CurrentPage() 0 is reported as 1, while the line is
    // passed on as it is. The tutorial page below is not shifted either.
    state["story"] = story ? platform::Json{{"id", story->CurrentStoryId()},
                                            {"page", story->CurrentPage() + 1},
                                            {"line", story->CurrentLine()}}
                           : platform::Json(nullptr);
    state["title"] = stage->IsStageTitleActive();
    const TutorialController* tutorial = TutorialOf(*stage);
    state["tutorial"] =
        tutorial && tutorial->IsShown() ? platform::Json(tutorial->CurrentPage()) : platform::Json(nullptr);
    // The memo pad: shown or not, the page shown (from 1) and each page's
    // undo and redo depths.
    if (const MemoController* memo = engine.FindObjectOfType<MemoController>(true)) {
      platform::Json pages = platform::Json::array();
      // Writes one entry per page whether or not the page has a drawing surface, so the array is
      // always kPageCount long and its index matches the page. A page without a surface reports 0
      // for both depths.
      for (int i = 0; i < MemoController::kPageCount; ++i) {
        const DrawingManager* page = memo->Page(i);
        const DrawingSurface* surface = page ? page->Surface() : nullptr;
        pages.push_back({{"undo", surface ? surface->UndoDepth() : 0}, {"redo", surface ? surface->RedoDepth() : 0}});
      }
      // Adding 1 turns the zero-based index into the page number, so pages[page - 1] is the entry
      // of the selected page.
      state["memo"] = {{"shown", memo->IsMemoShown()}, {"page", memo->LastSelectedPageIndex() + 1}, {"pages", pages}};
    } else {
      state["memo"] = nullptr;
    }
    state["ads"] = AdsJson(engine, stage->AdSlot());
  }
  // Flattens the master rows into one catalogue list: detail cells appear in row order, and the
  // row they came from is not recorded.
  if (const HomeSceneManager* home = engine.FindObjectOfType<HomeSceneManager>()) {
    platform::Json catalogue = platform::Json::array();
    for (const StageSelectMasterCellView* row : home->MasterCells()) {
      for (const StageSelectDetailCellView* cell : row->DetailCells()) {
        catalogue.push_back({{"stage", cell->SceneToLoad()}, {"mark", cell->MarkWord()}, {"badges", cell->BadgeWords()}});
      }
    }
    state["home"] = {{"touch", home->IsAvailableTouch()}, {"catalogue", std::move(catalogue)}};
    // Uses the same key as the stage section, so if both managers were present the home slot would
    // replace the stage's.
    state["ads"] = AdsJson(engine, home->AdSlot());
  }
  // The coin economy: the balance and the day's free coins taken.
  {
    const SaveSystem system = LoadSystem(engine.Saves());
    state["coins"] = {{"balance", system.systemMyCoins}, {"freeCoinCount", system.systemGetFreeCoinCount}};
  }
  // The mission screen: the authored missions with their saved states, and
  // the badge collection's rows as shown.
  if (const MissionController* missions = engine.FindObjectOfType<MissionController>(true)) {
    // The saved list is loaded once and searched for each authored mission. The output follows the
    // authored order, and a saved mission that is no longer authored does not show up here.
    const std::vector<SaveMission> saved = LoadMissionList(engine.Saves());
    platform::Json list = platform::Json::array();
    for (const MissionItem& item : missions->MissionItemList) {
      list.push_back({{"id", item.missionId}, {"state", MissionStateWord(MissionStatusOf(saved, item.missionId))}});
    }
    state["missions"] = {{"shown", missions->IsMissionShown()}, {"list", std::move(list)}};
  }
  if (const BadgeCollectionController* badges = engine.FindObjectOfType<BadgeCollectionController>(true)) {
    platform::Json rows = platform::Json::array();
    // Walks only the cells the controller reports as shown, so the rows describe the view and not
    // the whole badge collection.
    for (const BadgeCollectionCellView* cell : badges->ShownCells()) {
      rows.push_back({{"id", cell->Data().badgeGroupId}, {"shown", BadgeRowWords(*cell, false)},
                      {"new", BadgeRowWords(*cell, true)}});
    }
    state["badgeCollection"] = {{"shown", badges->IsBadgeCollectionShown()}, {"rows", std::move(rows)}};
  }
  // Each save file as key -> value, or a note when it does not read.
  platform::Json saves = platform::Json::object();
  for (const std::string& file : engine.Saves().FileNames()) {
    std::optional<platform::Json> entries = engine.Saves().Entries(file);
    // A file that reads becomes its entries and one that does not becomes a plain string, so one
    // bad file still leaves the others in the snapshot.
    saves[file] = entries ? std::move(*entries) : platform::Json("unreadable");
  }
  state["saves"] = std::move(saves);
  return state;
}

}  // namespace kestrova
