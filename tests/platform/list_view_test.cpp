/*
 * Checks a scrolling list that keeps objects just for the cells in view and fills them again for
 * other data. ListScene builds a canvas, a list and an inactive template cell, and its Controller
 * answers the list's questions about count, sizes and cells when ReloadData or scrolling raises
 * them. Tests either set the scroll position directly or queue pointer events that the next Step
 * handles, then compare the visible indices, screen rectangles and clicks. Screen y grows upwards,
 * so in a vertical list the first cell has the largest y.
 */
#include "platform/list_view.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/ui.h"

namespace kestrova::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr float kDt = 1.0f / 60.0f;

// The controller of a test list: `sizes` cells, each a copy of one of the
// templates (cell i uses templates[i % count]), named "Cell i". The cells'
// buttons log "click Cell i".
struct Controller : ListViewDelegate {
  // Changing this does not affect the list until the next ReloadData, which reads the count and
  // sizes again.
  std::vector<float> sizes;
  std::vector<const GameObject*> templates;
  std::vector<std::string>* log = nullptr;
  std::set<const GameObject*> made;  // every distinct cell object handed out
  std::vector<int> asked;            // data indices asked for, in order

  int GetNumberOfCells(RecyclingListView&) override { return static_cast<int>(sizes.size()); }
  float GetCellViewSize(RecyclingListView&, int i) override { return sizes[static_cast<std::size_t>(i)]; }
  GameObject* GetCellView(RecyclingListView& list, int dataIndex, int) override {
    asked.push_back(dataIndex);
    // The index wraps around the templates, so with two of them cell 5 is a copy of templates[1].
    GameObject* cell = list.GetCellViewFromPool(*templates[static_cast<std::size_t>(dataIndex) % templates.size()]);
    if (!cell) return nullptr;
    cell->SetName("Cell " + std::to_string(dataIndex));
    // insert reports true just the first time an object is seen. A reused cell already has its
    // listener, and adding another would log each click twice.
    if (made.insert(cell).second) {
      if (auto* button = cell->GetComponent<Button>()) {
        Weak<GameObject> weak(cell);
        button->onClick.AddListener([this, weak] {
          // The name is read at the time of the click, because the same object is renamed when it
          // is filled for another index.
          if (weak.Get()) log->push_back("click " + weak.Get()->Name());
        });
      }
    }
    return cell;
  }
};

// A canvas with a list whose viewport is 400 x 600 at (40, 100) (vertical)
// or 400 x 200 (horizontal), content inside, and a template cell (an image
// with a button) kept inactive under the canvas.
struct ListScene {
  test::EngineHarness h;
  GameObject* canvas = nullptr;
  GameObject* listObject = nullptr;
  RecyclingListView* list = nullptr;
  GameObject* cellTemplate = nullptr;
  Controller controller;
  std::vector<std::string> clicks;

  explicit ListScene(ScrollDirection direction = ScrollDirection::Vertical, int cells = 100, float size = 100.0f) {
    canvas = &h.engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    listObject = &Panel(*canvas, "List", {40, 100, 400, direction == ScrollDirection::Vertical ? 600.0f : 200.0f});
    GameObject& contentObject = listObject->AddChild("Content");
    contentObject.AddComponent<RectTransform>();
    list = &listObject->AddComponent<RecyclingListView>();
    list->content = &contentObject;
    list->direction = direction;
    cellTemplate = &MakeTemplate("Template");
    controller.sizes.assign(static_cast<std::size_t>(cells), size);
    controller.templates = {cellTemplate};
    controller.log = &clicks;
    // The content object, direction, template and sizes are set before this, so they are in place
    // when ReloadData asks for cells.
    list->SetDelegate(&controller);
    h.Step();
    list->ReloadData();
  }

  static GameObject& Panel(GameObject& parent, const std::string& name, UiRect r) {
    GameObject& o = parent.AddChild(name);
    auto& rect = o.AddComponent<RectTransform>();
    // With anchors and pivot all at the lower left corner, the anchored position is simply the
    // offset of the panel's lower left corner from that of its parent.
    rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.0f);
    rect.anchoredPosition = {r.x, r.y};
    rect.sizeDelta = {r.width, r.height};
    o.AddComponent<Image>();
    return o;
  }
  GameObject& MakeTemplate(const std::string& name) {
    // The size of 10 x 10 is only a placeholder, since the list gives its cells their real size,
    // such as 400 x 100.
    GameObject& t = Panel(*canvas, name, {0, 0, 10, 10});
    t.AddComponent<Button>();
    t.SetActive(false);
    return t;
  }

  // Gives an empty rectangle for a cell that is not in view, so callers that need a point on a
  // cell must pick a visible one.
  UiRect CellRect(int dataIndex) const {
    GameObject* cell = list->GetCellViewAtDataIndex(dataIndex);
    return cell ? cell->GetComponent<RectTransform>()->ScreenRect() : UiRect{};
  }
  // Hands over the logged clicks and leaves the log empty, so that a later check does not see them
  // again.
  std::vector<std::string> TakeClicks() { return std::exchange(clicks, {}); }
  std::size_t ContentChildren() const { return list->content->Children().size(); }

  void Push(PointerEventType type, glm::vec2 p) { h.engine.Input().Push(PointerEvent{type, p}); }
  // A press at `from`, moved by `by` in `steps` frames, released at the end
  // after `holdFrames` still frames.
  void Drag(glm::vec2 from, glm::vec2 by, int steps = 5, int holdFrames = 0, float dt = kDt) {
    // Each event gets its own frame, which spreads the motion over time and so sets the speed at
    // release. A drag of 300 in 5 steps moves 60 per frame. The release adds no motion, as it
    // happens at the last position.
    Push(PointerEventType::Down, from);
    h.Step(dt);
    for (int i = 1; i <= steps; ++i) {
      Push(PointerEventType::Move, from + by * (static_cast<float>(i) / static_cast<float>(steps)));
      h.Step(dt);
    }
    for (int i = 0; i < holdFrames; ++i) h.Step(dt);
    Push(PointerEventType::Up, from + by);
    h.Step(dt);
  }
};

TEST(RecyclingListView, ShowsOnlyTheCellsInViewAtTheirPlaces) {
  ListScene s;
  // The viewport of 600 holds six cells of 100. Cell 6 would start exactly at its lower edge and
  // does not count as visible.
  EXPECT_THAT(s.list->VisibleDataIndices(), ElementsAre(0, 1, 2, 3, 4, 5));
  EXPECT_EQ(s.ContentChildren(), 6u);
  EXPECT_FLOAT_EQ(s.list->ContentSize(), 10000.0f);
  EXPECT_FLOAT_EQ(s.list->ScrollRange(), 9400.0f);
  // The first cell at the list's top, the rest below it, full width.
  EXPECT_EQ(s.CellRect(0), (UiRect{40, 600, 400, 100}));
  // The list spans y from 100 to 700. Cell 5 covers 500 to 600 from the top, so its lower edge
  // lies at 700 - 600 = 100.
  EXPECT_EQ(s.CellRect(5), (UiRect{40, 100, 400, 100}));

  // Half a cell scrolled: a seventh cell peeks in at the bottom.
  s.list->SetScrollPosition(50);
  EXPECT_THAT(s.list->VisibleDataIndices(), ElementsAre(0, 1, 2, 3, 4, 5, 6));
  // Scrolling by 50 moves the content up by 50, from y 600 to 650, so the cell sticks out above
  // the list.
  EXPECT_EQ(s.CellRect(0), (UiRect{40, 650, 400, 100}));
  EXPECT_EQ(s.CellRect(6), (UiRect{40, 50, 400, 100}));
  EXPECT_EQ(s.list->GetCellViewAtDataIndex(6)->Name(), "Cell 6");
  EXPECT_EQ(s.list->GetCellViewAtDataIndex(7), nullptr);
}

TEST(RecyclingListView, SpacingPaddingAndCellsOfDifferentSizes) {
  ListScene s;
  s.controller.sizes = {50, 300, 120, 400};
  s.list->spacing = 10;
  s.list->padding = 20;
  s.list->ReloadData();
  // Padding comes before the first cell and after the last, spacing only between cells: 20, then
  // 20 + 50 + 10 = 80, 80 + 300 + 10 = 390, 390 + 120 + 10 = 520, and a total of 520 + 400 + 20 =
  // 940.
  EXPECT_FLOAT_EQ(s.list->CellOffset(0), 20);
  EXPECT_FLOAT_EQ(s.list->CellOffset(1), 80);
  EXPECT_FLOAT_EQ(s.list->CellOffset(2), 390);
  EXPECT_FLOAT_EQ(s.list->CellOffset(3), 520);
  EXPECT_FLOAT_EQ(s.list->ContentSize(), 940);
  EXPECT_THAT(s.list->VisibleDataIndices(), ElementsAre(0, 1, 2, 3));
  EXPECT_EQ(s.CellRect(1), (UiRect{40, 700 - 80 - 300 + 0, 400, 300}));

  s.list->JumpToDataIndex(2);
  // Cell 2 starts at 390, but the range ends at 940 - 600 = 340.
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), 340) << "clamped to the range";
  // At 340 the last part of cell 1, which runs from 80 to 380, is still in view.
  EXPECT_THAT(s.list->VisibleDataIndices(), ElementsAre(1, 2, 3));
}

TEST(RecyclingListView, ScrollingReusesTheCellsThatLeft) {
  ListScene s;
  // Steps of 37 do not divide the cell size of 100, so the positions fall at many different
  // offsets within a cell and cells enter and leave at different moments.
  for (float p = 0; p <= 9400; p += 37) s.list->SetScrollPosition(p);
  s.list->SetScrollPosition(1e9f);
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), 9400);
  EXPECT_THAT(s.list->VisibleDataIndices(), ElementsAre(94, 95, 96, 97, 98, 99));
  EXPECT_EQ(s.CellRect(99), (UiRect{40, 100, 400, 100}));
  // Never more objects than one screenful and the one peeking in.
  EXPECT_LE(s.controller.made.size(), 7u);
  EXPECT_EQ(s.ContentChildren(), 6u) << "the cells that left are out of the scene";

  s.list->SetScrollPosition(-5);
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), 0);
  EXPECT_THAT(s.list->VisibleDataIndices(), ElementsAre(0, 1, 2, 3, 4, 5));
  EXPECT_EQ(s.list->GetCellViewAtDataIndex(0)->Name(), "Cell 0") << "a reused cell is filled again";
}

TEST(RecyclingListView, EachTemplateHasItsOwnPool) {
  ListScene s;
  GameObject& other = s.MakeTemplate("Other");
  other.AddComponent<Text>();  // tells its copies apart
  s.controller.templates = {s.cellTemplate, &other};
  s.list->ReloadData();
  for (float p = 0; p <= 3000; p += 45) {
    s.list->SetScrollPosition(p);
    for (int i : s.list->VisibleDataIndices()) {
      const bool fromOther = s.list->GetCellViewAtDataIndex(i)->GetComponent<Text>() != nullptr;
      // Odd indices belong to the second template, the one with a Text. A cell taken from the
      // wrong pool would show up here.
      ASSERT_EQ(fromOther, i % 2 == 1) << "cell " << i << " at " << p;
    }
  }
  // The six copies made before the second template came, and at most four
  // of the second (never more than four of either are in view).
  EXPECT_LE(s.controller.made.size(), 10u);
}

TEST(RecyclingListView, ReloadDataAsksAgainAndKeepsThePlaceAsked) {
  ListScene s;
  s.list->SetScrollPosition(1000);
  s.controller.sizes.assign(20, 50.0f);
  // Forgets the indices asked for so far, so that the check below sees just what this reload asks
  // for.
  s.controller.asked.clear();
  s.list->ReloadData(1.0f);
  // The argument is a fraction of the new range: 20 cells of 50 make 1000, less the viewport of
  // 600 leaves 400. The first visible cell is then 400 / 50 = 8.
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), 400);
  EXPECT_THAT(s.list->VisibleDataIndices(), ElementsAreArray({8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_THAT(s.controller.asked, ElementsAreArray({8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));

  s.list->ReloadData(0.5f);
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), 200);
  EXPECT_FLOAT_EQ(s.list->NormalizedScrollPosition(), 0.5f);

  // Fewer cells than fit: nothing scrolls.
  s.controller.sizes = {100, 100};
  s.list->ReloadData(1.0f);
  // Content of 200 in a viewport of 600 leaves a range of 0, so even a fraction of 1 ends at
  // position 0.
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), 0);
  EXPECT_THAT(s.list->VisibleDataIndices(), ElementsAre(0, 1));
  EXPECT_EQ(s.ContentChildren(), 2u);

  s.controller.sizes.clear();
  s.list->ReloadData();
  EXPECT_THAT(s.list->VisibleDataIndices(), IsEmpty());
  EXPECT_EQ(s.ContentChildren(), 0u);
}

// A press on a cell's button is the button's unless it turns into a drag.
TEST(RecyclingListView, APressOnACellClicksItsButtonUnlessItBecomesADrag) {
  struct Case {
    const char* name;
    glm::vec2 move;  // how far the pointer goes between press and release
    bool clicked;
    float scrolled;
  };
  // Whether the press becomes a drag depends on distance in any direction, but just the part along
  // the list's axis scrolls. That is why the sideways move neither clicks nor scrolls.
  const Case cases[] = {
      {"a tap", {0, 0}, true, 0},
      {"a wobble within the threshold", {6, -7}, true, 0},
      {"a drag up scrolls", {0, 120}, false, 120},
      {"a drag down at the top stays clamped", {0, -120}, false, 0},
      {"a sideways drag scrolls nothing but is no tap", {60, 0}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListScene s;
    // Without inertia the list stops where the pointer let go, so the position can be compared
    // exactly with the drag.
    s.list->inertia = false;
    const glm::vec2 onCell2 = s.CellRect(2).Center();
    s.clicks.clear();
    s.Drag(onCell2, c.move);
    if (c.clicked) {
      EXPECT_THAT(s.TakeClicks(), ElementsAre("click Cell 2"));
    } else {
      EXPECT_THAT(s.TakeClicks(), IsEmpty());
    }
    EXPECT_FLOAT_EQ(s.list->ScrollPosition(), c.scrolled);
  }
}

TEST(RecyclingListView, AReleaseAfterADragBackOverTheCellDoesNotClick) {
  ListScene s;
  const glm::vec2 onCell2 = s.CellRect(2).Center();
  s.Push(PointerEventType::Down, onCell2);
  s.Push(PointerEventType::Move, onCell2 + glm::vec2(0, 40));
  s.Push(PointerEventType::Move, onCell2);
  s.Push(PointerEventType::Up, onCell2);
  // The four events are handled in order within this one frame. The move of 40 has already made
  // the press a drag, and coming back to the start does not turn it into a click again.
  s.h.Step(kDt);
  EXPECT_THAT(s.TakeClicks(), IsEmpty());
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), 0);
  EXPECT_EQ(s.h.engine.Input().PressedObject(), nullptr);
  EXPECT_EQ(s.h.engine.Input().DraggingObject(), nullptr);
}

TEST(RecyclingListView, CellsWithoutHandlersAndTheBackgroundScrollToo) {
  ListScene s;
  GameObject& plain = ListScene::Panel(*s.canvas, "Plain", {0, 0, 10, 10});  // no button
  plain.SetActive(false);
  s.controller.templates = {&plain};
  s.controller.sizes = {100, 100};  // leaves the lower part of the list empty
  s.list->ReloadData();
  s.list->inertia = false;
  // The list has not been reloaded, so it still works with two cells during the next drag, and the
  // hundred take effect with the ReloadData after it.
  s.controller.sizes.assign(100, 100.0f);
  s.Drag({240, 150}, {0, 200});  // on the list's own background
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), 0) << "two cells fit: nothing to scroll";
  s.list->ReloadData();
  s.Drag(s.CellRect(2).Center(), {0, 200});  // on a plain cell
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), 200);
}

TEST(RecyclingListView, ReleasedWhileMovingItGlidesSlowsDownAndStops) {
  ListScene s;
  s.Drag(s.CellRect(3).Center(), {0, 300}, 5);
  const float released = s.list->ScrollPosition();
  EXPECT_NEAR(released, 300, 0.01);
  ASSERT_GT(s.list->Velocity(), 0) << "moving towards the end";

  std::vector<float> steps;
  float last = released;
  // The limit of 600 frames, ten seconds, ends the loop even if the glide never comes to rest, and
  // the velocity check below then fails.
  for (int frame = 0; frame < 600 && s.list->Velocity() != 0; ++frame) {
    s.h.Step(kDt);
    steps.push_back(s.list->ScrollPosition() - last);
    last = s.list->ScrollPosition();
  }
  EXPECT_EQ(s.list->Velocity(), 0) << "came to rest";
  EXPECT_GT(last, released + 100) << "glided on";
  ASSERT_GT(steps.size(), 10u);
  // The small allowance covers rounding, as each step is the difference of two much larger
  // positions.
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1] + 1e-3f) << "slows down";
  const float rest = s.list->ScrollPosition();
  s.h.Step(kDt);
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), rest);
  // The cells followed the glide.
  EXPECT_EQ(s.list->VisibleDataIndices().front(), static_cast<int>(rest / 100));
}

TEST(RecyclingListView, TheGlideDependsOnThePushedTimeNotOnFrames) {
  // The same fling (300 up in a tenth of a second) glides as far at 30
  // frames per second as at 120.
  float rests[2] = {0, 0};
  const int rates[2] = {30, 120};
  for (int k = 0; k < 2; ++k) {
    ListScene s;
    const float dt = 1.0f / static_cast<float>(rates[k]);
    // The number of steps follows the frame rate, 3 at 30 and 12 at 120, so the finger moves 300
    // in a tenth of a second in both runs.
    s.Drag(s.CellRect(3).Center(), {0, 300}, rates[k] / 10, 0, dt);
    for (int frame = 0; frame < 20 * rates[k]; ++frame) s.h.Step(dt);
    EXPECT_EQ(s.list->Velocity(), 0);
    rests[k] = s.list->ScrollPosition();
  }
  EXPECT_GT(rests[0], 600);
  // Ten percent is allowed because the two runs sample the motion at different intervals.
  EXPECT_NEAR(rests[0], rests[1], rests[1] * 0.1f);
}

TEST(RecyclingListView, AFingerHeldStillBeforeTheReleaseLeavesNoGlide) {
  ListScene s;
  // Thirty still frames are half a second, long enough for the measured speed to fade before the
  // release.
  s.Drag(s.CellRect(3).Center(), {0, 300}, 5, /*holdFrames=*/30);
  EXPECT_LT(std::abs(s.list->Velocity()), 50);
  const float released = s.list->ScrollPosition();
  for (int i = 0; i < 120; ++i) s.h.Step(kDt);
  EXPECT_NEAR(s.list->ScrollPosition(), released, 20);
}

TEST(RecyclingListView, AGlideStopsHardAtTheEnds) {
  ListScene s(ScrollDirection::Vertical, 10);  // range 400
  // The drag itself stops 50 short of the range of 400, so the glide has to reach the end and be
  // cut off there.
  s.Drag(s.CellRect(4).Center(), {0, 350}, 2);
  for (int i = 0; i < 600; ++i) s.h.Step(kDt);
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), 400);
  EXPECT_EQ(s.list->Velocity(), 0);
  EXPECT_THAT(s.list->VisibleDataIndices(), ElementsAre(4, 5, 6, 7, 8, 9));

  s.Drag(s.CellRect(6).Center(), {0, -350}, 2);
  for (int i = 0; i < 600; ++i) s.h.Step(kDt);
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), 0);
  EXPECT_EQ(s.list->Velocity(), 0);
}

TEST(RecyclingListView, HorizontalListsRunLeftToRight) {
  ListScene s(ScrollDirection::Horizontal, 30, 150);
  // Cell 2 runs from 300 to 450 and is just partly inside the viewport of 400, which is enough to
  // count as visible.
  EXPECT_THAT(s.list->VisibleDataIndices(), ElementsAre(0, 1, 2));
  EXPECT_EQ(s.CellRect(0), (UiRect{40, 100, 150, 200}));
  EXPECT_EQ(s.CellRect(2), (UiRect{340, 100, 150, 200}));

  s.list->inertia = false;
  s.Drag(s.CellRect(1).Center(), {-200, 0});
  // Dragging to the left moves towards the end, so the sign is the reverse of the vertical case,
  // where an upward drag does.
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), 200);
  EXPECT_THAT(s.list->VisibleDataIndices(), ElementsAre(1, 2, 3));
  // The left edge is at 40 + 150 - 200 = -10, outside the list but with part of the cell still in
  // view.
  EXPECT_EQ(s.CellRect(1), (UiRect{-10, 100, 150, 200}));
  EXPECT_THAT(s.TakeClicks(), IsEmpty()) << "no click";
}

// A horizontal row inside a cell of a vertical list: each drag goes to the
// list along whose axis it mostly runs.
TEST(RecyclingListView, NestedListsShareDragsByDirection) {
  ListScene outer;
  outer.list->inertia = false;
  // The row: a horizontal list filling the outer list's second cell.
  GameObject& rowObject = ListScene::Panel(*outer.list->GetCellViewAtDataIndex(1), "Row", {0, 0, 400, 100});
  GameObject& rowContent = rowObject.AddChild("Content");
  rowContent.AddComponent<RectTransform>();
  auto& row = rowObject.AddComponent<RecyclingListView>();
  row.content = &rowContent;
  row.direction = ScrollDirection::Horizontal;
  row.inertia = false;
  // The row has its own controller, so its ten cells are counted and named apart from the outer
  // list's, though both log clicks to the same place.
  Controller rowCells;
  rowCells.sizes.assign(10, 150.0f);
  rowCells.templates = {outer.cellTemplate};
  rowCells.log = &outer.clicks;
  row.SetDelegate(&rowCells);
  row.ReloadData();
  outer.h.Step();
  const glm::vec2 onRow = rowObject.GetComponent<RectTransform>()->ScreenRect().Center();

  outer.Drag(onRow, {-100, 20});
  // The whole drag belongs to the row once it is mostly horizontal, and the 20 upwards are not
  // passed on to the outer list.
  EXPECT_FLOAT_EQ(row.ScrollPosition(), 100);
  EXPECT_FLOAT_EQ(outer.list->ScrollPosition(), 0);

  outer.Drag(onRow + glm::vec2(0, 0), {15, 90});
  EXPECT_FLOAT_EQ(row.ScrollPosition(), 100);
  EXPECT_FLOAT_EQ(outer.list->ScrollPosition(), 90);
  EXPECT_THAT(outer.TakeClicks(), IsEmpty());
}

TEST(RecyclingListView, ASliderInACellKeepsItsDrag) {
  ListScene s;
  s.list->inertia = false;
  GameObject& sliderObject = ListScene::Panel(*s.list->GetCellViewAtDataIndex(1), "Slider", {0, 0, 400, 100});
  auto& slider = sliderObject.AddComponent<Slider>();
  s.h.Step();
  const UiRect r = sliderObject.GetComponent<RectTransform>()->ScreenRect();
  // A vertical drag would normally scroll the list, but it starts on the slider, which keeps it
  // even when the motion runs across its axis.
  s.Drag({r.x + 100, r.y + 50}, {0, 60});
  s.Drag({r.x + 100, r.y + 50}, {200, 60});
  EXPECT_FLOAT_EQ(s.list->ScrollPosition(), 0);
  // The last drag ends 100 + 200 = 300 from the left edge of a slider 400 wide, and 300 / 400 is
  // 0.75.
  EXPECT_FLOAT_EQ(slider.Value(), 0.75f);
}

}  // namespace
}  // namespace kestrova::platform
