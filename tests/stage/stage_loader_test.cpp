/*
 * Drives the threaded stage loader through a scripted wait, so time limits, closes and quits
 * happen at chosen points without real seconds passing. The fixture installs free functions as the
 * loader's pump and screen hooks, and they share one Script through a global pointer. During a
 * load the worker passes the gate and reads the file while the main thread takes messages and
 * looks at the clock; the tests then compare the stage globals, the event order and the boxes. A
 * held worker must be released before its thread is stopped, and the script must outlive it. The
 * last tests cover the search for the newest version of a stage.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "platform/fault.h"
#include "platform/text.h"
#include "stage/old_stage_writer.h"
#include "stage/stage_fixture.h"
#include "stage/stage_hooks.h"
#include "stage/stage_loader.h"
#include "stage/stage_samples.h"

namespace {

// The loader's wait, scripted: messages to hand out, a clock that moves by a step per look,
// a gate that holds the worker before it reads, and a record of what happened in order.
struct Script {
  std::deque<plat::Msg> messages;
  uint32_t now = 0;
  // At 0 the clock stands still and a load cannot reach its time limit.
  uint32_t step = 0;
  // Atomic because the worker spins on it while the main thread clears it.
  std::atomic<bool> holdWorker{false};
  std::atomic<int> workersStarted{0};
  // Left alone by the worker's hook, so it needs no lock.
  std::vector<std::string> events;
  std::vector<int> quits;
};
// The hooks take no context argument, so they find the running test's script here.
Script* s_script = nullptr;

bool Peek(plat::Msg* out) {
  if (s_script->messages.empty()) return false;
  *out = s_script->messages.front();
  s_script->messages.pop_front();
  return true;
}
void Dispatch(const plat::Msg& msg) {
  if (msg.message == plat::kMsgClose) {
    // As the window's close handling: the worker is joined before the window goes.
    s_script->events.push_back("close");
    // The gate opens first: Stop waits for the worker, which would otherwise spin for good.
    s_script->holdWorker = false;
    g_StageLoader.m_Thread.Stop();
    s_script->events.push_back(g_StageLoader.m_Thread.HasThread() ? "still running" : "worker joined");
    s_script->events.push_back("window destroyed");
  } else {
    s_script->events.push_back("dispatch " + std::to_string(msg.message));
  }
}
void PostQuit(int code) { s_script->quits.push_back(code); }
// Moves before it answers, so with a step of 250 the first look gives 250.
uint32_t Clock() { return s_script->now += s_script->step; }
void Idle() { std::this_thread::yield(); }
void WorkerStarted() {
  // Counted before the gate, so a worker that is still held counts as started.
  ++s_script->workersStarted;
  while (s_script->holdWorker) std::this_thread::yield();
}
void DrawLoading() { s_script->events.push_back("draw loading"); }
void Present() { s_script->events.push_back("present"); }

class Loader : public StageTest {
 protected:
  void SetUp() override {
    // The base goes first: it makes the window and resets the globals the loader will fill.
    StageTest::SetUp();
    s_script = &script_;
    StageLoaderPump pump;
    pump.peek = Peek;
    pump.dispatch = Dispatch;
    pump.postQuit = PostQuit;
    // The platform's own function, not a scripted one.
    pump.serve = plat::ServeMainThreadRequests;
    pump.clock = Clock;
    pump.idle = Idle;
    pump.workerStarted = WorkerStarted;
    SetStageLoaderPump(pump);
    StageLoaderScreen screen;
    screen.drawLoading = DrawLoading;
    screen.present = Present;
    SetStageLoaderScreen(screen);
    rich_ = RichStage();
    Save("s.stgxk411", rich_.Bytes());
  }
  void TearDown() override {
    // Also reached when a test stops early with the worker held. Opening the gate, joining, and
    // only then clearing s_script keeps the worker from spinning forever or following a null
    // pointer.
    script_.holdWorker = false;
    g_StageLoader.m_Thread.Stop();
    SetStageLoaderPump(DefaultStageLoaderPump());
    SetStageLoaderScreen(DefaultStageLoaderScreen());
    s_script = nullptr;
    StageTest::TearDown();
  }
  // rel is CP932 (our literals are); names on disk are UTF-8.
  void Save(const std::string& rel, const std::vector<uint8_t>& b) {
    dir_.Write(plat::Cp932ToUtf8(rel), std::string(b.begin(), b.end()));
  }
  bool Load(const char* path, bool editor = false) {
    // The null log asks for a stage, not a replay.
    return g_StageLoader.Load(StageGlobals(nullptr), path, editor);
  }

  Script script_;
  StageSnapshot rich_;
};

TEST_F(Loader, ASuccessfulLoadCommitsOnTheMainThreadAfterOnePresent) {
  // A paint message waits in the queue, yet the first event must be the present: the screen is
  // shown before messages are taken.
  script_.messages.push_back({window_, plat::kMsgPaint, 0, 0});
  EXPECT_TRUE(Load("s.stgxk411"));
  EXPECT_TRUE(g_StageHeader == rich_.header);
  EXPECT_EQ(StageSnapshot::OfGlobals().Bytes(), rich_.Bytes());
  EXPECT_FALSE(g_StageLoader.m_Thread.HasThread());
  EXPECT_EQ(script_.events.front(), "present");
  EXPECT_EQ(std::count(script_.events.begin(), script_.events.end(), "present"), 1);
  EXPECT_EQ(std::count(script_.events.begin(), script_.events.end(), "draw loading"), 0);

  script_.events.clear();
  // An editor load draws the loading screen before presenting, and also builds an undo grid of the
  // stage's size.
  EXPECT_TRUE(Load("s.stgxk411", true));
  EXPECT_EQ(script_.events.at(0), "draw loading");
  EXPECT_EQ(script_.events.at(1), "present");
  EXPECT_EQ(g_UndoGrid.size(), g_StageGrid.size());
}

TEST_F(Loader, AFailedLoadLeavesTheStageAsItWas) {
  std::vector<uint8_t> bad = rich_.Bytes();
  // One missing byte is enough to refuse the file. Like a missing file, it fails without a box.
  bad.resize(bad.size() - 1);
  Save("bad.stgxk411", bad);
  StageSnapshot before = StageSnapshot::OfGlobals();
  EXPECT_FALSE(Load("bad.stgxk411"));
  EXPECT_FALSE(Load("missing.stgxk411"));
  EXPECT_TRUE(StageSnapshot::OfGlobals() == before);
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_EQ(TakeCloseRequests(), 0);
}

TEST_F(Loader, TenSecondsShowTheMessageAskToCloseAndRefuseASecondLoad) {
  script_.holdWorker = true;
  // 10,000 ms take about forty looks at 250 each; the upper bound of 10,600 leaves room for a look
  // or two more.
  script_.step = 250;
  StageSnapshot before = StageSnapshot::OfGlobals();
  EXPECT_FALSE(Load("s.stgxk411"));
  EXPECT_GE(script_.now, 10000u);
  EXPECT_LT(script_.now, 10600u);
  EXPECT_TRUE(g_StageLoader.Abandoned());
  // Giving up does not end the thread. It stays with the loader until Stop joins it.
  EXPECT_TRUE(g_StageLoader.m_Thread.HasThread());
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"メモリ不足により、ファイルの読み込みに失敗しました！"});
  EXPECT_EQ(TakeCloseRequests(), 1);
  // The worker still owns its load: no second one starts beside it.
  EXPECT_FALSE(Load("s.stgxk411"));
  script_.holdWorker = false;
  g_StageLoader.m_Thread.Stop();
  EXPECT_EQ(script_.workersStarted, 1);
  // The worker has run to its end by now, but the result of an abandoned load is not committed.
  EXPECT_TRUE(StageSnapshot::OfGlobals() == before);
  // With the clock frozen again and the old worker joined, the loader accepts a new load.
  script_.step = 0;
  EXPECT_TRUE(Load("s.stgxk411"));
}

TEST_F(Loader, AQuitTakenByThePumpIsPostedAgain) {
  script_.holdWorker = true;
  // The 3 is the exit code. It has to be posted again unchanged, or the outer message loop would
  // never see the quit.
  script_.messages.push_back({nullptr, plat::kMsgQuit, 3, 0});
  EXPECT_FALSE(Load("s.stgxk411"));
  EXPECT_EQ(script_.quits, std::vector<int>{3});
  EXPECT_TRUE(g_StageLoader.Abandoned());
  script_.holdWorker = false;
  g_StageLoader.m_Thread.Stop();
}

TEST_F(Loader, ACloseDuringTheLoadJoinsTheWorkerBeforeTheWindowGoes) {
  script_.holdWorker = true;
  script_.messages.push_back({window_, plat::kMsgClose, 0, 0});
  bool ok = Load("s.stgxk411");
  // Nothing may follow the window's end, and the join has to come before it.
  std::vector<std::string> want = {"present", "close", "worker joined", "window destroyed"};
  EXPECT_EQ(script_.events, want);
  // The thread was already joined inside the pump; the load still completes.
  EXPECT_TRUE(ok);
  EXPECT_FALSE(g_StageLoader.m_Thread.HasThread());
  EXPECT_TRUE(g_StageHeader == rich_.header);
}

TEST_F(Loader, AThreadThatCannotStartIsReported) {
  plat::fault::Arm("thread.start");
  StageSnapshot before = StageSnapshot::OfGlobals();
  EXPECT_FALSE(Load("s.stgxk411"));
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"メモリ不足により、ファイルの読み込みに失敗しました！"});
  // Not even a present: the thread is started before the screen is touched.
  EXPECT_TRUE(script_.events.empty());
  EXPECT_TRUE(StageSnapshot::OfGlobals() == before);
}

TEST_F(Loader, BoxesOfTheWorkerAreShownOnTheMainThreadAfterItEnded) {
  Save("m.stgxk411", rich_.Bytes());
  // Lets the first allocation through and fails the second, the grid, inside the worker.
  plat::fault::Arm("stage.alloc", 1, 1);
  EXPECT_FALSE(Load("m.stgxk411"));
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The requesting thread is this one, so the worker passed its message on instead of opening the
  // box itself.
  EXPECT_EQ(boxes[0].requestedBy, std::this_thread::get_id());
  EXPECT_EQ(TakeCloseRequests(), 1);
}

// The time limit serves as a label that tells which file was loaded.
StageSnapshot Versioned(int timeLimit) {
  StageSnapshot s = RichStage();
  s.header.nTimeLimit = timeLimit;
  return s;
}

TEST_F(Loader, TheNewestFileOfAStageNameWins) {
  Save("data/通常1-1.stgxk410", Versioned(410).Bytes());
  Save("data/通常1-1.stgxk411", Versioned(411).Bytes());
  Save("data/通常1-1.stgx_299", WriteOldStage(OldStage(32)));
  ASSERT_EQ(LoadNewestStageFile("data\\通常1-1.stgxk411"), 1);
  EXPECT_EQ(g_StageHeader.nTimeLimit, 411);
  // The extension asked for does not matter; the name before it selects the candidates.
  ASSERT_EQ(LoadNewestStageFile("data\\通常1-1.anything"), 1);
  EXPECT_EQ(g_StageHeader.nTimeLimit, 411);

  std::vector<uint8_t> damaged = Versioned(411).Bytes();
  // The newest file no longer parses, so the search falls back to 410.
  damaged.resize(100);
  Save("data/通常1-1.stgxk411", damaged);
  ASSERT_EQ(LoadNewestStageFile("data\\通常1-1.stgxk411"), 1);
  EXPECT_EQ(g_StageHeader.nTimeLimit, 410);

  std::filesystem::remove(dir_ / plat::Cp932ToUtf8("data/通常1-1.stgxk411"));
  std::filesystem::remove(dir_ / plat::Cp932ToUtf8("data/通常1-1.stgxk410"));
  // With both newer files gone, the .stgx_299 file is left, and a name without an extension still
  // finds it.
  ASSERT_EQ(LoadNewestStageFile("data\\通常1-1"), 1);
  EXPECT_EQ(g_StageHeader.nHeight, 21);  // the old reader

  StageSnapshot before = StageSnapshot::OfGlobals();
  EXPECT_EQ(LoadNewestStageFile("data\\通常2-1.stgxk411"), 0);
  EXPECT_EQ(LoadNewestStageFile("nowhere\\x.stgxk411"), 0);
  EXPECT_TRUE(StageSnapshot::OfGlobals() == before);
}

// A FIFO or a device named like the newest stage is a file that cannot be opened: the search
// goes on to the older version at once (a FIFO used to block the reader until the time limit).
TEST_F(Loader, SpecialFilesNamedLikeTheNewestStageGiveWay) {
  Save("data/a.stgxk410", Versioned(410).Bytes());
  const std::string fifo = dir_ / "data/a.stgxk411";
  // Nobody writes to this FIFO, so a plain open for reading would wait without end.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A higher version than the FIFO, and a device that never reaches an end of file.
  std::filesystem::create_symlink("/dev/zero", dir_ / "data/a.stgxk412");
  std::atomic<bool> done{false}, released{false};
  std::thread watchdog([&] {
    // Waits up to 400 * 10 ms, four seconds, before it steps in.
    for (int i = 0; i < 400 && !done; ++i) usleep(10000);
    while (!done) {  // still blocked: open the other end so the reader can go
      released = true;
      // Without a reader this open fails at once instead of blocking. Once it succeeds, the
      // blocked reader is let go, and closing gives it an end of file.
      int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (w >= 0) close(w);
      usleep(50000);
    }
  });
  int loaded = LoadNewestStageFile("data\\a.stgxk411");
  // Set before the join, as the watchdog loops until it sees it.
  done = true;
  watchdog.join();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(g_StageHeader.nTimeLimit, 410);
  // Passes only if the watchdog never had to help.
  EXPECT_FALSE(released);
  EXPECT_TRUE(TakeBoxTexts().empty());
  EXPECT_EQ(TakeCloseRequests(), 0);
}

TEST_F(Loader, ATimedOutLoadEndsTheSearch) {
  Save("data/a.stgxk411", Versioned(411).Bytes());
  Save("data/a.stgxk410", Versioned(410).Bytes());
  script_.holdWorker = true;
  // About ten looks reach the limit.
  script_.step = 1000;
  EXPECT_EQ(LoadNewestStageFile("data\\a.stgxk411"), 0);
  EXPECT_EQ(TakeBoxTexts().size(), 1u);
  script_.holdWorker = false;
  g_StageLoader.m_Thread.Stop();
  // The sound 410 file is not tried: a time-out, unlike a damaged file, stops the search, because
  // the first worker is still running.
  EXPECT_EQ(script_.workersStarted, 1);
}

}  // namespace
