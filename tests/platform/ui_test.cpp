/*
 * Checks the interface components without any pointer input: rectangle layout, canvas groups,
 * drawing order, slider values, reading from scene files, and the signals that report changes.
 * Most tests set component fields directly and read the computed result at once, with no frame
 * stepped in between. The layout tests share a fixture with one root canvas and describe each
 * element by a RectSpec that AddRect applies. The signal tests need no engine; they concentrate on
 * listeners that change or destroy the signal while it is being invoked.
 */
#include "platform/ui.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/fields.h"
#include "platform/signal.h"

namespace kestrova::platform {

namespace {

using ::testing::ElementsAre;
using test::EngineHarness;

// ---- layout -------------------------------------------------------------------

struct RectSpec {
  // The defaults describe a 100 x 100 element in the middle of its parent, so a table row names
  // only what differs from that.
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 position{0.0f};
  glm::vec2 size{100.0f};
  glm::vec2 scale{1.0f};
  glm::vec2 localPosition{0.0f};
};

// A square vector, for short tables.
glm::vec2 V(float both) { return glm::vec2(both); }

RectTransform& AddRect(GameObject& o, const RectSpec& s) {
  auto& r = o.AddComponent<RectTransform>();
  r.anchorMin = s.anchorMin;
  r.anchorMax = s.anchorMax;
  r.pivot = s.pivot;
  r.anchoredPosition = s.position;
  r.sizeDelta = s.size;
  // Scale and local position live on the object's Transform rather than on the RectTransform, yet
  // both take part in the rectangle. The z scale stays at 1 because the layout is flat.
  o.GetTransform().SetLocalScale({s.scale.x, s.scale.y, 1.0f});
  o.GetTransform().SetLocalPosition({s.localPosition.x, s.localPosition.y, 0.0f});
  return r;
}

void ExpectRect(const UiRect& got, const UiRect& want) {
  // Compared with a tolerance because anchors, pivots and scales go through float arithmetic.
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.width, want.width, 1e-3f);
  EXPECT_NEAR(got.height, want.height, 1e-3f);
}

// A root canvas (the full 480 x 800 screen) with a RectTransform of its own.
struct UiLayoutTest : ::testing::Test {
  UiLayoutTest() : canvas(h.engine.CreateObject("Canvas")) {
    canvas.AddComponent<Canvas>();
    AddRect(canvas, {.anchorMin = V(0.0f), .anchorMax = V(0.0f), .size = V(10.0f)});  // ignored: a root canvas fills its screen
  }
  EngineHarness h;
  // Refers to an object made by h's engine, so h must stay declared before it to be constructed
  // first.
  GameObject& canvas;
};

TEST_F(UiLayoutTest, ElementsInTheCanvas) {
  struct Case {
    const char* name;
    RectSpec spec;
    UiRect expected;
  };
  // Along each axis the size is (anchorMax - anchorMin) * parent + size. With equal anchors the
  // low edge is anchor * parent + position - pivot * size: the top-right corner case gives 480 -
  // 10 - 50 = 420. With the stretched margin the width is 480 - 20 = 460, and the centred pivot
  // shares the missing 20 between both sides, so x is 10. Scale then works about the pivot, and a
  // negative one still yields a positive width.
  const Case cases[] = {
      {"defaults: 100 x 100 in the middle", {}, {190, 350, 100, 100}},
      {"stretched over the whole parent", {.anchorMin = V(0.0f), .anchorMax = V(1.0f), .size = V(0.0f)}, {0, 0, 480, 800}},
      {"stretched with a margin", {.anchorMin = V(0.0f), .anchorMax = V(1.0f), .size{-20.0f, -40.0f}}, {10, 20, 460, 760}},
      {"stretched, off-centre pivot moved",
       {.anchorMin = V(0.0f), .anchorMax = V(1.0f), .pivot = V(0.0f), .position{5.0f, 0.0f}, .size{-20.0f, 0.0f}},
       {5, 0, 460, 800}},
      {"bottom-left corner",
       {.anchorMin = V(0.0f), .anchorMax = V(0.0f), .pivot = V(0.0f), .position{10.0f, 20.0f}, .size{50.0f, 60.0f}},
       {10, 20, 50, 60}},
      {"top-right corner",
       {.anchorMin = V(1.0f), .anchorMax = V(1.0f), .pivot = V(1.0f), .position{-10.0f, -20.0f}, .size{50.0f, 60.0f}},
       {420, 720, 50, 60}},
      {"top-right anchors, centred pivot", {.anchorMin = V(1.0f), .anchorMax = V(1.0f), .size{50.0f, 60.0f}}, {455, 770, 50, 60}},
      {"header stretched along the top",
       {.anchorMin{0.0f, 1.0f}, .anchorMax{1.0f, 1.0f}, .pivot{0.5f, 1.0f}, .position{0.0f, -110.0f}, .size{0.0f, 100.0f}},
       {0, 590, 480, 100}},
      {"centre anchors, top-left pivot", {.pivot{0.0f, 1.0f}, .size{100.0f, 50.0f}}, {240, 350, 100, 50}},
      {"scaled about a centred pivot", {.size{100.0f, 50.0f}, .scale{0.5f, 2.0f}}, {215, 350, 50, 100}},
      {"scaled about a corner pivot",
       {.anchorMin = V(0.0f), .anchorMax = V(0.0f), .pivot = V(0.0f), .position{10.0f, 10.0f}, .scale = V(2.0f)},
       {10, 10, 200, 200}},
      {"mirrored by a negative scale", {.pivot{0.0f, 0.5f}, .scale{-1.0f, 1.0f}}, {140, 350, 100, 100}},
      {"local position adds to the anchored one", {.position{10.0f, 0.0f}, .localPosition{5.0f, -50.0f}},
       {205, 300, 100, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The elements pile up as siblings in one canvas, which is harmless because a rectangle
    // depends on its ancestors and not on its siblings.
    GameObject& o = canvas.AddChild(c.name);
    const RectTransform& r = AddRect(o, c.spec);
    ExpectRect(r.ScreenRect(), c.expected);
    EXPECT_NEAR(r.ScreenCenter().x, c.expected.x + c.expected.width / 2, 1e-3f);
    EXPECT_NEAR(r.ScreenCenter().y, c.expected.y + c.expected.height / 2, 1e-3f);
  }
}

TEST_F(UiLayoutTest, NestedElements) {
  // Parent: 200 x 100 in the middle of the screen, (140, 350) to (340, 450).
  struct Case {
    const char* name;
    RectSpec parent;
    RectSpec child;
    UiRect expected;
  };
  // Expected values are in screen units, after the parent's scale. At scale 0.5 the parent shrinks
  // about its centre to (190, 375) to (290, 425). A child offset of 40 then counts as 20, so a
  // child of size 20 becomes 10 wide and starts at 240 + 20 - 5 = 255. With both scales the child
  // is 10 * 3 * 2 = 60 wide.
  const Case cases[] = {
      {"left half of the parent", {.size{200.0f, 100.0f}},
       {.anchorMin = V(0.0f), .anchorMax{0.5f, 1.0f}, .size = V(0.0f)}, {140, 350, 100, 100}},
      {"corner of the parent",
       {.size{200.0f, 100.0f}},
       {.anchorMin{1.0f, 0.0f}, .anchorMax{1.0f, 0.0f}, .pivot{1.0f, 0.0f}, .position{-5.0f, 5.0f}, .size = V(20.0f)},
       {315, 355, 20, 20}},
      {"parent scale shrinks the child too", {.size{200.0f, 100.0f}, .scale = V(0.5f)},
       {.anchorMin = V(0.0f), .anchorMax{0.5f, 1.0f}, .size = V(0.0f)}, {190, 375, 50, 50}},
      {"parent scale applies to the child's offsets", {.size{200.0f, 100.0f}, .scale = V(0.5f)},
       {.position{40.0f, 0.0f}, .size = V(20.0f)}, {255, 395, 10, 10}},
      {"child scale about its own pivot", {.size{200.0f, 100.0f}},
       {.anchorMin = V(0.0f), .anchorMax = V(0.0f), .pivot = V(0.0f), .size = V(10.0f), .scale = V(3.0f)}, {140, 350, 30, 30}},
      {"both scales", {.size{200.0f, 100.0f}, .scale = V(2.0f)},
       {.anchorMin = V(0.0f), .anchorMax = V(0.0f), .pivot = V(0.0f), .size = V(10.0f), .scale = V(3.0f)}, {40, 300, 60, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& parent = canvas.AddChild(std::string(c.name) + " parent");
    AddRect(parent, c.parent);
    // An object without a RectTransform between them changes nothing.
    GameObject& middle = parent.AddChild("plain");
    GameObject& child = middle.AddChild("child");
    const RectTransform& r = AddRect(child, c.child);
    // The search for the parent rectangle skips "plain", so the child is laid out in the
    // grandparent's rectangle.
    EXPECT_EQ(r.ParentRectTransform(), parent.GetComponent<RectTransform>());
    ExpectRect(r.ScreenRect(), c.expected);
  }
}

TEST_F(UiLayoutTest, TheScreenAnElementLaysOutIn) {
  // The root canvas itself always covers its screen.
  ExpectRect(canvas.GetComponent<RectTransform>()->ScreenRect(), {0, 0, 480, 800});

  // Without an ancestor rectangle, the canvas's screen; a larger reference
  // resolution is a larger screen.
  GameObject& wide = h.engine.CreateObject("Wide");
  // This canvas has no RectTransform at all, so the element below can only take its size from the
  // reference resolution.
  wide.AddComponent<Canvas>().referenceResolution = {1000.0f, 500.0f};
  GameObject& plain = wide.AddChild("plain");
  const RectTransform& inWide = AddRect(plain.AddChild("el"), {.anchorMin = V(0.0f), .anchorMax = V(1.0f), .size = V(0.0f)});
  ExpectRect(inWide.ScreenRect(), {0, 0, 1000, 500});

  // A nested canvas's rectangle is laid out like any element.
  GameObject& nested = canvas.AddChild("Nested");
  nested.AddComponent<Canvas>();
  // Unlike the root canvas, whose own anchors and size are ignored, a nested one obeys them: half
  // of 480 x 800 is 240 x 400.
  AddRect(nested, {.anchorMin = V(0.0f), .anchorMax = V(0.5f), .size = V(0.0f)});
  ExpectRect(nested.GetComponent<RectTransform>()->ScreenRect(), {0, 0, 240, 400});

  // Outside any canvas: the logical screen.
  const RectTransform& loose = AddRect(h.engine.CreateObject("Loose"), {.anchorMin = V(0.0f), .anchorMax = V(1.0f), .size = V(0.0f)});
  ExpectRect(loose.ScreenRect(), {0, 0, kLogicalScreenWidth, kLogicalScreenHeight});
}

TEST_F(UiLayoutTest, SettingOneOffsetKeepsTheOtherCorner) {
  // A scroll area stretched over the screen, 100 below the top and 20 from the right.
  RectTransform& r = AddRect(canvas.AddChild("Scroller"), {.anchorMin = V(0.0f), .anchorMax = V(1.0f), .pivot{0.3f, 0.7f}});
  r.SetOffsetMin({10.0f, 30.0f});
  r.SetOffsetMax({-20.0f, -100.0f});
  // The low corner is the offset itself, (10, 30). The size is what remains: 480 - 10 - 20 = 450
  // and 800 - 30 - 100 = 670.
  ExpectRect(r.ScreenRect(), {10, 30, 450, 670});

  // Reading the current x back and passing it on is how a single edge is changed. The top rises by
  // 100, so the height goes from 670 to 770 while the low corner stays.
  r.SetOffsetMax({r.OffsetMax().x, 0.0f});  // top edge to the top, right edge kept
  ExpectRect(r.ScreenRect(), {10, 30, 450, 770});
  // The left edge moves from 10 to 0 and the right edge stays at 460, so the width grows to 460.
  r.SetOffsetMin({0.0f, r.OffsetMin().y});
  ExpectRect(r.ScreenRect(), {0, 30, 460, 770});
  EXPECT_NEAR(r.OffsetMin().x, 0.0f, 1e-4f);
  EXPECT_NEAR(r.OffsetMax().y, 0.0f, 1e-4f);
}

TEST(UiRect, ContainsIncludesTheEdges) {
  // The rectangle spans 10 to 40 by 20 to 60; the first two points are its opposite corners.
  const UiRect r{10, 20, 30, 40};
  EXPECT_TRUE(r.Contains({10, 20}));
  EXPECT_TRUE(r.Contains({40, 60}));
  EXPECT_TRUE(r.Contains({25, 40}));
  EXPECT_FALSE(r.Contains({9.9f, 40}));
  EXPECT_FALSE(r.Contains({25, 60.1f}));
}

// ---- canvas groups ------------------------------------------------------------

TEST(UiCanvasGroups, CombineOverAncestorsAndIgnoreDisabledGroups) {
  EngineHarness h;
  GameObject& root = h.engine.CreateObject("Root");
  auto& outer = root.AddComponent<CanvasGroup>();
  // "Mid" carries no group, so the combination has to continue past an ancestor that has none.
  GameObject& leaf = root.AddChild("Mid").AddChild("Leaf");
  auto& inner = leaf.AddComponent<CanvasGroup>();
  outer.alpha = 0.5f;
  inner.alpha = 0.5f;
  // Alphas multiply along the way up: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(GroupAlpha(leaf), 0.25f);
  EXPECT_TRUE(GroupsAllowInteraction(leaf));
  EXPECT_TRUE(GroupsBlockRaycasts(leaf));

  // The inner group still allows both, so these results show that one refusing group is enough.
  outer.interactable = false;
  outer.blocksRaycasts = false;
  EXPECT_FALSE(GroupsAllowInteraction(leaf));
  EXPECT_FALSE(GroupsBlockRaycasts(leaf));

  outer.SetEnabled(false);  // a switched-off group has no say
  EXPECT_TRUE(GroupsAllowInteraction(leaf));
  EXPECT_TRUE(GroupsBlockRaycasts(leaf));
  // Only the inner group's 0.5 is left, so a disabled group drops out of the alpha product too.
  EXPECT_FLOAT_EQ(GroupAlpha(leaf), 0.5f);
}

// ---- drawing order ------------------------------------------------------------

std::vector<std::string> DrawnNames(const Engine& engine) {
  // Lists the names in the order in which the graphics are collected, which runs from the back to
  // the front.
  std::vector<std::string> names;
  for (const auto& g : CollectUiGraphics(engine)) names.push_back(g.graphic->GetGameObject().Name());
  return names;
}

TEST(UiDrawOrder, LayersBySortingOrderThenSceneOrder) {
  EngineHarness h;
  GameObject& front = h.engine.CreateObject("Front");
  // Created first but drawn last, so sorting order has to outrank scene order.
  front.AddComponent<Canvas>().sortingOrder = 5;
  front.AddChild("f1").AddComponent<Image>();
  GameObject& back = h.engine.CreateObject("Back");
  back.AddComponent<Canvas>();
  GameObject& b1 = back.AddChild("b1");
  b1.AddComponent<Image>();
  b1.AddChild("b1child").AddComponent<Text>();
  // Inline: drawn where it stands in its parent's hierarchy.
  GameObject& inlineCanvas = back.AddChild("Inline");
  // The large order is there to be ignored: without overrideSorting this canvas stays in Back's
  // layer at its place among the siblings.
  inlineCanvas.AddComponent<Canvas>().sortingOrder = 100;
  inlineCanvas.AddChild("i1").AddComponent<Image>();
  // A layer of its own, between Back and Front.
  GameObject& own = back.AddChild("Own");
  auto& ownCanvas = own.AddComponent<Canvas>();
  // Leaves Back's layer, so o1 is drawn after b2 and s1 although it stands before them in the
  // scene.
  ownCanvas.overrideSorting = true;
  ownCanvas.sortingOrder = 3;
  own.AddChild("o1").AddComponent<Image>();
  back.AddChild("b2").AddComponent<Image>();
  // Has the same order as Back, so the tie is settled by scene order and s1 follows all of Back's
  // own layer.
  GameObject& same = h.engine.CreateObject("SameAsBack");
  same.AddComponent<Canvas>();
  same.AddChild("s1").AddComponent<Image>();
  // A graphic without a canvas above it belongs to no layer and is not collected.
  h.engine.CreateObject("NoCanvas").AddComponent<Image>();

  // Order 0 comes first with Back and then SameAsBack, then order 3 with o1, then order 5 with f1.
  // Within a layer the hierarchy is walked depth first, so a parent comes before its child.
  EXPECT_THAT(DrawnNames(h.engine), ElementsAre("b1", "b1child", "i1", "b2", "s1", "o1", "f1"));

  const auto graphics = CollectUiGraphics(h.engine);
  // Index 2 is i1, the graphic of the inline canvas, and index 5 below is o1.
  EXPECT_EQ(graphics[2].canvas, back.GetComponent<Canvas>()) << "an inline canvas draws in its parent's layer";
  EXPECT_EQ(graphics[5].canvas, &ownCanvas);

  // Hidden: a disabled canvas (with the canvases inside it), an inactive
  // object, a disabled graphic.
  b1.GetComponent<Image>()->SetEnabled(false);
  GameObject& o2 = own.AddChild("o2");
  o2.AddComponent<Image>();
  o2.SetActive(false);
  front.GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_FALSE(front.GetComponent<Canvas>()->IsShown());
  EXPECT_THAT(DrawnNames(h.engine), ElementsAre("b1child", "i1", "b2", "s1", "o1"));
  // This also hides Own, although it sorts as a layer of its own: overrideSorting changes where a
  // canvas is drawn, not whether its ancestors let it show.
  back.GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_FALSE(ownCanvas.IsShown()) << "a canvas inside a disabled one is hidden with it";
  EXPECT_THAT(DrawnNames(h.engine), ElementsAre("s1"));
}

// ---- slider -------------------------------------------------------------------

TEST(UiSliderValue, IsClampedAndRounded) {
  struct Case {
    const char* name;
    float min, max;
    bool whole;
    float input, expected;
  };
  // The value is clamped first and rounded afterwards, so 12.7 becomes 10. Halves go to the even
  // neighbour: 2.5 gives 2 and 3.5 gives 4. Limits given the wrong way round still span 0 to 10,
  // so 12 becomes 10, and an empty range leaves its single value.
  const Case cases[] = {
      {"inside", 0, 10, false, 3.25f, 3.25f},
      {"below", 0, 10, false, -1, 0},
      {"above", 0, 10, false, 10.5f, 10},
      {"whole: rounds", 0, 10, true, 3.6f, 4},
      {"whole: half to even down", 0, 10, true, 2.5f, 2},
      {"whole: half to even up", 0, 10, true, 3.5f, 4},
      {"whole: clamped first", 0, 10, true, 12.7f, 10},
      {"reversed limits", 10, 0, false, 12, 10},
      {"empty range", 5, 5, false, 7, 5},
  };
  EngineHarness h;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& s = h.engine.CreateObject(c.name).AddComponent<Slider>();
    s.minValue = c.min;
    s.maxValue = c.max;
    s.wholeNumbers = c.whole;
    // The limits and the rounding flag are set before this call, since they decide what becomes of
    // the input.
    s.SetValue(c.input);
    EXPECT_FLOAT_EQ(s.Value(), c.expected);
  }
}

TEST(UiSliderValue, NotifiesEachChangeOnce) {
  EngineHarness h;
  auto& s = h.engine.CreateObject("Volume").AddComponent<Slider>();
  s.maxValue = 10.0f;
  std::vector<float> heard;
  s.onValueChanged.AddListener([&](float v) { heard.push_back(v); });

  s.SetValue(5.0f);
  s.SetValue(5.0f);             // unchanged: silent
  s.SetValue(20.0f);            // clamped to 10
  // The comparison is made on the clamped value, so a different input that ends at the same 10
  // stays silent.
  s.SetValue(11.0f);            // clamps to 10 again: unchanged
  s.SetValueWithoutNotify(2.0f);
  // NaN compares false with everything, so plain comparisons would not stop it; the value must
  // remain the 2 set before.
  s.SetValue(std::numeric_limits<float>::quiet_NaN());  // ignored
  EXPECT_FLOAT_EQ(s.Value(), 2.0f);
  // A quarter of the range up to 10 is 2.5. It is the third and last value heard, since the silent
  // 2 and the NaN are absent.
  s.SetNormalizedValue(0.25f);
  EXPECT_THAT(heard, ElementsAre(5.0f, 10.0f, 2.5f));
  EXPECT_FLOAT_EQ(s.NormalizedValue(), 0.25f);

  // Narrowed limits hold the value inside them.
  s.maxValue = 1.0f;
  // Only the field was changed and no setter ran, so the limit has to be applied on reading: the
  // 2.5 set before now reads as 1.
  EXPECT_FLOAT_EQ(s.Value(), 1.0f);
  EXPECT_FLOAT_EQ(s.NormalizedValue(), 1.0f);
}

// ---- scene files --------------------------------------------------------------

TEST(UiSceneFields, EveryNewComponentReadsItsFields) {
  EngineHarness h;
  const std::string text = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Menu", "components": [
      {"type": "Canvas", "enabled": false, "sortingOrder": 4, "overrideSorting": true, "referenceResolution": [480, 800]},
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1],
       "anchoredPosition": [3, 4], "sizeDelta": [-10, -20]}],
     "children": [
      {"name": "Ok", "components": [
        {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "interactable": false}]},
      {"name": "Label", "components": [{"type": "Text", "text": "hi", "raycastTarget": false}]},
      {"name": "Volume", "components": [
        {"type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": true, "value": 7, "interactable": false}]}]}]})";
  ASSERT_TRUE(h.engine.LoadSceneFromText("ui", text, "ui.json")) << ::testing::PrintToString(h.engine.LastSceneErrors());

  const Canvas* canvas = h.engine.Find("Menu")->GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_FALSE(canvas->IsEnabled());
  EXPECT_EQ(canvas->sortingOrder, 4);
  EXPECT_TRUE(canvas->overrideSorting);
  const RectTransform* rect = h.engine.Find("Menu")->GetComponent<RectTransform>();
  EXPECT_EQ(rect->anchorMax, glm::vec2(1.0f));
  EXPECT_EQ(rect->pivot, glm::vec2(0.0f, 1.0f));
  EXPECT_EQ(rect->anchoredPosition, glm::vec2(3.0f, 4.0f));
  EXPECT_EQ(rect->sizeDelta, glm::vec2(-10.0f, -20.0f));
  // The field is read directly, not through IsInteractable, which would also take enclosing groups
  // into account.
  EXPECT_FALSE(h.engine.Find("Menu/Ok")->GetComponent<Button>()->interactable);
  EXPECT_FALSE(h.engine.Find("Menu/Label")->GetComponent<Text>()->raycastTarget);
  const Slider* slider = h.engine.Find("Menu/Volume")->GetComponent<Slider>();
  // The file's own limits have to be in effect for this: 7 is kept because it lies within 0 to 10.
  EXPECT_FLOAT_EQ(slider->Value(), 7.0f);
  EXPECT_TRUE(slider->wholeNumbers);
  EXPECT_FALSE(slider->interactable);

  // The canvas writes its switch back out.
  JsonWriter w;
  canvas->WriteFields(w);
  // The enabled switch is written along with the canvas's own fields, so a disabled canvas does
  // not come back enabled after a save and load.
  EXPECT_EQ(w.Result().at("enabled"), false);
  EXPECT_EQ(w.Result().at("sortingOrder"), 4);

  // Two separate mistakes in one file: a pivot with one number instead of two, and a field that
  // the slider does not have.
  const std::string bad = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "C", "components": [{"type": "RectTransform", "pivot": [1]}, {"type": "Slider", "step": 1}]}]})";
  EXPECT_FALSE(h.engine.LoadSceneFromText("bad", bad, "bad.json"));
  // Both mistakes must be reported, so loading does not stop at the first. Each message gives the
  // source name and the path to the field; their order is left open.
  EXPECT_THAT(h.engine.LastSceneErrors(),
              ::testing::UnorderedElementsAre("bad.json: objects[0].components[0].pivot: expected an array of 2 numbers",
                                              "bad.json: objects[0].components[1].step: unknown field"));
}

// ---- signals ------------------------------------------------------------------

TEST(SignalListeners, AreCalledInOrderAndRemovedById) {
  Signal<int> s;
  std::vector<std::string> log;
  const ListenerId a = s.AddListener([&](int v) { log.push_back("a" + std::to_string(v)); });
  const ListenerId b = s.AddListener([&](int v) { log.push_back("b" + std::to_string(v)); });
  EXPECT_NE(a, b);
  // An empty listener is refused and answered with id 0, and the count below confirms that it was
  // not stored.
  EXPECT_EQ(s.AddListener(nullptr), 0u);
  EXPECT_EQ(s.ListenerCount(), 2u);
  s.Invoke(1);
  EXPECT_TRUE(s.RemoveListener(a));
  // Removing an id twice is harmless and reports false, which lets a caller tell whether the
  // listener was still there.
  EXPECT_FALSE(s.RemoveListener(a));
  s.Invoke(2);
  s.RemoveAllListeners();
  s.Invoke(3);
  EXPECT_THAT(log, ElementsAre("a1", "b1", "b2"));
  EXPECT_EQ(s.ListenerCount(), 0u);
}

TEST(SignalListeners, ChangesDuringAnInvoke) {
  struct Case {
    const char* name;
    // Builds the listeners on `s`, logging into `log`; returns nothing.
    void (*setup)(Event<>& s, std::vector<std::string>& log, std::vector<ListenerId>& ids);
    std::vector<std::string> firstInvoke;
    std::vector<std::string> secondInvoke;
  };
  const Case cases[] = {
      {"a listener removes itself",
       [](Event<>& s, std::vector<std::string>& log, std::vector<ListenerId>& ids) {
         ids.push_back(s.AddListener([&s, &log, &ids] {
           log.push_back("once");
           // By the time this runs, ids[0] holds the listener's own id. The next listener must
           // still be called although the list shrank during the walk.
           s.RemoveListener(ids[0]);
         }));
         s.AddListener([&log] { log.push_back("after"); });
       },
       {"once", "after"},
       {"after"}},
      {"a listener removes a later one, which is not called",
       [](Event<>& s, std::vector<std::string>& log, std::vector<ListenerId>& ids) {
         s.AddListener([&s, &log, &ids] {
           log.push_back("first");
           // The entry ids[0] does not exist yet when this lambda is created; it is filled just
           // below, before the first invoke.
           s.RemoveListener(ids[0]);
         });
         ids.push_back(s.AddListener([&log] { log.push_back("removed"); }));
         s.AddListener([&log] { log.push_back("last"); });
       },
       {"first", "last"},
       {"first", "last"}},
      {"a listener removes every listener",
       [](Event<>& s, std::vector<std::string>& log, std::vector<ListenerId>&) {
         s.AddListener([&s, &log] {
           log.push_back("clear");
           // This removes the running listener along with the waiting one, so the second invoke
           // finds nothing to call.
           s.RemoveAllListeners();
         });
         s.AddListener([&log] { log.push_back("never"); });
       },
       {"clear"},
       {}},
      {"a listener added during an invoke waits for the next",
       [](Event<>& s, std::vector<std::string>& log, std::vector<ListenerId>& ids) {
         s.AddListener([&s, &log, &ids] {
           log.push_back("adder");
           // The check keeps the second invoke from adding another listener. The added one is left
           // out of the invoke that created it, which also keeps a listener that adds listeners
           // from running without end.
           if (ids.empty()) ids.push_back(s.AddListener([&log] { log.push_back("added"); }));
         });
       },
       {"adder"},
       {"adder", "added"}},
      {"a listener invokes again",
       [](Event<>& s, std::vector<std::string>& log, std::vector<ListenerId>& ids) {
         s.AddListener([&s, &log, &ids] {
           log.push_back("outer");
           if (ids.empty()) {
             // The 0 is only a marker that the nested call was made; without it the listener would
             // invoke itself forever. The nested invoke runs to its end first, giving outer, then
             // outer and second from inside, then the outer call's own second.
             ids.push_back(0);
             s.Invoke();
           }
         });
         s.AddListener([&log] { log.push_back("second"); });
       },
       {"outer", "outer", "second", "second"},
       {"outer", "second"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Event<> s;
    std::vector<std::string> log;
    std::vector<ListenerId> ids;
    c.setup(s, log, ids);
    s.Invoke();
    EXPECT_EQ(log, c.firstInvoke);
    // Emptied between the invokes so that the second comparison shows only what the first one left
    // behind in the signal.
    log.clear();
    s.Invoke();
    EXPECT_EQ(log, c.secondInvoke);
  }
}

TEST(SignalListeners, ASignalDestroyedByItsListenerStopsQuietly) {
  auto owner = std::make_unique<Event<>>();
  std::vector<std::string> log;
  owner->AddListener([&] {
    log.push_back("destroy");
    // The signal is destroyed while its Invoke is still on the stack, so after this listener
    // returns, Invoke must neither touch the signal's members nor go on to the second listener.
    owner.reset();
  });
  owner->AddListener([&] { log.push_back("never"); });
  owner->Invoke();
  EXPECT_THAT(log, ElementsAre("destroy"));
  EXPECT_EQ(owner, nullptr);
}

}  // namespace
}  // namespace kestrova::platform
