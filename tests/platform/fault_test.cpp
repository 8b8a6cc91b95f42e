/*
 * Exercises named fault points through free functions over shared state, so the order of calls
 * within a test is part of what it checks. An armed point fires by a count and a skip, or carries
 * a value until it is disarmed, and names are matched exactly.
 */
#include <gtest/gtest.h>

#include "platform/fault.h"

TEST(FaultRegistry, InertUntilArmedThenFiresAfterSkipForCount) {
  EXPECT_FALSE(plat::fault::Hit("file.open"));
  // With count 2 and skip 1, the four hits give false, true, true, false. FiredCount then reports
  // the two that fired, not the four calls.
  plat::fault::Arm("file.open", 2, 1);
  EXPECT_FALSE(plat::fault::Hit("file.open"));  // skipped
  EXPECT_TRUE(plat::fault::Hit("file.open"));
  EXPECT_TRUE(plat::fault::Hit("file.open"));
  EXPECT_FALSE(plat::fault::Hit("file.open"));  // count used up
  EXPECT_EQ(plat::fault::FiredCount("file.open"), 2);
  EXPECT_FALSE(plat::fault::Hit("file.write"));
}

TEST(FaultRegistry, ForeverAndValuesUntilReset) {
  // A count of -1 sets no limit, so the point still fires after five hits and stops only at Reset.
  plat::fault::Arm("d3d.present.lost", -1);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(plat::fault::Hit("d3d.present.lost"));
  std::int64_t v = 0;
  EXPECT_FALSE(plat::fault::Value("mem.avail", &v));
  plat::fault::ArmValue("mem.avail", 1234);
  EXPECT_TRUE(plat::fault::Value("mem.avail", &v));
  EXPECT_EQ(v, 1234);
  plat::fault::Disarm("mem.avail");
  EXPECT_FALSE(plat::fault::Value("mem.avail", &v));
  EXPECT_TRUE(plat::fault::Hit("d3d.present.lost"));  // disarming one leaves the others armed
  plat::fault::Reset();
  EXPECT_FALSE(plat::fault::Hit("d3d.present.lost"));
}

TEST(FaultRegistry, NamesAreCheckedAgainstTheList) {
  // A literal not in the list does not compile; a name found at run time is looked up.
  EXPECT_EQ(plat::fault::Name::Find("file.open").Text(), "file.open");
  EXPECT_EQ(plat::fault::Name::Find("file.open").Index(), plat::fault::Name("file.open").Index());
  // EXPECT_DEATH runs each lookup in a child process, so one abort does not stop the loop.
  for (const char* misspelt : {"file.opne", "", "file.open ", "File.open"}) {
    EXPECT_DEATH(plat::fault::Name::Find(misspelt), "unknown fault name") << misspelt;
  }
}
