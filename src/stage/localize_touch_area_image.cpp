/*
 * Picks the picture once, at start, by handing both language versions to `ShowLocalizedSprite`
 * with the save store.
 */
#include "stage/localize_touch_area_image.h"

#include "platform/engine.h"
#include "platform/fields.h"
#include "presentation/localize_image.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(LocalizeTouchAreaImage)

void LocalizeTouchAreaImage::Start() { ShowLocalizedSprite(_image.Get(), _spriteJP, _spriteEN, GetEngine().Saves()); }

}  // namespace kestrova
