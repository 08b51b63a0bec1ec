/*
 * Loads scenes into a real engine, from fixture files and from text written in the tests, and
 * checks the objects that result, the error messages and the frame in which a load takes effect.
 * The test components name their fields in Fields(), and the loader fills them by key through it.
 * The shared fixture owns the engine and registers Mover first, since a scene can only use
 * component types the registry knows. A good load binds references before it wakes objects, while
 * a failed one fills LastSceneErrors() and leaves the current scene in place. Later tests load
 * several instances of one type in a single engine, because what the first instance teaches the
 * loader must not change how the next ones are read.
 */
#include "platform/scene_loader.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/scene_refs.h"
#include "platform/ui.h"
#include "platform/weak.h"

namespace kestrova::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test::EngineHarness;
using test::Probe;

// Idle is the default of Mover::mode, so finding Run after a load shows that the value came from
// the scene.
enum class Mode { Idle = 0, Run = 1 };

// A struct nested in a component, with a field list of its own. Its keys join the error path, so a
// bad second step is reported at tuning.steps[1] and a misspelt gain at tuning.gian.
struct Tuning {
  float gain = 1.0f;
  std::vector<int> steps;

  // Taking the visitor as a template parameter lets this one list serve both the reader and
  // JsonWriter.
  template <class V>
  void Fields(V& v) {
    v("gain", gain);
    v("steps", steps);
  }
};

// A scene component with a field of every kind the scene format knows.
class Mover : public Component {
  KESTROVA_COMPONENT("Mover")
 public:
  float speed = 1.0f;
  int count = 0;
  std::string label;
  bool loop = false;
  glm::vec2 offset{0.0f};
  Mode mode = Mode::Idle;
  Tuning tuning;
  // The scene gives references as object paths. A ComponentRef names an object too, and the loader
  // looks for the component of its type there: partner set to "Canvas" fails because Canvas has no
  // Mover.
  ObjectRef target;
  ComponentRef<Mover> partner;
  ComponentRef<Image> picture;
  std::vector<ObjectRef> route;

  // The strings are the keys in the scene text. A key without an entry here is refused as an
  // unknown field, so a new member that scenes may set needs its own line. The lifecycle members
  // below are left out on purpose: they are neither loaded nor written back.
  template <class V>
  void Fields(V& v) {
    v("speed", speed);
    v("count", count);
    v("label", label);
    v("loop", loop);
    v("offset", offset);
    v("mode", mode);
    v("tuning", tuning);
    v("target", target);
    v("partner", partner);
    v("picture", picture);
    v("route", route);
  }

  // What the lifecycle saw, read back by the tests.
  int awakeCount = 0;
  // False can mean a null partner or an Awake that never ran, so read it together with awakeCount.
  bool partnerBoundInAwake = false;
  // Stays -1 until Start runs. The first Step after the engine is made is frame 1, so no real
  // frame can be mistaken for it.
  std::int64_t startFrame = -1;

 protected:
  // Looks at the reference at this very moment, because a partner bound after Awake would look
  // just the same to a test that checks only once the load is over.
  void Awake() override {
    ++awakeCount;
    partnerBoundInAwake = partner.Get() != nullptr;
  }
  void Start() override { startFrame = Time().frameCount; }
};
KESTROVA_COMPONENT_FIELDS(Mover)

std::string FixturePath(const std::string& scene) {
  // Error tests compare this string with the start of the engine's message, so it has to be spelt
  // just as the engine spells the path. "hall" becomes scenes/hall.scene.json under the test data
  // directory.
  return (std::filesystem::path(KESTROVA_TEST_DATA) / "scenes" / (scene + ".scene.json")).string();
}

Json ReadFixture(const std::string& scene) {
  std::ifstream in(FixturePath(scene));
  return Json::parse(in);
}

// Googletest makes a new fixture object for each test, so every test starts with its own engine:
// no scene, kept object or learnt field table passes from one test to another.
class SceneLoaderTest : public ::testing::Test {
 protected:
  // Has to happen before the first load, or "Mover" would be refused as an unknown component type.
  SceneLoaderTest() { h.engine.Registry().Register<Mover>(); }

  // The Mover of the object at `path`, or null.
  Mover* MoverAt(const std::string& path) const {
    // Null means either that there is no such object or that it has no Mover, so tests assert on
    // the result before they dereference it.
    GameObject* o = h.engine.Find(path);
    return o ? o->GetComponent<Mover>() : nullptr;
  }

  EngineHarness h;
};

TEST_F(SceneLoaderTest, LoadsObjectsFieldsAndReferences) {
  ASSERT_TRUE(h.engine.LoadScene("hall")) << ::testing::PrintToString(h.engine.LastSceneErrors());
  EXPECT_TRUE(h.engine.LastSceneErrors().empty());
  EXPECT_EQ(h.engine.ActiveSceneName(), "hall");
  // Canvas, Canvas/Fader, Canvas/Label, Door, Lever and Hidden: children and inactive objects
  // count as well.
  EXPECT_EQ(h.engine.ObjectCount(), 6u);

  GameObject* canvas = h.engine.Find("Canvas");
  GameObject* fader = h.engine.Find("Canvas/Fader");
  GameObject* label = h.engine.Find("Canvas/Label");
  GameObject* door = h.engine.Find("Door");
  // An ASSERT, since the lines below dereference all four.
  ASSERT_TRUE(canvas && fader && label && door);
  EXPECT_FLOAT_EQ(canvas->GetComponent<CanvasGroup>()->alpha, 0.5f);
  EXPECT_FALSE(canvas->GetComponent<CanvasGroup>()->interactable);
  EXPECT_TRUE(canvas->GetComponent<CanvasGroup>()->blocksRaycasts) << "missing fields keep their defaults";
  EXPECT_EQ(fader->GetComponent<Image>()->sprite, "black");
  EXPECT_EQ(fader->GetComponent<Image>()->color, glm::vec4(0, 0, 0, 1));
  EXPECT_EQ(label->GetComponent<Text>()->fontSize, 32);
  // Find() returned this object above, so a path lookup reaches inactive objects too.
  EXPECT_FALSE(label->ActiveSelf());

  const Transform& t = door->GetTransform();
  EXPECT_EQ(t.LocalPosition(), glm::vec3(1, 2, 3));
  EXPECT_EQ(t.LocalEulerAngles(), glm::vec3(0, 90, 0));
  EXPECT_EQ(t.LocalScale(), glm::vec3(2, 2, 2));

  ASSERT_TRUE(MoverAt("Door") && MoverAt("Lever"));
  Mover& m = *MoverAt("Door");
  Mover& lever = *MoverAt("Lever");
  EXPECT_FLOAT_EQ(m.speed, 2.5f);
  EXPECT_EQ(m.count, -3);
  EXPECT_EQ(m.label, "front door");
  EXPECT_TRUE(m.loop);
  EXPECT_EQ(m.offset, glm::vec2(0.5f, -1.0f));
  EXPECT_EQ(m.mode, Mode::Run);
  EXPECT_FLOAT_EQ(m.tuning.gain, 0.25f);
  EXPECT_THAT(m.tuning.steps, ElementsAre(1, 2, 3));
  // References, forward ones included, point at what their paths name.
  EXPECT_EQ(m.target.Get(), fader);
  // Door and Lever point at each other, so whichever is written first refers to an object that
  // comes later. That works only if references are bound after all the objects have been made.
  EXPECT_EQ(m.partner.Get(), &lever);
  EXPECT_EQ(lever.partner.Get(), &m);
  // A reference that is not set tests as false, and leaving it so is no error.
  EXPECT_FALSE(lever.target);
  EXPECT_EQ(m.picture.Get(), fader->GetComponent<Image>());
  ASSERT_EQ(m.route.size(), 3u);
  EXPECT_EQ(m.route[0].Get(), canvas);
  EXPECT_EQ(m.route[1].Get(), door);
  EXPECT_EQ(m.route[2].Get(), label) << "references may point at inactive objects";

  // Bound before any Awake; inactive objects do not wake.
  EXPECT_EQ(m.awakeCount, 1);
  EXPECT_TRUE(m.partnerBoundInAwake);
  EXPECT_TRUE(lever.partnerBoundInAwake);
  Mover* hidden = h.engine.Find("Hidden")->GetComponent<Mover>();
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->awakeCount, 0);
  // Binding does not depend on being active: Hidden has not woken, yet its partner is already in
  // place.
  EXPECT_EQ(hidden->partner.Get(), &m);

  h.engine.Step(0.1f);
  // Start waits for the first Step, while Awake has already run within LoadScene.
  EXPECT_EQ(m.startFrame, 1);
  EXPECT_EQ(hidden->startFrame, -1);
}

// The same field list writes what it read: the written component is the
// one in the file, references as the paths they were read from.
TEST_F(SceneLoaderTest, WritesBackWhatItRead) {
  ASSERT_TRUE(h.engine.LoadScene("hall"));
  ASSERT_NE(MoverAt("Door"), nullptr);
  JsonWriter writer;
  MoverAt("Door")->WriteFields(writer);
  // Index 1 is Door and its first component is the Mover. Reordering the objects in the hall
  // fixture breaks this lookup.
  Json expected = ReadFixture("hall")["objects"][1]["components"][0];
  // "type" tells the loader which class to make. It is not in Fields(), so the writer does not
  // produce it.
  expected.erase("type");
  // Whole trees are compared, so a key that is missing or extra on either side fails the test just
  // as a wrong value does.
  EXPECT_EQ(writer.Result(), expected);
}

// The scene name picks the fixture and also becomes the name of the test, so it must be unique and
// hold only letters, digits and underscores.
struct ErrorCase {
  const char* scene;
  std::string error;  // after "<file>: "
};

class SceneErrorTest : public SceneLoaderTest, public ::testing::WithParamInterface<ErrorCase> {};

// Each broken scene gives its own error with the file and where in it, and
// the scene that was loaded stays as it was.
TEST_P(SceneErrorTest, ReportsAndKeepsTheCurrentScene) {
  // Loads a good scene first, so that there is something to lose, then loads the broken one over
  // it.
  const ErrorCase& c = GetParam();
  ASSERT_TRUE(h.engine.LoadScene("hall"));
  ASSERT_NE(MoverAt("Door"), nullptr);
  Mover& door = *MoverAt("Door");
  // The weak watch shows that the component was never destroyed. Comparing names or values alone
  // would not tell it from a copy loaded again.
  Weak<Mover> doorWatch(&door);
  const std::size_t objects = h.engine.ObjectCount();

  test::LogCapture logs;
  EXPECT_FALSE(h.engine.LoadScene(c.scene));
  // Each of these scenes is expected to give a single message, so a second one would mean that one
  // problem had set off a follow-on error.
  ASSERT_EQ(h.engine.LastSceneErrors().size(), 1u) << ::testing::PrintToString(h.engine.LastSceneErrors());
  const std::string& error = h.engine.LastSceneErrors().front();
  // Only the start is compared, which lets the bad_json case stop at "invalid JSON: " and leave
  // the parser's own wording open.
  EXPECT_THAT(error, ::testing::StartsWith(FixturePath(c.scene) + ": " + c.error));
  EXPECT_TRUE(logs.Contains(error));

  EXPECT_EQ(h.engine.ActiveSceneName(), "hall");
  EXPECT_EQ(h.engine.ObjectCount(), objects);
  EXPECT_EQ(doorWatch.Get(), &door);
  h.engine.Step(0.1f);  // nothing of the broken scene is left running
  EXPECT_EQ(h.engine.ObjectCount(), objects);
  // Start still comes in the first Step after hall was loaded, so the failed load in between
  // neither used up a frame nor held back the scene that stayed.
  EXPECT_EQ(door.startFrame, 1);
}

// The expected texts show how a place is written: array indexes in brackets, keys after dots, and
// a line and column where the text is not valid JSON. An unreadable file has no such place and
// gets the bare reason. The lambda at the end names each test after its scene.
INSTANTIATE_TEST_SUITE_P(
    SceneLoader, SceneErrorTest,
    ::testing::Values(
        ErrorCase{"broken_reference",
                  "objects[1].components[0].target: reference to \"Canvas/Missing\", which does not exist"},
        ErrorCase{"missing_component",
                  "objects[1].components[0].partner: object \"Canvas\" has no Mover component"},
        ErrorCase{"unknown_field", "objects[0].children[0].components[0].speeed: unknown field"},
        ErrorCase{"wrong_type", "objects[0].components[0].speed: expected a number, got string"},
        ErrorCase{"wrong_nested_type",
                  "objects[0].components[0].tuning.steps[1]: expected an integer, got string"},
        ErrorCase{"wrong_transform", "objects[0].transform.position: expected an array of 3 numbers"},
        ErrorCase{"unknown_component", "objects[1].components[1].type: unknown component type \"Teleporter\""},
        ErrorCase{"bad_json", "line 5, column 21: invalid JSON: "},
        ErrorCase{"no_such_scene", "cannot read the scene file"}),
    [](const auto& testInfo) { return std::string(testInfo.param.scene); });

TEST_F(SceneLoaderTest, BadJsonNamesWhatWasWrong) {
  EXPECT_FALSE(h.engine.LoadScene("bad_json"));
  ASSERT_EQ(h.engine.LastSceneErrors().size(), 1u);
  EXPECT_THAT(h.engine.LastSceneErrors().front(), HasSubstr("unexpected '}'"));
  // The JSON library starts its exception texts with a tag of its own, which must not reach the
  // person reading the error.
  EXPECT_THAT(h.engine.LastSceneErrors().front(), ::testing::Not(HasSubstr("json.exception")));
}

// Texts that once crashed the reader or quoted whole tokens: each is refused
// with its position and a reason, quoting at most a short excerpt.
TEST_F(SceneLoaderTest, HostileTextsAreRefusedWithAShortError) {
  // Each level opens two brackets, an object and its children array, on top of the two opened by
  // the header. So 99 levels reach depth 200 and the 100th object goes over. With 55 characters of
  // header and 27 a level, its brace stands at column 55 + 99 * 27 + 1 = 2729, as the first case
  // expects. Building the string in a loop keeps the test itself from recursing.
  auto deepChildren = [](int levels) {
    std::string text = R"({"format": "kestrova-scene", "version": 1, "objects": [)";
    for (int i = 0; i < levels; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
  };
  // These are 55 characters, so whatever follows on the same line starts at column 56. The
  // expected columns below depend on that and change if the header does.
  const std::string header = R"({"format": "kestrova-scene", "version": 1, "objects": [)";
  const std::string longToken(5000, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // the whole first error, after "file: "
  };
  // A number too large for a double is reported at its first character: 1e999 is the 45th after
  // the header, thus column 100. A bad string is reported at the offending character instead: 55
  // of header, a quote and 5000 letters put it at 5057. 1e300 and -1e39 are valid doubles but
  // exceed a float's range of about 3.4e38, so they fail later, with a field path. The last text
  // is one byte over the cap and is refused for its size alone.
  const Case cases[] = {
      {"objects nested 100,000 deep through children", deepChildren(100000),
       "line 1, column 2729: invalid JSON: nested deeper than 200 levels of arrays and objects"},
      {"a number too large for a double in a transform",
       header + R"({"name": "A", "transform": {"position": [0, 1e999, 0]}}]})",
       "line 1, column 100: invalid JSON: number too large for a double: '1e999'"},
      {"a number too large for a double in a component, on a later line",
       header + "\n" + R"({"name": "A", "components": [{"type": "Mover", "speed": -2e400}]}]})",
       "line 2, column 57: invalid JSON: number too large for a double: '-2e400'"},
      {"a long number too large is quoted in part",
       header + R"({"name": "A", "components": [{"type": "Mover", "speed": 1)" + std::string(400, '0') + "}]}]}",
       "line 1, column 112: invalid JSON: number too large for a double: '10000000000000000000000000000000...'"},
      {"a long bad string is quoted in part", header + "\"" + longToken + "\x01\"]}",
       "line 1, column 5057: invalid JSON: syntax error while parsing value - invalid string: control character "
       "U+0001 (SOH) must be escaped to \\u0001; last read: '\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
      {"a double too large for a float field", header + R"({"name": "A", "components": [{"type": "Mover", "speed": 1e300}]}]})",
       "objects[0].components[0].speed: number out of range"},
      {"a double too large for a float of a vector", header + R"({"name": "A", "transform": {"scale": [1, 1, -1e39]}}]})",
       "objects[0].transform.scale[2]: number out of range"},
      {"a text over the size cap", std::string(SceneLoader::kLimits.maxBytes + 1, ' '),
       "invalid JSON: the text is 33554433 bytes, more than the 33554432 bytes allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One engine serves all the cases, so anything a refused text left behind would show in the
    // Roots() check of this case or a later one.
    EXPECT_FALSE(h.engine.LoadSceneFromText("hostile", c.text, "hostile.json"));
    ASSERT_FALSE(h.engine.LastSceneErrors().empty());
    EXPECT_EQ(h.engine.LastSceneErrors().front(), "hostile.json: " + c.error);
    // Bounds every message, not only the first, so a 5000-letter token cannot get into any of them
    // whole.
    for (const std::string& e : h.engine.LastSceneErrors()) EXPECT_LT(e.size(), 250u) << e;
    EXPECT_TRUE(h.engine.Roots().empty());
  }
}

// The deepest nesting the limit lets through still loads and unloads.
TEST_F(SceneLoaderTest, ObjectsNestedToTheLimitLoad) {
  // With a limit of 200 this gives 98 objects. They open 196 brackets, and the outer object and
  // its array add 2, which makes 198 in all. Taking the limit from the loader keeps the test in
  // step when it changes.
  const int levels = static_cast<int>(SceneLoader::kLimits.maxDepth) / 2 - 2;  // objects, children, root array
  std::string text = R"({"format": "kestrova-scene", "version": 1, "objects": [)";
  for (int i = 0; i < levels; ++i) text += R"({"name": "n", "children": [)";
  for (int i = 0; i < levels; ++i) text += "]}";
  text += "]}";
  ASSERT_TRUE(h.engine.LoadSceneFromText("deep", text, "deep.json")) << h.engine.LastSceneErrors().front();
  std::string path = "n";
  // Starts at 1 because the path already names the outermost object. The finished path leads to
  // the innermost one, so finding it shows that no level was dropped.
  for (int i = 1; i < levels; ++i) path += "/n";
  EXPECT_NE(h.engine.Find(path), nullptr);
}

// Puts four problems in one text: a wrong type must not stop the next key of the same component
// from being read, nor the reference check from running. The order is left open here, as the
// matcher is an unordered one.
TEST_F(SceneLoaderTest, EveryProblemOfAFileIsReported) {
  const std::string text = R"({"format": "kestrova-scene", "version": 1, "extra": 1,
    "objects": [{"name": "A", "components": [{"type": "Mover", "speed": true, "partner": "B"}, {"type": "Nope"}]}]})";
  EXPECT_FALSE(h.engine.LoadSceneFromText("inline", text, "inline.json"));
  EXPECT_THAT(h.engine.LastSceneErrors(),
              ::testing::UnorderedElementsAre(
                  "inline.json: extra: unknown field",
                  "inline.json: objects[0].components[0].speed: expected a number, got boolean",
                  "inline.json: objects[0].components[0].partner: reference to \"B\", which does not exist",
                  "inline.json: objects[0].components[1].type: unknown component type \"Nope\""));
  EXPECT_TRUE(h.engine.Roots().empty());
}

TEST_F(SceneLoaderTest, PersistentObjectsSurviveASceneLoad) {
  ASSERT_TRUE(h.engine.LoadScene("keeper"));
  ASSERT_TRUE(MoverAt("Keeper") && MoverAt("Temp"));
  Mover& kept = *MoverAt("Keeper");
  Weak<Mover> temp(MoverAt("Temp"));
  // The reference runs from the object that will go to the one that stays, so the switch has to
  // cut it without harming Keeper.
  EXPECT_EQ(temp->partner.Get(), &kept);
  // Lets the first scene run a frame, so that Keeper is a living object when the next scene comes.
  h.engine.Step(0.1f);

  ASSERT_TRUE(h.engine.LoadScene("keeper_next")) << ::testing::PrintToString(h.engine.LastSceneErrors());
  EXPECT_EQ(h.engine.ActiveSceneName(), "keeper_next");
  EXPECT_FALSE(temp) << "the old scene's own objects are gone";
  EXPECT_EQ(h.engine.Find("Temp"), nullptr);
  // The same address as before: the object was carried over, not made again.
  EXPECT_EQ(MoverAt("Keeper"), &kept);
  EXPECT_EQ(kept.awakeCount, 1) << "a kept object is not woken again";
  EXPECT_EQ(kept.label, "kept");
  // The new scene may point into what was kept.
  ASSERT_NE(MoverAt("Arrival"), nullptr);
  EXPECT_EQ(MoverAt("Arrival")->target.Get(), h.engine.Find("Keeper/Pocket"));

  // Loading a scene again makes fresh objects; the kept one stays single.
  ASSERT_TRUE(h.engine.LoadScene("keeper_next"));
  // Keeper, Keeper/Pocket and one Arrival. A second Keeper, or an Arrival left over from the load
  // before, would make it more than three.
  EXPECT_EQ(h.engine.ObjectCount(), 3u);
}

// Only kept objects can be pointed at from a new scene: the rest of the old
// scene goes when the new one comes.
TEST_F(SceneLoaderTest, ReferencesIntoTheOldSceneAreDangling) {
  ASSERT_TRUE(h.engine.LoadScene("keeper"));
  // Temp is still alive while the new scene is read, so a plain lookup by path would find it. The
  // load has to refuse it, because the reference would be left empty as soon as the switch
  // destroyed Temp.
  EXPECT_FALSE(h.engine.LoadScene("stale_reference"));
  EXPECT_THAT(h.engine.LastSceneErrors(),
              ElementsAre(FixturePath("stale_reference") +
                          ": objects[0].components[0].partner: reference to \"Temp\", which does not exist"));
  EXPECT_EQ(h.engine.ActiveSceneName(), "keeper");
}

TEST_F(SceneLoaderTest, LoadRequestedInUpdateAppliesAtTheEndOfTheFrame) {
  ASSERT_TRUE(h.engine.LoadScene("hall"));
  Weak<GameObject> door(h.engine.Find("Door"));
  auto& switcher = h.engine.CreateObject("Switcher").AddComponent<Probe>(h.log, "switcher");
  auto& watcher = h.engine.CreateObject("Watcher").AddComponent<Probe>(h.log, "watcher");
  // Frame 1, run before the callbacks are set, so that both probes have started by the time the
  // load is asked for.
  h.engine.Step(0.1f);

  bool loadAccepted = false;
  // True here means only that the request was accepted. The objects change after the frame's
  // callbacks are done.
  switcher.onUpdate = [&](Probe& self) { loadAccepted = self.GetEngine().LoadScene("next"); };
  std::vector<std::string> seenLater;
  // Watcher was made after switcher, and its Update sees the engine after the request has been
  // made. It still finds "hall" as the active scene.
  watcher.onUpdate = [&](Probe& self) { seenLater.push_back(self.GetEngine().ActiveSceneName()); };
  watcher.onLateUpdate = [&](Probe& self) {
    seenLater.push_back(self.GetEngine().Find("Door") ? "door" : "no door");
    seenLater.push_back(self.GetEngine().Find("Arrival") ? "arrival" : "no arrival");
  };
  h.engine.Step(0.1f);
  EXPECT_TRUE(loadAccepted);
  // One entry from Update and two from LateUpdate. Together they show that the old scene stays
  // whole, and the new one out of sight, through the rest of the frame.
  EXPECT_THAT(seenLater, ElementsAre("hall", "door", "no arrival"));
  EXPECT_EQ(h.engine.ActiveSceneName(), "next");
  EXPECT_FALSE(door);
  Mover* arrival = MoverAt("Arrival");
  ASSERT_NE(arrival, nullptr);
  EXPECT_EQ(arrival->label, "arrived");
  EXPECT_EQ(arrival->awakeCount, 1);
  // Arrival woke at the end of frame 2, too late for that frame's Start calls, so it starts in
  // frame 3.
  EXPECT_EQ(arrival->startFrame, -1);
  h.engine.Step(0.1f);
  EXPECT_EQ(arrival->startFrame, 3);
}

// A load asked for by an end-of-life hook waits until the objects being
// destroyed are gone, then applies at the end of that same frame.
TEST_F(SceneLoaderTest, LoadRequestedByAnEndOfLifeHook) {
  ASSERT_TRUE(h.engine.LoadScene("hall"));
  GameObject& exit = h.engine.CreateObject("Exit");
  auto& p = exit.AddComponent<Probe>(h.log, "exit");
  bool loadAccepted = false;
  p.onDestroy = [&](Probe& self) { loadAccepted = self.GetEngine().LoadScene("next"); };
  // Takes the wake and start entries out of the way, so that the list compared below holds only
  // what the last frame logged.
  h.Step();
  // Destroy() in Update leads to OnDestroy later in the same frame, and that hook asks for the
  // load. One Step thus covers the destruction, the request and the switch.
  p.onUpdate = [&](Probe&) { exit.Destroy(); };
  EXPECT_THAT(h.Step(), ElementsAre("exit.Update", "exit.OnDisable", "exit.OnDestroy"));
  EXPECT_TRUE(loadAccepted);
  EXPECT_EQ(h.engine.ActiveSceneName(), "next");
  EXPECT_EQ(h.engine.Find("Door"), nullptr);
  EXPECT_NE(h.engine.Find("Arrival"), nullptr);
}

TEST_F(SceneLoaderTest, AsyncLoadHoldsActivationUntilAllowed) {
  ASSERT_TRUE(h.engine.LoadScene("hall"));
  Weak<GameObject> door(h.engine.Find("Door"));
  auto op = h.engine.LoadSceneAsync("next");
  ASSERT_NE(op, nullptr);
  // Has to be cleared before the first Step, since a single Step can both read the scene and
  // switch to it.
  op->allowSceneActivation = false;
  EXPECT_EQ(op->sceneName, "next");
  // Nothing has been read yet: the work begins in Step, not in the call.
  EXPECT_FLOAT_EQ(op->progress, 0.0f);
  EXPECT_FALSE(op->isDone);

  for (int frame = 1; frame <= 3; ++frame) {
    SCOPED_TRACE(frame);
    h.engine.Step(0.1f);
    // 0.9 stands for a scene that is read and waiting. It holds there however many frames pass,
    // and 1.0 comes only with the switch, so code that waits for 1.0 before it allows activation
    // would wait for ever.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(h.engine.ActiveSceneName(), "hall");
    EXPECT_TRUE(door);
    EXPECT_EQ(h.engine.Find("Arrival"), nullptr) << "a held scene is not among the objects";
  }
  op->allowSceneActivation = true;
  h.engine.Step(0.1f);
  EXPECT_TRUE(op->isDone);
  EXPECT_FALSE(op->failed);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(h.engine.ActiveSceneName(), "next");
  EXPECT_FALSE(door);
  ASSERT_NE(MoverAt("Arrival"), nullptr);
  // Three frames on hold must not wake the objects more than once.
  EXPECT_EQ(MoverAt("Arrival")->awakeCount, 1);
}

// Asked for inside a frame, the scene is read in the next one.
TEST_F(SceneLoaderTest, AsyncLoadAskedInUpdateReadsNextFrame) {
  ASSERT_TRUE(h.engine.LoadScene("hall"));
  auto& p = h.engine.CreateObject("Loader").AddComponent<Probe>(h.log, "loader");
  std::shared_ptr<SceneLoadOperation> op;
  p.onUpdate = [&](Probe& self) {
    // Asks only once. Without the check each Update would start another load, and op would no
    // longer be the operation the test follows.
    if (!op) op = self.GetEngine().LoadSceneAsync("next");
  };
  h.engine.Step(0.1f);
  ASSERT_NE(op, nullptr);
  // The frame that asked is over and progress is still 0, so the read was not squeezed into its
  // end.
  EXPECT_FLOAT_EQ(op->progress, 0.0f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(h.engine.ActiveSceneName(), "hall");
  // Activation was not held back, so this one frame both reads the scene and switches to it.
  h.engine.Step(0.1f);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(h.engine.ActiveSceneName(), "next");
}

TEST_F(SceneLoaderTest, FailedAsyncLoadKeepsTheCurrentScene) {
  ASSERT_TRUE(h.engine.LoadScene("hall"));
  auto op = h.engine.LoadSceneAsync("unknown_component");
  h.engine.Step(0.1f);
  // isDone is set on failure as well, so waiting code has to look at failed before it relies on
  // the new scene.
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(op->failed);
  // The scene never got as far as ready to activate, so progress must not show the 0.9 that would
  // mean so.
  EXPECT_LT(op->progress, 0.9f);
  EXPECT_EQ(h.engine.ActiveSceneName(), "hall");
  ASSERT_EQ(h.engine.LastSceneErrors().size(), 1u);
  EXPECT_THAT(h.engine.LastSceneErrors().front(), HasSubstr("unknown component type \"Teleporter\""));
  EXPECT_NE(h.engine.Find("Door"), nullptr);
}

// ---- each type's fields are read through the table learnt from its first instance ----

// A component whose Fields() visits "extra" only when "kind" is 1: the names
// it visits differ from one instance to the next.
class Switchable : public Component {
  KESTROVA_COMPONENT("Switchable")
 public:
  int kind = 0;
  // No scene below writes -1, so finding it means that the field was not read.
  int extra = -1;

  template <class V>
  void Fields(V& v) {
    v("kind", kind);
    // Relies on kind being visited first: by now it holds the value from the scene. On a new
    // instance kind is 0, so a table learnt from one does not contain "extra".
    if (kind == 1) v("extra", extra);
  }
};
KESTROVA_COMPONENT_FIELDS(Switchable)

// A component with many fields whose names are short, of one or two words'
// length, long, and long names alike at both ends (they differ only inside).
class Wide : public Component {
  KESTROVA_COMPONENT("Wide")
 public:
  // The lengths are 1, 2, 8, 9, 16 and 16, and the last two differ only in their final letter. The
  // long pair has 25 letters each and differs only in the 14th, so comparing the length and both
  // ends would not tell them apart.
  int a = 0, ab = 0, abcdefgh = 0, abcdefghi = 0, abcdefghijklmnop = 0, abcdefghijklmnoq = 0;
  int leftEdgeOfTheMiddleAndEnd = 0, leftEdgeOfTheRiddleAndEnd = 0, x1 = 0, x2 = 0, x3 = 0, x4 = 0;

  template <class V>
  void Fields(V& v) {
    // Values() and the expected lists in the cases use this same order, so the three have to
    // change together.
    v("a", a);
    v("ab", ab);
    v("abcdefgh", abcdefgh);
    v("abcdefghi", abcdefghi);
    v("abcdefghijklmnop", abcdefghijklmnop);
    v("abcdefghijklmnoq", abcdefghijklmnoq);
    v("leftEdgeOfTheMiddleAndEnd", leftEdgeOfTheMiddleAndEnd);
    v("leftEdgeOfTheRiddleAndEnd", leftEdgeOfTheRiddleAndEnd);
    v("x1", x1);
    v("x2", x2);
    v("x3", x3);
    v("x4", x4);
  }
  // Puts all the fields in one vector, so that a value landing in the wrong field shows up in a
  // single comparison.
  std::vector<int> Values() const {
    return {a, ab, abcdefgh, abcdefghi, abcdefghijklmnop, abcdefghijklmnoq, leftEdgeOfTheMiddleAndEnd,
            leftEdgeOfTheRiddleAndEnd, x1, x2, x3, x4};
  }
};
KESTROVA_COMPONENT_FIELDS(Wide)

std::string SceneOf(const std::string& objects) {
  // Takes the inside of the array: objects separated by commas, without the brackets.
  return R"({"format": "kestrova-scene", "version": 1, "objects": [)" + objects + "]}";
}

// Adds Switchable to the Mover that the base registers. Tests that use Wide or Kinds register
// those themselves.
class FieldTableTest : public SceneLoaderTest {
 protected:
  FieldTableTest() { h.engine.Registry().Register<Switchable>(); }
};

// Every instance of a type reads its own keys, in any order, and a later
// instance's unknown key is still reported (the table knows only the type's
// fields, not which keys the first instance had).
TEST_F(FieldTableTest, LaterInstancesReadTheirOwnKeysAndUnknownOnes) {
  // B writes "type" after other keys, so the loader cannot count on knowing the class when it
  // meets the first one. C misspells a key at both levels, and the errors come in the order the
  // keys are written.
  const std::string text = SceneOf(R"(
    {"name": "A", "components": [{"type": "Mover", "speed": 2, "label": "a", "tuning": {"gain": 3}}]},
    {"name": "B", "components": [{"label": "b", "tuning": {"steps": [4, 5]}, "type": "Mover", "count": 7}]},
    {"name": "C", "components": [{"type": "Mover", "count": 1, "tuning": {"gain": 1, "gian": 2}, "sped": 4}]})");
  EXPECT_FALSE(h.engine.LoadSceneFromText("t", text, "t.json"));
  EXPECT_THAT(h.engine.LastSceneErrors(),
              ElementsAre("t.json: objects[2].components[0].tuning.gian: unknown field",
                          "t.json: objects[2].components[0].sped: unknown field"));

  // Loads the same two good objects into the engine that just refused the text, so the failed load
  // must not have spoilt what was learnt about Mover.
  ASSERT_TRUE(h.engine.LoadSceneFromText("t", SceneOf(R"(
    {"name": "A", "components": [{"type": "Mover", "speed": 2, "label": "a", "tuning": {"gain": 3}}]},
    {"name": "B", "components": [{"label": "b", "tuning": {"steps": [4, 5]}, "type": "Mover", "count": 7}]})"),
                                         "t.json"));
  ASSERT_TRUE(MoverAt("A") && MoverAt("B"));
  EXPECT_FLOAT_EQ(MoverAt("A")->speed, 2.0f);
  EXPECT_EQ(MoverAt("A")->label, "a");
  EXPECT_EQ(MoverAt("A")->count, 0);
  EXPECT_FLOAT_EQ(MoverAt("A")->tuning.gain, 3.0f);
  // A set gain and B set steps, so a value leaking from one instance into the other would show
  // here or in the checks on B.
  EXPECT_TRUE(MoverAt("A")->tuning.steps.empty());
  EXPECT_FLOAT_EQ(MoverAt("B")->speed, 1.0f) << "a key the instance lacks keeps the default";
  EXPECT_EQ(MoverAt("B")->label, "b");
  EXPECT_EQ(MoverAt("B")->count, 7);
  EXPECT_FLOAT_EQ(MoverAt("B")->tuning.gain, 1.0f);
  EXPECT_THAT(MoverAt("B")->tuning.steps, ElementsAre(4, 5));
}

// Fields() may visit other names on an instance than on the new one its
// table was learnt from: those are read and known all the same.
TEST_F(FieldTableTest, FieldsVisitedOnlyBySomeInstancesAreReadAndKnown) {
  struct Case {
    const char* name;
    const char* components;  // of object "S", then of object "T"
    int kindS, extraS, kindT, extraT;
    std::vector<std::string> errors;
  };
  // The numbers are kind and extra of S, then of T. In the last case T holds the key "extra" while
  // its kind is 0, so the key is unknown for T although S, of the same type, has just read it.
  const Case cases[] = {
      {"the field on an instance whose Fields() visits it", R"([{"type": "Switchable", "kind": 0}],
        [{"type": "Switchable", "kind": 1, "extra": 5}])", 0, -1, 1, 5, {}},
      {"an instance that visits the field, then one that does not", R"([{"type": "Switchable", "kind": 1, "extra": 2}],
        [{"type": "Switchable"}])", 1, 2, 0, -1, {}},
      {"the field where Fields() does not visit it", R"([{"type": "Switchable", "kind": 1, "extra": 2}],
        [{"type": "Switchable", "kind": 0, "extra": 3}])", 1, 2, 0, -1,
       {"t.json: objects[1].components[0].extra: unknown field"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness fresh;  // tables are learnt anew
    fresh.engine.Registry().Register<Switchable>();
    const std::string components = c.components;
    // Finds the comma between the two arrays. In the first case the closing bracket is at 34, so
    // split is 35: S gets the 35 characters before it and T gets the text from 36 on. This needs a
    // first array with no "]," inside it.
    const auto split = components.find("],") + 1;
    const std::string text = SceneOf(R"({"name": "S", "components": )" + components.substr(0, split) +
                                     R"(}, {"name": "T", "components": )" + components.substr(split + 1) + "}");
    const bool loaded = fresh.engine.LoadSceneFromText("t", text, "t.json");
    EXPECT_EQ(fresh.engine.LastSceneErrors(), c.errors);
    // A refused load leaves no S or T to look up, so the lookups below would dereference null.
    if (!loaded) continue;
    Switchable* s = fresh.engine.Find("S")->GetComponent<Switchable>();
    Switchable* t = fresh.engine.Find("T")->GetComponent<Switchable>();
    ASSERT_TRUE(s && t);
    EXPECT_EQ(s->kind, c.kindS);
    EXPECT_EQ(s->extra, c.extraS);
    EXPECT_EQ(t->kind, c.kindT);
    EXPECT_EQ(t->extra, c.extraT);
  }
}

// Keys written twice: the last value counts and an unknown one is reported
// once, as when the text is read into a tree.
TEST_F(FieldTableTest, KeysWrittenTwiceKeepTheLastValue) {
  ASSERT_TRUE(h.engine.LoadSceneFromText(
      "t", SceneOf(R"({"name": "A", "name": "B", "components": [{"type": "Mover", "speed": 1, "speed": 3}]})"),
      "t.json"))
      << ::testing::PrintToString(h.engine.LastSceneErrors());
  // The second "name" replaced the first, so no object called A was ever made.
  EXPECT_EQ(h.engine.Find("A"), nullptr);
  ASSERT_NE(MoverAt("B"), nullptr);
  EXPECT_FLOAT_EQ(MoverAt("B")->speed, 3.0f);

  EXPECT_FALSE(h.engine.LoadSceneFromText(
      "t", SceneOf(R"({"name": "A", "components": [{"type": "Mover", "sped": 1, "sped": 3}]})"), "t.json"));
  EXPECT_THAT(h.engine.LastSceneErrors(), ElementsAre("t.json: objects[0].components[0].sped: unknown field"));
}

// Each key finds its own field whatever the order the file writes them in,
// however many it leaves out, and however alike the names; a key that only
// resembles a field's name is unknown.
TEST_F(FieldTableTest, KeysFindTheirFieldsInAnyOrderAndNearMissesAreUnknown) {
  struct Case {
    const char* name;
    const char* keys;
    std::vector<int> values;  // in Fields() order
    std::vector<std::string> errors;
  };
  // In the third case x3 is the eleventh field, the name ending in q the sixth and ab the second,
  // which gives 3, 2 and 1 at those places and 0 elsewhere. The near misses change a last letter,
  // drop one or pick a neighbour, and each is reported in the order it is written.
  const Case cases[] = {
      {"every key, in the fields' order",
       R"("a": 1, "ab": 2, "abcdefgh": 3, "abcdefghi": 4, "abcdefghijklmnop": 5, "abcdefghijklmnoq": 6,
          "leftEdgeOfTheMiddleAndEnd": 7, "leftEdgeOfTheRiddleAndEnd": 8, "x1": 9, "x2": 10, "x3": 11, "x4": 12)",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}},
      {"every key, backwards",
       R"("x4": 12, "x3": 11, "x2": 10, "x1": 9, "leftEdgeOfTheRiddleAndEnd": 8, "leftEdgeOfTheMiddleAndEnd": 7,
          "abcdefghijklmnoq": 6, "abcdefghijklmnop": 5, "abcdefghi": 4, "abcdefgh": 3, "ab": 2, "a": 1)",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}},
      {"a few, skipping fields", R"("x3": 3, "abcdefghijklmnoq": 2, "ab": 1)", {0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0},
       {}},
      {"names alike at both ends", R"("leftEdgeOfTheRiddleAndEnd": 5, "leftEdgeOfTheFiddleAndEnd": 6)",
       {0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0},
       {"t.json: objects[0].components[0].leftEdgeOfTheFiddleAndEnd: unknown field"}},
      {"near misses of every length",
       R"("b": 1, "abcdefgi": 2, "abcdefghj": 3, "abcdefghijklmnor": 4, "abcdefghijklmno": 5, "x5": 6, "x": 7)",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {"t.json: objects[0].components[0].b: unknown field", "t.json: objects[0].components[0].abcdefgi: unknown field",
        "t.json: objects[0].components[0].abcdefghj: unknown field",
        "t.json: objects[0].components[0].abcdefghijklmnor: unknown field",
        "t.json: objects[0].components[0].abcdefghijklmno: unknown field",
        "t.json: objects[0].components[0].x5: unknown field", "t.json: objects[0].components[0].x: unknown field"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness fresh;
    fresh.engine.Registry().Register<Wide>();
    // A first instance with other keys, so the case is read through a table
    // the type already has.
    const std::string text = SceneOf(std::string(R"({"name": "First", "components": [{"type": "Wide", "x2": 1}]},)") +
                                     R"({"name": "W", "components": [{"type": "Wide", )" + c.keys + "}]}");
    const bool loaded = fresh.engine.LoadSceneFromText("t", text, "t.json");
    std::vector<std::string> errors = c.errors;
    // The cases are written as if W stood alone, but First takes index 0 and W is at 1. The 10 is
    // the length of "objects[0]", and each expected error has to contain that text, or replace()
    // throws.
    for (std::string& e : errors) e.replace(e.find("objects[0]"), 10, "objects[1]");
    EXPECT_EQ(fresh.engine.LastSceneErrors(), errors);
    if (!loaded) continue;
    ASSERT_NE(fresh.engine.Find("W"), nullptr);
    const Wide* wide = fresh.engine.Find("W")->GetComponent<Wide>();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->Values(), c.values);
  }
}

// An object's "components" or "children" written twice: the last array
// counts, as when the text is read into a tree.
TEST_F(FieldTableTest, ArraysOfAnObjectWrittenTwiceKeepTheLast) {
  ASSERT_TRUE(h.engine.LoadSceneFromText("t", SceneOf(R"({"name": "A",
      "children": [{"name": "Old"}], "components": [{"type": "Mover", "speed": 2}],
      "children": [{"name": "New"}], "components": [{"type": "Mover", "speed": 5}]})"),
                                         "t.json"))
      << ::testing::PrintToString(h.engine.LastSceneErrors());
  EXPECT_EQ(h.engine.Find("A/Old"), nullptr);
  EXPECT_NE(h.engine.Find("A/New"), nullptr);
  ASSERT_NE(MoverAt("A"), nullptr);
  EXPECT_FLOAT_EQ(MoverAt("A")->speed, 5.0f);
  // The count shows that the second array replaced the first instead of being added to it.
  EXPECT_EQ(h.engine.Find("A")->Components().size(), 1u);
}

// Every kind of value comes through the parsed text as written, and keys
// whose values nest arrays and objects (with keys of the fields' names
// inside) are stepped over whole.
class Kinds : public Component {
  KESTROVA_COMPONENT("Kinds")
 public:
  std::int64_t wide = 0;
  // The test gives this the largest 64-bit value, which a detour through a double would round up
  // by one to 2^64.
  std::uint64_t big = 0;
  // The test uses -2.5e-300, which is too small for a float and would become zero if the value
  // passed through one.
  double real = 0.0;
  // The scene writes a plain 3 here, so an integer is accepted where a float is wanted.
  float single = 0.0f;
  // The scene turns both around, so neither check can pass on a default.
  bool yes = false, no = true;
  std::string text;
  std::vector<int> list;
  Tuning tuning;

  template <class V>
  void Fields(V& v) {
    v("wide", wide);
    v("big", big);
    v("real", real);
    v("single", single);
    v("yes", yes);
    v("no", no);
    v("text", text);
    v("list", list);
    v("tuning", tuning);
  }
};
KESTROVA_COMPONENT_FIELDS(Kinds)

TEST_F(FieldTableTest, ValuesOfEveryKindComeThroughAndNestedValuesAreSteppedOver) {
  h.engine.Registry().Register<Kinds>();
  const std::string text = SceneOf(R"({"name": "K", "components": [{"type": "Kinds",
      "wide": -9223372036854775808, "skip": {"wide": 1, "deep": [[{"big": 2}], {}, []]},
      "big": 18446744073709551615, "real": -2.5e-300, "single": 3,
      "yes": true, "no": false, "also": [1, -2, 3.5, "big", null, true],
      "text": "tab\t \u00e9\u65e5 \"q\"", "list": [7, -8, 9], "empty": {},
      "tuning": {"steps": [], "gain": 0.25}}]})");
  EXPECT_FALSE(h.engine.LoadSceneFromText("t", text, "t.json"));
  // Only the three outer keys are named. "wide", "deep" and "big" inside the skipped value are not
  // reported, and reading picks up again at the right key after each one.
  EXPECT_THAT(h.engine.LastSceneErrors(),
              ElementsAre("t.json: objects[0].components[0].skip: unknown field",
                          "t.json: objects[0].components[0].also: unknown field",
                          "t.json: objects[0].components[0].empty: unknown field"));
  // Without the unknown keys the same values load.
  const std::string clean = SceneOf(R"({"name": "K", "components": [{"type": "Kinds",
      "wide": -9223372036854775808, "big": 18446744073709551615, "real": -2.5e-300, "single": 3,
      "yes": true, "no": false, "text": "tab\t \u00e9\u65e5 \"q\"", "list": [7, -8, 9],
      "tuning": {"steps": [], "gain": 0.25}}]})");
  ASSERT_TRUE(h.engine.LoadSceneFromText("t", clean, "t.json")) << ::testing::PrintToString(h.engine.LastSceneErrors());
  const Kinds* k = h.engine.Find("K")->GetComponent<Kinds>();
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->wide, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(k->big, std::numeric_limits<std::uint64_t>::max());
  EXPECT_DOUBLE_EQ(k->real, -2.5e-300);
  EXPECT_FLOAT_EQ(k->single, 3.0f);
  EXPECT_TRUE(k->yes);
  EXPECT_FALSE(k->no);
  EXPECT_EQ(k->text, "tab\t \xC3\xA9\xE6\x97\xA5 \"q\"");
  EXPECT_EQ(k->list, (std::vector<int>{7, -8, 9}));
  EXPECT_TRUE(k->tuning.steps.empty());
  EXPECT_FLOAT_EQ(k->tuning.gain, 0.25f);
}

// Valid JSON the fast parser does not take (a byte order mark, an integer
// beyond 64 bits) is read as a tree, with the same meaning.
TEST_F(FieldTableTest, JsonOnlyTheTreeReaderTakesStillLoads) {
  struct Case {
    const char* name;
    std::string text;
    float speed;
    std::vector<std::string> errors;
  };
  // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer holds, and a float
  // stores it exactly. -9223372036854775809 is one below the signed minimum. It is read as a plain
  // number, which an integer field refuses, so the message says "got number".
  const Case cases[] = {
      {"a byte order mark", "\xEF\xBB\xBF" + SceneOf(R"({"name": "A", "components": [{"type": "Mover", "speed": 4}]})"),
       4.0f, {}},
      {"an integer beyond 64 bits in a number field",
       SceneOf(R"({"name": "A", "components": [{"type": "Mover", "speed": 18446744073709551616}]})"),
       18446744073709551616.0f, {}},
      {"an integer beyond 64 bits in an integer field",
       SceneOf(R"({"name": "A", "components": [{"type": "Mover", "count": -9223372036854775809}]})"), 1.0f,
       {"t.json: objects[0].components[0].count: expected an integer, got number"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool loaded = h.engine.LoadSceneFromText("t", c.text, "t.json");
    EXPECT_EQ(h.engine.LastSceneErrors(), c.errors);
    // The engine is shared here, so after a refused load A is still the object of the case before,
    // and checking its speed would compare the wrong scene.
    if (!loaded) continue;
    ASSERT_NE(MoverAt("A"), nullptr);
    EXPECT_FLOAT_EQ(MoverAt("A")->speed, c.speed);
  }
}

}  // namespace
}  // namespace kestrova::platform
