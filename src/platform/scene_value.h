// Scene files are parsed by simdjson into its read-only document; a
// SceneValue is one value of that document, opaque here so only
// scene_value.cpp needs the parser's headers. The field readers read
// components and records from it through a field table per type: the names
// a type's Fields() visits, in order, learnt once, so each key of an object
// is looked up once instead of each field searching the object's keys.
#pragma once

#include <cstddef>
#include <cstdint>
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

  Kind GetKind() const;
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
  Scalar GetScalar() const;

  bool GetBool() const;
  std::int64_t GetInt64() const;    // Int64 as is; Uint64 cast
  std::uint64_t GetUint64() const;  // Uint64 as is; Int64 cast
  double GetDouble() const;         // any number
  std::string_view GetString() const;

  // Arrays: the number of elements and the elements in order.
  std::size_t Size() const;
  void Elements(std::vector<SceneValue>& out) const;
  // The elements in order, after what `out` holds already.
  void AppendElements(std::vector<SceneValue>& out) const;
  // The first `count` elements into `out` (fewer if the array is shorter).
  void FirstElements(SceneValue* out, std::size_t count) const;

  // Objects: calls `visit` for each member in the file's order.
  using MemberVisitor = void (*)(void* context, std::string_view key, const SceneValue& value);
  void Members(void* context, MemberVisitor visit) const;
  // The member named `key` (the last one if the key is written twice: the
  // last value counts, as when the file is read into a tree).
  bool Find(std::string_view key, SceneValue& out) const;
  // The same for several keys in one walk of the object: bit i of the result
  // is set when keys[i] is there, its value in out[i].
  unsigned FindEach(std::initializer_list<std::string_view> keys, SceneValue* out) const;

  // Opaque storage for the parser's element (a document pointer and index).
  struct Storage {
    const void* document = nullptr;
    std::size_t index = 0;
  };
  explicit SceneValue(Storage storage) : _storage(storage) {}
  const Storage& GetStorage() const { return _storage; }

 private:
  Storage _storage;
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
  static std::size_t TypeBucketOf(const std::type_info* type, std::size_t mask);
};

}  // namespace kestrova::platform
