// The scene managers' rewarded video: the retry count and reload, the error
// notice, the music around a video, and one reward per shown ad whatever
// the service reports. The videos are the desktop service's own, watched
// and closed with taps on their close button.
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "coins/coin_types.h"
#include "coins/rewarded_ad_slot.h"
#include "constants/app_property.h"
#include "home/home_scene_manager.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "stage/stage_fixture.h"
#include "stage/stage_hooks.h"
#include "stage/stage_manager.h"
#include "support/test_support.h"
#include "ui/dialog_ok_controller.h"

namespace kestrova {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using platform::AdFault;
using State = RewardedAdSlot::State;

// The menu's side of a free-coin video: what it was paid.
class FreeCoinProbe : public platform::Component, public FreeCoinRewardHook {
  KESTROVA_COMPONENT_NO_FIELDS("FreeCoinProbe")
 public:
  // Calls are listed, not summed, so a reward paid twice shows as two entries.
  void GetFreeCoin(int coinValue) override { grants.push_back(coinValue); }
  std::vector<int> grants;
};

// The OK dialog a scene shows the notice in.
struct OkDialog {
  explicit OkDialog(platform::Engine& engine) {
    platform::GameObject& ok = engine.CreateObject("Ok");
    panel = &ok.AddComponent<platform::Canvas>();
    // Starts hidden, so an enabled panel later in a test means that the notice was really shown.
    panel->SetEnabled(false);
    title = &ok.AddChild("Title").AddComponent<platform::Text>();
    message = &ok.AddChild("Message").AddComponent<platform::Text>();
    controller = &ok.AddComponent<DialogOkController>();
    controller->_dialogCanvas.Set(panel);
    controller->_headerTitleText.Set(title);
    controller->_messageText.Set(message);
  }
  platform::Canvas* panel = nullptr;
  platform::Text* title = nullptr;
  platform::Text* message = nullptr;
  DialogOkController* controller = nullptr;
};

// Installs the desktop ads (half a second to load, five to watch), started
// as the splash starts them.
platform::DesktopAdsService& InstallAds(platform::Engine& engine) {
  auto service = std::make_unique<platform::DesktopAdsService>(platform::DesktopAdsSettings{0.5f, 5.0f, AdFault::None});
  // The reference is taken before the service moves into the engine, which owns it from then on;
  // it is valid only as long as the engine keeps that service.
  platform::DesktopAdsService& ads = *service;
  engine.SetAdsService(std::move(service));
  ads.Initialize(nullptr);
  return ads;
}

// A stage with its music, the OK dialog, the menu's free coin and the ads.
class StageAdSlotTest : public ::testing::Test {
 protected:
  StageAdSlotTest() : ads(InstallAds(stage.Engine())), ok(stage.Engine()) {
    platform::GameObject& sound = stage.Engine().CreateObject("Sound");
    music = &sound.AddChild("BGM").AddComponent<platform::AudioSource>();
    SoundManager& manager = sound.AddComponent<SoundManager>();
    manager.bgmAudioSource.Set(music);
    manager.seAudioSource.Set(&sound.AddChild("SE").AddComponent<platform::AudioSource>());
    manager.bgmSoundDatas = {BGMSoundData{"bgm_game1", "bgm_game1", 1.0f}};
    coins = &stage.AddObject("Menu").AddComponent<FreeCoinProbe>();
    // The manager is given the menu's object, not the probe itself; the probe takes the menu's
    // place there by implementing FreeCoinRewardHook.
    stage.Manager()._menuController.Set(&coins->GetGameObject());
    stage.Manager()._dialogOkController.Set(ok.controller);
    SetMusic(true);
  }

  // Saves a whole new record, not just the music switch, so the language goes back to English on
  // each call. The expected notice texts rely on that, and a test that wants another language has
  // to save its own record after the constructor has run.
  void SetMusic(bool on) {
    SaveConfig config;
    config.configBgm = on;
    config.configLanguage = LanguageValue::EN;
    ASSERT_TRUE(SaveConfigRecord(stage.Saves(), config));
  }
  // The scene starts (its first load) and plays a second.
  void Start(AdFault fault = AdFault::None) {
    // The fault must be set before the scene begins, or the first load would not meet it. That
    // load takes half a second, so the second played here leaves the slot with an ad or without
    // one, no longer loading.
    ads.SetFault(fault);
    stage.Begin("");
    stage.Play(1.0f);
  }
  const RewardedAdSlot& Slot() { return stage.Manager().AdSlot(); }
  // The result says whether an ad was there to show, not whether the video played: a show that
  // fails still returns true. The step afterwards lets the frame's events arrive before the caller
  // checks anything.
  bool Request(MovieAdsRequestType type = MovieAdsRequestType::MOVIE_ADS_GET_FREE_COIN) {
    const bool started = stage.Manager().ShowRewardedAd(type);
    stage.Step();
    return started;
  }
  void TapClose() {
    platform::Button* close = ads.VideoCloseButton();
    ASSERT_NE(close, nullptr) << "no video is shown";
    ASSERT_TRUE(stage.Engine().Input().TapObject(close->GetGameObject()));
    // Long enough for the close to be handled, but shorter than the half-second load, so the next
    // ad is still loading on return.
    stage.Play(0.1f);
  }
  // Needs a video on screen. A reward takes five seconds of watching, so 5.2 counts as seen to the
  // end and 4.0 as closed early.
  void Watch(float seconds) {
    stage.Play(seconds);
    TapClose();
  }

  // Declaration order matters: the ads and the dialog are built from the stage's engine, so the
  // stage has to come first.
  test::StageFixture stage;
  platform::DesktopAdsService& ads;
  OkDialog ok;
  platform::AudioSource* music = nullptr;
  FreeCoinProbe* coins = nullptr;
};

// Follows the error count through 1 and back to 0: the first failed request only shows the notice,
// the second also starts a load and clears the count. The second still returns false, since the
// new ad is not there yet.
TEST_F(StageAdSlotTest, TwoFailedRequestsReloadAndTheNextRequestShows) {
  Start(AdFault::LoadFails);
  ASSERT_EQ(Slot().GetState(), State::NoAd);
  ASSERT_EQ(ads.LoadCount(), 1);

  EXPECT_FALSE(Request());
  EXPECT_TRUE(ok.panel->IsEnabled());
  EXPECT_EQ(ok.title->text, "CONFIRM");
  EXPECT_EQ(ok.message->text, "Ads could not be loaded.\nPlease try again.");
  EXPECT_EQ(Slot().AdErrorCount(), 1);
  EXPECT_EQ(ads.LoadCount(), 1) << "the first failure does not reload";
  EXPECT_EQ(Slot().GetState(), State::NoAd);

  // Hidden again so that the next panel check proves a second notice and not the leftover of the
  // first.
  ok.controller->HideDialog();
  ads.SetFault(AdFault::None);
  EXPECT_FALSE(Request());
  EXPECT_TRUE(ok.panel->IsEnabled());
  EXPECT_EQ(Slot().AdErrorCount(), 0);
  EXPECT_EQ(ads.LoadCount(), 2) << "the second failure starts a new load";
  EXPECT_EQ(Slot().GetState(), State::Loading);

  // Just over the half second a load takes.
  stage.Play(0.6f);
  EXPECT_EQ(Slot().GetState(), State::Ready);
  EXPECT_TRUE(Request());
  EXPECT_TRUE(ads.IsVideoShown());
  EXPECT_EQ(Slot().GetState(), State::Showing);
  EXPECT_THAT(coins->grants, IsEmpty()) << "not before the video was watched";
}

// One failed request leaves the count at 1, and neither a load, a show nor a close clears it.
TEST_F(StageAdSlotTest, ASuccessfulShowLeavesTheErrorCount) {
  Start(AdFault::NoFill);
  EXPECT_FALSE(Request());
  ASSERT_EQ(Slot().AdErrorCount(), 1);
  ads.SetFault(AdFault::None);
  stage.Manager().LoadRewardedAd();  // as a close or a show failure would
  stage.Play(0.6f);
  EXPECT_TRUE(Request());
  Watch(5.2f);
  EXPECT_EQ(Slot().AdErrorCount(), 1);
}

struct RewardCase {
  const char* name;
  AdFault fault;
  float watchSeconds;  // before the close is tapped
  std::vector<int> grants;
};

class StageAdRewardTest : public StageAdSlotTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(StageAdRewardTest, OneShownAdPaysAtMostOnce) {
  const RewardCase& c = GetParam();
  Start();
  // Set after the first ad has loaded, so the fault acts on the show and the reward, not on the
  // load.
  ads.SetFault(c.fault);
  // Moved off 1 on purpose: otherwise the check after the close would pass even if nothing
  // restored the time scale.
  stage.Engine().SetTimeScale(0.5f);
  ASSERT_TRUE(Request());
  EXPECT_TRUE(ads.AppPauseWhileShown()) << "switched on while the video is shown";
  Watch(c.watchSeconds);
  // Gives a reward reported after the close time to arrive before the payments are compared.
  stage.Play(0.2f);
  EXPECT_EQ(coins->grants, c.grants);
  EXPECT_EQ(Slot().RewardsPaid(), static_cast<int>(c.grants.size()));
  // The close: the option off, the game's time back to normal, the next ad loading.
  EXPECT_FALSE(ads.AppPauseWhileShown());
  EXPECT_FLOAT_EQ(stage.Engine().Time().timeScale, 1.0f);
  // One load from the scene's start and one from the close.
  EXPECT_EQ(ads.LoadCount(), 2);
  stage.Play(0.6f);
  EXPECT_EQ(Slot().GetState(), State::Ready);
}

// The two late-reward rows differ only in watching time: 5.2 seconds pays once although the report
// follows the close, 2.0 seconds pays nothing.
INSTANTIATE_TEST_SUITE_P(
    Faults, StageAdRewardTest,
    ::testing::Values(RewardCase{"Watched", AdFault::None, 5.2f, {1}},
                      RewardCase{"ClosedEarly", AdFault::None, 4.0f, {}},
                      RewardCase{"RewardReportedTwice", AdFault::RewardTwice, 5.2f, {1}},
                      RewardCase{"RewardAfterTheClose", AdFault::RewardAfterClose, 5.2f, {1}},
                      RewardCase{"RewardAfterTheCloseClosedEarly", AdFault::RewardAfterClose, 2.0f, {}}),
    [](const auto& p) { return std::string(p.param.name); });

// The ad loads normally and fails only when shown. The request therefore returns true, no notice
// appears, and the slot goes straight to loading the next ad.
TEST_F(StageAdSlotTest, AVideoThatFailsToShowPaysNothingAndReloads) {
  Start();
  ads.SetFault(AdFault::ShowFails);
  EXPECT_TRUE(Request()) << "the ad was there: the caller hides its dialog";
  stage.Play(0.1f);
  EXPECT_FALSE(ads.IsVideoShown());
  EXPECT_EQ(ads.LoadCount(), 2);
  EXPECT_EQ(Slot().GetState(), State::Loading);
  // Longer than a whole video, so a reward that came late would be caught.
  stage.Play(6.0f);
  EXPECT_THAT(coins->grants, IsEmpty());
  EXPECT_FALSE(ok.panel->IsEnabled()) << "a show failure is only logged";
}

// With every reward reported twice, two videos still give exactly two payments: the limit of one
// applies to a shown ad, and the next ad can pay again.
TEST_F(StageAdSlotTest, TwoVideosInARowPayOnceEach) {
  Start(AdFault::RewardTwice);
  ASSERT_TRUE(Request());
  Watch(5.2f);
  stage.Play(0.6f);
  ASSERT_TRUE(Request());
  Watch(5.2f);
  stage.Play(0.2f);
  EXPECT_THAT(coins->grants, ElementsAre(1, 1));
}

struct MusicCase {
  const char* name;
  bool musicOn;
  bool playsAfter;
};

class StageAdMusicTest : public StageAdSlotTest, public ::testing::WithParamInterface<MusicCase> {};

// The switch is saved before the scene starts, because the music's first state is checked against
// it. The off row shows that closing a video does not start music the player has turned off.
TEST_P(StageAdMusicTest, MusicStopsForTheVideoAndResumesOnlyWhenSwitchedOn) {
  const MusicCase& c = GetParam();
  SetMusic(c.musicOn);
  Start();
  ASSERT_EQ(music->IsPlaying(), c.musicOn);
  ASSERT_TRUE(Request());
  stage.Step();
  EXPECT_FALSE(music->IsPlaying()) << "no music under the video";
  Watch(5.2f);
  EXPECT_EQ(music->IsPlaying(), c.playsAfter);
}

INSTANTIATE_TEST_SUITE_P(Settings, StageAdMusicTest,
                         ::testing::Values(MusicCase{"MusicOn", true, true}, MusicCase{"MusicOff", false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(StageAdSlotTest, TheNoticeIsInJapaneseWhenTheSettingsSaySo) {
  SaveConfig config;
  config.configLanguage = LanguageValue::JP;
  // Replaces the English record saved by the fixture's constructor, and has to happen before the
  // request that builds the notice.
  ASSERT_TRUE(SaveConfigRecord(stage.Saves(), config));
  Start(AdFault::LoadFails);
  EXPECT_FALSE(Request());
  EXPECT_EQ(ok.title->text, "確認");
  EXPECT_EQ(ok.message->text, "動画広告の読み込みができません\n時間を空けて再度お試しください");
}

// Destroying the manager's object stands for leaving the scene. Six seconds then pass, more than
// the video's five, to show that the abandoned video pays nothing later.
TEST_F(StageAdSlotTest, LeavingTheSceneDuringAVideoTakesTheVideoAway) {
  Start();
  ASSERT_TRUE(Request());
  ASSERT_TRUE(ads.IsVideoShown());
  stage.Manager().GetGameObject().Destroy();
  stage.Play(6.0f);
  EXPECT_FALSE(ads.IsVideoShown());
  EXPECT_THAT(coins->grants, IsEmpty());
}

// ---- the home scene: only the free coin is paid ----

class HomeAdSlotTest : public ::testing::Test {
 protected:
  HomeAdSlotTest()
      : engine(platform::EngineSettings{dir.Path(), dir.Path() / "saves"},
               std::make_unique<platform::FixedDeviceInfo>("English")),
        ads(InstallAds(engine)),
        ok(engine) {
    platform::GameObject& object = engine.CreateObject("HomeSceneManager");
    // Kept inactive while its references are wired, so the manager wakes with the menu and the
    // dialog already in place.
    object.SetActive(false);
    home = &object.AddComponent<HomeSceneManager>();
    coins = &engine.CreateObject("Menu").AddComponent<FreeCoinProbe>();
    home->_menuController.Set(&coins->GetGameObject());
    home->_dialogOkController.Set(ok.controller);
    object.SetActive(true);
    // One second of frames, enough for the first ad to load.
    for (int i = 0; i < 60; ++i) engine.Step(1.0f / 60.0f);
  }
  // Plays one full video and returns with the next load finished: 320 frames are about 5.3
  // seconds, past the five to watch, and 40 frames about 0.67, past the half-second load. That
  // lets a test call it several times in a row, provided the load succeeds.
  void WatchFor(MovieAdsRequestType type) {
    ASSERT_TRUE(home->ShowRewardedAd(type)) << ToString(type);
    for (int i = 0; i < 320; ++i) engine.Step(1.0f / 60.0f);
    platform::Button* close = ads.VideoCloseButton();
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(engine.Input().TapObject(close->GetGameObject()));
    for (int i = 0; i < 40; ++i) engine.Step(1.0f / 60.0f);  // closed, and the next ad loaded
  }

  // Declared before the engine, which takes its paths from it and is destroyed first.
  test::TempDir dir;
  platform::Engine engine;
  platform::DesktopAdsService& ads;
  OkDialog ok;
  HomeSceneManager* home = nullptr;
  FreeCoinProbe* coins = nullptr;
};

// The four other request types play to the end without a payment, and the list must still be empty
// before the free coin's turn; the single entry afterwards can then come only from that video.
TEST_F(HomeAdSlotTest, OnlyTheFreeCoinVideoPaysAtHome) {
  ASSERT_EQ(home->AdSlot().GetState(), State::Ready);
  for (MovieAdsRequestType other :
       {MovieAdsRequestType::MOVIE_ADS_UNLOCK_HINT, MovieAdsRequestType::MOVIE_ADS_UNLOCK_ANSWER,
        MovieAdsRequestType::MOVIE_ADS_AUTO_ANSWER, MovieAdsRequestType::MOVIE_ADS_UNLOCK_MEMO}) {
    WatchFor(other);
  }
  EXPECT_THAT(coins->grants, IsEmpty());
  WatchFor(MovieAdsRequestType::MOVIE_ADS_GET_FREE_COIN);
  EXPECT_THAT(coins->grants, ElementsAre(AppProperty::NUMBER_OF_COIN::GET_FREE_COIN_1DAY_NUMBER));
}

TEST_F(HomeAdSlotTest, AHomeRequestWithoutAnAdShowsTheNotice) {
  // The ad loaded by the constructor is not affected, so the first video still plays; the load
  // after its close is the one that finds nothing.
  ads.SetFault(AdFault::NoFill);
  WatchFor(MovieAdsRequestType::MOVIE_ADS_GET_FREE_COIN);  // the next ad fails to load
  ASSERT_EQ(home->AdSlot().GetState(), State::NoAd);
  // Asked directly, since WatchFor requires the request to succeed.
  EXPECT_FALSE(home->ShowRewardedAd(MovieAdsRequestType::MOVIE_ADS_GET_FREE_COIN));
  EXPECT_TRUE(ok.panel->IsEnabled());
  EXPECT_EQ(home->AdSlot().AdErrorCount(), 1);
}

}  // namespace
}  // namespace kestrova
