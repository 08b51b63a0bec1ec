/*
 * Reduces what a scene would draw to one 64-bit number, so equal pictures can be recognised
 * without drawing them. Plan walks the hierarchy, hashes its structure and records which
 * transforms and components have to be read. Compute reuses that plan while the engine and its
 * hierarchy version stay the same, and on each call hashes the recorded objects' current values.
 * DigestWriter does the mixing for both passes.
 */
#include "platform/picture_digest.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/asset_package.h"
#include "platform/engine.h"
#include "platform/scene3d.h"
#include "platform/ui.h"

namespace kestrova::platform {

// Mixes the visited values into 64 bits; it goes through the same Fields()
// lists as the scene reader, so a field added to a drawn type is in the
// digest too.
class DigestWriter {
 public:
  // Each step depends on the hash so far, so the order of values counts as well as the values
  // themselves.
  void Mix(std::uint64_t v) {
    _hash ^= v + 0x9e3779b97f4a7c15ull + (_hash << 6) + (_hash >> 2);
    _hash *= 0xff51afd7ed558ccdull;
  }
  // Mixes the bit pattern, because a conversion to an integer would make 1.25 and 1.5 both 1.
  void Mix(float v) {
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof v);
    __builtin_memcpy(&bits, &v, sizeof v);
    Mix(static_cast<std::uint64_t>(bits));
  }
  // Objects are told apart by address, so a digest means something only within the running
  // process.
  void Mix(const void* p) { Mix(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }

  template <class T>
  void operator()(const char*, T& value) {
    // Strings must be tested before the vector branch, since std::string also has length() and an
    // index operator and would be mixed there character by character.
    if constexpr (std::is_same_v<T, std::string>) {
      Mix(static_cast<std::uint64_t>(std::hash<std::string_view>{}(value)));
    } else if constexpr (std::is_floating_point_v<T>) {
      Mix(static_cast<float>(value));
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      Mix(static_cast<std::uint64_t>(value));
    } else if constexpr (requires { value.length(); value[0]; }) {
      // glm vectors and quaternions
      for (typename T::length_type i = 0; i < value.length(); ++i) Mix(static_cast<float>(value[i]));
    } else if constexpr (requires { value.Fields(*this); }) {
      value.Fields(*this);
    }
    // Anything else (references to other objects, events) is not drawn.
  }

  std::uint64_t Result() const { return _hash; }

 private:
  std::uint64_t _hash = 0xcbf29ce484222325ull;
};

namespace {

// Gives the drawn types one function signature that can be stored as a pointer. The cast is
// unchecked: DrawnFields has to have matched the type with Is<T> first.
template <class T>
void FieldsAs(Component& c, DigestWriter& w) {
  static_cast<T&>(c).Fields(w);
}

// A raw image draws its fields and the pixels its texture holds now.
void RawImageFields(Component& c, DigestWriter& w) {
  auto& raw = static_cast<RawImage&>(c);
  raw.Fields(w);
  // The address shows that another texture was put in, the version that the same one got new
  // pixels. No texture mixes two zeros.
  w.Mix(static_cast<const void*>(raw.texture.get()));
  w.Mix(raw.texture ? raw.texture->Version() : std::uint64_t{0});
}

template <class T>
bool Is(const Component& c) {
  return dynamic_cast<const T*>(&c) != nullptr;
}

}  // namespace

PictureDigest::FieldsOf PictureDigest::DrawnFields(const Component& c) {
  // The component's dynamic type is the key, so the chain of casts below runs once per type. A
  // null result is stored too, which spares undrawn types the search.
  const void* type = &typeid(c);
  if (auto it = _byType.find(type); it != _byType.end()) return it->second;
  FieldsOf fields = nullptr;
  // A derived class matches its base here and is read through the base's Fields, so fields it adds
  // itself are not mixed in.
  if (Is<RectTransform>(c)) fields = &FieldsAs<RectTransform>;
  else if (Is<Image>(c)) fields = &FieldsAs<Image>;
  else if (Is<Text>(c)) fields = &FieldsAs<Text>;
  else if (Is<RawImage>(c)) fields = &RawImageFields;
  else if (Is<CanvasGroup>(c)) fields = &FieldsAs<CanvasGroup>;
  else if (Is<Canvas>(c)) fields = &FieldsAs<Canvas>;
  else if (Is<MeshRenderer>(c)) fields = &FieldsAs<MeshRenderer>;
  else if (Is<SpriteRenderer>(c)) fields = &FieldsAs<SpriteRenderer>;
  else if (Is<TextMesh>(c)) fields = &FieldsAs<TextMesh>;
  else if (Is<Light>(c)) fields = &FieldsAs<Light>;
  else if (Is<Camera>(c)) fields = &FieldsAs<Camera>;
  _byType.emplace(type, fields);
  return fields;
}

// Appends the reads of `object` and its subtree, parents before children, and returns whether
// anything there is drawn. The structure goes into `shape` even where the reads are dropped again.
bool PictureDigest::Plan(const GameObject& object, DigestWriter& shape) {
  if (!object.ActiveSelf() || object.IsDestroying()) return false;
  shape.Mix(&object);
  // Marks where this subtree's reads begin, so dropping them leaves those of parents and earlier
  // siblings in place.
  const std::size_t first = _reads.size();
  _reads.push_back(Read{&object.GetTransform()});
  bool drawn = false;
  for (const auto& component : object.Components()) {
    Component& c = *component;
    shape.Mix(&c);
    shape.Mix(static_cast<std::uint64_t>(c.IsEnabled()) | static_cast<std::uint64_t>(c.IsDestroying()) << 1);
    if (!c.IsEnabled() || c.IsDestroying()) continue;
    if (FieldsOf fields = DrawnFields(c)) {
      _reads.push_back(Read{nullptr, &c, fields});
      drawn = true;
    }
  }
  shape.Mix(static_cast<std::uint64_t>(object.Children().size()));
  // Plan stands left of the || so that it runs for every child; the other way round, the first
  // drawn child would keep its later siblings out of the plan.
  for (const auto& child : object.Children()) drawn = Plan(*child, shape) || drawn;
  // Nothing drawn here or below: this pose cannot show.
  if (!drawn) _reads.resize(first);
  return drawn;
}

std::uint64_t PictureDigest::Compute(const Engine& engine) {
  // The plan holds plain pointers, so it may be reused only while an equal version means the same
  // objects and components still exist.
  if (_plannedEngine != &engine || _plannedVersion != engine.HierarchyVersion()) {
    _reads.clear();
    DigestWriter shape;
    for (const auto& root : engine.Roots()) Plan(*root, shape);
    shape.Mix(static_cast<std::uint64_t>(engine.Roots().size()));
    _shape = shape.Result();
    _plannedEngine = &engine;
    _plannedVersion = engine.HierarchyVersion();
  }
  DigestWriter w;
  // Lets a change of structure show even when the values read stay the same.
  w.Mix(_shape);
  // The reads go to objects all over the heap, which a still window's
  // frames find out of the caches: ask for the next ones early.
  constexpr std::size_t kAhead = 16;
  const std::size_t count = _reads.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      const Read& next = _reads[i + kAhead];
      const void* at = next.transform ? static_cast<const void*>(next.transform) : next.component;
      __builtin_prefetch(at);
      // Asks for the following 64 bytes as well. A prefetch does not fault, so an address past the
      // object's end does no harm.
      __builtin_prefetch(static_cast<const char*>(at) + 64);
    }
    const Read& read = _reads[i];
    if (read.transform) {
      // Copied into locals because the writer takes its value by non-const reference.
      glm::vec3 position = read.transform->LocalPosition();
      glm::vec3 euler = read.transform->LocalEulerAngles();
      glm::vec3 scale = read.transform->LocalScale();
      w("position", position);
      w("rotation", euler);
      w("scale", scale);
    } else {
      read.fields(*read.component, w);
    }
  }
  // Loading or dropping a package can change the picture while every field stays the same, so the
  // packages' version counts too.
  w.Mix(engine.Packages().Version());
  return w.Result();
}

}  // namespace kestrova::platform
