// Items and inventory: adding, removing and exchanging items, using the
// selected item, placing items into the scene and taking them back, the
// inventory cells, the selection, and the item popup with its states.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "home/asset_bundle_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene3d.h"
#include "platform/ui.h"
#include "presentation/object_state_manager.h"
#include "progress/global_records.h"
#include "stage/list_item_button.h"
#include "stage/stage_components.h"
#include "stage/stage_manager.h"

namespace kestrova {
namespace {

// Keeps three views of the player's items in step: the saved counts in _progress, the cells of the
// item list, and the popup with its model and touch areas. Removals edit the counts first;
// RefreshItemListView then turns the counts into cells. ShowItemCamera opens the popup through
// AddOrSwitchItemObjectInPopup, which sets _savedItemObject and _savedItemEvent, and
// RefreshItemEvents and RefreshItemState work on those two, so they need that call first. The
// selected item also decides which touch areas show, so changing it refreshes the areas of the
// room and of the open popup.
constexpr const char* kItemEventsSuffix = "_event";
constexpr const char* kFirstStateSuffix = "a";

// Writes only on a real change, so a refresh may run as often as it likes. A null object is
// accepted, which lets callers pass a weak reference's Get() straight in.
void SetActiveIfDiffers(platform::GameObject* object, bool active) {
  if (object && object->ActiveSelf() != active) object->SetActive(active);
}

template <class C>
void SetEnabledIfDiffers(C* component, bool enabled) {
  if (component && component->IsEnabled() != enabled) component->SetEnabled(enabled);
}

void RefreshStates(const platform::ObjectRef& ref) {
  if (ObjectStateManager* states = StageManager::StateManagerOf(ref)) states->LoadProcess();
}

// A count of one shows no label; more show the number.
void ApplyCountLabel(ListItemButton& cell, int count) {
  const bool show = count > 1;
  // The empty text matters when a count falls from 2 to 1: it clears the old number as well as
  // hiding the label.
  cell.SetItemCountText(show ? std::to_string(count) : std::string());
  SetEnabledIfDiffers(cell.GetItemCountText(), show);
}

// The child of `parent` named `name` that is not on its way out.
platform::GameObject* LiveChildNamed(const platform::GameObject* parent, const std::string& name) {
  if (!parent) return nullptr;
  // When several children share the name, the first live one in child order wins.
  for (const auto& child : parent->Children()) {
    if (!child->IsDestroying() && child->Name() == name) return child.get();
  }
  return nullptr;
}

}  // namespace

// ---- adding and removing ----

void StageManager::GetItem(const TouchEventItem& item) {
  // An area without an item id does nothing at all: no popup, no sound, and its one-time event is
  // not recorded.
  if (item.eventItemId.empty()) return;
  AddItem(item.eventItemId, true);
  if (item.isOnetimeEvent) {
    SaveProcessForKeyEvent(item.eventId);
    KLOG_DEBUG("stage", "イベント一度のみ");
    // The refresh comes after the event is recorded, so the reloaded states can take it into
    // account. The flag counts only for one-time events here; a repeatable pick-up does not reload
    // the states.
    if (item.useImmediatelyRefreshObjectState) RefreshStates(item.objectStateManager);
  }
  ShowItemCamera(item.eventItemId);
  PlaySE("item_get1");
}

// Takes one piece off the first entry with this id. The entry stays in the list even at zero,
// because RefreshItemListView needs a zero entry to know which cell to take away. With a count of
// 2 the item stays selected; at 1 the count becomes 0 and the selection is cleared. An unknown id
// changes nothing, though the save still runs when asked for.
void StageManager::RemoveItem(const std::string& itemId, bool saveFile) {
  for (SaveItem& entry : _progress.MutableSaveItemList()) {
    if (entry.itemId != itemId) continue;
    if (entry.itemCount > 0) {
      --entry.itemCount;
      KLOG_DEBUG("stage", "アイテム：{}　１つ削除", itemId);
    }
    // Tested apart from the decrement, so an item that already stood at zero loses its selection
    // too.
    if (entry.itemCount == 0 && _selectedItemId == itemId) ChangeSelectedItem(std::nullopt);
    break;
  }
  if (saveFile) SaveProcessForItems();
}

// Takes one piece for each removal whose events have all been executed, and saves once after the
// loop instead of once per item. The same id listed twice takes two pieces if there are two.
// Removals of unknown items and of items at zero are skipped without touching the selection.
void StageManager::RemoveItem(const std::vector<kestrova::RemoveItem>& itemIdList, bool saveFile) {
  std::vector<SaveItem>& inventory = _progress.MutableSaveItemList();
  for (const kestrova::RemoveItem& removal : itemIdList) {
    // An index, not a reference: an exchange may append to the inventory.
    std::size_t index = inventory.size();
    for (std::size_t i = 0; i < inventory.size(); ++i) {
      if (inventory[i].itemId == removal.itemId) {
        index = i;
        break;
      }
    }
    if (index == inventory.size()) continue;
    bool conditionsHold = true;
    // An empty event list leaves the conditions true, so such a removal is unconditional.
    for (const std::string& eventId : removal.itemRemoveEventIdList) {
      if (!IsExecutedEvent(eventId)) {
        conditionsHold = false;
        break;
      }
    }
    if (!conditionsHold || inventory[index].itemCount == 0) continue;
    --inventory[index].itemCount;
    KLOG_DEBUG("stage", "アイテム：{}　１つ削除", removal.itemId);

    if (removal.useItemExchange && !removal.exchangeItemId.empty()) {
      AddItem(removal.exchangeItemId, false);
      // The model is looked up only after the new item has been added. If the popup has no live
      // model of that name, the states are simply not refreshed.
      platform::GameObject* model = LiveChildNamed(_targetItem.Get(), removal.exchangeItemId);
      if (const ItemInfo* info = model ? model->GetComponent<ItemInfo>() : nullptr) {
        RefreshStates(info->refreshObjectStateManager);
      }
    }
    // The count is read again through the index because the exchange may have moved or changed the
    // entries. If the exchange gave back the same item and raised its count above zero, the
    // selection stays.
    if (inventory[index].itemCount == 0 && _selectedItemId == removal.itemId) ChangeSelectedItem(std::nullopt);
  }
  if (saveFile) SaveProcessForItems();
}

// Only the selected item can be used up, and a call takes one piece at most: the first entry that
// matches the selection and has all its events executed ends the search. Returning at once also
// matters because RemoveItem may clear the selection that the later entries would be compared
// with.
bool StageManager::CheckRequiredItemAndRemove(const TouchEventItem& item) {
  for (const RequiredItem& required : item.requiredItemList) {
    if (!required.useItemRemove || required.itemId.empty() || _selectedItemId != required.itemId) continue;
    bool conditionsHold = true;
    for (const std::string& eventId : required.itemRemoveEventIdList) {
      if (!IsExecutedEvent(eventId)) {
        conditionsHold = false;
        break;
      }
    }
    if (!conditionsHold) continue;
    RemoveItem(required.itemId, true);
    return true;
  }
  return false;
}

// Toggles a placed object. Its own active flag decides the direction: a visible object is picked
// up into the inventory, a hidden one is put down into the scene.
void StageManager::SetOrGetItem(const TouchEventItem& item) {
  platform::GameObject* placed = item.eventItemObject.Get();
  if (item.eventItemId.empty() || !placed) return;

  if (placed->ActiveSelf()) {
    // The items to give up leave the inventory before the picked-up one enters it.
    if (item.useAutoRemoveItem) RemoveItem(item.autoRemoveItemIdList, true);
    placed->SetActive(false);
    AddItem(item.eventItemId, true);
    ShowItemCamera(item.eventItemId);
    PlaySE("item_get1");
  } else {
    placed->SetActive(true);
    if (item.useRequiredItem) CheckRequiredItemAndRemove(item);
    if (item.useCustomSound) PlaySE(item.customSoundId);
  }

  // An event already in the save data flips between executed and not executed with each use, so it
  // follows the object being placed and taken back. The first use takes the other branch, and only
  // then can the message appear. The flag is read before the call that changes it.
  if (const SaveKeyEvent* recorded = KeyEventExistsInSaveData(item.eventId)) {
    AddKeyEventInSaveData(item.eventId, !recorded->isExecuted, true);
  } else {
    SaveProcessForKeyEvent(item.eventId);
    if (item.usePostEventMessage) ShowMessage(item.postEventMessageId);
  }

  // Last, so the reloaded states see the event as just recorded or flipped.
  if (item.useImmediatelyRefreshObjectState) RefreshStates(item.objectStateManager);
}

// ---- the inventory cells ----

void StageManager::IndexItemCells(const platform::GameObject& content) const {
  _itemCells.clear();
  // Remembers which list the index describes, so that FindListItemButton can notice a replaced
  // list. The cast only serves to store the reference; the list is not changed through it here.
  _itemCellsContent = const_cast<platform::GameObject*>(&content);
  const platform::GameObject* templateCell = _itemBox.Get();
  for (const auto& child : content.Children()) {
    // The template may sit among the cells with a button of its own. Indexing it would let it be
    // relabelled or destroyed like an item's cell.
    if (child.get() == templateCell || child->IsDestroying()) continue;
    ListItemButton* cell = child->GetComponent<ListItemButton>();
    // The first cell of an id is the one a scan of the list would find.
    if (cell) _itemCells.try_emplace(cell->GetItemId(), cell);
  }
}

// Looks a cell up through an index that is built on first use or when the list object changes. An
// id absent from the index returns null without a new scan, so code that creates a cell must also
// enter it, as RefreshItemListView does.
ListItemButton* StageManager::FindListItemButton(const std::string& itemId) const {
  const platform::GameObject* content = _itemListContent.Get();
  if (!content) return nullptr;
  if (_itemCellsContent.Get() != content) IndexItemCells(*content);
  // A cell that went, moved or changed its id since it was indexed makes
  // the index stale: it is rebuilt once.
  auto current = [&](const ListItemButton* cell) {
    return cell && !cell->GetGameObject().IsDestroying() && cell->GetGameObject().Parent() == content &&
           cell->GetItemId() == itemId;
  };
  auto found = _itemCells.find(itemId);
  if (found == _itemCells.end()) return nullptr;
  if (current(found->second.Get())) return found->second.Get();
  IndexItemCells(*content);
  // The rebuild cleared the map and made the old iterator invalid, so the id has to be looked up
  // again.
  found = _itemCells.find(itemId);
  return found != _itemCells.end() && current(found->second.Get()) ? found->second.Get() : nullptr;
}

// Brings the cells in line with the saved counts: a zero count removes the cell and switches off
// the item's popup parts, a positive one relabels the cell or creates it. InitProcess must have
// set the stage id first, since the icons' bundle name is built from it.
void StageManager::RefreshItemListView() {
  platform::log::Trace("StageManager", "RefreshItemListView");
  platform::GameObject* content = _itemListContent.Get();

  if (_progress.SaveItemList().empty()) {
    if (!content) return;
    const platform::GameObject* templateCell = _itemBox.Get();
    for (const auto& child : content->Children()) {
      // The template is spared because later cells are copied from it.
      if (child.get() != templateCell && child->GetComponent<ListItemButton>()) child->Destroy();
    }
    _itemCells.clear();
    return;
  }

  const std::string bundleName = StagePackageName(kAssetBundlePrefix, _seriesAndStageId);
  // A copy: the loop body never changes the inventory, but it calls code that could.
  const std::vector<SaveItem> items = _progress.SaveItemList();
  for (const SaveItem& entry : items) {
    KLOG_DEBUG("stage", "アイテム：{},個数：{}", entry.itemId, entry.itemCount);
    if (ListItemButton* cell = FindListItemButton(entry.itemId)) {
      if (entry.itemCount == 0) {
        cell->GetGameObject().Destroy();
        // Dropped from the index at once, so a later lookup does not meet the cell that is being
        // destroyed.
        _itemCells.erase(entry.itemId);
        RemoveItemObjectInPopup(entry.itemId);
        // The touch areas of an item are grouped under its id plus the suffix: item "key" has the
        // group "key_event".
        RemoveItemEventsInPopup(entry.itemId + kItemEventsSuffix);
        ResetObjectActionItemForRemoveItem(entry.itemId);
      } else {
        ApplyCountLabel(*cell, entry.itemCount);
      }
      continue;
    }
    if (entry.itemCount <= 0) continue;

    const platform::GameObject* templateCell = _itemBox.Get();
    // The loop goes on after the warning, so the remaining entries are still handled.
    if (!content || !templateCell) {
      KLOG_WARN("stage", "RefreshItemListView: no cell template or list to show item \"{}\"", entry.itemId);
      continue;
    }
    platform::GameObject* copy = GetEngine().Instantiate(*templateCell, content);
    ListItemButton* cell = copy ? copy->GetComponent<ListItemButton>() : nullptr;
    if (!cell) {
      KLOG_WARN("stage", "RefreshItemListView: the cell template has no ListItemButton");
      // A copy without a button could never be found or relabelled, so it must not stay in the
      // list.
      if (copy) copy->Destroy();
      continue;
    }
    // A template kept switched off in the scene still gives visible cells.
    SetActiveIfDiffers(copy, true);
    std::shared_ptr<const platform::Texture> icon =
        AssetBundleManager::GetAsset<platform::Texture>(bundleName, entry.itemId);
    if (icon && icon->IsValid()) {
      cell->SetItemImage(ItemSprite::WholeTexture(icon, entry.itemId), entry.itemId);
    } else {
      // Without a usable icon the cell still appears and can be selected, just without a picture.
      cell->SetItemImage(std::nullopt, entry.itemId);
    }
    cell->SetItemId(entry.itemId);
    // Entered only when the index describes this list; otherwise the next lookup indexes the whole
    // list and finds the cell itself. The cell's id must be set by then, because
    // FindListItemButton compares it.
    if (_itemCellsContent.Get() == content) _itemCells.try_emplace(entry.itemId, cell);
    ApplyCountLabel(*cell, entry.itemCount);
  }
}

// Successive taps on one cell go through three steps: the first selects it, the second opens the
// popup, the third closes it. A tap on another cell only moves the selection mark. If the popup
// shows a different item than the tapped, already marked cell, it switches to that item instead of
// closing.
void StageManager::TouchItemInList(ListItemButton& button) {
  if (!_isAvailableTouch) return;
  PlaySE("button_switch14");
  ChangeSelectedItem(button.GetItemId());
  ListItemButton* last = _lastListItemButton.Get();
  if (last != &button) {
    if (last) last->CancelSelectedItem();
    button.SelectItem();
  } else if (IsAvailableItemCamera() && button.IsSelectedItem() && _popupItemId == button.GetItemId()) {
    HideItemCamera();
  } else {
    ShowItemCamera(button.GetItemId());
    CancelGimmickCanvas();
  }
  _lastListItemButton = &button;
}

void StageManager::ChangeSelectedItem(std::optional<std::string> itemId) {
  // Setting the same value again skips the refresh below. An empty optional means that nothing is
  // selected.
  if (_selectedItemId == itemId) return;
  _selectedItemId = std::move(itemId);
  // An area that needs an item appears or goes where the player stands.
  RefreshRoomAndItemEvents(_lastRoomEvent.Get());
  if (!IsAvailableItemCamera()) return;
  // The popup's touch areas lie one level deeper than the room's: the item's group holds one child
  // per state, and the areas sit inside the state that is active.
  if (const platform::GameObject* group = _savedItemEvent.Get()) {
    for (const auto& state : group->Children()) {
      if (!state->IsDestroying() && state->ActiveSelf()) RefreshRoomAndItemEvents(state.get());
    }
  }
}

// ---- the popup ----

void StageManager::ShowItemCamera(const std::string& itemId) {
  platform::log::Trace("StageManager", "ShowItemCamera");
  HideGimmickCanvas();
  _popupItemId = itemId;
  // The model and the touch areas are switched before the camera is enabled, so the popup opens on
  // the new item. The same call also serves to change the item while the popup is already open.
  AddOrSwitchItemObjectInPopup(itemId);
  SetEnabledIfDiffers(ItemCamera.Get(), true);
  SetEnabledIfDiffers(_itemLight.Get(), true);
  SetEnabledIfDiffers(_itemPopupCanvas.Get(), true);
  SetEnabledIfDiffers(_itemPopupBackgroundCanvas.Get(), true);
  ShowItemEventsCanvas();
  HideRoomName();
  HideRoomEventsCanvas();
  HideMoveButtons();
}

void StageManager::HideItemCamera() {
  platform::log::Trace("StageManager", "HideItemCamera");
  // Closing the popup over an open gimmick of the item first puts the item back into a state: here
  // the first entry of eventRoomIdList is used as an item state id.
  if (IsItemGimmickOpen() && _savedGimmickTouchEventItemOnItem &&
      !_savedGimmickTouchEventItemOnItem->eventRoomIdList.empty()) {
    const std::string state = _savedGimmickTouchEventItemOnItem->eventRoomIdList.front();
    RefreshItemEvents(state);
    RefreshItemState(state, false);
    ResetObjectActionItem(false);
  }
  CancelGimmickCanvas();
  // A room gimmick that was open beneath the popup comes back; otherwise the canvas is hidden.
  if (IsRoomGimmickOpen()) {
    ShowGimmickCanvas();
  } else {
    HideGimmickCanvas();
  }
  // The model is found by the popup's item id, so it must be hidden before the id is reset. The
  // reset is also what makes IsActiveItemPopup false.
  if (_popupItemId) HideItemObjectInPopup(*_popupItemId);
  _popupItemId.reset();
  SetEnabledIfDiffers(ItemCamera.Get(), false);
  SetEnabledIfDiffers(_itemLight.Get(), false);
  SetEnabledIfDiffers(_itemPopupCanvas.Get(), false);
  SetEnabledIfDiffers(_itemPopupBackgroundCanvas.Get(), false);
  HideItemEventsCanvas();
  ShowRoomName();
  ShowRoomEventsCanvas();
  ShowMoveButtons();
}

void StageManager::ButtonClickForHideItemPopup() {
  platform::log::Trace("StageManager", "ButtonClickForHideItemPopup");
  if (!_isAvailableTouch) return;
  PlaySE("button_switch14");
  HideItemCamera();
}

bool StageManager::IsAvailableItemCamera() const {
  // The camera's enabled flag stands for "the popup is open". ChangeSelectedItem, TouchItemInList
  // and the deferred refresh of the message box all decide by it.
  const platform::Camera* camera = ItemCamera.Get();
  return camera && camera->IsEnabled();
}

void StageManager::ShowItemEventsCanvas() { SetEnabledIfDiffers(_itemEventsCanvas.Get(), true); }
void StageManager::HideItemEventsCanvas() { SetEnabledIfDiffers(_itemEventsCanvas.Get(), false); }

// ---- models and groups ----

void StageManager::AddOrSwitchItemObjectInPopup(const std::string& itemId) {
  platform::GameObject* itemStage = _targetItem.Get();
  if (!itemStage || itemId.empty()) return;

  // Cleared first, so an item without a model or group does not keep pointing at the previous
  // item's.
  _savedItemObject = nullptr;
  _savedItemEvent = nullptr;
  for (const auto& child : itemStage->Children()) {
    // Lights may sit beside the models; treated as models they would be switched off with every
    // item whose name differs.
    if (child->IsDestroying() || child->GetComponent<platform::Light>()) continue;
    if (child->Name() == itemId && !_savedItemObject.Get()) {
      SetActiveIfDiffers(child.get(), true);
      _savedItemObject = child.get();
    } else {
      SetActiveIfDiffers(child.get(), false);
    }
  }
  if (platform::GameObject* panel = _itemEventsPanel.Get()) {
    const std::string groupName = itemId + kItemEventsSuffix;
    for (const auto& child : panel->Children()) {
      if (child->IsDestroying()) continue;
      if (child->Name() == groupName && !_savedItemEvent.Get()) {
        SetActiveIfDiffers(child.get(), true);
        _savedItemEvent = child.get();
      } else {
        SetActiveIfDiffers(child.get(), false);
      }
    }
  }

  platform::GameObject* model = _savedItemObject.Get();
  ItemInfo* info = model ? model->GetComponent<ItemInfo>() : nullptr;
  if (!info) {
    // No model to show: the popup opens empty, in no state.
    _savedItemStateId.reset();
    return;
  }
  // An item opened for the first time starts in the state named by its id plus "a": "box" starts
  // in "boxa". Later openings return to the state kept in its ItemInfo.
  if (info->itemCurrentStateID.empty()) {
    const std::string first = itemId + kFirstStateSuffix;
    RefreshItemEvents(first);
    RefreshItemState(first, false);
    info->itemCurrentStateID = first;
  } else {
    const std::string state = info->itemCurrentStateID;
    RefreshItemEvents(state);
    RefreshItemState(state, false);
  }
  if (platform::Text* name = _itemPopupName.Get()) {
    name->text = IsEnglish(GetEngine().Saves()) ? info->itemNameEN : info->itemNameJP;
  }
  if (platform::Light* light = _itemLight.Get()) light->intensity = info->itemLightIntensity;
  RefreshStates(info->refreshObjectStateManager);
}

void StageManager::HideItemObjectInPopup(const std::string& itemId) {
  if (itemId.empty()) return;
  platform::GameObject* model = LiveChildNamed(_targetItem.Get(), itemId);
  if (model && model->ActiveSelf()) model->SetActive(false);
}

// The model is switched off, not destroyed, so AddOrSwitchItemObjectInPopup can show it again if
// the item comes back.
void StageManager::RemoveItemObjectInPopup(const std::string& itemId) {
  if (itemId.empty()) return;
  platform::GameObject* model = LiveChildNamed(_targetItem.Get(), itemId);
  if (model && model->ActiveSelf()) model->SetActive(false);
}

// Expects the full group name, suffix included, and likewise only switches the group off.
void StageManager::RemoveItemEventsInPopup(const std::string& name) {
  if (!_targetItem.Get() || name.empty()) return;
  platform::GameObject* group = LiveChildNamed(_itemEventsPanel.Get(), name);
  if (group && group->ActiveSelf()) group->SetActive(false);
}

// ---- item states ----

void StageManager::RefreshItemEvents(const std::string& itemStateId) {
  platform::GameObject* group = _savedItemEvent.Get();
  if (!group) return;
  platform::GameObject* shown = nullptr;
  for (const auto& child : group->Children()) {
    if (child->IsDestroying()) continue;
    if (child->Name() == itemStateId && !shown) {
      SetActiveIfDiffers(child.get(), true);
      shown = child.get();
      // Set only when a child has this name. If none has, all the states end up hidden and the
      // remembered id stays as it was.
      _savedItemStateId = child->Name();
    } else {
      SetActiveIfDiffers(child.get(), false);
    }
  }
  if (shown) RefreshRoomAndItemEvents(shown);
}

void StageManager::RefreshItemState(const std::string& itemStateId, bool isGimmickOnItem) {
  // Cleared before the search, so an id without a listed pose leaves no state remembered, even if
  // RefreshItemEvents had just set one. Because of this early reset, the argument must not be a
  // reference into _savedItemStateId itself.
  _savedItemStateId.reset();
  platform::GameObject* model = _savedItemObject.Get();
  if (!model) {
    _savedItemStateId = itemStateId;
    return;
  }
  const ItemInfo* info = model->GetComponent<ItemInfo>();
  if (!info) return;
  for (const ItemIDAndTransform& pose : info->itemStateIDAndTransformList) {
    if (pose.itemStateId != itemStateId) continue;
    platform::Transform& transform = model->GetTransform();
    transform.SetLocalPosition(pose.itemPosition);
    transform.SetLocalEulerAngles(pose.itemRotation);
    transform.SetLocalScale(pose.itemScale);
    // With a gimmick on the item the pose is applied but _savedItemStateId stays empty; the
    // gimmick canvas is shown instead.
    if (isGimmickOnItem) {
      ShowGimmickCanvas();
      return;
    }
    _savedItemStateId = pose.itemStateId;
    return;
  }
}

}  // namespace kestrova
