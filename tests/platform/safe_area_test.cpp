/*
 * Checks that a panel is fitted to the part of the screen a device reports as safe. Each canvas
 * test builds a scene whose engine runs on a fixed device, adds the panel, and reads its rectangle
 * or anchors straight away, so the fit must have happened by the time the component is added. The
 * last test checks the areas that the device types report by themselves.
 */
#include "platform/safe_area.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/ui.h"
#include "support/test_support.h"

namespace kestrova::platform {
namespace {

// A canvas on a device with the given screen and safe area, and a panel
// under it (stretched over the canvas before the fit).
struct SafeAreaScene {
  // Declared before the engine because the engine's settings take its path; it is also destroyed
  // after the engine.
  test::TempDir saves;
  Engine engine;
  // Not owned; null until AddPanel runs.
  RectTransform* panel = nullptr;

  SafeAreaScene(ScreenArea screen, ScreenArea safe)
      : engine(EngineSettings{KESTROVA_TEST_DATA, saves.Path()}, MakeDevice(screen, safe)) {}

  static std::unique_ptr<DeviceInfo> MakeDevice(ScreenArea screen, ScreenArea safe) {
    auto device = std::make_unique<FixedDeviceInfo>("English");
    device->SetScreen(screen, safe);
    return device;
  }
  SafeAreaCanvas& AddPanel() {
    GameObject& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    GameObject& o = canvas.AddChild("Safe");
    panel = &o.AddComponent<RectTransform>();
    panel->SetAnchors({0, 0}, {1, 1});
    panel->SetSizeDelta({0, 0});
    // Added last, since setting the anchors afterwards would overwrite the fit.
    return o.AddComponent<SafeAreaCanvas>();
  }
};

TEST(SafeAreaCanvas, FitsThePanelToTheDevicesSafeArea) {
  struct Case {
    const char* name;
    ScreenArea screen;
    ScreenArea safe;
    UiRect expected;  // the panel on the 480 x 800 logical screen
  };
  // Device pixels are scaled to logical units: 1080 / 480 = 2.25 for the notched phone, so y is 90
  // / 2.25 = 40 and the height 1620 / 2.25 = 720.
  const Case cases[] = {
      {"the whole screen", {0, 0, 480, 800}, {0, 0, 480, 800}, {0, 0, 480, 800}},
      {"a phone with a notch and a home bar", {0, 0, 1080, 1800}, {0, 90, 1080, 1620}, {0, 40, 480, 720}},
      {"side insets", {0, 0, 960, 1600}, {48, 0, 864, 1600}, {24, 0, 432, 800}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SafeAreaScene s(c.screen, c.safe);
    SafeAreaCanvas& fit = s.AddPanel();
    EXPECT_EQ(fit.LastSafeArea(), c.safe);
    const UiRect r = s.panel->ScreenRect();
    EXPECT_NEAR(r.x, c.expected.x, 1e-3);
    EXPECT_NEAR(r.y, c.expected.y, 1e-3);
    EXPECT_NEAR(r.width, c.expected.width, 1e-3);
    EXPECT_NEAR(r.height, c.expected.height, 1e-3);
  }
}

TEST(SafeAreaCanvas, AppliesOncePerObjectAndLeavesLaterLayoutAlone) {
  SafeAreaScene s({0, 0, 480, 800}, {0, 80, 480, 640});
  SafeAreaCanvas& fit = s.AddPanel();
  // The bottom anchor is the inset as a share of the screen height: 80 / 800 = 0.1.
  EXPECT_EQ(s.panel->anchorMin, glm::vec2(0.0f, 0.1f));
  // Moved by code after the fit: asking again for the same safe area keeps it.
  s.panel->SetAnchors({0, 0}, {1, 1});
  fit.ApplySafeArea();
  EXPECT_EQ(s.panel->anchorMin, glm::vec2(0.0f, 0.0f));
  // A frame must not bring the fit back either.
  s.engine.Step(1.0f / 60.0f);
  EXPECT_EQ(s.panel->anchorMax, glm::vec2(1.0f, 1.0f));
}

TEST(DeviceInfo, DesktopAndFixedDevicesAreSafeEverywhere) {
  const DesktopDeviceInfo desktop;
  EXPECT_EQ(desktop.SafeArea(), desktop.Screen());
  EXPECT_GT(desktop.Screen().width, 0.0f);
  const FixedDeviceInfo fixed("English");
  // The outer parentheses stop the macro from splitting its arguments at the commas within the
  // braces.
  EXPECT_EQ(fixed.SafeArea(), (ScreenArea{0, 0, 480, 800}));
}

}  // namespace
}  // namespace kestrova::platform
