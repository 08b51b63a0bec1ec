// Scene files are parsed by simdjson into its read-only document; a
// SceneValue is one value of that document, read here from the document's
// tape so the readers' many small questions (a kind, a number, a key) are
// answered inline; only scene_value.cpp needs the parser's headers. The field readers read
// components and records from it through a field table per type: the names
// a type's Fields() visits, in order, learnt once, so each key of an object
// is looked up once instead of each field searching the object's keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace kestrova::platform {

class RefBase;

class SceneValue {
 public:
  enum class Kind { Null, Bool, Int64, Uint64, Double, String, Array, Object };

  SceneValue() = default;

  // Whether this names a value at all (a field the object lacks does not).
  bool IsPresent() const { return _document != nullptr; }

  Kind GetKind() const {
    switch (Tag()) {
      case 't':
      case 'f':
        return Kind::Bool;
      case 'l':
        return Kind::Int64;
      case 'u':
        return Kind::Uint64;
      case 'd':
        return Kind::Double;
      case '"':
        return Kind::String;
      case '[':
        return Kind::Array;
      case '{':
        return Kind::Object;
      default:
        return Kind::Null;
    }
  }
  // How the JSON library the rest of the program uses names this kind
  // ("number", "boolean", ...), so messages read the same on both paths.
  const char* TypeName() const;
  bool IsNumber() const {
    const Kind k = GetKind();
    return k == Kind::Int64 || k == Kind::Uint64 || k == Kind::Double;
  }
  bool IsInteger() const { return GetKind() == Kind::Int64 || GetKind() == Kind::Uint64; }

  // The kind and, for a boolean or a number, its value: one look at the
  // parser's value where a reader would otherwise ask several times.
  struct Scalar {
    Kind kind = Kind::Null;
    bool b = false;
    std::int64_t i = 0;   // Int64
    std::uint64_t u = 0;  // Uint64
    double d = 0.0;       // Double
    bool IsNumber() const { return kind == Kind::Int64 || kind == Kind::Uint64 || kind == Kind::Double; }
    bool IsInteger() const { return kind == Kind::Int64 || kind == Kind::Uint64; }
  };
  Scalar GetScalar() const {
    Scalar scalar;
    scalar.kind = GetKind();
    switch (scalar.kind) {
      case Kind::Bool:
        scalar.b = Tag() == 't';
        break;
      case Kind::Int64:
        scalar.i = static_cast<std::int64_t>(Next());
        break;
      case Kind::Uint64:
        scalar.u = Next();
        break;
      case Kind::Double:
        {
          const std::uint64_t bits = Next();
          std::memcpy(&scalar.d, &bits, sizeof scalar.d);
        }
        break;
      default:
        break;
    }
    return scalar;
  }

  bool GetBool() const { return Tag() == 't'; }
  std::int64_t GetInt64() const { return static_cast<std::int64_t>(Next()); }  // Uint64 cast
  std::uint64_t GetUint64() const { return Next(); }                              // Int64 cast
  double GetDouble() const {  // any number
    const Scalar s = GetScalar();
    if (s.kind == Kind::Int64) return static_cast<double>(s.i);
    if (s.kind == Kind::Uint64) return static_cast<double>(s.u);
    return s.d;
  }
  std::string_view GetString() const {
    const std::uint8_t* at = _document->strings + Payload();
    std::uint32_t length;
    std::memcpy(&length, at, sizeof length);
    return {reinterpret_cast<const char*>(at + sizeof length), length};
  }

  // Arrays: the number of elements and the elements in order.
  std::size_t Size() const;
  void Elements(std::vector<SceneValue>& out) const {
    out.clear();
    AppendElements(out);
  }
  // The elements in order, after what `out` holds already.
  void AppendElements(std::vector<SceneValue>& out) const {
    ForEachElement([&](const SceneValue& e) { out.push_back(e); });
  }
  // The first `count` elements into `out` (fewer if the array is shorter).
  void FirstElements(SceneValue* out, std::size_t count) const {
    const std::size_t end = End();
    for (std::size_t at = _index + 1; at != end && count > 0; at = After(at), --count) {
      *out++ = SceneValue(_document, at);
    }
  }
  template <class Visit>
  void ForEachElement(Visit&& visit) const {
    const std::size_t end = End();
    for (std::size_t at = _index + 1; at != end; at = After(at)) visit(SceneValue(_document, at));
  }

  // Objects: calls `visit(key, value)` for each member in the file's order.
  template <class Visit>
  void ForEachMember(Visit&& visit) const {
    const std::size_t end = End();
    for (std::size_t at = _index + 1; at != end; at = After(at + 1)) {
      visit(SceneValue(_document, at).GetString(), SceneValue(_document, at + 1));
    }
  }
  // The member named `key` (the last one if the key is written twice: the
  // last value counts, as when the file is read into a tree).
  bool Find(std::string_view key, SceneValue& out) const {
    bool found = false;
    ForEachMember([&](std::string_view k, const SceneValue& value) {
      if (k == key) {
        out = value;
        found = true;
      }
    });
    return found;
  }
  // The same for several keys in one walk of the object: bit i of the result
  // is set when keys[i] is there, its value in out[i].
  unsigned FindEach(std::initializer_list<std::string_view> keys, SceneValue* out) const;

  // Where a parsed document's values are: simdjson's DOM tape (its
  // documented layout: one 64-bit word per value, its type a character in
  // the top byte; a string's word points into the string buffer, at a 32-bit
  // length and the bytes; a number keeps its bits in the next word; an array
  // or object's word holds the index just past its closing word).
  struct Document {
    const std::uint64_t* tape = nullptr;
    const std::uint8_t* strings = nullptr;
  };
  SceneValue(const Document* document, std::size_t index) : _document(document), _index(index) {}

 private:
  static constexpr std::uint64_t kPayloadMask = 0x00FFFFFFFFFFFFFFull;
  std::uint64_t Word() const { return _document->tape[_index]; }
  char Tag() const { return static_cast<char>(Word() >> 56); }
  std::uint64_t Payload() const { return Word() & kPayloadMask; }
  std::uint64_t Next() const { return _document->tape[_index + 1]; }
  // The index of an array's or object's closing word.
  std::size_t End() const { return static_cast<std::uint32_t>(Word()) - 1; }
  // The index just past the value at `index`.
  std::size_t After(std::size_t index) const {
    const std::uint64_t word = _document->tape[index];
    switch (static_cast<char>(word >> 56)) {
      case '[':
      case '{':
        return static_cast<std::uint32_t>(word);
      case 'l':
      case 'u':
      case 'd':
        return index + 2;
      default:
        return index + 1;
    }
  }

  const Document* _document = nullptr;
  std::size_t _index = 0;
};

// The field names one type's Fields() visits, in visiting order.
class FieldTable {
 public:
  void Add(std::string_view name);
  std::size_t Size() const { return _names.size(); }
  const std::string& Name(std::size_t visit) const { return _names[visit]; }
  // Whether `name` is the visit'th field's name. Fields() lists name their
  // fields with literals, so the same text at the same address is the
  // common case and needs no comparison of characters.
  bool IsName(std::size_t visit, std::string_view name) const {
    const LearntName& learnt = _nameAddresses[visit];
    return (name.data() == learnt.address && name.size() == learnt.size) || _names[visit] == name;
  }
  // The slot of the visit'th field (a name visited twice shares one slot).
  std::size_t SlotOfVisit(std::size_t visit) const { return _slotOfVisit[visit]; }
  std::size_t SlotCount() const { return _slotNames.size(); }
  // The slot of a key, or npos when no field has that name. Objects mostly
  // list their keys in the fields' order: the slot after `hint` (the one
  // the previous key took, or npos before the first) is tried first, then
  // the key's hash (files leave out most fields that keep their defaults,
  // so the next key is often further on).
  std::size_t SlotOfKey(std::string_view key, std::size_t hint = npos) const;

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  static std::size_t HashKey(std::string_view key);
  void IndexSlots();

  std::vector<std::string> _names;
  // Where each visit's name was when learnt, and its length; the address is
  // only compared, never read.
  struct LearntName {
    const char* address;
    std::size_t size;
  };
  std::vector<LearntName> _nameAddresses;
  std::vector<std::size_t> _slotOfVisit;
  std::vector<std::string> _slotNames;
  // Open addressing over the slots' names: slot + 1 per bucket, 0 empty;
  // the bucket count is a power of two at least twice the slots.
  std::vector<std::uint32_t> _buckets;
};

// What reading scene files keeps between loads: the parser (its buffers are
// reused) and the field table of each type read so far.
class SceneReadCache {
 public:
  SceneReadCache();
  ~SceneReadCache();
  SceneReadCache(const SceneReadCache&) = delete;
  SceneReadCache& operator=(const SceneReadCache&) = delete;

  // Parses `text` with nesting up to `maxDepth` arrays and objects. False for
  // any text the parser refuses (the caller then reads it the slow way, which
  // names the problem). The value stays valid until the next Parse.
  bool Parse(std::string_view text, std::size_t maxDepth, SceneValue& root);

  // The table of `type`, or nullptr when it has not been learnt yet.
  FieldTable* Find(const std::type_info& type);
  FieldTable& Add(const std::type_info& type);

  // Scratch for the readers: the field slots of the objects being read, and
  // the elements of the arrays being read, nested ones stacked after their
  // parents'.
  std::vector<SceneValue> slots;
  std::vector<std::string_view> unknownKeys;
  std::vector<SceneValue> elements;

  // The references of the scene being read, each with where it was written:
  // its path's steps (leaf first) and their keys' text, spelt out only to
  // name a reference that cannot be bound. Kept here, like the scratch
  // above, so their room is not grown anew for each scene.
  struct ReferenceStep {
    std::size_t keyBegin;
    std::size_t keySize;
    std::size_t index;
    bool hasKey;
    bool wholeText;  // the key is a whole path's text
  };
  struct PendingReference {
    RefBase* ref;
    std::size_t firstStep;
    std::size_t stepCount;
  };
  std::vector<PendingReference> references;
  std::vector<ReferenceStep> referenceSteps;
  std::string referenceKeys;

 private:
  struct Parser;
  std::unique_ptr<Parser> _parser;
  // Keyed by the type's descriptor: asked for each component and record
  // read, so no hashing of type names. (A type with two descriptors would
  // only have its table learnt twice.) The tables are owned by `_tables`;
  // `_byType` finds them by open addressing on the descriptor's address
  // (a power-of-two count of buckets, at most half full).
  std::vector<std::unique_ptr<FieldTable>> _tables;
  struct TypeBucket {
    const std::type_info* type = nullptr;
    FieldTable* table = nullptr;
  };
  std::vector<TypeBucket> _byType;
  SceneValue::Document _document;  // the last parsed document's tape
  static std::size_t TypeBucketOf(const std::type_info* type, std::size_t mask);
};

}  // namespace kestrova::platform
