#include "toolkit/mot_event_manager.h"

namespace kestrova {

MotEventManager::SubscriberMap& MotEventManager::SubscribersList() {
  // Created the first time the bus is used and kept for the whole process, so
  // it survives scene changes. A listener constructed after this point is
  // destroyed before it, so late unregistration at exit stays safe.
  static SubscriberMap _subscribersList;
  return _subscribersList;
}

bool MotEventManager::SubscriptionExists(std::type_index type, const MotEventListenerBase* receiver) {
  const SubscriberMap& map = SubscribersList();
  auto it = map.find(type);
  if (it == map.end()) return false;
  const SubscriberList& list = it->second;
  for (std::size_t i = list.size(); i-- > 0;) {
    if (list[i] == receiver) return true;
  }
  return false;
}

std::size_t MotEventManager::SubscriberCount(std::type_index type) {
  const SubscriberMap& map = SubscribersList();
  auto it = map.find(type);
  return it == map.end() ? 0 : it->second.size();
}

bool MotEventManager::HasEntry(std::type_index type) {
  const SubscriberMap& map = SubscribersList();
  return map.find(type) != map.end();
}

void MotEventManager::RemoveFrom(std::type_index type, const MotEventListenerBase* listener) {
  SubscriberMap& map = SubscribersList();
  auto it = map.find(type);
  if (it == map.end()) return;
  SubscriberList& list = it->second;
  for (std::size_t i = list.size(); i-- > 0;) {
    if (list[i] != listener) continue;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    if (list.empty()) map.erase(it);
    return;
  }
}

void MotGameEvent::Trigger(const std::string& newName) {
  e.EventName = newName;
  MotEventManager::TriggerEvent(e);
}

}  // namespace kestrova
