// The route text of the built-in stages: what a line means, what is refused, and the play frame lookup.
#include <gtest/gtest.h>

#include "route_file.h"

namespace {

TEST(RouteFile, RunsReadBackAsWrittenAndKeysAreLookedUpByPlayFrame) {
  std::vector<RouteRun> runs;
  std::string err;
  // The comment and blank lines add no run, and # cuts off the rest of a run's line.
  ASSERT_TRUE(ParseRoute("# a comment line\n\n30 -\n12 RZ   # jump while running\n5 LUDXCV\n", &runs, &err)) << err;
  const std::vector<RouteRun> expected = {
      {30, 0, 0}, {12, PAD_RIGHT, 1}, {5, PAD_LEFT | PAD_UP | PAD_DOWN, 2 | 4 | 8}};
  EXPECT_EQ(runs, expected);
  std::vector<RouteRun> again;
  ASSERT_TRUE(ParseRoute(FormatRoute(runs), &again, &err)) << err;
  EXPECT_EQ(again, runs);

  // Runs lie end to end: 30 frames cover 0 to 29, 12 cover 30 to 41 and 5 cover 42 to 46, so frame
  // 47 and later have no keys.
  const struct {
    int frame;
    uint16_t dir, button;
  } kAt[] = {{0, 0, 0}, {29, 0, 0}, {30, PAD_RIGHT, 1}, {41, PAD_RIGHT, 1}, {42, PAD_LEFT | PAD_UP | PAD_DOWN, 14},
             {47, 0, 0}, {100000, 0, 0}};
  for (const auto& c : kAt) {
    // Starting from 99, an output left untouched past the last run fails instead of passing as
    // zero.
    uint16_t dir = 99, button = 99;
    RouteKeysAt(runs, c.frame, &dir, &button);
    EXPECT_EQ(dir, c.dir) << "frame " << c.frame;
    EXPECT_EQ(button, c.button) << "frame " << c.frame;
  }
}

TEST(RouteFile, RefusesLinesThatAreNotFramesAndKeys) {
  for (const char* bad : {"R 30", "30", "30 RQ", "0 R", "-5 R", "30 R Z", "12x R", "9999999 R"}) {
    std::vector<RouteRun> runs;
    std::string err;
    EXPECT_FALSE(ParseRoute(std::string("10 R\n") + bad + "\n", &runs, &err)) << bad;
    EXPECT_EQ(err.rfind("line 2: ", 0), 0u) << err;
  }
}

}  // namespace
