// The one-button notice dialog, and the pieces every dialog of the game
// shares.
//
// How every dialog works: a caller fills it with its texts, hands it a
// completion handler and shows it (ShowDialog). A button that ends the
// question plays "button_switch12", hides the dialog and then calls the
// handler with its result; a button that starts a rewarded video plays the
// sound and calls the handler without hiding (the handler hides the dialog
// once the video has started). HideDialog never calls the handler. The
// handler is kept after the call and replaced only by the next ShowDialog,
// so when a shown dialog is shown again only the latest caller hears about
// the press. A null handler is allowed: the buttons then only hide.
//
// Buttons are scene Buttons whose clicks the controller listens to while it
// is enabled; a hidden dialog's buttons catch no pointer, so a second tap on
// a button that hid the dialog reaches nothing.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/signal.h"
#include "platform/ui.h"
#include "platform/weak.h"

namespace kestrova {

// Clicks of scene buttons routed to a controller's operations, dropped again
// together (the controller's OnDisable). A missing button is skipped.
class ButtonClickLinks {
 public:
  ButtonClickLinks() = default;
  ButtonClickLinks(const ButtonClickLinks&) = delete;
  ButtonClickLinks& operator=(const ButtonClickLinks&) = delete;
  ~ButtonClickLinks() { UnlinkAll(); }

  void Link(platform::Button* button, std::function<void()> action);
  void UnlinkAll();

 private:
  struct Entry {
    platform::Weak<platform::Button> button;
    platform::ListenerId id = 0;
  };
  std::vector<Entry> _links;
};

// The shared steps of the dialogs' show, hide and button rules.
namespace dialog {

// Enables the panel if it is not enabled.
void ShowPanel(platform::Canvas* panel);
// Disables the panel if it is enabled.
void HidePanel(platform::Canvas* panel);
// Sets a text when the reference is there.
void SetText(platform::Text* text, const std::string& value);
// The click sound of every dialog button.
void PlayButtonSound();

// The scene holds Japanese placeholders; in English they read these.
inline constexpr const char* kPlaceholderTitleEN = "Header Title";
inline constexpr const char* kPlaceholderMessageEN = "Message";

}  // namespace dialog

// What every dialog has: the panel, its title and message, the caller's
// handler and the button links. `Result` is what the handler receives.
template <class Result>
class DialogBase : public platform::Component {
 public:
  using OnCompleteDelegate = std::function<void(Result result)>;

  platform::ComponentRef<platform::Canvas> _dialogCanvas;  // the panel: shown exactly when enabled
  platform::ComponentRef<platform::Text> _headerTitleText;
  platform::ComponentRef<platform::Text> _messageText;

  // Stores the handler (replacing any earlier one, null allowed), fills the
  // title and message and shows the panel; a shown dialog is just refilled.
  void ShowDialog(const std::string& customTitleText, const std::string& customMessageText,
                  OnCompleteDelegate completeHandler) {
    _completeHandler = std::move(completeHandler);
    dialog::SetText(_headerTitleText.Get(), customTitleText);
    dialog::SetText(_messageText.Get(), customMessageText);
    _filled = true;
    dialog::ShowPanel(_dialogCanvas.Get());
  }
  // Hides the panel; the handler is not called.
  void HideDialog() { dialog::HidePanel(_dialogCanvas.Get()); }
  // Whether the panel is enabled.
  bool IsShown() const {
    const platform::Canvas* panel = _dialogCanvas.Get();
    return panel && panel->IsEnabled();
  }
  // Start-up: English placeholders when the settings say English (or cannot
  // be read). Texts already filled by ShowDialog are left alone.
  void InitProcess();

 protected:
  template <class V>
  void DialogFields(V& v) {
    v("_dialogCanvas", _dialogCanvas);
    v("_headerTitleText", _headerTitleText);
    v("_messageText", _messageText);
  }
  // An ending or reporting button: the sound (unless the button has none of
  // its own), hiding when asked, then the handler.
  void Finish(Result result, bool hide, bool playSound = true) {
    if (playSound) dialog::PlayButtonSound();
    if (hide) HideDialog();
    // A copy: the handler may show this dialog again, replacing itself.
    const OnCompleteDelegate handler = _completeHandler;
    if (handler) handler(result);
  }

  void Start() override { InitProcess(); }
  void OnDisable() override { _buttonLinks.UnlinkAll(); }

  ButtonClickLinks _buttonLinks;

 private:
  OnCompleteDelegate _completeHandler;
  bool _filled = false;  // ShowDialog has put the caller's texts in
};

namespace dialog {
// Whether the player's settings say English (or cannot be read).
bool IsEnglish(const platform::Component& component);
}  // namespace dialog

template <class Result>
void DialogBase<Result>::InitProcess() {
  if (_filled || !dialog::IsEnglish(*this)) return;
  dialog::SetText(_headerTitleText.Get(), dialog::kPlaceholderTitleEN);
  dialog::SetText(_messageText.Get(), dialog::kPlaceholderMessageEN);
}

class DialogOkController : public DialogBase<bool> {
  KESTROVA_COMPONENT("DialogOkController")
 public:
  // The handler gets true: the OK button was pressed.
  platform::ComponentRef<platform::Button> okButton;  // calls ButtonClickForDialogOk

  template <class V>
  void Fields(V& v) {
    DialogFields(v);
    v("okButton", okButton);
  }

  // Hides the dialog, then calls the handler with true.
  void ButtonClickForDialogOk();

 protected:
  void OnEnable() override;
};

}  // namespace kestrova
