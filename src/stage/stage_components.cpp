/*
 * Looks up messages and purposes by name and plays a room's refusal sound. Both lookups scan their
 * list from the front and return a pointer into it, so the first of two equal names wins and the
 * pointer must not outlive a change of the list.
 */
#include "stage/stage_components.h"

#include "platform/fields.h"
#include "presentation/sound_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(RoomInfo)
KESTROVA_COMPONENT_FIELDS(ItemInfo)
KESTROVA_COMPONENT_FIELDS(MessageDataBase)
KESTROVA_COMPONENT_FIELDS(PurposeDataBase)

void RoomInfo::PlaySound() {
  if (_animationSound.empty()) return;
  if (SoundManager* sound = SoundManager::Instance) sound->PlaySE(_animationSound);
}

const MessageInfo* MessageDataBase::GetMessageInfoFromId(const std::string& messageId) const {
  for (const MessageInfo& info : Messages) {
    if (info.name == messageId) return &info;
  }
  return nullptr;
}

const PurposeInfo* PurposeDataBase::GetPurposeInfoFromId(const std::string& eventId) const {
  for (const PurposeInfo& info : Purposes) {
    if (info.name == eventId) return &info;
  }
  return nullptr;
}

}  // namespace kestrova
