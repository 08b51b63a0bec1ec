// Memory for the objects and components a scene file makes, taken from a few
// large blocks instead of one heap allocation each: a scene holds thousands
// of them, and making and freeing them one by one was much of a load's cost.
//
// Ownership does not change: each object and component is still owned one
// by one (a std::unique_ptr deletes it as usual, at any time). GameObject
// and Component carry their own operator new and delete, which put a small
// header before each piece saying where it came from (the heap or an
// arena), so deleting one works the same either way. An arena's blocks are
// freed when the last of its pieces is deleted and no handle holds it: the
// memory of a scene goes with the last object of it, also when some of its
// objects outlive the scene (persistent ones, or one taken out and kept).
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace kestrova::platform {

class SceneArena {
 public:
  // A claim on an arena: while any handle or any piece lives, so does the arena.
  class Handle {
   public:
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : _arena(other._arena) { other._arena = nullptr; }
    Handle& operator=(Handle&& other) noexcept;
    ~Handle() { Reset(); }

    SceneArena* Get() const { return _arena; }
    SceneArena& operator*() const { return *_arena; }
    explicit operator bool() const { return _arena != nullptr; }
    // Lets go of the arena (freed now if no piece of it lives).
    void Reset();

   private:
    friend class SceneArena;
    explicit Handle(SceneArena* arena) : _arena(arena) {}
    SceneArena* _arena = nullptr;
  };

  static Handle Make();

  // Pieces of this arena not yet deleted.
  std::size_t LivePieces() const { return _claims - _handles; }
  // Bytes of blocks the arena holds.
  std::size_t BlockBytes() const;

  // The operator new and delete of GameObject and Component: `size` bytes
  // aligned like the heap's, from `arena` (null: the heap), and their release.
  static void* Allocate(std::size_t size, SceneArena* arena);
  static void Release(void* piece) noexcept;

 private:
  SceneArena() = default;
  void* Take(std::size_t bytes);
  void Drop(std::size_t claims) noexcept;

  // Each block is one heap allocation; a piece bigger than a quarter of a
  // block gets a block of its own.
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size = 0;
  };
  std::vector<Block> _blocks;
  std::byte* _cursor = nullptr;
  std::size_t _left = 0;
  std::size_t _claims = 0;   // live pieces and handles
  std::size_t _handles = 0;  // of them, handles
};

}  // namespace kestrova::platform
