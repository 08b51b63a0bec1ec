#include "home/stage_select_cell_view.h"

#include "platform/fields.h"
#include <string>

#include "home/home_scene_manager.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace kestrova {

KESTROVA_COMPONENT_FIELDS(StageSelectMasterCellView)
KESTROVA_COMPONENT_FIELDS(StageSelectDetailCellView)
namespace {

void SetShown(const platform::ObjectRef& ref, bool shown) {
  if (platform::GameObject* object = ref.Get(); object && object->ActiveSelf() != shown) object->SetActive(shown);
}

// The squared difference over the four channels.
float ColorDistance(const glm::vec4& a, const glm::vec4& b) {
  const glm::vec4 d = a - b;
  return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a;
}

}  // namespace

// ---- stage cell ---------------------------------------------------------------

void StageSelectDetailCellView::Awake() {
  if (platform::Button* button = _button.Get()) {
    _clickListener = button->onClick.AddListener([this] { ButtonClickForStageSelect(); });
  }
}

void StageSelectDetailCellView::OnDestroy() {
  if (platform::Button* button = _button.Get(); button && _clickListener != 0) {
    button->onClick.RemoveListener(_clickListener);
  }
  _clickListener = 0;
}

void StageSelectDetailCellView::SetData(const StageSelectDetailData& data) {
  _sceneName = data.stageId;
  _available = data.stageAvailable;

  const StageCellTextSizes sizes = StageCellTextSizesFor(data.stageThumbnailSize);
  if (platform::Text* number = _stageNumberText.Get()) {
    number->fontSize = sizes.stageNumber;
    number->text = data.stageNumber;
  }
  if (platform::Text* title = _stageTitleText.Get()) {
    title->fontSize = sizes.stageTitle;
    title->text = data.stageTitle;
  }
  if (platform::Image* thumbnail = _thumbnailImage.Get()) {
    thumbnail->sprite = data.stageThumbnailSprite;
    thumbnail->color = data.stageThumbnailSprite.empty() ? _plainColor : _thumbnailColor;
  }

  SetShown(_goldBadgeMark, data.stageGoldBadgeEarned);
  SetShown(_silverBadgeMark, data.stageSilverBadgeEarned);
  SetShown(_bronzeBadgeMark, data.stageBronzeBadgeEarned);

  _mark = ProgressMarkOf(data);
  SetShown(_clearMark, _mark == StageProgressMark::Clear);
  SetShown(_playingMark, _mark == StageProgressMark::Playing);
  SetShown(_newMark, _mark == StageProgressMark::New);
  SetShown(_unavailableMark, !_available);
}

void StageSelectDetailCellView::ButtonClickForStageSelect() {
  HomeSceneManager* home = HomeSceneManager::Instance(GetEngine());
  if (!home || !home->IsAvailableTouch()) return;
  if (!_available) {
    // Its scene is missing: the stage cannot start, the home screen stays.
    KLOG_WARN("home", "stage \"{}\" has no scene; it stays unavailable", _sceneName);
    return;
  }
  home->StartStage(_sceneName);
}

std::string StageSelectDetailCellView::MarkWord() const {
  if (!_available) return "unavailable";
  switch (_mark) {
    case StageProgressMark::Clear:
      return "cleared";
    case StageProgressMark::Playing:
      return "playing";
    case StageProgressMark::New:
      return "new";
    case StageProgressMark::None:
      break;
  }
  return "none";
}

std::vector<std::string> StageSelectDetailCellView::BadgeWords() const {
  std::vector<std::string> words;
  const auto shown = [](const platform::ObjectRef& ref) { return ref.Get() && ref.Get()->ActiveSelf(); };
  if (shown(_goldBadgeMark)) words.emplace_back("gold");
  if (shown(_silverBadgeMark)) words.emplace_back("silver");
  if (shown(_bronzeBadgeMark)) words.emplace_back("bronze");
  return words;
}

// ---- series row ---------------------------------------------------------------

void StageSelectMasterCellView::Awake() {
  if (platform::RecyclingListView* list = _detailListView.Get()) {
    list->direction = platform::ScrollDirection::Horizontal;
    _scrollListener = list->onScrolled.AddListener([this](float) {
      if (platform::RecyclingListView* scrolled = _detailListView.Get()) {
        SetNormalizedScrollPosition(scrolled->NormalizedScrollPosition());
      }
    });
  }
}

void StageSelectMasterCellView::OnDestroy() {
  if (platform::RecyclingListView* list = _detailListView.Get()) {
    if (_scrollListener != 0) list->onScrolled.RemoveListener(_scrollListener);
    if (list->Delegate() == this) list->SetDelegate(nullptr);
  }
  _scrollListener = 0;
}

void StageSelectMasterCellView::SetData(StageSelectMasterData* data) {
  if (platform::RecyclingListView* list = _detailListView.Get()) list->SetDelegate(this);
  if (platform::Text* title = _seriesTitleText.Get()) title->text = data ? data->seriesTitle : std::string();
  _data = data;
  _needsReload = true;
}

void StageSelectMasterCellView::SetBackgroundColorForPosition(int cellIndex) {
  platform::Image* background = _backgroundImage.Get();
  if (!background) return;
  const glm::vec4& color = cellIndex % 2 == 0 ? kColor1 : kColor2;
  if (ColorDistance(background->color, color) >= 1e-10f) background->color = color;
}

void StageSelectMasterCellView::SetNormalizedScrollPosition(float position) {
  if (_data) _data->normalizedScrollPosition = position;
}

void StageSelectMasterCellView::Update() {
  if (!_needsReload) return;
  _needsReload = false;
  if (platform::RecyclingListView* list = _detailListView.Get()) {
    // Reloading reports the restored place; it is the data's already.
    const float position = _data ? _data->normalizedScrollPosition : 0.0f;
    list->ReloadData(position);
  }
}

int StageSelectMasterCellView::GetNumberOfCells(platform::RecyclingListView&) {
  return _data ? static_cast<int>(_data->childData.size()) : 0;
}

float StageSelectMasterCellView::GetCellViewSize(platform::RecyclingListView&, int dataIndex) {
  if (!_data || dataIndex < 0 || static_cast<std::size_t>(dataIndex) >= _data->childData.size()) return 0.0f;
  return StageCellWidth(_data->childData[static_cast<std::size_t>(dataIndex)].stageThumbnailSize);
}

platform::GameObject* StageSelectMasterCellView::GetCellView(platform::RecyclingListView& list, int dataIndex, int) {
  platform::GameObject* cellTemplate = _detailCellTemplate.Get();
  if (!_data || !cellTemplate || dataIndex < 0 || static_cast<std::size_t>(dataIndex) >= _data->childData.size()) {
    return nullptr;
  }
  platform::GameObject* cell = list.GetCellViewFromPool(*cellTemplate);
  if (!cell) return nullptr;
  cell->SetName("Detail Cell " + std::to_string(dataIndex));
  if (auto* view = cell->GetComponent<StageSelectDetailCellView>()) {
    view->SetData(_data->childData[static_cast<std::size_t>(dataIndex)]);
  }
  return cell;
}

std::vector<StageSelectDetailCellView*> StageSelectMasterCellView::DetailCells() const {
  std::vector<StageSelectDetailCellView*> cells;
  const platform::RecyclingListView* list = _detailListView.Get();
  if (!list) return cells;
  for (const int index : list->VisibleDataIndices()) {
    platform::GameObject* object = list->GetCellViewAtDataIndex(index);
    if (auto* cell = object ? object->GetComponent<StageSelectDetailCellView>() : nullptr) cells.push_back(cell);
  }
  return cells;
}

}  // namespace kestrova
