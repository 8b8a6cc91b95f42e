/*
 * Starts and releases the graphics library on a headless platform and checks what each start
 * leaves behind. Tests on GfxModeTest take their mode from kModes, while those on DeviceStart pick
 * their own, through Start or straight through DDInit. Faults and device values are armed before
 * the start they concern, because the set-up steps run into them there. Results are read from the
 * globals, the report text, the debug log and the captured message boxes. Where one test starts
 * more than once, DDRelease stands between the starts, after a failed start too.
 */
#include <gtest/gtest.h>

#include "base/diagnostics.h"
#include "gfx_fixture.h"
#include "platform/d3d/d3d.h"
#include "platform/dd/dd.h"
#include "platform/fault.h"
#include "platform/host/headless/headless.h"
#include "platform/present/present.h"

namespace {

using plat::pix::Format;

// Compares shifts and maxima of red, green and blue only. Alpha is left out, so formats that
// differ just in their top bits, such as A8R8G8B8 and X8R8G8B8, count as the same; a caller that
// cares about alpha checks nAShift and nAMax itself.
bool SameFormat(const RGBFormat& a, Format f) {
  const RGBFormat b = DDFormatOf(f);
  return a.nRShift == b.nRShift && a.nGShift == b.nGShift && a.nBShift == b.nBShift && a.nRMax == b.nRMax &&
         a.nGMax == b.nGMax && a.nBMax == b.nBMax;
}

// Each mode comes up, draws a fill and a keyed picture, and presents what was drawn.
TEST_P(GfxModeTest, StartsDrawsAndPresents) {
  const Mode m = GetParam();
  // Columns 0 to 3 hold index 0, which the keyed blit leaves out. Columns 4 to 7 hold 44 to 47, so
  // a shifted or mirrored column would show as a wrong colour.
  WriteFile("bmp/Sprite.bmp", Picture8(8, 4, [](int x, int) { return x < 4 ? 0 : 40 + x; }));
  ASSERT_TRUE(Start(m));
  EXPECT_EQ(g_bDDReady, 1);
  // Exactly one of the two contexts exists after a start, and which one tells the back ends apart.
  EXPECT_EQ(lpDTCon != nullptr, m.d3d == 1);
  EXPECT_EQ(lpDDCon != nullptr, m.d3d == 0);

  SurfaceDesc sprite;
  ASSERT_EQ(DDCreateSurfaceFromFile(&sprite, "bmp\\Sprite.bmp", 1, g_Bpp, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0,
                                    0, 0),
            0);
  // The fill comes first so that the key pixels of the sprite have a known colour, 16, to let
  // through.
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  DDBlt(&g_BackBuffer, 100, 50, 8, 4, &sprite, 0, 0, 1);
  Present();
  EXPECT_EQ(plat::present::LastWidth(), 640);
  EXPECT_EQ(Frame(0, 0), ShownEntry(16));
  EXPECT_EQ(Frame(639, 479), ShownEntry(16));
  EXPECT_EQ(Frame(100, 50), ShownEntry(16)) << "key pixels leave the background";
  // Last key column and last row of the sprite: 100 + 3 and 50 + 3.
  EXPECT_EQ(Frame(103, 53), ShownEntry(16));
  for (int x = 4; x < 8; ++x) EXPECT_EQ(Frame(100 + x, 51), ShownEntry(40 + x)) << x;
  // First column right of the sprite, which covers 100 to 107.
  EXPECT_EQ(Frame(108, 51), ShownEntry(16));
  DDReleaseSurface(&sprite);
}

TEST_P(GfxModeTest, PixelLayoutsOfTheMode) {
  const Mode m = GetParam();
  ASSERT_TRUE(Start(m));
  if (m.d3d) {
    // g_RGBFormat carries alpha in the Direct3D modes, while the back buffer may use another
    // layout. At 16 bits full screen it is A1R5G5B5 against a back buffer of R5G6B5, so the two
    // must not be mixed up when pixels are packed.
    EXPECT_TRUE(SameFormat(g_RGBFormat, m.bpp == 32 ? Format::A8R8G8B8 : Format::A1R5G5B5));
    // SameFormat ignores alpha, so it is checked by hand: 8 bits from bit 24, or the single bit
    // 15.
    EXPECT_EQ(g_RGBFormat.nAShift, m.bpp == 32 ? 24 : 15);
    EXPECT_EQ(g_RGBFormat.nAMax, m.bpp == 32 ? 255 : 1);
    const char* back = m.bpp == 32 ? "X8R8G8B8" : m.windowed ? "A1R5G5B5" : "R5G6B5";
    EXPECT_NE(Reported().find(std::string("Device HAL-HARD\n") + back + "\n"), std::string::npos) << Reported();
    // At 32 bits both layouts have the same colour fields, so only 16 bits needs a check of its
    // own.
    if (m.bpp == 16) {
      EXPECT_TRUE(SameFormat(g_BackRGBFormat, m.windowed ? Format::A1R5G5B5 : Format::R5G6B5));
    }
    EXPECT_EQ(g_VirBackBuffer.nWidth, 640);
    EXPECT_STREQ(g_VirBackBuffer.szSurfaceType, "VirBackBuffer");
    EXPECT_STREQ(g_WorkSD.szSurfaceType, "WorkSD");
    // The virtual back buffer is what gets drawn to by default. The ids 1 and 2 belong to the two
    // textures of the start itself.
    EXPECT_EQ(lpDTCon->lpDefaultTarget, &g_VirBackBuffer);
    EXPECT_EQ(g_VirBackBuffer.lpDT->nId, 1);
    EXPECT_EQ(g_WorkSD.lpDT->nId, 2);
  } else if (m.bpp == 16) {
    // The DirectDraw branches compare colour fields only, and an 8-bit mode has no layout checked
    // here.
    EXPECT_TRUE(SameFormat(g_RGBFormat, Format::R5G6B5));
  } else if (m.bpp == 32) {
    EXPECT_TRUE(SameFormat(g_RGBFormat, Format::X8R8G8B8));
  }
  // Full screen hides the cursor, windowed shows it.
  EXPECT_EQ(DDCursorCount() >= 0, m.windowed == 1);
  // Everything the start made is released again: no leak box, no back end left.
  DDRelease();
  EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
  EXPECT_EQ(lpDD, nullptr);
  EXPECT_EQ(lpDevice, nullptr);
  EXPECT_TRUE(g_TextureList.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, GfxModeTest, ::testing::ValuesIn(kModes), ModeName);

// Adds nothing to GfxTest but a suite name. Its tests run once each, not once per mode.
class DeviceStart : public GfxTest {};

TEST_F(DeviceStart, Direct3DRefusesOtherDepthsWithoutAMessage) {
  for (int bpp : {8, 24}) {
    // Direct3D turns down 8 and 24 bits with a plain false. The release after it lets the next
    // depth start from nothing.
    EXPECT_FALSE(DDInit(1, window, 640, 480, bpp, 0, 0, 1, 60, 0, g_SurfaceTable, g_BitmapList, kBitmapCount));
    DDRelease();
  }
  EXPECT_EQ(Reported(), "");
  EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
}

// One failing start: the fault to arm, the back end and window mode to start in, and the texts it
// must leave. A null text is not looked for, which does not mean that nothing is written.
struct StepFault {
  plat::fault::Name fault;
  int d3d, windowed;
  const char* line;     // report line, or null
  const char* logLine;  // debug-log line, or null
};

// Every set-up step that can fail ends the start with its line.
TEST_F(DeviceStart, EverySetUpStepFailsWithItsLine) {
  // Display mode, attached surface and setting the palette are listed for full screen only, the
  // clipper steps for windowed only. CREATESURFACE_ERR belongs to both the primary and the system
  // surface, so only the report line tells those two apart.
  const StepFault cases[] = {
      {"dd.create", 0, 0, "DirectDrawCreateEx Err", "CREATEEX_ERR"},
      {"dd.set_coop", 0, 0, "SetCooperativeLevel Err", "SETCOOPLEVEL_ERR"},
      {"dd.set_display_mode", 0, 0, "SetDisplayMode Err", "SETDISPLAYMODE_ERR"},
      {"dd.create_surface.primary", 0, 0, "Primary CreateSurface Err", "CREATESURFACE_ERR"},
      {"dd.get_attached", 0, 0, "GetAttachedSurface Err", "GETATTACHEDSURFACE_ERR"},
      {"dd.create_surface.system", 0, 0, "CreateSurface System Err", "CREATESURFACE_ERR"},
      {"dd.create_palette", 0, 0, "CreatePalette Err", "CREATEPALETTE_ERR"},
      {"dd.set_palette", 0, 0, "SetPalette Err", "SETPALETTE_ERR"},
      {"dd.create", 0, 1, "DirectDrawCreateEx Err", "CREATEEX_ERR"},
      {"dd.set_coop", 0, 1, "SetCooperativeLevel Err", "SETCOOPLEVEL_ERR"},
      {"dd.create_surface.primary", 0, 1, "Primary CreateSurface Err", "CREATESURFACE_ERR"},
      {"dd.create_surface.system", 0, 1, "CreateSurface System Err", "CREATESURFACE_ERR"},
      {"dd.create_palette", 0, 1, "CreatePalette Err", "CREATEPALETTE_ERR"},
      {"dd.create_clipper", 0, 1, "CreateClipper Err", "CLIPPER_ERR"},
      {"dd.clipper.set_hwnd", 0, 1, "SetHWnd Err", "SETHWND_ERR"},
      {"dd.set_clipper", 0, 1, "SetClipper Err", "SETCLIPPER_ERR"},
      {"d3d.create", 1, 0, "ビデオカードがDirectX9をサポートしていません！", nullptr},
      {"d3d.create_device.sw", 1, 0, nullptr, nullptr},  // with the hardware kind failing too
      {"d3d.create_vertex_buffer", 1, 0, "Back CreateVertexBuffer Err 8876017c", nullptr},
  };
  for (const StepFault& c : cases) {
    SCOPED_TRACE(std::string(c.fault.Text()) + (c.windowed ? " windowed" : " full screen"));
    // Report and log are set up again for each case. The checks below search the whole text, and
    // cases share lines, so a line left by an earlier case could let a later one pass.
    ASSERT_TRUE(CreateReport("Report.txt"));
    SetLogFile(1, "debug.txt");
    g_LogStarted = 0;
    // Drops a fault that an earlier case armed but did not use up, which would otherwise stop this
    // start at the wrong step.
    plat::fault::Reset();
    plat::fault::Arm(c.fault);
    // The software device is tried only after the hardware one has failed, so its fault is reached
    // only if both are armed.
    if (c.fault.Text() == "d3d.create_device.sw") plat::fault::Arm("d3d.create_device.hw");
    // 8 bits full screen attaches the palette; windowed runs at the desktop's depth.
    const int bpp = c.d3d ? 32 : c.windowed ? 32 : 8;
    EXPECT_FALSE(DDInit(c.d3d, window, 640, 480, bpp, 0, c.windowed, 1, 60, 0, g_SurfaceTable, g_BitmapList,
                        kBitmapCount));
    if (c.line) {
      // The added line break ties the match to the end of a line, but other text may still stand
      // before it.
      EXPECT_NE(Reported().find(std::string(c.line) + "\n"), std::string::npos) << Reported();
    }
    if (c.logLine) {
      EXPECT_NE(DebugText().find(std::string(c.logLine) + "\n"), std::string::npos) << DebugText();
    }
    // This row has null for both texts, so its log line is checked here.
    if (c.fault.Text() == "d3d.create_device.sw") {
      EXPECT_NE(DebugText().find("CreateDevice Err\n"), std::string::npos);
    }
    EXPECT_EQ(g_bDDReady, 0);
    // Needed after a failed start as well: the steps before the failing one have already made
    // objects. A message box here would mean that something still holds a reference.
    DDRelease();
    EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty()) << "the failed start left references";
  }
}

TEST_F(DeviceStart, DriverVersionBelowNineFailsAndUnknownPasses) {
  // The driver version is replaced by 8, and the report line ends with that number. The comparison
  // is exact, so nothing else may have been reported.
  plat::fault::ArmValue("d3d.ddi_version", 8);
  EXPECT_FALSE(DDInit(1, window, 640, 480, 32, 0, 0, 1, 60, 0, g_SurfaceTable, g_BitmapList, kBitmapCount));
  EXPECT_EQ(Reported(), "ビデオカードのドライバがDirectX9をサポートしていません！ 8\n");
  DDRelease();
  plat::fault::ArmValue("d3d.ddi_version", 99999);
  EXPECT_TRUE(DDInit(1, window, 640, 480, 32, 0, 0, 1, 60, 0, g_SurfaceTable, g_BitmapList, kBitmapCount));
}

TEST_F(DeviceStart, HardwareVertexProcessingFailingFallsBackToSoftware) {
  // Only the hardware attempt fails, so the start succeeds with the second kind of device, and the
  // report says HAL-SOFT where an undisturbed start says HAL-HARD.
  plat::fault::Arm("d3d.create_device.hw");
  EXPECT_TRUE(DDInit(1, window, 640, 480, 16, 0, 0, 1, 60, 0, g_SurfaceTable, g_BitmapList, kBitmapCount));
  EXPECT_EQ(Reported(), "Device HAL-SOFT\nR5G6B5\n");
}

TEST_F(DeviceStart, UnreadableCapsGoOnWithZeroCaps) {
  plat::fault::Arm("d3d.get_caps");
  EXPECT_TRUE(DDInit(1, window, 640, 480, 32, 0, 1, 1, 60, 0, g_SurfaceTable, g_BitmapList, kBitmapCount));
  EXPECT_NE(DebugText().find("GetDeviceCaps Err\n"), std::string::npos);
  // The failed query costs only a log line. Code that reads the caps afterwards must cope with a
  // width limit of 0.
  EXPECT_EQ(lpDTCon->d3dCaps.maxTextureWidth, 0);
}

TEST_F(DeviceStart, RefusedRefreshRateFallsBackToTheDefault) {
  // A fault armed without a count is used up by the first start. The second start has the same
  // arguments and gets its 60.
  plat::fault::Arm("dd.set_display_mode.refresh");
  ASSERT_TRUE(DDInit(0, window, 640, 480, 16, 1, 0, 1, 60, 1, g_SurfaceTable, g_BitmapList, kBitmapCount));
  EXPECT_EQ(lpDD->RefreshRate(), 0);
  DDRelease();
  ASSERT_TRUE(DDInit(0, window, 640, 480, 16, 1, 0, 1, 60, 1, g_SurfaceTable, g_BitmapList, kBitmapCount));
  EXPECT_EQ(lpDD->RefreshRate(), 60);
}

TEST_F(DeviceStart, WindowedVsyncSwitchesTheDisplayOnlyWhenTheTestPasses) {
  // The first start uses up the fault of the test call and never gets to the change itself, so the
  // second fault stays armed. The second start passes the test, fails in the change and reports
  // it. Both starts succeed all the same.
  plat::fault::Arm("display.change_test");
  plat::fault::Arm("display.change_apply");
  ASSERT_TRUE(DDInit(1, window, 640, 480, 32, 1, 1, 1, 60, 1, g_SurfaceTable, g_BitmapList, kBitmapCount));
  EXPECT_EQ(Reported().find("ChangeDisplaySettings"), std::string::npos);
  DDRelease();
  ASSERT_TRUE(DDInit(1, window, 640, 480, 32, 1, 1, 1, 60, 1, g_SurfaceTable, g_BitmapList, kBitmapCount));
  EXPECT_NE(Reported().find("ChangeDisplaySettings Err = "), std::string::npos);
}

// A Direct3D start that fails after the device exists is released, and DirectDraw then comes
// up with its own layout and nothing of the first attempt left.
TEST_F(DeviceStart, FallbackFromDirect3DStartsDirectDrawClean) {
  // The pictures that the bitmap list loads at the end of the test must exist by then.
  WriteBitmapListFiles();
  plat::fault::Arm("d3d.create_vertex_buffer");  // the back buffer's, after the device was made
  ASSERT_FALSE(DDInit(1, window, 640, 480, 16, 0, 0, 1, 60, 0, g_SurfaceTable, g_BitmapList, kBitmapCount));
  DDRelease();
  EXPECT_EQ(lpDTCon, nullptr);
  EXPECT_EQ(lpDevice, nullptr);
  ASSERT_TRUE(Start(Mode{"DD16", 0, 0, 16}));
  EXPECT_NE(lpDDCon, nullptr);
  EXPECT_EQ(lpDTCon, nullptr);
  // Direct3D uses A1R5G5B5 at this depth, so R5G6B5 shows that the layout is DirectDraw's own.
  EXPECT_TRUE(SameFormat(g_RGBFormat, Format::R5G6B5));
  // A texture pointer left here would refer to the device that has just been released.
  EXPECT_EQ(g_BackBuffer.lpDT, nullptr);
  const int ids[] = {1, 6, 7};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 3));
  EXPECT_NE(g_SurfaceTable[7].lpDDS, nullptr) << "every row is a surface of its own";
  DDRelease();
  DDRelease();  // a second release finds nothing
  EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
  EXPECT_EQ(lpDD, nullptr);
}

TEST_F(DeviceStart, ReleaseWithASurfaceLeftShowsTheLeakBox) {
  ASSERT_TRUE(DDInit(0, window, 640, 480, 32, 0, 0, 1, 60, 0, g_SurfaceTable, g_BitmapList, kBitmapCount));
  // Belongs to no table that DDRelease could clear, so it still holds its reference when the
  // library shuts down.
  SurfaceDesc stray;
  ASSERT_TRUE(DDCreateSurface(&stray, 8, 8, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDRelease();
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "解放漏れがあります");
  EXPECT_EQ(boxes[0].caption, "DirectDraw");
  EXPECT_EQ(boxes[0].type, plat::kBoxIconError);
  // Released only after the box was checked. Released before DDRelease, it would leave no leak to
  // show.
  DDReleaseSurface(&stray);
}

// Two device limits, the size asked for (w, h) and the size expected after rounding (tw, th).
struct RoundCase {
  int pow2, square, w, h, tw, th;
};

TEST_F(DeviceStart, TextureSizesAreRoundedAsTheDeviceDemands) {
  // With both limits 100 x 50 first becomes 128 x 64, and then both sides take the larger, 128.
  // With the square limit alone it becomes 100 x 100. A side of 0 stays 0, and a side of 1 is
  // already a power of two.
  const RoundCase cases[] = {
      {0, 0, 100, 50, 100, 50}, {1, 0, 100, 50, 128, 64}, {1, 1, 100, 50, 128, 128},
      {0, 1, 100, 50, 100, 100}, {1, 0, 64, 0, 64, 0},    {1, 0, 1, 3, 1, 4},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pow2 << c.square << " " << c.w << "x" << c.h);
    // Armed before DDInit, since the limits are taken from the device during the start.
    plat::fault::ArmValue("d3d.caps.pow2", c.pow2);
    plat::fault::ArmValue("d3d.caps.square_only", c.square);
    ASSERT_TRUE(DDInit(1, window, 640, 480, 32, 0, 0, 1, 60, 0, g_SurfaceTable, g_BitmapList, kBitmapCount));
    int w = c.w, h = c.h;
    DDRoundTextureSize(&w, &h);
    EXPECT_EQ(w, c.tw);
    EXPECT_EQ(h, c.th);
    DDRelease();
  }
}

TEST_F(DeviceStart, OversizedTexturesAreReportedAndStillTried) {
  // 80 wide but only 4 high, so it breaks the width limit of 64 alone. The second surface, 4 x
  // 100, breaks only the height limit.
  WriteFile("bmp/Wide.bmp", Picture8(80, 4, [](int x, int) { return 1 + x; }));
  plat::fault::ArmValue("d3d.caps.max_width", 64);
  plat::fault::ArmValue("d3d.caps.max_height", 64);
  ASSERT_TRUE(Start(Mode{"D3D32", 1, 0, 32}));
  // Begun again after the start, whose own device lines would spoil the exact comparison below.
  ASSERT_TRUE(CreateReport("Report.txt"));
  SurfaceDesc wide, tall;
  EXPECT_LT(DDCreateSurfaceFromFile(&wide, "bmp\\Wide.bmp", 0, 32, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0), 0)
      << "the device itself refuses it";
  // Made without a file, so the report shows a placeholder where the file name would stand.
  DDCreateSurface(&tall, 4, 100, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  EXPECT_EQ(Reported(),
            "このビデオカードでは横幅64を超える画像はサポートされていません！\n"
            "上記の理由でテクスチャの描画が失敗する可能性があります。(bmp\\Wide.bmp)\n"
            "テクスチャの作成に失敗。(bmp\\Wide.bmp)\n"
            "このビデオカードでは縦幅64を超える画像はサポートされていません！\n"
            "上記の理由でテクスチャの描画が失敗する可能性があります。(空)\n");
  DDReleaseSurface(&wide);
  DDReleaseSurface(&tall);
}

TEST_F(DeviceStart, CallsWithoutMeaningForTheBackEndLogAndSucceed) {
  ASSERT_TRUE(Start(Mode{"D3D32", 1, 0, 32}));
  DDLockInfo desc;
  void* bits = nullptr;
  EXPECT_TRUE(DDLock(&g_BackBuffer, &desc, &bits, 32));
  // DDLock reports success yet hands out no memory, so a caller has to look at the pointer before
  // it writes.
  EXPECT_EQ(bits, nullptr);
  EXPECT_TRUE(DDRestore());
  EXPECT_EQ(DDPalToRGB16(&g_PalBase[1]), 0);
  DDRelease();
  ASSERT_TRUE(Start(Mode{"DD32", 0, 0, 32}));
  EXPECT_EQ(DDRestoreSurface(), 1);
  // Read once, after both starts: the log keeps the lines of the first back end across the
  // release.
  const std::string log = DebugText();
  for (const char* line : {"D3DではDDLockは未対応\n", "D3DではDDRestoreは未対応\n", "DDPalToRGB16はDirect3Dでは未対応\n",
                           "DDではDDRestoreSurfaceは未対応\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(DeviceStart, FullScreenRoutesMessageBoxesThroughTheDialogMode) {
  ASSERT_TRUE(Start(Mode{"DD32", 0, 0, 32}));
  EXPECT_EQ(g_pfnFullScreenMesBox, &DDMesBox);
  DDRelease();
  EXPECT_EQ(g_pfnFullScreenMesBox, nullptr);
  ASSERT_TRUE(Start(Mode{"D3D32Win", 1, 1, 32}));
  // The release has already cleared the pointer, so null here shows that a windowed start does not
  // set it.
  EXPECT_EQ(g_pfnFullScreenMesBox, nullptr);
}

}  // namespace
