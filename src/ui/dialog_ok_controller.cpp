#include "ui/dialog_ok_controller.h"

#include <utility>

#include "platform/engine.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"

namespace kestrova {

// ---- shared pieces -----------------------------------------------------------

void ButtonClickLinks::Link(platform::Button* button, std::function<void()> action) {
  if (!button || !action) return;
  const platform::ListenerId id = button->onClick.AddListener(std::move(action));
  _links.push_back(Entry{platform::Weak<platform::Button>(button), id});
}

void ButtonClickLinks::UnlinkAll() {
  for (const Entry& link : _links) {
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

}  // namespace dialog

// ---- DialogOkController -----------------------------------------------------

void DialogOkController::Start() { InitProcess(); }

void DialogOkController::OnEnable() {
  _buttonLinks.Link(okButton.Get(), [this] { ButtonClickForDialogOk(); });
}

void DialogOkController::OnDisable() { _buttonLinks.UnlinkAll(); }

void DialogOkController::InitProcess() {
  if (_filled) return;
  if (IsEnglish(GetEngine().Saves())) {
    dialog::SetText(_headerTitleText.Get(), dialog::kPlaceholderTitleEN);
    dialog::SetText(_messageText.Get(), dialog::kPlaceholderMessageEN);
  }
}

void DialogOkController::ShowDialog(const std::string& customTitleText, const std::string& customMessageText,
                                    OnCompleteDelegate completeHandler) {
  _completeHandler = std::move(completeHandler);
  dialog::SetText(_headerTitleText.Get(), customTitleText);
  dialog::SetText(_messageText.Get(), customMessageText);
  _filled = true;
  dialog::ShowPanel(_dialogCanvas.Get());
}

void DialogOkController::HideDialog() { dialog::HidePanel(_dialogCanvas.Get()); }

bool DialogOkController::IsShown() const {
  const platform::Canvas* panel = _dialogCanvas.Get();
  return panel && panel->IsEnabled();
}

void DialogOkController::ButtonClickForDialogOk() {
  KLOG_DEBUG("ui", "ButtonClickForDialogOk");
  dialog::PlayButtonSound();
  HideDialog();
  // A copy: the handler may show this dialog again, replacing itself.
  const OnCompleteDelegate handler = _completeHandler;
  if (handler) handler(true);
}

}  // namespace kestrova
