// A list of objects that never move, walked through an array of their addresses in list order.
//
// The elements live in a node pool (stable addresses: other lists may point at them) and the walk
// goes over a contiguous array, so it can ask for the elements well ahead of the visit instead of
// waiting for each node's link. Removal leaves a hole in the array; Compact closes the holes (the
// order stays) and is called at a point where no iterator is held. Each element keeps its place in
// the array through the Slot accessor (Slot{}(element) is a uint32_t&), so that an element gives its
// iterator and removal needs no search.
//
// Like a std::list: push_back never invalidates iterators; an element pushed during a walk is visited
// by that walk; end() stays the end when elements are pushed; erase invalidates only the erased
// element. Compact invalidates every iterator.
//
// A Slot that declares kKinds (up to 8) also has the list count its elements by kind: Slot::KindsOf(e)
// gives an element's kind bits and Slot::Counted(e) a byte the list keeps them in. An element is
// counted by the first CountNew after it was pushed (by then it is set up) and uncounted by the bits
// it was counted with, so the counts stay those of the elements' kinds when they were counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/node_pool.h"

template <class S, class = void>
struct SlotKinds {
  static constexpr int kKinds = 0;
};
template <class S>
struct SlotKinds<S, std::void_t<decltype(S::kKinds)>> {
  static constexpr int kKinds = S::kKinds;
};

template <class T, class Slot>
class SlotList {
  using Pool = NodePool<sizeof(T), alignof(T)>;
  static constexpr uint32_t kEnd = UINT32_MAX;
  static constexpr int kKinds = SlotKinds<Slot>::kKinds;
  static_assert(kKinds >= 0 && kKinds <= 8);

  template <class L, class V>
  class Iter {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = V*;
    using reference = V&;

    Iter() = default;
    // An iterator converts to the const one.
    template <class L2, class V2>
    Iter(const Iter<L2, V2>& o) : m_list(o.m_list), m_at(o.m_at) {}

    reference operator*() const { return *m_list->m_order[m_at]; }
    pointer operator->() const { return m_list->m_order[m_at]; }
    Iter& operator++() {
      m_at = m_list->NextFrom(m_at + 1);
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++*this;
      return old;
    }
    Iter& operator--() {
      m_at = m_list->PrevBefore(m_at == kEnd ? static_cast<uint32_t>(m_list->m_order.size()) : m_at);
      return *this;
    }
    Iter operator--(int) {
      Iter old = *this;
      --*this;
      return old;
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.m_at == b.m_at; }
    friend bool operator!=(const Iter& a, const Iter& b) { return a.m_at != b.m_at; }

   private:
    template <class, class>
    friend class Iter;
    friend class SlotList;
    Iter(L* list, uint32_t at) : m_list(list), m_at(at) {}
    L* m_list = nullptr;
    uint32_t m_at = kEnd;  // a filled place, or kEnd
  };

 public:
  using value_type = T;
  using iterator = Iter<SlotList, T>;
  using const_iterator = Iter<const SlotList, const T>;

  SlotList() = default;
  SlotList(const SlotList& o) { *this = o; }
  SlotList& operator=(const SlotList& o) {
    if (this == &o) return *this;
    clear();
    for (const T& v : o) push_back(v);
    return *this;
  }
  ~SlotList() { clear(); }

  size_t size() const { return m_size; }
  // The places in the array: the elements and the holes between them.
  size_t Places() const { return m_order.size(); }
  bool empty() const { return m_size == 0; }

  iterator begin() { return {this, NextFrom(0)}; }
  iterator end() { return {this, kEnd}; }
  const_iterator begin() const { return {this, NextFrom(0)}; }
  const_iterator end() const { return {this, kEnd}; }
  T& front() { return *begin(); }
  T& back() { return *std::prev(end()); }
  const T& front() const { return *begin(); }
  const T& back() const { return *std::prev(end()); }

  // Copies v to the end. Throws std::bad_alloc with the list unchanged.
  void push_back(const T& v) { emplace_back(v); }
  // Makes an element at the end from the arguments (in its node, without a copy) and gives it.
  // Throws std::bad_alloc with the list unchanged.
  template <class... A>
  T& emplace_back(A&&... args) {
    m_order.push_back(nullptr);
    void* node;
    try {
      node = Pool::Take();
    } catch (...) {
      m_order.pop_back();
      throw;
    }
    T* p = ::new (node) T(std::forward<A>(args)...);
    m_order.back() = p;
    Slot{}(*p) = static_cast<uint32_t>(m_order.size() - 1);
    ++m_size;
    return *p;
  }

  void pop_back() { erase(std::prev(end())); }

  // Takes the element out; gives the next one.
  iterator erase(const_iterator it) {
    const uint32_t at = it.m_at;
    T* p = m_order[at];
    if constexpr (kKinds > 0) {
      if (at < m_counted) Uncount(Slot::Counted(*p));
    }
    m_order[at] = nullptr;
    --m_size;
    p->~T();
    Pool::Give(p);
    return {this, NextFrom(at + 1)};
  }

  void clear() {
    for (T*& p : m_order) {
      if (!p) continue;
      p->~T();
      Pool::Give(p);
      p = nullptr;
    }
    m_order.clear();
    m_size = 0;
    m_counted = 0;
    for (uint32_t& n : m_kinds) n = 0;
    ++m_epoch;
  }

  // Counts the elements pushed since the last call by their kinds.
  void CountNew() {
    if constexpr (kKinds > 0) {
      for (const size_t n = m_order.size(); m_counted < n; ++m_counted) {
        T* p = m_order[m_counted];
        if (!p) continue;
        const uint8_t bits = Slot::KindsOf(*p);
        Slot::Counted(*p) = bits;
        for (int k = 0; k < kKinds; ++k) m_kinds[k] += (bits >> k) & 1;
      }
    }
  }
  // The counted elements of kind k (0 <= k < kKinds).
  uint32_t CountOf(int k) const { return m_kinds[k]; }

  // The iterator of an element of this list.
  iterator IteratorTo(T& v) { return {this, Slot{}(v)}; }

  // Closes the holes the removed elements left, keeping the order, once they are a quarter of the
  // array (a hole costs a walk little; closing them rewrites the place of every element after one).
  void Compact() {
    if ((m_order.size() - m_size) * 4 < m_order.size() || m_order.size() == m_size) return;
    uint32_t to = 0, counted = 0;
    for (size_t at = 0, n = m_order.size(); at < n; ++at) {
      T* p = m_order[at];
      if (!p) continue;
      Slot{}(*p) = to;
      m_order[to++] = p;
      if (at < m_counted) counted = to;
    }
    m_order.resize(to);
    m_counted = counted;
    ++m_epoch;
  }

  // Counts the times the elements changed places or the list was emptied (Compact, clear): while it
  // stays, an element keeps its place and new ones come after every place there was.
  uint64_t Epoch() const { return m_epoch; }
  // The element at a place of the array (null for a hole).
  T* AtPlace(size_t place) const { return m_order[place]; }

  // The element at a place of the array (null for a hole): a walk that removes no element but the
  // one it visits can step through the places itself, reading Places() again after each.
  T* At(size_t place) const { return m_order[place]; }

  // The array of places from its first to one past its last (null for a hole), valid while no
  // element is pushed and the list is neither compacted nor emptied: a walk that removes no element
  // but the one it visits can step through them with a pointer, taking both again after each visit.
  T* const* PlacesBegin() const { return m_order.data(); }
  T* const* PlacesEnd() const { return m_order.data() + m_order.size(); }

  // An element's place in the array (what the Slot accessor keeps for it), from its iterator
  // without reading the element.
  static uint32_t PlaceOf(const_iterator it) { return it.m_at; }

  // The element `ahead` places after it in the array (a hole or the end give null): a walk asks for
  // it early.
  T* Ahead(const_iterator it, uint32_t ahead) const {
    const size_t at = size_t(it.m_at) + ahead;
    return at < m_order.size() ? m_order[at] : nullptr;
  }

 private:
  uint32_t NextFrom(uint32_t at) const {
    for (const size_t n = m_order.size(); at < n; ++at)
      if (m_order[at]) return at;
    return kEnd;
  }
  uint32_t PrevBefore(uint32_t at) const {
    while (at > 0)
      if (m_order[--at]) return at;
    return kEnd;
  }

  void Uncount(uint8_t bits) {
    for (int k = 0; k < kKinds; ++k) m_kinds[k] -= (bits >> k) & 1;
  }

  std::vector<T*> m_order;  // list order; null where an element was removed
  size_t m_size = 0;
  uint64_t m_epoch = 0;
  uint32_t m_counted = 0;  // the places counted by kind (the ones before it)
  uint32_t m_kinds[kKinds > 0 ? kKinds : 1] = {};
};
