// Cost of a large stage: 100 rooms and 2,000 touch areas (the idle frame also
// at 500, 8,000 and 32,000 areas, to show how it grows). Measures loading the
// scene file, one idle frame of play, and one tap that runs a key event
// (recorded and saved at once) and refreshes the room; an engine with nothing
// in it is the idle frame's floor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game_components.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/save_store.h"
#include "platform/scratch_folder.h"
#include "platform/ui.h"
#include "constants/app_property.h"
#include "stage/stage_manager.h"
#include "stage/touch_event.h"

namespace kestrova {
namespace {

using platform::Json;

constexpr int kRooms = 100;
constexpr int kAreasPerRoom = 20;

std::string RoomId(int i) {
  char id[8];
  std::snprintf(id, sizeof id, "r%03d", i);
  return id;
}

Json Rect(float x, float y, float w, float h, bool stretch = false) {
  Json r = {{"type", "RectTransform"}, {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
  if (stretch) r.update({{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}});
  return r;
}

std::string SyntheticStage(int rooms = kRooms) {
  Json cameras = Json::array();
  Json groups = Json::array();
  for (int i = 0; i < rooms; ++i) {
    cameras.push_back({{"name", RoomId(i)},
                       {"transform", {{"position", {i * 3.0f, 1.5f, 0.0f}}}},
                       {"components",
                        {{{"type", "RoomInfo"},
                          {"leftRoomId", RoomId((i + rooms - 1) % rooms)},
                          {"rightRoomId", RoomId((i + 1) % rooms)}},
                         {{"type", "Camera"}, {"enabled", false}}}}});
    Json areas = Json::array();
    for (int a = 0; a < kAreasPerRoom; ++a) {
      const std::string id = "ke_" + RoomId(i) + "_" + std::to_string(a);
      Json entry = {{"eventType", "KEY_EVENT"},
                    {"eventId", id},
                    {"isUndoEvent", true},
                    {"useAndOrLockRestrictEnableList", true},
                    {"andOrLockRestrictEnableList",
                     {{{"andOrLockRestrictEnableListItem", {{{"andOrLockRestrictId", "ke_never"}, {"isExecuted", false}}}}}}}};
      areas.push_back({{"name", "Area" + std::to_string(a)},
                       {"components",
                        {Rect(-200.0f + 20.0f * a, 0.0f, 18.0f, 18.0f),
                         {{"type", "TouchAreaImage"}, {"sprite", "frame_event"}},
                         {{"type", "TouchEvent"}, {"EventItemList", {entry}}}}}});
    }
    groups.push_back({{"name", RoomId(i)}, {"components", {Rect(0, 0, 0, 0, true)}}, {"children", areas}});
  }
  auto object = [](const std::string& name, Json components, Json children = Json::array()) {
    return Json{{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
  };
  Json roomEvents = object("RoomEvents", Json::array({Rect(0, 0, 0, 0, true)}), groups);
  Json fader = object("Fader", Json::array({Rect(0, 0, 0, 0, true), Json{{"type", "CanvasGroup"}},
                                            Json{{"type", "Image"}, {"color", {0, 0, 0, 1}}},
                                            Json{{"type", "MotFader"}, {"ShouldBlockRaycasts", true}}}));
  Json manager = {{"type", "StageManager"},
                  {"MainCamera", "Main Camera"},
                  {"_camerasTransform", "Cameras"},
                  {"_roomEventsPanel", "RoomEventsCanvas/RoomEvents"},
                  {"_roomEventsCanvas", "RoomEventsCanvas"},
                  {"_defaultRoomId", RoomId(0)}};
  Json objects = Json::array();
  objects.push_back(object("Main Camera", Json::array({Json{{"type", "Camera"}}})));
  objects.push_back(object("Cameras", Json::array(), cameras));
  objects.push_back(object("RoomEventsCanvas", Json::array({Json{{"type", "Canvas"}}}), Json::array({roomEvents})));
  objects.push_back(object("FaderCanvas", Json::array({Json{{"type", "Canvas"}, {"sortingOrder", 100}}}),
                           Json::array({fader})));
  objects.push_back(object("StageManager", Json::array({manager})));
  return Json{{"format", "kestrova-scene"}, {"version", 1}, {"objects", objects}}.dump();
}

struct BenchStage {
  // A folder of this run's own, so benchmarks side by side never share saves.
  BenchStage() : scratch("kestrova-stage-bench"), folder(scratch.Path()) {
    engine = std::make_unique<platform::Engine>(platform::EngineSettings{folder, folder / "saves"},
                                                std::make_unique<platform::FixedDeviceInfo>("English"));
    RegisterGameComponents(engine->Registry());
  }
  ~BenchStage() { engine.reset(); }
  // Loads the stage and plays until the game has started and touch is on.
  StageManager* Play(const std::string& text) {
    engine->LoadSceneFromText("S99_Bench", text, "bench.scene.json");
    engine->Step(1.0f / 60.0f);
    StageManager* stage = StageManager::Instance(*engine);
    stage->StartGame();
    for (int i = 0; i < 180; ++i) engine->Step(1.0f / 60.0f);
    return stage;
  }
  platform::ScratchFolder scratch;
  std::filesystem::path folder;
  std::unique_ptr<platform::Engine> engine;
};

// A small stage with an inventory list: its content object and a cell template.
std::string InventoryStage() {
  auto object = [](const std::string& name, Json components, Json children = Json::array()) {
    return Json{{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
  };
  Json cell = object("ItemBox", Json::array({Rect(0, 0, 80, 80), Json{{"type", "ListItemButton"}}}));
  cell["active"] = false;
  Json list = object("ItemList", Json::array({Rect(0, 0, 0, 0, true)}), Json::array({cell}));
  Json manager = {{"type", "StageManager"},
                  {"MainCamera", "Main Camera"},
                  {"_camerasTransform", "Cameras"},
                  {"_itemListContent", "Canvas/ItemList"},
                  {"_itemBox", "Canvas/ItemList/ItemBox"},
                  {"_defaultRoomId", "r000"}};
  Json room = object("r000", Json::array({Json{{"type", "RoomInfo"}}, Json{{"type", "Camera"}, {"enabled", false}}}));
  Json objects = Json::array();
  objects.push_back(object("Main Camera", Json::array({Json{{"type", "Camera"}}})));
  objects.push_back(object("Cameras", Json::array(), Json::array({room})));
  objects.push_back(object("Canvas", Json::array({Json{{"type", "Canvas"}}}), Json::array({list})));
  objects.push_back(object("StageManager", Json::array({manager})));
  return Json{{"format", "kestrova-scene"}, {"version", 1}, {"objects", objects}}.dump();
}

// Loading a stage whose save holds N items: the stage reads them and builds
// a cell for each. The fitted complexity (printed as BigO) shows whether the
// load stays linear in N; a search per item would show as N^2.
void BM_StageLoadSavedItems(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string text = InventoryStage();
  BenchStage bench;
  std::vector<SaveItem> items;
  for (int i = 0; i < count; ++i) items.push_back(SaveItem{"item_" + std::to_string(i), 1});
  for (auto _ : state) {
    state.PauseTiming();
    bench.engine->LoadSceneFromText("Empty", R"({"format": "kestrova-scene", "version": 1, "objects": []})", "e.json");
    bench.engine->Saves().Save(AppProperty::Define::STR_ITEMS, items, "f_S99_Items.es3");
    bench.engine->Saves().Save(AppProperty::Define::STR_ROOMS, std::string("r000"), "f_S99_Items.es3");
    state.ResumeTiming();
    bench.engine->LoadSceneFromText("S99_Items", text, "items.scene.json");
    bench.engine->Step(1.0f / 60.0f);
    StageManager* stage = StageManager::Instance(*bench.engine);
    if (!stage || static_cast<int>(stage->SaveItemList().size()) != count || !stage->FindListItemButton("item_0")) {
      state.SkipWithError("the items did not load");
      break;
    }
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_StageLoadSavedItems)
    ->RangeMultiplier(4)
    ->Range(1000, 64000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_StageLoadSceneFile(benchmark::State& state) {
  const std::string text = SyntheticStage();
  BenchStage bench;
  for (auto _ : state) {
    if (!bench.engine->LoadSceneFromText("S99_Bench", text, "bench.scene.json")) state.SkipWithError("load failed");
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_StageLoadSceneFile)->Unit(benchmark::kMillisecond);

// The argument is the number of touch areas.
void BM_StageIdleFrame(benchmark::State& state) {
  BenchStage bench;
  StageManager* stage = bench.Play(SyntheticStage(static_cast<int>(state.range(0)) / kAreasPerRoom));
  if (!stage || !stage->IsAvailableTouch()) state.SkipWithError("stage did not start");
  for (auto _ : state) bench.engine->Step(1.0f / 60.0f);
  state.counters["objects"] = static_cast<double>(bench.engine->ObjectCount());
  state.counters["running"] = static_cast<double>(bench.engine->RunningComponentCount());
}
BENCHMARK(BM_StageIdleFrame)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);

// The floor of an idle frame: an engine with nothing to run.
void BM_EmptyEngineFrame(benchmark::State& state) {
  BenchStage bench;
  for (auto _ : state) bench.engine->Step(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyEngineFrame)->Unit(benchmark::kMicrosecond);

// A press on a touch area whose key event is recorded, saved and followed by
// a forced refresh of the current room's 20 areas.
void BM_StageTapKeyEvent(benchmark::State& state) {
  BenchStage bench;
  StageManager* stage = bench.Play(SyntheticStage());
  platform::GameObject* area = bench.engine->Find("RoomEventsCanvas/RoomEvents/r000/Area7");
  TouchEvent* touch = area ? area->GetComponent<TouchEvent>() : nullptr;
  if (!stage || !touch) {
    state.SkipWithError("no touch area");
    return;
  }
  platform::PointerEvent press{platform::PointerEventType::Down, glm::vec2(0.0f), 0};
  for (auto _ : state) {
    touch->OnPointerDown(press);
    if (!stage->IsAvailableTouch()) state.SkipWithError("the tap did not finish at once");
  }
}
BENCHMARK(BM_StageTapKeyEvent)->Unit(benchmark::kMicrosecond);

}  // namespace

// The 2,000-area stage's text, for the raw-parse floor in scene_load_bench.cpp.
std::string SyntheticStageText() { return SyntheticStage(); }

}  // namespace kestrova
