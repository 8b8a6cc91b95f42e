/*
 * Tests the message queue of the headless host and the requests by which worker threads get work
 * done on the main thread. A window procedure records what reaches it in a shared vector, while
 * the tests pump the queue by hand and compare what comes out with what was dispatched. Destroying
 * the window makes that procedure post a quit message, so the queue must be emptied afterwards or
 * the next test would find the leftover.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/dialog.h"
#include "platform/fault.h"
#include "platform/host/headless/headless.h"
#include "platform/message.h"

namespace {

std::vector<plat::Msg> s_seen;

// Returns 42 for kMsgUser so a test can tell a dispatched message's result from the 0 given for
// the rest.
intptr_t RecordingProc(plat::Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  s_seen.push_back(plat::Msg{wnd, msg, wParam, lParam});
  if (msg == plat::kMsgDestroy) plat::PostQuitMessage(7);
  return msg == plat::kMsgUser ? 42 : 0;
}

class MessageQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    s_seen.clear();
    wnd = plat::CreateMainWindow("Game", 640, 480, RecordingProc);
    ASSERT_NE(wnd, nullptr);
  }
  void TearDown() override {
    // Some tests destroy the window themselves, so a second DestroyWindow is avoided by asking
    // whether a main window still exists.
    if (plat::MainWindow()) plat::DestroyWindow(wnd);
    plat::Msg m;
    while (plat::PeekMessage(&m, true)) {
    }
  }
  std::vector<uint32_t> Drain() {
    std::vector<uint32_t> order;
    plat::Msg m;
    while (plat::PeekMessage(&m, true)) {
      order.push_back(m.message);
      plat::DispatchMessage(m);
    }
    return order;
  }
  plat::Window* wnd = nullptr;
};

TEST_F(MessageQueue, QuitArrivesAfterEverythingPostedBeforeIt) {
  plat::PostMessage(wnd, plat::kMsgUser + 1, 1, 0);
  plat::PostQuitMessage(3);
  plat::PostMessage(wnd, plat::kMsgUser + 2, 2, 0);
  plat::Msg m;
  ASSERT_TRUE(plat::PeekMessage(&m, true));
  EXPECT_EQ(m.message, plat::kMsgUser + 1u);
  ASSERT_TRUE(plat::PeekMessage(&m, true));
  // Quit takes its turn in the queue: after the message posted before it, ahead of the one posted
  // after. It names no window and carries the exit code, 3, in wParam.
  EXPECT_EQ(m.message, plat::kMsgQuit);
  EXPECT_EQ(m.wnd, nullptr);
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_TRUE(plat::PeekMessage(&m, true));
  EXPECT_EQ(m.message, plat::kMsgUser + 2u);
  EXPECT_FALSE(plat::PeekMessage(&m, true));
}

TEST_F(MessageQueue, PeekWithoutRemoveAndWaitLeaveTheMessage) {
  plat::PostMessage(wnd, plat::kMsgUser, 5, 6);
  plat::WaitMessage();  // something waits: returns at once
  plat::Msg m;
  ASSERT_TRUE(plat::PeekMessage(&m, false));
  ASSERT_TRUE(plat::PeekMessage(&m, false));
  EXPECT_EQ(m.wParam, 5u);
  ASSERT_TRUE(plat::PeekMessage(&m, true));
  EXPECT_EQ(plat::DispatchMessage(m), 42);
  EXPECT_FALSE(plat::PeekMessage(&m, false));
}

TEST_F(MessageQueue, WaitWakesForAPostFromAnotherThread) {
  std::thread poster([&] {
    // The pause gives the main thread time to start waiting; the test also passes if the post
    // comes first, as the message then already waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(plat::PostMessage(wnd, plat::kMsgClose, 0, 0));
  });
  plat::WaitMessage();
  poster.join();
  EXPECT_EQ(Drain(), std::vector<uint32_t>{plat::kMsgClose});
}

TEST_F(MessageQueue, IdleHandlerRunsWhenNothingWaits) {
  int calls = 0;
  plat::headless::SetIdleHandler([&] {
    // The first call leaves the queue empty, so the wait goes on and calls again; the second asks
    // for the close that ends it.
    if (++calls == 2) plat::headless::RequestClose();
  });
  plat::WaitMessage();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Drain(), std::vector<uint32_t>{plat::kMsgClose});
}

TEST_F(MessageQueue, DestroyDropsQueuedMessagesAndRefusesLaterPosts) {
  plat::PostMessage(wnd, plat::kMsgUser, 0, 0);
  plat::DestroyWindow(wnd);
  // One entry means that the queued kMsgUser was dropped, not delivered, when the window went.
  ASSERT_EQ(s_seen.size(), 1u);
  EXPECT_EQ(s_seen[0].message, plat::kMsgDestroy);
  EXPECT_FALSE(plat::PostMessage(wnd, plat::kMsgClose, 0, 0));
  EXPECT_FALSE(plat::PostMessage(nullptr, plat::kMsgClose, 0, 0));
  EXPECT_EQ(plat::SendMessage(wnd, plat::kMsgUser, 0, 0), 0);
  EXPECT_EQ(plat::MainWindow(), nullptr);
  EXPECT_EQ(Drain(), std::vector<uint32_t>{plat::kMsgQuit});  // from the destroy handler
}

TEST_F(MessageQueue, ShowActivatesAndTheActiveFlagFollowsTheHost) {
  EXPECT_FALSE(plat::IsWindowActive(wnd));
  EXPECT_EQ(plat::GetActiveWindow(), nullptr);
  plat::ShowWindow(wnd, true);
  EXPECT_TRUE(plat::IsWindowActive(wnd));
  EXPECT_EQ(plat::GetActiveWindow(), wnd);
  plat::headless::SetWindowActive(wnd, false);
  plat::headless::SetWindowActive(wnd, false);  // no change: no second message
  plat::MoveWindow(wnd, 30, 40);
  Drain();
  ASSERT_EQ(s_seen.size(), 3u);
  EXPECT_EQ(s_seen[0].message, plat::kMsgActivateApp);
  EXPECT_EQ(s_seen[0].wParam, 1u);
  EXPECT_EQ(s_seen[1].wParam, 0u);
  EXPECT_EQ(s_seen[2].message, plat::kMsgMove);
  // y sits in the high 16 bits and x in the low: 40 * 65536 + 30 = 2621470.
  EXPECT_EQ(s_seen[2].lParam, (40 << 16) | 30);
  plat::Rect r = plat::GetClientRectOnScreen(wnd);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.bottom, 40 + 480);
}

TEST_F(MessageQueue, OneMainWindowAndCreationFault) {
  EXPECT_EQ(plat::CreateMainWindow("x", 1, 1, RecordingProc), nullptr);
  // With the first window gone, the null below can come from the fault alone.
  plat::DestroyWindow(wnd);
  plat::fault::Arm("window.create");
  EXPECT_EQ(plat::CreateMainWindow("x", 1, 1, RecordingProc), nullptr);
}

TEST(MainThreadRequests, AWorkerWaitsUntilTheMainThreadServesIt) {
  std::atomic<bool> ran{false};
  std::thread::id ranOn, requester;
  std::thread worker([&] {
    plat::RunOnMainThread([&] {
      // The plain ids are written before the atomic flag is set, so the main thread sees them once
      // it has read true.
      ranOn = std::this_thread::get_id();
      requester = plat::RequestingThread();
      ran = true;
    });
    EXPECT_TRUE(ran.load());  // returns only after it has run
  });
  // Taken before join, after which get_id no longer names the thread.
  std::thread::id workerId = worker.get_id();
  while (!ran.load()) plat::ServeMainThreadRequests();
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(requester, workerId);
  EXPECT_EQ(plat::RequestingThread(), std::this_thread::get_id());
  EXPECT_TRUE(plat::IsMainThread());
}

TEST(MainThreadRequests, ServedWhileWaitingForMessages) {
  plat::Window* wnd = plat::CreateMainWindow("Game", 640, 480, RecordingProc);
  std::thread worker([&] {
    plat::RunOnMainThread([&] { plat::PostMessage(wnd, plat::kMsgUser, 0, 0); });
  });
  // The worker blocks until its request has run, so a wait that ignored requests would leave both
  // threads stuck.
  plat::WaitMessage();  // serves the request, which posts the message it waits for
  worker.join();
  plat::Msg m;
  EXPECT_TRUE(plat::PeekMessage(&m, true));
  EXPECT_EQ(m.message, plat::kMsgUser);
  s_seen.clear();
  plat::DestroyWindow(wnd);
  while (plat::PeekMessage(&m, true)) {
  }
}

}  // namespace

namespace {

TEST(MainThreadRequests, APlatformBoxFromAWorkerIsShownByTheMainThread) {
  std::thread::id workerId;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    workerId = std::this_thread::get_id();
    EXPECT_EQ(plat::MessageBox(nullptr, "t", "c", plat::kBoxOk), plat::kIdOk);
    done = true;
  });
  while (!done.load()) plat::ServeMainThreadRequests();
  worker.join();
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The box is shown on the main thread, yet its record still names the worker that asked.
  EXPECT_EQ(boxes[0].thread, std::this_thread::get_id());
  EXPECT_EQ(boxes[0].requestedBy, workerId);
}

}  // namespace
