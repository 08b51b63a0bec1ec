// The picture fingerprint the window uses to skip drawing a frame that
// would look the same: a raw image's pixels count, once they are applied;
// what the hierarchy holds and shows counts however it changed between two
// frames, while poses of objects that draw nothing do not.
#include "platform/picture_digest.h"

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine_harness.h"
#include "platform/ui.h"

namespace kestrova::platform {
namespace {

TEST(PictureDigest, ARawImagesAppliedPixelsChangeTheDigest) {
  test::EngineHarness h;
  GameObject& canvas = h.engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& area = canvas.AddChild("Area");
  area.AddComponent<RectTransform>();
  RawImage& raw = area.AddComponent<RawImage>();
  PictureDigest digest;
  const std::uint64_t empty = digest.Compute(h.engine);

  auto texture = std::make_shared<Texture2D>(8, 8);
  raw.texture = texture;
  const std::uint64_t withTexture = digest.Compute(h.engine);
  EXPECT_NE(withTexture, empty) << "putting a texture on the image went unnoticed";
  EXPECT_EQ(digest.Compute(h.engine), withTexture) << "the same state gave another digest";

  texture->PixelAt(3, 3)[3] = 255;
  texture->Apply();
  const std::uint64_t drawn = digest.Compute(h.engine);
  EXPECT_NE(drawn, withTexture) << "applied pixels went unnoticed";

  // A hidden image's changes cost no frame.
  raw.SetEnabled(false);
  const std::uint64_t hidden = digest.Compute(h.engine);
  EXPECT_NE(hidden, drawn);
  texture->Apply();
  EXPECT_EQ(digest.Compute(h.engine), hidden);
}

// A text's colour markup is drawn, so a run's colour is part of the picture.
TEST(PictureDigest, AColourRunOfATextChangesTheDigest) {
  test::EngineHarness h;
  GameObject& canvas = h.engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& label = canvas.AddChild("Label");
  label.AddComponent<RectTransform>();
  Text& text = label.AddComponent<Text>();
  PictureDigest digest;
  std::vector<std::uint64_t> seen;
  for (const char* markup : {"You have received <color=#D00F0F>5 coin</color> as the mission reward.",
                             "You have received <color=#0FD00F>5 coin</color> as the mission reward.",
                             "You have received <color=#0FD00F80>5 coin</color> as the mission reward.",
                             "You have received 5 coin as the mission reward."}) {
    SCOPED_TRACE(markup);
    text.text = markup;
    const std::uint64_t value = digest.Compute(h.engine);
    EXPECT_EQ(digest.Compute(h.engine), value) << "the same text gave another digest";
    for (std::uint64_t earlier : seen) EXPECT_NE(value, earlier) << "a change of colour went unnoticed";
    seen.push_back(value);
  }
}

// The digest keeps its walk over the hierarchy until the hierarchy changes;
// each way of changing it must show in the next digest (and a freed object
// must not be read: the sanitizer builds would catch it).
TEST(PictureDigest, EveryWayTheHierarchyChangesBetweenTwoFramesCounts) {
  test::EngineHarness h;
  GameObject& canvas = h.engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  canvas.AddComponent<RectTransform>();
  GameObject& panel = canvas.AddChild("Panel");
  panel.AddComponent<RectTransform>();
  Image& image = panel.AddComponent<Image>();
  GameObject& hidden = canvas.AddChild("Hidden");
  hidden.SetActive(false);
  Text& hiddenText = hidden.AddComponent<Text>();
  // Objects that draw nothing: a logic object and an empty one under it.
  GameObject& logic = h.engine.CreateObject("Logic");
  GameObject& empty = logic.AddChild("Empty");
  GameObject* copy = nullptr;

  struct Case {
    const char* name;
    std::function<void()> change;
    bool changes;
  };
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"a pose of an object that draws nothing", [&] { empty.GetTransform().SetLocalPosition({5, 0, 0}); }, false},
      {"a drawn component added to an object that drew nothing", [&] { empty.AddComponent<Image>(); }, true},
      {"that object's pose now", [&] { empty.GetTransform().SetLocalPosition({6, 0, 0}); }, true},
      {"its parent's pose (it places the image)", [&] { logic.GetTransform().SetLocalPosition({1, 0, 0}); }, true},
      {"a text under a hidden object", [&] { hiddenText.text = "unseen"; }, false},
      {"the hidden object shown", [&] { hidden.SetActive(true); }, true},
      {"its text now", [&] { hiddenText.text = "seen"; }, true},
      {"an image switched off", [&] { image.SetEnabled(false); }, true},
      {"the colour of the image that is off", [&] { image.color = {0, 1, 0, 1}; }, false},
      {"the image switched on", [&] { image.SetEnabled(true); }, true},
      {"a new object at the root", [&] { h.engine.CreateObject("Late").AddComponent<Image>(); }, true},
      {"an object moved under a hidden one",
       [&] {
         hidden.SetActive(false);
         panel.SetParent(&hidden);
       },
       true},
      {"the moved image's colour, hidden", [&] { image.color = {0, 0, 1, 1}; }, false},
      {"the object moved back", [&] { panel.SetParent(&canvas); }, true},
      {"a copy of it", [&] { copy = h.engine.Instantiate(panel, &canvas); }, true},
      {"the copy's colour", [&] { copy->GetComponent<Image>()->color = {1, 1, 0, 1}; }, true},
      {"the copy destroyed and freed at the frame's end",
       [&] {
         copy->Destroy();
         h.engine.Step(1.0f / 60.0f);
       },
       true},
      {"a component destroyed and freed", [&] {
         empty.GetComponent<Image>()->Destroy();
         h.engine.Step(1.0f / 60.0f);
       },
       true},
      {"the pose of the object that draws nothing again", [&] { empty.GetTransform().SetLocalPosition({7, 0, 0}); },
       false},
      {"a child taken out of the scene", [&] { (void)canvas.DetachChild(panel); }, true},
  };
  PictureDigest digest;
  std::uint64_t last = digest.Compute(h.engine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    const std::uint64_t now = digest.Compute(h.engine);
    EXPECT_EQ(now != last, c.changes);
    // A second digest of the same state is the same one.
    EXPECT_EQ(digest.Compute(h.engine), now);
    last = now;
  }
}

}  // namespace
}  // namespace kestrova::platform
