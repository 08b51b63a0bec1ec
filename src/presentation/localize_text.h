// Interface texts with a Japanese and an English version (labels, titles,
// the pages of an explanation), the text counterpart of LocalizeImage: the
// language is read from the settings record once, when the text starts.
#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"

namespace kestrova {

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
  // Creates the settings record when there is none (first run), then shows
  // the text of its language; nothing when there is no text.
  void Start() override;
};

}  // namespace kestrova
