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

namespace kestrova::platform {

class Engine;

std::uint64_t PictureDigest(const Engine& engine);

}  // namespace kestrova::platform
