/*
 * Runs the whole of WinMain, and the window procedure by itself, against the recording fake of the
 * other subsystems. A test steers a run through g_Fake.onReadPad, which fires in a frame's input
 * step and can post a message or cause a failure at a chosen frame. What happened is then read
 * from the step trace, the fake's call list, Report.txt and the message boxes the headless host
 * collected. Handlers, faults and scripted dialogs have to be set before WinMain is called,
 * because it returns only when the run is over.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/system_report.h"
#include "platform/clock.h"
#include "platform/fault.h"
#include "platform/host/headless/headless.h"
#include "platform/keys.h"
#include "platform/music.h"
#include "platform/text.h"
#include "shell_fixture.h"

namespace {

using Steps = std::vector<std::string>;

// Googletest builds a new fixture for each test, so the frame count starts at 0 there; a test that
// calls WinMain several times resets it itself.
class WinMainTest : public ShellTest {
 protected:
  // Posts Escape to the window at the given frame.
  void EscapeAtFrame(int frame) {
    // The lambda reads g_hWnd when it fires, as the window does not exist until WinMain has
    // created it. The equality test posts Escape once, not in every later frame.
    g_Fake.onReadPad = [this, frame] {
      if (++frames == frame) plat::PostMessage(g_hWnd, plat::kMsgKeyDown, plat::kVkEscape, 0);
    };
  }
  int frames = 0;
};

// Escape is posted during frame 5 and must end the loop before a sixth input step, hence 5 frames
// and 5 FPS texts.
TEST_F(WinMainTest, RunsFramesUntilEscapeThenShutsDownWithExitCodeZero) {
  WriteIni(0, 1, 32, 0, 1);
  EscapeAtFrame(5);
  EXPECT_EQ(WinMain(), 0);
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(g_Fake.Count("StopLoader"), 1);
  EXPECT_EQ(g_Fake.fpsTexts.size(), 5u);
  EXPECT_EQ(g_hWndLive, nullptr);
  Steps head(trace.begin(), trace.begin() + 6);
  EXPECT_EQ(head, (Steps{"SetLogFile", "CreateReport", "ReportSystem", "InstanceLock", "CreateWindow",
                         "timeBeginPeriod"}));
  Steps tail = TraceFrom("MainLoop");
  // TraceFrom includes the step it is asked for, so that one is dropped before the comparison with
  // the shutdown list.
  tail.erase(tail.begin());
  EXPECT_EQ(tail, ShutdownSteps());
  const std::string report = dir.Read("Report.txt");
  // rfind with position 0 can match only at the start of the string, so this is a prefix test.
  EXPECT_EQ(report.rfind("App : ver 411\nOS : Linux 6.1.0-test\nCPU : GenuineTest Test CPU @ 3.00GHz 2999\n", 0), 0u)
      << report;
  EXPECT_NE(report.find("Mode : Window\nBpp : 32\n"), std::string::npos) << report;
  // Centred on the desktop before the first frame.
  const plat::Rect desk = plat::GetDesktopRect();
  // A 640 x 480 client area on a desktop 1920 wide, for example, starts at (1920 - 640) / 2 = 640.
  EXPECT_EQ(g_Fake.clientRect.left, (desk.right - 640) / 2);
  EXPECT_EQ(g_Fake.clientRect.top, (desk.bottom - 480) / 2);
  EXPECT_EQ(g_Fake.clientRect.right - g_Fake.clientRect.left, 640);
  EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
}

// The report is created before the instance lock is tried, so even a refused start replaces the
// old text.
TEST_F(WinMainTest, SecondStartRewritesTheReportThenShowsTheBoxAndStopsWithOne) {
  WriteIni(0, 1, 32, 0);
  dir.Write("Report.txt", "old run\n");
  g_Fake.fail.insert("AcquireInstanceLock");
  testing::internal::CaptureStderr();
  EXPECT_EQ(WinMain(), 1);
  // The box gets the text in the program's own code page, while standard error gets it as UTF-8.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), plat::Cp932ToUtf8("既に起動しています\n"));
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "既に起動しています");
  EXPECT_EQ(boxes[0].caption, "二重起動");
  EXPECT_EQ(boxes[0].type, plat::kBoxOk);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(trace.back(), "InstanceLock");
  EXPECT_EQ(plat::MainWindow(), nullptr);
  EXPECT_EQ(dir.Read("Report.txt").rfind("App : ver 411\nOS : ", 0), 0u);
}

// Before the window: the box names what failed, the same line goes to standard error, status 1.
TEST_F(WinMainTest, EarlyFailuresShowTheirBoxAndEndWithOne) {
  struct Case {
    const char* fault;
    bool reportIsAFolder;
    const char* lastStep;
    const char* text;
  };
  const Case cases[] = {
      {"file.open", false, "CreateReport", "Report.txt の書き込みに失敗！"},
      {nullptr, true, "CreateReport", "Report.txt の書き込みに失敗！"},
      {"window.create", false, "CreateWindow", "ウインドウの作成に失敗しました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The trace grows over successive WinMain calls; without this, back() could return a step of
    // the case before.
    trace.clear();
    if (c.fault) plat::fault::Arm(plat::fault::Name::Find(c.fault));
    // A folder cannot be opened for writing, so here the failure comes from the file system and
    // not from an armed fault.
    if (c.reportIsAFolder) std::filesystem::create_directory(dir / "Report.txt");
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), plat::Cp932ToUtf8(c.text) + "\n");
    EXPECT_EQ(trace.back(), c.lastStep);
    auto boxes = plat::headless::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "エラー");
    EXPECT_EQ(plat::MainWindow(), nullptr);
    // Takes away the folder or the file, whichever the case left, and is no error when there is
    // neither.
    std::filesystem::remove_all(dir / "Report.txt");
  }
}

// A run that a fatal error closes ends with 1; the user's close with 0.
TEST_F(WinMainTest, FatalErrorsDuringTheRunEndWithOne) {
  struct Case {
    const char* name;
    void (*act)();
    int exit;
  };
  // All four must stop the loop in the same frame, the third; only the exit status tells them
  // apart.
  const Case cases[] = {
      {"Escape", [] { plat::PostMessage(g_hWnd, plat::kMsgKeyDown, plat::kVkEscape, 0); }, 0},
      {"DebugLogFatal", [] { DebugLogFatal(g_hWndLive, "%s", "std::bad_alloc"); }, 1},
      {"ShowOutOfMemory", [] { ShowOutOfMemory(); }, 1},
      {"close request of a failure", [] { PostFatalClose(g_hWnd); }, 1},
  };
  WriteIni(0, 1, 32, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frames = 0;
    static void (*s_act)();
    // Assigned apart from the declaration, because an initializer on a static runs once and the
    // later cases would repeat the first action.
    s_act = c.act;
    g_Fake.onReadPad = [this] {
      if (++frames == 3) s_act();
    };
    EXPECT_EQ(WinMain(), c.exit);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(g_hWndLive, nullptr);
    plat::headless::TakeMessageBoxes();
  }
}

TEST_F(WinMainTest, FailedStartupRunsTheShutdownAndEndsWithZero) {
  WriteIni(2, 1, 32, 0);
  // Scripted in advance, since the dialog is modal and holds WinMain until a button is pressed.
  // Cancelling is the user's choice, so the status is 0.
  plat::headless::ScriptModal({{plat::headless::ModalAction::Press, "ゲーム中止"}});
  EXPECT_EQ(WinMain(), 0);
  Steps tail = TraceFrom("StartupDialog");
  tail.erase(tail.begin());
  EXPECT_EQ(tail, ShutdownSteps());
  EXPECT_EQ(g_Fake.Count("ReadPad"), 0);  // no frame ran
}

// Between two frames the loop waits once, for a message or the next frame's due time; 1 ms sleeps
// and the limiter's 1 ms polls woke it some 600 times a second.
TEST_F(WinMainTest, TheLoopWaitsOnceBetweenFrames) {
  WriteIni(0, 1, 32, 0);
  int at10 = 0, at20 = 0;
  uint32_t t10 = 0, t20 = 0;
  g_Fake.onReadPad = [&] {
    ++frames;
    // The wait count and the time are sampled in the same input step, so both differences cover
    // the same ten frames.
    if (frames == 10) at10 = plat::headless::ClockWaits(), t10 = plat::TimeMs();
    if (frames == 20) at20 = plat::headless::ClockWaits(), t20 = plat::TimeMs();
    if (frames == 21) plat::PostMessage(g_hWnd, plat::kMsgKeyDown, plat::kVkEscape, 0);
  };
  EXPECT_EQ(WinMain(), 0);
  EXPECT_LE(at20 - at10, 10);
  // At 60 frames a second a frame lasts 16.67 ms, so ten take about 167 ms, between the limits of
  // 160 and 170.
  EXPECT_GE(t20 - t10, 10u * 16) << "still paced";
  EXPECT_LE(t20 - t10, 10u * 17);
}

// A present that waits for the vertical blank paces the frames: the loop adds no wait of its own
// when no frame is due later; the frame limiter's waits stay.
TEST_F(WinMainTest, APresentThatPacesTheFramesIsNotWaitedFor) {
  // Only Direct3D with a pacing present expects no waits; the DirectDraw rows expect them whatever
  // the present reports.
  struct Case {
    int d3d;
    bool paces;
    bool waits;
  } cases[] = {{1, false, true}, {1, true, false}, {0, false, true}, {0, true, true}};
  for (const Case& c : cases) {
    WriteIni(c.d3d, 1, 32, 1);
    WriteBoot(c.d3d, 1);
    frames = 0;
    int at10 = 0, at20 = 0;
    // The flag changes only the fake's answer to PresentPacesFrames. The fake presents return at
    // once, so the waits counted below are the shell's own.
    g_Fake.presentPaces = c.paces;
    g_Fake.onReadPad = [&] {
      ++frames;
      if (frames == 10) at10 = plat::headless::ClockWaits();
      if (frames == 20) at20 = plat::headless::ClockWaits();
      if (frames == 21) plat::PostMessage(g_hWnd, plat::kMsgKeyDown, plat::kVkEscape, 0);
    };
    EXPECT_EQ(WinMain(), 0) << c.d3d << c.paces;
    EXPECT_EQ(g_Fake.d3d, c.d3d != 0);
    EXPECT_EQ(at20 - at10 > 0, c.waits) << c.d3d << c.paces << " waits " << at20 - at10;
  }
}

TEST_F(WinMainTest, NoFramesWhileInactiveAndMessagesStillHandled) {
  WriteIni(0, 1, 32, 0);
  int idles = 0;
  g_Fake.onReadPad = [&] {
    if (++frames == 2) plat::headless::SetWindowActive(g_hWnd, false);
  };
  // No input step runs while the window is inactive, so the messages, Escape included, have to
  // come from here. Two idle calls for two messages show that the loop does not spin.
  plat::headless::SetIdleHandler([&] {
    ++idles;
    EXPECT_EQ(frames, 2);
    if (idles == 1) plat::PostMessage(g_hWnd, plat::kMsgMciNotify, plat::kMusicNotifySuccessful, 0);
    if (idles == 2) plat::PostMessage(g_hWnd, plat::kMsgKeyDown, plat::kVkEscape, 0);
  });
  EXPECT_EQ(WinMain(), 0);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(idles, 2);
  EXPECT_EQ(g_Fake.Count("MusicNotify"), 1);
}

TEST_F(ShellTest, WindowProcedureHandlesItsMessages) {
  MakeWindow();
  plat::Window* w = g_hWnd;
  WndProc(w, plat::kMsgActivateApp, 1, 0);
  EXPECT_EQ(g_AppActive, 1);
  WndProc(w, plat::kMsgActivateApp, 0, 0);
  EXPECT_EQ(g_AppActive, 0);

  // The message carries zeros, so the expected rectangle can come only from asking the window for
  // its position.
  WndProc(w, plat::kMsgMove, 0, 0);
  EXPECT_EQ(g_Fake.Count("SetClientRect"), 1);
  const plat::Rect r = plat::GetClientRectOnScreen(w);
  EXPECT_EQ(g_Fake.clientRect.right - g_Fake.clientRect.left, r.right - r.left);
  EXPECT_EQ(g_Fake.clientRect.left, r.left);

  WndProc(w, plat::kMsgMciNotify, plat::kMusicNotifySuccessful, 7);  // the player decides whether to loop
  EXPECT_EQ(g_Fake.musicNotices, (std::vector<uintptr_t>{plat::kMusicNotifySuccessful}));
  EXPECT_EQ(g_Fake.musicDevices, (std::vector<intptr_t>{7}));

  WndProc(w, kMsgQueryNewPalette, 0, 0);
  WndProc(w, kMsgPaletteChanged, reinterpret_cast<uintptr_t>(w), 0);  // our own change: nothing
  WndProc(w, kMsgPaletteChanged, 0, 0);
  EXPECT_EQ(g_Fake.Count("RealizePalette"), 2);

  WndProc(w, kMsgRestoreDevice, 0, 0);
  EXPECT_EQ(g_Fake.Count("RestoreSurface"), 1);

  // Other keys are consumed; Escape posts one close request per press.
  WndProc(w, plat::kMsgKeyDown, plat::kVkSpace, 0);
  WndProc(w, plat::kMsgKeyDown, plat::kVkEscape, 0);
  WndProc(w, plat::kMsgKeyDown, plat::kVkEscape, 0);
  int closes = 0;
  plat::Msg m;
  // Peeks without removing, so the first message that is not a close stays queued; the quit
  // message is read from there below.
  while (plat::PeekMessage(&m, false) && m.message == plat::kMsgClose) {
    ++closes;
    plat::PeekMessage(&m, true);
    plat::DispatchMessage(m);
  }
  EXPECT_EQ(closes, 1);  // the second request went with the destroyed window
  EXPECT_EQ(g_Fake.Count("StopLoader"), 1);
  EXPECT_EQ(g_hWndLive, nullptr);
  // A late close request is harmless.
  EXPECT_EQ(WndProc(w, plat::kMsgClose, 0, 0), 0);
  EXPECT_EQ(g_Fake.Count("StopLoader"), 1);
  ASSERT_TRUE(plat::PeekMessage(&m, true));
  EXPECT_EQ(m.message, plat::kMsgQuit);
  EXPECT_EQ(m.wParam, 0u);
}

}  // namespace
