/*
 * Turns button clicks into actions that leave the game. PostButton matches its action text and
 * calls one PostController handler, and each handler plays the click sound first. Share and Review
 * also leave a lasting mark in the saved system record before they go outside. Review, Twitter and
 * Line then open an address from the deployment settings at once, while Share goes on in a task
 * that copies the picture and calls the share sheet on a later frame.
 */
#include "ui/post_controller.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "constants/app_property.h"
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

// A name that is not in the map gives an empty string, so OpenSetting treats a missing link and a
// blank one alike.
std::string Link(const platform::Engine& engine, const std::string& name) {
  const auto& links = engine.Deployment().links;
  const auto it = links.find(name);
  return it == links.end() ? std::string() : it->second;
}

constexpr const char* kSharePictureName = "share01.png";

// The promotional picture copied into the cache folder; empty (logged) when
// it cannot be read or written, so the share goes on with the text alone.
std::string CacheSharePicture(platform::Engine& engine, const std::string& picture) {
  std::error_code error;
  std::ifstream in;
  // The error_code overload answers false on a failed lookup instead of throwing. The test also
  // keeps out folders, which some platforms let a stream open.
  if (std::filesystem::is_regular_file(picture, error)) in.open(picture, std::ios::binary);
  if (!in.is_open() || !in) {
    KLOG_WARN("post", "画像の読み込みに失敗: cannot read {}", picture);
    return {};
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::filesystem::path& folder = engine.TemporaryCacheFolder();
  // An empty folder joined with the file name would give just "share01.png", a path in the working
  // directory, so the copy stops here.
  if (folder.empty()) {
    KLOG_WARN("post", "ファイル保存に失敗: no cache folder");
    return {};
  }
  const std::filesystem::path cached = folder / kSharePictureName;
  // Both languages use the same cached name, so each share replaces the copy made by the one
  // before.
  std::ofstream out(cached, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only at that point, as on a full disk, still
  // shows in the stream test below.
  out.close();
  if (!out) {
    KLOG_WARN("post", "ファイル保存に失敗: cannot write {}", cached.string());
    // A half-written picture must not stay behind; the error argument keeps a failed removal from
    // throwing.
    std::filesystem::remove(cached, error);
    return {};
  }
  return cached.string();
}

}  // namespace

void PostController::ButtonClickForShare() {
  PlayClick();
  platform::Engine& engine = GetEngine();
  SaveSystem system = LoadSystem(engine.Saves());
  // The record is written only while the mark is missing, so later clicks cost no save. It is
  // stored before the share starts and does not depend on how the share ends.
  if (!system.systemRequestAppShareForMission) {
    system.systemRequestAppShareForMission = true;
    SaveSystemRecord(engine.Saves(), system);
  }
  namespace define = AppProperty::Define;
  const bool english = LoadConfigLanguage(engine.Saves()) == LanguageValue::EN;
  const platform::DeploymentSettings& settings = engine.Deployment();
  // The final text has the share string, the tag and the store link, each on its own line; the
  // link is added when the task starts.
  const std::string tag = std::string(english ? define::APP_SHARE_STRING_EN : define::APP_SHARE_STRING_JP) + "\n" +
                          (english ? define::APP_SHARE_TAG_EN : define::APP_SHARE_TAG_JP);
  const std::string& link = english ? settings.storeUrlEnglish : settings.storeUrlJapanese;
  const std::string picture =
      engine.PackagedDataFolder().string() + (english ? "/Promotion/en/" : "/Promotion/") + kSharePictureName;
  StartTask(Share(tag + "\n" + link, picture));
}

// Both strings are taken by value because the coroutine outlives the click handler; references to
// the handler's locals would dangle after the wait.
platform::Task PostController::Share(std::string text, std::string picture) {
  co_await platform::NextFrame{};
  platform::Engine& engine = GetEngine();
  engine.Share().Share(text, CacheSharePicture(engine, picture));
}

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
  // The match is exact and case-sensitive: "share" would end in the warning below.
  if (action == "Share") {
    post->ButtonClickForShare();
  } else if (action == "Review") {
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
