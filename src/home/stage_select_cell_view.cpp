#include "home/stage_select_cell_view.h"

#include <string>

#include "home/home_scene_manager.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace kestrova {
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

void StageSelectMasterCellView::SetData(StageSelectMasterData* data) {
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
  ReloadDetails();
}

std::vector<StageSelectDetailCellView*> StageSelectMasterCellView::DetailCells() const {
  std::vector<StageSelectDetailCellView*> cells;
  platform::RectTransform* content = _detailContent.Get();
  if (!content) return cells;
  for (const auto& child : content->GetGameObject().Children()) {
    if (child->IsDestroying() || !child->ActiveSelf()) continue;
    if (auto* cell = child->GetComponent<StageSelectDetailCellView>()) cells.push_back(cell);
  }
  return cells;
}

void StageSelectMasterCellView::ReloadDetails() {
  platform::RectTransform* content = _detailContent.Get();
  platform::GameObject* cellTemplate = _detailCellTemplate.Get();
  if (!content || !cellTemplate) return;
  platform::GameObject& contentObject = content->GetGameObject();
  for (const auto& child : contentObject.Children()) {
    if (child.get() != cellTemplate && !child->IsDestroying()) child->Destroy();
  }
  if (!_data) return;
  // A plain row: every stage's cell side by side from the left edge.
  float x = 0.0f;
  for (std::size_t i = 0; i < _data->childData.size(); ++i) {
    const StageSelectDetailData& detail = _data->childData[i];
    platform::GameObject* cell = GetEngine().Instantiate(*cellTemplate, &contentObject);
    if (!cell) continue;
    cell->SetName("Detail Cell " + std::to_string(i));
    cell->SetActive(true);
    const float width = StageCellWidth(detail.stageThumbnailSize);
    if (auto* rect = cell->GetComponent<platform::RectTransform>()) {
      rect->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
      rect->SetPivot({0.0f, 0.5f});
      rect->SetSizeDelta({width, 0.0f});
      rect->SetAnchoredPosition({x, 0.0f});
    }
    x += width;
    if (auto* view = cell->GetComponent<StageSelectDetailCellView>()) view->SetData(detail);
  }
  platform::log::Trace("StageSelectMasterCellView", "ReloadDetails");
}

}  // namespace kestrova
