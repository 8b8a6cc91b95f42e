/*
 * Runs two routines on WorkerThread to check its start, stop and destruction. Both count their
 * runs in s_runs, but one first spins until s_release is set, so a test decides when that thread
 * may end. The fixture resets both atomics before each test.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "base/worker_thread.h"
#include "platform/fault.h"

namespace {

std::atomic<bool> s_release{false};
std::atomic<int> s_runs{0};

uint32_t Latched(void*) {
  while (!s_release.load()) std::this_thread::yield();
  s_runs.fetch_add(1);
  return 0;
}

uint32_t Quick(void*) {
  s_runs.fetch_add(1);
  return 0;
}

class Worker : public ::testing::Test {
 protected:
  void SetUp() override {
    s_release = false;
    s_runs = 0;
  }
};

TEST_F(Worker, StartIsRefusedWhileAThreadIsSetRunningOrNot) {
  WorkerThread w;
  ASSERT_TRUE(w.Start(Latched));
  EXPECT_TRUE(w.IsRunning());
  EXPECT_FALSE(w.Start(Quick));
  s_release = true;
  while (w.IsRunning()) std::this_thread::yield();
  EXPECT_TRUE(w.HasThread());    // finished, not yet reaped
  EXPECT_FALSE(w.Start(Quick));
  w.Stop();
  EXPECT_FALSE(w.HasThread());
  // Latched alone has counted, so neither refused Start ran Quick.
  EXPECT_EQ(s_runs.load(), 1);
  ASSERT_TRUE(w.Start(Quick));
  w.Stop();
  EXPECT_EQ(s_runs.load(), 2);
}

TEST_F(Worker, StopWaitsForTheRoutineAndReturnsAtOnceWithoutOne) {
  WorkerThread w;
  w.Stop();
  EXPECT_TRUE(w.Resume());
  ASSERT_TRUE(w.Start(Latched));
  std::thread releaser([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    s_release = true;
  });
  w.Stop();
  EXPECT_EQ(s_runs.load(), 1);  // returned only after the routine ended
  EXPECT_FALSE(w.IsRunning());
  releaser.join();
}

TEST_F(Worker, StartFailureAndDestructorStops) {
  // The armed fault fails one Start; the next on the same object succeeds.
  plat::fault::Arm("thread.start");
  {
    WorkerThread w;
    EXPECT_FALSE(w.Start(Quick));
    EXPECT_FALSE(w.HasThread());
    // Set before the start, since nothing else would let Latched end while the destructor waits.
    s_release = true;
    EXPECT_TRUE(w.Start(Latched));
  }  // joins
  EXPECT_EQ(s_runs.load(), 1);
}

}  // namespace
