/*
 * Runs the mission screen by combining the authored missions with the saved mission list, and pays
 * rewards for one row or for all at once. The save lists are cached on first use and shared by the
 * methods here, while _data holds what the rows show. A cell only reports its press through a
 * callback set in GetCellView; the controller then changes the saves, updates _data and rebinds
 * the cells. Start has to build _data before the screen can show rows, and
 * RefreshAllMissionsStatus pairs its rows with MissionItemList by index, so both must keep the
 * same order.
 */
#include "progress/mission_controller.h"

#include "constants/app_property.h"
#include "home/home_scene_manager.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/save_store.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "stage/stage_manager.h"
#include "toolkit/mot_utility.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(MissionCellView)
KESTROVA_COMPONENT_FIELDS(MissionController)

namespace {

constexpr const char* kLog = "mission";

// Switches the object only on a real change, so binding a recycled cell again does not reactivate
// parts that are already right. An unset reference is skipped.
void SetShown(const platform::ObjectRef& ref, bool shown) {
  if (platform::GameObject* object = ref.Get(); object && object->ActiveSelf() != shown) object->SetActive(shown);
}

void PlaySE(const char* name) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlaySE(name);
}

// Null when the reference is unset or its object has no button, which callers take as nothing to
// connect.
platform::Button* ButtonOn(const platform::ObjectRef& ref) {
  platform::GameObject* object = ref.Get();
  return object ? object->GetComponent<platform::Button>() : nullptr;
}

}  // namespace

// ---- cell ---------------------------------------------------------------------

void MissionCellView::Awake() {
  if (platform::Button* receive = ButtonOn(ReceiveButton)) {
    // The button is remembered so that OnDestroy removes the listener from the same one. The
    // listener captures this cell and must not outlive it.
    _receive = receive;
    _receiveListener = receive->onClick.AddListener([this] { ButtonClickForReceive(); });
  }
  if (platform::Button* incomplete = ButtonOn(IncompleteButton)) {
    _incomplete = incomplete;
    _incompleteListener = incomplete->onClick.AddListener([this] { ButtonClickForIncomplete(); });
  }
}

void MissionCellView::OnDestroy() {
  // The reference is asked again because the button may be gone before the cell; a listener id of
  // 0 means none was added.
  if (platform::Button* receive = _receive.Get(); receive && _receiveListener != 0) {
    receive->onClick.RemoveListener(_receiveListener);
  }
  if (platform::Button* incomplete = _incomplete.Get(); incomplete && _incompleteListener != 0) {
    incomplete->onClick.RemoveListener(_incompleteListener);
  }
  _receiveListener = _incompleteListener = 0;
}

// Cells are recycled between rows of different kinds, so each known kind must hide the other
// layout's parts as well as show its own. Setting only the visible parts would leave the previous
// row's icons or buttons behind.
void MissionCellView::SetData(int dataIndex, const MissionData& data) {
  _dataIndex = dataIndex;
  _missionId = data.missionId;
  _status = data.missionStatus;

  switch (data.missionType) {
    case MissionType::MISSION_REVIEW:
    case MissionType::MISSION_SHARE: {
      // Review and share rows replace the title and icons with a button. The title's text is still
      // assigned further down, but its object stays inactive.
      if (platform::Text* title = MissionTitleText.Get(); title && title->GetGameObject().ActiveSelf()) {
        title->GetGameObject().SetActive(false);
      }
      SetShown(MissionIcons, false);
      SetShown(ShareButtons, true);
      const bool review = data.missionType == MissionType::MISSION_REVIEW;
      SetShown(ReviewButton, review);
      SetShown(ShareButton, !review);
      break;
    }
    case MissionType::MISSION_DAILY:
    case MissionType::MISSION_LIMITED:
    case MissionType::MISSION_STAGE_CLEAR:
    case MissionType::MISSION_GOLD_BADGE:
    case MissionType::MISSION_SILVER_BADGE:
    case MissionType::MISSION_BRONZE_BADGE: {
      if (platform::Text* title = MissionTitleText.Get(); title && !title->GetGameObject().ActiveSelf()) {
        title->GetGameObject().SetActive(true);
      }
      SetShown(ShareButtons, false);
      SetShown(MissionIcons, true);
      // Exactly one of the six comparisons holds for a type that reaches this case. For
      // MISSION_GOLD_BADGE only MissionGoldBadgeIcon ends up active, and an icon left from the
      // previous row is switched off.
      SetShown(MissionDailyIcon, data.missionType == MissionType::MISSION_DAILY);
      SetShown(MissionLimitedIcon, data.missionType == MissionType::MISSION_LIMITED);
      SetShown(MissionClearIcon, data.missionType == MissionType::MISSION_STAGE_CLEAR);
      SetShown(MissionGoldBadgeIcon, data.missionType == MissionType::MISSION_GOLD_BADGE);
      SetShown(MissionSilverBadgeIcon, data.missionType == MissionType::MISSION_SILVER_BADGE);
      SetShown(MissionBronzeBadgeIcon, data.missionType == MissionType::MISSION_BRONZE_BADGE);
      break;
    }
    default:
      // A kind this build does not know leaves the icons as they were.
      break;
  }

  if (platform::Text* title = MissionTitleText.Get()) title->text = data.missionTitle;

  // The three states exclude each other, so an UNLOCKED mission shows ReceiveButton and hides the
  // other two.
  SetShown(IncompleteButton, data.missionStatus == MissionStatus::LOCKED);
  SetShown(ReceiveButton, data.missionStatus == MissionStatus::UNLOCKED);
  SetShown(ReceivedButton, data.missionStatus == MissionStatus::REWARD_RECEIVED);
}

void MissionCellView::ButtonClickForReceive() {
  PlaySE("suzu2");
  // Passes the index from the latest SetData, so a recycled cell reports the row it shows now.
  if (receiveButtonPressed) receiveButtonPressed(this, _dataIndex);
}

void MissionCellView::ButtonClickForIncomplete() { platform::log::Trace("MissionCellView", "ButtonClickForIncomplete"); }

// ---- controller -----------------------------------------------------------------

void MissionController::Start() {
  // Until _data is built below, GetNumberOfCells answers 0.
  if (platform::RecyclingListView* list = _listView.Get()) list->SetDelegate(this);
  LoadLists();
  // The language is read once here; later refreshes rewrite only each row's status.
  _data = BuildMissionData(MissionItemList, _saveMissionList, IsEnglish(GetEngine().Saves()));
  if (platform::Button* all = _receiveAllButton.Get()) {
    _receiveAllListener = all->onClick.AddListener([this] { ButtonClickForReceiveAll(); });
  }
  if (platform::Button* close = _closeButton.Get()) {
    _closeListener = close->onClick.AddListener([this] { ButtonClickForClose(); });
  }
}

void MissionController::OnDestroy() {
  // Cleared only while this controller is still the delegate, so that one set later by someone
  // else is kept.
  if (platform::RecyclingListView* list = _listView.Get(); list && list->Delegate() == this) list->SetDelegate(nullptr);
  if (platform::Button* all = _receiveAllButton.Get(); all && _receiveAllListener != 0) {
    all->onClick.RemoveListener(_receiveAllListener);
  }
  if (platform::Button* close = _closeButton.Get(); close && _closeListener != 0) {
    close->onClick.RemoveListener(_closeListener);
  }
}

void MissionController::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) {
    platform::log::Trace("MissionController", "OnApplicationFocus(false)");
    return;
  }
  // A mission earned outside the game (a review, a share) shows at once.
  UnlockMissionStatusForDailyLoginAndReviewAndShare(true);
}

// Const because const queries such as CheckReceiveItemExistInMissionItems load on demand. Both
// lists are replaced, so unsaved changes in the cached copies are lost.
void MissionController::LoadLists() const {
  const platform::SaveStore& store = GetEngine().Saves();
  _saveRecordList = LoadRecordList(store);
  _saveMissionList = LoadMissionList(store);
  _loadSaveList = true;
}

// Lets the public methods be called before Start has run.
void MissionController::EnsureLoaded() const {
  if (!_loadSaveList) LoadLists();
}

const MissionItem* MissionController::FindItem(const std::string& missionId) const {
  for (const MissionItem& item : MissionItemList) {
    if (item.missionId == missionId) return &item;
  }
  return nullptr;
}

void MissionController::UnlockMission(const std::string& missionId, bool needSave) {
  EnsureLoaded();
  // A false result skips the save. Callers that unlock several missions pass needSave as false and
  // save once themselves.
  if (!UnlockMissionEntry(_saveMissionList, missionId, MotUtility::GetLocalDateTimeNow(GetEngine().WallClock()))) return;
  if (needSave) kestrova::SaveMissionList(GetEngine().Saves(), _saveMissionList);
}

void MissionController::ResetMission(const std::string& missionId) {
  EnsureLoaded();
  if (ResetMissionEntry(_saveMissionList, missionId)) kestrova::SaveMissionList(GetEngine().Saves(), _saveMissionList);
}

bool MissionController::IsMissionUnlock(const std::string& missionId) {
  EnsureLoaded();
  return IsMissionUnlocked(_saveMissionList, missionId);
}

bool MissionController::IsMissionRewardReceived(const std::string& missionId) {
  EnsureLoaded();
  // The namespace is needed: the member function of the same name would otherwise hide the free
  // one.
  return kestrova::IsMissionRewardReceived(_saveMissionList, missionId);
}

void MissionController::CheckAllMissionsAndUnlock() {
  // Reloads instead of using the cached lists, so records earned and saved elsewhere since the
  // first load are counted.
  LoadLists();
  bool unlocked = false;
  for (const std::string& missionId : MissionsCompletedByRecords(MissionItemList, _saveMissionList, _saveRecordList)) {
    KLOG_INFO(kLog, "{}:complete", missionId);
    UnlockMission(missionId, false);
    unlocked = true;
  }
  // One write covers the whole loop: three completed missions cause one save, and none cause no
  // save.
  if (unlocked) kestrova::SaveMissionList(GetEngine().Saves(), _saveMissionList);
}

// Each request flag is paired with an unlocked flag, and only true with false leads to an unlock.
// Afterwards the pair is true and true, so further calls skip it. CheckAndResetDailyLoginBonus
// sets the daily pair back to true and false, which is how that mission can be unlocked again on
// the next day.
void MissionController::UnlockMissionStatusForDailyLoginAndReviewAndShare(bool needRefreshAllStatus) {
  platform::SaveStore& store = GetEngine().Saves();
  // One copy is used throughout and saved at the end. That works because UnlockMission writes only
  // the mission list, not this record.
  SaveSystem system = LoadSystem(store);
  bool applied = false;
  if (system.systemRequestDailyLoginBonusForMission && !system.systemUnlockedDailyLoginBonusForMission) {
    UnlockMission(std::string(AppProperty::DEFINE_MISSION::STR_MISSION_DAILY_LOGIN_ID), true);
    system.systemUnlockedDailyLoginBonusForMission = true;
    applied = true;
  }
  if (system.systemRequestAppReviewForMission && !system.systemUnlockedAppReviewForMission) {
    UnlockMission(std::string(AppProperty::DEFINE_MISSION::STR_MISSION_REVIEW_APP_ID), true);
    system.systemUnlockedAppReviewForMission = true;
    applied = true;
  }
  if (system.systemRequestAppShareForMission && !system.systemUnlockedAppShareForMission) {
    UnlockMission(std::string(AppProperty::DEFINE_MISSION::STR_MISSION_SHARE_APP_ID), true);
    system.systemUnlockedAppShareForMission = true;
    applied = true;
  }
  if (!applied) return;
  // Written after the missions themselves. If the game stops in between, the request is still open
  // and the next call repeats the unlock instead of losing it.
  SaveSystemRecord(store, system);
  if (needRefreshAllStatus) SetReceiveAllUsable(RefreshAllMissionsStatus());
}

bool MissionController::CheckReceiveItemExistInMissionItems() const {
  EnsureLoaded();
  return HasCollectableMission(MissionItemList, _saveMissionList);
}

bool MissionController::RefreshAllMissionsStatus() {
  EnsureLoaded();
  bool collectable = false;
  // Bounded by both sizes, since the same index is used in both lists.
  for (std::size_t i = 0; i < _data.size() && i < MissionItemList.size(); ++i) {
    _data[i].missionStatus = MissionStatusOf(_saveMissionList, MissionItemList[i].missionId);
    // The loop does not stop at the first collectable mission, because the remaining rows still
    // need their status.
    collectable = collectable || _data[i].missionStatus == MissionStatus::UNLOCKED;
  }
  // Reloaded after the loop, so that cells bound through GetCellView read the new statuses.
  if (platform::RecyclingListView* list = _listView.Get()) list->ReloadData(0.0f);
  return collectable;
}

void MissionController::SetReceiveAllUsable(bool usable) {
  platform::Button* all = _receiveAllButton.Get();
  if (!all) return;
  all->SetInteractable(usable);
  // Faded while there is nothing to collect.
  if (platform::Image* picture = all->GetComponent<platform::Image>()) picture->color.a = usable ? 1.0f : 0.45f;
}

bool MissionController::IsMissionShown() const {
  const platform::Canvas* canvas = _missionCanvas.Get();
  return canvas && canvas->IsEnabled();
}

void MissionController::ShowMission() {
  platform::Canvas* canvas = _missionCanvas.Get();
  // Does nothing when the screen is already open.
  if (!canvas || canvas->IsEnabled()) return;
  canvas->SetEnabled(true);
  // Owed unlocks are applied first, so the refresh below includes them. Passing false avoids
  // refreshing twice.
  UnlockMissionStatusForDailyLoginAndReviewAndShare(false);
  SetReceiveAllUsable(RefreshAllMissionsStatus());
}

void MissionController::ShowRewardDialog(int coins) {
  DialogOkController* ok = _dialogOkController.Get();
  if (!ok) return;
  const bool english = IsEnglish(GetEngine().Saves());
  ok->ShowDialog(MissionRewardTitle(english), MissionRewardMessage(english, coins), nullptr);
}

void MissionController::CellViewReceiveButtonPressed(MissionCellView* cellView, int dataIndex) {
  // The index comes from the cell and is checked before it is used on _data.
  if (cellView == nullptr || dataIndex < 0 || static_cast<std::size_t>(dataIndex) >= _data.size()) return;
  EnsureLoaded();
  const std::string missionId = _data[static_cast<std::size_t>(dataIndex)].missionId;
  const MissionItem* item = FindItem(missionId);
  if (item == nullptr) return;
  // The row's status changes only when coins were really paid, and it is read back from the list
  // instead of being assumed.
  if (CollectMissionReward(GetEngine().Saves(), _saveMissionList, *item) > 0) {
    for (MissionData& data : _data) {
      if (data.missionId == missionId) {
        data.missionStatus = MissionStatusOf(_saveMissionList, missionId);
        break;
      }
    }
  }
  if (platform::RecyclingListView* list = _listView.Get()) {
    // The cell is looked up by index, and a row that is not on screen gives none. It is bound
    // again even without a payment.
    if (platform::GameObject* shown = list->GetCellViewAtDataIndex(dataIndex)) {
      if (auto* view = shown->GetComponent<MissionCellView>()) {
        view->SetData(dataIndex, _data[static_cast<std::size_t>(dataIndex)]);
      }
    }
  }
  // Shown even when the saves changed underneath and nothing was paid.
  ShowRewardDialog(item->missionCoin);
  // This can only switch the button off. While another mission is still collectable, the button
  // stays as it was.
  if (!HasCollectableMission(MissionItemList, _saveMissionList)) SetReceiveAllUsable(false);
}

void MissionController::ButtonClickForReceiveAll() {
  EnsureLoaded();
  const int sum = CollectAllMissionRewards(GetEngine().Saves(), _saveMissionList, MissionItemList);
  // Unlike a press on a single row, collecting nothing ends here without sound or dialog.
  if (sum <= 0) return;
  PlaySE("suzu2");
  ShowRewardDialog(sum);
  // Several rows may have changed, so all are refreshed instead of rebinding a single cell.
  SetReceiveAllUsable(RefreshAllMissionsStatus());
}

void MissionController::ButtonClickForClose() {
  PlaySE("button_switch12");
  platform::Canvas* canvas = _missionCanvas.Get();
  if (!canvas || !canvas->IsEnabled()) return;
  canvas->SetEnabled(false);
  platform::Engine& engine = GetEngine();
  // Collected rewards can change what the scene behind the screen displays, so its manager
  // refreshes it. In the home scene without a manager nothing happens; the stage branch is not
  // tried.
  if (engine.ActiveSceneName() == AppProperty::SN::SN_SCENE_HOME) {
    if (HomeSceneManager* home = HomeSceneManager::Instance(engine)) {
      home->RefreshHeaderInfo();
      home->RefreshUnreadIconState();
    }
  } else if (StageManager* stage = StageManager::Instance(engine)) {
    stage->RefreshMenuState();
    stage->RefreshUnreadIconState();
  }
}

MissionCellView* MissionController::FindCell(const std::string& missionId) const {
  const platform::RecyclingListView* list = _listView.Get();
  if (!list) return nullptr;
  // Searches only the rows on screen, so a mission that is scrolled out of view gives null
  // although it is in _data.
  for (const int index : list->VisibleDataIndices()) {
    platform::GameObject* object = list->GetCellViewAtDataIndex(index);
    if (auto* view = object ? object->GetComponent<MissionCellView>() : nullptr; view && view->MissionId() == missionId) {
      return view;
    }
  }
  return nullptr;
}

int MissionController::GetNumberOfCells(platform::RecyclingListView&) { return static_cast<int>(_data.size()); }

float MissionController::GetCellViewSize(platform::RecyclingListView&, int) { return cellSize; }

platform::GameObject* MissionController::GetCellView(platform::RecyclingListView& list, int dataIndex, int) {
  platform::GameObject* cellTemplate = _cellTemplate.Get();
  if (!cellTemplate || dataIndex < 0 || static_cast<std::size_t>(dataIndex) >= _data.size()) return nullptr;
  platform::GameObject* cell = list.GetCellViewFromPool(*cellTemplate);
  if (!cell) return nullptr;
  if (auto* view = cell->GetComponent<MissionCellView>()) {
    // Assigned on every use, which replaces the callback a pooled cell had before, so one press is
    // reported once.
    view->receiveButtonPressed = [this](MissionCellView* cellView, int index) {
      CellViewReceiveButtonPressed(cellView, index);
    };
    view->SetData(dataIndex, _data[static_cast<std::size_t>(dataIndex)]);
  }
  return cell;
}

}  // namespace kestrova
