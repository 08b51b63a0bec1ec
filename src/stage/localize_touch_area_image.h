// The picture of a touch area in a Japanese and an English version (a sign
// on a door, a label on a box). Unlike LocalizeImage it never creates the
// settings record: a stage runs after the home scene has made it.
#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "stage/touch_event.h"

namespace kestrova {

class LocalizeTouchAreaImage : public platform::Component {
  KESTROVA_COMPONENT("LocalizeTouchAreaImage")
 public:
  platform::ComponentRef<TouchAreaImage> _image;
  std::string _spriteJP;
  std::string _spriteEN;

  template <class V>
  void Fields(V& v) {
    v("_image", _image);
    v("_spriteJP", _spriteJP);
    v("_spriteEN", _spriteEN);
  }

 protected:
  // Shows the picture of the settings record's language; nothing when the
  // record cannot be read.
  void Start() override;
};

}  // namespace kestrova
