/*
 * Pins down how a pointer position finds its target and what that target then hears, for interface
 * graphics, buttons, sliders and boxes of a 3D scene. The tests queue events with Push, Tap or
 * TapObject, and nothing is delivered until the harness steps a frame. Recorder components write
 * what they hear into the harness's shared log, and the step's result is compared with the
 * expected entries in order. Hit tests need no frame: they build a scene and ask for the object at
 * a point. UiScene supplies the canvases and panels, and SceneBehindUi adds a camera and boxes to
 * it.
 */
#include "platform/ui_input.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/physics.h"
#include "platform/scene3d.h"
#include "platform/ui.h"

namespace kestrova::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::EngineHarness;
using test::EventLog;

// Logs "<name>.Down" / ".Up" / ".Click"; each can also run an action.
class Recorder : public Component, public PointerHandler {
  KESTROVA_COMPONENT_NO_FIELDS("Recorder")
 public:
  using Action = std::function<void(const PointerEvent&)>;
  // The log is held by reference, so it must outlive the component; Handler passes the harness's
  // own log, which lets several recorders interleave their entries in one sequence.
  Recorder(EventLog& log, std::string name) : _log(log), _name(std::move(name)) {}

  void OnPointerDown(const PointerEvent& e) override { Hook("Down", onDown, e); }
  void OnPointerUp(const PointerEvent& e) override { Hook("Up", onUp, e); }
  void OnPointerClick(const PointerEvent& e) override { Hook("Click", onClick, e); }
  // A drag keeps its delta as well as its log entry, because the log carries names only. There is
  // no action to run for it, hence the nullptr, which becomes an empty Action.
  void OnPointerDrag(const PointerEvent& e) override {
    drags.push_back(e.delta);
    Hook("Drag", nullptr, e);
  }

  Action onDown, onUp, onClick;
  std::vector<glm::vec2> drags;  // the delta of each drag heard

 private:
  // The entry is written before the action runs, so a press is on record even when its action
  // disables or hides the object that heard it.
  void Hook(const char* what, const Action& action, const PointerEvent& e) {
    _log.push_back(_name + "." + what);
    // Calling an empty std::function throws, and most recorders have no action set.
    if (action) action(e);
  }
  EventLog& _log;
  std::string _name;
};

// An engine with helpers to build interface trees. Panels are placed by
// their lower-left corner and size within their parent's rectangle.
struct UiScene {
  EngineHarness h;
  // Bound to a part of h, so h has to stay declared above it: members are initialised in
  // declaration order.
  UiInput& input = h.engine.Input();

  GameObject& MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject& o = h.engine.CreateObject(name);
    o.AddComponent<Canvas>().sortingOrder = sortingOrder;
    o.AddComponent<RectTransform>();
    return o;
  }
  // Static because it needs only the parent, which lets the table cases below call it without
  // naming a scene.
  static GameObject& Panel(GameObject& parent, const std::string& name, UiRect r, bool image = true) {
    GameObject& o = parent.AddChild(name);
    auto& rect = o.AddComponent<RectTransform>();
    // With anchors and pivot all at the parent's lower-left corner, anchoredPosition is the
    // panel's own lower-left corner and sizeDelta is its full size. Separate anchors would add a
    // share of the parent's size to it.
    rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.0f);
    rect.anchoredPosition = {r.x, r.y};
    rect.sizeDelta = {r.width, r.height};
    // Without the image the panel is a bare rectangle, which the text cases need so that the Text
    // is the only graphic that can be hit.
    if (image) o.AddComponent<Image>();
    return o;
  }
  Recorder& Handler(GameObject& o, const std::string& name) { return o.AddComponent<Recorder>(h.log, name); }
  std::string HitName(glm::vec2 p) const {
    // A miss is a null pointer; it is turned into an empty name so that a table can state
    // "nothing" as an expected string.
    const GameObject* o = input.HitTest(p);
    return o ? o->Name() : "";
  }
  // Only type, position and pointer id are given. A move's delta is left at its default here and
  // is worked out on the input side, as the drag test shows.
  void Push(PointerEventType type, glm::vec2 p, int pointerId = 0) { input.Push(PointerEvent{type, p, pointerId}); }
};

// The square spans 0 to 100 on both axes and kInside is its middle, so panels built from it on a
// root canvas overlap completely and only the drawing order decides which is hit.
constexpr UiRect kSquare{0, 0, 100, 100};
constexpr glm::vec2 kInside{50, 50};

TEST(UiHitTest, TheGraphicDrawnOnTopWins) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the builders capture nothing; whatever they need
    // comes in through the scene.
    void (*build)(UiScene& s);
    const char* expected;  // "" = nothing
    glm::vec2 point = kInside;
  };
  const Case cases[] = {
      {"a later sibling is on top",
       [](UiScene& s) {
         // A and B cover the same area, so B can only win by being the later child.
         GameObject& c = s.MakeCanvas("C");
         UiScene::Panel(c, "A", kSquare);
         UiScene::Panel(c, "B", kSquare);
       },
       "B"},
      {"a child is on top of its parent",
       [](UiScene& s) {
         GameObject& a = UiScene::Panel(s.MakeCanvas("C"), "A", kSquare);
         // The child spans 10 to 90 and thus contains the tested point (50, 50), as its parent
         // does.
         UiScene::Panel(a, "child", {10, 10, 80, 80});
       },
       "child"},
      {"a higher sortingOrder wins though earlier in the scene",
       [](UiScene& s) {
         // The winning canvas is created first on purpose: by scene order alone C2 would be on
         // top.
         UiScene::Panel(s.MakeCanvas("C1", 1), "A", kSquare);
         UiScene::Panel(s.MakeCanvas("C2", 0), "B", kSquare);
       },
       "A"},
      {"equal sortingOrder: the later canvas",
       [](UiScene& s) {
         UiScene::Panel(s.MakeCanvas("C1"), "A", kSquare);
         UiScene::Panel(s.MakeCanvas("C2"), "B", kSquare);
       },
       "B"},
      {"a disabled canvas catches nothing",
       [](UiScene& s) {
         UiScene::Panel(s.MakeCanvas("C1"), "A", kSquare);
         // With order 9 this canvas would beat C1 if it took part at all, so a hit on A shows that
         // it is left out rather than merely sorted lower.
         GameObject& c2 = s.MakeCanvas("C2", 9);
         UiScene::Panel(c2, "B", kSquare);
         c2.GetComponent<Canvas>()->SetEnabled(false);
       },
       "A"},
      {"an inactive object catches nothing",
       [](UiScene& s) {
         GameObject& c = s.MakeCanvas("C");
         UiScene::Panel(c, "A", kSquare);
         UiScene::Panel(c, "B", kSquare).SetActive(false);
       },
       "A"},
      {"a disabled image catches nothing",
       [](UiScene& s) {
         GameObject& c = s.MakeCanvas("C");
         UiScene::Panel(c, "A", kSquare);
         UiScene::Panel(c, "B", kSquare).GetComponent<Image>()->SetEnabled(false);
       },
       "A"},
      {"raycastTarget off lets the pointer through",
       [](UiScene& s) {
         GameObject& c = s.MakeCanvas("C");
         UiScene::Panel(c, "A", kSquare);
         UiScene::Panel(c, "B", kSquare).GetComponent<Image>()->raycastTarget = false;
       },
       "A"},
      {"a text catches the pointer",
       [](UiScene& s) {
         GameObject& c = s.MakeCanvas("C");
         UiScene::Panel(c, "A", kSquare);
         // The panel is made without an image, so the Text alone has to catch the pointer.
         UiScene::Panel(c, "B", kSquare, false).AddComponent<Text>();
       },
       "B"},
      {"a text with raycastTarget off does not",
       [](UiScene& s) {
         GameObject& c = s.MakeCanvas("C");
         UiScene::Panel(c, "A", kSquare);
         UiScene::Panel(c, "B", kSquare, false).AddComponent<Text>().raycastTarget = false;
       },
       "A"},
      {"a group that does not block raycasts, two levels up",
       [](UiScene& s) {
         GameObject& c = s.MakeCanvas("C");
         UiScene::Panel(c, "A", kSquare);
         // Neither "Group" nor "plain" has a RectTransform, so B is still laid out in the canvas's
         // rectangle and lies over A. The setting has to be found by walking up past B's direct
         // parent.
         GameObject& group = c.AddChild("Group");
         group.AddComponent<CanvasGroup>().blocksRaycasts = false;
         UiScene::Panel(group.AddChild("plain"), "B", kSquare);
       },
       "A"},
      {"a graphic without a RectTransform is not hit",
       [](UiScene& s) {
         GameObject& c = s.MakeCanvas("C");
         UiScene::Panel(c, "A", kSquare);
         // B is the later sibling and would win, but without a rectangle there is no area to test
         // the point against.
         c.AddChild("B").AddComponent<Image>();
       },
       "A"},
      {"a graphic outside any canvas is not hit",
       [](UiScene& s) { UiScene::Panel(s.h.engine.CreateObject("NoCanvas"), "B", kSquare); }, ""},
      {"a point outside every graphic",
       [](UiScene& s) { UiScene::Panel(s.MakeCanvas("C"), "A", kSquare); }, "", {300, 300}},
      {"the rectangle's edge counts",
       [](UiScene& s) { UiScene::Panel(s.MakeCanvas("C"), "A", kSquare); }, "A", {100, 100}},
      {"an inline canvas draws in hierarchy order",
       [](UiScene& s) {
         GameObject& c = s.MakeCanvas("C");
         GameObject& n = c.AddChild("N");
         // Without overrideSorting the 5 has no effect: N's content is drawn at N's place in C,
         // before the later sibling B.
         n.AddComponent<Canvas>().sortingOrder = 5;
         UiScene::Panel(n, "A", kSquare);
         UiScene::Panel(c, "B", kSquare);
       },
       "B"},
      {"a canvas with overrideSorting draws over its later siblings",
       [](UiScene& s) {
         GameObject& c = s.MakeCanvas("C");
         GameObject& n = c.AddChild("N");
         auto& canvas = n.AddComponent<Canvas>();
         // This takes N out of C's drawing order into a layer of its own. Its order 1 is above C's
         // 0, so A beats B although B comes later in the hierarchy.
         canvas.overrideSorting = true;
         canvas.sortingOrder = 1;
         UiScene::Panel(n, "A", kSquare);
         UiScene::Panel(c, "B", kSquare);
       },
       "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new engine, so canvases left by one case cannot cover the panels of the
    // next.
    UiScene s;
    c.build(s);
    EXPECT_EQ(s.HitName(c.point), c.expected);
  }
}

TEST(UiPointer, ATapPressesReleasesAndClicksAtTheStartOfTheNextFrame) {
  UiScene s;
  GameObject& button = UiScene::Panel(s.MakeCanvas("C"), "Button", kSquare);
  s.Handler(button, "b");
  test::Probe& probe = s.h.engine.CreateObject("P").AddComponent<test::Probe>(s.h.log, "probe");
  // Runs one frame and empties the log first, so that nothing logged while the probe comes up
  // mixes with the entries checked below.
  s.h.Step();
  s.h.Take();

  s.input.Tap(kInside);
  // A tap is two queued events, a Down and an Up at the same point; the click is not queued but
  // follows from the pair.
  EXPECT_EQ(s.input.PendingCount(), 2u);
  EXPECT_THAT(s.h.Take(), IsEmpty()) << "queued, not delivered";
  // Runs inside the frame's update, after both events were delivered, so the button must no longer
  // be held even though its press arrived in this same frame.
  probe.onUpdate = [&](test::Probe&) { EXPECT_NE(s.input.PressedObject(), &button) << "released already"; };
  // The order of entries is the point here: the whole tap comes before the first Update, so game
  // code sees its results in the same frame.
  EXPECT_THAT(s.h.Step(), ElementsAre("b.Down", "b.Up", "b.Click", "probe.Update", "probe.LateUpdate"));
  // The events stay readable for the frame that delivered them and are gone after the next step.
  // Click is not among them, as it is derived.
  ASSERT_EQ(s.input.FrameEvents().size(), 2u);
  EXPECT_EQ(s.input.FrameEvents()[0].type, PointerEventType::Down);
  EXPECT_EQ(s.input.FrameEvents()[1].type, PointerEventType::Up);

  probe.onUpdate = nullptr;
  s.h.Step();
  EXPECT_THAT(s.input.FrameEvents(), IsEmpty());
}

TEST(UiPointer, PressAndReleaseAcrossFramesAndObjects) {
  UiScene s;
  GameObject& canvas = s.MakeCanvas("C");
  GameObject& a = UiScene::Panel(canvas, "A", kSquare);
  // B spans x 200 to 300, leaving a gap from 100 to 200. The point (250, 50) is on B, while (150,
  // 400) is on neither panel.
  GameObject& b = UiScene::Panel(canvas, "B", {200, 0, 100, 100});
  s.Handler(a, "a");
  s.Handler(b, "b");

  // Released over another handler: the pressed one hears the release, nobody clicks.
  s.Push(PointerEventType::Down, kInside);
  EXPECT_THAT(s.h.Step(), ElementsAre("a.Down"));
  EXPECT_EQ(s.input.PressedObject(), &a);
  s.Push(PointerEventType::Up, {250, 50});
  // The release goes to the object that holds the press, not to the one under the pointer, so A
  // can undo its pressed state. B hears nothing.
  EXPECT_THAT(s.h.Step(), ElementsAre("a.Up"));
  EXPECT_EQ(s.input.PressedObject(), nullptr);

  // Released over nothing.
  s.Push(PointerEventType::Down, kInside);
  s.Push(PointerEventType::Up, {150, 400});
  EXPECT_THAT(s.h.Step(), ElementsAre("a.Down", "a.Up"));

  // A release without a press, and a press on nothing, reach nobody.
  s.Push(PointerEventType::Up, kInside);
  // The press on empty space holds no object, so the release that follows over A has nothing to
  // complete and does not count as a click.
  s.Push(PointerEventType::Down, {150, 400});
  s.Push(PointerEventType::Up, kInside);
  EXPECT_THAT(s.h.Step(), IsEmpty());

  // Two pointers at once are independent.
  s.Push(PointerEventType::Down, kInside, 0);
  s.Push(PointerEventType::Down, {250, 50}, 1);
  s.Push(PointerEventType::Up, kInside, 0);
  // The press is kept per pointer id: releasing pointer 0 clicks A while pointer 1 goes on holding
  // B into the next frame.
  EXPECT_THAT(s.h.Step(), ElementsAre("a.Down", "b.Down", "a.Up", "a.Click"));
  EXPECT_EQ(s.input.PressedObject(1), &b);
  s.Push(PointerEventType::Up, {250, 50}, 1);
  EXPECT_THAT(s.h.Step(), ElementsAre("b.Up", "b.Click"));

  // A second press of a pointer whose release was lost releases the first.
  s.Push(PointerEventType::Down, kInside);
  s.Push(PointerEventType::Down, {250, 50});
  // A hears its missing release before B is pressed, so it is not left held. It gets no click,
  // since the pointer is over B by then.
  EXPECT_THAT(s.h.Step(), ElementsAre("a.Down", "a.Up", "b.Down"));
}

TEST(UiPointer, EventsBubbleToTheNearestHandler) {
  UiScene s;
  GameObject& canvas = s.MakeCanvas("C");
  // This handler is the outermost one and appears in none of the expected logs: an event stops at
  // the nearest enabled handler and does not travel further up.
  s.Handler(canvas, "canvas");
  GameObject& card = UiScene::Panel(canvas, "Card", {0, 0, 200, 200});
  s.Handler(card, "card");
  GameObject& plain = card.AddChild("plain");  // no rectangle, no graphic
  GameObject& icon = UiScene::Panel(plain, "Icon", {0, 0, 50, 50});
  GameObject& label = UiScene::Panel(card, "Label", {100, 100, 50, 50}, false);
  label.AddComponent<Text>();
  GameObject& badge = UiScene::Panel(card, "Badge", {150, 0, 50, 50});
  // The disabled recorder does not stop the badge's image from being hit; only the search for a
  // handler passes over it.
  s.Handler(badge, "badge").SetEnabled(false);

  EXPECT_EQ(s.input.HitTest({10, 10}), &icon);
  // The hit object and the handler object differ: the search starts at the icon, finds no handler
  // on it or on "plain", and ends at the card.
  EXPECT_EQ(FindPointerHandlerObject(&icon), &card);

  // Pressed on the icon, released on the label: both are the card's.
  s.Push(PointerEventType::Down, {10, 10});
  // The point (120, 120) lies in the label, which spans 100 to 150. The click still counts because
  // press and release are compared by the handler they bubble to, not by the graphic that was hit.
  s.Push(PointerEventType::Up, {120, 120});
  EXPECT_THAT(s.h.Step(), ElementsAre("card.Down", "card.Up", "card.Click"));

  // A disabled handler is passed over.
  s.input.Tap({160, 10});
  EXPECT_THAT(s.h.Step(), ElementsAre("card.Down", "card.Up", "card.Click"));
  badge.GetComponent<Recorder>()->SetEnabled(true);
  s.input.Tap({160, 10});
  EXPECT_THAT(s.h.Step(), ElementsAre("badge.Down", "badge.Up", "badge.Click"));
}

TEST(UiPointer, EveryHandlerOfTheObjectHearsTheEvent) {
  UiScene s;
  GameObject& o = UiScene::Panel(s.MakeCanvas("C"), "O", kSquare);
  Recorder& first = s.Handler(o, "first");
  Recorder& second = s.Handler(o, "second");
  s.input.Tap(kInside);
  // Delivery goes event by event: both handlers hear the Down before either hears the Up, in the
  // order the components were added.
  EXPECT_THAT(s.h.Step(), ElementsAre("first.Down", "second.Down", "first.Up", "second.Up", "first.Click",
                                      "second.Click"));

  // A handler switched off by an earlier one in the same delivery is skipped.
  first.onDown = [&](const PointerEvent&) { second.SetEnabled(false); };
  s.input.Tap(kInside);
  EXPECT_THAT(s.h.Step(), ElementsAre("first.Down", "first.Up", "first.Click"));
}

TEST(UiPointer, HandlersMayChangeTheSceneWhileEventsAreDelivered) {
  UiScene s;
  GameObject& canvas = s.MakeCanvas("C");
  GameObject& a = UiScene::Panel(canvas, "A", kSquare);
  Recorder& ra = s.Handler(a, "a");

  // A tap queued by a handler waits for the next frame.
  ra.onClick = [&](const PointerEvent&) {
    ra.onClick = nullptr;
    s.input.Tap(kInside);
  };
  s.input.Tap(kInside);
  EXPECT_THAT(s.h.Step(), ElementsAre("a.Down", "a.Up", "a.Click"));
  // This frame delivers the tap that was queued from inside the click. Had the queue been drained
  // until empty, all six entries would have come in the step before.
  EXPECT_THAT(s.h.Step(), ElementsAre("a.Down", "a.Up", "a.Click"));

  // Hidden by its own press: the release is not delivered to an inactive object.
  ra.onDown = [&](const PointerEvent&) { a.SetActive(false); };
  s.input.Tap(kInside);
  EXPECT_THAT(s.h.Step(), ElementsAre("a.Down"));
  a.SetActive(true);
  // The action must be removed before the next part, or its press would hide the object again.
  ra.onDown = nullptr;

  // Destroyed between press and release.
  s.Push(PointerEventType::Down, kInside);
  EXPECT_THAT(s.h.Step(), ElementsAre("a.Down"));
  a.Destroy();
  s.h.Step();
  // The pressed object is forgotten once it is destroyed, so the release sent afterwards finds no
  // target instead of a stale one.
  EXPECT_EQ(s.input.PressedObject(), nullptr);
  s.Push(PointerEventType::Up, kInside);
  EXPECT_THAT(s.h.Step(), IsEmpty());
}

TEST(UiPointer, TapPointsComeFromTheScreenRectangle) {
  UiScene s;
  GameObject& canvas = s.MakeCanvas("C");
  GameObject& a = UiScene::Panel(canvas, "A", {100, 200, 50, 30});
  s.Handler(a, "a");
  ASSERT_TRUE(s.input.TapPointFor(a).has_value());
  // The tap point is the middle of the rectangle: 100 + 50 / 2 = 125 and 200 + 30 / 2 = 215.
  EXPECT_EQ(*s.input.TapPointFor(a), glm::vec2(125, 215));
  EXPECT_EQ(s.input.TapPointFor(s.h.engine.CreateObject("Loose")), std::nullopt);

  EXPECT_TRUE(s.input.TapObject(a));
  // An object without a rectangle has no tap point, so the call reports failure instead of tapping
  // somewhere arbitrary.
  EXPECT_FALSE(s.input.TapObject(*s.h.engine.Find("Loose")));
  EXPECT_THAT(s.h.Step(), ElementsAre("a.Down", "a.Up", "a.Click"));
}

// ---- controls ---------------------------------------------------------------

TEST(UiButton, FiresOnlyWhileInteractable) {
  struct Case {
    const char* name;
    bool interactable;
    bool groupInteractable;
    bool groupEnabled;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> all{"pressed", "released", "clicked"};
  const Case cases[] = {
      {"interactable", true, true, true, all},
      {"not interactable", false, true, true, {}},
      {"an enclosing group is not interactable", true, false, true, {}},
      {"that group is switched off", true, false, false, all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiScene s;
    GameObject& canvas = s.MakeCanvas("C");
    // Stands guard above the button: had an uninteractable button let its events bubble, this
    // recorder would log them and the step would not come back empty.
    s.Handler(canvas, "canvas");
    auto& group = canvas.AddComponent<CanvasGroup>();
    group.interactable = c.groupInteractable;
    // A disabled group has no say, so the last case expects all three signals even though the
    // group's own flag is false.
    group.SetEnabled(c.groupEnabled);
    // The button is a grandchild of the group's object, with a plain object between them, so the
    // group must be looked up through the ancestors.
    GameObject& o = UiScene::Panel(canvas.AddChild("row"), "Ok", kSquare);
    Button& button = o.AddComponent<Button>();
    button.SetInteractable(c.interactable);
    std::vector<std::string> heard;
    button.onPressed.AddListener([&] { heard.push_back("pressed"); });
    button.onReleased.AddListener([&] { heard.push_back("released"); });
    button.onClick.AddListener([&] { heard.push_back("clicked"); });

    s.input.Tap(kInside);
    EXPECT_THAT(s.h.Step(), IsEmpty()) << "the button takes the press even when it ignores it";
    EXPECT_EQ(heard, c.expected);
    // IsInteractable combines the button's own flag with the enabled groups above it, so it has to
    // agree with whether any signal was heard.
    EXPECT_EQ(button.IsInteractable(), !c.expected.empty());
  }
}

TEST(UiButton, ReleasedElsewhereIsNoClick) {
  UiScene s;
  GameObject& o = UiScene::Panel(s.MakeCanvas("C"), "Ok", kSquare);
  Button& button = o.AddComponent<Button>();
  std::vector<std::string> heard;
  button.onPressed.AddListener([&] { heard.push_back("pressed"); });
  button.onReleased.AddListener([&] { heard.push_back("released"); });
  button.onClick.AddListener([&] { heard.push_back("clicked"); });
  s.Push(PointerEventType::Down, kInside);
  // The point is outside the button, which still hears the release of its press and can leave the
  // pressed look, but does not fire onClick.
  s.Push(PointerEventType::Up, {300, 300});
  s.h.Step();
  EXPECT_THAT(heard, ElementsAre("pressed", "released"));
}

TEST(UiSlider, APressMovesTheValueToThePoint) {
  UiScene s;
  // The bar spans x 100 to 300, so a press at x gives (x - 100) / 200 of the range up to 10.
  GameObject& o = UiScene::Panel(s.MakeCanvas("C"), "Volume", {100, 0, 200, 50});
  Slider& slider = o.AddComponent<Slider>();
  slider.maxValue = 10.0f;
  slider.wholeNumbers = true;
  std::vector<float> heard;
  slider.onValueChanged.AddListener([&](float v) { heard.push_back(v); });

  s.input.Tap({150, 25});  // a quarter of the way: 2.5, rounded to even
  s.h.Step();
  // The point lies exactly on the right edge, which counts as inside, and gives the full value 10.
  s.input.Tap({300, 25});
  s.h.Step();
  slider.SetInteractable(false);
  // At the left end this press would set 0; the value staying at 10 shows that it was ignored.
  s.input.Tap({100, 25});
  s.h.Step();
  EXPECT_THAT(heard, ElementsAre(2.0f, 10.0f));
  EXPECT_FLOAT_EQ(slider.Value(), 10.0f);
}

TEST(UiSlider, ADragFollowsThePointerUntilReleased) {
  UiScene s;
  GameObject& o = UiScene::Panel(s.MakeCanvas("C"), "Volume", {100, 0, 200, 50});
  Slider& slider = o.AddComponent<Slider>();
  slider.maxValue = 10.0f;
  std::vector<float> heard;
  slider.onValueChanged.AddListener([&](float v) { heard.push_back(v); });

  s.Push(PointerEventType::Down, {120, 25});
  s.Push(PointerEventType::Move, {200, 30});  // off the bar vertically: still held
  s.Push(PointerEventType::Move, {400, 300});  // past the end: clamped
  s.Push(PointerEventType::Up, {400, 300});
  // At x = 150 this would give 2.5, so the absence of a fourth value shows that the release ended
  // the drag.
  s.Push(PointerEventType::Move, {150, 25});  // a hovering pointer moves nothing
  s.h.Step();
  // From 120 the value is 20 / 200 * 10 = 1, from 200 it is 5, and from 400 it would be 15 but is
  // held at 10. A press and each held move report once.
  EXPECT_THAT(heard, ElementsAre(1.0f, 5.0f, 10.0f));
}

TEST(UiPointer, MovesReachOnlyWhatHoldsThePressWithTheirDelta) {
  UiScene s;
  GameObject& canvas = s.MakeCanvas("C");
  GameObject& a = UiScene::Panel(canvas, "A", kSquare);
  GameObject& b = UiScene::Panel(canvas, "B", {200, 0, 100, 100});
  Recorder& onA = s.Handler(a, "a");
  s.Handler(b, "b");

  s.Push(PointerEventType::Down, {10, 10});
  s.Push(PointerEventType::Move, {40, 50});
  s.Push(PointerEventType::Move, {250, 50});  // over B: A keeps the drag
  s.Push(PointerEventType::Up, {250, 50});
  s.Push(PointerEventType::Move, {260, 50});  // hovering: nobody drags
  EXPECT_THAT(s.h.Step(), ElementsAre("a.Down", "a.Drag", "a.Drag", "a.Up"));
  // Each delta is the way from the pointer's previous position, not from the press: (40 - 10, 50 -
  // 10), then (250 - 40, 50 - 50).
  EXPECT_THAT(onA.drags, ElementsAre(glm::vec2(30, 40), glm::vec2(210, 0)));
}

// A 3D scene behind the interface: a camera at the origin looking along +Z
// (aspect of the logical screen), boxes in front of it.
struct SceneBehindUi : UiScene {
  SceneBehindUi() {
    GameObject& eye = h.engine.CreateObject("Eye");
    // The components are kept as pointers so that a case can switch off the camera or the ray
    // caster separately.
    camera = &eye.AddComponent<Camera>();
    raycaster = &eye.AddComponent<PhysicsRaycaster>();
  }
  // With a parent given, the position is relative to it, as only the local position is set.
  GameObject& Box(const std::string& name, glm::vec3 position, GameObject* parent = nullptr) {
    GameObject& o = parent ? parent->AddChild(name) : h.engine.CreateObject(name);
    o.GetTransform().SetLocalPosition(position);
    o.AddComponent<BoxCollider>();
    return o;
  }
  // The middle of the 480 x 800 logical screen, where the camera's ray runs straight along +Z and
  // meets boxes placed at x = y = 0.
  static constexpr glm::vec2 kCentre{240, 400};
  Camera* camera = nullptr;
  PhysicsRaycaster* raycaster = nullptr;
};

TEST(UiSceneHitTest, TheInterfaceFirstThenTheNearestBoxOfAScreenCamera) {
  struct Case {
    const char* name;
    void (*build)(SceneBehindUi& s);
    const char* expected;  // "" = nothing
  };
  const Case cases[] = {
      {"the nearer of two boxes",
       [](SceneBehindUi& s) {
         // The far box is created first, so the hit on the near one comes from distance and not
         // from scene order.
         s.Box("Far", {0, 0, 8});
         s.Box("Near", {0, 0, 4});
       },
       "Near"},
      {"an interface graphic over the box takes the press",
       [](SceneBehindUi& s) {
         s.Box("Near", {0, 0, 4});
         UiScene::Panel(s.MakeCanvas("C"), "Cover", {0, 0, 480, 800});
       },
       "Cover"},
      {"an interface graphic that lets the pointer through does not",
       [](SceneBehindUi& s) {
         s.Box("Near", {0, 0, 4});
         UiScene::Panel(s.MakeCanvas("C"), "Cover", {0, 0, 480, 800}).GetComponent<Image>()->raycastTarget = false;
       },
       "Near"},
      {"a camera without a ray caster casts nothing",
       [](SceneBehindUi& s) {
         s.Box("Near", {0, 0, 4});
         s.raycaster->SetEnabled(false);
       },
       ""},
      {"a disabled camera casts nothing",
       [](SceneBehindUi& s) {
         s.Box("Near", {0, 0, 4});
         s.camera->SetEnabled(false);
       },
       ""},
      {"a camera drawing into a texture is reached through its picture, not the screen",
       [](SceneBehindUi& s) {
         s.Box("Near", {0, 0, 4});
         s.camera->targetTexture = "item";
       },
       ""},
      {"beyond the far plane",
       [](SceneBehindUi& s) {
         s.Box("Near", {0, 0, 4});
         // The front face of the box is at z = 3.5, behind the far plane at 3.
         s.camera->farClipPlane = 3.0f;
       },
       ""},
      {"the nearest box over every screen camera",
       [](SceneBehindUi& s) {
         s.Box("SeenByFirst", {0, 0, 6});
         GameObject& second = s.h.engine.CreateObject("Eye2");
         // The second camera stands 100 units to the side, so each camera sees only its own box at
         // the screen's centre. The front faces are 5.5 and 2.5 units away, and the smaller
         // distance wins across cameras.
         second.GetTransform().SetLocalPosition({100, 0, 0});
         second.AddComponent<Camera>();
         second.AddComponent<PhysicsRaycaster>();
         s.Box("SeenBySecond", {100, 0, 3});
       },
       "SeenBySecond"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneBehindUi s;
    c.build(s);
    EXPECT_EQ(s.HitName(SceneBehindUi::kCentre), c.expected);
  }
}

TEST(UiScenePointer, ABoxPressedAndReleasedIsClickedThroughItsNearestHandler) {
  SceneBehindUi s;
  GameObject& panel = s.h.engine.CreateObject("Panel");
  s.Handler(panel, "panel");
  // The key has the collider but no handler, and its parent has the handler but no collider, so
  // the hit must bubble just as it does for interface objects.
  GameObject& key = s.Box("Key", {0, 0, 4}, &panel);
  const PointerHit hit = s.input.Raycast(SceneBehindUi::kCentre);
  EXPECT_EQ(hit.object, &key);
  EXPECT_EQ(hit.camera, s.camera);
  // The box is centred at z = 4 and reaches half a unit towards the camera, so its front face is
  // at 3.5. The near plane's distance comes off that.
  EXPECT_NEAR(hit.distance, 3.5f - s.camera->nearClipPlane, 1e-3f);  // rays start on the near plane

  s.input.Tap(SceneBehindUi::kCentre);
  EXPECT_THAT(s.h.Step(), ElementsAre("panel.Down", "panel.Up", "panel.Click"));
  // Released off the box: the release, no click.
  s.Push(PointerEventType::Down, SceneBehindUi::kCentre);
  // The ray through this screen corner misses the box, so the press ends without a click.
  s.Push(PointerEventType::Up, {10, 10});
  EXPECT_THAT(s.h.Step(), ElementsAre("panel.Down", "panel.Up"));
}

TEST(UiPointer, AButtonFromASceneFileIsTapped) {
  UiScene s;
  const std::string text = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
      {"name": "Ok", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [40, 40], "sizeDelta": [80, 40]},
        {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Menu", "components": [{"type": "Canvas", "enabled": false, "sortingOrder": 10}], "children": [
      {"name": "Cover", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image"}, {"type": "Button"}]}]}]})";
  ASSERT_TRUE(s.h.engine.LoadSceneFromText("ui", text, "ui.json")) << ::testing::PrintToString(s.h.engine.LastSceneErrors());
  GameObject& ok = *s.h.engine.Find("Canvas/Ok");
  int okClicks = 0;
  int coverClicks = 0;
  ok.GetComponent<Button>()->onClick.AddListener([&] { ++okClicks; });
  s.h.engine.Find("Menu/Cover")->GetComponent<Button>()->onClick.AddListener([&] { ++coverClicks; });

  // The button spans 40 to 120 by 40 to 80, with its middle at (80, 60).
  EXPECT_EQ(s.input.TapPointFor(ok), glm::vec2(80, 60));
  ASSERT_TRUE(s.input.TapObject(ok));
  s.h.Step();
  EXPECT_EQ(okClicks, 1);

  // The menu shown covers the screen and takes the tap.
  s.h.engine.Find("Menu")->GetComponent<Canvas>()->SetEnabled(true);
  // TapObject succeeds even though the button is now covered: it only queues a tap at the button's
  // middle, and delivery then hit-tests that point. The menu's canvas has order 10, so its
  // stretched cover receives the click.
  ASSERT_TRUE(s.input.TapObject(ok));
  s.h.Step();
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(coverClicks, 1);
}

}  // namespace
}  // namespace kestrova::platform
