#include "stage/localize_touch_area_image.h"

#include "platform/engine.h"
#include "presentation/localize_image.h"

namespace kestrova {

void LocalizeTouchAreaImage::Start() { ShowLocalizedSprite(_image.Get(), _spriteJP, _spriteEN, GetEngine().Saves()); }

}  // namespace kestrova
