// The shell over the subsystems that are built, on the headless host.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "audio_input/sound.h"
#include "stage/records.h"
#include "stage/stage_loader.h"
#include "stage/stage_model.h"
#include "platform/image/bmp_write.h"
#include "platform/fault.h"
#include "platform/keys.h"
#include "platform/present/present.h"
#include "platform/text.h"
#include "shell_fixture.h"

namespace {

using Steps = std::vector<std::string>;

// A short 22,050 Hz 8-bit mono PCM wave.
std::string TinyWave() {
  // Writes the low n bytes of v, least significant first: 22050 is 0x5622, so le(22050, 4) gives
  // 22 56 00 00.
  auto le = [](uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
  };
  // 8-bit PCM is unsigned with its zero level at 0x80, so these 64 samples are silence.
  std::string data(64, '\x80');
  // The RIFF size leaves out the first 8 bytes of the file: 36 + 64 = 100 for a file of 108 bytes.
  // One channel of one byte a sample makes the byte rate equal to the sample rate and the block
  // size 1.
  return "RIFF" + le(36 + static_cast<uint32_t>(data.size()), 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) +
         le(1, 2) + le(22050, 4) + le(22050, 4) + le(1, 2) + le(8, 2) + "data" +
         le(static_cast<uint32_t>(data.size()), 4) + data;
}

class RealSubsystemsTest : public ShellTest {
 protected:
  RealSubsystemsTest() {
    // The base fixture is already built here, so this assignment decides which table the tests
    // use. g_Fake therefore records nothing in these tests.
    g_AppServices = DefaultAppServices();
    WriteIni(0, 1, 32, 0, 1);
    WritePictures();
  }
  // The palette picture and the FPS digits that the graphics start-up loads.
  static void WritePictures() {
    std::vector<plat::bmp::Rgb> colors(256);
    for (int i = 0; i < 256; ++i) colors[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    std::vector<uint8_t> px(16 * 24);
    // Index i goes to row 8 + i / 16, column i % 16. Index 0 lands at offset 128 and index 255 at
    // 383, the last of the 384 pixels; the first eight rows stay 0.
    for (int i = 0; i < 256; ++i) px[(8 + i / 16) * 16 + i % 16] = static_cast<uint8_t>(i);
    // Existing folders are accepted, so the pictures can be written again for each case of a test.
    std::filesystem::create_directories(plat::HostPath("bmp"));
    plat::bmp::SaveFile(plat::HostPath("bmp\\Palette.bmp"), plat::bmp::Encode8(16, 24, px.data(), colors));
    plat::bmp::SaveFile(plat::HostPath("bmp\\Debug.bmp"), plat::bmp::Encode8(16, 24, px.data(), colors));
  }
  // skip is the index of one wave to leave out; -1 matches no index, so all are written.
  void WriteWaves(int skip = -1) {
    for (int i = 0; i < kSoundGroups; ++i) {
      if (i == skip) continue;
      std::filesystem::path p = plat::HostPath(g_WaveTable[i].lpszFile);
      std::filesystem::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << TinyWave();
    }
  }
  // Escape after the given number of frames, through the real pad reader.
  void EscapeAtFrame(int frame) {
    // The replacement reader captures nothing, so its count and target are statics. They are
    // assigned on every call, because initializers would serve the first run only.
    static int s_frames;
    static int s_at;
    s_frames = 0;
    s_at = frame;
    g_AppServices.ReadPad = [] {
      // Asks for the default table anew: g_AppServices.ReadPad is this very function by now and
      // would call itself without end.
      DefaultAppServices().ReadPad();
      if (++s_frames == s_at) plat::PostMessage(g_hWnd, plat::kMsgKeyDown, plat::kVkEscape, 0);
    };
  }
};

// All modes run in one process, so each start also depends on the previous shutdown having
// released the display and the sound.
TEST_F(RealSubsystemsTest, StartsRunsFramesAndShutsDownInEveryDisplayMode) {
  struct Mode {
    int d3d, window, bpp;
    const char* reportLines;
  };
  const Mode modes[] = {
      {0, 1, 32, "Mode : Window\nBpp : 32\n"},
      {0, 0, 8, "Mode : Fullscreen\nBpp : 8\n"},
      {0, 0, 16, "Mode : Fullscreen\nBpp : 16\n"},
      {1, 1, 32, "Mode : Window\nBpp : 32\n"},
      {1, 0, 16, "Mode : Fullscreen\nBpp : 16\n"},
  };
  WriteWaves();
  // Debug digits whose every cell is solid colour 200, so the FPS text shows as blocks.
  std::vector<plat::bmp::Rgb> colors(256);
  for (int i = 0; i < 256; ++i) colors[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
  std::vector<uint8_t> digits(256 * 512, 200);
  plat::bmp::SaveFile(plat::HostPath("bmp\\Debug.bmp"), plat::bmp::Encode8(256, 512, digits.data(), colors));
  for (const Mode& m : modes) {
    SCOPED_TRACE(testing::Message() << m.d3d << " " << m.window << " " << m.bpp);
    WriteIni(m.d3d, m.window, m.bpp, 1, 1);
    trace.clear();
    EscapeAtFrame(10);
    EXPECT_EQ(WinMain(), 0);
    // The count includes DestroyAll itself, so exactly two steps follow it.
    EXPECT_EQ(TraceFrom("DestroyAll").size(), 3u);
    const std::string report = dir.Read("Report.txt");
    EXPECT_NE(report.find("App : ver 411\n"), std::string::npos);
    EXPECT_NE(report.find(m.reportLines), std::string::npos) << report;
    EXPECT_EQ(g_lpDS, nullptr);  // the sound device is released
    EXPECT_FALSE(g_AppServices.BackendActive());
    // The last frame shown carries the FPS text at (584, 460) on the cleared screen.
    const std::vector<uint32_t>& frame = plat::present::LastFrame();
    // The pixel offsets below assume rows of 640, so a wrong size has to stop the test before the
    // frame is indexed.
    ASSERT_EQ(plat::present::LastWidth(), 640);
    ASSERT_EQ(plat::present::LastHeight(), 480);
    // (585, 461) is one pixel inside the text's corner and must differ from the cleared screen at
    // (10, 10). (585, 440) is 20 rows above the text and must equal it.
    EXPECT_NE(frame[461 * 640 + 585], frame[10 * 640 + 10]);
    EXPECT_EQ(frame[440 * 640 + 585], frame[10 * 640 + 10]);
    plat::headless::Reset();
  }
}

TEST_F(RealSubsystemsTest, CompositionOpensStagesAndTheShutdownFreesTheStage) {
  WriteWaves();
  WriteConstruction({0, 1, 1, 1, 7, 200, 3, 3, 3, 0, 1, 1, 0, 60});
  // The table is global: cleared here so that the values checked come from this run, and again at
  // the end for the tests that follow.
  g_RecordTable = RecordTable{};
  // Gives both grids storage, so that the shutdown has something to free.
  g_StageGrid.resize(64);
  g_UndoGrid.resize(64);
  EscapeAtFrame(2);
  EXPECT_EQ(WinMain(), 0);
  EXPECT_EQ(g_RecordTable.nWorldsOpen, 7);
  // The construction data asks for 200, yet 100 is expected, while the 7 worlds arrive unchanged.
  EXPECT_EQ(g_RecordTable.nHellOpen, 100);
  EXPECT_TRUE(g_StageGrid.empty());
  // clear() alone would make a vector empty but keep its memory; a capacity of 0 shows that the
  // storage itself is gone.
  EXPECT_EQ(g_StageGrid.capacity(), 0u);
  EXPECT_EQ(g_UndoGrid.capacity(), 0u);
  g_RecordTable = RecordTable{};
}

TEST_F(RealSubsystemsTest, ShutdownAfterAStartThatStoppedBeforeTheGraphics) {
  WriteWaves();
  WriteIni(0, 1, 16, 0);  // windowed 16 bits on a 32-bit desktop
  EXPECT_EQ(WinMain(), 1);
  EXPECT_EQ(plat::headless::TakeMessageBoxes().size(), 1u);
  // The complete shutdown list is expected although the graphics never started, so its steps must
  // cope with subsystems that are not up.
  EXPECT_EQ(TraceFrom("timeEndPeriod"), ShutdownSteps());
}

// Failures of the real subsystems: what the user sees, the exit status, where the start-up stops,
// and a clean shutdown.
TEST_F(RealSubsystemsTest, StartupFailuresThroughTheRealSubsystems) {
  struct Case {
    const char* name;
    int d3d;
    const char* fault;  // armed for every check
    const char* removeFile;
    const char* damageFile;  // written over with bytes that are no picture or wave
    const char* lastStep;    // "" : the start-up completes and frames run
    const char* box;         // the one box shown, or nullptr for none
  };
  const std::string wave17 = std::string(g_WaveTable[17].lpszFile) + " の読み込みに失敗！";
  const std::string wave0 = std::string(g_WaveTable[0].lpszFile) + " の読み込みに失敗！";
  // Makes a path from the wave table relative to the test folder. The conversion has to come
  // before the replacement: in code page 932 the second byte of a character can be 0x5C, the
  // backslash, and replacing first would break such a character.
  auto relative = [](const char* programPath) {
    std::string utf8 = plat::Cp932ToUtf8(programPath);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return utf8;
  };
  // Named strings, because the cases keep only their c_str() pointers and need the text for the
  // whole loop.
  const std::string wave17Host = relative(g_WaveTable[17].lpszFile);
  const std::string wave0Host = relative(g_WaveTable[0].lpszFile);
  const Case cases[] = {
      {"Direct3D cannot start: DirectDraw instead", 1, "d3d.create", nullptr, nullptr, "", nullptr},
      {"DirectDraw cannot start", 0, "dd.create", nullptr, nullptr, "DDInit(DD)", "画面の初期化に失敗しました"},
      {"neither back end", 1, "d3d.create|dd.create", nullptr, nullptr, "DDInit(DD)", "画面の初期化に失敗しました"},
      {"no palette picture", 0, nullptr, "bmp/Palette.bmp", nullptr, "LoadBasePalette",
       "bmp\\Palette.bmp の読み込みに失敗！"},
      {"damaged palette picture", 0, nullptr, nullptr, "bmp/Palette.bmp", "LoadBasePalette",
       "bmp\\Palette.bmp の読み込みに失敗！"},
      {"no FPS digits", 0, nullptr, "bmp/Debug.bmp", nullptr, "CreateFpsDigits", "bmp\\Debug.bmp の読み込みに失敗！"},
      {"no sound device", 0, "audio.open", nullptr, nullptr, "DS_Init", "サウンドの初期化に失敗しました"},
      {"a missing wave", 0, nullptr, wave17Host.c_str(), nullptr, "DSCreateBufferGroup", wave17.c_str()},
      {"a damaged wave", 0, nullptr, nullptr, wave0Host.c_str(), "DSCreateBufferGroup", wave0.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pictures and waves are written again for each case, since the one before may have removed or
    // damaged a file.
    WritePictures();
    WriteWaves();
    WriteIni(c.d3d, 1, 32, 0, 1);
    if (c.removeFile) std::remove((dir / c.removeFile).c_str());
    if (c.damageFile) dir.Write(c.damageFile, "RIFF\x10\0\0\0BM not a real file");
    if (c.fault) {
      std::string names = c.fault;
      // Arms each name between bars. For "d3d.create|dd.create" the first bar is at 10, so the
      // next name starts at 11; finding no further bar sets at to npos and ends the loop.
      for (size_t at = 0, bar; at != std::string::npos; at = bar == std::string::npos ? bar : bar + 1) {
        bar = names.find('|', at);
        plat::fault::Arm(plat::fault::Name::Find(names.substr(at, bar == std::string::npos ? std::string::npos : bar - at)), -1);
      }
    }
    trace.clear();
    EscapeAtFrame(3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(), c.box ? 1 : 0);
    const std::string err = testing::internal::GetCapturedStderr();
    auto boxes = plat::headless::TakeMessageBoxes();
    if (c.box) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.box);
      EXPECT_EQ(err, plat::Cp932ToUtf8(c.box) + "\n");
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    Steps tail = TraceFrom("timeEndPeriod");
    EXPECT_EQ(tail, ShutdownSteps());
    if (*c.lastStep) {
      // The step just before the shutdown list is where the start-up stopped. With 20 entries and
      // a tail of 8, for example, it is entry 11.
      EXPECT_EQ(trace[trace.size() - tail.size() - 1], c.lastStep);
    } else {
      EXPECT_EQ(trace[trace.size() - tail.size() - 1], "MainLoop");
    }
    EXPECT_FALSE(g_AppServices.BackendActive());
    EXPECT_EQ(g_lpDS, nullptr);
    // The faults were armed for every check and would otherwise also fail the next case.
    plat::fault::Reset();
    // A failed start leaves its window to the end of the process; the next case needs a new one.
    if (g_hWndLive) plat::DestroyWindow(g_hWndLive);
    plat::Msg m;
    // Empties the queue; a quit message left over from this run could end the next one at once.
    while (plat::PeekMessage(&m, true)) {
    }
    plat::headless::Reset();
  }
}

// Escape during a stage load: the close waits for the loader's worker, then the window goes.
TEST_F(RealSubsystemsTest, CloseDuringAStageLoadWaitsForTheWorker) {
  MakeWindow();
  // Atomic because the worker sets it while the window's thread reads it. s_doneWhenStopped is
  // touched by the window's thread alone.
  static std::atomic<bool> s_workerDone;
  static bool s_doneWhenStopped;
  s_workerDone = false;
  s_doneWhenStopped = false;
  g_AppServices.StopLoader = [] {
    // The real stop comes first and the flag is read after it, so true means that the stop did not
    // return before the worker had finished.
    DefaultAppServices().StopLoader();
    s_doneWhenStopped = s_workerDone;
  };
  StageLoaderPump pump = DefaultStageLoaderPump();
  // Escape is posted before the sleep, so the close is handled while the worker is still busy for
  // about 30 ms.
  pump.workerStarted = [] {
    plat::PostMessage(g_hWnd, plat::kMsgKeyDown, plat::kVkEscape, 0);
    usleep(30000);  // still reading when the close arrives
    s_workerDone = true;
  };
  SetStageLoaderPump(pump);
  // The load's own result is not checked; what matters is that Load handles window messages while
  // it waits and returns with the worker gone.
  g_StageLoader.Load(StageGlobals(nullptr), "data\\none.stgxk411", false);
  SetStageLoaderPump(DefaultStageLoaderPump());
  EXPECT_TRUE(s_doneWhenStopped);
  EXPECT_FALSE(g_StageLoader.m_Thread.HasThread());
  EXPECT_EQ(g_hWndLive, nullptr);
  bool quit = false;
  plat::Msg m;
  while (plat::PeekMessage(&m, true)) quit |= m.message == plat::kMsgQuit;
  EXPECT_TRUE(quit);
}

// Here the default lock function itself has to notice the other copy, which the headless host
// pretends is running.
TEST_F(RealSubsystemsTest, SecondInstanceShowsTheBoxBeforeAnyWindow) {
  WriteWaves();
  plat::headless::SetOtherInstanceRunning(true);
  EXPECT_EQ(WinMain(), 1);
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "既に起動しています");
  EXPECT_EQ(boxes[0].caption, "二重起動");
  EXPECT_EQ(plat::MainWindow(), nullptr);
  EXPECT_EQ(trace.back(), "InstanceLock");
}

// A lock that cannot be taken (not another copy) starts the program, with one report line.
TEST_F(RealSubsystemsTest, ALockThatCannotBeTakenStartsTheProgramAndSaysSo) {
  WriteWaves();
  plat::fault::Arm("lock.open");
  EscapeAtFrame(2);
  EXPECT_EQ(WinMain(), 0);
  EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
  const std::string report = dir.Read("Report.txt");
  EXPECT_NE(report.find("\nLock : 二重起動を確認できません (user_data/.lock: "), std::string::npos) << report;
  // MainLoop plus the shutdown list and nothing more: the failed lock adds no step of its own to
  // the end of the run.
  EXPECT_EQ(TraceFrom("MainLoop").size(), 1 + ShutdownSteps().size());
}

}  // namespace
