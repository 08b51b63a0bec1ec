// Touch areas of a stage: what turns a tap into an event. A TouchEvent holds
// an ordered list of entries; a press starts the first entry whose checks
// hold (its animator plays, then the stage manager carries out the entry),
// or plays the refusal feedback of the first refused entry that has an
// animator. Also here: the picture of a touch area, and the bridge that
// carries taps on the item popup's picture to the item's 3D touch areas.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/game_object.h"
#include "platform/scene3d.h"
#include "platform/scene_refs.h"
#include "platform/signal.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "stage/stage_records.h"

namespace kestrova {

class BaseAnimator;
class StageManager;

// The refusal message of a gimmick. The component that runs a gimmick (on
// the object a touch area names as its LinkedGimmickManager) implements it,
// so that a refused GIMMICK entry can tell the player why.
class PostLockMessageSource {
 public:
  virtual ~PostLockMessageSource() = default;
  virtual bool UsePostLockMessage() const = 0;
  virtual const std::string& PostLockMessageId() const = 0;
};

class TouchEvent : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT("TouchEvent")
 public:
  // ---- configuration ----
  bool IsOnItem = false;  // belongs to the item popup, not to a room
  std::vector<TouchEventItem> EventItemList;
  platform::ComponentRef<TouchEvent> LinkedTouchEvent;      // its list is used instead of this one's
  platform::ComponentRef<TouchEvent> SubsequentTouchEvent;  // runs after this one's event
  bool useRefreshObjectStateBeforeGimmick = false;
  platform::ObjectRef objectStateManager;    // the object holding the ObjectStateManager
  platform::ObjectRef LinkedGimmickManager;  // the object holding the gimmick opened by GIMMICK entries
  platform::Signal<> ButtonPressed;
  platform::Signal<> ButtonReleased;

  template <class V>
  void Fields(V& v) {
    v("IsOnItem", IsOnItem);
    v("EventItemList", EventItemList);
    v("LinkedTouchEvent", LinkedTouchEvent);
    v("SubsequentTouchEvent", SubsequentTouchEvent);
    v("useRefreshObjectStateBeforeGimmick", useRefreshObjectStateBeforeGimmick);
    v("objectStateManager", objectStateManager);
    v("LinkedGimmickManager", LinkedGimmickManager);
  }

  // ---- pointer ----
  void OnPointerDown(const platform::PointerEvent& event) override;
  void OnPointerUp(const platform::PointerEvent& event) override;

  // Chooses and starts an entry, or plays the refusal feedback. A subsequent
  // process (run after another area's event) never plays a refusal.
  void AvailableTouchEventProcess(bool subsequentProcess);

  // ---- the single checks ----
  bool CheckRoomItem(const TouchEventItem& item) const;
  bool CheckOnetimeEvent(const TouchEventItem& item) const;
  bool CheckSystemEvent(const TouchEventItem& item) const;
  bool CheckRequiredItem(const TouchEventItem& item) const;

  void StartEvent(const TouchEventItem& item, bool isSubsequentProcess);
  void FinishEvent(const TouchEventItem& item);
  void LockEvent(const TouchEventItem& item);
  void FinishLockEvent(const TouchEventItem& item);

  // Runs the subsequent area as a subsequent process: when the message of a
  // DISPLAY_MESSAGE entry closes, or when a room gimmick is solved.
  void SubsequentProcessForDisplayMessageAndGimmick();

  // The entries a press scans: the linked area's when there is one.
  const std::vector<TouchEventItem>& ActiveEventItemList() const;

  // ---- run-time state (read by tools and tests) ----
  bool IsProcessing() const { return _isProcessing; }
  const std::optional<TouchEventItem>& SavedFirstLockEventItem() const { return _savedFirstLockEventItem; }
  bool IsActiveEventItemObject() const { return _isActiveEventItemObject; }

 private:
  StageManager* Manager() const;
  // Runs the subsequent area, unless it already ran in this touch chain.
  void RunSubsequent();
  // The entry's animator when it uses one that is a BaseAnimator.
  static BaseAnimator* UsedAnimator(const TouchEventItem& item);
  // The refusal message of the linked gimmick, when it has one to show.
  const PostLockMessageSource* LinkedGimmickLockMessage() const;
  // Whether a refused entry may become the refusal candidate.
  bool MayBeLockCandidate(const TouchEventItem& item, bool subsequentProcess) const;
  // Remembers `item` as the refusal candidate. True when it was the last
  // entry and so has been locked at once.
  bool TakeLockCandidate(const TouchEventItem& item, bool isLastEntry);

  bool _isProcessing = false;  // started an event or a lock that has not finished
  std::optional<TouchEventItem> _savedFirstLockEventItem;
  bool _isActiveEventItemObject = false;  // showed the entry's item object for its animation
};

// The picture of a touch area. Areas drawn with the authoring frame sprite
// "frame_event" are invisible in play; every other picture shows.
class TouchAreaImage : public platform::Image {
  KESTROVA_COMPONENT("TouchAreaImage")
 public:
  static constexpr const char* kAuthoringFrameSprite = "frame_event";

 protected:
  void Awake() override;
};

// On the popup image that shows the item camera's picture: a press is mapped
// to the camera's viewport and cast into the item stage; the touch area hit
// gets the press (or, failing that, the gimmick button hit), and later the
// release.
class RenderTextureRaycaster : public platform::Component, public platform::PointerHandler {
  KESTROVA_COMPONENT("RenderTextureRaycaster")
 public:
  platform::ComponentRef<platform::Camera> renderItemCamera;
  platform::ComponentRef<platform::Image> renderTextureImage;
  // The image's rectangle. The image shows the render texture at the
  // texture's own size, so its unscaled size is the texture's.
  platform::ComponentRef<platform::RectTransform> renderTextureImageRect;
  // The canvas whose local scale scales the image on the screen.
  platform::ComponentRef<platform::RectTransform> itemsCanvasRect;

  template <class V>
  void Fields(V& v) {
    v("renderItemCamera", renderItemCamera);
    v("renderTextureImage", renderTextureImage);
    v("renderTextureImageRect", renderTextureImageRect);
    v("itemsCanvasRect", itemsCanvasRect);
  }

  void OnPointerDown(const platform::PointerEvent& event) override;
  void OnPointerUp(const platform::PointerEvent& event) override;

  // The item camera's viewport point under a screen point; nothing without
  // the image's rectangle or with an empty picture.
  std::optional<glm::vec2> ViewportPoint(glm::vec2 screenPoint) const;

  // What the last press hit. A gimmick button (ButtonAnimator) is reached
  // through its pointer-handler interface.
  platform::Weak<TouchEvent> savedTouchEvent;
  platform::Weak<platform::Component> savedButtonAnimator;
};

}  // namespace kestrova
