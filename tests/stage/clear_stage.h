// A stage scene for the badge, record, clear and result-screen tests: a stage
// manager with its header badges, the result screen, the review dialog, a
// sound manager that knows every sound by its own name, and recording
// stand-ins for the missions and the statistics uploads, over an engine whose
// device answers the network question as the test asks.
//
//   ClearStage stage(/*networkReachable=*/true);
//   stage.Begin();                       // start-up until touch is on
//   stage.Manager().ClearGame("ed001");
//   stage.Play(9.0f);
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/deployment_settings.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/scene3d.h"
#include "platform/share.h"
#include "platform/ui.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "stage/stage_hooks.h"
#include "stage/stage_manager.h"
#include "stage/uploader.h"
#include "support/test_support.h"
#include "ui/dialog_select_controller.h"
#include "ui/result_controller.h"

namespace kestrova::test {

// The capitals matter: record ids use the lower-case form, series01_stage01, while the scene is
// loaded under this spelling.
inline constexpr const char* kClearStageId = "Series01_Stage01";

// Counts the mission re-checks.
class MissionStub : public platform::Component, public MissionHook {
  KESTROVA_COMPONENT_NO_FIELDS("MissionStub")
 public:
  // Counts from construction on and is not reset by Begin, so a test interested in one step should
  // compare with the value before it.
  int checks = 0;
  void CheckAllMissionsAndUnlock() override { ++checks; }
  void ResetMission(const std::string&) override {}
  void UnlockMissionStatusForDailyLoginAndReviewAndShare(bool) override {}
};

// Answers the "already sent" questions from `sent` and records the uploads
// started, by kind ("clear", "gold", "silver", "bronze").
class UploaderStub : public platform::Component, public StatsUploadHook {
  KESTROVA_COMPONENT_NO_FIELDS("UploaderStub")
 public:
  // Holds kinds, not stage ids: "start", "clear", "gold", "silver" or "bronze". Starting an upload
  // does not add its kind, so a check keeps answering false until the test inserts it.
  std::set<std::string> sent;
  std::vector<std::string> started;
  int playCounts = 0;  // the start counts, apart: every start of the game sends one
  // Mutable because the checks are const in the hook interface, yet each has to leave a trace. Ids
  // are kept in call order, with repeats.
  mutable std::vector<std::string> askedFor;  // the stage ids the checks were asked about

  bool IsSendStartCompletedForDataServer(const std::string& dataId) const override { return Sent("start", dataId); }
  bool IsSendClearCompletedForDataServer(const std::string& dataId) const override { return Sent("clear", dataId); }
  bool IsSendGetGoldBadgeCompletedForDataServer(const std::string& dataId) const override {
    return Sent("gold", dataId);
  }
  bool IsSendGetSilverBadgeCompletedForDataServer(const std::string& dataId) const override {
    return Sent("silver", dataId);
  }
  bool IsSendGetBronzeBadgeCompletedForDataServer(const std::string& dataId) const override {
    return Sent("bronze", dataId);
  }
  void SendPlayCount() override { ++playCounts; }
  void SendClearCount() override { started.push_back("clear"); }
  void SendGoldBadgeCount() override { started.push_back("gold"); }
  void SendSilverBadgeCount() override { started.push_back("silver"); }
  void SendBronzeBadgeCount() override { started.push_back("bronze"); }

 private:
  // The id is noted but does not affect the answer: with "gold" in the sent set, the gold check is
  // true for any stage. A test that cares which stage was asked about must look at the noted ids.
  bool Sent(const std::string& kind, const std::string& dataId) const {
    askedFor.push_back(dataId);
    return sent.count(kind) > 0;
  }
};

// An award animation controller: an idle default state and the named one.
inline platform::Animator& AddBadgeAnimator(platform::GameObject& parent, const std::string& name,
                                            const std::vector<std::string>& states) {
  platform::Animator& animator = parent.AddChild(name).AddComponent<platform::Animator>();
  animator.states.push_back(platform::AnimatorState{"Idle", {}, {}});
  for (const std::string& state : states) animator.states.push_back(platform::AnimatorState{state, {}, {}});
  // Starts disabled, so an animator found enabled later was switched on by the code under test.
  animator.SetEnabled(false);
  return animator;
}

// Owns the folder, the engine and the wired scene for one test. The constructor leaves the stage
// manager asleep, so saved records, language and uploader can still be prepared; Begin then wakes
// it, and Step or Play advance time. The accessors return references to objects living in the
// engine, valid no longer than this fixture.
class ClearStage {
 public:
  explicit ClearStage(bool networkReachable = false, std::string stageId = kClearStageId)
      : _stageId(std::move(stageId)),
        _engine(Settings(_dir), std::make_unique<platform::FixedDeviceInfo>("English", networkReachable)) {
    // EXPECT is used because the fatal ASSERT form cannot return from a constructor. The empty
    // scene is loaded first, and Build then fills it.
    const bool loaded = _engine.LoadSceneFromText(
        _stageId, R"({"format": "kestrova-scene", "version": 1, "objects": []})", "fixture.json");
    EXPECT_TRUE(loaded) << "the fixture's empty stage scene did not load";
    Build();
  }

  platform::Engine& Engine() { return _engine; }
  platform::SaveStore& Saves() { return _engine.Saves(); }
  StageManager& Manager() { return *_manager; }
  ResultController& Result() { return *_result; }
  DialogSelectController& Dialog() { return *_dialog; }
  MissionStub& Missions() { return *_missions; }
  UploaderStub& Uploader() { return *_uploader; }
  platform::Camera& MainCamera() { return *_mainCamera; }
  platform::GameObject& MoveButtons() { return *_moveButtons; }
  platform::Canvas& RoomEventsCanvas() { return *_roomEventsCanvas; }
  platform::Canvas& StaticCanvas() { return *_staticCanvas; }
  const std::string& StageId() const { return _stageId; }
  // Must name the same folder as Settings passes to the engine, or files a test places here would
  // not be found.
  std::filesystem::path PackagedDataFolder() const { return _dir.Path() / "packaged"; }
  std::filesystem::path RecordsFilePath() const { return _dir.Path() / "saves" / "f_records.es3"; }
  // The cast to a reference throws std::bad_cast if the engine holds another kind of share
  // service, instead of returning null.
  platform::LoggingShareService& Share() { return dynamic_cast<platform::LoggingShareService&>(_engine.Share()); }

  // The header's badges and the result screen's, by badge id.
  platform::Animator& HeaderAnimator(std::string_view badgeId) { return *_headerAnimators.at(Index(badgeId)); }
  platform::GameObject& HeaderBadge(std::string_view badgeId) { return *_headerBadges.at(Index(badgeId)); }
  platform::Animator& ResultAnimator(std::string_view badgeId) { return *_resultAnimators.at(Index(badgeId)); }
  platform::GameObject& ResultBadge(std::string_view badgeId) { return *_resultBadges.at(Index(badgeId)); }

  // Saves the settings record with sounds on, in `language`.
  void SetLanguage(LanguageValue language) {
    // Starts from a default config and replaces the whole saved record, so other settings a test
    // saved earlier are lost. Call it before Begin if the start-up should see the language.
    SaveConfig config;
    config.configLanguage = language;
    ASSERT_TRUE(SaveConfigRecord(_engine.Saves(), config));
  }

  // Wakes the stage manager (it loads the records) and plays its start-up
  // until touch is on.
  // Swaps the recording stub for the real uploader, sending to the stats
  // service `settings` names; before Begin, so the start count uses it too.
  ::kestrova::Uploader& UseRealUploader(const platform::DeploymentSettings& settings) {
    _engine.SetDeploymentSettings(settings);
    auto& real = _engine.CreateObject("StatsUploader").AddComponent<::kestrova::Uploader>();
    // The manager is pointed at the new object, but the stub stays in the scene. Uploader() still
    // returns that stub, so its lists say nothing about what the real uploader sends.
    _manager->_uploader.Set(&real.GetGameObject());
    return real;
  }

  void Begin() {
    _managerObject->SetActive(true);
    // Steps until touch opens, for at most 80 frames of 1/8 second, which is 10 seconds of game
    // time; the limit turns a stuck start-up into a failed check instead of an endless loop.
    for (int frame = 0; frame < 80 && !_manager->IsAvailableTouch(); ++frame) Step();
    EXPECT_TRUE(_manager->IsAvailableTouch()) << "the stage start-up did not open touch";
    // Drops the start-up sounds, so Effects and Music list just what the test itself sets off.
    ClearSounds();
  }

  // One eighth is exact in binary, so adding up many default steps gathers no rounding error.
  void Step(float seconds = 1.0f / 8.0f) { _engine.Step(seconds); }
  void Play(float seconds, float frame = 1.0f / 8.0f) {
    // Rounds to the nearest whole frame, so a quotient slightly below an integer does not lose
    // one. Nine seconds give 9 / 0.125 = 72 frames; a time under half a frame gives none.
    const int frames = static_cast<int>(seconds / frame + 0.5f);
    for (int i = 0; i < frames; ++i) Step(frame);
  }

  // What the sound manager started: effects, and music.
  std::vector<std::string> Effects() { return Backend().StartedClips(_seSource->GetGameObject().Path()); }
  // Sounds are told apart by the path of the object that played them, which is why the two sources
  // sit on separate children.
  std::vector<std::string> Music() { return Backend().StartedClips(_bgmSource->GetGameObject().Path()); }
  void ClearSounds() { Backend().ClearEvents(); }

  // Builds a badge or clear record id of this stage.
  std::string BadgeRecord(std::string_view badgeId) const { return BadgeRecordId(_stageId, badgeId); }

 private:
  // The result indexes the four badge vectors and must match the gold, silver, bronze order in
  // which Build fills them. Any id other than gold's or silver's lands on 2, the bronze slot.
  static std::size_t Index(std::string_view badgeId) {
    if (badgeId == AppProperty::DEFINE_RECORDS::STR_GOLD_BADGE_ID) return 0;
    if (badgeId == AppProperty::DEFINE_RECORDS::STR_SILVER_BADGE_ID) return 1;
    return 2;
  }

  // Static, because it runs in the constructor's initialiser list before the engine member exists;
  // it takes the folder as an argument instead of reading members.
  static platform::EngineSettings Settings(const TempDir& dir) {
    platform::EngineSettings settings = EngineSettingsIn(dir);
    settings.packagedDataFolder = dir.Path() / "packaged";
    return settings;
  }

  platform::NullAudioBackend& Backend() { return dynamic_cast<platform::NullAudioBackend&>(_engine.Audio()); }

  // Creates the parts first and connects the manager last, when all the objects it refers to
  // exist. A reference newly needed by the manager's start-up has to be set here, before Begin
  // activates it.
  void Build() {
    _managerObject = &_engine.CreateObject("Stage");
    _managerObject->SetActive(false);  // woken by Begin, once the scene is wired
    _manager = &_managerObject->AddComponent<StageManager>();

    _mainCamera = &_engine.CreateObject("Main Camera").AddComponent<platform::Camera>();
    _mainCamera->farClipPlane = 1000.0f;

    platform::GameObject& canvas = _engine.CreateObject("Canvas");
    _staticCanvas = &canvas.AddComponent<platform::Canvas>();
    _roomEventsCanvas = &canvas.AddChild("RoomEvents").AddComponent<platform::Canvas>();
    _moveButtons = &canvas.AddChild("MoveButtons");
    platform::GameObject& header = canvas.AddChild("Header");
    // This order fixes the indices used below and in Index: 0 gold, 1 silver, 2 bronze. The two
    // state lists follow it as well.
    const char* names[] = {"Gold", "Silver", "Bronze"};
    const char* headerStates[] = {"GetGoldBadgeInUIAnimation1", "GetSilverBadgeInUIAnimation1",
                                  "GetBronzeBadgeInUIAnimation1"};
    const char* resultStates[] = {"GetGoldBadgeInResultUIAnimation1", "GetSilverBadgeInResultUIAnimation1",
                                  "GetBronzeBadgeInResultUIAnimation1"};
    // Every animator knows every award state, so a wrong pick shows.
    std::vector<std::string> allStates(std::begin(headerStates), std::end(headerStates));
    allStates.insert(allStates.end(), std::begin(resultStates), std::end(resultStates));
    for (const char* name : names) {
      _headerAnimators.push_back(&AddBadgeAnimator(header, std::string(name) + "Award", allStates));
      platform::GameObject& icon = header.AddChild(std::string(name) + "Badge");
      // Hidden at first, so a visible header badge means that the stage showed it.
      icon.SetActive(false);
      _headerBadges.push_back(&icon);
    }

    platform::GameObject& resultObject = _engine.CreateObject("Result");
    _result = &resultObject.AddComponent<ResultController>();
    _result->_resultCanvas.Set(&resultObject.AddComponent<platform::Canvas>());
    _result->_resultCanvas.Get()->SetEnabled(false);
    for (const char* name : names) {
      _resultAnimators.push_back(&AddBadgeAnimator(resultObject, std::string(name) + "Shine", allStates));
      platform::GameObject& picture = resultObject.AddChild(std::string(name) + "Picture");
      picture.SetActive(false);
      _resultBadges.push_back(&picture);
    }
    _result->_goldBadgeAnimator.Set(_resultAnimators[0]);
    _result->_silverBadgeAnimator.Set(_resultAnimators[1]);
    _result->_bronzeBadgeAnimator.Set(_resultAnimators[2]);
    _result->_goldBadge.Set(_resultBadges[0]);
    _result->_silverBadge.Set(_resultBadges[1]);
    _result->_bronzeBadge.Set(_resultBadges[2]);

    platform::GameObject& dialogObject = _engine.CreateObject("DialogSelect");
    _dialog = &dialogObject.AddComponent<DialogSelectController>();
    platform::Canvas& dialogCanvas = dialogObject.AddComponent<platform::Canvas>();
    dialogCanvas.SetEnabled(false);
    _dialog->_dialogCanvas.Set(&dialogCanvas);
    _dialog->_headerTitleText.Set(&dialogObject.AddChild("Title").AddComponent<platform::Text>());
    _dialog->_messageText.Set(&dialogObject.AddChild("Message").AddComponent<platform::Text>());

    _missions = &_engine.CreateObject("Missions").AddComponent<MissionStub>();
    _uploader = &_engine.CreateObject("Uploader").AddComponent<UploaderStub>();

    platform::GameObject& soundObject = _engine.CreateObject("Sound");
    _seSource = &soundObject.AddChild("SE").AddComponent<platform::AudioSource>();
    _bgmSource = &soundObject.AddChild("BGM").AddComponent<platform::AudioSource>();
    SoundManager& sound = soundObject.AddComponent<SoundManager>();
    sound.seAudioSource.Set(_seSource);
    sound.bgmAudioSource.Set(_bgmSource);
    // Each name serves as both of the entry's strings, so the clip lists can be compared with the
    // names the game code asks for. A sound used by newly tested code must be added here.
    for (const char* name : {"item_get2", "shine1", "button_switch12"}) {
      sound.seSoundDatas.push_back(SESoundData{name, name, 1.0f});
    }
    for (const char* name : {"bgm_game1", "bgm_end1"}) sound.bgmSoundDatas.push_back(BGMSoundData{name, name, 1.0f});
    // Writes a config file before the stage wakes, so the start-up finds settings in place. A test
    // can override it with another call.
    SetLanguage(LanguageValue::EN);

    StageManager& m = *_manager;
    m.MainCamera.Set(_mainCamera);
    m._staticUICanvas.Set(_staticCanvas);
    m._roomEventsCanvas.Set(_roomEventsCanvas);
    m._moveButtons.Set(_moveButtons);
    m._goldBadgeAnimator.Set(_headerAnimators[0]);
    m._silverBadgeAnimator.Set(_headerAnimators[1]);
    m._bronzeBadgeAnimator.Set(_headerAnimators[2]);
    m._goldBadge.Set(_headerBadges[0]);
    m._silverBadge.Set(_headerBadges[1]);
    m._bronzeBadge.Set(_headerBadges[2]);
    m._resultController.Set(_result);
    m._dialogSelectController.Set(_dialog);
    // The mission and upload hooks are connected through their game objects, not their components,
    // which lets UseRealUploader swap in an object with a different component type.
    m._missionController.Set(&_missions->GetGameObject());
    m._uploader.Set(&_uploader->GetGameObject());
  }

  std::string _stageId;
  // Must stay above the engine: the engine's settings are made from this folder, and the reverse
  // order of destruction keeps the folder in place until the engine is gone.
  TempDir _dir;
  platform::Engine _engine;
  // This and the pointers below own nothing; Build points them at objects and components held by
  // the engine.
  platform::GameObject* _managerObject = nullptr;
  StageManager* _manager = nullptr;
  platform::Camera* _mainCamera = nullptr;
  platform::Canvas* _staticCanvas = nullptr;
  platform::Canvas* _roomEventsCanvas = nullptr;
  platform::GameObject* _moveButtons = nullptr;
  std::vector<platform::Animator*> _headerAnimators;
  std::vector<platform::GameObject*> _headerBadges;
  std::vector<platform::Animator*> _resultAnimators;
  std::vector<platform::GameObject*> _resultBadges;
  ResultController* _result = nullptr;
  DialogSelectController* _dialog = nullptr;
  MissionStub* _missions = nullptr;
  UploaderStub* _uploader = nullptr;
  platform::AudioSource* _seSource = nullptr;
  platform::AudioSource* _bgmSource = nullptr;
};

}  // namespace kestrova::test
