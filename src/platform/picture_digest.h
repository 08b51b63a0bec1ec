// A fingerprint of everything the back ends draw: the objects shown (their
// poses, in hierarchy order), which components are on and the declared
// fields of every drawn type (cameras, lights, meshes, sprites, texts,
// interface elements and groups), and the loaded content packages. Two
// states with the same fingerprint draw the same picture, so a window can
// skip drawing while it stays the same: a still room costs no drawing.
//
// Its cost follows what is shown, not the scene: hidden subtrees are skipped.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace kestrova::platform {

class Component;
class Engine;
class DigestWriter;

class PictureDigest {
 public:
  std::uint64_t Compute(const Engine& engine);

 private:
  using FieldsOf = void (*)(Component&, DigestWriter&);  // null: not a drawn type
  FieldsOf DrawnFields(const Component& c);

  // What each component type contributes, found once per type (by its
  // type_info, one per type in the program).
  std::unordered_map<const void*, FieldsOf> _byType;
};

}  // namespace kestrova::platform
