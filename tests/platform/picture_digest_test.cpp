// The picture fingerprint the window uses to skip drawing a frame that
// would look the same: a raw image's pixels count, once they are applied.
#include "platform/picture_digest.h"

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

}  // namespace
}  // namespace kestrova::platform
