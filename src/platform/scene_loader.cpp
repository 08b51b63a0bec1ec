/*
 * Turns scene text into object trees in two passes: the first makes objects and components and
 * notes each reference they hold, the second binds those references once every object exists.
 * Build lends the loader its lists and an arena, then BuildText tries the fast parser and falls
 * back to a JSON tree; each form has its own ReadObject, and both share MakeObject. Field problems
 * gather in _fieldErrors and reach _errors only through BindReferences, so a load is judged after
 * binding. BuildClone runs the same passes over the JSON that ObjectToJson writes, with no arena
 * set.
 */
#include "platform/scene_loader.h"

#include "platform/bounded_json.h"
#include "platform/engine.h"
#include "platform/fields.h"

namespace kestrova::platform {
namespace {

struct TransformRecord {
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};
  glm::vec3 scale{1.0f};

  template <class V>
  void Fields(V& v) {
    v("position", position);
    v("rotation", rotation);
    v("scale", scale);
  }
};

}  // namespace

struct ObjectHeader {
  std::string name;
  bool active = true;
  bool persistent = false;
  TransformRecord transform;

  template <class V>
  void Fields(V& v) {
    v("name", name);
    v("active", active);
    v("persistent", persistent);
    v("transform", transform);
  }
};

namespace {

struct SceneHeader {
  std::string format;
  // Starts below the accepted range of 1 to kFormatVersion, so a version that is never read fails
  // the check.
  int version = 0;

  template <class V>
  void Fields(V& v) {
    v("format", format);
    v("version", version);
  }
};

// The object at `path` under `roots`; with `keptOnly`, only under roots that
// outlive a scene change (the others go when the new scene comes).
GameObject* FindIn(const std::vector<std::unique_ptr<GameObject>>& roots, std::string_view path, bool keptOnly) {
  // For "Room/Desk/Lamp" the root's name is "Room" and "Desk/Lamp" goes to FindPath. Without a
  // slash, substr(0, npos) gives the whole path and the root itself is the answer.
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (const auto& root : roots) {
    if (root->Name() != first || root->IsDestroying()) continue;
    if (keptOnly && !root->IsPersistent()) continue;
    if (slash == std::string_view::npos) return root.get();
    // A miss here does not end the search: a later root of the same name may hold the rest of the
    // path.
    if (GameObject* found = root->FindPath(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

}  // namespace

void SceneLoader::Error(const std::string& path, const std::string& message) {
  _errors.push_back(_fileName + ": " + (path.empty() ? "" : path + ": ") + message);
}

// Copies the path instead of keeping `path`, because the steps are linked by pointers to objects
// on the stack of the calls now reading. The target is kept by address, so it must stay where it
// is until BindReferences runs; moving the unique_ptr of its component does not disturb it.
void SceneLoader::AddReference(RefBase& target, const PathStep& path) {
  const std::size_t first = _refSteps.size();
  // Walks from the innermost step out to the root, so the steps are stored in reverse order.
  for (const PathStep* step = &path; step != nullptr; step = step->Parent()) {
    const std::string_view key = step->WholeText() != nullptr ? std::string_view(*step->WholeText()) : step->Key();
    // The key is noted as an offset into _refKeys, taken before the append, since the string may
    // move as it grows. With 10 characters stored, a key of 6 gets begin 10 and size 6.
    _refSteps.push_back({_refKeys.size(), key.size(), step->Index(), step->HasKey(), step->WholeText() != nullptr});
    _refKeys.append(key);
  }
  _refs.push_back({&target, first, _refSteps.size() - first});
}

std::string SceneLoader::RefPath(const PendingRef& pending) const {
  std::string path;
  // Runs from the last stored step down to the first, which puts the root first again. The test
  // comes before the decrement, so the unsigned index ends properly at 0.
  for (std::size_t i = pending.stepCount; i-- > 0;) {
    const RefStep& step = _refSteps[pending.firstStep + i];
    const std::string_view key = std::string_view(_refKeys).substr(step.keyBegin, step.keySize);
    // A whole-text step holds a path already spelt out, so it is copied as it stands.
    if (step.wholeText) path += key;
    PathStep::AppendStep(path, step.hasKey, key, step.index);
  }
  return path;
}

// Goes on after a reference that fails, so one load reports all of them. The field errors are
// added last, and only here.
template <class Find>
void SceneLoader::BindReferences(const Find& find) {
  for (const auto& pending : _refs) {
    const std::string& target = pending.ref->targetPath;
    GameObject* found = find(target);
    if (!found) {
      Error(RefPath(pending), "reference to \"" + target + "\", which does not exist");
      continue;
    }
    std::string why;
    if (!pending.ref->Resolve(*found, why)) Error(RefPath(pending), why);
  }
  for (const auto& e : _fieldErrors) Error(e.path, e.message);
  _fieldErrors.clear();
}

bool SceneLoader::Build(std::string_view text, std::vector<std::unique_ptr<GameObject>>& roots,
                        const std::vector<std::unique_ptr<GameObject>>& existing) {
  SceneReadCache& cache = _engine.SceneReading();
  // The lists of references are the cache's, lent for this load (emptied,
  // their room kept) and given back with it.
  cache.references.clear();
  // All three lists are emptied together, because each reference holds indexes into the steps and
  // each step an offset into the keys.
  cache.referenceSteps.clear();
  cache.referenceKeys.clear();
  _refs.swap(cache.references);
  _refSteps.swap(cache.referenceSteps);
  _refKeys.swap(cache.referenceKeys);
  // The scene's objects and components are made in an arena of their own;
  // it lives on with them once this handle goes.
  const SceneArena::Handle arena = SceneArena::Make();
  _arena = arena.Get();
  const bool built = BuildText(text, roots, existing);
  // Cleared before the handle goes, so that no later call on this loader allocates from an arena
  // that may be gone.
  _arena = nullptr;
  // The lists go back still filled with this load's entries; the clearing at the start of the next
  // Build drops them.
  _refs.swap(cache.references);
  _refSteps.swap(cache.referenceSteps);
  _refKeys.swap(cache.referenceKeys);
  return built;
}

bool SceneLoader::BuildText(std::string_view text, std::vector<std::unique_ptr<GameObject>>& roots,
                            const std::vector<std::unique_ptr<GameObject>>& existing) {
  SceneReadCache& cache = _engine.SceneReading();
  SceneValue parsed;
  // The size is checked first, so a text over 32 MiB never reaches the fast parser. It goes on to
  // ParseBoundedJson, which has the same limits and supplies the message.
  if (text.size() <= kLimits.maxBytes && cache.Parse(text, kLimits.maxDepth, parsed)) {
    return BuildParsed(parsed, cache, roots, existing);
  }
  // Text the fast parser refuses is read as a tree: that names the problem
  // with its line and column (and reads the little valid JSON the fast
  // parser does not take, such as integers beyond 64 bits).
  Json document;
  JsonParseError problem;
  if (!ParseBoundedJson(text, kLimits, document, problem)) {
    Error(problem.position, "invalid JSON: " + problem.reason);
    return false;
  }
  if (!document.is_object()) {
    Error("", "a scene file must hold a JSON object");
    return false;
  }
  SceneHeader header;
  JsonReader reader(document, "", _fieldErrors, JsonReader::Mode::Strict, nullptr);
  header.Fields(reader);
  // "objects" is read further down and not by Fields, so it is named here as a known key.
  reader.FinishObject({"objects"});
  // A wrong format or version is noted but does not stop the reading, so the objects' problems are
  // reported in the same run.
  if (header.format != "kestrova-scene") Error("format", "expected \"kestrova-scene\"");
  if (header.version < 1 || header.version > kFormatVersion) {
    Error("version", "unsupported scene format version " + std::to_string(header.version));
  }
  auto objects = document.find("objects");
  if (objects == document.end() || !objects->is_array()) {
    Error("objects", "expected an array of objects");
  } else {
    for (std::size_t i = 0; i < objects->size(); ++i) {
      auto object = ReadObject((*objects)[i], "objects[" + std::to_string(i) + "]");
      // A null object has already left its error behind, so skipping it still fails the load.
      if (object) roots.push_back(std::move(object));
    }
  }
  BindSceneReferences(roots, existing);
  // Tested after binding, which may add reference and field errors. On false, `roots` may hold the
  // objects that could be read.
  return _errors.empty();
}

bool SceneLoader::BuildParsed(const SceneValue& document, SceneReadCache& cache,
                              std::vector<std::unique_ptr<GameObject>>& roots,
                              const std::vector<std::unique_ptr<GameObject>>& existing) {
  if (document.GetKind() != SceneValue::Kind::Object) {
    Error("", "a scene file must hold a JSON object");
    return false;
  }
  SceneHeader header;
  // The empty root step; the paths of all objects below link back to it.
  const PathStep documentPath;
  {
    JsonReader reader(document, documentPath, _fieldErrors, nullptr, cache, JsonReader::TableOf(cache, header));
    header.Fields(reader);
    reader.FinishObject({"objects"});
  }
  if (header.format != "kestrova-scene") Error("format", "expected \"kestrova-scene\"");
  if (header.version < 1 || header.version > kFormatVersion) {
    Error("version", "unsupported scene format version " + std::to_string(header.version));
  }
  SceneValue objects;
  if (!document.Find("objects", objects) || objects.GetKind() != SceneValue::Kind::Array) {
    Error("objects", "expected an array of objects");
  } else {
    std::vector<SceneValue>& elements = cache.elements;
    // The elements vector is a stack shared with the nested reads. With base 0 and three objects,
    // these take 0 to 2 and the first object's components start at 3. Each nested read cuts the
    // stack back to its own base, so the entries here keep their indexes.
    const std::size_t base = elements.size();
    objects.AppendElements(elements);
    const std::size_t count = elements.size() - base;
    roots.reserve(roots.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
      const SceneValue element = elements[base + i];  // the stack may grow while it is read
      auto object = ReadObject(element, cache, PathStep(documentPath, "objects", i));
      if (object) roots.push_back(std::move(object));
    }
    elements.resize(base);
  }
  BindSceneReferences(roots, existing);
  return _errors.empty();
}

void SceneLoader::BindSceneReferences(const std::vector<std::unique_ptr<GameObject>>& roots,
                                      const std::vector<std::unique_ptr<GameObject>>& existing) {
  // Second pass: every object exists now, so references can be bound.
  BindReferences([&](const std::string& target) {
    GameObject* found = FindIn(roots, target, false);
    return found ? found : FindIn(existing, target, true);
  });
}

// Objects and components being destroyed are left out, with all that hangs below them. The
// persistent flag is not written.
Json SceneLoader::ObjectToJson(const GameObject& object) {
  Json json = Json::object();
  json["name"] = object.Name();
  json["active"] = object.ActiveSelf();
  const Transform& t = object.GetTransform();
  json["transform"] = Json{{"position", JsonWriter::ToJson(t.LocalPosition())},
                           {"rotation", JsonWriter::ToJson(t.LocalEulerAngles())},
                           {"scale", JsonWriter::ToJson(t.LocalScale())}};
  Json components = Json::array();
  for (const auto& component : object.Components()) {
    if (component->IsDestroying()) continue;
    JsonWriter writer;
    component->WriteFields(writer);
    Json cj = Json::object();
    cj["type"] = std::string(component->TypeName());
    // Fields are copied after "type" and would overwrite it, so no component may have a field of
    // that name; Light calls its own "lightType" for this reason.
    for (auto it = writer.Result().begin(); it != writer.Result().end(); ++it) cj[it.key()] = it.value();
    components.push_back(std::move(cj));
  }
  json["components"] = std::move(components);
  Json children = Json::array();
  for (const auto& child : object.Children()) {
    if (!child->IsDestroying()) children.push_back(ObjectToJson(*child));
  }
  json["children"] = std::move(children);
  return json;
}

// Returns null only if the JSON is not an object. After other problems the clone is still
// returned, so callers have to look at Errors() as well.
std::unique_ptr<GameObject> SceneLoader::BuildClone(const Json& json, const std::string& originalPath) {
  auto clone = ReadObject(json, "object");
  if (!clone) return nullptr;
  BindReferences([&](const std::string& target) -> GameObject* {
    if (target == originalPath) return clone.get();
    // With the original at "Room/Box", "Room/Box/Lid" is looked up as "Lid" in the clone.
    // "Room/Boxes" shares the prefix but has no slash after it, so it goes to the engine.
    if (target.size() > originalPath.size() && target.compare(0, originalPath.size(), originalPath) == 0 &&
        target[originalPath.size()] == '/') {
      // A miss inside the clone is reported as a missing object and does not fall back to the
      // original's child.
      return clone->FindPath(std::string_view(target).substr(originalPath.size() + 1));
    }
    return _engine.Find(target);
  });
  return clone;
}

std::unique_ptr<GameObject> SceneLoader::MakeObject(ObjectHeader& header, const PathStep& path) {
  if (header.name.empty()) Error(PathStep(path, "name").Text(), "every object needs a non-empty name");
  // FindIn splits paths at '/', so an object named "A/B" would be sought as child "B" of "A".
  if (header.name.find('/') != std::string::npos) Error(PathStep(path, "name").Text(), "object names cannot contain '/'");

  // The name is moved out, so header.name must not be read after this. The object is made even
  // when its name was refused, which lets its components and children be checked too.
  std::unique_ptr<GameObject> object(_arena != nullptr ? new (*_arena) GameObject(_engine, std::move(header.name))
                                                      : new GameObject(_engine, std::move(header.name)));
  object->_outOfScene = true;  // held inactive until the whole scene is read and bound
  object->_activeSelf = header.active;
  // The two flags above are written directly, so the engine's activation epoch is advanced by
  // hand.
  _engine.BumpActivationEpoch();
  object->SetPersistent(header.persistent);
  object->GetTransform().SetLocalPosition(header.transform.position);
  object->GetTransform().SetLocalEulerAngles(header.transform.rotation);
  object->GetTransform().SetLocalScale(header.transform.scale);
  return object;
}

// Reads the header, then the components, then the children by recursion. A bad component or child
// is noted and skipped while its siblings are still read. The depth of the recursion is bounded by
// the limit given to the parser.
std::unique_ptr<GameObject> SceneLoader::ReadObject(const SceneValue& json, SceneReadCache& cache,
                                                    const PathStep& path) {
  using Kind = SceneValue::Kind;
  if (json.GetKind() != Kind::Object) {
    Error(path.Text(), "expected an object");
    return nullptr;
  }
  ObjectHeader header;
  {
    // Only the table's address is kept, so the table must stay in place in the cache for as long
    // as this loader reads.
    if (_headerTable == nullptr) _headerTable = &JsonReader::TableOf(cache, header);
    JsonReader reader(json, path, _fieldErrors, this, cache, *_headerTable);
    header.Fields(reader);
    reader.FinishObject({"components", "children"});
  }
  auto object = MakeObject(header, path);

  // The elements of both arrays go on the cache's stack, after any of the
  // objects being read around this one.
  std::vector<SceneValue>& elements = cache.elements;
  const std::size_t base = elements.size();
  SceneValue parts[2];
  // The result has one bit per key, in the order asked: 1 for components, 2 for children, 3 for
  // both.
  const unsigned found = json.FindEach({"components", "children"}, parts);
  if (const SceneValue& components = parts[0]; found & 1u) {
    if (components.GetKind() != Kind::Array) {
      Error(PathStep(path, "components").Text(), "expected an array");
    } else {
      components.AppendElements(elements);
      const std::size_t count = elements.size() - base;
      object->_components.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        const SceneValue cj = elements[base + i];  // the stack may grow while it is read
        const PathStep cpath(path, "components", i);
        SceneValue typeValue;
        if (cj.GetKind() != Kind::Object || !cj.Find("type", typeValue) || typeValue.GetKind() != Kind::String) {
          Error(cpath.Text(), "a component needs a \"type\" string");
          continue;
        }
        const std::string_view type = typeValue.GetString();
        auto component = _engine.Registry().Create(type, _arena);
        if (!component) {
          Error(PathStep(cpath, "type").Text(), "unknown component type \"" + std::string(type) + "\"");
          continue;
        }
        // typeid of a reference to a polymorphic object gives its real class, so tables are kept
        // per component class.
        const Component& instance = *component;
        const FieldTable* table = cache.Find(typeid(instance));
        // For a class not yet in the cache, ReadFields runs twice: once with a reader that has
        // only the table to fill, then with the real JSON. It must therefore do no more than visit
        // the fields.
        if (table == nullptr) {
          FieldTable& learnt = cache.Add(typeid(instance));
          JsonReader learner(learnt);
          component->ReadFields(learner);
          table = &learnt;
        }
        {
          JsonReader creader(cj, cpath, _fieldErrors, this, cache, *table);
          component->ReadFields(creader);
          // "type" was used above to choose the class and is not among the component's fields.
          creader.FinishObject({"type"});
        }
        object->AttachComponent(std::move(component));
      }
      // Needed before the children are read: their count is the stack's size less base, so
      // components left here would be counted as children.
      elements.resize(base);
    }
  }
  if (const SceneValue& children = parts[1]; found & 2u) {
    if (children.GetKind() != Kind::Array) {
      Error(PathStep(path, "children").Text(), "expected an array");
    } else {
      children.AppendElements(elements);
      const std::size_t count = elements.size() - base;
      object->_children.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        // Taken by value, because the recursive call appends to the same vector and may move its
        // storage.
        const SceneValue element = elements[base + i];
        auto child = ReadObject(element, cache, PathStep(path, "children", i));
        if (!child) continue;
        object->AdoptChild(std::move(child));  // the root's flag holds the subtree
      }
      elements.resize(base);
    }
  }
  return object;
}

// The counterpart for text the fast parser refused and for clones. It has the same order and the
// same rules for errors, but builds its paths as strings and works without the cache.
std::unique_ptr<GameObject> SceneLoader::ReadObject(const Json& json, const std::string& path) {
  if (!json.is_object()) {
    Error(path, "expected an object");
    return nullptr;
  }
  ObjectHeader header;
  JsonReader reader(json, path, _fieldErrors, JsonReader::Mode::Strict, this);
  header.Fields(reader);
  reader.FinishObject({"components", "children"});
  // Wraps the path already spelt out in a single step, the form MakeObject expects.
  auto object = MakeObject(header, PathStep(path));

  if (auto components = json.find("components"); components != json.end()) {
    if (!components->is_array()) {
      Error(path + ".components", "expected an array");
    } else {
      for (std::size_t i = 0; i < components->size(); ++i) {
        const Json& cj = (*components)[i];
        const std::string cpath = path + ".components[" + std::to_string(i) + "]";
        // The order matters: on a const Json, operator[] needs an object that has the key, so both
        // are tested first.
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
          Error(cpath, "a component needs a \"type\" string");
          continue;
        }
        const std::string type = cj["type"].get<std::string>();
        // No arena is passed here, unlike in the other overload. Deleting works the same for both,
        // since each piece's header records where it came from.
        auto component = _engine.Registry().Create(type);
        if (!component) {
          Error(cpath + ".type", "unknown component type \"" + type + "\"");
          continue;
        }
        JsonReader creader(cj, cpath, _fieldErrors, JsonReader::Mode::Strict, this);
        component->ReadFields(creader);
        creader.FinishObject({"type"});
        object->AttachComponent(std::move(component));
      }
    }
  }
  if (auto children = json.find("children"); children != json.end()) {
    if (!children->is_array()) {
      Error(path + ".children", "expected an array");
    } else {
      for (std::size_t i = 0; i < children->size(); ++i) {
        auto child = ReadObject((*children)[i], path + ".children[" + std::to_string(i) + "]");
        // The child's own error is already noted, so the remaining children are still read.
        if (!child) continue;
        object->AdoptChild(std::move(child));  // the root's flag holds the subtree
      }
    }
  }
  return object;
}

}  // namespace kestrova::platform
