// The field reader and writer of the fixture's components.
#include "stage/stage_fixture.h"

#include "platform/fields.h"

namespace kestrova::test {

KESTROVA_COMPONENT_FIELDS(AnimatorStub)

}  // namespace kestrova::test
