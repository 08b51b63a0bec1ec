// Pictures with a Japanese and an English version (titles, labels drawn as
// images). The language is read from the settings record once, when the
// picture starts; a first run creates that record from the device language.
#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"

namespace kestrova {

namespace platform {
class SaveStore;
}

// Shows `spriteEN` on `image` when the settings record says English and
// `spriteJP` otherwise. Nothing when there is no image or the settings record
// cannot be read. Shared by the picture components of both languages.
void ShowLocalizedSprite(platform::Image* image, const std::string& spriteJP, const std::string& spriteEN,
                         const platform::SaveStore& store);

class LocalizeImage : public platform::Component {
  KESTROVA_COMPONENT("LocalizeImage")
 public:
  platform::ComponentRef<platform::Image> _image;
  std::string _spriteJP;
  std::string _spriteEN;

  template <class V>
  void Fields(V& v) {
    v("_image", _image);
    v("_spriteJP", _spriteJP);
    v("_spriteEN", _spriteEN);
  }

 protected:
  // Creates the settings record when there is none (first run), then shows
  // the picture of its language.
  void Start() override;
};

}  // namespace kestrova
