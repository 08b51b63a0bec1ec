// Pictures of a stage played headless, drawn as `kestrova run --render` draws
// them: a short walkthrough in Japanese writes a PNG at each of its
// `screenshot` steps (kept in the test output folder for people to look at),
// and the pictures are read back to check what they show: the room, an
// inventory cell's icon and the lines of a Japanese message.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "desktop/desktop_app.h"
#include "game_components.h"
#include "gl_test_context.h"
#include "home/asset_bundle_manager.h"
#include "platform/asset_package.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "progress/global_records.h"
#include "stage/list_item_button.h"
#include "stage/stage_manager.h"
#include "stage/walkthrough.h"

namespace kestrova::desktop {
namespace {

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A rectangle of a picture in pixels, rows counted from the top.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;   // exclusive
  int bottom = 0;  // exclusive
  int Area() const { return std::max(0, right - left) * std::max(0, bottom - top); }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A logical rectangle (origin bottom-left, y up) on a picture of the whole
// logical screen, clipped to the picture.
PixelBox ToPixels(const platform::UiRect& r, const platform::Texture& picture) {
  const float sx = static_cast<float>(picture.width) / static_cast<float>(kLogicalWidth);
  const float sy = static_cast<float>(picture.height) / static_cast<float>(kLogicalHeight);
  PixelBox box;
  box.left = std::clamp(static_cast<int>(std::lround(r.x * sx)), 0, picture.width);
  box.right = std::clamp(static_cast<int>(std::lround((r.x + r.width) * sx)), 0, picture.width);
  box.top = std::clamp(static_cast<int>(std::lround(picture.height - (r.y + r.height) * sy)), 0, picture.height);
  box.bottom = std::clamp(static_cast<int>(std::lround(picture.height - r.y * sy)), 0, picture.height);
  return box;
}

glm::ivec3 Rgb(const platform::Texture& t, int x, int y) {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) * 4;
  return {t.pixels[i], t.pixels[i + 1], t.pixels[i + 2]};
}

int Luma(glm::ivec3 c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

int LargestChannelDifference(glm::ivec3 a, glm::ivec3 b) {
  const glm::ivec3 d = glm::abs(a - b);
  return std::max({d.r, d.g, d.b});
}

// Pixels of `box` for which `test(x, y)` holds.
int CountPixels(const PixelBox& box, const std::function<bool(int, int)>& test) {
  int count = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) count += test(x, y) ? 1 : 0;
  }
  return count;
}

std::size_t DistinctColours(const platform::Texture& picture, const PixelBox& box) {
  std::set<int> colours;
  CountPixels(box, [&](int x, int y) {
    const glm::ivec3 c = Rgb(picture, x, y);
    colours.insert((c.r << 16) | (c.g << 8) | c.b);
    return true;
  });
  return colours.size();
}

// What is played and where its pictures' parts are.
struct StagePictures {
  const char* scene;
  const char* package;       // its content package, in the build's packaged data folder
  const char* script;        // in the test data's walkthroughs/
  const char* headerPath;    // the room is checked between the header ...
  const char* itemListPath;  // ... and the inventory
  const char* itemId;        // picked up between before-item.png and with-item.png
  const char* messageTextPath;
  const char* nextPageMarkPath;  // drawn over the message's corner, left out of its ink
};

constexpr StagePictures kStage{"K01_Atelier",
                               "ab_k01_atelier",
                               "stage_pictures.walk",
                               "StaticCanvas/Header",
                               "StaticCanvas/ItemList",
                               "brass_key",
                               "StaticCanvas/MessageArea/MessageText",
                               "StaticCanvas/MessageArea/NextPageMark"};

class StagePicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    std::filesystem::remove_all(_folder, ec);
    std::filesystem::create_directories(_folder, ec);
    // A new save in Japanese: the settings take the device's language.
    const std::filesystem::path source = std::filesystem::path(KESTROVA_TEST_DATA) / ".." / "..";
    const std::filesystem::path build = std::filesystem::path(KESTROVA_TEST_OUTPUT) / ".." / "..";
    const std::filesystem::path package = (build / "packages" / "Android" / kStage.package).lexically_normal();
    ASSERT_TRUE(std::filesystem::is_regular_file(package, ec))
        << package.string() << " is missing: build the kestrova_packages target first";
    _engine = std::make_unique<platform::Engine>(
        platform::EngineSettings{(source / "content").lexically_normal(), _folder / "save",
                                 (build / "packages").lexically_normal()},
        std::make_unique<platform::FixedDeviceInfo>("Japanese"));
    RegisterGameComponents(_engine->Registry());
    // What the splash and home scenes do before a stage opens: a first start's
    // system and settings records, and the package registry item icons are
    // looked up in.
    EnsureSystemRecord(_engine->Saves());
    EnsureConfigRecord(_engine->Saves(), _engine->Device());
    InitializeAssetBundleManager(*_engine);
    ASSERT_TRUE(_engine->LoadScene(kStage.scene)) << "the stage scene does not load";

    DesktopOptions options;
    options.window.offscreen = true;
    options.window.vsync = false;
    options.mainCamera = [this]() -> const platform::Camera* {
      StageManager* stage = StageManager::Instance(*_engine);
      const platform::Camera* camera = stage ? stage->MainCamera.Get() : nullptr;
      return camera && camera->IsActiveAndEnabled() ? camera : nullptr;
    };
    WindowError error;
    _app = DesktopApp::Create(*_engine, options, error);
    if (!_app) GTEST_SKIP() << "no offscreen desktop: " << error.message;
    test::PinGlDrivers();
  }
  void TearDown() override {
    _app.reset();
    _engine.reset();
  }

  // Plays the script; its pictures land in the output folder.
  void Play(const char* scriptName = kStage.script) {
    const std::filesystem::path file = std::filesystem::path(KESTROVA_TEST_DATA) / "walkthroughs" / scriptName;
    std::string error;
    std::optional<Walkthrough> script = Walkthrough::Parse(ReadFile(file), file.string(), error);
    ASSERT_TRUE(script) << error;
    script->screenshotHandler = [this](const std::string& name) {
      const std::filesystem::path picture = _folder / name;
      std::cout << "picture: " << picture.string() << "\n";
      return _app->RenderAndScreenshot(picture);
    };
    std::ostringstream out, err;
    _engine->Step(script->frameDelta);  // the scene's first frame starts it
    ASSERT_EQ(script->Run(*_engine, out, err), 0) << err.str();
  }

  std::shared_ptr<platform::Texture> Picture(const std::string& name) {
    const std::filesystem::path file = _folder / name;
    std::shared_ptr<platform::Texture> picture = platform::DecodePngTexture(ReadFile(file), name, file.string());
    EXPECT_TRUE(picture && picture->IsValid()) << file.string() << " is not a readable picture";
    if (picture && picture->IsValid()) {
      EXPECT_EQ(picture->width, kLogicalWidth) << name;
      EXPECT_EQ(picture->height, kLogicalHeight) << name;
    }
    return picture && picture->IsValid() ? picture : nullptr;
  }

  platform::UiRect RectOf(const std::string& path) {
    platform::GameObject* object = _engine->Find(path);
    platform::RectTransform* rect = object ? object->GetComponent<platform::RectTransform>() : nullptr;
    EXPECT_NE(rect, nullptr) << "no rectangle at " << path;
    return rect ? rect->ScreenRect() : platform::UiRect{};
  }

  // One folder per test: ctest runs the tests of this fixture side by side,
  // and one test's clean-up must not pull the save folder from under another.
  const std::filesystem::path _folder =
      std::filesystem::path(KESTROVA_TEST_OUTPUT) / "stage-pictures" /
      ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::unique_ptr<platform::Engine> _engine;
  std::unique_ptr<DesktopApp> _app;
};

TEST_F(StagePicturesTest, ShowTheRoomTheItemIconAndJapaneseMessageLines) {
  ASSERT_NO_FATAL_FAILURE(Play());
  const auto room = Picture("room.png");
  const auto line0 = Picture("message-line0.png");
  const auto line1 = Picture("message-line1.png");
  const auto beforeItem = Picture("before-item.png");
  const auto withItem = Picture("with-item.png");
  ASSERT_TRUE(room && line0 && line1 && beforeItem && withItem);

  {
    SCOPED_TRACE("the room is drawn between the header and the inventory");
    const platform::UiRect header = RectOf(kStage.headerPath);
    const platform::UiRect items = RectOf(kStage.itemListPath);
    const PixelBox view = ToPixels(
        {0.0f, items.y + items.height, static_cast<float>(kLogicalWidth), header.y - (items.y + items.height)}, *room);
    ASSERT_GT(view.Area(), kLogicalWidth * 200);
    double sum = 0.0, squares = 0.0;
    CountPixels(view, [&](int x, int y) {
      const glm::ivec3 c = Rgb(*room, x, y);
      sum += Luma(c);
      squares += static_cast<double>(Luma(c)) * Luma(c);
      return true;
    });
    const double mean = sum / view.Area();
    const double deviation = std::sqrt(std::max(0.0, squares / view.Area() - mean * mean));
    const std::size_t colours = DistinctColours(*room, view);
    std::cout << "room: " << colours << " colours, brightness spread " << deviation << "\n";
    EXPECT_GE(colours, 64u) << "distinct colours in the room";
    EXPECT_GE(deviation, 20.0) << "spread of brightness in the room";
  }

  {
    SCOPED_TRACE("the picked-up item's cell shows in the inventory");
    StageManager* stage = StageManager::Instance(*_engine);
    ASSERT_NE(stage, nullptr);
    ListItemButton* cell = stage->FindListItemButton(kStage.itemId);
    ASSERT_NE(cell, nullptr) << "no inventory cell for " << kStage.itemId;
    platform::RectTransform* rect = cell->GetGameObject().GetComponent<platform::RectTransform>();
    ASSERT_NE(rect, nullptr);
    const PixelBox box = ToPixels(rect->ScreenRect(), *withItem);
    ASSERT_GT(box.Area(), 0);
    const int changed = CountPixels(
        box, [&](int x, int y) { return LargestChannelDifference(Rgb(*beforeItem, x, y), Rgb(*withItem, x, y)) > 48; });
    EXPECT_GE(changed, box.Area() * 3 / 4) << "pixels of the cell that changed when the item was picked up";

    // The icon is the item's picture from the stage's package, drawn: a
    // picture of its own colours (not a flat fill) standing out of the cell,
    // whose own colour shows on its rim.
    EXPECT_NE(cell->GetSprite(), nullptr) << "the cell shows its template picture, not the item's icon";
    platform::Image* icon = cell->GetItemImage();
    platform::RectTransform* iconRect = icon ? icon->GetGameObject().GetComponent<platform::RectTransform>() : nullptr;
    ASSERT_NE(iconRect, nullptr) << "the cell has no icon image";
    const PixelBox iconBox = ToPixels(iconRect->ScreenRect(), *withItem);
    ASSERT_GT(iconBox.Area(), 0);
    ASSERT_GT(iconBox.left - box.left, 1) << "the icon covers the cell's rim";
    const glm::ivec3 rim = Rgb(*withItem, (box.left + iconBox.left) / 2, (box.top + box.bottom) / 2);
    const int unlikeRim =
        CountPixels(iconBox, [&](int x, int y) { return LargestChannelDifference(Rgb(*withItem, x, y), rim) > 32; });
    const std::size_t iconColours = DistinctColours(*withItem, iconBox);
    std::cout << "cell: " << changed << " of " << box.Area() << " pixels changed; icon: " << unlikeRim << " of "
              << iconBox.Area() << " pixels unlike the rim, " << iconColours << " colours\n";
    EXPECT_GE(unlikeRim, iconBox.Area() / 8) << "pixels of the icon unlike the cell's rim";
    EXPECT_GE(iconColours, 16u) << "distinct colours in the icon";
  }

  {
    SCOPED_TRACE("the Japanese message's lines are drawn in its box");
    const PixelBox box = ToPixels(RectOf(kStage.messageTextPath), *line0);
    const PixelBox mark = ToPixels(RectOf(kStage.nextPageMarkPath), *line0);
    ASSERT_GT(box.Area(), 0);
    // Ink: pixels well brighter than the box behind the text, whose shade
    // is the text area's median (the letters cover the lesser part of it).
    const auto ink = [&](const platform::Texture& shot) {
      std::vector<int> shades;
      CountPixels(box, [&](int x, int y) {
        shades.push_back(Luma(Rgb(shot, x, y)));
        return true;
      });
      std::nth_element(shades.begin(), shades.begin() + static_cast<std::ptrdiff_t>(shades.size() / 2), shades.end());
      const int background = shades[shades.size() / 2];
      return CountPixels(box, [&](int x, int y) {
        return !mark.Contains(x, y) && Luma(Rgb(shot, x, y)) > background + 64;
      });
    };
    const int ink0 = ink(*line0);
    const int ink1 = ink(*line1);
    // A line of a dozen 22-point characters has over a thousand.
    EXPECT_GE(ink0, 400) << "ink pixels of the first line";
    EXPECT_GE(ink1, 400) << "ink pixels of the second line";
    const int changed = CountPixels(box, [&](int x, int y) {
      return !mark.Contains(x, y) && LargestChannelDifference(Rgb(*line0, x, y), Rgb(*line1, x, y)) > 64;
    });
    std::cout << "message: ink " << ink0 << " and " << ink1 << ", " << changed << " pixels changed between the lines\n";
    // Other characters in the same places differ in much of their ink. The
    // boxes a font without Japanese draws for every character look alike and
    // change only where one line is longer.
    EXPECT_GE(changed, std::max(ink0, ink1) / 2) << "pixels that changed with the next line";
  }
}

// The colour markup of the dialogs' texts drawn in the window: the tagged
// words in red, the rest of the message and the title in the dialog's ink.
TEST_F(StagePicturesTest, CoinAndMissionDialogsShowTheirMarkedWordsInRed) {
  ASSERT_NO_FATAL_FAILURE(Play("red_words.walk"));
  struct Shot {
    const char* picture;
    const char* dialog;  // its panel holds Title and Message
  };
  for (const Shot& shot : {Shot{"unlock-hint.png", "CoinDialogs/DialogUnlockHint"},
                           Shot{"mission-reward.png", "Dialogs/DialogOk"}}) {
    SCOPED_TRACE(shot.picture);
    const auto picture = Picture(shot.picture);
    ASSERT_TRUE(picture);
    const auto red = [&](int x, int y) {
      const glm::ivec3 c = Rgb(*picture, x, y);
      return c.r >= 150 && c.g <= 80 && c.b <= 80;
    };
    const auto dark = [&](int x, int y) { return Luma(Rgb(*picture, x, y)) <= 80; };
    const PixelBox message = ToPixels(RectOf(std::string(shot.dialog) + "/Panel/Message"), *picture);
    const PixelBox title = ToPixels(RectOf(std::string(shot.dialog) + "/Panel/Title"), *picture);
    const int redInMessage = CountPixels(message, red);
    const int darkInMessage = CountPixels(message, dark);
    std::cout << shot.picture << ": " << redInMessage << " red and " << darkInMessage << " dark pixels in the message\n";
    // A few characters of 20 pixels in red, more in the ink around them.
    EXPECT_GE(redInMessage, 80) << "red pixels of the marked words";
    EXPECT_GE(darkInMessage, redInMessage) << "the rest of the message is in the ink";
    EXPECT_EQ(CountPixels(title, red), 0) << "red pixels in the title";
    EXPECT_GE(CountPixels(title, dark), 80) << "the title's ink";
  }
}

}  // namespace
}  // namespace kestrova::desktop
