// The mission screen, in the home scene and in every stage: the authored
// missions in a recycling list, each cell with its state (incomplete,
// receive, received), the receive-all and close buttons, and the rules other
// screens call: the re-check after a record was earned, the daily login
// bonus's reset and unlock, and whether a reward waits (the unread marks).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/list_view.h"
#include "platform/scene_refs.h"
#include "platform/signal.h"
#include "platform/ui.h"
#include "progress/missions.h"
#include "progress/save_records.h"
#include "stage/stage_hooks.h"
#include "ui/dialog_ok_controller.h"
#include "ui/menu_controller.h"

namespace kestrova {

// One row of the mission screen. Its receive button hands the cell and its
// data index to the controller.
class MissionCellView : public platform::Component {
  KESTROVA_COMPONENT("MissionCellView")
 public:
  using MissionCellReceiveButtonDelegate = std::function<void(MissionCellView* cellView, int dataIndex)>;

  platform::ComponentRef<platform::Text> MissionTitleText;
  platform::ObjectRef MissionIcons;  // the group of kind icons
  platform::ObjectRef MissionDailyIcon;
  platform::ObjectRef MissionLimitedIcon;
  platform::ObjectRef MissionClearIcon;
  platform::ObjectRef MissionGoldBadgeIcon;
  platform::ObjectRef MissionSilverBadgeIcon;
  platform::ObjectRef MissionBronzeBadgeIcon;
  platform::ObjectRef ShareButtons;  // the group of the review and share buttons
  platform::ObjectRef ReviewButton;
  platform::ObjectRef ShareButton;
  platform::ObjectRef IncompleteButton;
  platform::ObjectRef ReceiveButton;  // with a Button
  platform::ObjectRef ReceivedButton;

  MissionCellReceiveButtonDelegate receiveButtonPressed;

  template <class V>
  void Fields(V& v) {
    v("MissionTitleText", MissionTitleText);
    v("MissionIcons", MissionIcons);
    v("MissionDailyIcon", MissionDailyIcon);
    v("MissionLimitedIcon", MissionLimitedIcon);
    v("MissionClearIcon", MissionClearIcon);
    v("MissionGoldBadgeIcon", MissionGoldBadgeIcon);
    v("MissionSilverBadgeIcon", MissionSilverBadgeIcon);
    v("MissionBronzeBadgeIcon", MissionBronzeBadgeIcon);
    v("ShareButtons", ShareButtons);
    v("ReviewButton", ReviewButton);
    v("ShareButton", ShareButton);
    v("IncompleteButton", IncompleteButton);
    v("ReceiveButton", ReceiveButton);
    v("ReceivedButton", ReceivedButton);
  }

  // Kind parts (icons or the review / share buttons), title, and the one
  // status button of the mission's state.
  void SetData(int dataIndex, const MissionData& data);
  int DataIndex() const { return _dataIndex; }
  const std::string& MissionId() const { return _missionId; }
  MissionStatus ShownStatus() const { return _status; }

  void ButtonClickForReceive();
  void ButtonClickForIncomplete();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  int _dataIndex = -1;
  std::string _missionId;
  MissionStatus _status = MissionStatus::LOCKED;
  platform::Weak<platform::Button> _receive;
  platform::Weak<platform::Button> _incomplete;
  platform::ListenerId _receiveListener = 0;
  platform::ListenerId _incompleteListener = 0;
};

class MissionController : public platform::Component,
                          public platform::ListViewDelegate,
                          public MissionHook,
                          public MissionMenuHook {
  KESTROVA_COMPONENT("MissionController")
 public:
  std::vector<MissionItem> MissionItemList;  // authored, in display order
  platform::ComponentRef<platform::Canvas> _missionCanvas;  // the screen: shown exactly when enabled
  platform::ComponentRef<DialogOkController> _dialogOkController;
  platform::ComponentRef<platform::Button> _receiveAllButton;
  platform::ComponentRef<platform::Button> _closeButton;
  platform::ComponentRef<platform::RecyclingListView> _listView;
  platform::ObjectRef _cellTemplate;  // a row with a MissionCellView
  float cellSize = 120.0f;

  template <class V>
  void Fields(V& v) {
    v("MissionItemList", MissionItemList);
    v("_missionCanvas", _missionCanvas);
    v("_dialogOkController", _dialogOkController);
    v("_receiveAllButton", _receiveAllButton);
    v("_closeButton", _closeButton);
    v("_listView", _listView);
    v("_cellTemplate", _cellTemplate);
    v("cellSize", cellSize);
  }

  // ---- rules ----
  void UnlockMission(const std::string& missionId, bool needSave);
  void ResetMission(const std::string& missionId) override;
  bool IsMissionUnlock(const std::string& missionId);
  bool IsMissionRewardReceived(const std::string& missionId);
  void CheckAllMissionsAndUnlock() override;
  void UnlockMissionStatusForDailyLoginAndReviewAndShare(bool needRefreshAllStatus) override;
  bool CheckReceiveItemExistInMissionItems() const override;
  // Statuses again from the saves, the list from the top; true when some
  // mission can be collected.
  bool RefreshAllMissionsStatus();

  // ---- the screen ----
  void ShowMission() override;
  bool IsMissionShown() const;
  void ButtonClickForReceiveAll();
  void ButtonClickForClose();
  // The receive button of a cell.
  void CellViewReceiveButtonPressed(MissionCellView* cellView, int dataIndex);

  const std::vector<MissionData>& Data() const { return _data; }
  const std::vector<SaveMission>& SaveMissionList() const { return _saveMissionList; }
  // The shown cell of a mission id; null when it is not in view.
  MissionCellView* FindCell(const std::string& missionId) const;

  // ---- the list's questions ----
  int GetNumberOfCells(platform::RecyclingListView& list) override;
  float GetCellViewSize(platform::RecyclingListView& list, int dataIndex) override;
  platform::GameObject* GetCellView(platform::RecyclingListView& list, int dataIndex, int cellIndex) override;

 protected:
  void Start() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool hasFocus) override;

 private:
  void LoadLists() const;
  void EnsureLoaded() const;
  void SetReceiveAllUsable(bool usable);
  void ShowRewardDialog(int coins);
  const MissionItem* FindItem(const std::string& missionId) const;

  mutable std::vector<SaveRecord> _saveRecordList;
  mutable std::vector<SaveMission> _saveMissionList;
  mutable bool _loadSaveList = false;
  std::vector<MissionData> _data;
  platform::ListenerId _receiveAllListener = 0;
  platform::ListenerId _closeListener = 0;
};

}  // namespace kestrova
