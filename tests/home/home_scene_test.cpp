// The home screen: the catalogue built from the records and the stages'
// saves (progress and badge marks, thumbnail sizes, stage numbers, pictures,
// missing scenes), the sort switch, the header, and starting a stage by
// tapping its cell. Screens are driven through the engine's pointer queue on
// the bundled home scene, with the catalogue of each test put in its place.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "home/home_scene_manager.h"
#include "home/stage_catalogue.h"
#include "home/stage_select_cell_view.h"
#include "game_components.h"
#include "platform/app_version.h"
#include "platform/asset_package.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/save_store.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "progress/global_records.h"
#include "progress/save_data_controller.h"
#include "support/test_support.h"
#include "toolkit/mot_fader.h"

namespace kestrova::test {
namespace {

using ::testing::ElementsAre;

// Waits are counted in frames of this length: half a second is 15 frames, the 40 frames of
// WaitForTouch are about 1.33 seconds, and 20 frames are about 0.67.
constexpr float kFrame = 1.0f / 30.0f;

// Takes the full record id as it is stored, made of series, stage and suffix in lower case, such
// as ser_st01_clear.
SaveRecord Earned(const std::string& recordId) {
  SaveRecord record;
  record.recordId = recordId;
  // A record counts only with this flag set; one of the cases below clears it to show that.
  record.unlockRecord = true;
  return record;
}

// A picture base name gives three authored names: pic becomes pic_S, pic_M and pic_L, so a test
// can read the chosen size off the result. Without a base all three stay empty.
StageItem Stage(const std::string& stageId, bool isNew = false, const std::string& picture = "") {
  StageItem item;
  item.stageId = stageId;
  item.stageTitleJP = stageId + " JP";
  item.stageTitleEN = stageId + " EN";
  item.stageThumbnailS = picture.empty() ? "" : picture + "_S";
  item.stageThumbnailM = picture.empty() ? "" : picture + "_M";
  item.stageThumbnailL = picture.empty() ? "" : picture + "_L";
  item.stageNew = isNew;
  return item;
}

// The Japanese and English titles differ, so a test can tell from the title which language was
// used.
SeriesAndStageItem Series(const std::string& seriesId, std::vector<StageItem> stages) {
  SeriesAndStageItem series;
  series.seriesId = seriesId;
  series.seriesTitleJP = seriesId + " シリーズ";
  series.seriesTitleEN = seriesId + " series";
  series.stageItemList = std::move(stages);
  return series;
}

std::vector<std::string> SeriesIds(const std::vector<StageSelectMasterData>& data) {
  std::vector<std::string> ids;
  for (const auto& series : data) ids.push_back(series.seriesId);
  return ids;
}

// ---- the view model --------------------------------------------------------------

TEST(StageCatalogueTest, MarksFollowTheRecordsAndTheProgressFile) {
  // One row is one stage with its records, progress file and new flag. A single mark is expected,
  // with clear ahead of playing and playing ahead of new. The badges are independent of the mark:
  // 003 is gold, 002 silver and 001 bronze, and a badge can be held without a clear.
  struct Case {
    const char* name;
    std::vector<SaveRecord> records;
    bool progressFile;
    bool flaggedNew;
    StageProgressMark mark;
    bool gold, silver, bronze;
  };
  // The stage id has capitals: records are matched by its lower-case form.
  const Case cases[] = {
      {"nothing yet", {}, false, false, StageProgressMark::None, false, false, false},
      {"new", {}, false, true, StageProgressMark::New, false, false, false},
      {"playing beats new", {}, true, true, StageProgressMark::Playing, false, false, false},
      {"cleared beats playing", {Earned("ser_st01_clear")}, true, true, StageProgressMark::Clear, false, false, false},
      {"cleared with badges",
       {Earned("ser_st01_clear"), Earned("ser_st01_badge003"), Earned("ser_st01_badge001")},
       false, false, StageProgressMark::Clear, true, false, true},
      {"silver alone", {Earned("ser_st01_badge002")}, false, false, StageProgressMark::None, false, true, false},
      {"capitals in a record id do not match", {Earned("SER_St01_clear")}, false, false, StageProgressMark::None,
       false, false, false},
      {"a record not earned", {[] {
         // The record is in the list but not unlocked, so its presence alone must not give the
         // clear mark.
         SaveRecord r = Earned("ser_st01_clear");
         r.unlockRecord = false;
         return r;
       }()},
       false, false, StageProgressMark::None, false, false, false},
      {"another stage's records", {Earned("ser_st02_clear"), Earned("ser_st02_badge003")}, false, false,
       StageProgressMark::None, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogueSources sources;
    sources.records = c.records;
    // Keeps the ids the builder asks about, to check both their spelling and that there is just
    // one question per stage.
    std::vector<std::string> asked;
    sources.isSaveDataExist = [&](const std::string& id) {
      asked.push_back(id);
      return c.progressFile;
    };
    const StageSelectMasterData data = BuildSeriesData(Series("SER", {Stage("St01", c.flaggedNew)}), sources);
    ASSERT_EQ(data.childData.size(), 1u);
    const StageSelectDetailData& stage = data.childData[0];
    EXPECT_EQ(stage.stageId, "SER_St01");
    // The progress file is asked for with the capitals kept, SER_St01, while the records are
    // matched as ser_st01. Mixing up the two forms would lose either the playing mark or the clear
    // and badge marks.
    EXPECT_THAT(asked, ElementsAre("SER_St01"));
    EXPECT_EQ(ProgressMarkOf(stage), c.mark);
    EXPECT_EQ(stage.stageGoldBadgeEarned, c.gold);
    EXPECT_EQ(stage.stageSilverBadgeEarned, c.silver);
    EXPECT_EQ(stage.stageBronzeBadgeEarned, c.bronze);
  }
}

TEST(StageCatalogueTest, CellSizeWidthAndTextSizesFollowTheNumberOfStages) {
  struct Case {
    int stages;
    ThumbnailSize size;
    float width;
    int numberSize;
    int titleSize;
    const char* picture;  // the authored picture of that size
  };
  // One stage gives a large cell, two give medium ones and three or more give small ones. The row
  // with five shows that the size does not shrink any further.
  const Case cases[] = {
      {1, ThumbnailSize::THUMBNAIL_SIZE_L, 718.0f, 24, 36, "pic_L"},
      {2, ThumbnailSize::THUMBNAIL_SIZE_M, 352.0f, 20, 30, "pic_M"},
      {3, ThumbnailSize::THUMBNAIL_SIZE_S, 208.0f, 16, 24, "pic_S"},
      {5, ThumbnailSize::THUMBNAIL_SIZE_S, 208.0f, 16, 24, "pic_S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stages);
    std::vector<StageItem> stages;
    for (int i = 0; i < c.stages; ++i) stages.push_back(Stage("s" + std::to_string(i), false, "pic"));
    // The sources are left at their defaults here, and the authored picture name then comes
    // through as it is.
    const StageSelectMasterData data = BuildSeriesData(Series("A", stages), CatalogueSources{});
    ASSERT_EQ(data.childData.size(), static_cast<std::size_t>(c.stages));
    // The size is decided per series, so every stage in it has to come out alike.
    for (const StageSelectDetailData& stage : data.childData) {
      EXPECT_EQ(stage.stageThumbnailSize, c.size);
      EXPECT_EQ(stage.stageThumbnailSprite, c.picture);
      EXPECT_FLOAT_EQ(StageCellWidth(stage.stageThumbnailSize), c.width);
      EXPECT_EQ(StageCellTextSizesFor(stage.stageThumbnailSize).stageNumber, c.numberSize);
      EXPECT_EQ(StageCellTextSizesFor(stage.stageThumbnailSize).stageTitle, c.titleSize);
    }
  }
}

TEST(StageCatalogueTest, NumbersAndTitlesAreInTheSettingsLanguage) {
  // The ids hold no digits, so the numbers expected below can only come from the position in the
  // series, counted from 1.
  const SeriesAndStageItem series = Series("A", {Stage("x"), Stage("y")});
  CatalogueSources sources;
  sources.english = false;
  StageSelectMasterData data = BuildSeriesData(series, sources);
  EXPECT_EQ(data.seriesTitle, "A シリーズ");
  EXPECT_EQ(data.childData[0].stageNumber, "ステージ1");
  EXPECT_EQ(data.childData[1].stageNumber, "ステージ2");
  EXPECT_EQ(data.childData[1].stageTitle, "y JP");
  // Titles and numbers are fixed when the data is built, so a change of language needs a new
  // build.
  sources.english = true;
  data = BuildSeriesData(series, sources);
  EXPECT_EQ(data.seriesTitle, "A series");
  EXPECT_EQ(data.childData[1].stageNumber, "STAGE2");
  EXPECT_EQ(data.childData[1].stageTitle, "y EN");
}

TEST(StageCatalogueTest, MissingScenesAndPicturesAreMarked) {
  CatalogueSources sources;
  // The check gets the joined id of series and stage, A_here, which is also the name of the scene.
  sources.sceneExists = [](const std::string& scene) { return scene == "A_here"; };
  // Two stages make medium cells, so the name checked is the one ending in _M.
  sources.pictureExists = [](const std::string& picture) { return picture == "shown_M"; };
  const StageSelectMasterData data =
      BuildSeriesData(Series("A", {Stage("here", false, "shown"), Stage("gone", false, "missing")}), sources);
  EXPECT_TRUE(data.childData[0].stageAvailable);
  EXPECT_EQ(data.childData[0].stageThumbnailSprite, "shown_M");
  // A stage without its scene stays in the list and is only marked; dropping it would shift the
  // numbers of the stages after it.
  EXPECT_FALSE(data.childData[1].stageAvailable);
  // A picture that cannot be found becomes an empty name, which the cell later shows as a plain
  // one.
  EXPECT_EQ(data.childData[1].stageThumbnailSprite, "");
}

TEST(StageCatalogueTest, SortKeepsTheAuthoredOrderForNewestAndSortsByIdForOldest) {
  // B appears twice, first without stages and then with one, so childData tells the two apart
  // after sorting.
  const std::vector<SeriesAndStageItem> items = {Series("B", {}), Series("C", {}), Series("A", {}),
                                                 Series("B", {Stage("second")})};
  // NEWEST does not sort at all: the order is the one in the authored list, whatever the ids are.
  EXPECT_THAT(SeriesIds(BuildCatalogue(items, {}, SeriesSortValue::NEWEST)), ElementsAre("B", "C", "A", "B"));
  std::vector<StageSelectMasterData> data = BuildCatalogue(items, {}, SeriesSortValue::OLDEST);
  EXPECT_THAT(SeriesIds(data), ElementsAre("A", "B", "B", "C"));
  // Equal ids keep their relative order both ways.
  EXPECT_TRUE(data[1].childData.empty());
  // Starts from the ascending list A, B, B, C. Simply reversing it would put the B with a stage
  // first; the check below, that data[1] has no stages, catches that.
  SortBySeriesIdDescending(data);
  EXPECT_THAT(SeriesIds(data), ElementsAre("C", "B", "B", "A"));
  EXPECT_TRUE(data[1].childData.empty());
}

// ---- the home scene ----------------------------------------------------------------

std::string ReadFile(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are in the file. A file that cannot be opened gives an
  // empty text.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The bundled home scene over a content folder of its own, where the stage
// scenes a test names exist, and a packaged data folder with the
// catalogue's pictures.
class HomeFixture {
 public:
  explicit HomeFixture(std::vector<SeriesAndStageItem> catalogue, std::string language = "English")
      : _catalogue(std::move(catalogue)) {
    // Has to exist before AddStageScene is called, because an output stream does not create
    // missing folders.
    std::filesystem::create_directories(_dir.Path() / "content" / "scenes");
    _engine = std::make_unique<platform::Engine>(
        platform::EngineSettings{_dir.Path() / "content", _dir.Path() / "saves", _dir.Path() / "packages"},
        std::make_unique<platform::FixedDeviceInfo>(std::move(language)));
    // Has to come before Open, since the scene text refers to the game's components by their type
    // names.
    RegisterGameComponents(_engine->Registry());
  }

  platform::Engine& Engine() { return *_engine; }
  platform::SaveStore& Saves() { return _engine->Saves(); }

  // A stage scene that can be loaded.
  void AddStageScene(const std::string& sceneName) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and is complete when the engine looks for it.
    std::ofstream(_dir.Path() / "content" / "scenes" / (sceneName + ".scene.json"))
        << R"({"format": "kestrova-scene", "version": 1, "objects": []})";
  }
  // The catalogue's picture package holding these pictures.
  void AddPictures(const std::vector<std::string>& names) {
    // 2 by 2 pixels with four channels make the 16 bytes, all set to 200; tests look only at which
    // picture is shown, not at its content.
    platform::Texture texture{"t", 2, 2, std::vector<std::uint8_t>(16, 200)};
    std::vector<platform::PackageFileEntry> entries;
    for (const std::string& name : names) entries.push_back({name + ".png", platform::EncodePng(texture)});
    std::filesystem::create_directories(_dir.Path() / "packages" / "Android");
    // On failure this leaves only the helper; the test that called it runs on.
    ASSERT_TRUE(platform::WriteAssetPackage(_dir.Path() / "packages" / "Android" / "ab_home", entries));
  }

  // Loads the home scene with this fixture's catalogue and plays its first
  // frame (the scene starts) and the next (the rows lay out their stages).
  void Open() {
    // Changes a copy in memory, so the bundled file stays untouched and everything except the
    // catalogue is as the game has it. Stage scenes, pictures and saves should be in place before
    // this call, because the cells are built from them when the scene starts.
    platform::Json scene = platform::Json::parse(ReadFile(std::filesystem::path(KESTROVA_TEST_DATA) / ".." / ".." /
                                                          "content" / "scenes" / "HomeScene.scene.json"));
    for (auto& object : scene["objects"]) {
      // Only the component on this object is changed. If either name no longer matched, the
      // bundled catalogue would stay in place and the tests would not find their own stages.
      if (object["name"] != "HomeSceneManager") continue;
      for (auto& component : object["components"]) {
        if (component["type"] == "HomeSceneManager") component["SeriesAndStageItemList"] = platform::ToJson(_catalogue);
      }
    }
    ASSERT_TRUE(_engine->LoadSceneFromText("HomeScene", scene.dump(), "HomeScene.scene.json"));
    Frames(2);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) _engine->Step(kFrame);
  }
  // Past the opening: touch is let in after half a second, as the half-second
  // reveal begins.
  void WaitForTouch() { Frames(40); }

  // Searches anew on each call and uses the result unchecked, so it may be called only while the
  // home scene is loaded, not after a stage has started.
  HomeSceneManager& Home() { return *_engine->FindObjectOfType<HomeSceneManager>(); }

  StageSelectDetailCellView* Cell(const std::string& stageId) { return Home().FindStageCell(stageId); }

  // A finger's press and release at the centre of the object.
  void Tap(const platform::GameObject& object) {
    const std::optional<glm::vec2> point = _engine->Input().TapPointFor(object);
    ASSERT_TRUE(point) << object.Path() << " has no rectangle";
    // Press and release are queued at the same point and handled by the single frame below, so the
    // effect of a tap can be checked as soon as Tap returns.
    _engine->Input().Push({platform::PointerEventType::Down, *point, 0});
    _engine->Input().Push({platform::PointerEventType::Up, *point, 0});
    Frames(1);
  }
  void TapPath(const std::string& path) {
    platform::GameObject* object = _engine->Find(path);
    ASSERT_NE(object, nullptr) << path;
    Tap(*object);
  }

  // Lists the ids in the order of the rows on the screen, unlike SeriesIds, which reads the built
  // data.
  std::vector<std::string> RowSeriesIds() {
    std::vector<std::string> ids;
    for (const StageSelectMasterCellView* row : Home().MasterCells()) ids.push_back(row->Data()->seriesId);
    return ids;
  }

 private:
  // Declared first so that it is destroyed last, after the engine that was given folders inside
  // it.
  TempDir _dir;
  std::vector<SeriesAndStageItem> _catalogue;
  std::unique_ptr<platform::Engine> _engine;
};

// Asks for the state in the hierarchy, so a mark under a hidden parent counts as not shown. An
// unset reference also counts as not shown.
bool Shown(const platform::ObjectRef& ref) { return ref.Get() && ref.Get()->ActiveInHierarchy(); }

TEST(HomeSceneTest, CellsShowTheMarksOfTheSavesTheSceneStartedWith) {
  // 02_Going is flagged new as well, so its cell shows on the real screen that the playing mark
  // wins over the new mark.
  HomeFixture home({Series("K", {Stage("01_Done"), Stage("02_Going", true), Stage("03_New", true), Stage("04_Plain")})});
  // Every stage gets a scene; without one, its cell would show the unavailable mark that is
  // expected to be hidden below.
  for (const char* id : {"K_01_Done", "K_02_Going", "K_03_New", "K_04_Plain"}) home.AddStageScene(id);
  // Uses the lower-case form of the stage id, while the progress file saved below keeps the
  // capitals in its name.
  SaveRecordList(home.Saves(), {Earned("k_01_done_clear"), Earned("k_01_done_badge003"), Earned("k_01_done_badge002")});
  // A progress file makes a stage "in progress".
  home.Saves().Save("rooms", std::vector<std::string>{}, "f_K_02_Going.es3");
  home.Open();

  struct Expected {
    const char* id;
    bool clear, playing, isNew, gold, silver, bronze;
  };
  const Expected expected[] = {
      {"K_01_Done", true, false, false, true, true, false},
      {"K_02_Going", false, true, false, false, false, false},
      {"K_03_New", false, false, true, false, false, false},
      {"K_04_Plain", false, false, false, false, false, false},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    StageSelectDetailCellView* cell = home.Cell(e.id);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(Shown(cell->_clearMark), e.clear);
    EXPECT_EQ(Shown(cell->_playingMark), e.playing);
    EXPECT_EQ(Shown(cell->_newMark), e.isNew);
    EXPECT_EQ(Shown(cell->_goldBadgeMark), e.gold);
    EXPECT_EQ(Shown(cell->_silverBadgeMark), e.silver);
    EXPECT_EQ(Shown(cell->_bronzeBadgeMark), e.bronze);
    EXPECT_FALSE(Shown(cell->_unavailableMark));
    // Four stages: small cells.
    EXPECT_FLOAT_EQ(cell->GetComponent<platform::RectTransform>()->Size().x, 208.0f);
    EXPECT_EQ(cell->_stageNumberText->fontSize, 16);
    EXPECT_EQ(cell->_stageTitleText->fontSize, 24);
  }
  // Fourth in the series, hence STAGE4; the digits in the id play no part.
  EXPECT_EQ(home.Cell("K_04_Plain")->_stageNumberText->text, "STAGE4");
  EXPECT_EQ(home.Cell("K_04_Plain")->_stageTitleText->text, "04_Plain EN");
}

TEST(HomeSceneTest, APictureInTheThumbnailPackageIsShownAndAMissingOneGivesAPlainCell) {
  // The part before the slash is the package and the rest is the picture. With two stages the
  // suffix is _M, so K_01 is looked up as K_01_M in ab_home.
  HomeFixture home({Series("K", {Stage("01", false, "ab_home/K_01"), Stage("02", false, "ab_home/K_02")})});
  home.AddStageScene("K_01");
  home.AddStageScene("K_02");
  // Only the first stage's medium picture is written, so the second cell has a name but nothing to
  // show.
  home.AddPictures({"K_01_M"});
  home.Open();
  StageSelectDetailCellView* pictured = home.Cell("K_01");
  StageSelectDetailCellView* plain = home.Cell("K_02");
  ASSERT_NE(pictured, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(pictured->_thumbnailImage->sprite, "ab_home/K_01_M");
  // The tint changes with the picture: a cell that has one uses its thumbnail colour, a cell
  // without one its plain colour.
  EXPECT_EQ(pictured->_thumbnailImage->color, pictured->_thumbnailColor);
  EXPECT_EQ(plain->_thumbnailImage->sprite, "");
  EXPECT_EQ(plain->_thumbnailImage->color, plain->_plainColor);
  // Two stages: medium cells.
  EXPECT_FLOAT_EQ(plain->GetComponent<platform::RectTransform>()->Size().x, 352.0f);
}

TEST(HomeSceneTest, TappingAStageCoversTheScreenThenLoadsItsScene) {
  HomeFixture home({Series("K", {Stage("01_Atelier")})});
  home.AddStageScene("K_01_Atelier");
  home.Open();
  StageSelectDetailCellView* cell = home.Cell("K_01_Atelier");
  ASSERT_NE(cell, nullptr);
  EXPECT_FLOAT_EQ(cell->GetComponent<platform::RectTransform>()->Size().x, 718.0f);

  // During the opening cover a tap does nothing.
  home.Tap(cell->GetGameObject());
  EXPECT_EQ(home.Home().RequestedScene(), "");
  EXPECT_FALSE(home.Home().IsAvailableTouch());

  home.WaitForTouch();
  ASSERT_TRUE(home.Home().IsAvailableTouch());
  home.Tap(cell->GetGameObject());
  // The tap only notes the scene and shuts touch again; the home scene is still the active one a
  // few lines below, until the cover has closed.
  EXPECT_EQ(home.Home().RequestedScene(), "K_01_Atelier");
  EXPECT_FALSE(home.Home().IsAvailableTouch());
  const platform::Image* fader = home.Engine().Find("FaderCanvas/Fader")->GetComponent<platform::Image>();
  // Compares red, green and blue alone, so the check holds at whatever opacity the fade has
  // reached.
  EXPECT_EQ(glm::vec3(fader->color), glm::vec3(0.0f));
  EXPECT_EQ(home.Engine().ActiveSceneName(), "HomeScene");
  // The stage scene replaces the home scene during these frames, so cell and fader must not be
  // used after them.
  home.Frames(20);
  EXPECT_EQ(home.Engine().ActiveSceneName(), "K_01_Atelier");
}

TEST(HomeSceneTest, AStageWithoutASceneShowsUnavailableAndATapLeavesTheHomeScreenLive) {
  HomeFixture home({Series("K", {Stage("01_Here"), Stage("02_Gone")})});
  home.AddStageScene("K_01_Here");
  home.Open();
  home.WaitForTouch();
  StageSelectDetailCellView* gone = home.Cell("K_02_Gone");
  ASSERT_NE(gone, nullptr);
  EXPECT_TRUE(Shown(gone->_unavailableMark));
  EXPECT_FALSE(Shown(home.Cell("K_01_Here")->_unavailableMark));

  home.Tap(gone->GetGameObject());
  // A stage that has a scene loads within 20 frames, so after 30 a wrongly started change would
  // have shown itself.
  home.Frames(30);
  EXPECT_EQ(home.Engine().ActiveSceneName(), "HomeScene");
  EXPECT_TRUE(home.Home().IsAvailableTouch());
  // The refused tap leaves no request behind, and touch stays open for the next one.
  EXPECT_EQ(home.Home().RequestedScene(), "");
  // The other stage still starts.
  home.Tap(home.Cell("K_01_Here")->GetGameObject());
  home.Frames(20);
  EXPECT_EQ(home.Engine().ActiveSceneName(), "K_01_Here");
}

TEST(HomeSceneTest, TheSortSwitchTogglesAndIsSavedAndTwoPressesEndInDescendingOrder) {
  HomeFixture home({Series("B", {Stage("1")}), Series("C", {Stage("1")}), Series("A", {Stage("1")})});
  home.Open();
  EXPECT_THAT(home.RowSeriesIds(), ElementsAre("B", "C", "A"));
  // Held across both presses: the switch is not part of the rows, which change their order.
  const HomeSwitchImage* sort = home.Home()._sortSwitchImage.Get();
  EXPECT_FALSE(sort->IsSelected());

  home.WaitForTouch();
  home.TapPath("Canvas/Board/Tabs/SortSwitch");
  EXPECT_THAT(home.RowSeriesIds(), ElementsAre("A", "B", "C"));
  EXPECT_TRUE(sort->IsSelected());
  // Read back from the saves, to show that the press stored the choice and did not only reorder
  // the rows.
  EXPECT_EQ(LoadConfig(home.Saves())->configSortOldestSeries, SeriesSortValue::OLDEST);

  home.TapPath("Canvas/Board/Tabs/SortSwitch");
  // The second press sorts descending and does not go back to the authored order B, C, A. The
  // saved value is NEWEST again, and a scene that starts with that value shows the authored order.
  EXPECT_THAT(home.RowSeriesIds(), ElementsAre("C", "B", "A"));
  EXPECT_FALSE(sort->IsSelected());
  EXPECT_EQ(LoadConfig(home.Saves())->configSortOldestSeries, SeriesSortValue::NEWEST);
  // Rows alternate their colours by position.
  const std::vector<StageSelectMasterCellView*> rows = home.Home().MasterCells();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->_backgroundImage->color, StageSelectMasterCellView::kColor1);
  EXPECT_EQ(rows[1]->_backgroundImage->color, StageSelectMasterCellView::kColor2);
  EXPECT_EQ(rows[2]->_backgroundImage->color, StageSelectMasterCellView::kColor1);
}

TEST(HomeSceneTest, AStoredOldestFirstSortStartsAscendingWithTheSwitchSelected) {
  HomeFixture home({Series("B", {Stage("1")}), Series("A", {Stage("1")})});
  // Both calls come before Open, so the scene already finds the stored sort when it starts.
  EnsureConfigRecord(home.Saves(), home.Engine().Device());
  UpdateConfig(home.Saves(), [](SaveConfig& config) { config.configSortOldestSeries = SeriesSortValue::OLDEST; });
  home.Open();
  EXPECT_THAT(home.RowSeriesIds(), ElementsAre("A", "B"));
  EXPECT_TRUE(home.Home()._sortSwitchImage->IsSelected());
}

TEST(HomeSceneTest, TheHeaderShowsTheCoinsAndTheBuildVersionInTheSettingsLanguage) {
  // The device language is the only source of Japanese here, since the test stores no language
  // setting.
  HomeFixture home({Series("K", {Stage("01")})}, "Japanese");
  UpdateSystem(home.Saves(), [](SaveSystem& system) { system.systemMyCoins = 120; });
  home.Open();
  EXPECT_EQ(home.Home()._coinText->text, "120");
  // Compared with the build's own constant, so a new version number does not break the test.
  EXPECT_EQ(home.Home()._versionText->text, "V" + std::string(platform::kAppVersion));
  // First start on a Japanese device: Japanese numbers and titles.
  EXPECT_EQ(home.Cell("K_01")->_stageNumberText->text, "ステージ1");
  EXPECT_EQ(home.Home().MasterCells().front()->_seriesTitleText->text, "K シリーズ");
}

TEST(HomeSceneTest, MissionAndBadgeButtonsOpenTheirScreensOnlyOnceTouchIsIn) {
  HomeFixture home({Series("K", {Stage("01")})});
  home.AddStageScene("K_01");
  home.Open();
  // The two screens exist in the scene from the start, and opening one enables its canvas. Finding
  // the object therefore says nothing about whether it is visible.
  const auto shown = [&](const char* canvas) {
    return home.Engine().Find(canvas)->GetComponent<platform::Canvas>()->IsEnabled();
  };
  // The opening: taps are ignored.
  home.TapPath("Canvas/Board/Header/MissionButton");
  home.TapPath("Canvas/Board/Header/BadgeCollectionButton");
  EXPECT_FALSE(shown("MissionCanvas"));
  EXPECT_FALSE(shown("BadgeCollectionCanvas"));
  home.WaitForTouch();
  home.TapPath("Canvas/Board/Header/MissionButton");
  EXPECT_TRUE(shown("MissionCanvas"));
  // Closed first, and checked, before the header button for the other screen is tapped.
  home.TapPath("MissionCanvas/Panel/CloseButton");
  EXPECT_FALSE(shown("MissionCanvas"));
  home.TapPath("Canvas/Board/Header/BadgeCollectionButton");
  EXPECT_TRUE(shown("BadgeCollectionCanvas"));
  EXPECT_EQ(home.Engine().ActiveSceneName(), "HomeScene");
  // A first start: the day's login bonus waits; no badge was earned.
  EXPECT_TRUE(home.Engine().Find("Canvas/Board/Header/MissionButton/UnreadIcon")->ActiveSelf());
  // ActiveSelf reads the icon's own switch, whatever the state of its parents.
  EXPECT_FALSE(home.Engine().Find("Canvas/Board/Header/BadgeCollectionButton/UnreadIcon")->ActiveSelf());
}

}  // namespace
}  // namespace kestrova::test
