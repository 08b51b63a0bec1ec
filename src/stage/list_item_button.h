// An inventory cell: the icon, selection highlight and count label of one
// item in the list at the edge of the screen. A tap on the cell (delivered by
// the interface layer as a click) runs the cell's own callback, if any, and
// then hands the cell to the stage manager, which selects the item or opens
// its popup.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/asset_package.h"
#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"
#include "platform/ui_input.h"

namespace kestrova {

// A picture cut from a texture, as an icon shows it: the area of the texture
// in pixels and the pivot as a fraction of that area.
struct ItemSprite {
  std::string name;
  std::shared_ptr<const platform::Texture> texture;
  platform::UiRect rect;
  glm::vec2 pivot{0.5f};

  // The whole texture, pivot at its lower-left corner.
  static ItemSprite WholeTexture(std::shared_ptr<const platform::Texture> texture, std::string name);
};

class ListItemButton : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT("ListItemButton")
 public:
  std::string itemId;
  platform::ComponentRef<platform::Image> itemImage;  // the icon
  platform::ComponentRef<platform::Image> overImage;  // the selection highlight
  platform::ComponentRef<platform::Text> itemCountText;
  // Run first on every click; set by code, not by scene files.
  std::function<void()> onClickCallback;
  bool isSelected = false;
  platform::ComponentRef<platform::CanvasGroup> canvasGroup;

  template <class V>
  void Fields(V& v) {
    v("itemId", itemId);
    v("itemImage", itemImage);
    v("overImage", overImage);
    v("itemCountText", itemCountText);
    v("isSelected", isSelected);
    v("canvasGroup", canvasGroup);
  }

  // The cell was pressed: the callback, then the stage manager's
  // TouchItemInList.
  void OnClick();
  void OnPointerClick(const platform::PointerEvent& event) override;

  const std::string& GetItemId() const { return itemId; }
  void SetItemId(const std::string& id) { itemId = id; }

  platform::Image* GetItemImage() const { return itemImage.Get(); }
  // Shows `sprite` (renamed `imageName`) as the icon when one is given;
  // without one the icon keeps the picture it has. The icon image is always
  // switched on.
  void SetItemImage(std::optional<ItemSprite> sprite, const std::string& imageName);
  // The sprite given by SetItemImage; null while the cell shows its template icon.
  const ItemSprite* GetSprite() const { return _sprite ? &*_sprite : nullptr; }

  platform::Text* GetItemCountText() const { return itemCountText.Get(); }
  void SetItemCountText(const std::string& text);

  void SelectItem();
  void CancelSelectedItem();
  bool IsSelectedItem() const { return isSelected; }

 private:
  std::optional<ItemSprite> _sprite;
};

}  // namespace kestrova
