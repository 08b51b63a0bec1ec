#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "constants/app_property.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/save_store.h"
#include "platform/ui.h"
#include "presentation/localize_image.h"
#include "presentation/register_components.h"
#include "progress/global_records.h"
#include "stage/localize_touch_area_image.h"
#include "stage/register_components.h"
#include "support/test_support.h"

namespace kestrova {
namespace {

enum class Kind { Image, TouchAreaImage };

struct LocalizeCase {
  const char* name;
  friend void PrintTo(const LocalizeCase& c, std::ostream* os) { *os << c.name; }
  Kind kind;
  const char* deviceLanguage;
  std::optional<LanguageValue> stored;  // none: no settings file before the start
  const char* expectedSprite;
  std::optional<LanguageValue> expectedStored;  // none: still no settings file afterwards
};

class LocalizeTest : public ::testing::TestWithParam<LocalizeCase> {
 protected:
  test::TempDir dir;
};

// A picture that starts in a scene whose device speaks `deviceLanguage`; the
// authored sprite is "authored" so an untouched picture shows.
TEST_P(LocalizeTest, ShowsThePictureOfTheSettingsLanguage) {
  const LocalizeCase& c = GetParam();
  platform::Engine engine(platform::EngineSettings{dir.Path() / "content", dir.Path() / "saves"},
                          std::make_unique<platform::FixedDeviceInfo>(c.deviceLanguage));
  if (c.stored) {
    SaveConfig config;
    config.configLanguage = *c.stored;
    ASSERT_TRUE(SaveConfigRecord(engine.Saves(), config));
  }
  platform::GameObject& object = engine.CreateObject("Sign");
  object.AddComponent<platform::RectTransform>();
  if (c.kind == Kind::Image) {
    auto& image = object.AddComponent<platform::Image>();
    image.sprite = "authored";
    auto& localize = object.AddComponent<LocalizeImage>();
    localize._image.Set(&image);
    localize._spriteJP = "sign_jp";
    localize._spriteEN = "sign_en";
  } else {
    auto& image = object.AddComponent<TouchAreaImage>();
    image.sprite = "authored";
    auto& localize = object.AddComponent<LocalizeTouchAreaImage>();
    localize._image.Set(&image);
    localize._spriteJP = "sign_jp";
    localize._spriteEN = "sign_en";
  }
  engine.Step(1.0f / 60.0f);

  EXPECT_EQ(object.GetComponent<platform::Image>()->sprite, c.expectedSprite);
  const std::optional<SaveConfig> after = LoadConfig(engine.Saves());
  EXPECT_EQ(engine.Saves().FileExists(AppProperty::Define::FILE_NAME_CONFIG), c.expectedStored.has_value());
  if (c.expectedStored && after) {
    EXPECT_EQ(after->configLanguage, *c.expectedStored);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizeTest,
    ::testing::Values(
        // A first run makes the settings record from the device language.
        LocalizeCase{"FirstRunOnAJapaneseDevice", Kind::Image, "Japanese", std::nullopt, "sign_jp", LanguageValue::JP},
        LocalizeCase{"FirstRunOnAnEnglishDevice", Kind::Image, "English", std::nullopt, "sign_en", LanguageValue::EN},
        LocalizeCase{"FirstRunOnAnotherDevice", Kind::Image, "French", std::nullopt, "sign_en", LanguageValue::EN},
        // A stored choice wins over the device.
        LocalizeCase{"StoredEnglishOnAJapaneseDevice", Kind::Image, "Japanese", LanguageValue::EN, "sign_en",
                     LanguageValue::EN},
        LocalizeCase{"StoredJapaneseOnAnEnglishDevice", Kind::Image, "English", LanguageValue::JP, "sign_jp",
                     LanguageValue::JP},
        // The touch-area picture reads the record but never makes one.
        LocalizeCase{"TouchAreaWithoutSettingsStaysAuthored", Kind::TouchAreaImage, "Japanese", std::nullopt,
                     "authored", std::nullopt},
        LocalizeCase{"TouchAreaStoredEnglish", Kind::TouchAreaImage, "Japanese", LanguageValue::EN, "sign_en",
                     LanguageValue::EN},
        LocalizeCase{"TouchAreaStoredJapanese", Kind::TouchAreaImage, "English", LanguageValue::JP, "sign_jp",
                     LanguageValue::JP}),
    [](const ::testing::TestParamInfo<LocalizeCase>& p) { return std::string(p.param.name); });

// The language is read once, at the start: a later change of the settings
// does not redraw the picture (screens that switch language reload).
TEST(LocalizeImageTest, ReadsTheLanguageOnlyWhenItStarts) {
  test::TempDir dir;
  platform::Engine engine(platform::EngineSettings{dir.Path() / "content", dir.Path() / "saves"},
                          std::make_unique<platform::FixedDeviceInfo>("English"));
  platform::GameObject& object = engine.CreateObject("Title");
  auto& image = object.AddComponent<platform::Image>();
  auto& localize = object.AddComponent<LocalizeImage>();
  localize._image.Set(&image);
  localize._spriteJP = "title_jp";
  localize._spriteEN = "title_en";
  engine.Step(1.0f / 60.0f);
  ASSERT_EQ(image.sprite, "title_en");

  UpdateConfig(engine.Saves(), [](SaveConfig& c) { c.configLanguage = LanguageValue::JP; });
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(image.sprite, "title_en");
}

// Without a picture to change, the first run still makes the settings record.
TEST(LocalizeImageTest, WithoutAnImageStillCreatesTheSettingsRecord) {
  test::TempDir dir;
  platform::Engine engine(platform::EngineSettings{dir.Path() / "content", dir.Path() / "saves"},
                          std::make_unique<platform::FixedDeviceInfo>("Japanese"));
  engine.CreateObject("Empty").AddComponent<LocalizeImage>()._spriteEN = "unused";
  engine.Step(1.0f / 60.0f);
  const std::optional<SaveConfig> config = LoadConfig(engine.Saves());
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->configLanguage, LanguageValue::JP);
}

// Both are known to scene files under their names, with their references.
TEST(LocalizeImageTest, SceneFileWiresBothPictures) {
  test::TempDir dir;
  platform::Engine engine(platform::EngineSettings{dir.Path() / "content", dir.Path() / "saves"},
                          std::make_unique<platform::FixedDeviceInfo>("English"));
  RegisterPresentationComponents(engine.Registry());
  RegisterStageComponents(engine.Registry());
  const char* scene = R"({"format": "kestrova-scene", "version": 1, "objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "x"},
        {"type": "LocalizeImage", "_image": "Canvas/Title", "_spriteJP": "t_jp", "_spriteEN": "t_en"}]},
      {"name": "Area", "components": [{"type": "RectTransform"}, {"type": "TouchAreaImage", "sprite": "y"},
        {"type": "LocalizeTouchAreaImage", "_image": "Canvas/Area", "_spriteJP": "a_jp", "_spriteEN": "a_en"}]}]}]})";
  ASSERT_TRUE(engine.LoadSceneFromText("Stage", scene, "fixture.json"));
  engine.Step(1.0f / 60.0f);
  // LocalizeImage starts first in scene order and makes the record, which the
  // touch-area picture then reads.
  EXPECT_EQ(engine.Find("Canvas/Title")->GetComponent<platform::Image>()->sprite, "t_en");
  EXPECT_EQ(engine.Find("Canvas/Area")->GetComponent<TouchAreaImage>()->sprite, "a_en");
}

}  // namespace
}  // namespace kestrova
