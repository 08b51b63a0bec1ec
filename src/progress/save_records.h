// The global save records: everything the player keeps that is not tied to
// one stage. Each record lists its fields once, in stored order, in Fields();
// the save store reads and writes them through that list, and a field missing
// from a file keeps the default given here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova {

// Display language of every text (SaveConfig::configLanguage).
enum class LanguageValue : std::int32_t {
  JP = 0,
  EN = 1,
};

// Order of the series in the home catalogue (SaveConfig::configSortOldestSeries).
enum class SeriesSortValue : std::int32_t {
  NEWEST = 0,
  OLDEST = 1,
};

// Coins, dates and one-shot flags ("system" in "f_system.es3").
struct SaveSystem {
  static constexpr std::string_view kSaveTypeName = "SaveSystem";

  std::string systemLoginSavedTime;        // local time the daily check last saw a new day
  std::string systemGetFreeCoinSavedTime;  // local time of the last daily free-coin reset
  std::int32_t systemGetFreeCoinCount = 0;
  std::int32_t systemLoadingMessageIndex = 0;
  bool systemAppReviewCompletedForAndroid = false;
  bool systemConfirmforPinpointHintTutorial = false;
  bool systemConfirmforStageTitleTutorial = false;
  bool systemRequestRestartForStageTitle = false;
  bool systemRequestDailyLoginBonusForMission = false;
  bool systemUnlockedDailyLoginBonusForMission = false;
  bool systemRequestAppReviewForMission = false;
  bool systemUnlockedAppReviewForMission = false;
  bool systemRequestAppShareForMission = false;
  bool systemUnlockedAppShareForMission = false;
  std::int32_t systemMyCoins = 0;
  bool systemAvailableMemo = false;

  template <class V>
  void Fields(V& v) {
    v("systemLoginSavedTime", systemLoginSavedTime);
    v("systemGetFreeCoinSavedTime", systemGetFreeCoinSavedTime);
    v("systemGetFreeCoinCount", systemGetFreeCoinCount);
    v("systemLoadingMessageIndex", systemLoadingMessageIndex);
    v("systemAppReviewCompletedForAndroid", systemAppReviewCompletedForAndroid);
    v("systemConfirmforPinpointHintTutorial", systemConfirmforPinpointHintTutorial);
    v("systemConfirmforStageTitleTutorial", systemConfirmforStageTitleTutorial);
    v("systemRequestRestartForStageTitle", systemRequestRestartForStageTitle);
    v("systemRequestDailyLoginBonusForMission", systemRequestDailyLoginBonusForMission);
    v("systemUnlockedDailyLoginBonusForMission", systemUnlockedDailyLoginBonusForMission);
    v("systemRequestAppReviewForMission", systemRequestAppReviewForMission);
    v("systemUnlockedAppReviewForMission", systemUnlockedAppReviewForMission);
    v("systemRequestAppShareForMission", systemRequestAppShareForMission);
    v("systemUnlockedAppShareForMission", systemUnlockedAppShareForMission);
    v("systemMyCoins", systemMyCoins);
    v("systemAvailableMemo", systemAvailableMemo);
  }
  bool operator==(const SaveSystem&) const = default;
};

// The player's settings ("config" in "f_config.es3"). A new installation
// gets configLanguage from the device language, see EnsureConfigRecord().
struct SaveConfig {
  static constexpr std::string_view kSaveTypeName = "SaveConfig";

  bool configBgm = true;
  float configBgmVolume = 5.0f;  // 0 to AppProperty::VL::VL_MAX_BGM_VALUE
  bool configSe = true;
  float configSeVolume = 5.0f;  // 0 to AppProperty::VL::VL_MAX_SE_VALUE
  bool configMoveGuide = false;
  LanguageValue configLanguage = LanguageValue::JP;
  SeriesSortValue configSortOldestSeries = SeriesSortValue::NEWEST;

  template <class V>
  void Fields(V& v) {
    v("configBgm", configBgm);
    v("configBgmVolume", configBgmVolume);
    v("configSe", configSe);
    v("configSeVolume", configSeVolume);
    v("configMoveGuide", configMoveGuide);
    v("configLanguage", configLanguage);
    v("configSortOldestSeries", configSortOldestSeries);
  }
  bool operator==(const SaveConfig&) const = default;
};

// One earned record, a stage clear or a badge (list "records" in "f_records.es3").
struct SaveRecord {
  static constexpr std::string_view kSaveTypeName = "SaveRecord";

  std::string recordId;  // see StageClearRecordId() / BadgeRecordId()
  bool unlockRecord = false;
  bool unlockNewForStageResult = false;      // still to be shown as new on the result screen
  bool unlockNewForBadgeCollection = false;  // still to be seen in the badge collection
  bool sendCompletedForDataServer = false;
  std::string recordGetDate;  // local time the entry was first created

  template <class V>
  void Fields(V& v) {
    v("recordId", recordId);
    v("unlockRecord", unlockRecord);
    v("unlockNewForStageResult", unlockNewForStageResult);
    v("unlockNewForBadgeCollection", unlockNewForBadgeCollection);
    v("sendCompletedForDataServer", sendCompletedForDataServer);
    v("recordGetDate", recordGetDate);
  }
  bool operator==(const SaveRecord&) const = default;
};

// One mission that was ever unlocked (list "mission" in "f_mission.es3").
struct SaveMission {
  static constexpr std::string_view kSaveTypeName = "SaveMission";

  std::string missionId;
  bool unlockMission = false;
  bool receivedReward = false;
  std::string missionGetDate;  // local time the entry was created

  template <class V>
  void Fields(V& v) {
    v("missionId", missionId);
    v("unlockMission", unlockMission);
    v("receivedReward", receivedReward);
    v("missionGetDate", missionGetDate);
  }
  bool operator==(const SaveMission&) const = default;
};

// Which counts of one stage the stats service has accepted (list "senddatas"
// in "f_senddatas.es3").
struct SaveSendData {
  static constexpr std::string_view kSaveTypeName = "SaveSendData";

  std::string sendDataId;  // the stage id
  bool sendStageStart = false;
  bool sendStageClear = false;
  bool sendGetGoldBadge = false;
  bool sendGetSilverBadge = false;
  bool sendGetBronzeBadge = false;

  template <class V>
  void Fields(V& v) {
    v("sendDataId", sendDataId);
    v("sendStageStart", sendStageStart);
    v("sendStageClear", sendStageClear);
    v("sendGetGoldBadge", sendGetGoldBadge);
    v("sendGetSilverBadge", sendGetSilverBadge);
    v("sendGetBronzeBadge", sendGetBronzeBadge);
  }
  bool operator==(const SaveSendData&) const = default;
};

}  // namespace kestrova
