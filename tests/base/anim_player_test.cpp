/*
 * Drives AnimPlayer over small tables and checks the value that each Step returns. A row pairs a
 * value with its length in ticks. Of the negative codes, -2 goes back to the first row, -1 holds
 * the last value and -3 jumps to the table entry in its second column.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/anim_player.h"

namespace {

const AnimRow kLoop[] = {{5, 3, 0}, {6, 3, 0}, {-2, 0, 0}};
const AnimRow kHold[] = {{1, 2, 0}, {2, 2, 0}, {-1, 0, 0}};
const AnimRow kJump[] = {{7, 1, 0}, {-3, 4, 0}};
const AnimRow kTarget[] = {{9, 2, 0}, {8, 2, 0}, {-2, 0, 0}};
const AnimRow* const kTable[] = {kLoop, kHold, nullptr, kJump, kTarget};

std::vector<int> Steps(AnimPlayer& a, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(a.Step());
  return out;
}

TEST(AnimPlayer, LoopHoldAndJump) {
  AnimPlayer a;
  a.m_lpTable = kTable;
  a.Start(0);
  // Start already counts as tick one of row 0, so 5 comes twice here and three times after the
  // loop.
  EXPECT_EQ(Steps(a, 9), (std::vector<int>{5, 5, 6, 6, 6, 5, 5, 5, 6}));
  a.Start(1);
  EXPECT_EQ(Steps(a, 8), (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2}));
  a.Start(3);
  EXPECT_EQ(a.GetValue(), 7);
  EXPECT_EQ(a.Step(), 9);
  EXPECT_EQ(a.GetId(), 4);
  EXPECT_EQ(a.m_nRow, 0);
  EXPECT_EQ(Steps(a, 4), (std::vector<int>{9, 8, 8, 9}));
}

TEST(AnimPlayer, PeekNextShowsTheRawNextValueWithoutChangingState) {
  AnimPlayer a;
  a.m_lpTable = kTable;
  a.Start(0);
  EXPECT_EQ(a.PeekNext(), 5);
  a.Step();
  EXPECT_EQ(a.PeekNext(), 5);
  a.Step();
  EXPECT_EQ(a.PeekNext(), 6);  // the next step leaves row 0
  EXPECT_EQ(a.Step(), 6);
  a.Step();
  a.Step();
  EXPECT_EQ(a.PeekNext(), -2);  // the control code, not applied
  EXPECT_EQ(a.m_nRow, 1);
  EXPECT_EQ(a.m_nTick, 2);
}

}  // namespace
