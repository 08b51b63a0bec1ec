// A fingerprint of everything the back ends draw: the objects shown (their
// poses, in hierarchy order), which components are on and the declared
// fields of every drawn type (cameras, lights, meshes, sprites, texts,
// interface elements and groups), and the loaded content packages. Two
// states with the same fingerprint draw the same picture, so a window can
// skip drawing while it stays the same: a still room costs no drawing.
//
// Its cost follows what is drawn, not the scene: the walk over the shown
// objects is made once for each state of the hierarchy (what the engine's
// HierarchyVersion tells apart) and kept as a flat list of what can change
// the picture without the hierarchy changing: the poses of the objects that
// hold something drawn, and the fields of the drawn components that are on.
// Each frame reads only those, in list order.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kestrova::platform {

class Component;
class Engine;
class DigestWriter;
class GameObject;
class Transform;

class PictureDigest {
 public:
  std::uint64_t Compute(const Engine& engine);

 private:
  using FieldsOf = void (*)(Component&, DigestWriter&);  // null: not a drawn type
  FieldsOf DrawnFields(const Component& c);

  // One thing read on each frame: an object's pose, or a drawn component's fields.
  struct Read {
    const Transform* transform = nullptr;
    Component* component = nullptr;
    FieldsOf fields = nullptr;
  };
  // Walks the shown hierarchy: mixes what only a hierarchy change can change
  // into `shape` and lists the rest in _reads. True when the subtree holds a
  // drawn component that is on.
  bool Plan(const GameObject& object, DigestWriter& shape);

  // What each component type contributes, found once per type (by its
  // type_info, one per type in the program).
  std::unordered_map<const void*, FieldsOf> _byType;
  const Engine* _plannedEngine = nullptr;
  std::uint64_t _plannedVersion = 0;
  std::uint64_t _shape = 0;  // the hierarchy's part of the fingerprint
  std::vector<Read> _reads;
};

}  // namespace kestrova::platform
