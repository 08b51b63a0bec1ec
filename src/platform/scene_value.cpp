#include "platform/scene_value.h"

#include "platform/fields.h"

#include <simdjson.h>

#include <bit>
#include <cstring>
#include <type_traits>

namespace kestrova::platform {
namespace {

namespace dom = simdjson::dom;

}  // namespace

const char* SceneValue::TypeName() const {
  switch (GetKind()) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return "boolean";
    case Kind::Int64:
    case Kind::Uint64:
    case Kind::Double:
      return "number";
    case Kind::String:
      return "string";
    case Kind::Array:
      return "array";
    case Kind::Object:
      return "object";
  }
  return "null";
}

std::size_t SceneValue::Size() const {
  // The count the parser keeps saturates on huge arrays; count those.
  const auto n = static_cast<std::size_t>((Word() >> 32) & 0xFFFFFF);
  if (n < 0xFFFFFF) return n;
  std::size_t counted = 0;
  ForEachElement([&](const SceneValue&) { ++counted; });
  return counted;
}

unsigned SceneValue::FindEach(std::initializer_list<std::string_view> keys, SceneValue* out) const {
  unsigned found = 0;
  ForEachMember([&](std::string_view memberKey, const SceneValue& value) {
    unsigned bit = 1;
    for (const std::string_view key : keys) {
      if (memberKey == key) {
        out[std::countr_zero(bit)] = value;
        found |= bit;
      }
      bit <<= 1;
    }
  });
  return found;
}

void FieldTable::Add(std::string_view name) {
  _names.emplace_back(name);
  _nameAddresses.push_back({name.data(), name.size()});
  std::size_t slot = 0;
  while (slot < _slotNames.size() && _slotNames[slot] != name) ++slot;
  if (slot == _slotNames.size()) {
    _slotNames.emplace_back(name);
    IndexSlots();
  }
  _slotOfVisit.push_back(slot);
}

namespace {

// Whether the n bytes at a and b agree, compared as two overlapping words
// of type W (n between sizeof(W) and twice that).
template <class W>
bool SameEnds(const char* a, const char* b, std::size_t n) {
  W a0, a1, b0, b1;
  std::memcpy(&a0, a, sizeof(W));
  std::memcpy(&b0, b, sizeof(W));
  std::memcpy(&a1, a + n - sizeof(W), sizeof(W));
  std::memcpy(&b1, b + n - sizeof(W), sizeof(W));
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Whether a slot's name is `key`: names are mostly under sixteen bytes,
// compared here in two overlapping loads instead of a call to memcmp.
bool SameKey(const std::string& name, std::string_view key) {
  const std::size_t n = key.size();
  if (name.size() != n) return false;
  const char* a = name.data();
  const char* b = key.data();
  if (n >= 8 && n <= 16) return SameEnds<std::uint64_t>(a, b, n);
  if (n >= 4 && n < 8) return SameEnds<std::uint32_t>(a, b, n);
  if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  return std::memcmp(a, b, n) == 0;
}

}  // namespace

std::size_t FieldTable::HashKey(std::string_view key) {
  // Keys are short names: their length and their first and last eight bytes
  // (fewer in a shorter key) tell them apart well enough for a few probes.
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  const std::size_t n = key.size();
  if (n >= 8) {
    std::memcpy(&head, key.data(), 8);
    std::memcpy(&tail, key.data() + n - 8, 8);
  } else {
    for (std::size_t i = 0; i < n; ++i) head = (head << 8) | static_cast<unsigned char>(key[i]);
  }
  std::uint64_t hash = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ n) * 0xFF51AFD7ED558CCDull;
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

void FieldTable::IndexSlots() {
  std::size_t count = 8;
  while (count < 2 * _slotNames.size()) count *= 2;
  _buckets.assign(count, 0);
  const std::size_t mask = count - 1;
  for (std::size_t slot = 0; slot < _slotNames.size(); ++slot) {
    std::size_t bucket = HashKey(_slotNames[slot]) & mask;
    while (_buckets[bucket] != 0) bucket = (bucket + 1) & mask;
    _buckets[bucket] = static_cast<std::uint32_t>(slot + 1);
  }
}

std::size_t FieldTable::SlotOfKey(std::string_view key, std::size_t hint) const {
  const std::size_t next = hint + 1;  // npos + 1 == 0
  if (next < _slotNames.size() && SameKey(_slotNames[next], key)) return next;
  if (_buckets.empty()) return npos;
  const std::size_t mask = _buckets.size() - 1;
  for (std::size_t bucket = HashKey(key) & mask;; bucket = (bucket + 1) & mask) {
    const std::uint32_t entry = _buckets[bucket];
    if (entry == 0) return npos;
    if (SameKey(_slotNames[entry - 1], key)) return entry - 1;
  }
}

struct SceneReadCache::Parser {
  dom::parser parser;
};

SceneReadCache::SceneReadCache() : _parser(std::make_unique<Parser>()) {}
SceneReadCache::~SceneReadCache() = default;

bool SceneReadCache::Parse(std::string_view text, std::size_t maxDepth, SceneValue& root) {
  // The parser counts the document itself as a level. Its buffers are kept
  // from one scene to the next unless they are too small, or far larger
  // than this text needs (so one huge file does not hold memory forever).
  dom::parser& parser = _parser->parser;
  const std::size_t capacity = parser.capacity();
  if (capacity < text.size() || capacity > 4 * text.size() + (std::size_t{1} << 20) ||
      parser.max_depth() != maxDepth + 1) {
    if (parser.allocate(text.size(), maxDepth + 1) != simdjson::SUCCESS) return false;
  }
  dom::element element;
  if (parser.parse(text.data(), text.size(), true).get(element) != simdjson::SUCCESS) return false;
  // The root value is the tape's second word (the first marks the root).
  _document = SceneValue::Document{parser.doc.tape.get(), parser.doc.string_buf.get()};
  root = SceneValue(&_document, 1);
  return true;
}

std::size_t SceneReadCache::TypeBucketOf(const std::type_info* type, std::size_t mask) {
  // Descriptors are aligned: their address's low bits say little.
  const auto address = reinterpret_cast<std::uintptr_t>(type);
  return static_cast<std::size_t>((address >> 4) * 0x9E3779B97F4A7C15ull >> 32) & mask;
}

FieldTable* SceneReadCache::Find(const std::type_info& type) {
  if (_byType.empty()) return nullptr;
  const std::size_t mask = _byType.size() - 1;
  for (std::size_t bucket = TypeBucketOf(&type, mask);; bucket = (bucket + 1) & mask) {
    const TypeBucket& entry = _byType[bucket];
    if (entry.type == &type) return entry.table;
    if (entry.type == nullptr) return nullptr;
  }
}

FieldTable& SceneReadCache::Add(const std::type_info& type) {
  // Learnt anew (as a new table) if asked for a type already held.
  for (TypeBucket& entry : _byType) {
    if (entry.type == &type) {
      _tables.push_back(std::make_unique<FieldTable>());
      entry.table = _tables.back().get();
      return *entry.table;
    }
  }
  _tables.push_back(std::make_unique<FieldTable>());
  if (2 * _tables.size() > _byType.size()) {
    std::vector<TypeBucket> old = std::move(_byType);
    _byType.assign(old.empty() ? 64 : 2 * old.size(), TypeBucket{});
    const std::size_t mask = _byType.size() - 1;
    for (const TypeBucket& entry : old) {
      if (entry.type == nullptr) continue;
      std::size_t bucket = TypeBucketOf(entry.type, mask);
      while (_byType[bucket].type != nullptr) bucket = (bucket + 1) & mask;
      _byType[bucket] = entry;
    }
  }
  const std::size_t mask = _byType.size() - 1;
  std::size_t bucket = TypeBucketOf(&type, mask);
  while (_byType[bucket].type != nullptr) bucket = (bucket + 1) & mask;
  _byType[bucket] = TypeBucket{&type, _tables.back().get()};
  return *_tables.back();
}

// ---- the field reader over scene values ----

namespace {

struct SlotFill {
  SceneReadCache& cache;
  const FieldTable& table;
  std::size_t slotBase;
  std::size_t unknownBase;
  std::size_t lastSlot = FieldTable::npos;
};

void FillSlot(SlotFill& fill, std::string_view key, const SceneValue& value) {
  const std::size_t slot = fill.table.SlotOfKey(key, fill.lastSlot);
  if (slot != FieldTable::npos) {
    fill.lastSlot = slot;
    fill.cache.slots[fill.slotBase + slot] = value;  // a key written twice: the last counts
    return;
  }
  auto& unknown = fill.cache.unknownKeys;
  for (std::size_t i = fill.unknownBase; i < unknown.size(); ++i) {
    if (unknown[i] == key) return;
  }
  unknown.push_back(key);
}

struct KeyScan {
  const std::vector<std::string_view>& seen;
  std::initializer_list<std::string_view> allowed;
  std::vector<std::string_view> reported;
  std::vector<std::string_view> unknown;
};

void ScanKey(KeyScan& scan, std::string_view key) {
  for (const auto& s : scan.seen) {
    if (s == key) return;
  }
  for (const auto& a : scan.allowed) {
    if (a == key) return;
  }
  for (const auto& r : scan.reported) {
    if (r == key) return;
  }
  scan.reported.push_back(key);
  scan.unknown.push_back(key);
}

}  // namespace

JsonReader::JsonReader(const SceneValue& object, const PathStep& path, std::vector<FieldError>& errors,
                       ReferenceSink* references, SceneReadCache& cache, const FieldTable& table)
    : _pathStep(&path),
      _errors(errors),
      _mode(Mode::Strict),
      _references(references),
      _source(Source::Scene),
      _scene(object),
      _sceneIsObject(object.GetKind() == SceneValue::Kind::Object),
      _cache(&cache),
      _table(&table),
      _slotBase(cache.slots.size()),
      _unknownBase(cache.unknownKeys.size()),
      _tableSize(table.Size()) {
  if (!_sceneIsObject) return;
  cache.slots.resize(_slotBase + table.SlotCount());
  SlotFill fill{cache, table, _slotBase, _unknownBase};
  object.ForEachMember([&fill](std::string_view key, const SceneValue& value) { FillSlot(fill, key, value); });
}

JsonReader::~JsonReader() {
  if (_source != Source::Scene) return;
  // Readers nest strictly: this one's slots are the last ones.
  _cache->slots.resize(_slotBase);
  _cache->unknownKeys.resize(_unknownBase);
}

bool JsonReader::SceneFieldOffTable(std::string_view name, SceneValue& out) {
  if (!_sceneIsObject) return false;
  // Fields() visits other names than when its table was learnt: search.
  if (!_offTable) {
    _offTable = true;
    for (std::size_t i = 0; i < _visit; ++i) _seen.emplace_back(_table->Name(i));
  }
  _seen.emplace_back(name);
  return _scene.Find(name, out);
}

void JsonReader::FinishSceneObject(std::initializer_list<std::string_view> allowed) {
  if (!_sceneIsObject) return;
  if (!_offTable && _visit == _table->Size()) {
    // Every field of the table was visited: the unknown keys are those it lacks.
    for (std::size_t i = _unknownBase; i < _cache->unknownKeys.size(); ++i) {
      const std::string_view key = _cache->unknownKeys[i];
      bool known = false;
      for (const auto& a : allowed) known = known || a == key;
      if (!known) Error(ChildPath(key), "unknown field");
    }
    return;
  }
  if (!_offTable) {
    _offTable = true;
    for (std::size_t i = 0; i < _visit; ++i) _seen.emplace_back(_table->Name(i));
  }
  KeyScan scan{_seen, allowed, {}, {}};
  _scene.ForEachMember([&scan](std::string_view key, const SceneValue&) { ScanKey(scan, key); });
  for (const auto& key : scan.unknown) Error(ChildPath(key), "unknown field");
}

}  // namespace kestrova::platform
