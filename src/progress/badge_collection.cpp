/*
 * Joins the badge catalogue with the saved records to show which badges are earned and which are
 * still marked new, and gives collected badges in a stage a ghost material. The controller loads
 * the records, builds one row per badge group and serves the rows to a recycling list as its
 * delegate; each cell view then fills itself from its row. Record ids, made from the group id and
 * badge id, are the link between catalogue and records. Closing the screen in the home scene
 * clears the new marks, saves them and refreshes the home screen's unread icon.
 */
#include "progress/badge_collection.h"

#include "constants/app_property.h"
#include "home/home_scene_manager.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/save_store.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "stage/stage_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(BadgeCollectionCellView)
KESTROVA_COMPONENT_FIELDS(BadgeCollectionController)
KESTROVA_COMPONENT_FIELDS(BadgeStateManager)

namespace {

// Tolerates an empty reference, and calls SetActive only on a real change.
void SetShown(const platform::ObjectRef& ref, bool shown) {
  if (platform::GameObject* object = ref.Get(); object && object->ActiveSelf() != shown) object->SetActive(shown);
}

void PlaySE(const char* name) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlaySE(name);
}

// A group "stage1" with a badge "gold" gives "stage1_gold". The saved records are searched by this
// text, so a change to the format would cut existing saves off from their badges.
std::string RecordIdOf(const std::string& groupId, const BadgeItem& badge) { return groupId + "_" + badge.badgeId; }

// A badge without a record counts as not new.
bool IsNewForCollection(const std::vector<SaveRecord>& records, const std::string& recordId) {
  const SaveRecord* record = FindRecord(records, recordId);
  return record != nullptr && record->unlockNewForBadgeCollection;
}

void ShowBadge(const platform::ObjectRef& object, const platform::ComponentRef<platform::Image>& image,
               const platform::ObjectRef& newIcon, bool unlock, bool unlockNew, const std::string& sprite) {
  // The picture is left alone while the badge is locked, because its object is hidden then. The
  // new icon follows its own flag and is not tied to the unlock state here.
  SetShown(object, unlock);
  // A recycled row may have shown another stage's picture.
  if (platform::Image* picture = image.Get(); picture && unlock && picture->sprite != sprite) picture->sprite = sprite;
  SetShown(newIcon, unlockNew);
}

}  // namespace

std::vector<BadgeGroupData> BuildBadgeGroupData(const std::vector<BadgeGroupItem>& items,
                                                const std::vector<SaveRecord>& records, bool english) {
  std::vector<BadgeGroupData> data;
  data.reserve(items.size());
  for (const BadgeGroupItem& item : items) {
    BadgeGroupData row;
    row.badgeGroupId = item.badgeGroupId;
    row.badgeGroupTitle = english ? item.badgeGroupTitleEN : item.badgeGroupTitleJP;
    // Fills the four fields of one badge through references into the row, so gold, silver and
    // bronze follow the same rules. The references point at the local row, which is moved into the
    // result only after all three calls.
    const auto fill = [&](const BadgeItem& badge, std::string& id, std::string& sprite, bool& unlock, bool& unlockNew) {
      const std::string recordId = RecordIdOf(item.badgeGroupId, badge);
      id = badge.badgeId;
      sprite = badge.badgeSprite;
      unlock = IsRecordEarned(records, recordId);
      unlockNew = IsNewForCollection(records, recordId);
    };
    fill(item.badgeGoldItem, row.badgeGoldId, row.badgeGoldSprite, row.badgeGoldUnlock, row.badgeGoldUnlockNew);
    fill(item.badgeSilverItem, row.badgeSilverId, row.badgeSilverSprite, row.badgeSilverUnlock,
         row.badgeSilverUnlockNew);
    fill(item.badgeBronzeItem, row.badgeBronzeId, row.badgeBronzeSprite, row.badgeBronzeUnlock,
         row.badgeBronzeUnlockNew);
    data.push_back(std::move(row));
  }
  return data;
}

// ---- row ------------------------------------------------------------------------

void BadgeCollectionCellView::SetData(const BadgeGroupData& data) {
  // Called again whenever a pooled cell is given another row, so each badge must be hidden as well
  // as shown here; otherwise the previous row's badges would remain.
  _data = data;
  if (platform::Text* title = BadgeGroupTitleText.Get()) title->text = data.badgeGroupTitle;
  ShowBadge(GoldBadgeObject, GoldBadgeImage, GoldBadgeNewIcon, data.badgeGoldUnlock, data.badgeGoldUnlockNew,
            data.badgeGoldSprite);
  ShowBadge(SilverBadgeObject, SilverBadgeImage, SilverBadgeNewIcon, data.badgeSilverUnlock,
            data.badgeSilverUnlockNew, data.badgeSilverSprite);
  ShowBadge(BronzeBadgeObject, BronzeBadgeImage, BronzeBadgeNewIcon, data.badgeBronzeUnlock,
            data.badgeBronzeUnlockNew, data.badgeBronzeSprite);
}

void BadgeCollectionCellView::ButtonClickForReceive() { PlaySE("suzu2"); }

// ---- controller -------------------------------------------------------------------

void BadgeCollectionController::Start() {
  if (platform::RecyclingListView* list = _listView.Get()) list->SetDelegate(this);
  // Has to come before the rows are built, since they take their unlock and new flags from this
  // list. Until then _data gives the list view no rows.
  LoadRecords();
  // Built once: opening the screen again in this scene shows the same state.
  _data = BuildBadgeGroupData(BadgeGroupItemList, _saveRecordList, IsEnglish(GetEngine().Saves()));
  if (platform::Button* close = _closeButton.Get()) {
    // The listener captures this, so its id is kept for OnDestroy to remove it before the
    // controller goes.
    _closeListener = close->onClick.AddListener([this] { ButtonClickForClose(); });
  }
}

void BadgeCollectionController::OnDestroy() {
  // The delegate is cleared only if it is still this controller, so one that has since taken over
  // the list is not cut off. A listener id of 0 stands for none added.
  if (platform::RecyclingListView* list = _listView.Get(); list && list->Delegate() == this) list->SetDelegate(nullptr);
  if (platform::Button* close = _closeButton.Get(); close && _closeListener != 0) {
    close->onClick.RemoveListener(_closeListener);
  }
}

void BadgeCollectionController::LoadRecords() {
  _saveRecordList = LoadRecordList(GetEngine().Saves());
  // Tells the methods that load on demand that the list is in memory, so they do not read the save
  // again.
  _loadSaveList = true;
}

// Searches the list as it stands and, being const, does not load it: Start or one of the methods
// that load on demand must have run first.
bool BadgeCollectionController::IsRecordUnlock(const std::string& recordId) const {
  return IsRecordEarned(_saveRecordList, recordId);
}

bool BadgeCollectionController::IsRecordUnlockNewForBadgeCollection(const std::string& recordId) {
  // Loads on demand, so the question can be asked before Start has run.
  if (!_loadSaveList) LoadRecords();
  return IsNewForCollection(_saveRecordList, recordId);
}

// Walks the catalogue rather than the records, so a new mark on a record that belongs to no listed
// badge does not count. Stops at the first hit.
bool BadgeCollectionController::CheckNewItemExistInBadgeCollectionItems() {
  for (const BadgeGroupItem& item : BadgeGroupItemList) {
    for (const BadgeItem* badge : {&item.badgeGoldItem, &item.badgeSilverItem, &item.badgeBronzeItem}) {
      if (IsRecordUnlockNewForBadgeCollection(RecordIdOf(item.badgeGroupId, *badge))) return true;
    }
  }
  return false;
}

// Clears the mark on every record, including those without a badge in the catalogue. The save is
// written only if something changed, and the rows already built in _data keep their marks.
void BadgeCollectionController::CheckedUnlockAllNewForBadgeCollection() {
  if (!_loadSaveList) LoadRecords();
  bool changed = false;
  for (SaveRecord& record : _saveRecordList) {
    if (!record.unlockNewForBadgeCollection) continue;
    record.unlockNewForBadgeCollection = false;
    changed = true;
  }
  if (changed) SaveRecordList(GetEngine().Saves(), _saveRecordList);
}

bool BadgeCollectionController::IsBadgeCollectionShown() const {
  const platform::Canvas* canvas = _badgeCollectionCanvas.Get();
  return canvas && canvas->IsEnabled();
}

void BadgeCollectionController::ShowBadgeCollection() {
  platform::Canvas* canvas = _badgeCollectionCanvas.Get();
  if (!canvas || canvas->IsEnabled()) return;
  canvas->SetEnabled(true);
  // Comes after the canvas is enabled, and only on a real opening; a call while the screen is
  // already open returns above and leaves the list as it is.
  if (platform::RecyclingListView* list = _listView.Get()) list->ReloadData(0.0f);
}

void BadgeCollectionController::ButtonClickForClose() {
  // Played before the checks, so the click is heard even if the canvas is missing or already
  // closed.
  PlaySE("button_switch12");
  platform::Canvas* canvas = _badgeCollectionCanvas.Get();
  if (!canvas || !canvas->IsEnabled()) return;
  canvas->SetEnabled(false);
  platform::Engine& engine = GetEngine();
  // In a stage the marks stay until the collection is closed at home.
  if (engine.ActiveSceneName() != AppProperty::SN::SN_SCENE_HOME) return;
  // The marks are cleared and saved before the home screen refreshes, so the icon is not worked
  // out from the old marks.
  CheckedUnlockAllNewForBadgeCollection();
  if (HomeSceneManager* home = HomeSceneManager::Instance(engine)) home->RefreshUnreadIconState();
}

// Gathers the cell views now on screen, passing over rows without a cell or without the component,
// so there may be fewer than the visible indices. Cells are pooled: after scrolling, the same
// pointer may show another row.
std::vector<BadgeCollectionCellView*> BadgeCollectionController::ShownCells() const {
  std::vector<BadgeCollectionCellView*> cells;
  const platform::RecyclingListView* list = _listView.Get();
  if (!list) return cells;
  for (const int index : list->VisibleDataIndices()) {
    platform::GameObject* object = list->GetCellViewAtDataIndex(index);
    if (auto* view = object ? object->GetComponent<BadgeCollectionCellView>() : nullptr) cells.push_back(view);
  }
  return cells;
}

int BadgeCollectionController::GetNumberOfCells(platform::RecyclingListView&) { return static_cast<int>(_data.size()); }

float BadgeCollectionController::GetCellViewSize(platform::RecyclingListView&, int) { return cellSize; }

platform::GameObject* BadgeCollectionController::GetCellView(platform::RecyclingListView& list, int dataIndex, int) {
  platform::GameObject* cellTemplate = _cellTemplate.Get();
  // The negative test must come before the cast, which would turn -1 into a huge index.
  if (!cellTemplate || dataIndex < 0 || static_cast<std::size_t>(dataIndex) >= _data.size()) return nullptr;
  platform::GameObject* cell = list.GetCellViewFromPool(*cellTemplate);
  if (!cell) return nullptr;
  // A pooled cell may still hold another row's content, so it is filled before it is handed to the
  // list.
  if (auto* view = cell->GetComponent<BadgeCollectionCellView>()) view->SetData(_data[static_cast<std::size_t>(dataIndex)]);
  return cell;
}

// ---- ghost of a collected badge ------------------------------------------------------

void BadgeStateManager::Start() {
  const StageManager* stage = StageManager::Instance(GetEngine());
  // Outside a stage, or without a badge id, no record can be looked up and the badge keeps its
  // normal material.
  if (stage == nullptr || badgeId.empty()) return;
  const std::string recordId = BadgeRecordId(stage->GetSeriesAndStageId(), badgeId);
  if (!stage->IsRecordUnlock(recordId) || !useGhostMaterial) return;
  // Unset references are skipped, so a badge need not have all nine meshes. The ghost flag is set
  // afterwards even if no renderer was found.
  for (const auto* ref : {&badgeMesh, &badgePartsMeshA, &badgePartsMeshB, &animationBadgeMesh,
                          &animationBadgePartsMeshA, &animationBadgePartsMeshB, &subAnimationBadgeMesh,
                          &subAnimationBadgePartsMeshA, &subAnimationBadgePartsMeshB}) {
    if (platform::MeshRenderer* renderer = ref->Get()) renderer->material = badgeGhostMaterial;
  }
  _ghost = true;
}

// Points badgeMesh at the renderer on this object; the other mesh references stay as they are.
void BadgeStateManager::RefreshComponent() { badgeMesh = GetComponent<platform::MeshRenderer>(); }

}  // namespace kestrova
