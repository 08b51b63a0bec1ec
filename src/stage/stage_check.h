// Problems of a loaded stage scene that reading it cannot see, for authors'
// checks: loops of subsequent or of linked touch areas (a loop of subsequent
// areas would run forever; the runtime stops it, but the scene is wrong), and
// room ids in move fields that name no room (the move would go nowhere), and
// the bad lines of the stage's hint table ("package/hints:line:column: ...").
#pragma once

#include <string>
#include <vector>

namespace kestrova::platform {
class Engine;
}

namespace kestrova {

// One line per problem, "object path: what is wrong"; empty when there is none
// (also for a scene without touch areas or rooms).
std::vector<std::string> FindStageProblems(const platform::Engine& engine);

}  // namespace kestrova
