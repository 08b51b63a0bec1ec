/*
 * Gives one call that fills a component registry with the types of eight modules, from the toolkit
 * to the coins. Each module's own function does the registering; this one keeps no state and
 * passes the same registry along in turn.
 */
#include "game_components.h"

#include "aids/register_components.h"
#include "coins/register_components.h"
#include "home/register_components.h"
#include "presentation/register_components.h"
#include "progress/register_components.h"
#include "stage/register_components.h"
#include "toolkit/register_components.h"
#include "ui/register_components.h"

namespace kestrova {

void RegisterGameComponents(platform::ComponentRegistry& registry) {
  RegisterToolkitComponents(registry);
  RegisterProgressComponents(registry);
  RegisterPresentationComponents(registry);
  RegisterHomeComponents(registry);
  RegisterStageComponents(registry);
  RegisterUiComponents(registry);
  RegisterAidsComponents(registry);
  RegisterCoinComponents(registry);
}

}  // namespace kestrova
