/*
 * Checks the report file, the debug log and the message boxes by reading back what each left:
 * files in a temporary directory, boxes recorded by the headless platform, and close messages in
 * its queue. The fixture creates an empty report and switches the debug log off before each test.
 * TakeMessageBoxes also empties the record, so a later check sees only newer boxes. One test shows
 * a box from a worker thread, which needs the main thread to serve it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/diagnostics.h"
#include "base/worker_thread.h"
#include "platform/dialog.h"
#include "platform/host/headless/headless.h"
#include "support/temp_dir.h"

namespace {

class Diagnostics : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log settings and the box hook are globals that outlive a test, so SetUp and TearDown
    // both put them back; a hook left set would take the boxes of later tests.
    SetLogFile(0, "Zv_Game.txt");
    g_LogStarted = 0;
    g_pfnFullScreenMesBox = nullptr;
    ASSERT_TRUE(CreateReport("Report.txt"));
  }
  void TearDown() override {
    SetLogFile(0, "Zv_Game.txt");
    g_LogStarted = 0;
    g_pfnFullScreenMesBox = nullptr;
  }
  // Built before SetUp and destroyed after TearDown, so relative names such as Report.txt fall
  // inside it for the whole test.
  TempDir dir;
};

TEST_F(Diagnostics, ReportAppendsLinesAndCreateEmptiesTheFile) {
  EXPECT_TRUE(Report("App : ver %s", "411"));
  EXPECT_TRUE(ReportLog("%d%%", 50));
  EXPECT_EQ(dir.Read("Report.txt"), "App : ver 411\n50%\n");
  ASSERT_TRUE(CreateReport("Report.txt"));
  EXPECT_EQ(dir.Read("Report.txt"), "");
  EXPECT_STREQ(g_ReportPath, "Report.txt");
}

TEST_F(Diagnostics, ReportLogCutsAt1023Bytes) {
  std::string longText(1500, 'a');
  EXPECT_TRUE(ReportLog("%s", longText.c_str()));
  // The cut applies to the text before the newline is added: 1500 letters become 1023 plus the
  // newline, 1024 bytes in the file.
  EXPECT_EQ(dir.Read("Report.txt"), std::string(1023, 'a') + "\n");
}

TEST_F(Diagnostics, ReportErrorShowsTheTextOnceFormatted) {
  // A '%' in the formatted text must not be read as a format a second time.
  EXPECT_TRUE(ReportError("%s の読み込みに失敗しました！", "100%s_%n.ini"));
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "100%s_%n.ini の読み込みに失敗しました！");
  EXPECT_EQ(boxes[0].caption, "エラー");
  EXPECT_EQ(boxes[0].type, plat::kBoxOk);
  EXPECT_EQ(dir.Read("Report.txt"), boxes[0].text + "\n");
}

TEST_F(Diagnostics, WithoutAReportFileNothingIsWrittenOrShown) {
  // Reporting appends only to a file that already exists; with it gone, ReportError fails as well
  // and shows no box.
  std::filesystem::remove(dir / "Report.txt");
  EXPECT_FALSE(Report("x"));
  EXPECT_FALSE(ReportLog("x"));
  EXPECT_FALSE(ReportError("x"));
  EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "Report.txt"));
}

TEST_F(Diagnostics, DebugLogOffWritesNothingButFatalStillCloses) {
  plat::Window* wnd = plat::CreateMainWindow("Game", 640, 480, nullptr);
  EXPECT_EQ(DebugLog("a"), 0);
  EXPECT_EQ(DebugLogf("%d", 1), 0);
  EXPECT_EQ(ShowDebugErrorf("%d", 1), 0);
  DebugLogFatal(wnd, "boom %s", "x");
  EXPECT_FALSE(std::filesystem::exists(dir / "Zv_Game.txt"));
  EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
  plat::Msg m;
  ASSERT_TRUE(plat::PeekMessage(&m, true));
  EXPECT_EQ(m.message, plat::kMsgClose);
  EXPECT_EQ(m.wnd, wnd);
  plat::DestroyWindow(wnd);
  DebugLogFatal(nullptr, "after the window");  // goes nowhere
  EXPECT_FALSE(plat::PeekMessage(&m, true));
}

TEST_F(Diagnostics, DebugLogOnEmptiesOnFirstWriteThenAppends) {
  dir.Write("Zv_Game.txt", "left from an earlier run\n");
  // g_LogStarted is still 0 here, so the first write replaces the old content and sets it to 1;
  // the later writes append, the line from ReportLog among them.
  SetLogFile(1, "Zv_Game.txt");
  EXPECT_EQ(DebugLog("one"), 1);
  DebugLogString("two");
  DebugLogf("%s=%d", "three", 3);
  ReportLog("four");
  EXPECT_EQ(dir.Read("Zv_Game.txt"), "one\ntwo\nthree=3\nfour\n");
  EXPECT_EQ(g_LogStarted, 1);
  EXPECT_EQ(ShowDebugErrorf("check %d", 5), plat::kIdOk);
  EXPECT_EQ(plat::headless::TakeMessageBoxes().at(0).text, "check 5");
}

TEST_F(Diagnostics, BoxesGoToThePlainBoxOrTheFullScreenRoute) {
  plat::Window* wnd = plat::CreateMainWindow("Game", 640, 480, nullptr);
  ShowErrorf("%s の読み込みに失敗！", "bmp\\背景.bmp");  // before the window is active: no owner
  plat::ShowWindow(wnd, true);
  ShowMessageBox("既に起動しています", "二重起動", plat::kBoxOk);
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "bmp\\背景.bmp の読み込みに失敗！");
  EXPECT_EQ(boxes[0].caption, "エラー");
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[1].owner, wnd);
  EXPECT_EQ(boxes[1].caption, "二重起動");

  // Static because a lambda that becomes a plain function pointer cannot capture locals.
  static std::string s_text, s_caption;
  static int s_answer = 1;
  g_pfnFullScreenMesBox = [](const char* text, const char* caption, unsigned) {
    s_text = text;
    s_caption = caption;
    return s_answer;
  };
  EXPECT_EQ(ShowMessageBox("全画面", "cap", plat::kBoxOk), 1);
  EXPECT_EQ(s_text, "全画面");
  EXPECT_EQ(s_caption, "cap");
  s_answer = 0;  // dialog mode could not be entered
  // The hook's 0 is returned as it is, with no fallback to the plain box.
  EXPECT_EQ(ShowMessageBox("x", "y", plat::kBoxOk), 0);
  EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
  plat::DestroyWindow(wnd);
}

TEST_F(Diagnostics, OutOfMemoryShowsTheBoxAndAsksToClose) {
  plat::Window* wnd = plat::CreateMainWindow("Game", 640, 480, nullptr);
  ShowOutOfMemory();
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "メモリが不足しています！");
  plat::Msg m;
  ASSERT_TRUE(plat::PeekMessage(&m, true));
  EXPECT_EQ(m.message, plat::kMsgClose);
  plat::DestroyWindow(wnd);
}

// Written by the worker and read only after Stop has waited for it, so the two threads do not
// touch it at once.
std::thread::id s_workerId;
uint32_t BoxFromWorker(void*) {
  s_workerId = std::this_thread::get_id();
  ShowErrorf("メモリ不足により、ファイルの読み込みに失敗しました！");
  return 0;
}

TEST_F(Diagnostics, ABoxFromTheWorkerIsShownByTheMainThreadWhileStopWaits) {
  WorkerThread worker;
  ASSERT_TRUE(worker.Start(BoxFromWorker));
  worker.Stop();  // would deadlock if the wait did not serve the request
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].thread, std::this_thread::get_id());
  EXPECT_EQ(boxes[0].requestedBy, s_workerId);
  EXPECT_EQ(boxes[0].caption, "エラー");
}

}  // namespace
