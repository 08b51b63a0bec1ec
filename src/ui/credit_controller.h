// The credits panel the result screen opens: who made the stage, in the
// player's language. A tap anywhere on the panel closes it.
#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "stage/stage_hooks.h"

namespace kestrova {

class CreditController : public platform::Component, public CreditHook, public platform::PointerHandler {
  KESTROVA_COMPONENT("CreditController")
 public:
  platform::ComponentRef<platform::Canvas> _creditCanvas;  // the panel: shown exactly when enabled
  platform::ComponentRef<platform::Text> _creditText;
  std::string _creditTextJP;
  std::string _creditTextEN;

  template <class V>
  void Fields(V& v) {
    v("_creditCanvas", _creditCanvas);
    v("_creditText", _creditText);
    v("_creditTextJP", _creditTextJP);
    v("_creditTextEN", _creditTextEN);
  }

  // Shows the panel with the credits in the language the settings say now
  // (English when they cannot be read); nothing while shown.
  void ShowCredit() override;
  // Hides the panel; nothing while hidden.
  void HideCredit();
  bool IsShown() const;

  // The panel's tap closes it.
  void OnPointerClick(const platform::PointerEvent& event) override;
};

}  // namespace kestrova
