/*
 * Checks which file a stage id leads to, and that asking about or resetting a stage touches that
 * file alone. A fixture puts an engine on a fresh folder, and SaveEverythingElse fills it with the
 * global lists and neighbouring files. A test then writes the stage's own file or leaves it out,
 * calls the controller, and compares folder listings from before and after. Ids that could lead
 * out of the folder are tried against real files, and the last test creates the controller by
 * name.
 */
#include "progress/save_data_controller.h"

#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "constants/app_property.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/save_store.h"
#include "progress/global_records.h"
#include "progress/register_components.h"
#include "support/test_support.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
namespace Define = AppProperty::Define;

constexpr std::string_view kStageId = "Series01_Stage01";

// An engine whose save folder is a fresh temporary folder, with one object
// carrying the controller.
class SaveDataControllerTest : public ::testing::Test {
 protected:
  // The order follows the members: the folder first, then the engine that saves into it, then the
  // controller. The engine owns the controller's object, so only a reference is held.
  SaveDataControllerTest()
      : _engine(platform::EngineSettings{_dir.Path() / "content", _dir.Path() / "saves"},
                std::make_unique<platform::FixedDeviceInfo>("English")),
        _controller(_engine.CreateObject("SaveData").AddComponent<SaveDataController>()) {}

  platform::SaveStore& Store() { return _engine.Saves(); }
  fs::path SaveFolder() const { return _dir.Path() / "saves"; }

  // Lists names at the top level only, subfolders included. The folder must exist already,
  // otherwise the iterator throws. A set makes the comparison independent of listing order.
  std::set<std::string> FilesInSaveFolder() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(SaveFolder())) names.insert(entry.path().filename().string());
    return names;
  }

  // Every global file plus the stage's hint file and another stage's file.
  void SaveEverythingElse() {
    ASSERT_TRUE(EnsureSystemRecord(Store()));
    ASSERT_TRUE(EnsureConfigRecord(Store(), _engine.Device()));
    std::vector<SaveRecord> records;
    // EarnRecord changes only the list in memory; the save on the next line writes it.
    EarnRecord(records, StageClearRecordId(kStageId), "2024-01-01 00:00:00");
    ASSERT_TRUE(SaveRecordList(Store(), records));
    ASSERT_TRUE(SaveMissionList(Store(), {{"mis_daily_login", true, false, "2024-01-01 00:00:00"}}));
    ASSERT_TRUE(SaveSendDataList(Store(), {{std::string(kStageId), true, true, false, false, false}}));
    // This name begins with the stage's own file name without its extension, so a reset or lookup
    // that matched by prefix would pick it up.
    ASSERT_TRUE(Store().Save("hints", std::string("h"), "f_Series01_Stage01_hints.es3"));
    ASSERT_TRUE(Store().Save("rooms", std::string("room2"), "f_Series01_Stage02.es3"));
  }

  test::TempDir _dir;
  platform::Engine _engine;
  SaveDataController& _controller;
};

TEST(StageSaveFileNameTest, IsPrefixStageIdAndExtension) {
  // "f_" + "Series01_Stage01" + ".es3".
  EXPECT_EQ(StageSaveFileName(kStageId), "f_Series01_Stage01.es3");
}

TEST_F(SaveDataControllerTest, SaveDataExistsOnceTheStageFileIsWritten) {
  SaveEverythingElse();
  // The stage's hint file and another stage's save are both present and must not count as this
  // stage's save.
  EXPECT_FALSE(_controller.IsSaveDataExist(std::string(kStageId)));

  ASSERT_TRUE(Store().Save("rooms", std::string("room1"), "f_Series01_Stage01.es3"));
  EXPECT_TRUE(_controller.IsSaveDataExist(std::string(kStageId)));
  EXPECT_FALSE(_controller.IsSaveDataExist("series01_stage01"));  // the id is used unchanged
}

TEST_F(SaveDataControllerTest, ResetDeletesOnlyTheStageFile) {
  SaveEverythingElse();
  ASSERT_TRUE(Store().Save("rooms", std::string("room1"), "f_Series01_Stage01.es3"));
  const std::vector<SaveRecord> recordsBefore = LoadRecordList(Store());
  // The expected listing is taken before the reset, less the one file. Comparing whole sets
  // catches a file deleted too many as well as one newly created.
  std::set<std::string> expected = FilesInSaveFolder();
  expected.erase("f_Series01_Stage01.es3");

  _controller.ResetSaveData(std::string(kStageId));

  EXPECT_FALSE(_controller.IsSaveDataExist(std::string(kStageId)));
  EXPECT_EQ(FilesInSaveFolder(), expected);
  EXPECT_EQ(LoadRecordList(Store()), recordsBefore);
  EXPECT_EQ(LoadMissionList(Store()).size(), 1u);
  EXPECT_EQ(LoadSendDataList(Store()).size(), 1u);
  EXPECT_TRUE(_controller.IsSaveDataExist("Series01_Stage02"));
}

TEST_F(SaveDataControllerTest, ResetWithoutAStageFileChangesNothing) {
  SaveEverythingElse();
  const std::set<std::string> before = FilesInSaveFolder();
  // Started after the setup, so only lines logged by the reset are checked. Resetting a stage that
  // was never played is a normal case and must not log an error.
  test::LogCapture log;

  _controller.ResetSaveData(std::string(kStageId));

  EXPECT_EQ(FilesInSaveFolder(), before);
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("[error]"), std::string::npos) << line;
}

TEST_F(SaveDataControllerTest, StageIdsThatLeaveTheSaveFolderAreRefused) {
  // A valid save file outside the save folder, reachable as
  // "f_" + "/../../outside" + ".es3" once the folder "f_" exists.
  platform::SaveStore outsideStore(_dir.Path());
  ASSERT_TRUE(outsideStore.Save("rooms", std::string("room1"), "outside.es3"));
  // Needed for the path to resolve: from saves/f_ the first ".." leads to saves and the second to
  // its parent, where outside.es3 lies.
  fs::create_directories(SaveFolder() / "f_");
  // A file literally named "f_...es3" inside the folder, for the id "..".
  ASSERT_TRUE(Store().Save("rooms", std::string("room1"), "f_...es3"));

  // The id itself is judged, not where it would lead: "x..y" and ".." are refused although their
  // files would lie inside the folder. A single dot is allowed, as the last check shows.
  for (const std::string stageId : {"/../../outside", "\\..\\..\\outside", "..", "a/b", "a\\b", "x..y"}) {
    SCOPED_TRACE(stageId);
    EXPECT_FALSE(IsSafeStageId(stageId));
    EXPECT_FALSE(_controller.IsSaveDataExist(stageId));
    _controller.ResetSaveData(stageId);
  }
  // Both files exist, so the false answers above come from the refusal, and their survival shows
  // that the reset did nothing.
  EXPECT_TRUE(fs::exists(_dir.Path() / "outside.es3"));
  EXPECT_TRUE(fs::exists(SaveFolder() / "f_...es3"));
  EXPECT_TRUE(IsSafeStageId(kStageId));
  EXPECT_TRUE(IsSafeStageId("Series01_Stage.01"));
}

TEST(ProgressComponentsTest, SaveDataControllerIsMadeByItsSceneName) {
  platform::ComponentRegistry registry;
  RegisterProgressComponents(registry);
  ASSERT_TRUE(registry.Has("SaveDataController"));
  // Created from its name alone, without an engine or an object to sit on, so construction must
  // not need either.
  std::unique_ptr<platform::Component> made = registry.Create("SaveDataController");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<SaveDataController*>(made.get()), nullptr);
  EXPECT_EQ(made->TypeName(), "SaveDataController");
}

}  // namespace
}  // namespace kestrova
