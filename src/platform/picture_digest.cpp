#include "platform/picture_digest.h"

#include <string>
#include <type_traits>

#include <glm/gtc/quaternion.hpp>

#include "platform/asset_package.h"
#include "platform/engine.h"
#include "platform/scene3d.h"
#include "platform/ui.h"

namespace kestrova::platform {
namespace {

// FNV-1a over the visited values; it goes through the same Fields() lists as
// the scene reader, so a field added to a drawn type is in the digest too.
class DigestWriter {
 public:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      _hash ^= p[i];
      _hash *= 0x100000001b3ull;
    }
  }
  template <class T>
  void Value(const T& value) {
    Bytes(&value, sizeof value);
  }

  template <class T>
  void operator()(const char*, T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
      Value(value.size());
      Bytes(value.data(), value.size());
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      Value(value);
    } else if constexpr (requires { value.length(); value[0]; }) {
      // glm vectors and quaternions
      for (typename T::length_type i = 0; i < value.length(); ++i) Value(value[i]);
    } else if constexpr (requires { value.Fields(*this); }) {
      value.Fields(*this);
    }
    // Anything else (references to other objects, events) is not drawn.
  }

  std::uint64_t Result() const { return _hash; }

 private:
  std::uint64_t _hash = 0xcbf29ce484222325ull;
};

// The fields of `c` when it is of the drawn type T.
template <class T>
bool DrawnFields(Component& c, DigestWriter& w) {
  auto* t = dynamic_cast<T*>(&c);
  if (!t) return false;
  t->Fields(w);
  return true;
}

void Visit(const GameObject& object, DigestWriter& w) {
  if (!object.ActiveSelf() || object.IsDestroying()) return;
  w.Value(&object);
  const Transform& t = object.GetTransform();
  DigestWriter& v = w;
  glm::vec3 position = t.LocalPosition();
  glm::quat rotation = t.LocalRotation();
  glm::vec3 scale = t.LocalScale();
  v("position", position);
  v("rotation", rotation);
  v("scale", scale);
  for (const auto& component : object.Components()) {
    Component& c = *component;
    w.Value(&c);
    w.Value(c.IsEnabled());
    w.Value(c.IsDestroying());
    if (!c.IsEnabled() || c.IsDestroying()) continue;
    DrawnFields<RectTransform>(c, w) || DrawnFields<Image>(c, w) || DrawnFields<Text>(c, w) ||
        DrawnFields<CanvasGroup>(c, w) || DrawnFields<Canvas>(c, w) || DrawnFields<MeshRenderer>(c, w) ||
        DrawnFields<SpriteRenderer>(c, w) || DrawnFields<TextMesh>(c, w) || DrawnFields<Light>(c, w) ||
        DrawnFields<Camera>(c, w);
  }
  w.Value(object.Children().size());
  for (const auto& child : object.Children()) Visit(*child, w);
}

}  // namespace

std::uint64_t PictureDigest(const Engine& engine) {
  DigestWriter w;
  for (const auto& root : engine.Roots()) Visit(*root, w);
  w.Value(engine.Roots().size());
  w.Value(engine.Packages().Version());
  return w.Result();
}

}  // namespace kestrova::platform
