/*
 * Opens and closes the credits panel, with the canvas's enabled flag as the only record of whether
 * it is shown. ShowCredit fills in the text before enabling the canvas, and a click runs through
 * OnPointerClick to HideCredit. Without a canvas, both do nothing beyond their trace line.
 */
#include "ui/credit_controller.h"

#include "platform/fields.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(CreditController)

bool CreditController::IsShown() const {
  const platform::Canvas* panel = _creditCanvas.Get();
  return panel && panel->IsEnabled();
}

void CreditController::ShowCredit() {
  platform::log::Trace("CreditController", "ShowCredit");
  platform::Canvas* panel = _creditCanvas.Get();
  if (!panel || panel->IsEnabled()) return;
  if (platform::Text* text = _creditText.Get()) {
    // Chosen at each opening, so a changed language setting takes effect the next time.
    text->text = IsEnglish(GetEngine().Saves()) ? _creditTextEN : _creditTextJP;
  }
  panel->SetEnabled(true);
}

void CreditController::HideCredit() {
  platform::log::Trace("CreditController", "HideCredit");
  if (platform::Canvas* panel = _creditCanvas.Get(); panel && panel->IsEnabled()) panel->SetEnabled(false);
}

void CreditController::OnPointerClick(const platform::PointerEvent&) {
  if (!IsShown()) return;
  if (SoundManager* sound = SoundManager::Instance) sound->PlaySE("button_switch12");
  HideCredit();
}

}  // namespace kestrova
