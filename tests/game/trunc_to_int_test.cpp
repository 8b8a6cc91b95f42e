/*
 * Checks TruncToInt against a table of fixed results, then against TruncToIntChecked over
 * generated doubles that crowd the range ends and spread over many magnitudes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "game/trunc_to_int.h"

TEST(TruncToInt, TruncatesTowardZeroAndGivesIntMinOutsideTheRange) {
  const double inf = std::numeric_limits<double>::infinity();
  // 2147483647.9 is in range because its truncated value still fits, while 2147483648.0 does not.
  const struct {
    double in;
    int out;
  } cases[] = {
      {std::nan(""), INT_MIN},   {inf, INT_MIN},          {-inf, INT_MIN},
      {2147483648.0, INT_MIN},   {-2147483648.0, INT_MIN}, {2147483647.9, 2147483647},
      {-0.5, 0},                 {-2147483648.5, INT_MIN}, {-2147483647.5, -2147483647},
      {80.5, 80},                {-70.25, -70},            {0.0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncToInt(c.in), c.out) << c.in;
}

// The conversion the build uses against the range-checked cast, around both ends of the range and
// across values of every size.
TEST(TruncToInt, AgreesWithTheRangeCheckedCast) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> values = {std::nan(""), -std::nan(""), inf, -inf, 0.0, -0.0,
                                std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::lowest()};
  for (double edge : {2147483648.0, -2147483648.0, -2147483649.0, 2147483647.0, 0.0, 1.0, -1.0})
    for (double d = edge, e = edge, k = 0; k < 4; ++k) {
      // d and e step away from the edge one representable double at a time, four steps each way;
      // the other two values move by halves, from 0 to 1.5.
      values.push_back(d = std::nextafter(d, inf));
      values.push_back(e = std::nextafter(e, -inf));
      values.push_back(edge + 0.5 * k);
      values.push_back(edge - 0.5 * k);
    }
  // Growing by 1.7 up to 1e12 passes the int limit, so both in-range and out-of-range values occur
  // with either sign.
  for (double m = 1e-3; m < 1e12; m *= 1.7) {
    values.push_back(m);
    values.push_back(-m);
  }
  for (double v : values) EXPECT_EQ(TruncToInt(v), TruncToIntChecked(v)) << v;
}
