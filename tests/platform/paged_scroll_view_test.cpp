/*
 * Runs a paged view in an engine stepped by hand, 1/60 s at a time, and checks where its pages
 * lie, which page is current and what it reports. PagedScene builds the UI tree and has listeners
 * fill two logs, one of page changes and one of clicks, which the tests compare and empty. Calls
 * on the view and pushed pointer events are followed by a step before a page rectangle is read,
 * since the row is moved by the frame and not by the call.
 */
#include "platform/paged_scroll_view.h"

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
using ::testing::IsEmpty;

constexpr float kDt = 1.0f / 60.0f;

// A 400 x 300 view at (40, 200) with `pages` pages, each with a button
// filling it that logs "click Page i", and a log of page changes.
struct PagedScene {
  test::EngineHarness h;
  PagedScrollView* view = nullptr;
  std::vector<GameObject*> pages;
  std::vector<int> changes;
  std::vector<std::string> clicks;

  // The listeners added here capture this, so a scene has to stay where it was built; a copy or a
  // moved scene would leave them writing to the old logs.
  explicit PagedScene(int pageCount = 4, float slideDuration = 0.25f) {
    GameObject& canvas = h.engine.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    GameObject& viewObject = canvas.AddChild("Pages");
    auto& rect = viewObject.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.0f);
    rect.anchoredPosition = {40, 200};
    rect.sizeDelta = {400, 300};
    viewObject.AddComponent<Image>();
    GameObject& content = viewObject.AddChild("Content");
    content.AddComponent<RectTransform>();
    for (int i = 0; i < pageCount; ++i) {
      GameObject& page = content.AddChild("Page " + std::to_string(i));
      page.AddComponent<RectTransform>();
      page.AddComponent<Image>();
      page.AddComponent<Button>().onClick.AddListener([this, i] { clicks.push_back("click Page " + std::to_string(i)); });
      pages.push_back(&page);
    }
    view = &viewObject.AddComponent<PagedScrollView>();
    view->content = &content;
    view->slideDuration = slideDuration;
    view->onPageChanged.AddListener([this](int p) { changes.push_back(p); });
    // One frame runs before any test reads the scene, so the page rectangles are already laid out
    // when the constructor returns.
    h.Step(kDt);
  }

  UiRect PageRect(int i) const { return pages[static_cast<std::size_t>(i)]->GetComponent<RectTransform>()->ScreenRect(); }
  // Runs 60 frames, one second in all, which is four times the default slide of 0.25 s, so a slide
  // begun before the call has ended.
  void Settle() {
    for (int i = 0; i < 60; ++i) h.Step(kDt);
  }
  // Gives the press, each move and the release a frame of their own. Counting from 1 makes the
  // last move land on the release point: with by.x = -100 and 4 steps the offsets are -25, -50,
  // -75 and -100. With steps below 1 no move is sent at all.
  void Swipe(glm::vec2 from, glm::vec2 by, int steps = 4) {
    auto& input = h.engine.Input();
    input.Push(PointerEvent{PointerEventType::Down, from});
    h.Step(kDt);
    for (int i = 1; i <= steps; ++i) {
      input.Push(PointerEvent{PointerEventType::Move, from + by * (static_cast<float>(i) / static_cast<float>(steps))});
      h.Step(kDt);
    }
    input.Push(PointerEvent{PointerEventType::Up, from + by});
    h.Step(kDt);
  }
};

constexpr glm::vec2 kMiddle{240, 350};

TEST(PagedScrollView, LaysThePagesOutSideBySide) {
  PagedScene s;
  EXPECT_EQ(s.view->PageCount(), 4);
  EXPECT_EQ(s.view->CurrentPage(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.PageRect(i), (UiRect{40.0f + 400.0f * i, 200, 400, 300})) << i;
}

TEST(PagedScrollView, NextPreviousAndJumpsStayWithinThePages) {
  // A duration of zero lets a page arrive within the single step that follows each action.
  PagedScene s(4, 0.0f);
  struct Step {
    const char* what;
    void (*act)(PagedScrollView&);
    int page;
  };
  // The steps share one scene and build on each other, so each starts from the page the one before
  // it left; reordering them changes the expected pages.
  const Step steps[] = {
      {"previous on the first page", [](PagedScrollView& v) { v.PreviousPage(); }, 0},
      {"next", [](PagedScrollView& v) { v.NextPage(); }, 1},
      {"jump to the last", [](PagedScrollView& v) { v.GoToPage(3); }, 3},
      {"next on the last page", [](PagedScrollView& v) { v.NextPage(); }, 3},
      {"a jump beyond the pages", [](PagedScrollView& v) { v.GoToPage(9); }, 3},
      {"a jump before them", [](PagedScrollView& v) { v.GoToPage(-2); }, 0},
      {"previous", [](PagedScrollView& v) { v.JumpToPage(2); v.PreviousPage(); }, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(*s.view);
    s.h.Step(kDt);
    EXPECT_EQ(s.view->CurrentPage(), step.page);
    EXPECT_EQ(s.PageRect(step.page).x, 40) << "the page is in view";
  }
  // Both calls of the last step are told, 2 for the jump and 1 for going back. The three steps
  // that end on the page they began on add nothing.
  EXPECT_THAT(s.changes, ElementsAre(1, 3, 0, 2, 1)) << "only real changes are told";
}

TEST(PagedScrollView, APageChangeSlidesOverItsDuration) {
  PagedScene s(3, 0.25f);
  s.view->NextPage();
  EXPECT_EQ(s.view->CurrentPage(), 1) << "the page changes at once";
  std::vector<float> positions;
  for (int i = 0; i < 20; ++i) {
    s.h.Step(kDt);
    positions.push_back(s.view->PagePosition());
  }
  EXPECT_GT(positions[0], 0.0f);
  EXPECT_LT(positions[0], 1.0f);
  // 0.25 s is 15 frames, and index 15 is read after the 16th, which leaves one frame to spare for
  // rounding in the summed time.
  EXPECT_FLOAT_EQ(positions[15], 1.0f) << "arrived after 0.25 s";
  for (std::size_t i = 1; i < positions.size(); ++i) EXPECT_GE(positions[i], positions[i - 1]);
  EXPECT_FALSE(s.view->IsSliding());
}

// At rest the view needs no frames of its own (a still window may leave them
// out); while it slides or is dragged it does.
TEST(PagedScrollView, NeedsFrameTimeOnlyWhileItMoves) {
  PagedScene s(3, 0.25f);
  const auto needsTime = [&] {
    const Engine::FrameTimeNeed need = s.h.engine.NeedsFrameTime();
    // The message is only built when the check fails, and then the component is not null, so
    // reading its type name is fine.
    EXPECT_TRUE(need.component == nullptr || need.component == s.view) << need.component->TypeName();
    return static_cast<bool>(need);
  };
  EXPECT_FALSE(needsTime()) << "at rest";
  s.view->NextPage();
  s.h.Step(kDt);
  EXPECT_TRUE(needsTime()) << "sliding";
  s.Settle();
  EXPECT_FALSE(needsTime()) << "arrived";
  auto& input = s.h.engine.Input();
  input.Push(PointerEvent{PointerEventType::Down, kMiddle});
  s.h.Step(kDt);
  // 30 units is short of the 80 that turn a page, so the release below lets the row slide back to
  // page 1.
  input.Push(PointerEvent{PointerEventType::Move, kMiddle + glm::vec2(-30.0f, 0.0f)});
  s.h.Step(kDt);
  EXPECT_TRUE(needsTime()) << "dragged";
  input.Push(PointerEvent{PointerEventType::Up, kMiddle + glm::vec2(-30.0f, 0.0f)});
  s.Settle();
  EXPECT_FALSE(needsTime()) << "back at rest";
}

TEST(PagedScrollView, ASwipePastTheThresholdTurnsThePage) {
  struct Case {
    const char* name;
    int startPage;
    float dragX;
    float dragY;
    int page;
  };
  // A fifth of the 400 wide view is 80, so 100 turns the page and 70 does not. The 380 drag ends
  // at x = -140, outside the view, and still counts as one page.
  const Case cases[] = {
      {"left past a fifth: next", 0, -100, 0, 1},
      {"left short of a fifth: back", 0, -70, 0, 0},
      {"right past a fifth: previous", 2, 100, 0, 1},
      {"right on the first page: stays", 0, 150, 0, 0},
      {"left on the last page: stays", 3, -150, 0, 3},
      {"a long swipe still turns one page", 0, -380, 0, 1},
      {"mostly vertical: not a swipe, not a tap", 1, -60, 90, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PagedScene s;
    s.view->JumpToPage(c.startPage);
    // JumpToPage reports its change too, so a case starting on page 2 would otherwise find that 2
    // in the log ahead of the swipe's own entry.
    s.changes.clear();
    s.clicks.clear();
    s.Swipe(kMiddle, {c.dragX, c.dragY});
    // Checked before settling: the release itself decides the page, while the row may still be
    // sliding towards it.
    EXPECT_EQ(s.view->CurrentPage(), c.page);
    s.Settle();
    EXPECT_FLOAT_EQ(s.view->PagePosition(), static_cast<float>(c.page));
    EXPECT_EQ(s.PageRect(c.page).x, 40);
    EXPECT_THAT(std::exchange(s.clicks, {}), IsEmpty()) << "a swipe clicks no page";
    if (c.page != c.startPage) {
      EXPECT_THAT(s.changes, ElementsAre(c.page));
    } else {
      EXPECT_THAT(s.changes, IsEmpty());
    }
  }
}

TEST(PagedScrollView, TheRowFollowsTheDragAndATapStillClicksThePage) {
  PagedScene s;
  auto& input = s.h.engine.Input();
  input.Push(PointerEvent{PointerEventType::Down, kMiddle});
  // Press and move are queued for the same frame, so the view has to take both in one step.
  input.Push(PointerEvent{PointerEventType::Move, kMiddle + glm::vec2(-60, 0)});
  s.h.Step(kDt);
  // The row moves by the full drag from the press point: 40 - 60 = -20 for page 0 and 440 - 60 =
  // 380 for page 1.
  EXPECT_FLOAT_EQ(s.PageRect(0).x, -20);
  EXPECT_FLOAT_EQ(s.PageRect(1).x, 380);
  input.Push(PointerEvent{PointerEventType::Up, kMiddle + glm::vec2(-60, 0)});
  s.Settle();
  EXPECT_EQ(s.PageRect(0).x, 40);

  s.clicks.clear();
  input.Tap(kMiddle);
  s.h.Step(kDt);
  EXPECT_THAT(std::exchange(s.clicks, {}), ElementsAre("click Page 0"));
}

}  // namespace
}  // namespace kestrova::platform
