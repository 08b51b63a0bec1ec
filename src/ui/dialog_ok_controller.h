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

class DialogOkController : public platform::Component {
  KESTROVA_COMPONENT("DialogOkController")
 public:
  // true: the OK button was pressed.
  using OnCompleteDelegate = std::function<void(bool result)>;

  platform::ComponentRef<platform::Canvas> _dialogCanvas;  // the panel: shown exactly when enabled
  platform::ComponentRef<platform::Text> _headerTitleText;
  platform::ComponentRef<platform::Text> _messageText;
  platform::ComponentRef<platform::Button> okButton;  // calls ButtonClickForDialogOk

  template <class V>
  void Fields(V& v) {
    v("_dialogCanvas", _dialogCanvas);
    v("_headerTitleText", _headerTitleText);
    v("_messageText", _messageText);
    v("okButton", okButton);
  }

  // Stores the handler (replacing any earlier one, null allowed), fills the
  // title and message and shows the panel; a shown dialog is just refilled.
  void ShowDialog(const std::string& customTitleText, const std::string& customMessageText,
                  OnCompleteDelegate completeHandler);
  // Hides the panel; the handler is not called.
  void HideDialog();
  // Whether the panel is enabled.
  bool IsShown() const;

  // Hides the dialog, then calls the handler with true.
  void ButtonClickForDialogOk();

  // Start-up: English placeholders when the settings say English (or cannot
  // be read). Texts already filled by ShowDialog are left alone.
  void InitProcess();

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  OnCompleteDelegate _completeHandler;
  bool _filled = false;  // ShowDialog has put the caller's texts in
  ButtonClickLinks _buttonLinks;
};

}  // namespace kestrova
