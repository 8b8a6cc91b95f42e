// The one conversion of a double to an int in play.
#pragma once

#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Truncation toward zero; NaN and values outside the int range give INT_MIN, which the range-guarded
// accesses absorb (a plain cast of those is undefined).
inline int TruncToIntChecked(double d) {
  if (d > -2147483649.0 && d < 2147483648.0) return static_cast<int>(d);
  return INT_MIN;
}

// The same. SSE2's truncating conversion gives INT_MIN for NaN and for every value outside the int
// range by itself, so the range test is left to it there (each move of each actor converts dozens
// of edges).
inline int TruncToInt(double d) {
#if defined(__SSE2__)
  return _mm_cvttsd_si32(_mm_set_sd(d));
#else
  return TruncToIntChecked(d);
#endif
}
