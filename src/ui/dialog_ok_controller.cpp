/*
 * Holds the helpers that the dialogs share, and the dialog with a single OK button. OnEnable links
 * the button, a click reaches ButtonClickForDialogOk, and Finish from the base class does the
 * rest. The base's OnDisable drops the links, so each enabling starts with none.
 */
#include "ui/dialog_ok_controller.h"

#include <utility>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(DialogOkController)

// ---- shared pieces -----------------------------------------------------------

void ButtonClickLinks::Link(platform::Button* button, std::function<void()> action) {
  // An empty std::function would throw when the click calls it.
  if (!button || !action) return;
  const platform::ListenerId id = button->onClick.AddListener(std::move(action));
  _links.push_back(Entry{platform::Weak<platform::Button>(button), id});
}

void ButtonClickLinks::UnlinkAll() {
  for (const Entry& link : _links) {
    // The weak reference comes back null for a button already destroyed, which has no listener
    // left to remove.
    if (platform::Button* button = link.button.Get()) button->onClick.RemoveListener(link.id);
  }
  _links.clear();
}

namespace dialog {

void ShowPanel(platform::Canvas* panel) {
  if (panel && !panel->IsEnabled()) panel->SetEnabled(true);
}

void HidePanel(platform::Canvas* panel) {
  if (panel && panel->IsEnabled()) panel->SetEnabled(false);
}

void SetText(platform::Text* text, const std::string& value) {
  if (text) text->text = value;
}

void PlayButtonSound() {
  if (SoundManager::Instance) SoundManager::Instance->PlaySE("button_switch12");
}

// The qualifier is needed because the plain name would find this function first.
bool IsEnglish(const platform::Component& component) { return kestrova::IsEnglish(component.GetEngine().Saves()); }

}  // namespace dialog

// ---- DialogOkController -----------------------------------------------------

void DialogOkController::OnEnable() {
  _buttonLinks.Link(okButton.Get(), [this] { ButtonClickForDialogOk(); });
}

void DialogOkController::ButtonClickForDialogOk() {
  KLOG_DEBUG("ui", "ButtonClickForDialogOk");
  Finish(true, true);
}

}  // namespace kestrova
