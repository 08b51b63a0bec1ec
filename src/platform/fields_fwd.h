// What headers need of the field readers and writers without the JSON
// library: the JSON type by name, the visitor types by name, enumeration
// names, read errors and scene references. Code that reads or writes JSON
// includes fields.h.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace kestrova::platform {

using Json = nlohmann::ordered_json;

class JsonReader;
class JsonWriter;
class PathStep;

// Names of an enumeration's values, so scene files may write "KEY_EVENT"
// instead of 3. Declared next to the enumeration with KESTROVA_ENUM_NAMES;
// values are still written (and saved) as numbers.
template <class E>
struct EnumNames {
  static constexpr bool kDefined = false;
};

#define KESTROVA_ENUM_NAMES(Enum, ...)                                                    \
  template <>                                                                             \
  struct kestrova::platform::EnumNames<Enum> {                                            \
    static constexpr bool kDefined = true;                                                \
    static constexpr std::pair<std::string_view, Enum> kNames[] = {__VA_ARGS__};          \
  };

// One problem found while reading: where (a JSON path such as
// "objects[2].components[0].duration") and what.
struct FieldError {
  std::string path;
  std::string message;
};

// Collects pending references found while reading a scene, so they can be
// resolved after every object exists. Implemented by the scene loader.
class ReferenceSink {
 public:
  virtual ~ReferenceSink() = default;
  // `target` is filled in later; `path` is where the reference was written
  // (only valid during the call).
  virtual void AddReference(class RefBase& target, const PathStep& path) = 0;
};

// Base of references to scene objects and components read from scene files
// (see scene_refs.h). Declared here so the reader can hand them to the sink.
class RefBase {
 public:
  virtual ~RefBase() = default;
  // Binds the reference to the object found at `targetPath`; on failure
  // returns false with the reason in `error`.
  virtual bool Resolve(class GameObject& object, std::string& error) = 0;
  virtual void Clear() = 0;

  std::string targetPath;  // object path inside the scene, "" = none
};

}  // namespace kestrova::platform
