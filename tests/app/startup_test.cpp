/*
 * Runs InitApp and ShutdownApp against fake subsystems and a headless host, from settings files
 * written to the fixture's own directory. A test writes its files, makes the window, queues the
 * dialog answers if it needs them, and then calls InitApp, which reads all of these. Results are
 * read back from the step trace, the arguments recorded in g_Fake, the captured boxes and dialogs,
 * the report and the settings globals. The table tests reuse one window for all their rows, so
 * state left by one row has to be cleared or overwritten before the next InitApp.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "audio_input/sound.h"
#include "base/system_report.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "shell_fixture.h"

namespace {

using Steps = std::vector<std::string>;

TEST_F(ShellTest, InitAppRunsEveryStepInItsOrderAndShutdownReleasesInReverse) {
  WriteIni(1, 1, 32, 1);
  // The fifth and sixth fields, 4 and 8, are the values expected below in openWorlds and openHell.
  WriteConstruction({1, 1, 1, 1, 4, 8, 3, 3, 3, 0, 1, 1, 0, 60});
  MakeWindow();
  ASSERT_TRUE(InitApp(g_hWnd, kSwShowNormal));
  // A Direct3D start has SetTextureErrorText and LinkSurfaceAliases after DDInit and no BltPresent
  // step. The DirectDraw trace in the fallback test is the other way round.
  EXPECT_EQ(trace, (Steps{"timeBeginPeriod", "ReadSystemIni", "ShowWindow", "DDInit(D3D)", "SetTextureErrorText",
                          "LinkSurfaceAliases", "ReportDisplay", "LoadBasePalette", "SetTransmit",
                          "CreateFpsDigits", "CreateFonts", "DS_Init", "DSCreateBufferGroup", "ReadConstruction",
                          "EnableMusic", "ResizeSound", "ReadRecords", "SetDefaultPadButtons", "ReadKeyConfig"}));
  EXPECT_EQ(g_Fake.Count("SetNoTune"), 1);
  EXPECT_EQ(g_Fake.openWorlds, 4);
  EXPECT_EQ(g_Fake.openHell, 8);
  // The trace keeps growing across calls, so the start-up steps must go before the shutdown is
  // compared as a whole list.
  trace.clear();
  ShutdownApp(g_hWnd);
  EXPECT_EQ(trace, ShutdownSteps());
  EXPECT_FALSE(g_Fake.backendActive);
}

TEST_F(ShellTest, NoSystemIniShowsTheErrorThenRunsDirectDrawFullScreenInEightBits) {
  MakeWindow();
  ASSERT_TRUE(InitApp(g_hWnd, kSwShowNormal));
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "System.ini の読み込みに失敗しました！");
  EXPECT_EQ(boxes[0].caption, "エラー");
  EXPECT_NE(dir.Read("Report.txt").find("System.ini の読み込みに失敗しました！\n"), std::string::npos);
  // A missing file is reported by a message box alone. The start-up dialog is not opened, and the
  // back end comes from the defaults.
  EXPECT_TRUE(plat::headless::TakeModals().empty());
  ASSERT_EQ(g_Fake.ddInits.size(), 1u);
  const DDInitArgs& a = g_Fake.ddInits[0];
  EXPECT_FALSE(a.useD3D);
  EXPECT_FALSE(a.windowed);
  EXPECT_EQ(a.bpp, 8);
  EXPECT_FALSE(a.vsync);  // automatic vsync is off on a modern system
  EXPECT_EQ(a.width, 640);
  EXPECT_EQ(a.height, 480);
  EXPECT_EQ(a.refreshRate, 60);
  EXPECT_EQ(g_Settings.nFpsDisplay, 1);
  EXPECT_EQ(g_BltPresent, 1);  // vsync off: copy
}

// The resolution of back end, vsync and depth, and the display check that follows it.
TEST_F(ShellTest, ResolutionTableAndDisplayCheck) {
  // This box is for a windowed depth that is valid in itself but differs from the desktop, such as
  // 16 on a 32-bit desktop.
  const char* kWindowBox =
      "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！";
  // This box is for a depth the mode does not take at all. Windowed 24 on a 24-bit desktop gets it
  // even though the two match.
  const char* kReviewBox = "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";
  // The first five values are the input and the last three are what InitApp must resolve them to.
  // Direct3D -3 resolves to 1, and vsync 2 or 5 counts as automatic, which gives 1 under Direct3D
  // and 0 under DirectDraw.
  struct Case {
    int d3d, window, bpp, vsync, desktop;
    bool ok;
    const char* box;
    int wantD3D, wantBpp, wantVsync;
  };
  const Case cases[] = {
      // Direct3D: automatic vsync on in both modes; depth 0 is 32 full screen, the desktop's windowed.
      {1, 0, 0, 2, 32, true, nullptr, 1, 32, 1},
      {1, 1, 0, 5, 16, true, nullptr, 1, 16, 1},
      {-3, 0, 16, 0, 32, true, nullptr, 1, 16, 0},
      {1, 1, 16, 1, 32, false, kWindowBox, 1, 16, 1},
      {1, 0, 8, 1, 32, false, kReviewBox, 1, 8, 1},
      {1, 1, 24, 1, 24, false, kReviewBox, 1, 24, 1},
      // DirectDraw: windowed never syncs; full screen automatic is off from Windows 6.0 on.
      {0, 1, 0, 1, 32, true, nullptr, 0, 32, 0},
      {0, 1, 16, 2, 16, true, nullptr, 0, 16, 0},
      {0, 1, 16, 1, 32, false, kWindowBox, 0, 16, 0},
      {0, 1, 8, 1, 8, false, kReviewBox, 0, 8, 0},
      {0, 0, 0, 2, 32, true, nullptr, 0, 8, 0},
      {0, 0, 16, 1, 32, true, nullptr, 0, 16, 1},
      {0, 0, 32, 0, 16, true, nullptr, 0, 32, 0},
      {0, 0, 24, 1, 32, false, kReviewBox, 0, 24, 1},
  };
  MakeWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d3d << " " << c.window << " " << c.bpp << " " << c.vsync << " desktop "
                                    << c.desktop);
    WriteIni(c.d3d, c.window, c.bpp, c.vsync);
    // Sets the desktop depth that the display check sees. It is armed again for each row because
    // the rows differ in it.
    plat::fault::ArmValue("gdi.desktop_bpp", c.desktop);
    // TraceFrom finds the first match, so a ShowWindow left from an earlier row would break the
    // hidden-window check of a failing row.
    trace.clear();
    // A fresh fake empties ddInits, which the checks below need in order to count this row's
    // DDInit calls alone.
    g_Fake = FakeSubsystems{};
    g_ExitStatus = 0;
    EXPECT_EQ(InitApp(g_hWnd, kSwShowNormal), c.ok);
    EXPECT_EQ(g_ExitStatus, c.ok ? 0 : 1);
    auto boxes = plat::headless::TakeMessageBoxes();
    // The settings globals hold the resolved values even when the display check refuses the mode,
    // so these checks run for failing rows too.
    EXPECT_EQ(g_Settings.nDirect3D, c.wantD3D);
    EXPECT_EQ(g_Settings.nBpp, c.wantBpp);
    EXPECT_EQ(g_ScreenBpp, c.wantBpp);
    EXPECT_EQ(g_Settings.nVsync, c.wantVsync);
    EXPECT_EQ(g_Windowed, c.window ? 1 : 0);
    if (c.ok) {
      EXPECT_TRUE(boxes.empty());
      ASSERT_EQ(g_Fake.ddInits.size(), 1u);
      EXPECT_EQ(g_Fake.ddInits[0].useD3D, c.wantD3D == 1);
      EXPECT_EQ(g_Fake.ddInits[0].bpp, c.wantBpp);
      EXPECT_EQ(g_Fake.ddInits[0].vsync, c.wantVsync == 1);
      // A refresh rate is requested exactly when vsync resolved to on, windowed Direct3D included.
      EXPECT_EQ(g_Fake.ddInits[0].setRefreshRate, c.wantVsync == 1);
      EXPECT_EQ(g_Fake.ddInits[0].windowed, c.window != 0);
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.box);
      EXPECT_EQ(boxes[0].caption, "エラー");
      EXPECT_TRUE(g_Fake.ddInits.empty());
      // TraceFrom gives an empty list when the step is not in the trace.
      EXPECT_EQ(TraceFrom("ShowWindow"), Steps{});  // the window stays hidden
    }
  }
}

using Action = plat::headless::ModalAction;
const char* const kStart = "ゲーム開始";
const char* const kQuit = "ゲーム中止";
const char* const kHide = "次回からこのダイアログを表示しない";

// System.ini values 2 and 3 leave the back end to Boot.dat, and to the dialog unless its hide
// field is 1. Boot.dat is two little-endian 32-bit values, use Direct3D and then hide. A first
// value of 5 means DirectDraw, since just 1 selects Direct3D.
TEST_F(ShellTest, BackEndChoiceFromBootDatAndTheStartupDialog) {
  struct Case {
    const char* name;
    int iniValue;
    int bootUse, bootHide;  // -1: no Boot.dat
    std::vector<Action> script;
    bool wantOk;
    int wantDialogs;
    int wantD3D;
    std::string wantBoot;  // empty: Boot.dat as before
  };
  const Case cases[] = {
      {"hidden, DirectDraw", 2, 0, 1, {}, true, 0, 0, ""},
      {"hidden, Direct3D", 3, 1, 1, {}, true, 0, 1, ""},
      {"hidden, other value is DirectDraw", 2, 5, 1, {}, true, 0, 0, ""},
      {"no Boot.dat, start", 2, -1, -1, {{Action::Press, kStart}}, true, 1, 1, Le32(1) + Le32(0)},
      {"DirectDraw and hide, then start", 2, 1, 0,
       {{Action::Pick, "DirectDraw"}, {Action::Check, kHide}, {Action::Press, kStart}}, true, 1, 0,
       Le32(0) + Le32(1)},
      {"Enter starts", 2, 0, 0, {{Action::Pick, "Direct3D"}, {Action::Accept}}, true, 1, 1, Le32(1) + Le32(0)},
      {"quit", 2, 0, 0, {{Action::Pick, "Direct3D"}, {Action::Press, kQuit}}, false, 1, 0, ""},
      {"Escape does nothing", 2, 0, 0, {{Action::Cancel}, {Action::Cancel}, {Action::Press, kQuit}}, false, 1, 0,
       ""},
      {"dialog cannot be shown: go on", 2, 1, 0, {}, true, 1, 1, ""},
      {"value 1 asks nothing", 1, 0, 0, {}, true, 0, 1, ""},
  };
  MakeWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(c.iniValue, 1, 0, 0);
    // Doubles as the expected content after the run for rows with an empty wantBoot, so quitting,
    // a hidden dialog or one that cannot be shown must leave these bytes as they were.
    std::string boot = c.bootUse < 0 ? "" : Le32(c.bootUse) + Le32(c.bootHide);
    if (c.bootUse < 0) {
      // Earlier rows have written the file, so it has to be deleted for the row that starts
      // without one.
      std::remove((dir / "user_data/Boot.dat").c_str());
    } else {
      dir.Write("user_data/Boot.dat", boot);
    }
    // The row without Boot.dat expects the default, Direct3D. Values loaded by the row before it,
    // where the first is 5, must not carry over.
    SetDefaultBootConfig(&g_BootConfig);
    plat::headless::ScriptModal(c.script);
    g_Fake = FakeSubsystems{};
    EXPECT_EQ(InitApp(g_hWnd, kSwShowNormal), c.wantOk);
    auto dialogs = plat::headless::TakeModals();
    EXPECT_EQ(static_cast<int>(dialogs.size()), c.wantDialogs);
    // Rows that quit have no meaningful back end, so their wantD3D is not checked. What counts is
    // that DDInit was not reached.
    if (c.wantOk) EXPECT_EQ(g_Settings.nDirect3D, c.wantD3D);
    else EXPECT_TRUE(g_Fake.ddInits.empty());
    EXPECT_EQ(dir.Read("user_data/Boot.dat"), c.wantBoot.empty() ? boot : c.wantBoot);
    EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
  }
}

TEST_F(ShellTest, StartupDialogOpensWithTheRememberedChoice) {
  WriteIni(2, 1, 0, 0);
  WriteBoot(0, 0);
  MakeWindow();
  plat::headless::ScriptModal({{Action::Press, kStart}});
  ASSERT_TRUE(InitApp(g_hWnd, kSwShowNormal));
  auto dialogs = plat::headless::TakeModals();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].titleCp932, "");
  EXPECT_FALSE(dialogs[0].abandoned);
  EXPECT_EQ(dialogs[0].pointedAtCp932, kStart);
  for (const char* text : {"描画モード", "Direct3D", "DirectDraw",
                           "詳細な設定は環境設定ファイル「System.ini」で行って下さい。", kHide, kStart, kQuit}) {
    EXPECT_NE(std::find(dialogs[0].shown.begin(), dialogs[0].shown.end(), text), dialogs[0].shown.end()) << text;
  }
  // The script presses start without picking, so DirectDraw here can come just from the stored 0.
  // The default without a file would have given 1.
  EXPECT_EQ(g_Settings.nDirect3D, 0);
  EXPECT_EQ(dir.Read("user_data/Boot.dat"), Le32(0) + Le32(0));  // the state it opened with
}

TEST_F(ShellTest, ReadOnlyBootDatIsKeptWithTheWriteFailureBoxAndTheChoiceHoldsForTheRun) {
  WriteIni(2, 1, 0, 0);
  WriteBoot(1, 0);
  // Makes the file read-only so that saving the choice fails. InitApp still has to succeed, with
  // the new choice in the settings and the old bytes 1, 0 on disk.
  ASSERT_EQ(chmod((dir / "user_data/Boot.dat").c_str(), 0444), 0);
  MakeWindow();
  plat::headless::ScriptModal({{Action::Pick, "DirectDraw"}, {Action::Press, kStart}});
  ASSERT_TRUE(InitApp(g_hWnd, kSwShowNormal));
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "user_data\\Boot.dat の書き込みに失敗！");
  EXPECT_EQ(boxes[0].caption, "エラー");
  EXPECT_EQ(dir.Read("user_data/Boot.dat"), Le32(1) + Le32(0));
  EXPECT_EQ(g_Settings.nDirect3D, 0);
}

TEST_F(ShellTest, CloseRequestsDuringTheStartupDialogWaitForItsAnswer) {
  WriteIni(2, 1, 0, 0);
  MakeWindow();
  // Posted before InitApp, so the request is already queued when the dialog opens. It must neither
  // cancel the start-up nor get lost: exactly one is still in the queue afterwards.
  plat::PostMessage(g_hWnd, plat::kMsgClose, 0, 0);  // the close box while the dialog was up
  plat::headless::ScriptModal({{Action::Press, kStart}});
  ASSERT_TRUE(InitApp(g_hWnd, kSwShowNormal));
  std::vector<uint32_t> left;
  plat::Msg m;
  while (plat::PeekMessage(&m, true)) left.push_back(m.message);
  EXPECT_EQ(std::count(left.begin(), left.end(), plat::kMsgClose), 1);
}

// SIGTERM and SIGINT used to wait for the dialog's answer like the close box.
TEST_F(ShellTest, ATerminationSignalDuringTheStartupDialogQuitsAndWritesNothing) {
  WriteIni(2, 1, 0, 0);
  WriteBoot(1, 0);
  MakeWindow();
  // The press after Terminate is a trap. If the signal were ignored, the dialog would go on to
  // start the game and save DirectDraw, changing Boot.dat from 1, 0 to 0, 0.
  plat::headless::ScriptModal({{Action::Pick, "DirectDraw"}, {Action::Terminate}, {Action::Press, kStart}});
  g_Fake = FakeSubsystems{};
  EXPECT_FALSE(InitApp(g_hWnd, kSwShowNormal));
  auto dialogs = plat::headless::TakeModals();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_FALSE(dialogs[0].abandoned);
  EXPECT_EQ(dialogs[0].result, 0) << "as ゲーム中止";
  EXPECT_TRUE(g_Fake.ddInits.empty());
  EXPECT_EQ(dir.Read("user_data/Boot.dat"), Le32(1) + Le32(0));
}

// Each failing step ends the start-up with a box that names what failed (the graphics library
// shows its own for the FPS digits), the same line on standard error and in the report, and exit
// status 1; the shutdown then runs cleanly after it.
TEST_F(ShellTest, StartupFailureTableAndShutdownAfterIt) {
  // fail names the fake call that fails, and an empty string means none. ddInitFailures is the
  // number of DDInit calls in a row that fail: 1 under Direct3D stops the first try and lets the
  // DirectDraw fallback succeed, 2 stops both. lastStep is the step where the trace must end.
  struct Case {
    const char* fail;
    int d3d;
    int ddInitFailures;
    bool wantOk;
    const char* lastStep;
    const char* box;  // nullptr: none from the start-up
  };
  // The sound error names the file of the first wave table entry. The string has to outlive the
  // table, which keeps just its c_str() pointer.
  const std::string wave = std::string(g_WaveTable[0].lpszFile) + " の読み込みに失敗！";
  const Case cases[] = {
      {"DDInit", 0, 0, false, "DDInit(DD)", "画面の初期化に失敗しました"},
      {"", 1, 1, true, "ReadKeyConfig", nullptr},  // one fallback to DirectDraw
      {"", 1, 2, false, "DDInit(DD)", "画面の初期化に失敗しました"},
      {"LoadBasePalette", 0, 0, false, "LoadBasePalette", "bmp\\Palette.bmp の読み込みに失敗！"},
      {"SetTransmitFromRow0", 0, 0, false, "SetTransmit", "bmp\\Palette.bmp の読み込みに失敗！"},
      {"CreateFpsDigits", 0, 0, false, "CreateFpsDigits", nullptr},
      {"CreateFonts", 1, 0, false, "CreateFonts", "フォントの初期化に失敗しました"},
      {"DSInit", 0, 0, false, "DS_Init", "サウンドの初期化に失敗しました"},
      {"DSCreateBufferGroup", 0, 0, false, "DSCreateBufferGroup", wave.c_str()},
      {"ResizeSound", 0, 0, false, "ResizeSound", "音楽の初期化に失敗しました"},
  };
  MakeWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fail) + " d3d " + std::to_string(c.d3d) + " x" + std::to_string(c.ddInitFailures));
    WriteIni(c.d3d, 0, 16, 1);
    trace.clear();
    g_Fake = FakeSubsystems{};
    if (*c.fail) g_Fake.fail.insert(c.fail);
    g_Fake.ddInitFailures = c.ddInitFailures;
    g_ExitStatus = 0;
    // The capture surrounds InitApp alone, so anything written during the shutdown is not
    // compared. It has to end before the next row, because gtest allows one capture of a stream at
    // a time.
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitApp(g_hWnd, kSwShowNormal), c.wantOk);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.back(), c.lastStep);
    EXPECT_EQ(g_ExitStatus, c.wantOk ? 0 : 1);
    auto boxes = plat::headless::TakeMessageBoxes();
    if (c.box) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.box);
      EXPECT_EQ(boxes[0].caption, "エラー");
      // Standard error gets the text converted to UTF-8, while the report gets the same bytes as
      // the box.
      EXPECT_EQ(err, plat::Cp932ToUtf8(c.box) + "\n");
      EXPECT_NE(dir.Read("Report.txt").find(std::string(c.box) + "\n"), std::string::npos);
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(err, "");
    }
    trace.clear();
    // The shutdown must go through its full list of steps no matter how early the start-up
    // stopped, even when DDInit itself failed.
    ShutdownApp(g_hWnd);
    EXPECT_EQ(trace, ShutdownSteps());
    EXPECT_FALSE(g_Fake.backendActive);
  }
}

TEST_F(ShellTest, Direct3DFallbackStartsDirectDrawWithTheSameModeAndShowsTheWindowAgain) {
  WriteIni(1, 1, 32, 1);
  MakeWindow();
  g_Fake.ddInitFailures = 1;
  ASSERT_TRUE(InitApp(g_hWnd, kSwShowNormal));
  // The failed Direct3D try is released before DirectDraw starts, and the window is shown a second
  // time in between. The later steps are those of a DirectDraw start, with BltPresent and without
  // the two Direct3D steps.
  EXPECT_EQ(TraceFrom("ShowWindow"),
            (Steps{"ShowWindow", "DDInit(D3D)", "DDRelease", "ShowWindow", "DDInit(DD)", "ReportDisplay",
                   "LoadBasePalette", "SetTransmit", "BltPresent", "CreateFpsDigits", "CreateFonts", "DS_Init",
                   "DSCreateBufferGroup", "ReadConstruction", "EnableMusic", "ResizeSound", "ReadRecords",
                   "SetDefaultPadButtons", "ReadKeyConfig"}));
  ASSERT_EQ(g_Fake.ddInits.size(), 2u);
  EXPECT_FALSE(g_Fake.ddInits[1].useD3D);
  EXPECT_EQ(g_Fake.ddInits[1].bpp, 32);
  EXPECT_TRUE(g_Fake.ddInits[1].windowed);
  // The mode is resolved once, for Direct3D, and the fallback reuses it. Vsync therefore stays on
  // here, although a windowed start with DirectDraw set in System.ini resolves it to off.
  EXPECT_TRUE(g_Fake.ddInits[1].vsync);
  EXPECT_EQ(g_Settings.nDirect3D, 0);
  EXPECT_EQ(g_BltPresent, 1);
}

TEST_F(ShellTest, FlipOrCopyUnderDirectDrawFullScreen) {
  struct Case {
    int window, vsync;
    unsigned hz;
    int want;
  };
  // Flipping, 0, needs full screen, vsync on and a monitor at exactly 60 Hz. A rate of 75 or 0
  // copies instead.
  const Case cases[] = {{1, 1, 60, 1}, {0, 1, 60, 0}, {0, 1, 75, 1}, {0, 1, 0, 1}, {0, 0, 60, 1}};
  MakeWindow();
  for (const Case& c : cases) {
    // Windowed rows ask for 32 bits because a windowed depth other than the desktop's is refused
    // before the present mode is chosen.
    WriteIni(0, c.window, c.window ? 32 : 16, c.vsync);
    g_Fake = FakeSubsystems{};
    g_Fake.monitorHz = c.hz;
    // A value that is neither flip nor copy, so a start-up that leaves it unset cannot pass.
    g_BltPresent = -1;
    ASSERT_TRUE(InitApp(g_hWnd, kSwShowNormal));
    EXPECT_EQ(g_BltPresent, c.want) << c.window << c.vsync << " " << c.hz;
  }
}

TEST_F(ShellTest, CompositionSetsTheFrameRateMusicAndOpenStages) {
  struct Case {
    bool file;
    std::vector<int32_t> fields;
    int wantFps;
    bool wantMusic;
    int wantWorlds, wantHell;
  };
  // -1 is what remains when no stage count is set. In the second row the sixth field is 9 but the
  // first is 0, and openHell stays -1. The third shows the limits: 200 becomes 100, 0 becomes 1,
  // and a rate of 0 gives 60. The last gives the same results as no file, although it asks for 30
  // and has music at 0.
  const Case cases[] = {
      {false, {}, 60, true, -1, -1},
      {true, {0, 1, 1, 1, 6, 9, 3, 3, 3, 0, 1, 0, 1, 30}, 30, false, 6, -1},
      {true, {1, 1, 1, 1, 200, 0, 3, 3, 3, 0, 1, 1, 1, 0}, 60, true, 100, 1},
      {true, {1, 1, 1, 1, 4, 8, 3, 3, 3, 0, 0, 0, 0, 30}, 60, true, -1, -1},
  };
  WriteIni(0, 1, 32, 0);
  MakeWindow();
  for (const Case& c : cases) {
    std::remove((dir / "user_data/Construction.cnstxk").c_str());
    if (c.file) WriteConstruction(c.fields);
    g_Fake = FakeSubsystems{};
    ASSERT_TRUE(InitApp(g_hWnd, kSwShowNormal));
    EXPECT_EQ(g_TargetFps, c.wantFps);
    EXPECT_EQ(g_Fake.Count("EnableMusic"), c.wantMusic ? 1 : 0);
    EXPECT_EQ(g_Fake.openWorlds, c.wantWorlds);
    EXPECT_EQ(g_Fake.openHell, c.wantHell);
  }
}

TEST_F(ShellTest, ShutdownReportsTheFullWidthGlyphCountWhenTheAtlasExists) {
  WriteIni(0, 1, 32, 0);
  MakeWindow();
  ASSERT_TRUE(InitApp(g_hWnd, kSwShowNormal));
  g_Fake.font16Glyphs = 42;
  ShutdownApp(g_hWnd);
  EXPECT_NE(dir.Read("Report.txt").find("Font16 : 42\n"), std::string::npos);

  // Not after the back end is gone, nor without the atlas.
  ASSERT_TRUE(CreateReport("Report.txt"));
  // The first shutdown has already made the back end inactive, so this one covers the case without
  // it, writing to the fresh report.
  ShutdownApp(g_hWnd);
  g_Fake.backendActive = true;
  // With the back end active again, -1 stands for a missing atlas and is the one thing left that
  // can suppress the line.
  g_Fake.font16Glyphs = -1;
  ShutdownApp(g_hWnd);
  EXPECT_EQ(dir.Read("Report.txt").find("Font16"), std::string::npos);
}

}  // namespace
