// The one place a record or component declares its fields. A type lists them in
// declaration order with
//
//   template <class V> void Fields(V& v) { v("eventItemId", eventItemId); ... }
//
// and the same list then reads scene files (JsonReader, strict), reads save
// files (JsonReader, lenient: missing keys keep defaults) and writes save files
// and state dumps (JsonWriter). Names and order therefore come from one place.
//
// Only code that reads or writes JSON includes this header; headers use
// fields_fwd.h, and a component's .cpp defines its reader and writer with
// KESTROVA_COMPONENT_FIELDS.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "platform/fields_fwd.h"
#include "platform/scene_value.h"

namespace kestrova::platform {

// A type whose fields can be visited.
template <class T>
concept HasFields = requires(T& t, JsonWriter& w) { t.Fields(w); };

// Writes a value as JSON. Records become objects in declaration order.
class JsonWriter {
 public:
  template <class T>
  void operator()(std::string_view name, const T& value) {
    _out[std::string(name)] = ToJson(value);
  }

  const Json& Result() const { return _out; }

  template <class T>
  static Json ToJson(const T& value);

 private:
  Json _out = Json::object();
};

// Where a value of a scene file is ("objects[2].components[0].color"), held
// as steps (a parent's path and a key, an index or both) and spelt out only
// when an error or a reference needs the text. A step refers to its parent:
// each lives on the stack of the reader of its value, which nest strictly.
class PathStep {
 public:
  PathStep() = default;  // the document itself: ""
  explicit PathStep(const std::string& text) : _text(&text) {}
  PathStep(const PathStep& parent, std::string_view key) : _parent(&parent), _key(key), _hasKey(true) {}
  PathStep(const PathStep& parent, std::size_t index) : _parent(&parent), _index(index) {}
  PathStep(const PathStep& parent, std::string_view key, std::size_t index)
      : _parent(&parent), _key(key), _index(index), _hasKey(true) {}

  std::string Text() const {
    std::string text;
    AppendTo(text);
    return text;
  }
  void AppendTo(std::string& out) const {
    if (_text != nullptr) out += *_text;
    if (_parent != nullptr) _parent->AppendTo(out);
    AppendStep(out, _hasKey, _key, _index);
  }
  // One step's text after its parent's `out`: ".key", "[index]" or both.
  static void AppendStep(std::string& out, bool hasKey, std::string_view key, std::size_t index) {
    if (hasKey) {
      if (!out.empty()) out += '.';
      out += key;
    }
    if (index != kNoIndex) {
      out += '[';
      out += std::to_string(index);
      out += ']';
    }
  }

  // The parts of this step, for keeping a path without spelling it out.
  static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
  const std::string* WholeText() const { return _text; }
  const PathStep* Parent() const { return _parent; }
  bool HasKey() const { return _hasKey; }
  std::string_view Key() const { return _key; }
  std::size_t Index() const { return _index; }

 private:
  const std::string* _text = nullptr;
  const PathStep* _parent = nullptr;
  std::string_view _key;
  std::size_t _index = kNoIndex;
  bool _hasKey = false;
};

// Reads a JSON object into a record's fields, collecting errors with paths.
// The object is either a tree of the JSON library (save files, copies of
// objects) or a value of a parsed scene file (SceneValue), read through its
// type's field table; both give the same values and the same errors.
class JsonReader {
 public:
  enum class Mode {
    Strict,   // unknown fields are errors (scene files)
    Lenient,  // unknown fields are ignored (save files from other versions)
  };

  JsonReader(const Json& object, std::string path, std::vector<FieldError>& errors, Mode mode,
             ReferenceSink* references = nullptr)
      : _object(&object), _path(std::move(path)), _errors(errors), _mode(mode), _references(references) {}

  // Reads (strictly) a value of a parsed scene file whose type's fields are
  // `table`. The table lists what Fields() visits: keys it does not hold are
  // unknown fields.
  // `path` must outlive the reader.
  JsonReader(const SceneValue& object, const PathStep& path, std::vector<FieldError>& errors,
             ReferenceSink* references, SceneReadCache& cache, const FieldTable& table);

  // Reads nothing: records the names Fields() visits into `table`.
  explicit JsonReader(FieldTable& table)
      : _path(), _errors(_discarded), _mode(Mode::Lenient), _references(nullptr), _source(Source::Learn),
        _learning(&table) {}

  ~JsonReader();
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  template <class T>
  void operator()(std::string_view name, T& value) {
    if (_source == Source::Learn) return _learning->Add(name);
    if (_source == Source::Scene) {
      SceneValue field;
      if (SceneField(name, field)) ReadScene(field, value, PathStep(*_pathStep, name));
      return;
    }
    if (!_object->is_object()) return;
    auto it = _object->find(name);
    if (_mode == Mode::Strict) _seen.emplace_back(name);  // only strict reads report unknown keys
    if (it == _object->end()) return;  // missing: keep the default
    Read(*it, value, ChildPath(name));
  }

  // Reports keys that no declared field took (strict mode only). Keys listed
  // in `allowed` (like a component's "type") are not reported.
  void FinishObject(std::initializer_list<std::string_view> allowed = {});

  // Reads a whole value of any supported type.
  template <class T>
  void Read(const Json& json, T& value, const std::string& path);
  // The same from a value of a parsed scene file. `path` is only spelt out
  // when needed (errors, references).
  template <class T>
  void ReadScene(const SceneValue& json, T& value, const PathStep& path);

  // The field table of T, learnt from `sample`'s Fields() the first time.
  template <HasFields T>
  static const FieldTable& TableOf(SceneReadCache& cache, T& sample) {
    if (const FieldTable* table = cache.Find(typeid(T))) return *table;
    FieldTable& table = cache.Add(typeid(T));
    JsonReader learner(table);
    sample.Fields(learner);
    return table;
  }

  // Reads a record through its Fields() and reports unknown keys.
  template <HasFields T>
  static void ReadRecord(const Json& json, T& record, const std::string& path, std::vector<FieldError>& errors,
                         Mode mode, ReferenceSink* references = nullptr,
                         std::initializer_list<std::string_view> allowed = {}) {
    if (!json.is_object()) {
      errors.push_back({path, "expected an object, got " + std::string(json.type_name())});
      return;
    }
    JsonReader reader(json, path, errors, mode, references);
    record.Fields(reader);
    reader.FinishObject(allowed);
  }

  const std::string& Path() const {
    if (_pathStep != nullptr && !_pathSpelt) {
      _path = _pathStep->Text();
      _pathSpelt = true;
    }
    return _path;
  }
  std::vector<FieldError>& Errors() { return _errors; }
  Mode GetMode() const { return _mode; }
  ReferenceSink* References() const { return _references; }

 private:
  std::string ChildPath(std::string_view name) const {
    if (_pathStep != nullptr) return PathStep(*_pathStep, name).Text();
    return _path.empty() ? std::string(name) : _path + "." + std::string(name);
  }
  static std::string PathText(const PathStep& path) { return path.Text(); }
  void Error(const std::string& path, std::string message) { _errors.push_back({path, std::move(message)}); }
  void TypeError(const std::string& path, std::string_view expected, const Json& got) {
    Error(path, "expected " + std::string(expected) + ", got " + std::string(got.type_name()));
  }
  void TypeError(const std::string& path, std::string_view expected, const SceneValue& got) {
    Error(path, "expected " + std::string(expected) + ", got " + got.TypeName());
  }
  // The scene value of field `name` (false when the object lacks it). Fields()
  // visiting its table's next name is the common case, inline; any other
  // name searches the object (SceneFieldOffTable).
  [[gnu::always_inline]] bool SceneField(std::string_view name, SceneValue& out) {
    if (_sceneIsObject && !_offTable && _visit < _tableSize && _table->IsName(_visit, name)) {
      out = _cache->slots[_slotBase + _table->SlotOfVisit(_visit)];
      ++_visit;
      return out.IsPresent();
    }
    return SceneFieldOffTable(name, out);
  }
  bool SceneFieldOffTable(std::string_view name, SceneValue& out);
  void FinishSceneObject(std::initializer_list<std::string_view> allowed);
  template <class T>
  void ReadSceneEnum(const SceneValue& json, T& value, const PathStep& path);

  enum class Source { Tree, Scene, Learn };

  std::vector<FieldError> _discarded;  // the errors of a learning reader
  const Json* _object = nullptr;
  // The path: a tree reader's text, or a scene reader's steps spelt out into
  // `_path` the first time it is asked for.
  mutable std::string _path;
  const PathStep* _pathStep = nullptr;
  mutable bool _pathSpelt = false;
  std::vector<FieldError>& _errors;
  Mode _mode;
  ReferenceSink* _references;
  std::vector<std::string_view> _seen;  // field names are literals of Fields() lists
  // Reading a scene value: its slots (one per field of the table, filled
  // from the object's keys once) and its unknown keys, both kept in `_cache`.
  Source _source = Source::Tree;
  SceneValue _scene;
  bool _sceneIsObject = false;
  SceneReadCache* _cache = nullptr;
  const FieldTable* _table = nullptr;
  FieldTable* _learning = nullptr;
  std::size_t _slotBase = 0;
  std::size_t _unknownBase = 0;
  std::size_t _tableSize = 0;  // the table's count of visits
  std::size_t _visit = 0;     // fields visited so far
  bool _offTable = false;     // Fields() left the table's order: keys are searched
};

// ---- implementation of the templates -------------------------------------

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
Json JsonWriter::ToJson(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value;
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<std::int64_t>(value);
  } else if constexpr (std::is_integral_v<T> || std::is_floating_point_v<T>) {
    return value;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_same_v<T, glm::vec2>) {
    return Json::array({value.x, value.y});
  } else if constexpr (std::is_same_v<T, glm::vec3>) {
    return Json::array({value.x, value.y, value.z});
  } else if constexpr (std::is_same_v<T, glm::vec4>) {
    return Json::array({value.x, value.y, value.z, value.w});
  } else if constexpr (std::is_base_of_v<RefBase, T>) {
    return value.targetPath.empty() ? Json(nullptr) : Json(value.targetPath);
  } else if constexpr (IsVector<T>::value) {
    Json array = Json::array();
    for (const auto& element : value) array.push_back(ToJson(element));
    return array;
  } else if constexpr (HasFields<T>) {
    JsonWriter writer;
    const_cast<T&>(value).Fields(writer);  // Fields() only reads through a writer
    return writer._out;
  } else {
    static_assert(sizeof(T) == 0, "type has no JSON form");
  }
}

// Whether a JSON number converts to the floating type F without overflow
// (a double read into a float may be too large for it).
template <class F>
bool FitsFloat(const Json& json) {
  if (!json.is_number_float()) return true;
  const double d = json.get<double>();
  return std::isfinite(d) && d <= static_cast<double>(std::numeric_limits<F>::max()) &&
         d >= -static_cast<double>(std::numeric_limits<F>::max());
}

template <class T>
void JsonReader::Read(const Json& json, T& value, const std::string& path) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) return TypeError(path, "a boolean", json);
    value = json.get<bool>();
  } else if constexpr (std::is_enum_v<T>) {
    if constexpr (EnumNames<T>::kDefined) {
      if (json.is_string()) {
        const std::string name = json.get<std::string>();
        std::string known;
        for (const auto& [n, v] : EnumNames<T>::kNames) {
          if (n == name) {
            value = v;
            return;
          }
          known += (known.empty() ? "" : ", ") + std::string(n);
        }
        return Error(path, "unknown name \"" + name + "\" (one of " + known + ")");
      }
      if (!json.is_number_integer()) return TypeError(path, "a name or an integer", json);
    } else {
      if (!json.is_number_integer()) return TypeError(path, "an integer", json);
    }
    value = static_cast<T>(json.get<std::int64_t>());
  } else if constexpr (std::is_integral_v<T>) {
    if (!json.is_number_integer()) return TypeError(path, "an integer", json);
    // Parsed non-negative numbers are held unsigned, negative ones (and any
    // built in code) signed: compare each in its own kind so 64-bit fields
    // of either sign keep their range.
    if (json.is_number_unsigned() || json.get<std::int64_t>() >= 0) {
      const auto u = json.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return Error(path, "integer out of range");
      value = static_cast<T>(u);
    } else {
      const auto v = json.get<std::int64_t>();
      if (std::is_unsigned_v<T> || v < static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
        return Error(path, "integer out of range");
      }
      value = static_cast<T>(v);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!json.is_number()) return TypeError(path, "a number", json);
    if (!FitsFloat<T>(json)) return Error(path, "number out of range");
    value = json.get<T>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) return TypeError(path, "a string", json);
    value = json.get<std::string>();
  } else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
                       std::is_same_v<T, glm::vec4>) {
    constexpr int n = T::length();
    if (!json.is_array() || static_cast<int>(json.size()) != n) {
      return Error(path, "expected an array of " + std::to_string(n) + " numbers");
    }
    for (int i = 0; i < n; ++i) {
      if (!json[static_cast<std::size_t>(i)].is_number()) {
        return Error(path + "[" + std::to_string(i) + "]", "expected a number");
      }
      if (!FitsFloat<float>(json[static_cast<std::size_t>(i)])) {
        return Error(path + "[" + std::to_string(i) + "]", "number out of range");
      }
      value[i] = json[static_cast<std::size_t>(i)].template get<float>();
    }
  } else if constexpr (std::is_base_of_v<RefBase, T>) {
    if (json.is_null()) {
      value.targetPath.clear();
      return;
    }
    if (!json.is_string()) return TypeError(path, "an object path string or null", json);
    value.targetPath = json.get<std::string>();
    if (_references == nullptr) return Error(path, "references are not allowed here");
    _references->AddReference(value, PathStep(path));
  } else if constexpr (IsVector<T>::value) {
    if (!json.is_array()) return TypeError(path, "an array", json);
    value.clear();
    value.resize(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
      Read(json[i], value[i], path + "[" + std::to_string(i) + "]");
    }
  } else if constexpr (HasFields<T>) {
    ReadRecord(json, value, path, _errors, _mode, _references);
  } else {
    static_assert(sizeof(T) == 0, "type cannot be read from JSON");
  }
}

// Whether a number of a scene file converts to F without overflow.
template <class F>
bool FitsFloat(const SceneValue& json) {
  if (json.GetKind() != SceneValue::Kind::Double) return true;
  const double d = json.GetDouble();
  return std::isfinite(d) && d <= static_cast<double>(std::numeric_limits<F>::max()) &&
         d >= -static_cast<double>(std::numeric_limits<F>::max());
}

// A number of a scene file as F, converted as the JSON library converts it.
template <class F>
F NumberAs(const SceneValue& json) {
  switch (json.GetKind()) {
    case SceneValue::Kind::Int64:
      return static_cast<F>(json.GetInt64());
    case SceneValue::Kind::Uint64:
      return static_cast<F>(json.GetUint64());
    default:
      return static_cast<F>(json.GetDouble());
  }
}

// The same from a number read with GetScalar (one look at the parser's value).
template <class F>
bool FitsFloat(const SceneValue::Scalar& number) {
  if (number.kind != SceneValue::Kind::Double) return true;
  const double d = number.d;
  return std::isfinite(d) && d <= static_cast<double>(std::numeric_limits<F>::max()) &&
         d >= -static_cast<double>(std::numeric_limits<F>::max());
}

template <class F>
F NumberAs(const SceneValue::Scalar& number) {
  switch (number.kind) {
    case SceneValue::Kind::Int64:
      return static_cast<F>(number.i);
    case SceneValue::Kind::Uint64:
      return static_cast<F>(number.u);
    default:
      return static_cast<F>(number.d);
  }
}

template <class T>
void JsonReader::ReadSceneEnum(const SceneValue& json, T& value, const PathStep& path) {
  if constexpr (EnumNames<T>::kDefined) {
    if (json.GetKind() == SceneValue::Kind::String) {
      const std::string_view name = json.GetString();
      for (const auto& [n, v] : EnumNames<T>::kNames) {
        if (n == name) {
          value = v;
          return;
        }
      }
      std::string known;
      for (const auto& [n, v] : EnumNames<T>::kNames) known += (known.empty() ? "" : ", ") + std::string(n);
      return Error(PathText(path), "unknown name \"" + std::string(name) + "\" (one of " + known + ")");
    }
    if (!json.IsInteger()) return TypeError(PathText(path), "a name or an integer", json);
  } else {
    if (!json.IsInteger()) return TypeError(PathText(path), "an integer", json);
  }
  value = static_cast<T>(json.GetInt64());
}

template <class T>
void JsonReader::ReadScene(const SceneValue& json, T& value, const PathStep& path) {
  using Kind = SceneValue::Kind;
  if constexpr (std::is_same_v<T, bool>) {
    const SceneValue::Scalar scalar = json.GetScalar();
    if (scalar.kind != Kind::Bool) return TypeError(PathText(path), "a boolean", json);
    value = scalar.b;
  } else if constexpr (std::is_enum_v<T>) {
    ReadSceneEnum(json, value, path);
  } else if constexpr (std::is_integral_v<T>) {
    const SceneValue::Scalar number = json.GetScalar();
    if (!number.IsInteger()) return TypeError(PathText(path), "an integer", json);
    // As GetInt64 and GetUint64 read either kind.
    if (number.kind == Kind::Uint64 || number.i >= 0) {
      const auto u = number.kind == Kind::Uint64 ? number.u : static_cast<std::uint64_t>(number.i);
      if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        return Error(PathText(path), "integer out of range");
      }
      value = static_cast<T>(u);
    } else {
      const auto v = number.i;
      if (std::is_unsigned_v<T> || v < static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
        return Error(PathText(path), "integer out of range");
      }
      value = static_cast<T>(v);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    const SceneValue::Scalar number = json.GetScalar();
    if (!number.IsNumber()) return TypeError(PathText(path), "a number", json);
    if (!FitsFloat<T>(number)) return Error(PathText(path), "number out of range");
    value = NumberAs<T>(number);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (json.GetKind() != Kind::String) return TypeError(PathText(path), "a string", json);
    value.assign(json.GetString());
  } else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
                       std::is_same_v<T, glm::vec4>) {
    constexpr int n = T::length();
    if (json.GetKind() != Kind::Array || json.Size() != static_cast<std::size_t>(n)) {
      return Error(PathText(path), "expected an array of " + std::to_string(n) + " numbers");
    }
    SceneValue elements[4];
    json.FirstElements(elements, static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const SceneValue::Scalar e = elements[i].GetScalar();
      if (!e.IsNumber()) return Error(PathText(path) + "[" + std::to_string(i) + "]", "expected a number");
      if (!FitsFloat<float>(e)) return Error(PathText(path) + "[" + std::to_string(i) + "]", "number out of range");
      value[i] = NumberAs<float>(e);
    }
  } else if constexpr (std::is_base_of_v<RefBase, T>) {
    if (json.GetKind() == Kind::Null) {
      value.targetPath.clear();
      return;
    }
    if (json.GetKind() != Kind::String) return TypeError(PathText(path), "an object path string or null", json);
    value.targetPath.assign(json.GetString());
    if (_references == nullptr) return Error(PathText(path), "references are not allowed here");
    _references->AddReference(value, path);
  } else if constexpr (IsVector<T>::value) {
    if (json.GetKind() != Kind::Array) return TypeError(PathText(path), "an array", json);
    // The elements go on the cache's stack (nested arrays stack after their
    // parents'), so reading an array allocates nothing but its values.
    std::vector<SceneValue>& elements = _cache->elements;
    const std::size_t base = elements.size();
    json.AppendElements(elements);
    const std::size_t count = elements.size() - base;
    value.clear();
    value.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const SceneValue element = elements[base + i];  // the stack may grow while it is read
      ReadScene(element, value[i], PathStep(path, i));
    }
    elements.resize(base);
  } else if constexpr (HasFields<T>) {
    if (json.GetKind() != Kind::Object) {
      return Error(PathText(path), "expected an object, got " + std::string(json.TypeName()));
    }
    JsonReader reader(json, path, _errors, _references, *_cache, TableOf(*_cache, value));
    value.Fields(reader);
    reader.FinishObject();
  } else {
    static_assert(sizeof(T) == 0, "type cannot be read from JSON");
  }
}

inline void JsonReader::FinishObject(std::initializer_list<std::string_view> allowed) {
  if (_source == Source::Scene) return FinishSceneObject(allowed);
  if (_source != Source::Tree) return;
  if (_mode != Mode::Strict || !_object->is_object()) return;
  for (auto it = _object->begin(); it != _object->end(); ++it) {
    const std::string& key = it.key();
    bool known = false;
    for (const auto& s : _seen) known = known || s == key;
    for (const auto& a : allowed) known = known || a == key;
    if (!known) Error(ChildPath(key), "unknown field");
  }
}

// Defines the field reader and writer that KESTROVA_COMPONENT declares, from
// the component's Fields(). Used once per component, in its .cpp, inside the
// component's namespace.
#define KESTROVA_COMPONENT_FIELDS(Type)                                            \
  void Type::ReadFields(::kestrova::platform::JsonReader& r) { Fields(r); }        \
  void Type::WriteFields(::kestrova::platform::JsonWriter& w) const {              \
    const_cast<Type*>(this)->Fields(w); /* Fields() only reads through a writer */ \
  }

// Convenience: a record to JSON and back (lenient: for save data).
template <class T>
Json ToJson(const T& value) {
  return JsonWriter::ToJson(value);
}

template <class T>
bool FromJson(const Json& json, T& value, std::vector<FieldError>* errorsOut = nullptr) {
  std::vector<FieldError> errors;
  std::vector<FieldError>& sink = errorsOut ? *errorsOut : errors;
  std::size_t before = sink.size();
  const Json empty = Json::object();
  JsonReader reader(empty, "", sink, JsonReader::Mode::Lenient);
  reader.Read(json, value, "$");
  return sink.size() == before;
}

}  // namespace kestrova::platform
