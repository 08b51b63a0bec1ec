#include "home/stage_catalogue.h"

#include <algorithm>

#include "constants/app_property.h"
#include "progress/global_records.h"

namespace kestrova {

std::string FullStageId(std::string_view seriesId, std::string_view stageId) {
  std::string id(seriesId);
  id += '_';
  id += stageId;
  return id;
}

std::string StageNumberText(int position, bool english) {
  std::string text(english ? AppProperty::CT::CT_STAGE_NUMBER_TEXT_PREFIX_EN
                           : AppProperty::CT::CT_STAGE_NUMBER_TEXT_PREFIX_JP);
  text += std::to_string(position);
  return text;
}

ThumbnailSize ThumbnailSizeForStageCount(std::size_t stageCount) {
  if (stageCount == 1) return ThumbnailSize::THUMBNAIL_SIZE_L;
  if (stageCount == 2) return ThumbnailSize::THUMBNAIL_SIZE_M;
  return ThumbnailSize::THUMBNAIL_SIZE_S;
}

const std::string& ThumbnailOfSize(const StageItem& item, ThumbnailSize size) {
  switch (size) {
    case ThumbnailSize::THUMBNAIL_SIZE_L:
      return item.stageThumbnailL;
    case ThumbnailSize::THUMBNAIL_SIZE_M:
      return item.stageThumbnailM;
    case ThumbnailSize::THUMBNAIL_SIZE_S:
      break;
  }
  return item.stageThumbnailS;
}

float StageCellWidth(ThumbnailSize size) {
  switch (size) {
    case ThumbnailSize::THUMBNAIL_SIZE_L:
      return AppProperty::Define::MIN_WIDTH_FOR_THUMBNAIL_L;
    case ThumbnailSize::THUMBNAIL_SIZE_M:
      return AppProperty::Define::MIN_WIDTH_FOR_THUMBNAIL_M;
    case ThumbnailSize::THUMBNAIL_SIZE_S:
      break;
  }
  return AppProperty::Define::MIN_WIDTH_FOR_THUMBNAIL_S;
}

StageCellTextSizes StageCellTextSizesFor(ThumbnailSize size) {
  switch (size) {
    case ThumbnailSize::THUMBNAIL_SIZE_L:
      return {24, 36};
    case ThumbnailSize::THUMBNAIL_SIZE_M:
      return {20, 30};
    case ThumbnailSize::THUMBNAIL_SIZE_S:
      break;
  }
  return {16, 24};
}

StageProgressMark ProgressMarkOf(const StageSelectDetailData& data) {
  if (data.stageClear) return StageProgressMark::Clear;
  if (data.stagePlaying) return StageProgressMark::Playing;
  if (data.stageNew) return StageProgressMark::New;
  return StageProgressMark::None;
}

StageSelectMasterData BuildSeriesData(const SeriesAndStageItem& series, const CatalogueSources& sources) {
  StageSelectMasterData master;
  master.seriesId = series.seriesId;
  master.seriesTitle = sources.english ? series.seriesTitleEN : series.seriesTitleJP;
  master.normalizedScrollPosition = 0.0f;
  const ThumbnailSize size = ThumbnailSizeForStageCount(series.stageItemList.size());
  int position = 0;
  for (const StageItem& item : series.stageItemList) {
    StageSelectDetailData detail;
    detail.stageId = FullStageId(series.seriesId, item.stageId);
    detail.stageNumber = StageNumberText(++position, sources.english);
    detail.stageTitle = sources.english ? item.stageTitleEN : item.stageTitleJP;
    detail.stageNew = item.stageNew;
    detail.stagePlaying = sources.isSaveDataExist && sources.isSaveDataExist(detail.stageId);
    detail.stageClear = IsRecordEarned(sources.records, StageClearRecordId(detail.stageId));
    detail.stageGoldBadgeEarned =
        IsRecordEarned(sources.records, BadgeRecordId(detail.stageId, AppProperty::DEFINE_RECORDS::STR_GOLD_BADGE_ID));
    detail.stageSilverBadgeEarned = IsRecordEarned(
        sources.records, BadgeRecordId(detail.stageId, AppProperty::DEFINE_RECORDS::STR_SILVER_BADGE_ID));
    detail.stageBronzeBadgeEarned = IsRecordEarned(
        sources.records, BadgeRecordId(detail.stageId, AppProperty::DEFINE_RECORDS::STR_BRONZE_BADGE_ID));
    detail.stageThumbnailSize = size;
    const std::string& picture = ThumbnailOfSize(item, size);
    if (!picture.empty() && (!sources.pictureExists || sources.pictureExists(picture))) {
      detail.stageThumbnailSprite = picture;
    }
    detail.stageAvailable = !sources.sceneExists || sources.sceneExists(detail.stageId);
    master.childData.push_back(std::move(detail));
  }
  return master;
}

std::vector<StageSelectMasterData> BuildCatalogue(const std::vector<SeriesAndStageItem>& items,
                                                  const CatalogueSources& sources, SeriesSortValue sort) {
  std::vector<StageSelectMasterData> data;
  data.reserve(items.size());
  for (const SeriesAndStageItem& series : items) data.push_back(BuildSeriesData(series, sources));
  if (sort == SeriesSortValue::OLDEST) SortBySeriesIdAscending(data);
  return data;
}

void SortBySeriesIdAscending(std::vector<StageSelectMasterData>& data) {
  std::stable_sort(data.begin(), data.end(),
                   [](const StageSelectMasterData& a, const StageSelectMasterData& b) { return a.seriesId < b.seriesId; });
}

void SortBySeriesIdDescending(std::vector<StageSelectMasterData>& data) {
  std::stable_sort(data.begin(), data.end(),
                   [](const StageSelectMasterData& a, const StageSelectMasterData& b) { return a.seriesId > b.seriesId; });
}

}  // namespace kestrova
