// The one conversion of a double to an int in play.
#pragma once

#include <climits>

// Truncation toward zero; NaN and values outside the int range give INT_MIN, which the range-guarded
// accesses absorb (a plain cast of those is undefined).
inline int TruncToInt(double d) {
  if (d > -2147483649.0 && d < 2147483648.0) return static_cast<int>(d);
  return INT_MIN;
}
