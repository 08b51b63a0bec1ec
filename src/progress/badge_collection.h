// The badge collection: a full-screen list with one row per stage showing
// which of its three badges (gold, silver, bronze) the player has earned,
// and marking those earned since the collection was last closed in the home
// scene. The same screen is in the home scene and in every stage; only
// closing it at home clears the marks. BadgeStateManager draws a badge
// object of a stage as a ghost once that badge was collected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fields_fwd.h"
#include "platform/game_object.h"
#include "platform/list_view.h"
#include "platform/scene3d.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"
#include "progress/save_records.h"

namespace kestrova {

enum class BadgeType : std::int32_t {
  BADGE_BRONZE = 1,
  BADGE_SILVER = 2,
  BADGE_GOLD = 3,
};

}  // namespace kestrova

KESTROVA_ENUM_NAMES(kestrova::BadgeType, {"BADGE_BRONZE", kestrova::BadgeType::BADGE_BRONZE},
                    {"BADGE_SILVER", kestrova::BadgeType::BADGE_SILVER},
                    {"BADGE_GOLD", kestrova::BadgeType::BADGE_GOLD})

namespace kestrova {

struct BadgeItem {
  std::string badgeId;  // "badge003" gold, "badge002" silver, "badge001" bronze
  std::string badgeTitleJP;
  std::string badgeTitleEN;
  BadgeType badgeType = BadgeType::BADGE_BRONZE;
  std::string badgeSprite;  // the badge picture

  template <class V>
  void Fields(V& v) {
    v("badgeId", badgeId);
    v("badgeTitleJP", badgeTitleJP);
    v("badgeTitleEN", badgeTitleEN);
    v("badgeType", badgeType);
    v("badgeSprite", badgeSprite);
  }
};

// One authored row: a stage and its three badges.
struct BadgeGroupItem {
  std::string badgeGroupId;  // the stage id in lower case, as record ids start
  std::string badgeGroupTitleJP;
  std::string badgeGroupTitleEN;
  BadgeItem badgeGoldItem;
  BadgeItem badgeSilverItem;
  BadgeItem badgeBronzeItem;

  template <class V>
  void Fields(V& v) {
    v("badgeGroupId", badgeGroupId);
    v("badgeGroupTitleJP", badgeGroupTitleJP);
    v("badgeGroupTitleEN", badgeGroupTitleEN);
    v("badgeGoldItem", badgeGoldItem);
    v("badgeSilverItem", badgeSilverItem);
    v("badgeBronzeItem", badgeBronzeItem);
  }
};

// What a row shows.
struct BadgeGroupData {
  std::string badgeGroupId;
  std::string badgeGroupTitle;
  std::string badgeGoldId;
  std::string badgeGoldSprite;
  bool badgeGoldUnlock = false;
  bool badgeGoldUnlockNew = false;
  std::string badgeSilverId;
  std::string badgeSilverSprite;
  bool badgeSilverUnlock = false;
  bool badgeSilverUnlockNew = false;
  std::string badgeBronzeId;
  std::string badgeBronzeSprite;
  bool badgeBronzeUnlock = false;
  bool badgeBronzeUnlockNew = false;
};

// The rows' view model from the records, in the given language.
std::vector<BadgeGroupData> BuildBadgeGroupData(const std::vector<BadgeGroupItem>& items,
                                                const std::vector<SaveRecord>& records, bool english);

class BadgeCollectionCellView : public platform::Component {
  KESTROVA_COMPONENT("BadgeCollectionCellView")
 public:
  platform::ComponentRef<platform::Text> BadgeGroupTitleText;
  platform::ObjectRef GoldBadgeObject;
  platform::ObjectRef SilverBadgeObject;
  platform::ObjectRef BronzeBadgeObject;
  platform::ComponentRef<platform::Image> GoldBadgeImage;
  platform::ComponentRef<platform::Image> SilverBadgeImage;
  platform::ComponentRef<platform::Image> BronzeBadgeImage;
  platform::ObjectRef GoldBadgeNewIcon;
  platform::ObjectRef SilverBadgeNewIcon;
  platform::ObjectRef BronzeBadgeNewIcon;

  template <class V>
  void Fields(V& v) {
    v("BadgeGroupTitleText", BadgeGroupTitleText);
    v("GoldBadgeObject", GoldBadgeObject);
    v("SilverBadgeObject", SilverBadgeObject);
    v("BronzeBadgeObject", BronzeBadgeObject);
    v("GoldBadgeImage", GoldBadgeImage);
    v("SilverBadgeImage", SilverBadgeImage);
    v("BronzeBadgeImage", BronzeBadgeImage);
    v("GoldBadgeNewIcon", GoldBadgeNewIcon);
    v("SilverBadgeNewIcon", SilverBadgeNewIcon);
    v("BronzeBadgeNewIcon", BronzeBadgeNewIcon);
  }

  // Title, and each earned badge shown with the row's picture and its new
  // mark; unearned badges are not shown.
  void SetData(const BadgeGroupData& data);
  const BadgeGroupData& Data() const { return _data; }
  // The row's receive button: only its sound.
  void ButtonClickForReceive();

 private:
  BadgeGroupData _data;
};

class BadgeCollectionController : public platform::Component, public platform::ListViewDelegate {
  KESTROVA_COMPONENT("BadgeCollectionController")
 public:
  std::vector<BadgeGroupItem> BadgeGroupItemList;  // authored, in display order
  platform::ComponentRef<platform::Canvas> _badgeCollectionCanvas;  // shown exactly when enabled
  platform::ComponentRef<platform::Button> _closeButton;
  platform::ComponentRef<platform::RecyclingListView> _listView;
  platform::ObjectRef _cellTemplate;  // a row with a BadgeCollectionCellView
  float cellSize = 160.0f;

  template <class V>
  void Fields(V& v) {
    v("BadgeGroupItemList", BadgeGroupItemList);
    v("_badgeCollectionCanvas", _badgeCollectionCanvas);
    v("_closeButton", _closeButton);
    v("_listView", _listView);
    v("_cellTemplate", _cellTemplate);
    v("cellSize", cellSize);
  }

  bool IsRecordUnlock(const std::string& recordId) const;
  bool IsRecordUnlockNewForBadgeCollection(const std::string& recordId);
  // Some authored badge is still new for the collection (the home unread icon).
  bool CheckNewItemExistInBadgeCollectionItems();
  // Clears every record's new-for-the-collection flag; saves when any changed.
  void CheckedUnlockAllNewForBadgeCollection();

  void ShowBadgeCollection();
  bool IsBadgeCollectionShown() const;
  void ButtonClickForClose();

  const std::vector<BadgeGroupData>& Data() const { return _data; }
  // The shown rows, in list order.
  std::vector<BadgeCollectionCellView*> ShownCells() const;

  int GetNumberOfCells(platform::RecyclingListView& list) override;
  float GetCellViewSize(platform::RecyclingListView& list, int dataIndex) override;
  platform::GameObject* GetCellView(platform::RecyclingListView& list, int dataIndex, int cellIndex) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void LoadRecords();

  std::vector<SaveRecord> _saveRecordList;
  std::vector<BadgeGroupData> _data;
  bool _loadSaveList = false;
  platform::ListenerId _closeListener = 0;
};

// On a badge object of a stage: once the running stage's badge `badgeId` was
// earned (on an earlier play), every renderer set below is drawn with the
// ghost material.
class BadgeStateManager : public platform::Component {
  KESTROVA_COMPONENT("BadgeStateManager")
 public:
  std::string badgeId;
  platform::ComponentRef<platform::MeshRenderer> badgeMesh;
  platform::ComponentRef<platform::MeshRenderer> badgePartsMeshA;
  platform::ComponentRef<platform::MeshRenderer> badgePartsMeshB;
  platform::ComponentRef<platform::MeshRenderer> animationBadgeMesh;
  platform::ComponentRef<platform::MeshRenderer> animationBadgePartsMeshA;
  platform::ComponentRef<platform::MeshRenderer> animationBadgePartsMeshB;
  platform::ComponentRef<platform::MeshRenderer> subAnimationBadgeMesh;
  platform::ComponentRef<platform::MeshRenderer> subAnimationBadgePartsMeshA;
  platform::ComponentRef<platform::MeshRenderer> subAnimationBadgePartsMeshB;
  bool useGhostMaterial = false;  // whether badgeGhostMaterial is set
  platform::Material badgeGhostMaterial;

  template <class V>
  void Fields(V& v) {
    v("badgeId", badgeId);
    v("badgeMesh", badgeMesh);
    v("badgePartsMeshA", badgePartsMeshA);
    v("badgePartsMeshB", badgePartsMeshB);
    v("animationBadgeMesh", animationBadgeMesh);
    v("animationBadgePartsMeshA", animationBadgePartsMeshA);
    v("animationBadgePartsMeshB", animationBadgePartsMeshB);
    v("subAnimationBadgeMesh", subAnimationBadgeMesh);
    v("subAnimationBadgePartsMeshA", subAnimationBadgePartsMeshA);
    v("subAnimationBadgePartsMeshB", subAnimationBadgePartsMeshB);
    v("useGhostMaterial", useGhostMaterial);
    v("badgeGhostMaterial", badgeGhostMaterial);
  }

  // Authoring aid: badgeMesh becomes the renderer of this object.
  void RefreshComponent();
  bool IsGhost() const { return _ghost; }

 protected:
  void Start() override;

 private:
  bool _ghost = false;
};

}  // namespace kestrova
