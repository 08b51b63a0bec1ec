// What a stage's hint table is checked against: the pictures of the stage's
// package and the event ids its scene can record.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "aids/hint_items.h"

namespace kestrova::platform {
class Engine;
}

namespace kestrova {

// Every event id the loaded scene can record or test as executed: the ids of
// its touch-area entries (event, system event, removal events) and of its
// puzzles.
std::set<std::string, std::less<>> StageEventIds(const platform::Engine& engine);

// Checks against the package `bundleName` loaded in `engine` (no package:
// every picture is missing) and the events of the loaded scene (gathered
// when the first event is asked about).
HintTableChecks StageHintChecks(const platform::Engine& engine, std::string_view bundleName);

}  // namespace kestrova
