#include "aids/stage_hint_checks.h"

#include <memory>
#include <vector>

#include "platform/asset_package.h"
#include "platform/engine.h"
#include "stage/gimmick_manager.h"
#include "stage/touch_event.h"

namespace kestrova {

std::set<std::string, std::less<>> StageEventIds(const platform::Engine& engine) {
  std::set<std::string, std::less<>> ids;
  std::vector<TouchEvent*> areas;
  std::vector<GimmickManager*> gimmicks;
  for (const auto& root : engine.Roots()) {
    root->GetComponentsInChildren(areas, true);
    root->GetComponentsInChildren(gimmicks, true);
  }
  for (const TouchEvent* area : areas) {
    for (const TouchEventItem& item : area->EventItemList) {
      if (!item.eventId.empty()) ids.insert(item.eventId);
      if (!item.systemEventId.empty()) ids.insert(item.systemEventId);
      for (const RequiredItem& required : item.requiredItemList) {
        for (const std::string& id : required.itemRemoveEventIdList) ids.insert(id);
      }
      for (const RemoveItem& removal : item.autoRemoveItemIdList) {
        for (const std::string& id : removal.itemRemoveEventIdList) ids.insert(id);
      }
    }
  }
  for (const GimmickManager* gimmick : gimmicks) {
    if (!gimmick->GimmickId().empty()) ids.insert(gimmick->GimmickId());
  }
  return ids;
}

HintTableChecks StageHintChecks(const platform::Engine& engine, std::string_view bundleName) {
  HintTableChecks checks;
  const platform::AssetPackage* package = engine.Packages().Find(bundleName);
  std::vector<std::string> pictures;
  if (package) pictures = package->AssetNames(platform::AssetKind::Texture);
  auto pictureSet = std::make_shared<std::set<std::string, std::less<>>>(pictures.begin(), pictures.end());
  checks.pictureExists = [pictureSet](std::string_view name) { return pictureSet->contains(name); };
  auto events = std::make_shared<std::set<std::string, std::less<>>>(StageEventIds(engine));
  checks.eventExists = [events](std::string_view id) { return events->contains(id); };
  return checks;
}

}  // namespace kestrova
