// A small list owned by one object: copying the object gives the copy an empty list, and an empty list
// allocates nothing.
#pragma once

#include <new>
#include <vector>

#include "base/diagnostics.h"

template <class T>
class OwnList {
 public:
  OwnList() = default;
  OwnList(const OwnList&) {}
  OwnList& operator=(const OwnList&) {
    m_items.clear();
    return *this;
  }

  // False when memory ran out (the out-of-memory message was shown; nothing was added).
  bool Add(const T& v) {
    try {
      m_items.push_back(v);
      return true;
    } catch (const std::bad_alloc&) {
      ShowOutOfMemory();
      return false;
    }
  }
  void Clear() { m_items.clear(); }
  std::vector<T>& Items() { return m_items; }
  const std::vector<T>& Items() const { return m_items; }

 private:
  std::vector<T> m_items;
};
