// Reads the JSON scene format into a tree of objects and components, then
// resolves the references between them. Every problem is reported as
// "file: json.path: message"; any problem fails the whole load.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bounded_json.h"
#include "platform/fields_fwd.h"
#include "platform/game_object.h"
#include "platform/scene_value.h"

namespace kestrova::platform {

class Engine;

class SceneLoader : public ReferenceSink {
 public:
  static constexpr int kFormatVersion = 1;
  // What a scene file may be: its size, and how deep arrays and objects nest
  // (each level of `children` takes two, the object and its array).
  static constexpr JsonLimits kLimits{32u << 20, 200};

  SceneLoader(Engine& engine, std::string fileName) : _engine(engine), _fileName(std::move(fileName)) {}

  // Builds `roots` (held inactive) from `text`. References may also point at
  // `existing` objects (persistent ones from earlier scenes).
  bool Build(std::string_view text, std::vector<std::unique_ptr<GameObject>>& roots,
             const std::vector<std::unique_ptr<GameObject>>& existing);

  // Builds a copy of one object tree written as scene JSON (held inactive).
  // References into the original tree (at `originalPath`) are bound to the
  // matching objects of the copy; others to the engine's loaded objects.
  std::unique_ptr<GameObject> BuildClone(const Json& object, const std::string& originalPath);

  // The scene JSON of one object tree, as a scene file would hold it.
  static Json ObjectToJson(const GameObject& object);

  const std::vector<std::string>& Errors() const { return _errors; }

  void AddReference(RefBase& target, const PathStep& path) override;

 private:
  std::unique_ptr<GameObject> ReadObject(const Json& json, const std::string& path);
  // The same from a scene file parsed by simdjson.
  bool BuildParsed(const SceneValue& document, SceneReadCache& cache, std::vector<std::unique_ptr<GameObject>>& roots,
                   const std::vector<std::unique_ptr<GameObject>>& existing);
  std::unique_ptr<GameObject> ReadObject(const SceneValue& json, SceneReadCache& cache, const PathStep& path);
  // The new object of a header (held inactive); takes the header's name.
  std::unique_ptr<GameObject> MakeObject(struct ObjectHeader& header, const PathStep& path);
  // Binds a scene's references, to its own objects first, then to `existing`.
  void BindSceneReferences(const std::vector<std::unique_ptr<GameObject>>& roots,
                           const std::vector<std::unique_ptr<GameObject>>& existing);
  void Error(const std::string& path, const std::string& message);
  // Binds every reference read so far to the object `find` gives for its
  // path (called as GameObject* find(const std::string& path)).
  template <class Find>
  void BindReferences(const Find& find);

  // A scene holds hundreds of references: where each was written is kept as
  // its path's steps, spelt out only to name one that cannot be bound.
  using PendingRef = SceneReadCache::PendingReference;
  using RefStep = SceneReadCache::ReferenceStep;
  std::string RefPath(const PendingRef& pending) const;
  // Build's work; Build lends it the cache's reference lists.
  bool BuildText(std::string_view text, std::vector<std::unique_ptr<GameObject>>& roots,
                 const std::vector<std::unique_ptr<GameObject>>& existing);

  Engine& _engine;
  std::string _fileName;
  std::vector<std::string> _errors;
  std::vector<FieldError> _fieldErrors;
  std::vector<PendingRef> _refs;
  std::vector<RefStep> _refSteps;
  std::string _refKeys;
  // Where a scene load makes its objects and components (null: the heap).
  SceneArena* _arena = nullptr;
  // The objects' header table, found once per loader.
  const FieldTable* _headerTable = nullptr;
};

}  // namespace kestrova::platform
