#include "presentation/localize_text.h"

#include "platform/fields.h"
#include "platform/engine.h"
#include "progress/global_records.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(LocalizeText)

void LocalizeText::Start() {
  platform::Engine& engine = GetEngine();
  EnsureConfigRecord(engine.Saves(), engine.Device());
  const std::optional<SaveConfig> config = LoadConfig(engine.Saves());
  platform::Text* text = _text.Get();
  if (!config || text == nullptr) return;
  text->text = config->configLanguage == LanguageValue::EN ? _textEN : _textJP;
}

}  // namespace kestrova
