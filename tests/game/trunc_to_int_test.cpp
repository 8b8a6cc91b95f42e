#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "game/trunc_to_int.h"

TEST(TruncToInt, TruncatesTowardZeroAndGivesIntMinOutsideTheRange) {
  const double inf = std::numeric_limits<double>::infinity();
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
