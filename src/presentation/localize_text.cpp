#include "presentation/localize_text.h"

#include "platform/engine.h"
#include "progress/global_records.h"

namespace kestrova {

void LocalizeText::Start() {
  platform::Engine& engine = GetEngine();
  EnsureConfigRecord(engine.Saves(), engine.Device());
  if (platform::Text* label = _text.Get()) label->text = IsEnglish(engine.Saves()) ? _textEN : _textJP;
}

}  // namespace kestrova
