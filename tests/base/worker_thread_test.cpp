#include <gtest/gtest.h>

#include <atomic>

#include "base/worker_thread.h"
#include "platform/fault.h"

namespace {

std::atomic<bool> g_release{false};
std::atomic<int> g_runs{0};

uint32_t Latched(void*) {
  while (!g_release.load()) std::this_thread::yield();
  g_runs.fetch_add(1);
  return 0;
}

uint32_t Quick(void*) {
  g_runs.fetch_add(1);
  return 0;
}

class Worker : public ::testing::Test {
 protected:
  void SetUp() override {
    g_release = false;
    g_runs = 0;
  }
};

TEST_F(Worker, StartIsRefusedWhileAThreadIsSetRunningOrNot) {
  WorkerThread w;
  ASSERT_TRUE(w.Start(Latched));
  EXPECT_TRUE(w.IsRunning());
  EXPECT_FALSE(w.Start(Quick));
  g_release = true;
  while (w.IsRunning()) std::this_thread::yield();
  EXPECT_TRUE(w.HasThread());    // finished, not yet reaped
  EXPECT_FALSE(w.Start(Quick));
  w.Stop();
  EXPECT_FALSE(w.HasThread());
  EXPECT_EQ(g_runs.load(), 1);
  ASSERT_TRUE(w.Start(Quick));
  w.Stop();
  EXPECT_EQ(g_runs.load(), 2);
}

TEST_F(Worker, StopWaitsForTheRoutineAndReturnsAtOnceWithoutOne) {
  WorkerThread w;
  w.Stop();
  EXPECT_TRUE(w.Resume());
  ASSERT_TRUE(w.Start(Latched));
  std::thread releaser([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    g_release = true;
  });
  w.Stop();
  EXPECT_EQ(g_runs.load(), 1);  // returned only after the routine ended
  EXPECT_FALSE(w.IsRunning());
  releaser.join();
}

TEST_F(Worker, StartFailureAndDestructorStops) {
  plat::fault::Arm("thread.start");
  {
    WorkerThread w;
    EXPECT_FALSE(w.Start(Quick));
    EXPECT_FALSE(w.HasThread());
    g_release = true;
    EXPECT_TRUE(w.Start(Latched));
  }  // joins
  EXPECT_EQ(g_runs.load(), 1);
}

}  // namespace
