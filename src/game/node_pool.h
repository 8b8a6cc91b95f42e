// An allocator for node containers whose nodes are recycled: a firing of thousands of shots reuses the
// nodes of the shots that were removed instead of asking the heap each time. Main thread only.
#pragma once

#include <cstddef>
#include <new>

template <size_t Size, size_t Align>
class NodePool {
 public:
  static void* Take() {
    Free* f = s_head;
    if (f) s_head = f->next;
    return f;
  }
  static void Give(void* p) {
    Free* f = static_cast<Free*>(p);
    f->next = s_head;
    s_head = f;
  }

 private:
  struct Free {
    Free* next;
  };
  static_assert(Size >= sizeof(Free), "a node holds at least the free-list link");
  static inline Free* s_head = nullptr;  // the recycled nodes stay reachable here
};

template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}

  T* allocate(size_t n) {
    if (n == 1)
      if (void* p = NodePool<sizeof(T), alignof(T)>::Take()) return static_cast<T*>(p);
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) {
    if (n == 1) NodePool<sizeof(T), alignof(T)>::Give(p);
    else ::operator delete(p);
  }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const { return true; }
};
