/*
 * Passes a click on the cell to its callback and the stage manager, and keeps the cell's stored
 * sprite and selection in step with its widgets. Widget references are resolved at each use, so a
 * cell whose scene leaves one out still records its sprite and its selection.
 */
#include "stage/list_item_button.h"

#include <utility>

#include "platform/fields.h"
#include "stage/stage_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(ListItemButton)

ItemSprite ItemSprite::WholeTexture(std::shared_ptr<const platform::Texture> texture, std::string name) {
  ItemSprite sprite;
  sprite.name = std::move(name);
  // The size has to be read before the move below empties `texture`.
  if (texture) {
    sprite.rect = platform::UiRect{0.0f, 0.0f, static_cast<float>(texture->width), static_cast<float>(texture->height)};
  }
  sprite.texture = std::move(texture);
  sprite.pivot = glm::vec2(0.0f);
  return sprite;
}

void ListItemButton::OnClick() {
  if (onClickCallback) onClickCallback();
  if (StageManager* stage = StageManager::Instance(GetEngine())) stage->TouchItemInList(*this);
}

void ListItemButton::OnPointerClick(const platform::PointerEvent&) { OnClick(); }

void ListItemButton::SetItemImage(std::optional<ItemSprite> sprite, const std::string& imageName) {
  platform::Image* image = itemImage.Get();
  if (sprite) {
    // Renamed before the move, so that `GetSprite` and the icon widget give the same name.
    sprite->name = imageName;
    if (image) image->sprite = imageName;
    _sprite = std::move(sprite);
  }
  if (image && !image->IsEnabled()) image->SetEnabled(true);
}

void ListItemButton::SetItemCountText(const std::string& text) {
  if (platform::Text* label = itemCountText.Get()) label->text = text;
}

void ListItemButton::SelectItem() {
  if (platform::Image* over = overImage.Get()) over->SetEnabled(true);
  isSelected = true;
}

void ListItemButton::CancelSelectedItem() {
  if (platform::Image* over = overImage.Get()) over->SetEnabled(false);
  isSelected = false;
}

}  // namespace kestrova
