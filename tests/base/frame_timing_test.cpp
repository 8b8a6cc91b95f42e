#include <gtest/gtest.h>

#include "base/frame_timing.h"
#include "platform/clock.h"
#include "platform/host/headless/headless.h"

namespace {

class FrameTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrameTiming();
    g_pfnIsDirect3D = nullptr;
  }
  void TearDown() override { g_pfnIsDirect3D = nullptr; }
};

// Polls the limiter with 1 ms sleeps as the scene manager does; returns the times frames were due.
std::vector<uint32_t> DueTimes(bool (*due)(unsigned), unsigned fps, int frames) {
  std::vector<uint32_t> times;
  while (static_cast<int>(times.size()) < frames) {
    if (due(fps)) times.push_back(plat::TimeMs());
    else plat::SleepMs(1);
  }
  return times;
}

bool Pace(unsigned fps) { return PaceFrameD3D(fps, 0, nullptr); }

TEST_F(FrameTiming, LimiterSpacesFramesByWholeMillisecondsAcrossTheWrap) {
  struct Case {
    uint32_t start;
    unsigned fps;
    uint32_t step;
  };
  const Case cases[] = {{0, 60, 16}, {1000, 120, 8}, {0, 30, 33}, {0xFFFFFFF0u, 60, 16}};
  for (const auto& c : cases) {
    ResetFrameTiming();
    plat::headless::SetTimeMs(c.start);
    auto times = DueTimes(IsFrameDue, c.fps, 5);
    for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], static_cast<uint32_t>(c.start + i * c.step)) << c.start;
  }
}

TEST_F(FrameTiming, LateFramesAreNotMadeUp) {
  plat::headless::SetTimeMs(100);
  EXPECT_TRUE(IsFrameDue(60));
  plat::headless::AdvanceMs(50);
  EXPECT_TRUE(IsFrameDue(60));   // due since 116; next due 166, not 132
  plat::headless::AdvanceMs(15);
  EXPECT_FALSE(IsFrameDue(60));
  plat::headless::AdvanceMs(1);
  EXPECT_TRUE(IsFrameDue(60));
  EXPECT_TRUE(IsFrameDue(0));  // no pacing
}

TEST_F(FrameTiming, PacerSpreadsFramesEvenlyAndRebasesEverySecond) {
  for (uint32_t start : {0u, 0xFFFFFF00u}) {
    ResetFrameTiming();
    plat::headless::SetTimeMs(start);
    auto times = DueTimes(Pace, 60, 61);
    // frame k at base + ceil(k * 16.666...)
    const uint32_t expect[] = {0, 17, 34, 50, 67, 84, 100};
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(times[k] - start, expect[k]) << start;
    EXPECT_EQ(times[59] - start, 984u);
    EXPECT_EQ(times[60] - times[59], 0u);  // frame 0 of the new second is due at the re-base
  }
  EXPECT_TRUE(Pace(0));
}

TEST_F(FrameTiming, PacerDoesNothingWithoutDirect3D) {
  plat::headless::SetTimeMs(0);
  g_pfnIsDirect3D = [] { return 0; };
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Pace(60));
  g_pfnIsDirect3D = [] { return 1; };
  EXPECT_TRUE(Pace(60));
  EXPECT_FALSE(Pace(60));
}

// The idle loop sleeps once until this time instead of polling the limiter or the pacer.
TEST_F(FrameTiming, TimeUntilTheNextFrameIsDue) {
  plat::headless::SetTimeMs(100);
  EXPECT_EQ(MsUntilFrameDue(60), 0u) << "before the first frame";
  ASSERT_TRUE(IsFrameDue(60));  // the next at 116
  struct Case {
    uint32_t at, want;
  };
  for (const Case& c : {Case{100, 16}, Case{110, 6}, Case{116, 0}, Case{130, 0}}) {
    plat::headless::SetTimeMs(c.at);
    EXPECT_EQ(MsUntilFrameDue(60), c.want) << c.at;
    EXPECT_EQ(MsUntilNextFrame(60), c.want) << c.at;
  }
  plat::headless::SetTimeMs(115);
  EXPECT_FALSE(IsFrameDue(60));
  plat::headless::SetTimeMs(116);
  EXPECT_TRUE(IsFrameDue(60)) << "due when the wait ends";
  EXPECT_EQ(MsUntilFrameDue(0), 0u);
  // Under Direct3D the pacer's grid: frame k at ceil(k * 16.666...).
  g_pfnIsDirect3D = [] { return 1; };
  ResetFrameTiming();
  plat::headless::SetTimeMs(0);
  EXPECT_EQ(MsUntilNextFrame(60), 0u);
  ASSERT_TRUE(Pace(60));
  for (const Case& c : {Case{0, 17}, Case{16, 1}, Case{17, 0}}) {
    plat::headless::SetTimeMs(c.at);
    EXPECT_EQ(MsUntilNextFrame(60), c.want) << c.at;
  }
  EXPECT_TRUE(Pace(60));
  EXPECT_EQ(MsUntilNextFrame(60), 17u) << "frame 2 at 34";
}

TEST_F(FrameTiming, FpsCountsTheCallsOfAFullSecond) {
  plat::headless::SetTimeMs(0xFFFFFE00u);  // the second ends after the wrap
  EXPECT_EQ(GetFps(0), 0);
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(GetFps(1), 0);
    plat::headless::OnPresent();
  }
  EXPECT_EQ(GetFps(1), 60);  // closes the window, not counted in the next
  EXPECT_EQ(g_Fps, 60);
  for (int i = 0; i < 30; ++i) {
    GetFps(1);
    plat::headless::OnPresent();
    plat::headless::OnPresent();
  }
  EXPECT_EQ(GetFps(0), 60);
  EXPECT_EQ(GetFps(1), 30);
}

// A stall keeps the count from before it instead of closing the window with the few frames counted.
TEST_F(FrameTiming, AStallStartsANewFpsWindowKeepingTheLastCount) {
  plat::headless::SetTimeMs(0);
  GetFps(1);
  for (int i = 0; i < 61; ++i) {
    GetFps(1);
    plat::headless::OnPresent();
  }
  const int before = g_Fps;
  ASSERT_GE(before, 59);
  struct StallCase {
    const char* name;
    uint32_t ms;
    bool restart;  // RestartFpsWindow where the stall ends
  };
  for (const StallCase& c : {StallCase{"long", 5000, false}, StallCase{"short, restarted", 900, true}}) {
    SCOPED_TRACE(c.name);
    const int kept = g_Fps;
    for (int i = 0; i < 3; ++i) {  // a few frames, then the stall
      GetFps(1);
      plat::headless::OnPresent();
    }
    plat::headless::AdvanceMs(c.ms);
    if (c.restart) RestartFpsWindow();
    for (int i = 0; i < 30; ++i) {
      EXPECT_EQ(GetFps(1), kept) << i;
      plat::headless::OnPresent();
    }
    for (int i = 0; i < 31; ++i) {
      GetFps(1);
      plat::headless::OnPresent();
    }
    EXPECT_GE(g_Fps, 59) << "a full window after the stall";
  }
}

TEST_F(FrameTiming, CountEveryIsOneSharedCounter) {
  int ones = 0;
  for (int i = 0; i < 180; ++i) ones += CountEvery(1, 60);
  EXPECT_EQ(ones, 3);
  CountEvery(1, 60);
  EXPECT_EQ(CountEvery(2, 60), 0);
  EXPECT_EQ(CountEvery(0, 60), 0);
  EXPECT_EQ(CountEvery(2, 60), 1);
  EXPECT_EQ(CountEvery(2, 60), 1);  // mode 2 does not count
  for (int i = 0; i < 59; ++i) EXPECT_EQ(CountEvery(1, 60), 0);
  EXPECT_EQ(CountEvery(1, 60), 1);
}

}  // namespace
