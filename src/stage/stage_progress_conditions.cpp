// The condition language of stage content: whether one event id counts as
// executed, and whether a restriction (alternative groups plus a closing
// list) lets an event, room move, object state or ambience apply. Both only
// read the progress lists and the in-memory object actions.
#include "stage/stage_progress.h"

#include <algorithm>

namespace kestrova {

bool StageProgress::HasPrefix(std::string_view eventId, std::string_view prefix) {
  return eventId.size() >= prefix.size() && eventId.substr(0, prefix.size()) == prefix;
}

bool StageProgress::IsAvailableActionItem(const std::string& actionId) const {
  for (const ObjectActionItem& action : _objectActionItemList) {
    if (action.actionId == actionId) return action.isExecuted;
  }
  return false;
}

std::optional<bool> StageProgress::SavedExecutedState(const std::string& eventId) const {
  if (HasPrefix(eventId, PREFIX_GIMMICK)) {
    const SaveGimmick* gimmick = GimmickExistsInSaveData(eventId);
    return gimmick && gimmick->isExecuted;
  }
  if (HasPrefix(eventId, PREFIX_KEY_EVENT)) {
    const SaveKeyEvent* keyEvent = KeyEventExistsInSaveData(eventId);
    return keyEvent && keyEvent->isExecuted;
  }
  if (HasPrefix(eventId, PREFIX_SYSTEM_EVENT)) {
    const SaveSystemEvent* systemEvent = SystemEventExistsInSaveData(eventId);
    return systemEvent && systemEvent->isExecuted;
  }
  return std::nullopt;
}

bool StageProgress::IsExecutedEvent(const std::string& eventId) const {
  if (eventId.empty()) return true;
  if (std::optional<bool> saved = SavedExecutedState(eventId)) return *saved;
  if (HasPrefix(eventId, PREFIX_OBJECT_ACTION)) return IsAvailableActionItem(eventId);
  return false;
}

bool StageProgress::CheckAndOrLockRestrictItem(bool useAndOrLockRestrictEnableList,
                                               const std::vector<AndOrLockRestrictListItem>& andOrLockRestrictEnableList,
                                               bool useAndAllRestrictEnableList,
                                               const std::vector<std::string>& andAllRestrictEnableList) const {
  if (useAndOrLockRestrictEnableList && !andOrLockRestrictEnableList.empty()) {
    const auto holds = [this](const AndOrLockRestrictItem& condition) {
      const std::string& id = condition.andOrLockRestrictId;
      if (id.empty()) return true;
      if (std::optional<bool> saved = SavedExecutedState(id)) return *saved == condition.isExecuted;
      if (HasPrefix(id, PREFIX_OBJECT_ACTION)) return IsAvailableActionItem(id) == condition.isExecuted;
      return false;  // an id of no known kind fails its group
    };
    const bool anyGroupHolds =
        std::any_of(andOrLockRestrictEnableList.begin(), andOrLockRestrictEnableList.end(),
                    [&](const AndOrLockRestrictListItem& group) {
                      const auto& conditions = group.andOrLockRestrictEnableListItem;
                      return std::all_of(conditions.begin(), conditions.end(), holds);
                    });
    if (!anyGroupHolds) return false;
  }
  if (useAndAllRestrictEnableList && !andAllRestrictEnableList.empty()) {
    // The closing list disables the event once every listed event is done.
    return !std::all_of(andAllRestrictEnableList.begin(), andAllRestrictEnableList.end(),
                        [this](const std::string& id) { return IsExecutedEvent(id); });
  }
  return true;
}

bool StageProgress::CheckAndOrLockRestrictItem(const TouchEventItem& item) const {
  return CheckAndOrLockRestrictItem(item.useAndOrLockRestrictEnableList, item.andOrLockRestrictEnableList,
                                    item.useAndAllRestrictEnableList, item.andAllRestrictEnableList);
}

}  // namespace kestrova
