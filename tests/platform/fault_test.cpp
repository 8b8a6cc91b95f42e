#include <gtest/gtest.h>

#include "platform/fault.h"

TEST(FaultRegistry, InertUntilArmedThenFiresAfterSkipForCount) {
  EXPECT_FALSE(plat::fault::Hit("file.open"));
  plat::fault::Arm("file.open", 2, 1);
  EXPECT_FALSE(plat::fault::Hit("file.open"));  // skipped
  EXPECT_TRUE(plat::fault::Hit("file.open"));
  EXPECT_TRUE(plat::fault::Hit("file.open"));
  EXPECT_FALSE(plat::fault::Hit("file.open"));  // count used up
  EXPECT_EQ(plat::fault::FiredCount("file.open"), 2);
  EXPECT_FALSE(plat::fault::Hit("other"));
}

TEST(FaultRegistry, ForeverAndValuesUntilReset) {
  plat::fault::Arm("device.lost", -1);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(plat::fault::Hit("device.lost"));
  std::int64_t v = 0;
  EXPECT_FALSE(plat::fault::Value("mem.free", &v));
  plat::fault::ArmValue("mem.free", 1234);
  EXPECT_TRUE(plat::fault::Value("mem.free", &v));
  EXPECT_EQ(v, 1234);
  plat::fault::Reset();
  EXPECT_FALSE(plat::fault::Hit("device.lost"));
  EXPECT_FALSE(plat::fault::Value("mem.free", &v));
}
