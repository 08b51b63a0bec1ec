#include "ui/post_controller.h"

#include <map>

#include "platform/deployment_settings.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/share.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "progress/mailer.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(PostController)
KESTROVA_COMPONENT_FIELDS(PostButton)

namespace {

void PlayClick() {
  if (SoundManager* sound = SoundManager::Instance) sound->PlaySE("button_switch12");
}

// Opens a deployment address; an address the deployment left out opens nothing.
void OpenSetting(platform::Engine& engine, const std::string& url, const char* key) {
  if (url.empty()) {
    KLOG_WARN("post", "no {} in the settings: nothing to open", key);
    return;
  }
  engine.Share().OpenUrl(url);
}

std::string Link(const platform::Engine& engine, const std::string& name) {
  const auto& links = engine.Deployment().links;
  const auto it = links.find(name);
  return it == links.end() ? std::string() : it->second;
}

}  // namespace

void PostController::ButtonClickForReview() {
  PlayClick();
  platform::Engine& engine = GetEngine();
  SaveSystem system = LoadSystem(engine.Saves());
  if (!system.systemRequestAppReviewForMission) {
    system.systemRequestAppReviewForMission = true;
    SaveSystemRecord(engine.Saves(), system);
  }
  const bool english = LoadConfigLanguage(engine.Saves()) == LanguageValue::EN;
  const platform::DeploymentSettings& settings = engine.Deployment();
  OpenSetting(engine, english ? settings.storeUrlEnglish : settings.storeUrlJapanese,
              english ? "store.urlEnglish" : "store.urlJapanese");
}

void PostController::ButtonClickForReport() {
  PlayClick();
  Mailer::OpenMailer(GetEngine());
}

void PostController::ButtonClickForTwitter() {
  PlayClick();
  OpenSetting(GetEngine(), Link(GetEngine(), "twitter"), "links.twitter");
}

void PostController::ButtonClickForLine() {
  PlayClick();
  OpenSetting(GetEngine(), Link(GetEngine(), "line"), "links.line");
}

void PostButton::OnPointerClick(const platform::PointerEvent&) {
  PostController* post = _postController.Get();
  if (!post) return;
  if (action == "Review") {
    post->ButtonClickForReview();
  } else if (action == "Report") {
    post->ButtonClickForReport();
  } else if (action == "Twitter") {
    post->ButtonClickForTwitter();
  } else if (action == "Line") {
    post->ButtonClickForLine();
  } else {
    KLOG_WARN("post", "unknown button action \"{}\"", action);
  }
}

}  // namespace kestrova
