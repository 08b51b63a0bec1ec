/*
 * Sends one count per kind and stage to the statistics service and records which ones it accepted.
 * Send starts a task that posts the request and polls it frame by frame; its outcome goes to
 * OnComplete, which sets the matching flag in the stage manager's send-data list and saves that
 * list. The IsSend methods read the same flags. A request that fails leaves its flag unset, so the
 * count can be sent again later.
 */
#include "stage/uploader.h"

#include "platform/deployment_settings.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "progress/global_records.h"
#include "stage/stage_manager.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(Uploader)

namespace {

// One mapping serves both the reading in Flag and the writing in OnComplete. Both dereference the
// result unchecked, so a new kind needs its case here.
bool* FlagOf(SaveSendData& entry, Uploader::Kind kind) {
  switch (kind) {
    case Uploader::Kind::PlayCount: return &entry.sendStageStart;
    case Uploader::Kind::ClearCount: return &entry.sendStageClear;
    case Uploader::Kind::GoldBadgeCount: return &entry.sendGetGoldBadge;
    case Uploader::Kind::SilverBadgeCount: return &entry.sendGetSilverBadge;
    case Uploader::Kind::BronzeBadgeCount: return &entry.sendGetBronzeBadge;
  }
  return nullptr;
}

const char* CompletionName(Uploader::Kind kind) {
  switch (kind) {
    case Uploader::Kind::PlayCount: return "OnCompleteSendPlayCount";
    case Uploader::Kind::ClearCount: return "OnCompleteSendClearCount";
    case Uploader::Kind::GoldBadgeCount: return "OnCompleteSendGoldBadgeCount";
    case Uploader::Kind::SilverBadgeCount: return "OnCompleteSendSilverBadgeCount";
    case Uploader::Kind::BronzeBadgeCount: return "OnCompleteSendBronzeBadgeCount";
  }
  return "";
}

}  // namespace

// HTTP Basic credentials: user "a" with password "b" gives "Basic YTpi". A colon in the user name
// would move the point where the receiver splits the two.
std::string Uploader::authenticate(const std::string& username, const std::string& password) {
  return "Basic " + platform::Base64Encode(username + ":" + password);
}

const char* Uploader::ScriptName(Kind kind) {
  switch (kind) {
    case Kind::PlayCount: return "send_play_count.php";
    case Kind::ClearCount: return "send_clear_count.php";
    case Kind::GoldBadgeCount: return "send_gold_badge_count.php";
    case Kind::SilverBadgeCount: return "send_silver_badge_count.php";
    case Kind::BronzeBadgeCount: return "send_bronze_badge_count.php";
  }
  return "";
}

// Prefers the manager on this object and searches the scene only without one. The result can still
// be null.
StageManager* Uploader::Stage() const {
  if (StageManager* own = GetComponent<StageManager>()) return own;
  return GetEngine().FindObjectOfType<StageManager>();
}

// A missing stage, a missing entry and an unset flag all read as false, that is, not yet accepted.
bool Uploader::Flag(const std::string& dataId, Kind kind) const {
  StageManager* stage = Stage();
  if (!stage) return false;
  SaveSendData* entry = FindSendData(stage->SaveSendDataList(), dataId);
  return entry && *FlagOf(*entry, kind);
}

bool Uploader::IsSendStartCompletedForDataServer(const std::string& dataId) const {
  return Flag(dataId, Kind::PlayCount);
}
bool Uploader::IsSendClearCompletedForDataServer(const std::string& dataId) const {
  return Flag(dataId, Kind::ClearCount);
}
bool Uploader::IsSendGetGoldBadgeCompletedForDataServer(const std::string& dataId) const {
  return Flag(dataId, Kind::GoldBadgeCount);
}
bool Uploader::IsSendGetSilverBadgeCompletedForDataServer(const std::string& dataId) const {
  return Flag(dataId, Kind::SilverBadgeCount);
}
bool Uploader::IsSendGetBronzeBadgeCompletedForDataServer(const std::string& dataId) const {
  return Flag(dataId, Kind::BronzeBadgeCount);
}

// Does not look at the flag itself, so a caller that wants a count sent only once has to ask the
// matching IsSend method first.
void Uploader::Send(Kind kind) {
  const platform::DeploymentSettings& settings = GetEngine().Deployment();
  if (!settings.statsEnabled) {
    KLOG_DEBUG("stats", "statistics are off: {} not sent", ScriptName(kind));
    return;
  }
  StageManager* stage = Stage();
  if (!stage) return;
  // Each request carries its own kind's completion, so requests of different
  // kinds in flight together record only their own result.
  StartTask(StartUploaderStage(settings.stats.rootUrl + ScriptName(kind), stage->GetSeriesAndStageId(),
                               [this, kind](std::int64_t responseCode, const std::string&) {
                                 // The captured pointer relies on the task belonging to this
                                 // component and ending with it.
                                 OnComplete(kind, responseCode);
                               }));
}

// The strings are taken by value because the coroutine outlives the call: a reference to the URL
// built in Send would dangle after the first suspension.
platform::Task Uploader::StartUploaderStage(std::string url, std::string stageId, OnCompleteDelegate onComplete) {
  const platform::StatsSettings& stats = GetEngine().Deployment().stats;
  platform::HttpPostRequest request;
  request.url = url;
  request.fields = {{"request_code", stats.requestCode}, {"stage_id", stageId}};
  request.headers = {"AUTHORIZATION: " + authenticate(stats.userName, stats.password)};
  request.caFile = stats.caFile;
  platform::HttpClient& http = GetEngine().Http();
  std::unique_ptr<platform::HttpTransfer> transfer = http.Post(request);
  request.headers.clear();  // the header holds the secret: kept no longer than needed
  for (;;) {
    // Polling before the test lets a transfer that completes in this poll be handled in the same
    // frame.
    http.Poll();
    if (transfer->Done()) break;
    co_await platform::NextFrame{};
  }
  const platform::HttpResult& result = transfer->Result();
  std::string text;
  // The branches differ only in log and text; the callback gets the status in each case. A 204
  // counts as an answer here, yet OnComplete does not record it, since it accepts 200 alone.
  if (result.connectionError) {
    KLOG_WARN("stats", "{}: no answer ({}), code {}", url, result.errorText, result.status);
  } else if (result.status < 200 || result.status >= 300) {
    text = "HTTP " + std::to_string(result.status);
    KLOG_WARN("stats", "{}: {}", url, text);
  } else {
    text = result.body;
    KLOG_DEBUG("stats", "{}: {}", url, text);
  }
  if (onComplete) onComplete(result.status, text);
}

void Uploader::OnComplete(Kind kind, std::int64_t responseCode) {
  KLOG_DEBUG("stats", "{}", CompletionName(kind));
  if (responseCode != 200) return;
  // Looked up again because frames have passed since Send. The flag goes to the stage that is
  // current now.
  StageManager* stage = Stage();
  if (!stage) return;
  const std::string& dataId = stage->GetSeriesAndStageId();
  if (dataId.empty()) return;
  SaveSendData* entry = FindSendData(stage->SaveSendDataList(), dataId);
  if (!entry) return;  // only an existing entry records an acceptance
  bool* flag = FlagOf(*entry, kind);
  // An acceptance already on record needs no second write of the save file.
  if (*flag) return;
  *flag = true;
  // Writes the whole list, so the flag has to be set in it beforehand.
  SaveSendDataList(GetEngine().Saves(), stage->SaveSendDataList());
}

}  // namespace kestrova
