/*
 * Cuts pieces for objects and components from 64 KiB blocks, or takes them from the heap, and
 * counts what keeps an arena alive. Allocate puts a PieceHeader in front of each piece, and
 * Release reads it to choose between a heap delete and giving up one claim. Handles and live
 * pieces share one count, and the Drop that brings it to zero deletes the arena with its blocks.
 */
#include "platform/scene_arena.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KESTROVA_ARENA_POISON(addr, size) ASAN_POISON_MEMORY_REGION(addr, size)
#define KESTROVA_ARENA_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION(addr, size)
// Room left unused after each piece, so that writing past one is caught.
constexpr std::size_t kRedZone = 32;
#else
#define KESTROVA_ARENA_POISON(addr, size) ((void)(addr), (void)(size))
#define KESTROVA_ARENA_UNPOISON(addr, size) ((void)(addr), (void)(size))
constexpr std::size_t kRedZone = 0;
#endif

namespace kestrova::platform {
namespace {

// Before each piece: where it came from, and its size.
struct alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) PieceHeader {
  SceneArena* arena;
  std::size_t size;
};
constexpr std::size_t kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
// Callers get the base plus the header's size, so that size must be a multiple of the alignment.
static_assert(sizeof(PieceHeader) % kAlign == 0);

// With kAlign 16, 20 gives 35 / 16 * 16 = 32, while 32 stays 32.
constexpr std::size_t RoundUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

}  // namespace

SceneArena::Handle& SceneArena::Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    Reset();
    _arena = other._arena;
    other._arena = nullptr;
  }
  return *this;
}

void SceneArena::Handle::Reset() {
  if (_arena == nullptr) return;
  SceneArena* arena = _arena;
  // Cleared before Drop, which may delete the arena.
  _arena = nullptr;
  --arena->_handles;
  arena->Drop(1);
}

SceneArena::Handle SceneArena::Make() {
  std::unique_ptr<SceneArena> arena(new SceneArena());
  arena->_claims = 1;
  arena->_handles = 1;
  // Owned from here on by its claims: the last one frees it (Drop).
  return Handle(arena.release());
}

std::size_t SceneArena::BlockBytes() const {
  std::size_t total = 0;
  for (const Block& block : _blocks) total += block.size;
  return total;
}

void* SceneArena::Take(std::size_t bytes) {
  if (bytes > kBlockBytes / 4) {
    Block block{std::make_unique_for_overwrite<std::byte[]>(bytes), bytes};
    std::byte* piece = block.bytes.get();
    // Kept before the current block, which goes on being filled.
    _blocks.insert(_blocks.empty() ? _blocks.end() : _blocks.end() - 1, std::move(block));
    return piece;
  }
  // The old block's tail is given up; it is under 16384 bytes, as no larger request gets here.
  if (bytes > _left) {
    _blocks.push_back(Block{std::make_unique_for_overwrite<std::byte[]>(kBlockBytes), kBlockBytes});
    _cursor = _blocks.back().bytes.get();
    _left = kBlockBytes;
    KESTROVA_ARENA_POISON(_cursor, _left);
  }
  std::byte* piece = _cursor;
  _cursor += bytes;
  _left -= bytes;
  return piece;
}

void* SceneArena::Allocate(std::size_t size, SceneArena* arena) {
  const std::size_t bytes = sizeof(PieceHeader) + RoundUp(size);
  std::byte* base;
  if (arena == nullptr) {
    base = static_cast<std::byte*>(::operator new(bytes));
  } else {
    base = static_cast<std::byte*>(arena->Take(bytes + kRedZone));
    KESTROVA_ARENA_UNPOISON(base, bytes);
    // Counted after Take, so a failed block allocation leaves the claims as they were.
    ++arena->_claims;
  }
  ::new (base) PieceHeader{arena, bytes};
  return base + sizeof(PieceHeader);
}

void SceneArena::Release(void* piece) noexcept {
  if (piece == nullptr) return;
  std::byte* base = static_cast<std::byte*>(piece) - sizeof(PieceHeader);
  // Copied out, since the header's own memory is freed or poisoned below.
  const PieceHeader header = *reinterpret_cast<PieceHeader*>(base);
  if (header.arena == nullptr) {
    ::operator delete(base, header.size);
    return;
  }
  // The space is not handed out again; it stays taken until the whole arena goes.
  KESTROVA_ARENA_POISON(base, header.size);
  header.arena->Drop(1);
}

void SceneArena::Drop(std::size_t claims) noexcept {
  _claims -= claims;
  if (_claims != 0) return;
  // Poison marks must be lifted before the blocks go back to the heap.
  for (Block& block : _blocks) KESTROVA_ARENA_UNPOISON(block.bytes.get(), block.size);
  std::unique_ptr<SceneArena> last(this);  // its last claim is gone
}

}  // namespace kestrova::platform
