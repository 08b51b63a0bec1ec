#include "aids/stage_hint_checks.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/asset_package.h"
#include "platform/engine.h"
#include "stage/gimmick_manager.h"
#include "stage/touch_event.h"

namespace kestrova {

namespace {

// The touch areas and puzzles of a subtree, inactive ones too, in one walk.
// Whether a component is one of them depends only on its type, so each
// type is asked once.
struct EventSources {
  std::vector<TouchEvent*> areas;
  std::vector<GimmickManager*> gimmicks;
  struct Kinds {
    bool area;
    bool gimmick;
  };
  std::unordered_map<const std::type_info*, Kinds> kindsOfType;

  void Walk(const platform::GameObject& object) {
    for (const auto& c : object.Components()) {
      if (c->IsDestroying()) continue;
      auto [it, added] = kindsOfType.try_emplace(&typeid(*c));
      if (added) {
        it->second = {dynamic_cast<TouchEvent*>(c.get()) != nullptr, dynamic_cast<GimmickManager*>(c.get()) != nullptr};
      }
      if (it->second.area) areas.push_back(dynamic_cast<TouchEvent*>(c.get()));
      if (it->second.gimmick) gimmicks.push_back(dynamic_cast<GimmickManager*>(c.get()));
    }
    for (const auto& child : object.Children()) Walk(*child);
  }
};

}  // namespace

std::set<std::string, std::less<>> StageEventIds(const platform::Engine& engine) {
  EventSources sources;
  sources.kindsOfType.reserve(128);
  for (const auto& root : engine.Roots()) sources.Walk(*root);
  // Gathered as views of the components' own strings, then sorted once: the
  // set is built from sorted text in one pass, each id made once.
  std::vector<std::string_view> found;
  for (const TouchEvent* area : sources.areas) {
    for (const TouchEventItem& item : area->EventItemList) {
      if (!item.eventId.empty()) found.push_back(item.eventId);
      if (!item.systemEventId.empty()) found.push_back(item.systemEventId);
      for (const RequiredItem& required : item.requiredItemList) {
        for (const std::string& id : required.itemRemoveEventIdList) found.push_back(id);
      }
      for (const RemoveItem& removal : item.autoRemoveItemIdList) {
        for (const std::string& id : removal.itemRemoveEventIdList) found.push_back(id);
      }
    }
  }
  for (const GimmickManager* gimmick : sources.gimmicks) {
    if (!gimmick->GimmickId().empty()) found.push_back(gimmick->GimmickId());
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::set<std::string, std::less<>> ids;
  for (const std::string_view id : found) ids.emplace_hint(ids.end(), id);
  return ids;
}

HintTableChecks StageHintChecks(const platform::Engine& engine, std::string_view bundleName) {
  HintTableChecks checks;
  const platform::AssetPackage* package = engine.Packages().Find(bundleName);
  std::vector<std::string> pictures;
  if (package) pictures = package->AssetNames(platform::AssetKind::Texture);
  auto pictureSet = std::make_shared<std::set<std::string, std::less<>>>(pictures.begin(), pictures.end());
  checks.pictureExists = [pictureSet](std::string_view name) { return pictureSet->contains(name); };
  // The scene's event ids are gathered at the first question (a stage
  // without a hint table asks none), from the scene as it is then: the
  // checks are asked while the table is read, in the same call.
  struct Events {
    const platform::Engine* engine;
    std::optional<std::set<std::string, std::less<>>> ids;
  };
  auto events = std::make_shared<Events>(Events{&engine, std::nullopt});
  checks.eventExists = [events](std::string_view id) {
    if (!events->ids) events->ids = StageEventIds(*events->engine);
    return events->ids->contains(id);
  };
  return checks;
}

}  // namespace kestrova
