// The buttons that lead out of the game: share it through the share sheet,
// review it on its store page, write a defect report by mail, open the
// official social and messaging accounts.
// A PostButton on a button object names the handler its click runs.
#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/scene_refs.h"
#include "platform/task.h"
#include "platform/ui_input.h"

namespace kestrova {

class PostController : public platform::Component {
  KESTROVA_COMPONENT("PostController")
 public:
  template <class V>
  void Fields(V&) {}

  // Marks the share request of the missions once, then offers the share
  // text, the store link and the promotional picture (a copy in the cache
  // folder; the text alone when the picture cannot be read or copied) to
  // the share sheet, one frame later.
  void ButtonClickForShare();
  // Marks the review request of the missions once, then opens the store
  // page in the settings' language.
  void ButtonClickForReview();
  // The defect report mail (Mailer).
  void ButtonClickForReport();
  // The deployment's social-network and messaging-app account pages
  // (links.twitter, links.line).
  void ButtonClickForTwitter();
  void ButtonClickForLine();

 private:
  platform::Task Share(std::string text, std::string picture);
};

// Click actions: "Share", "Review", "Report", "Twitter", "Line".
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
