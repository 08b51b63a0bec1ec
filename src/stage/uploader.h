// The play-statistics uploads of a stage scene: one anonymous count per kind
// (started, cleared, gold, silver, bronze badge) and stage, sent to the stats
// service until it has accepted it once; the acceptance is kept in the stage's
// upload flags. Each request is a timed task on this component that polls the
// engine's HTTP client once per frame, so the frame loop never waits for the
// network; leaving the scene ends the task and cancels its request, and
// nothing is recorded for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/game_object.h"
#include "platform/task.h"
#include "stage/stage_hooks.h"

namespace kestrova {

class StageManager;

class Uploader : public platform::Component, public StatsUploadHook {
  KESTROVA_COMPONENT("Uploader")
 public:
  enum class Kind { PlayCount, ClearCount, GoldBadgeCount, SilverBadgeCount, BronzeBadgeCount };

  // Called with (status code, result text) when a request completes.
  using OnCompleteDelegate = std::function<void(std::int64_t responseCode, const std::string& result)>;

  template <class V>
  void Fields(V&) {}

  // "Basic " + Base64(user + ":" + password), the password's bytes as given.
  static std::string authenticate(const std::string& username, const std::string& password);
  // The endpoint's script for a kind ("send_play_count.php", ...).
  static const char* ScriptName(Kind kind);

  // StatsUploadHook: the flags of the first entry for `dataId` (false
  // without one) and the sends for the running stage.
  bool IsSendStartCompletedForDataServer(const std::string& dataId) const override;
  bool IsSendClearCompletedForDataServer(const std::string& dataId) const override;
  bool IsSendGetGoldBadgeCompletedForDataServer(const std::string& dataId) const override;
  bool IsSendGetSilverBadgeCompletedForDataServer(const std::string& dataId) const override;
  bool IsSendGetBronzeBadgeCompletedForDataServer(const std::string& dataId) const override;
  void SendPlayCount() override { Send(Kind::PlayCount); }
  void SendClearCount() override { Send(Kind::ClearCount); }
  void SendGoldBadgeCount() override { Send(Kind::GoldBadgeCount); }
  void SendSilverBadgeCount() override { Send(Kind::SilverBadgeCount); }
  void SendBronzeBadgeCount() override { Send(Kind::BronzeBadgeCount); }

 private:
  void Send(Kind kind);
  // One request, then `onComplete` with its outcome.
  platform::Task StartUploaderStage(std::string url, std::string stageId, OnCompleteDelegate onComplete);
  void OnComplete(Kind kind, std::int64_t responseCode);
  bool Flag(const std::string& dataId, Kind kind) const;
  StageManager* Stage() const;
};

}  // namespace kestrova
