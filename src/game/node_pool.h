// An allocator for node containers whose nodes are recycled: a firing of thousands of shots reuses the
// nodes of the shots that were removed instead of asking the heap each time, and new nodes come in
// blocks, so that a list filled in order lies in memory in order. Main thread only.
#pragma once

#include <cstddef>
#include <new>

template <size_t Size, size_t Align>
class NodePool {
 public:
  static void* Take() {
    if (!s_free) Grow();
    Free* f = s_free;
    s_free = f->next;
    return f;
  }
  static void Give(void* p) {
    Free* f = static_cast<Free*>(p);
    f->next = s_free;
    s_free = f;
  }

 private:
  struct Free {
    Free* next;
  };
  static constexpr size_t kStride = (Size + Align - 1) / Align * Align;
  static constexpr size_t kPerBlock = 256;
  static_assert(Size >= sizeof(Free), "a node holds at least the free-list link");

  // Blocks are never given back; they stay reachable through the chain of blocks.
  struct Block {
    Block* next;
  };
  static constexpr size_t kHead = (sizeof(Block) + Align - 1) / Align * Align;

  static void Grow() {
    char* raw = static_cast<char*>(::operator new(kHead + kStride * kPerBlock, std::align_val_t(Align)));
    Block* b = reinterpret_cast<Block*>(raw);
    b->next = s_blocks;
    s_blocks = b;
    // Linked so that the first node taken is the lowest in the block.
    for (size_t i = kPerBlock; i-- > 0;) Give(raw + kHead + i * kStride);
  }

  static inline Free* s_free = nullptr;
  static inline Block* s_blocks = nullptr;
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
