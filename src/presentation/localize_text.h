// Labels with a Japanese and an English version (screen titles, buttons).
// The language is read from the settings record once, when the label starts;
// a first run creates that record from the device language.
#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"

namespace kestrova {

// Shows `_textEN` on `_text` when the settings record says English (or
// cannot be read) and `_textJP` otherwise.
class LocalizeText : public platform::Component {
  KESTROVA_COMPONENT("LocalizeText")
 public:
  platform::ComponentRef<platform::Text> _text;
  std::string _textJP;
  std::string _textEN;

  template <class V>
  void Fields(V& v) {
    v("_text", _text);
    v("_textJP", _textJP);
    v("_textEN", _textEN);
  }

 protected:
  void Start() override;
};

}  // namespace kestrova
