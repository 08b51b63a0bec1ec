/*
 * Sets a text once at start from the language in the settings record, with Japanese for any value
 * other than EN.
 */
#include "presentation/localize_text.h"

#include <optional>

#include "platform/engine.h"
#include "progress/global_records.h"

namespace kestrova {

void LocalizeText::Start() {
  platform::Engine& engine = GetEngine();
  // Comes before LoadConfig so that a first run also finds a record.
  EnsureConfigRecord(engine.Saves(), engine.Device());
  platform::Text* text = _text.Get();
  const std::optional<SaveConfig> config = LoadConfig(engine.Saves());
  if (!text || !config) return;
  text->text = config->configLanguage == LanguageValue::EN ? _textEN : _textJP;
}

}  // namespace kestrova
