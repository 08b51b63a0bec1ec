/*
 * Checks what PostController does when its buttons are tapped: which address it opens, what it
 * hands to the share sheet, and which mission flags it saves. The fixture gives each test a new
 * engine holding one controller and five bound buttons. A test first puts the language, settings
 * or pictures in place, then taps, then reads the outcome from the share service or the saved
 * system record. Tap runs a single frame, and the tests step one more before they count shares.
 */
#include "ui/post_controller.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include "platform/deployment_settings.h"
#include "platform/engine.h"
#include "platform/share.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "progress/global_records.h"
#include "support/test_support.h"

namespace kestrova {
namespace {

// One button per action on a canvas, pressed through the engine's pointer
// input; what they open is read from the logging share service.
class PostControllerTest : public ::testing::Test {
 protected:
  PostControllerTest() : engine(test::EngineSettingsIn(dir)) {
    platform::DeploymentSettings settings;
    settings.storeUrlJapanese = "https://store.example/app?hl=ja";
    settings.storeUrlEnglish = "https://store.example/app?hl=en";
    settings.contactMailAddress = "support@example.com";
    settings.links = {{"twitter", "https://social.example/kestrova"}, {"line", "https://line.example/kestrova"}};
    engine.SetDeploymentSettings(settings);
    post = &engine.CreateObject("Post").AddComponent<PostController>();
    platform::GameObject& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    // Centres run from -300 to 300 in steps of 150 and each button is 60 high, which leaves 90
    // between neighbours. A tap on one button therefore can't land on another.
    float y = -300.0f;
    for (const char* action : {"Review", "Report", "Twitter", "Line", "Share"}) {
      platform::GameObject& button = canvas.AddChild(action);
      platform::RectTransform& rect = button.AddComponent<platform::RectTransform>();
      rect.SetSizeDelta(glm::vec2(200.0f, 60.0f));
      rect.SetAnchoredPosition(glm::vec2(0.0f, y));
      y += 150.0f;
      button.AddComponent<platform::Image>();
      PostButton& binding = button.AddComponent<PostButton>();
      // The button needs both halves: the controller it calls and the action text that picks what
      // the controller does.
      binding._postController.Set(post);
      binding.action = action;
    }
    engine.Step(1.0f / 60.0f);
  }

  // The action must be one of the five names created above, because the object found under the
  // canvas is dereferenced at once. A failed ASSERT leaves only this helper, so the calling test
  // carries on.
  void Tap(const char* action) {
    ASSERT_TRUE(engine.Input().TapObject(*engine.Find(std::string("Canvas/") + action)));
    engine.Step(1.0f / 60.0f);
  }
  // Saves a whole new config record, so settings other than the language go back to their
  // defaults. Tests call it between taps on the same controller, which has to follow the change
  // without being rebuilt.
  void SetLanguage(LanguageValue language) {
    SaveConfig config;
    config.configLanguage = language;
    ASSERT_TRUE(SaveConfigRecord(engine.Saves(), config));
  }
  // Writes `bytes` as the promotional picture of one language.
  void WritePicture(const char* folder, const std::string& bytes) {
    const std::filesystem::path promotion = engine.PackagedDataFolder() / "Promotion" / folder;
    std::filesystem::create_directories(promotion);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the next tap. Binary mode keeps them exact for the later comparison.
    std::ofstream(promotion / "share01.png", std::ios::binary) << bytes;
  }
  // A file that can't be opened reads as an empty string, so a missing copy shows up as a content
  // mismatch.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The reference cast throws std::bad_cast if the engine runs any other share service.
  platform::LoggingShareService& Share() { return dynamic_cast<platform::LoggingShareService&>(engine.Share()); }

  // Declared before the engine because members are built in order and destroyed in reverse: the
  // folder exists when the engine's settings are made and outlives the engine.
  test::TempDir dir;
  platform::Engine engine;
  PostController* post = nullptr;
};

TEST_F(PostControllerTest, EachButtonOpensItsAddressInTheSettingsLanguage) {
  struct Case {
    const char* action;
    LanguageValue language;
    std::string url;
  };
  // The English report address carries the running app version between its encoded brackets, so it
  // is assembled here instead of being written out.
  const Case cases[] = {
      {"Review", LanguageValue::EN, "https://store.example/app?hl=en"},
      {"Review", LanguageValue::JP, "https://store.example/app?hl=ja"},
      {"Twitter", LanguageValue::JP, "https://social.example/kestrova"},
      {"Line", LanguageValue::EN, "https://line.example/kestrova"},
      {"Report", LanguageValue::EN,
       "mailto:support@example.com?subject=Defect%20Report%EF%BC%9AKestrova%3A%20Escape%20Room%20Game%28" +
           engine.Device().AppVersion() + "%29&body="},
      {"Report", LanguageValue::JP,
       "mailto:support@example.com?subject=%E4%B8%8D%E5%85%B7%E5%90%88%E5%A0%B1%E5%91%8A%EF%BC%9A"},
  };
  // One engine serves all the cases and its count keeps growing, so the expected total grows too.
  // A tap that opened nothing, or two addresses, fails in its own case.
  int opened = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.language == LanguageValue::EN ? " in English" : " in Japanese"));
    SetLanguage(c.language);
    Tap(c.action);
    EXPECT_EQ(Share().OpenUrlCount(), ++opened);
    // rfind with position 0 can match only at the start, which makes this a prefix test. Whatever
    // follows the listed part of a report mail is left unchecked.
    EXPECT_EQ(Share().LastOpenedUrl().rfind(c.url, 0), 0u) << Share().LastOpenedUrl();
  }
}

TEST_F(PostControllerTest, ReviewMarksTheMissionRequestOnceAndOpensTheStoreEachTime) {
  EXPECT_FALSE(LoadSystem(engine.Saves()).systemRequestAppReviewForMission);
  Tap("Review");
  EXPECT_TRUE(LoadSystem(engine.Saves()).systemRequestAppReviewForMission);
  Tap("Review");
  EXPECT_TRUE(LoadSystem(engine.Saves()).systemRequestAppReviewForMission);
  EXPECT_EQ(Share().OpenUrlCount(), 2);
}

TEST_F(PostControllerTest, AnAddressTheDeploymentLeftOutOpensNothing) {
  // Replaces the settings after the controller has already run a frame, so addresses seen at
  // start-up must not be reused at the tap.
  engine.SetDeploymentSettings(platform::DeploymentSettings{});
  for (const char* action : {"Review", "Twitter", "Line"}) Tap(action);
  EXPECT_EQ(Share().OpenUrlCount(), 0);
}

TEST_F(PostControllerTest, ShareOffersTextLinkAndACopyOfThePictureOfTheSettingsLanguage) {
  WritePicture("", "\x89PNG japanese picture");
  WritePicture("en", "\x89PNG english picture");
  struct Case {
    LanguageValue language;
    std::string text;
    std::string picture;
  };
  const Case cases[] = {
      {LanguageValue::EN,
       "Can you escape from every situation?\n#EscapeGame #Kestrova #TOLVANE\nhttps://store.example/app?hl=en",
       "\x89PNG english picture"},
      {LanguageValue::JP,
       "ステージ更新型！脱出ゲーム ケストローヴァ\n#脱出ゲーム #ケストローヴァ #TOLVANE\nhttps://store.example/app?hl=ja",
       "\x89PNG japanese picture"},
  };
  int shared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language == LanguageValue::EN ? "English" : "Japanese");
    SetLanguage(c.language);
    Tap("Share");
    engine.Step(1.0f / 60.0f);
    // Stops here on a wrong count, because the text and image read below would otherwise belong to
    // an earlier share.
    ASSERT_EQ(Share().ShareCount(), ++shared);
    EXPECT_EQ(Share().LastSharedText(), c.text);
    const std::filesystem::path image = Share().LastSharedImage();
    EXPECT_EQ(image.filename(), "share01.png");
    EXPECT_EQ(image.parent_path(), engine.TemporaryCacheFolder()) << "the sheet gets the cache's copy";
    // Both languages use the same file name in the same cache folder, so the second share has to
    // replace the first copy. Comparing the contents catches a stale picture that the path checks
    // would accept.
    EXPECT_EQ(Read(image.string()), c.picture);
  }
  EXPECT_EQ(Share().OpenUrlCount(), 0);
}

TEST_F(PostControllerTest, SharingTwiceMarksTheMissionRequestOnceAndSharesTwice) {
  WritePicture("en", "\x89PNG english picture");
  SetLanguage(LanguageValue::EN);
  EXPECT_FALSE(LoadSystem(engine.Saves()).systemRequestAppShareForMission);
  Tap("Share");
  EXPECT_TRUE(LoadSystem(engine.Saves()).systemRequestAppShareForMission);
  EXPECT_FALSE(LoadSystem(engine.Saves()).systemUnlockedAppShareForMission)
      << "the mission screen unlocks it, not the button";
  Tap("Share");
  engine.Step(1.0f / 60.0f);
  EXPECT_TRUE(LoadSystem(engine.Saves()).systemRequestAppShareForMission);
  // Sharing and reviewing keep separate flags, so a share must leave the review request unset.
  EXPECT_FALSE(LoadSystem(engine.Saves()).systemRequestAppReviewForMission);
  EXPECT_EQ(Share().ShareCount(), 2);
}

TEST_F(PostControllerTest, WithoutItsPictureTheShareSheetGetsTheTextAlone) {
  test::LogCapture log;
  SetLanguage(LanguageValue::EN);
  // Only the other language's picture exists, so falling back to it would show up as a shared
  // image below.
  WritePicture("", "\x89PNG only the japanese one");
  Tap("Share");
  engine.Step(1.0f / 60.0f);
  ASSERT_EQ(Share().ShareCount(), 1);
  EXPECT_EQ(Share().LastSharedImage(), "");
  EXPECT_EQ(Share().LastSharedText().rfind("Can you escape from every situation?\n", 0), 0u);
  EXPECT_TRUE(log.Contains("画像の読み込みに失敗"));
  // The request is marked even though the picture failed to load.
  EXPECT_TRUE(LoadSystem(engine.Saves()).systemRequestAppShareForMission);
}

}  // namespace
}  // namespace kestrova
