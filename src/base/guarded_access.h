// The range-guarded element access of every container the stage and play index with file data.
#pragma once

#include <cstddef>
#include <type_traits>

// Writes the out-of-range line to the debug log (one flag test while the log is off).
void LogOutOfRange();

// Element i of a container; an index outside it writes the out-of-range line and uses element 0, or a
// zeroed scratch element when the container is empty (it has no element 0 to stand in).
template <class C>
decltype(auto) GuardedAt(C& c, ptrdiff_t i) {
  using Ref = decltype(c[0]);
  if (i < 0 || static_cast<size_t>(i) >= c.size()) [[unlikely]] {
    LogOutOfRange();
    if (c.empty()) {
      thread_local std::remove_cvref_t<Ref> scratch;
      scratch = {};
      return static_cast<Ref>(scratch);
    }
    return static_cast<Ref>(c[0]);
  }
  return static_cast<Ref>(c[static_cast<size_t>(i)]);
}
