// An allocator for node containers whose nodes are recycled: a firing of thousands of shots reuses the
// memory of the shots that were removed instead of asking the heap each time. Main thread only.
//
// Nodes come in aligned blocks and are handed out in address order from one block at a time. A block
// whose nodes are all gone starts over from its first slot; one with a quarter of its slots free is
// offered again before the heap is asked. A list appended to in firing order then lies in memory in
// ascending runs, even after many removals, so a walk over it streams instead of jumping, and the
// memory stays within a third above what is live. Nodes of a cache line or more start on a line.
// A pool that has grown past kSingleBlocks blocks takes further blocks from chunks of 2 MB backed
// by large pages where the system allows: a walk over thousands of nodes spread over small pages
// otherwise waits for address translation at nearly every node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/memory.h"

template <size_t Size, size_t Align>
class NodePool {
  static constexpr size_t RoundUp(size_t n, size_t a) { return (n + a - 1) / a * a; }
  static constexpr size_t kLine = 64;
  static constexpr size_t kNodeAlign = Size >= kLine && Align < kLine ? kLine : Align;
  static constexpr size_t kStride = RoundUp(Size, kNodeAlign);
  static constexpr size_t kBlockBytes = size_t(16) * 1024;
  static constexpr size_t kWords = (kBlockBytes / kStride + 63) / 64;

  struct Block {
    Block* nextAll;  // every block, never given back
    Block* next;     // in the list of empty blocks or of blocks with room
    Block* prev;     // in the list of blocks with room
    uint32_t live;   // nodes taken and not given back
    uint32_t cursor; // the next slot looked at while it is the current block
    uint8_t where;   // kNowhere, kEmpty or kRoomy
    uint64_t used[kWords];
  };
  static constexpr size_t kHead = RoundUp(sizeof(Block), kNodeAlign);
  static constexpr size_t kPerBlock = (kBlockBytes - kHead) / kStride;
  static_assert(kPerBlock >= 8 && kPerBlock <= kWords * 64, "a block holds several nodes");
  static_assert(kBlockBytes % kNodeAlign == 0);
  // A block that is not the current one is offered again once this many of its slots are free.
  static constexpr uint32_t kRoom = kPerBlock / 4 > 0 ? uint32_t(kPerBlock / 4) : 1;
  enum : uint8_t { kNowhere, kEmpty, kRoomy };

 public:
  static void* Take() {
    for (;;) {
      if (Block* b = s_current) {
        // The lowest free slot from the cursor on.
        for (uint32_t w = b->cursor / 64; b->cursor < kPerBlock; w = b->cursor / 64) {
          const uint64_t freeBits = ~b->used[w] & (~uint64_t(0) << (b->cursor % 64));
          if (!freeBits) {
            b->cursor = (w + 1) * 64;
            continue;
          }
          const uint32_t i = w * 64 + uint32_t(__builtin_ctzll(freeBits));
          if (i >= kPerBlock) break;
          b->used[w] |= uint64_t(1) << (i % 64);
          b->cursor = i + 1;
          ++b->live;
          return reinterpret_cast<char*>(b) + kHead + size_t(i) * kStride;
        }
        b->cursor = uint32_t(kPerBlock);
        Retire(b);
      }
      // Next: an empty block, else one with room, else a new one.
      Block* b = s_empty ? s_empty : s_roomy ? s_roomy : Grow();
      Unlink(b);
      b->cursor = 0;
      s_current = b;
    }
  }

  static void Give(void* p) {
    Block* b = reinterpret_cast<Block*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kBlockBytes - 1));
    const size_t i = size_t(static_cast<char*>(p) - reinterpret_cast<char*>(b) - kHead) / kStride;
    b->used[i / 64] &= ~(uint64_t(1) << (i % 64));
    --b->live;
    if (b == s_current) {
      if (b->live == 0) b->cursor = 0;  // starts over from its first slot
      return;
    }
    if (b->live == 0) {
      Unlink(b);
      Push(s_empty, b, kEmpty);
    } else if (b->where == kNowhere && kPerBlock - b->live >= kRoom) {
      Push(s_roomy, b, kRoomy);
    }
  }

 private:
  // The current block is left for another one.
  static void Retire(Block* b) {
    s_current = nullptr;
    if (b->live == 0) Push(s_empty, b, kEmpty);
    else if (kPerBlock - b->live >= kRoom) Push(s_roomy, b, kRoomy);
  }

  static Block* Grow() {
    void* raw;
    if (s_chunkLeft > 0) {
      raw = s_chunk;
      s_chunk += kBlockBytes;
      --s_chunkLeft;
    } else if (s_blocks >= kSingleBlocks) {
      char* chunk = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t(kChunkBytes)));
      plat::AdviseLargePages(chunk, kChunkBytes);
      raw = chunk;
      s_chunk = chunk + kBlockBytes;
      s_chunkLeft = kChunkBytes / kBlockBytes - 1;
    } else {
      raw = ::operator new(kBlockBytes, std::align_val_t(kBlockBytes));
    }
    ++s_blocks;
    Block* b = ::new (raw) Block{s_all, nullptr, nullptr, 0, 0, kNowhere, {}};
    s_all = b;
    return b;
  }

  static void Push(Block*& head, Block* b, uint8_t where) {
    b->where = where;
    b->prev = nullptr;
    b->next = head;
    if (head) head->prev = b;
    head = b;
  }
  static void Unlink(Block* b) {
    if (b->where == kNowhere) return;
    Block*& head = b->where == kEmpty ? s_empty : s_roomy;
    if (b->prev) b->prev->next = b->next;
    else head = b->next;
    if (b->next) b->next->prev = b->prev;
    b->where = kNowhere;
  }

  static constexpr size_t kChunkBytes = size_t(2) * 1024 * 1024;
  static constexpr size_t kSingleBlocks = 16;  // a quarter of a megabyte in blocks of their own
  static_assert(kChunkBytes % kBlockBytes == 0);

  static inline Block* s_all = nullptr;
  static inline char* s_chunk = nullptr;  // the next block of the chunk blocks are carved from
  static inline size_t s_chunkLeft = 0;
  static inline size_t s_blocks = 0;
  static inline Block* s_current = nullptr;  // the block slots are handed out from
  static inline Block* s_empty = nullptr;
  static inline Block* s_roomy = nullptr;
};

template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}

  T* allocate(size_t n) {
    if (n == 1) return static_cast<T*>(NodePool<sizeof(T), alignof(T)>::Take());
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
  }
  void deallocate(T* p, size_t n) {
    if (n == 1) NodePool<sizeof(T), alignof(T)>::Give(p);
    else ::operator delete(p, std::align_val_t(alignof(T)));
  }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const { return true; }
};
