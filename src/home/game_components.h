// Forwards to src/game_components.h, where the registration of every game
// component type now lives, for the commands that still include this path.
#pragma once

#include "../game_components.h"  // the one above src/home/, not this file
