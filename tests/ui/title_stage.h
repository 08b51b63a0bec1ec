// A small stage scene with its title screen, loaded from a scene file in a
// fresh content folder so that the stage can reload itself (a confirmed new
// game): two rooms, the stage interface, the fader, a sound manager that
// knows "button_switch12", the title panel with its camera, buttons and
// question, and a menu that counts how often it opens.
//
//   TitleStage stage;
//   stage.Start();                        // loads the scene, plays until touch is on
//   stage.Tap("StageTitleCanvas/NewGameButton");
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_components.h"
#include "platform/save_store.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/scene3d.h"
#include "platform/ui.h"
#include "progress/global_records.h"
#include "stage/stage_hooks.h"
#include "stage/stage_manager.h"
#include "support/test_support.h"
#include "toolkit/mot_fader.h"
#include "ui/dialog_select_controller.h"
#include "ui/stage_title_controller.h"

namespace kestrova::test {

// Ties together the scene file written by TitleStage, the scene it loads and the save file
// "f_T01_Title.es3".
inline constexpr const char* kTitleStageId = "T01_Title";

// The menu: counts its openings.
class MenuStub : public platform::Component, public MenuHook {
  KESTROVA_COMPONENT_NO_FIELDS("MenuStub")
 public:
  int opened = 0;
  void OpenMenu() override { ++opened; }
  // Stays false even after OpenMenu: the stub records openings but does not report itself as open.
  bool IsMenuActive() const override { return false; }
};

// Components refer to objects by path, such as "StageTitleCanvas/NewGameButton", so renaming or
// moving an object means changing these strings and the paths the tests tap. The sorting orders
// set who takes a press: the stage interface at 20 lies under the title at 25, the question at 40
// over both, and the fader at 100 over them all. The title canvas, its camera and the question
// start disabled, so a test that finds them enabled knows they were switched on while the stage
// ran.
inline const char* TitleStageScene() {
  // Shade fills the title canvas and is listed before the buttons, which lie over it; it catches
  // presses that miss them. New game and Continue are 80 high with centres 100 apart (-150 and
  // -250), which leaves 20 between them.
  return R"({"format": "kestrova-scene", "version": 1, "objects": [
  {"name": "Main Camera", "components": [{"type": "Camera"}, {"type": "PhysicsRaycaster"}]},
  {"name": "TitleCamera", "components": [{"type": "Camera", "enabled": false}]},
  {"name": "Cameras", "children": [
    {"name": "r01", "components": [{"type": "RoomInfo", "rightRoomId": "r02"}]},
    {"name": "r02", "transform": {"rotation": [0, 90, 0]}, "components": [{"type": "RoomInfo", "leftRoomId": "r01"}]}]},
  {"name": "RoomEventsCanvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "RoomEvents", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
     "children": [{"name": "r01", "components": [{"type": "RectTransform"}]}, {"name": "r02", "components": [{"type": "RectTransform"}]}]}]},
  {"name": "StaticCanvas", "components": [{"type": "Canvas", "sortingOrder": 20}], "children": [
    {"name": "MoveButtons", "components": [{"type": "RectTransform"}]}]},
  {"name": "StageTitleCanvas", "components": [
      {"type": "Canvas", "sortingOrder": 25, "enabled": false},
      {"type": "StageTitleController", "_stageTitleCanvas": "StageTitleCanvas", "TitleCamera": "TitleCamera",
       "_dialogSelectController": "TitleDialog",
       "_newGameButton": "StageTitleCanvas/NewGameButton", "_continueButton": "StageTitleCanvas/ContinueButton",
       "_homeButton": "StageTitleCanvas/HomeButton", "_menuButton": "StageTitleCanvas/MenuButton"}],
   "children": [
    {"name": "Shade", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]},
    {"name": "NewGameButton", "components": [{"type": "RectTransform", "anchoredPosition": [0, -150], "sizeDelta": [300, 80]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "ContinueButton", "components": [{"type": "RectTransform", "anchoredPosition": [0, -250], "sizeDelta": [300, 80]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "HomeButton", "components": [{"type": "RectTransform", "anchoredPosition": [-170, 340], "sizeDelta": [120, 60]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "MenuButton", "components": [{"type": "RectTransform", "anchoredPosition": [170, 340], "sizeDelta": [120, 60]}, {"type": "Image"}, {"type": "Button"}]}]},
  {"name": "TitleDialog", "components": [
      {"type": "Canvas", "sortingOrder": 40, "enabled": false},
      {"type": "DialogSelectController", "_dialogCanvas": "TitleDialog", "_headerTitleText": "TitleDialog/Title",
       "_messageText": "TitleDialog/Message", "okButton": "TitleDialog/OkButton", "cancelButton": "TitleDialog/CancelButton"}],
   "children": [
    {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text", "raycastTarget": false}]},
    {"name": "Message", "components": [{"type": "RectTransform"}, {"type": "Text", "raycastTarget": false}]},
    {"name": "OkButton", "components": [{"type": "RectTransform", "anchoredPosition": [-100, -100], "sizeDelta": [160, 60]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "CancelButton", "components": [{"type": "RectTransform", "anchoredPosition": [100, -100], "sizeDelta": [160, 60]}, {"type": "Image"}, {"type": "Button"}]}]},
  {"name": "FaderCanvas", "components": [{"type": "Canvas", "sortingOrder": 100}], "children": [
    {"name": "Fader", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "CanvasGroup"}, {"type": "Image", "color": [0, 0, 0, 1]}, {"type": "MotFader", "ShouldBlockRaycasts": true}]}]},
  {"name": "Sound", "components": [{"type": "SoundManager", "seAudioSource": "Sound/SE",
     "seSoundDatas": [{"seName": "button_switch12", "audioClip": "button_switch12"}]}],
   "children": [{"name": "SE", "components": [{"type": "AudioSource"}]}]},
  {"name": "Menu", "components": [{"type": "MenuStub"}]},
  {"name": "StageManager", "components": [
    {"type": "StageManager", "MainCamera": "Main Camera", "_camerasTransform": "Cameras",
     "_roomEventsPanel": "RoomEventsCanvas/RoomEvents", "_roomEventsCanvas": "RoomEventsCanvas",
     "_staticUICanvas": "StaticCanvas", "_moveButtons": "StaticCanvas/MoveButtons",
     "_saveDataController": "StageManager", "_stageTitleController": "StageTitleCanvas",
     "_menuController": "Menu", "_faderImage": "FaderCanvas/Fader", "_defaultRoomId": "r01"},
    {"type": "SaveDataController"}]}
]})";
}

class TitleStage {
 public:
  explicit TitleStage(const std::string& deviceLanguage = "English", std::string scene = TitleStageScene())
      : _engine(EngineSettingsIn(_dir), std::make_unique<platform::FixedDeviceInfo>(deviceLanguage)) {
    // Types have to be registered before the scene is loaded, since the file names components by
    // type. MenuStub is added to the game's own because the scene's "Menu" object asks for it.
    RegisterGameComponents(_engine.Registry());
    _engine.Registry().Register<MenuStub>();
    const std::filesystem::path scenes = _dir.Path() / "content" / "scenes";
    std::filesystem::create_directories(scenes);
    // The temporary stream is destroyed at the end of this statement, which closes the file, so it
    // is written out before Load reads it. It stays in the folder afterwards, so the stage can be
    // loaded again.
    std::ofstream(scenes / (std::string(kTitleStageId) + ".scene.json")) << scene;
    CreateFirstStartRecords();
  }

  platform::Engine& Engine() { return _engine; }
  platform::SaveStore& Saves() { return _engine.Saves(); }
  // Looks the manager up on each call instead of keeping it: a reload replaces the scene's
  // objects, and a reference held from before would dangle. The result is dereferenced at once, so
  // call this after Load or Start.
  StageManager& Manager() { return *StageManager::Instance(_engine); }
  StageTitleController& Title() { return *_engine.FindObjectOfType<StageTitleController>(true); }
  DialogSelectController& Question() { return *_engine.Find("TitleDialog")->GetComponent<DialogSelectController>(); }
  MenuStub& Menu() { return *_engine.FindObjectOfType<MenuStub>(true); }
  MotFader& Fader() { return *_engine.FindObjectOfType<MotFader>(true); }
  platform::Camera& MainCamera() { return *Manager().MainCamera.Get(); }
  platform::Camera& TitleCamera() { return *Title().TitleCamera.Get(); }
  platform::Canvas& StaticCanvas() { return *Manager()._staticUICanvas.Get(); }
  platform::GameObject& Object(const std::string& path) {
    platform::GameObject* object = _engine.Find(path);
    EXPECT_NE(object, nullptr) << "no object at " << path;
    return *object;
  }
  std::string StageFile() const { return std::string("f_") + kTitleStageId + ".es3"; }
  // Tells whether the file exists, not what it holds: a save naming a room that does not exist
  // still counts.
  bool HasSave() { return _engine.Saves().FileExists(StageFile()); }

  // A saved game standing in `roomId`.
  void SaveGameIn(const std::string& roomId) { ASSERT_TRUE(_engine.Saves().Save<std::string>("rooms", roomId, StageFile())); }
  void SetLanguage(LanguageValue language) {
    ASSERT_TRUE(UpdateConfig(_engine.Saves(), [&](SaveConfig& c) { c.configLanguage = language; }));
  }

  // Loads the stage scene and plays its first frame (every Start runs).
  void Load() {
    ASSERT_TRUE(_engine.LoadScene(kTitleStageId));
    Step();
  }
  // Loads it and plays until touch is on and the fader has revealed the screen.
  void Start() {
    Load();
    Play(1.1f);
    ASSERT_TRUE(Manager().IsAvailableTouch()) << "the stage start-up did not open touch";
    // Drops what the start-up played, so Effects lists just the sounds that follow. A test that
    // calls Load directly does not get this.
    ClearSounds();
  }

  void Step(float seconds = 1.0f / 60.0f) { _engine.Step(seconds); }
  void Play(float seconds) {
    // At 1/60 s a frame, 1.1 s gives 66 frames and 0.7 s gives 42. The 0.5 rounds to the nearest
    // frame, so a product just below a whole number does not lose one.
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) Step();
  }

  // A finger on the object's centre: a press and a release through the
  // engine's pointer queue, delivered on the next frame.
  void Tap(const std::string& path) {
    ASSERT_TRUE(_engine.Input().TapObject(Object(path))) << path << " has no screen rectangle";
    // A single frame, so what the tap sets off is caught at its beginning: a test can check right
    // after it that a fade is running.
    Step();
  }

  std::vector<std::string> Effects() {
    // The name is the path of the AudioSource in the scene text and must change with it. The cast
    // to a reference throws std::bad_cast if the engine runs on another backend.
    return dynamic_cast<platform::NullAudioBackend&>(_engine.Audio()).StartedClips("Sound/SE");
  }
  void ClearSounds() { dynamic_cast<platform::NullAudioBackend&>(_engine.Audio()).ClearEvents(); }

 private:
  void CreateFirstStartRecords() {
    // Runs in the constructor, before a scene is loaded, so a test can change or delete a record
    // and then start the stage. The settings record is made with the device info, so the engine
    // must already have been given its device language.
    EnsureSystemRecord(_engine.Saves());
    EnsureConfigRecord(_engine.Saves(), _engine.Device());
  }

  // Declared before _engine because the engine's settings are built from it, and so that the
  // folder outlives the engine on destruction.
  TempDir _dir;
  platform::Engine _engine;
};

}  // namespace kestrova::test
