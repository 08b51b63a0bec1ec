/*
 * Picks one of two sprites by the language in the settings record; any language value other than
 * EN gets the Japanese one.
 */
#include "presentation/localize_image.h"

#include <optional>

#include "platform/engine.h"
#include "platform/fields.h"
#include "progress/global_records.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(LocalizeImage)

void ShowLocalizedSprite(platform::Image* image, const std::string& spriteJP, const std::string& spriteEN,
                         const platform::SaveStore& store) {
  const std::optional<SaveConfig> config = LoadConfig(store);
  if (!config || image == nullptr) return;
  image->sprite = config->configLanguage == LanguageValue::EN ? spriteEN : spriteJP;
}

void LocalizeImage::Start() {
  platform::Engine& engine = GetEngine();
  // Must come before the sprite is chosen: without a record to load, a first run would leave the
  // image unchanged.
  EnsureConfigRecord(engine.Saves(), engine.Device());
  ShowLocalizedSprite(_image.Get(), _spriteJP, _spriteEN, engine.Saves());
}

}  // namespace kestrova
