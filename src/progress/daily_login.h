// The daily login bonus's day change, shared by the home and stage scenes.
#pragma once

#include <cstdint>

namespace kestrova {

namespace platform {
class SaveStore;
}
class MissionHook;

// On the first check of a new local calendar day (or the first ever): the
// system record notes the login and owes the daily mission, then `missions`
// (when there is one) locks the daily mission again and applies what is
// owed, so its reward can be collected once more. A clock set back never
// counts as a new day. True when a new day began.
bool CheckAndResetDailyLoginBonus(platform::SaveStore& store, std::int64_t now, MissionHook* missions);

}  // namespace kestrova
