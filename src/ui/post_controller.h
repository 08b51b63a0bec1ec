// The buttons that lead out of the game: review it on its store page, write
// a defect report by mail, open the official social and messaging accounts.
// A PostButton on a button object names the handler its click runs.
#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/ui_input.h"

namespace kestrova {

class PostController : public platform::Component {
  KESTROVA_COMPONENT("PostController")
 public:
  template <class V>
  void Fields(V&) {}

  // Marks the review request of the missions once, then opens the store
  // page in the settings' language.
  void ButtonClickForReview();
  // The defect report mail (Mailer).
  void ButtonClickForReport();
  // The deployment's social-network and messaging-app account pages
  // (links.twitter, links.line).
  void ButtonClickForTwitter();
  void ButtonClickForLine();
};

// Click actions: "Review", "Report", "Twitter", "Line".
class PostButton : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT("PostButton")
 public:
  platform::ComponentRef<PostController> _postController;
  std::string action;

  template <class V>
  void Fields(V& v) {
    v("_postController", _postController);
    v("action", action);
  }

  void OnPointerClick(const platform::PointerEvent& event) override;
};

}  // namespace kestrova
