// The home screen's stage catalogue: what the home scene authors (series and
// their stages, titles, thumbnails, new flags) and the view model built from
// it on every scene start, with the player's progress marks read from the
// records and the stages' progress files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fields.h"
#include "progress/save_records.h"

namespace kestrova {

// The cell size a stage is shown in, by the number of stages in its series.
enum class ThumbnailSize : std::int32_t {
  THUMBNAIL_SIZE_S = 1,
  THUMBNAIL_SIZE_M = 2,
  THUMBNAIL_SIZE_L = 3,
};

// ---- authored in the home scene ---------------------------------------------

struct StageItem {
  std::string stageId;  // within the series
  std::string stageTitleJP;
  std::string stageTitleEN;
  // Picture names for the three cell sizes ("" = none).
  std::string stageThumbnailS;
  std::string stageThumbnailM;
  std::string stageThumbnailL;
  bool stageNew = false;

  template <class V>
  void Fields(V& v) {
    v("stageId", stageId);
    v("stageTitleJP", stageTitleJP);
    v("stageTitleEN", stageTitleEN);
    v("stageThumbnailS", stageThumbnailS);
    v("stageThumbnailM", stageThumbnailM);
    v("stageThumbnailL", stageThumbnailL);
    v("stageNew", stageNew);
  }
};

struct SeriesAndStageItem {
  std::string seriesId;  // also the sort key
  std::string seriesTitleJP;
  std::string seriesTitleEN;
  std::vector<StageItem> stageItemList;  // in play order

  template <class V>
  void Fields(V& v) {
    v("seriesId", seriesId);
    v("seriesTitleJP", seriesTitleJP);
    v("seriesTitleEN", seriesTitleEN);
    v("stageItemList", stageItemList);
  }
};

// ---- view model -------------------------------------------------------------

struct StageSelectDetailData {
  std::string stageId;  // the full stage id: series id + "_" + stage id
  std::string stageNumber;  // "STAGE1" / "ステージ1"
  std::string stageTitle;   // in the current language
  bool stageNew = false;
  bool stagePlaying = false;  // the stage's progress file exists
  bool stageClear = false;
  bool stageGoldBadgeEarned = false;
  bool stageSilverBadgeEarned = false;
  bool stageBronzeBadgeEarned = false;
  ThumbnailSize stageThumbnailSize = ThumbnailSize::THUMBNAIL_SIZE_S;
  std::string stageThumbnailSprite;  // "" when the picture is missing: a plain cell
  // Whether the stage's scene exists; a stage without one cannot be started.
  bool stageAvailable = true;
};

struct StageSelectMasterData {
  float normalizedScrollPosition = 0.0f;  // the row's sideways position, 0 to 1
  std::string seriesId;
  std::string seriesTitle;  // in the current language
  std::vector<StageSelectDetailData> childData;
};

// What building the catalogue asks of the world around it.
struct CatalogueSources {
  std::vector<SaveRecord> records;  // the earned-records list
  bool english = true;              // the settings' language (EN when unreadable)
  // Whether the stage's progress file exists, by full stage id.
  std::function<bool(const std::string&)> isSaveDataExist;
  // Whether a scene of that name exists.
  std::function<bool(const std::string&)> sceneExists;
  // Whether a picture of that name can be shown.
  std::function<bool(const std::string&)> pictureExists;
};

// seriesId + "_" + stageId.
std::string FullStageId(std::string_view seriesId, std::string_view stageId);
// The prefix of the language directly followed by `position` (from 1).
std::string StageNumberText(int position, bool english);
// 1 stage: L, 2: M, 3 or more: S.
ThumbnailSize ThumbnailSizeForStageCount(std::size_t stageCount);
// The authored picture of that size.
const std::string& ThumbnailOfSize(const StageItem& item, ThumbnailSize size);
// The width of a stage cell of that size (718, 352, 208).
float StageCellWidth(ThumbnailSize size);

// Font sizes (and maximum auto-sizes) of a stage cell's texts.
struct StageCellTextSizes {
  int stageNumber = 0;
  int stageTitle = 0;
};
StageCellTextSizes StageCellTextSizesFor(ThumbnailSize size);

// One of the three progress marks, or none: cleared wins over in progress,
// which wins over new.
enum class StageProgressMark { None, New, Playing, Clear };
StageProgressMark ProgressMarkOf(const StageSelectDetailData& data);

// One series' view model, stages in authored order.
StageSelectMasterData BuildSeriesData(const SeriesAndStageItem& series, const CatalogueSources& sources);
// Every series in authored order, then ascending by id when `sort` is OLDEST.
std::vector<StageSelectMasterData> BuildCatalogue(const std::vector<SeriesAndStageItem>& items,
                                                  const CatalogueSources& sources, SeriesSortValue sort);

// Stable sorts by series id as text.
void SortBySeriesIdAscending(std::vector<StageSelectMasterData>& data);
void SortBySeriesIdDescending(std::vector<StageSelectMasterData>& data);

}  // namespace kestrova

KESTROVA_ENUM_NAMES(kestrova::ThumbnailSize, {"THUMBNAIL_SIZE_S", kestrova::ThumbnailSize::THUMBNAIL_SIZE_S},
                    {"THUMBNAIL_SIZE_M", kestrova::ThumbnailSize::THUMBNAIL_SIZE_M},
                    {"THUMBNAIL_SIZE_L", kestrova::ThumbnailSize::THUMBNAIL_SIZE_L})
