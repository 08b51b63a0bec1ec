/*
 * Registers a four-type subset of what RegisterPresentationComponents registers, in the registry
 * the caller passes; a type added here belongs there too if the two are to agree.
 */
#include "presentation/register_animators.h"

#include "presentation/animation_animator.h"
#include "presentation/base_animator.h"
#include "presentation/object_animator.h"
#include "presentation/object_state_manager.h"

namespace kestrova {

void RegisterAnimatorComponents(platform::ComponentRegistry& registry) {
  registry.Register<BaseAnimator>();
  registry.Register<ObjectAnimator>();
  registry.Register<AnimationAnimator>();
  registry.Register<ObjectStateManager>();
}

}  // namespace kestrova
