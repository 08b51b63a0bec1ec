// The menu's free coins on the puzzle stage as the game ships it: the offer,
// the video it asks the stage for, the coin the video pays, the day's limit
// and its reset at local midnight. Every press is a tap on the scene; the
// video is the desktop service's own, watched out and closed with a tap.
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coins/coin_types.h"
#include "game_components.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/ui_input.h"
#include "progress/global_records.h"
#include "stage/stage_hooks.h"
#include "stage/stage_manager.h"
#include "support/test_support.h"
#include "toolkit/mot_utility.h"
#include "ui/dialog_ok_controller.h"
#include "ui/dialog_select_controller.h"
#include "ui/menu_controller.h"

namespace kestrova {
namespace {

constexpr float kFrame = 1.0f / 30.0f;
const std::string kScroller = "MenuCanvas/Panel/Body/Scroller";
const std::string kOffer = "CoinDialogs/DialogGetFreeCoin";
const std::string kOk = "Dialogs/DialogOk";

// The desktop's video, as the player meets it: watched to its end and
// closed, or closed at once, by taps on its close button; or missing, when
// its load failed.
class DesktopVideo {
 public:
  DesktopVideo(platform::Engine& engine, float frame) : _engine(engine), _frame(frame) {
    auto service =
        std::make_unique<platform::DesktopAdsService>(platform::DesktopAdsSettings{0.5f, 5.0f, platform::AdFault::None});
    _ads = service.get();
    engine.SetAdsService(std::move(service));
    _ads->Initialize(nullptr);
  }
  // Videos shown so far.
  int Shows() const { return _ads->ShowCount(); }
  // The request type of the last video shown in the stage.
  MovieAdsRequestType LastRequest() const {
    const StageManager* stage = _engine.FindObjectOfType<StageManager>();
    EXPECT_NE(stage, nullptr);
    return stage ? stage->AdSlot().SavedMovieAdsRequestType() : MovieAdsRequestType::MOVIE_ADS_UNLOCK_HINT;
  }
  void Watch() {
    ASSERT_TRUE(_ads->IsVideoShown()) << "no video is playing";
    for (int i = 0; i < 400 && _ads->VideoSecondsLeft() > 0.0f; ++i) _engine.Step(_frame);
    _engine.Step(_frame);
    CloseEarly();
  }
  void CloseEarly() {
    ASSERT_TRUE(_ads->IsVideoShown()) << "no video is playing";
    ASSERT_TRUE(_engine.Input().TapObject(_ads->VideoCloseButton()->GetGameObject()));
    // The close reloads: the next ad is there after its load time.
    for (int i = 0; i < 20; ++i) _engine.Step(_frame);
  }
  // Whether the stage's next request finds an ad: the stage's ad is loaded
  // again, failing or not.
  void SetAvailable(bool available) {
    _ads->SetFault(available ? platform::AdFault::None : platform::AdFault::LoadFails);
    StageManager* stage = _engine.FindObjectOfType<StageManager>();
    ASSERT_NE(stage, nullptr);
    stage->LoadRewardedAd();
    for (int i = 0; i < 30; ++i) _engine.Step(_frame);
  }

 private:
  platform::Engine& _engine;
  float _frame;
  platform::DesktopAdsService* _ads = nullptr;
};

std::int64_t LocalStamp(const std::string& text) {
  std::optional<std::tm> local = MotUtility::ParseDateTime(text);
  EXPECT_TRUE(local) << text;
  return local ? static_cast<std::int64_t>(std::mktime(&*local)) : 0;
}

class FreeCoinTest : public ::testing::Test {
 protected:
  FreeCoinTest()
      : engine(platform::EngineSettings{std::filesystem::path(KESTROVA_TEST_DATA) / ".." / ".." / "content",
                                        dir.Path() / "saves"},
               std::make_unique<platform::FixedDeviceInfo>("English")) {
    RegisterGameComponents(engine.Registry());
  }

  // The puzzle stage at `now`, on its title, with the menu opened by the title's menu button.
  void OpenMenuAt(const std::string& now) {
    engine.SetWallClock(LocalStamp(now));
    video = std::make_unique<DesktopVideo>(engine, kFrame);
    ASSERT_TRUE(engine.LoadScene("S02_Puzzles"));
    Frames(2);
    StageManager* stage = engine.FindObjectOfType<StageManager>();
    ASSERT_NE(stage, nullptr);
    // The title takes touches once the opening fade is over and the first
    // run's tutorial is skipped.
    for (int i = 0; i < 300 && !Reaches("StageTitleCanvas/Panel/MenuButton"); ++i) {
      if (Reaches("TutorialCanvas/SkipButton")) Tap("TutorialCanvas/SkipButton");
      Frames(1);
    }
    Tap("StageTitleCanvas/Panel/MenuButton");
    ASSERT_TRUE(engine.FindObjectOfType<MenuController>()->IsMenuActive());
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine.Step(kFrame);
  }
  bool Reaches(const std::string& path) {
    platform::GameObject* object = engine.Find(path);
    if (!object) return false;
    const std::optional<glm::vec2> point = engine.Input().TapPointFor(*object);
    if (!point) return false;
    const platform::GameObject* hit = engine.Input().HitTest(*point);
    for (const platform::GameObject* o = hit; o; o = o->Parent()) {
      if (o == object) return true;
    }
    return false;
  }
  void Tap(const std::string& path) {
    ASSERT_TRUE(Reaches(path)) << "a finger on " << path << " does not reach it but "
                               << [&] {
                                    platform::GameObject* o = engine.Find(path);
                                    if (!o) return std::string("nothing: no object");
                                    auto p = engine.Input().TapPointFor(*o);
                                    if (!p) return std::string("no point");
                                    platform::GameObject* h = engine.Input().HitTest(*p);
                                    return h ? h->Path() : std::string("nothing");
                                  }();
    platform::GameObject* object = engine.Find(path);
    ASSERT_TRUE(engine.Input().TapObject(*object)) << path;
    Frames(2);
  }
  bool Shown(const std::string& path) {
    platform::GameObject* object = engine.Find(path);
    if (!object) return false;
    if (const auto* ok = object->GetComponent<DialogOkController>()) return ok->IsShown();
    if (const auto* select = object->GetComponent<DialogSelectController>()) return select->IsShown();
    return false;
  }
  std::string Text(const std::string& path) {
    platform::GameObject* object = engine.Find(path);
    const platform::Text* text = object ? object->GetComponent<platform::Text>() : nullptr;
    return text ? text->text : "<no text at " + path + ">";
  }
  bool MarkShown(const std::string& path) {
    platform::GameObject* object = engine.Find(path);
    const platform::Image* image = object ? object->GetComponent<platform::Image>() : nullptr;
    return image && image->IsEnabled();
  }
  SaveSystem System() { return LoadSystem(engine.Saves()); }

  test::TempDir dir;
  platform::Engine engine;
  std::unique_ptr<DesktopVideo> video;
};

TEST_F(FreeCoinTest, TwoVideosADayEachPayACoinThenTheLimitUntilLocalMidnight) {
  OpenMenuAt("2027-01-01 23:40:00");
  EXPECT_TRUE(MarkShown(kScroller + "/FreeCoinButton/Mark"));
  EXPECT_TRUE(MarkShown("StaticCanvas/MenuButton/FreeCoinMark"));
  // The clock runs on with the frames from the time set.
  EXPECT_TRUE(System().systemGetFreeCoinSavedTime.starts_with("2027-01-01 23:40:0"))
      << "a first run counts as a new day: " << System().systemGetFreeCoinSavedTime;

  // The offer, with today's count.
  Tap(kScroller + "/FreeCoinButton");
  ASSERT_TRUE(Shown(kOffer));
  EXPECT_EQ(Text(kOffer + "/Panel/Title"), "Get Free Coin");
  EXPECT_EQ(Text(kOffer + "/Panel/Message"),
            "Get 1 coin for free by watching video ads.\n<size=22>Today's View Count 0/2</size>");

  // The first video: asked of the stage, the offer closes while it plays.
  Tap(kOffer + "/Panel/MovieAdsButton");
  EXPECT_EQ(video->Shows(), 1);
  EXPECT_EQ(video->LastRequest(), MovieAdsRequestType::MOVIE_ADS_GET_FREE_COIN);
  EXPECT_FALSE(Shown(kOffer));
  EXPECT_EQ(System().systemMyCoins, 0) << "nothing is paid before the video is seen";
  video->Watch();
  Frames(1);
  EXPECT_EQ(System().systemMyCoins, 1);
  EXPECT_EQ(System().systemGetFreeCoinCount, 1);
  EXPECT_EQ(Text(kScroller + "/CoinValue"), "1");
  ASSERT_TRUE(Shown(kOffer)) << "a second video is offered at once";
  EXPECT_EQ(Text(kOffer + "/Panel/Message"),
            "You got 1 coin.\nWatch another ad to get more coin?\n<size=22>Today's View Count 1/2</size>");
  EXPECT_TRUE(MarkShown(kScroller + "/FreeCoinButton/Mark"));

  // The second: the limit is told, the marks go.
  Tap(kOffer + "/Panel/MovieAdsButton");
  video->Watch();
  Frames(1);
  EXPECT_EQ(System().systemMyCoins, 2);
  EXPECT_EQ(System().systemGetFreeCoinCount, 2);
  EXPECT_FALSE(Shown(kOffer));
  ASSERT_TRUE(Shown(kOk));
  EXPECT_EQ(Text(kOk + "/Panel/Title"), "Get Free Coin");
  EXPECT_EQ(Text(kOk + "/Panel/Message"),
            "You got 1 coin.\nYou\u2019ve reached the daily limit for free coins.\n<size=22>Today's View Count 2/2</size>");
  EXPECT_FALSE(MarkShown(kScroller + "/FreeCoinButton/Mark"));
  EXPECT_FALSE(MarkShown("StaticCanvas/MenuButton/FreeCoinMark"));
  Tap(kOk + "/Panel/OkButton");

  // A third press the same day, and with the clock set back a day: refused.
  for (const char* now : {"2027-01-01 23:59:59", "2026-12-31 23:00:00"}) {
    SCOPED_TRACE(now);
    engine.SetWallClock(LocalStamp(now));
    Tap(kScroller + "/FreeCoinButton");
    EXPECT_FALSE(Shown(kOffer));
    ASSERT_TRUE(Shown(kOk));
    EXPECT_EQ(Text(kOk + "/Panel/Title"), "CONFIRM");
    EXPECT_EQ(Text(kOk + "/Panel/Message"),
              "You\u2019ve reached the daily limit for free coins.\n<size=22>Today's View Count 2/2</size>");
    Tap(kOk + "/Panel/OkButton");
    EXPECT_EQ(System().systemGetFreeCoinCount, 2);
  }
  EXPECT_EQ(video->Shows(), 2);

  // After local midnight the offer is back with the count 0, and so are the marks.
  engine.SetWallClock(LocalStamp("2027-01-02 00:00:05"));
  Tap(kScroller + "/FreeCoinButton");
  ASSERT_TRUE(Shown(kOffer));
  EXPECT_EQ(Text(kOffer + "/Panel/Message"),
            "Get 1 coin for free by watching video ads.\n<size=22>Today's View Count 0/2</size>");
  EXPECT_EQ(System().systemGetFreeCoinCount, 0);
  EXPECT_TRUE(System().systemGetFreeCoinSavedTime.starts_with("2027-01-02 00:00:0"))
      << System().systemGetFreeCoinSavedTime;
  EXPECT_EQ(System().systemMyCoins, 2) << "the reset never touches the balance";
  Tap(kOffer + "/Panel/CancelButton");
  EXPECT_FALSE(Shown(kOffer));
}

TEST_F(FreeCoinTest, AVideoThatCannotStartIsToldAndOneClosedEarlyPaysNothing) {
  OpenMenuAt("2027-03-10 12:00:00");
  video->SetAvailable(false);
  Tap(kScroller + "/FreeCoinButton");
  Tap(kOffer + "/Panel/MovieAdsButton");
  ASSERT_TRUE(Shown(kOk));
  EXPECT_EQ(Text(kOk + "/Panel/Title"), "CONFIRM");
  EXPECT_EQ(Text(kOk + "/Panel/Message"), "Ads could not be loaded.\nPlease try again.");
  EXPECT_TRUE(Shown(kOffer)) << "the offer stays open for another try";
  Tap(kOk + "/Panel/OkButton");

  video->SetAvailable(true);
  Tap(kOffer + "/Panel/MovieAdsButton");
  EXPECT_FALSE(Shown(kOffer));
  video->CloseEarly();
  Frames(2);
  EXPECT_EQ(System().systemMyCoins, 0);
  EXPECT_EQ(System().systemGetFreeCoinCount, 0);
  EXPECT_FALSE(Shown(kOffer));
  EXPECT_FALSE(Shown(kOk));
}

TEST_F(FreeCoinTest, ACountSavedWithoutADateCountsAsANewDay) {
  UpdateSystem(engine.Saves(), [](SaveSystem& s) {
    s.systemGetFreeCoinCount = 2;
    s.systemGetFreeCoinSavedTime.clear();
  });
  OpenMenuAt("2027-05-05 08:00:00");
  EXPECT_TRUE(MarkShown(kScroller + "/FreeCoinButton/Mark"));
  Tap(kScroller + "/FreeCoinButton");
  EXPECT_TRUE(Shown(kOffer));
  EXPECT_EQ(System().systemGetFreeCoinCount, 0);
}

}  // namespace
}  // namespace kestrova
