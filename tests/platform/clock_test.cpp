/*
 * Checks that the headless clock carries fractions of a millisecond from one present to the next
 * and wraps at 32 bits.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/host/headless/headless.h"

TEST(VirtualClock, PresentsAdvanceByWholeFramesExactly) {
  plat::headless::SetTimeMs(5000);
  plat::headless::OnPresent();
  EXPECT_EQ(plat::TimeMs(), 5016u);
  for (int i = 1; i < 60; ++i) plat::headless::OnPresent();
  EXPECT_EQ(plat::TimeMs(), 6000u);  // 60 presents are one second, not 60 x 16 ms

  plat::headless::SetPresentRate(30);
  plat::headless::OnPresent();
  // A thirtieth of a second is 33.3 ms, read as 33.
  EXPECT_EQ(plat::TimeMs(), 6033u);
}

TEST(VirtualClock, SleepAdvancesAndTheClockWraps) {
  plat::headless::SetTimeMs(0xFFFFFFF0u);
  plat::SleepMs(0x20);
  // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10.
  EXPECT_EQ(plat::TimeMs(), 0x10u);
  plat::headless::AdvanceMs(7);
  EXPECT_EQ(plat::TimeMs(), 0x17u);
}
