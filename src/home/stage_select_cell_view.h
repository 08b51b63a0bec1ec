// The cells of the home catalogue: a series row (title, background, its
// stages side by side) and a stage cell (thumbnail, number, title, badge and
// progress marks; tapping it starts the stage).
#pragma once

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "home/stage_catalogue.h"
#include "platform/game_object.h"
#include "platform/list_view.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"

namespace kestrova {

class StageSelectDetailCellView : public platform::Component {
  KESTROVA_COMPONENT("StageSelectDetailCellView")
 public:
  platform::ComponentRef<platform::Button> _button;  // tapping the cell
  platform::ComponentRef<platform::Image> _thumbnailImage;
  platform::ComponentRef<platform::Text> _stageNumberText;
  platform::ComponentRef<platform::Text> _stageTitleText;
  platform::ObjectRef _goldBadgeMark;
  platform::ObjectRef _silverBadgeMark;
  platform::ObjectRef _bronzeBadgeMark;
  platform::ObjectRef _clearMark;
  platform::ObjectRef _playingMark;
  platform::ObjectRef _newMark;
  platform::ObjectRef _unavailableMark;  // shown when the stage's scene does not exist
  // The thumbnail's tint with a picture, and its flat colour without one.
  glm::vec4 _thumbnailColor{1.0f};
  glm::vec4 _plainColor{0.78f, 0.8f, 0.84f, 1.0f};

  template <class V>
  void Fields(V& v) {
    v("_button", _button);
    v("_thumbnailImage", _thumbnailImage);
    v("_stageNumberText", _stageNumberText);
    v("_stageTitleText", _stageTitleText);
    v("_goldBadgeMark", _goldBadgeMark);
    v("_silverBadgeMark", _silverBadgeMark);
    v("_bronzeBadgeMark", _bronzeBadgeMark);
    v("_clearMark", _clearMark);
    v("_playingMark", _playingMark);
    v("_newMark", _newMark);
    v("_unavailableMark", _unavailableMark);
    v("_thumbnailColor", _thumbnailColor);
    v("_plainColor", _plainColor);
  }

  // Shows one stage: texts at the sizes of its thumbnail size, the picture
  // (or a plain cell), the badge marks earned and one progress mark.
  void SetData(const StageSelectDetailData& data);
  // Starts the stage when the home screen takes touches and the stage exists.
  void ButtonClickForStageSelect();

  // The full stage id the cell starts; "" before SetData.
  const std::string& SceneToLoad() const { return _sceneName; }
  bool IsAvailable() const { return _available; }
  // The progress mark shown.
  StageProgressMark ShownMark() const { return _mark; }
  // What the cell shows, in the words of walkthrough checks and state
  // prints: "unavailable", else "cleared", "playing", "new" or "none"; and
  // the badge marks shown among "gold", "silver", "bronze".
  std::string MarkWord() const;
  std::vector<std::string> BadgeWords() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::string _sceneName;
  bool _available = true;
  StageProgressMark _mark = StageProgressMark::None;
  platform::ListenerId _clickListener = 0;
};

// A series row; it is the controller of its own horizontal list of stages.
class StageSelectMasterCellView : public platform::Component, public platform::ListViewDelegate {
  KESTROVA_COMPONENT("StageSelectMasterCellView")
 public:
  platform::ComponentRef<platform::Text> _seriesTitleText;
  platform::ComponentRef<platform::Image> _backgroundImage;
  // The row's horizontal list; its cells are copies of the template.
  platform::ComponentRef<platform::RecyclingListView> _detailListView;
  platform::ObjectRef _detailCellTemplate;

  template <class V>
  void Fields(V& v) {
    v("_seriesTitleText", _seriesTitleText);
    v("_backgroundImage", _backgroundImage);
    v("_detailListView", _detailListView);
    v("_detailCellTemplate", _detailCellTemplate);
  }

  // The stage list's questions: one cell per stage, as wide as its size.
  int GetNumberOfCells(platform::RecyclingListView& list) override;
  float GetCellViewSize(platform::RecyclingListView& list, int dataIndex) override;
  platform::GameObject* GetCellView(platform::RecyclingListView& list, int dataIndex, int cellIndex) override;

  // Fills the row with one series; its stages are laid out on the next frame.
  // `data` belongs to the home controller and outlives the row's use of it.
  void SetData(StageSelectMasterData* data);
  // Background colour by the row's position in the list: even positions
  // colour 1, odd ones colour 2; written only when it differs.
  void SetBackgroundColorForPosition(int cellIndex);

  // The row's sideways scroll position (0 to 1), kept in its data.
  void SetNormalizedScrollPosition(float position);
  const StageSelectMasterData* Data() const { return _data; }
  // The stage cells shown now, in list order.
  std::vector<StageSelectDetailCellView*> DetailCells() const;

  static constexpr glm::vec4 kColor1{219.0f / 255.0f, 226.0f / 255.0f, 236.0f / 255.0f, 1.0f};
  static constexpr glm::vec4 kColor2{232.0f / 255.0f, 238.0f / 255.0f, 249.0f / 255.0f, 1.0f};

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  StageSelectMasterData* _data = nullptr;
  bool _needsReload = false;
  platform::ListenerId _scrollListener = 0;
};

}  // namespace kestrova
