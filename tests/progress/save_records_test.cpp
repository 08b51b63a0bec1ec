/*
 * Checks how the player's saved state, settings, missions, upload flags and earned records are
 * written, read back and changed. The first tests pin the JSON form of default records and of the
 * enumerations, without touching a file. The fixture tests then go through a real SaveStore in a
 * temporary folder: the Ensure calls create the system and config records once, the Update calls
 * load, change and save, and the list calls read or replace a whole vector. The remaining tests
 * work on plain vectors in memory, where entries are matched by exact id and new ones go to the
 * end.
 */
#include "progress/save_records.h"

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "constants/app_property.h"
#include "platform/device.h"
#include "platform/fields.h"
#include "platform/save_store.h"
#include "progress/global_records.h"
#include "support/test_support.h"

namespace kestrova {
namespace {

namespace Define = AppProperty::Define;
using platform::Json;

// ---- field names, order and defaults ----------------------------------------

struct DefaultsCase {
  std::string typeName;      // expected kSaveTypeName
  std::string_view declared;  // the record's kSaveTypeName
  Json written;               // a default record as the store writes it
  // Pairs in the order the fields must be written; a vector and not a map, because the test
  // compares order as well as names.
  std::vector<std::pair<std::string, Json>> expected;
};

// Builds one row for each record type from a value-initialised record, so the defaults under test
// are those of the struct itself. When a stored field is added, renamed or moved, its row here has
// to change at the same position, or the key comparison fails.
std::vector<DefaultsCase> DefaultsCases() {
  return {
      {"SaveSystem",
       SaveSystem::kSaveTypeName,
       platform::ToJson(SaveSystem{}),
       {{"systemLoginSavedTime", ""},
        {"systemGetFreeCoinSavedTime", ""},
        {"systemGetFreeCoinCount", 0},
        {"systemLoadingMessageIndex", 0},
        {"systemAppReviewCompletedForAndroid", false},
        {"systemConfirmforPinpointHintTutorial", false},
        {"systemConfirmforStageTitleTutorial", false},
        {"systemRequestRestartForStageTitle", false},
        {"systemRequestDailyLoginBonusForMission", false},
        {"systemUnlockedDailyLoginBonusForMission", false},
        {"systemRequestAppReviewForMission", false},
        {"systemUnlockedAppReviewForMission", false},
        {"systemRequestAppShareForMission", false},
        {"systemUnlockedAppShareForMission", false},
        {"systemMyCoins", 0},
        {"systemAvailableMemo", false}}},
      {"SaveConfig",
       SaveConfig::kSaveTypeName,
       platform::ToJson(SaveConfig{}),
       {{"configBgm", true},
        {"configBgmVolume", 5.0},
        {"configSe", true},
        {"configSeVolume", 5.0},
        {"configMoveGuide", false},
        {"configLanguage", 0},
        {"configSortOldestSeries", 0}}},
      {"SaveRecord",
       SaveRecord::kSaveTypeName,
       platform::ToJson(SaveRecord{}),
       {{"recordId", ""},
        {"unlockRecord", false},
        {"unlockNewForStageResult", false},
        {"unlockNewForBadgeCollection", false},
        {"sendCompletedForDataServer", false},
        {"recordGetDate", ""}}},
      {"SaveMission",
       SaveMission::kSaveTypeName,
       platform::ToJson(SaveMission{}),
       {{"missionId", ""}, {"unlockMission", false}, {"receivedReward", false}, {"missionGetDate", ""}}},
      {"SaveSendData",
       SaveSendData::kSaveTypeName,
       platform::ToJson(SaveSendData{}),
       {{"sendDataId", ""},
        {"sendStageStart", false},
        {"sendStageClear", false},
        {"sendGetGoldBadge", false},
        {"sendGetSilverBadge", false},
        {"sendGetBronzeBadge", false}}},
  };
}

TEST(SaveRecordsTest, DefaultRecordsHaveTheStoredFieldsInOrderWithTheirDefaults) {
  for (const DefaultsCase& c : DefaultsCases()) {
    SCOPED_TRACE(c.typeName);
    EXPECT_EQ(c.declared, c.typeName);
    ASSERT_TRUE(c.written.is_object());

    // Comparing the whole key lists catches a missing, extra, renamed or moved field in one step.
    // The expected order is not alphabetical (configMoveGuide comes after configSeVolume), so this
    // passes only while Json keeps insertion order.
    std::vector<std::string> writtenKeys;
    for (auto it = c.written.begin(); it != c.written.end(); ++it) writtenKeys.push_back(it.key());
    std::vector<std::string> expectedKeys;
    for (const auto& [name, value] : c.expected) expectedKeys.push_back(name);
    EXPECT_EQ(writtenKeys, expectedKeys);

    for (const auto& [name, value] : c.expected) {
      SCOPED_TRACE(name);
      // Ends the test on a missing field, because the at() call below would throw for it.
      ASSERT_TRUE(c.written.contains(name));
      const Json& actual = c.written.at(name);
      // Same JSON kind (a flag is not a number, a count is not a float) and value.
      EXPECT_EQ(actual.type_name(), std::string(value.type_name()));
      // The volumes are read as float on both sides and compared within a few units in the last
      // place; all other kinds must match exactly. The expected value picks the branch.
      if (value.is_number_float()) {
        EXPECT_FLOAT_EQ(actual.get<float>(), value.get<float>());
      } else {
        EXPECT_EQ(actual, value);
      }
    }
  }
}

// The stored numbers are part of the save format, so reordering the enumerators would change the
// meaning of existing files. Both fields are set away from their default of 0, so a field that was
// never written from the enum would show up here.
TEST(SaveRecordsTest, EnumerationsAreStoredAsTheirNumbers) {
  SaveConfig config;
  config.configLanguage = LanguageValue::EN;
  config.configSortOldestSeries = SeriesSortValue::OLDEST;
  const Json written = platform::ToJson(config);
  EXPECT_EQ(written.at("configLanguage"), 1);
  EXPECT_EQ(written.at("configSortOldestSeries"), 1);
}

// A save store over a fresh temporary folder.
class GlobalRecordsTest : public ::testing::Test {
 protected:
  // Puts arbitrary bytes where the store expects one of its files, bypassing Save and its format.
  // The folder is created first because the store may not have written anything yet, and binary
  // mode keeps the bytes unchanged. The stream closes on return, so the text is on disk before the
  // test goes on.
  void WriteRaw(std::string_view file, const std::string& text) {
    std::filesystem::create_directories(_store.Folder());
    std::ofstream out(_store.Folder() / std::string(file), std::ios::binary);
    out << text;
  }

  // Declared before the store, whose initialiser reads its path; members are built in declaration
  // order and destroyed in reverse, so the folder also outlives the store.
  test::TempDir _dir;
  platform::SaveStore _store{_dir.Path() / "saves"};
};

// Writes values that differ from the defaults, since a field lost on the way would come back as
// its default and the comparison would notice. The list of earned records has its own round trip
// in the list tests below.
TEST_F(GlobalRecordsTest, EveryFieldSurvivesTheStore) {
  SaveSystem system;
  system.systemLoginSavedTime = "2024-03-01 08:15:00";
  system.systemGetFreeCoinSavedTime = "2024-03-01 09:00:00";
  system.systemGetFreeCoinCount = 3;
  system.systemLoadingMessageIndex = 4;
  system.systemAppReviewCompletedForAndroid = true;
  system.systemConfirmforStageTitleTutorial = true;
  system.systemRequestAppShareForMission = true;
  system.systemMyCoins = 42;
  system.systemAvailableMemo = true;
  ASSERT_TRUE(SaveSystemRecord(_store, system));
  EXPECT_EQ(LoadSystem(_store), system);

  SaveConfig config;
  config.configBgm = false;
  // 2.5 and 10 have exact binary forms, so the plain equality below is not disturbed by rounding
  // in the text.
  config.configBgmVolume = 2.5f;
  config.configSeVolume = 10.0f;
  config.configMoveGuide = true;
  config.configLanguage = LanguageValue::EN;
  config.configSortOldestSeries = SeriesSortValue::OLDEST;
  ASSERT_TRUE(SaveConfigRecord(_store, config));
  // LoadConfig gives an optional; an empty one never equals a record, so this line also proves
  // that loading worked.
  EXPECT_EQ(LoadConfig(_store), config);

  const std::vector<SaveMission> missions = {{"mis_daily_login", true, false, "2024-03-01 08:15:00"},
                                             {"mis_share_app", true, true, "2024-03-02 10:00:00"}};
  ASSERT_TRUE(SaveMissionList(_store, missions));
  EXPECT_EQ(LoadMissionList(_store), missions);

  const std::vector<SaveSendData> sendDatas = {{"Series01_Stage01", true, true, false, true, false}};
  ASSERT_TRUE(SaveSendDataList(_store, sendDatas));
  EXPECT_EQ(LoadSendDataList(_store), sendDatas);

  // Each value lives in its own file under its own key.
  EXPECT_TRUE(_store.KeyExists(Define::STR_SYSTEM, Define::FILE_NAME_SYSTEM));
  EXPECT_TRUE(_store.KeyExists(Define::STR_CONFIG, Define::FILE_NAME_CONFIG));
  EXPECT_TRUE(_store.KeyExists(Define::STR_MISSION, Define::FILE_NAME_MISSION));
  EXPECT_TRUE(_store.KeyExists(Define::STR_SEND_DATAS, Define::FILE_NAME_SEND_DATAS));
}

// ---- first run ----------------------------------------------------------------

TEST_F(GlobalRecordsTest, FirstRunCreatesBothRecordsWithTheLanguageOfTheDevice) {
  // An unknown device language falls to English, not to the zero enumerator: JP is stored as 0, so
  // a default SaveConfig would mean Japanese.
  const struct {
    std::string deviceLanguage;
    LanguageValue expected;
  } cases[] = {
      {"Japanese", LanguageValue::JP},
      {"English", LanguageValue::EN},
      {"Unknown", LanguageValue::EN},
      {"japanese", LanguageValue::EN},  // only the exact name means Japanese
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deviceLanguage);
    // Each case gets its own folder and store instead of the fixture's, because files left by the
    // previous case would make the Ensure calls find a record and return false.
    test::TempDir dir;
    platform::SaveStore store(dir.Path());
    const platform::FixedDeviceInfo device(c.deviceLanguage);

    EXPECT_TRUE(EnsureSystemRecord(store));
    EXPECT_TRUE(EnsureConfigRecord(store, device));

    EXPECT_TRUE(store.KeyExists(Define::STR_SYSTEM, Define::FILE_NAME_SYSTEM));
    const SaveSystem system = LoadSystem(store);
    EXPECT_EQ(system, SaveSystem{});
    EXPECT_EQ(system.systemMyCoins, 0);
    EXPECT_FALSE(system.systemAvailableMemo);

    const std::optional<SaveConfig> config = LoadConfig(store);
    ASSERT_TRUE(config.has_value());
    // The language is the one field in which a first-run config differs from a default one.
    SaveConfig expected;
    expected.configLanguage = c.expected;
    EXPECT_EQ(*config, expected);
    EXPECT_EQ(LoadConfigLanguage(store), c.expected);

    // The list files appear only with their first entry.
    EXPECT_FALSE(store.FileExists(Define::FILE_NAME_RECORDS));
    EXPECT_FALSE(store.FileExists(Define::FILE_NAME_MISSION));
    EXPECT_FALSE(store.FileExists(Define::FILE_NAME_SEND_DATAS));

    // A second start finds them and creates nothing.
    EXPECT_FALSE(EnsureSystemRecord(store));
    EXPECT_FALSE(EnsureConfigRecord(store, device));
  }
}

// Plays two starts with changes between them. The coins (12) and the volume (7) differ from the
// defaults (0 and 5), so a second start that rewrote either record would be seen, and Japanese
// must stay although the device now reports English.
TEST_F(GlobalRecordsTest, ExistingRecordsAreKeptOnLaterStarts) {
  ASSERT_TRUE(EnsureSystemRecord(_store));
  ASSERT_TRUE(EnsureConfigRecord(_store, platform::FixedDeviceInfo("Japanese")));
  ASSERT_TRUE(UpdateSystem(_store, [](SaveSystem& s) { s.systemMyCoins = 12; }));
  ASSERT_TRUE(UpdateConfig(_store, [](SaveConfig& c) { c.configBgmVolume = 7.0f; }));

  // The device language changed since the first start.
  EXPECT_FALSE(EnsureConfigRecord(_store, platform::FixedDeviceInfo("English")));
  EXPECT_FALSE(EnsureSystemRecord(_store));

  EXPECT_EQ(LoadConfigLanguage(_store), LanguageValue::JP);
  EXPECT_FLOAT_EQ(LoadConfig(_store)->configBgmVolume, 7.0f);
  EXPECT_EQ(LoadSystem(_store).systemMyCoins, 12);
}

// ---- read-modify-write --------------------------------------------------------

TEST_F(GlobalRecordsTest, EachUpdateSeesTheChangesSavedBeforeIt) {
  // No system file yet: the first change starts from the defaults.
  ASSERT_TRUE(UpdateSystem(_store, [](SaveSystem& s) { s.systemMyCoins += 3; }));
  // Touches a different field from the first update; the memo flag and the coins must both be in
  // the file afterwards, which fails if an update saves anything but the full current record.
  ASSERT_TRUE(UpdateSystem(_store, [](SaveSystem& s) { s.systemAvailableMemo = true; }));

  // A change written straight to the store by someone else is seen too.
  SaveSystem other = LoadSystem(_store);
  other.systemMyCoins += 10;
  ASSERT_TRUE(SaveSystemRecord(_store, other));

  // The coins run 0 + 3 + 10 - 2 = 11. An update working from a copy remembered before the direct
  // write would end at 3 - 2 = 1.
  ASSERT_TRUE(UpdateSystem(_store, [](SaveSystem& s) { s.systemMyCoins -= 2; }));
  const SaveSystem system = LoadSystem(_store);
  EXPECT_EQ(system.systemMyCoins, 11);
  EXPECT_TRUE(system.systemAvailableMemo);
}

// ---- language fallback --------------------------------------------------------

TEST_F(GlobalRecordsTest, UnreadableSettingsCountAsEnglish) {
  // Each row but the last must give English. The fallback has to be explicit, because the zero
  // value of LanguageValue is JP. The last row proves that the answer still comes from the file
  // when it can be read, even with configLanguage as its only field.
  const struct {
    std::string name;
    std::string content;  // of f_config.es3; empty = no file
    LanguageValue expected;
  } cases[] = {
      {"no settings file", "", LanguageValue::EN},
      {"not JSON", "{ this is not json", LanguageValue::EN},
      {"truncated",
       R"({"format": "kestrova-save", "version": 1, "entries": {"config": {"type": "SaveConfig", "value": {"configLan)",
       LanguageValue::EN},
      {"wrong field type",
       R"({"format": "kestrova-save", "version": 1,
           "entries": {"config": {"type": "SaveConfig", "value": {"configLanguage": "JP"}}}})",
       LanguageValue::EN},
      {"no config key",
       R"({"format": "kestrova-save", "version": 1, "entries": {}})",
       LanguageValue::EN},
      {"readable Japanese",
       R"({"format": "kestrova-save", "version": 1,
           "entries": {"config": {"type": "SaveConfig", "value": {"configLanguage": 0}}}})",
       LanguageValue::JP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    platform::SaveStore store(dir.Path());
    if (!c.content.empty()) {
      // The temporary stream is destroyed at the end of this statement, which flushes and closes
      // the file before the load below. The store sits directly in the temporary folder, so no
      // folder has to be created.
      std::ofstream(dir.Path() / std::string(Define::FILE_NAME_CONFIG), std::ios::binary) << c.content;
    }
    EXPECT_EQ(LoadConfigLanguage(store), c.expected);
    EXPECT_EQ(IsEnglish(store), c.expected == LanguageValue::EN);
  }
}

TEST_F(GlobalRecordsTest, ChangingDamagedSettingsStartsFromEnglishDefaults) {
  // The letter g is not a hex digit, so the escape ends after 01 and the file starts with that
  // control byte, which cannot begin a JSON document.
  WriteRaw(Define::FILE_NAME_CONFIG, "\x01garbage");
  // The file is there, so the first-run step leaves it to the fallback.
  EXPECT_FALSE(EnsureConfigRecord(_store, platform::FixedDeviceInfo("Japanese")));
  EXPECT_FALSE(LoadConfig(_store).has_value());

  // With nothing readable to start from, the update takes the defaults with English set, applies
  // the change and replaces the damaged file, so the next load succeeds. The Japanese device
  // passed above has no influence on the result.
  ASSERT_TRUE(UpdateConfig(_store, [](SaveConfig& c) { c.configMoveGuide = true; }));
  SaveConfig expected;
  expected.configLanguage = LanguageValue::EN;
  expected.configMoveGuide = true;
  EXPECT_EQ(LoadConfig(_store), expected);
}

// ---- lists ----------------------------------------------------------------------

TEST_F(GlobalRecordsTest, MissingListFileOrKeyGivesAnEmptyList) {
  // A missing file and a missing key both read as an empty list rather than an error, so a caller
  // can append to the result and save it on the very first entry.
  EXPECT_TRUE(LoadRecordList(_store).empty());
  EXPECT_TRUE(LoadMissionList(_store).empty());
  EXPECT_TRUE(LoadSendDataList(_store).empty());

  // The files exist but hold some other key.
  ASSERT_TRUE(_store.Save("other", std::string("x"), Define::FILE_NAME_RECORDS));
  ASSERT_TRUE(_store.Save("other", 1, Define::FILE_NAME_MISSION));
  ASSERT_TRUE(_store.Save("records", 1, Define::FILE_NAME_SEND_DATAS));
  EXPECT_TRUE(LoadRecordList(_store).empty());
  EXPECT_TRUE(LoadMissionList(_store).empty());
  EXPECT_TRUE(LoadSendDataList(_store).empty());
}

TEST_F(GlobalRecordsTest, SavingAListKeepsItsOrderAndReplacesTheOldOne) {
  std::vector<SaveRecord> records;
  // The ids are earned in reverse alphabetical order, so a list that was sorted on saving or
  // loading would not compare equal.
  EarnRecord(records, "b_clear", "2024-01-01 10:00:00");
  EarnRecord(records, "a_badge001", "2024-01-02 10:00:00");
  ASSERT_TRUE(SaveRecordList(_store, records));
  EXPECT_EQ(LoadRecordList(_store), records);

  // Saving the shorter list must leave one entry. If saving merged by id instead of replacing the
  // value, b_clear would still be there.
  records.erase(records.begin());
  ASSERT_TRUE(SaveRecordList(_store, records));
  const std::vector<SaveRecord> loaded = LoadRecordList(_store);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].recordId, "a_badge001");
}

TEST(SaveRecordListsTest, LookupTakesTheFirstEntryWithTheExactId) {
  // Two entries share the id mis_b and differ in flags and date, so the date shows which one was
  // found: "2" is the first, "3" the second.
  std::vector<SaveMission> missions = {{"mis_a", false, false, "1"}, {"mis_b", true, false, "2"},
                                       {"mis_b", false, true, "3"}};
  ASSERT_NE(FindMission(missions, "mis_b"), nullptr);
  EXPECT_EQ(FindMission(missions, "mis_b")->missionGetDate, "2");
  EXPECT_EQ(FindMission(missions, "MIS_B"), nullptr);
  EXPECT_EQ(FindMission(missions, "mis"), nullptr);
  // The pointer leads into the vector itself, so a change through it edits the list. It stays
  // valid only until the vector reallocates or the entry is moved or erased.
  FindMission(missions, "mis_a")->unlockMission = true;
  EXPECT_TRUE(missions[0].unlockMission);

  // The list is const here, so the lookup must also work without write access.
  const std::vector<SaveSendData> sendDatas = {{"Series01_Stage01", true, false, false, false, false}};
  EXPECT_NE(FindSendData(sendDatas, "Series01_Stage01"), nullptr);
  EXPECT_EQ(FindSendData(sendDatas, "series01_stage01"), nullptr);

  // The first entry is locked and the second unlocked. IsRecordEarned must answer false, as it
  // would not if it searched for any unlocked entry with the id. An id that is absent also counts
  // as not earned.
  const std::vector<SaveRecord> records = {{"s_clear", false, false, false, false, "1"},
                                           {"s_clear", true, true, true, false, "2"}};
  EXPECT_EQ(FindRecord(records, "s_clear")->recordGetDate, "1");
  EXPECT_FALSE(IsRecordEarned(records, "s_clear"));  // the first entry decides
  EXPECT_FALSE(IsRecordEarned(records, "t_clear"));
}

TEST(SaveRecordListsTest, AppendedEntriesGoToTheEnd) {
  // The entry already in the list has all its flags set, so flags copied from it into the new one
  // would show.
  std::vector<SaveSendData> sendDatas = {{"Series01_Stage01", true, true, true, true, true}};
  // The returned reference points into the vector, so it is used before anything else is appended;
  // a later append may reallocate and leave it dangling.
  SaveSendData& added = AppendSendData(sendDatas, "Series01_Stage02");
  EXPECT_EQ(added, (SaveSendData{"Series01_Stage02", false, false, false, false, false}));
  ASSERT_EQ(sendDatas.size(), 2u);
  EXPECT_EQ(sendDatas[1].sendDataId, "Series01_Stage02");

  std::vector<SaveMission> missions = {{"mis_daily_login", true, true, "2024-01-01 00:00:00"}};
  // A mission enters the list already unlocked, with its reward still to be received.
  AppendUnlockedMission(missions, "mis_share_app", "2024-02-03 04:05:06");
  ASSERT_EQ(missions.size(), 2u);
  EXPECT_EQ(missions[1], (SaveMission{"mis_share_app", true, false, "2024-02-03 04:05:06"}));
}

// ---- earned records ---------------------------------------------------------------

TEST(SaveRecordIdsTest, RecordIdsUseTheLowerCaseStageId) {
  namespace Records = AppProperty::DEFINE_RECORDS;
  // An id is the stage id in lower case, an underscore, and then either clear or the badge id.
  // Saved lists are searched by these exact strings, so a change of spelling would orphan records
  // already earned.
  EXPECT_EQ(StageClearRecordId("Series01_Stage02"), "series01_stage02_clear");
  EXPECT_EQ(BadgeRecordId("Series01_Stage02", Records::STR_GOLD_BADGE_ID), "series01_stage02_badge003");
  EXPECT_EQ(BadgeRecordId("SERIES01_STAGE02", Records::STR_SILVER_BADGE_ID), "series01_stage02_badge002");
  EXPECT_EQ(BadgeRecordId("s1", Records::STR_BRONZE_BADGE_ID), "s1_badge001");
}

TEST(EarnRecordTest, EarningAgainAppendsNothingAndKeepsTheFirstDate) {
  const std::string gold = BadgeRecordId("Series01_Stage01", AppProperty::DEFINE_RECORDS::STR_GOLD_BADGE_ID);
  std::vector<SaveRecord> records;
  ASSERT_TRUE(EarnRecord(records, gold, "2024-05-01 12:00:00"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (SaveRecord{gold, true, true, true, false, "2024-05-01 12:00:00"}));

  // Seen on the result screen and in the collection, uploaded; then earned again.
  records[0].unlockNewForStageResult = false;
  records[0].unlockNewForBadgeCollection = false;
  records[0].sendCompletedForDataServer = true;
  // Returns true although nothing is appended: the result tells that the record is earned, not
  // that it is new. The entry is marked new on both screens and not yet uploaded again, while the
  // date stays that of May.
  ASSERT_TRUE(EarnRecord(records, gold, "2024-06-09 18:30:00"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (SaveRecord{gold, true, true, true, false, "2024-05-01 12:00:00"}));
}

TEST(EarnRecordTest, RecordsOfOtherStagesAndKindsAreSeparateEntries) {
  namespace Records = AppProperty::DEFINE_RECORDS;
  std::vector<SaveRecord> records;
  EarnRecord(records, BadgeRecordId("Series01_Stage01", Records::STR_GOLD_BADGE_ID), "d1");
  EarnRecord(records, BadgeRecordId("Series01_Stage02", Records::STR_GOLD_BADGE_ID), "d2");
  EarnRecord(records, StageClearRecordId("Series01_Stage01"), "d3");
  // Lower-casing gives series01_stage01_badge003, the id of the first call, so four calls leave
  // three entries and the date stays d1.
  EarnRecord(records, BadgeRecordId("series01_stage01", Records::STR_GOLD_BADGE_ID), "d4");  // same id

  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].recordId, "series01_stage01_badge003");
  EXPECT_EQ(records[0].recordGetDate, "d1");
  EXPECT_EQ(records[1].recordId, "series01_stage02_badge003");
  EXPECT_EQ(records[2].recordId, "series01_stage01_clear");
}

// An empty id is refused before the list is touched, so no entry is created that no stage or badge
// could match.
TEST(EarnRecordTest, AnEmptyIdEarnsNothing) {
  std::vector<SaveRecord> records;
  EXPECT_FALSE(EarnRecord(records, "", "2024-01-01 00:00:00"));
  EXPECT_TRUE(records.empty());
}

}  // namespace
}  // namespace kestrova
