/*
 * Presents frames through DirectDraw and Direct3D, breaks them with armed faults or forced losses,
 * and checks the results returned and the pixels shown. A test starts a mode, draws on
 * g_BackBuffer, presents, and compares Frame with ShownEntry of the palette number it drew. The
 * loss tests go on to a restore call and then look at the surfaces, the flags and the debug log.
 * The font hooks count their calls in variables shared by the whole file, so these are set to zero
 * before they are counted again.
 */
#include <gtest/gtest.h>

#include "base/diagnostics.h"
#include "gfx_fixture.h"
#include "platform/clock.h"
#include "platform/d3d/d3d.h"
#include "platform/dd/dd.h"
#include "platform/fault.h"
#include "platform/host/headless/headless.h"
#include "platform/present/present.h"

namespace {

// The hooks are lambdas that capture nothing, so they can count only in variables of static
// storage.
int s_fontLost, s_fontReset, s_fontRestore;

class PresentTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    s_fontLost = s_fontReset = s_fontRestore = 0;
    WriteBitmapListFiles();
    // Written after the list's files so that this picture is the one rows 6 and 7 load. Column x
    // holds palette number 1 + x: column 40 holds 41.
    WriteFile("bmp/Character1.bmp", Picture8(64, 2, [](int x, int) { return 1 + x; }));
  }
  void HookFonts() {
    g_DDFontHooks.onLostDevice = [] { ++s_fontLost; };
    g_DDFontHooks.onResetDevice = [] { ++s_fontReset; };
    g_DDFontHooks.restore = [] { ++s_fontRestore; };
  }
  int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search goes on one character after each match, so overlapping matches count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_P(GfxModeTest, PresentsShowTheBackBufferEveryFrame) {
  ASSERT_TRUE(Start(GetParam()));
  for (int frame = 0; frame < 3; ++frame) {
    // The colour changes each frame (30, 31, 32), so a present that shows an earlier picture
    // fails.
    DDFillRect(&g_BackBuffer, 0, 0, 640, 480, uint32_t(30 + frame));
    DDFillRect(&g_BackBuffer, 600, 400, 40, 80, 77);
    Present();
    EXPECT_EQ(Frame(10, 10), ShownEntry(30 + frame)) << frame;
    EXPECT_EQ(Frame(639, 479), ShownEntry(77));
  }
}

TEST_F(PresentTest, FullScreenDirectDrawCopiesWhenAskedTo) {
  ASSERT_TRUE(Start(kModes[2]));
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 50);
  // Nothing is drawn between the two presents. The second can show 50 again only if the first left
  // the back buffer as it was, which a flip does not promise.
  DDPresentDD(1, 60);
  EXPECT_EQ(Frame(5, 5), ShownEntry(50));
  DDPresentDD(0, 120);  // above 60 frames a second: a copy too
  EXPECT_EQ(Frame(5, 5), ShownEntry(50)) << "a copy leaves the back buffer's picture";
}

TEST_F(PresentTest, Direct3DPacesItselfWithoutVsync) {
  ASSERT_TRUE(Start(kModes[5]));
  // Thirty presents at 30 a second take about 1000 ms. The lower bound lets one interval be
  // missing: 29 * 33.3 is about 967.
  const uint32_t t0 = plat::TimeMs();
  for (int i = 0; i < 30; ++i) DDPresentD3D(30, 0, nullptr);
  EXPECT_GE(plat::TimeMs() - t0, 960u);
  EXPECT_LE(plat::TimeMs() - t0, 1100u);
}

TEST_F(PresentTest, APresentFailingForAnotherReasonStillSucceeds) {
  ASSERT_TRUE(Start(kModes[5]));
  // Result 0 goes with a lost device, after which the tests below restore. Another failure must
  // give 1, or a caller would try to restore a device that is not lost.
  plat::fault::Arm("d3d.present.fail");
  EXPECT_EQ(DDPresentD3D(60, 0, nullptr), 1);
}

// Lost device: every present fails until the restore works; drawing is skipped meanwhile; then
// the surfaces come back, blank ones flagged, and the fonts are told both times.
TEST_F(PresentTest, ALostDeviceIsRestored) {
  for (const Mode& m : {kModes[5], kModes[4], kModes[6]}) {
    SCOPED_TRACE(m.name);
    // The totals expected below are for one mode, so the counters and the log start afresh on each
    // pass. Otherwise the second mode would find six failure lines instead of three.
    s_fontLost = s_fontReset = s_fontRestore = 0;
    g_LogStarted = 0;  // a fresh debug log
    ASSERT_TRUE(Start(m));
    HookFonts();
    g_BitmapList[31].nWidth = g_BitmapList[31].nHeight = 8;
    // One row of each kind: 6 has its own file texture, 7 is an alias of it, and 31 is blank and
    // so needs the size set above.
    const int ids[] = {6, 7, 31};
    ASSERT_TRUE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 3));
    SurfaceDesc sys;
    ASSERT_TRUE(DDCreateSurface(&sys, 4, 4, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
    const uint32_t sysRefs = sys.lpDT->lpTexture->RefCount();

    plat::fault::Arm("d3d.present.lost");
    EXPECT_EQ(DDPresentD3D(60, 0, nullptr), 0);
    // Started after the setup, so the empty report checked below covers the drawing done while the
    // device is lost.
    ASSERT_TRUE(CreateReport("Report.txt"));
    for (int frame = 0; frame < 3; ++frame) {
      DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
      DDBlt(&g_BackBuffer, 0, 0, 64, 2, &g_SurfaceTable[6], 0, 0, 1);
      EXPECT_EQ(DDPresentD3D(60, 0, nullptr), 0);
      // Armed on each turn because one arming fails one restore; the restore after the loop is not
      // armed and succeeds.
      plat::fault::Arm("d3d.tcl.lost");
      EXPECT_EQ(DDRestoreSurface(), 0);
    }
    EXPECT_EQ(Reported(), "") << "nothing is drawn into released targets while the device is lost";
    EXPECT_EQ(Count(DebugText(), "復旧失敗…リセット可能な状態ではありません…\n"), 3);
    EXPECT_EQ(DDRestoreSurface(), 1);
    // Every try tells the fonts of the loss, three failed and one successful, but the reset and
    // restore hooks run only for the one that succeeds.
    EXPECT_EQ(s_fontLost, 4);
    EXPECT_EQ(s_fontReset, 1);
    EXPECT_EQ(s_fontRestore, 1);
    EXPECT_EQ(g_SurfaceTable[31].bLost, 1);
    EXPECT_EQ(g_SurfaceTable[6].bLost, 0);
    EXPECT_EQ(g_WorkSD.bLost, 1);
    EXPECT_EQ(sys.bLost, 1) << "a blank system texture keeps its texture but is flagged";
    EXPECT_EQ(sys.lpDT->lpTexture->RefCount(), sysRefs) << "no level reference leaks";
    EXPECT_NE(DebugText().find("Restore Out\n"), std::string::npos);

    DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
    DDBlt(&g_BackBuffer, 0, 0, 64, 2, &g_SurfaceTable[6], 0, 0, 1);
    DDBlt(&g_BackBuffer, 0, 10, 32, 2, &g_SurfaceTable[7], 0, 0, 1);
    DDBlt(&g_BackBuffer, 100, 0, 8, 8, &g_SurfaceTable[31], 0, 0, 1);
    EXPECT_EQ(DDPresentD3D(60, 0, nullptr), 1);
    // Column 40 holds 1 + 40. The alias shows its 32-pixel cell flipped, so its column 0 comes
    // from column 31, which holds 32.
    EXPECT_EQ(Frame(40, 1), ShownEntry(41)) << "file textures have their pixels again";
    EXPECT_EQ(Frame(0, 10), ShownEntry(32)) << "the alias draws from its base's new texture";
    EXPECT_EQ(Frame(101, 1), ShownEntry(0)) << "blank targets come back as the key colour";
    DDReleaseSurface(&sys);
    DDRelease();
  }
}

TEST_F(PresentTest, AFailedResetIsTriedAgain) {
  ASSERT_TRUE(Start(kModes[5]));
  plat::fault::Arm("d3d.present.lost");
  EXPECT_EQ(DDPresentD3D(60, 0, nullptr), 0);
  // The device has to stay marked as lost after a failed reset, or the second call would find
  // nothing to do and the frame below would not come back.
  plat::fault::Arm("d3d.reset");
  EXPECT_EQ(DDRestoreSurface(), 0);
  EXPECT_EQ(DDRestoreSurface(), 1);
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 99);
  DDPresentD3D(60, 0, nullptr);
  EXPECT_EQ(Frame(0, 0), ShownEntry(99));
}

// Lost DirectDraw surfaces: restored and reloaded, blank ones flagged, the 8-bit palette set
// again from the palette shown; nothing is done while nothing is lost.
TEST_F(PresentTest, LostDirectDrawSurfacesAreRestored) {
  ASSERT_TRUE(Start(kModes[0]));
  HookFonts();
  g_BitmapList[31].nWidth = g_BitmapList[31].nHeight = 8;
  const int ids[] = {6, 31};
  ASSERT_TRUE(DDCreateSurfaceFromBitmapList(g_SurfaceTable, ids, 2));
  EXPECT_TRUE(DDRestore());
  EXPECT_EQ(s_fontRestore, 0) << "no loss, no work";

  // Changed in the shown palette only, without telling the screen. Finding green 2 in the hardware
  // palette afterwards proves that the restore reads g_PalScreen and not the base palette.
  g_PalScreen[41] = PALETTEENTRY{1, 2, 3, 0};
  lpDD->LoseSurfaces();
  EXPECT_TRUE(DDRestore());
  EXPECT_EQ(s_fontRestore, 1);
  EXPECT_EQ(g_SurfaceTable[31].bLost, 1);
  EXPECT_EQ(g_SurfaceTable[6].bLost, 0);
  EXPECT_EQ(PixelOf(&g_SurfaceTable[6], 40, 0), 41u);
  PALETTEENTRY hw[256];
  lpDDPalette->GetEntries(0, 256, hw);
  EXPECT_EQ(hw[41].g, 2);
}

// A null fault arms nothing. The off result is not looked at when on is 0, since a mode that was
// not entered is not left.
struct DialogCase {
  Mode mode;
  const char* fault;
  int on, off;  // results
};

// Dialog mode: a no-op windowed; full screen it shows the cursor once and hides it again.
TEST_F(PresentTest, DialogModeAroundABox) {
  const DialogCase cases[] = {
      {kModes[3], nullptr, 1, 1}, {kModes[6], nullptr, 1, 1}, {kModes[2], nullptr, 1, 1},
      {kModes[5], nullptr, 1, 1}, {kModes[2], "dd.flip_to_gdi", 0, 1}, {kModes[5], "d3d.set_dialog_box_mode", 0, 1},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(std::string(c.mode.name) + (c.fault ? c.fault : ""));
    while (DDCursorCount() < 0) DDShowCursor(true);  // as at program start
    ASSERT_TRUE(Start(c.mode));
    // Taken after Start, so whatever starting the mode does to the cursor count does not enter the
    // comparison at the end.
    const int before = DDCursorCount();
    if (c.fault) plat::fault::Arm(plat::fault::Name::Find(c.fault));
    EXPECT_EQ(DDSetDialogMode(1), c.on);
    if (c.on) {
      EXPECT_GE(DDCursorCount(), 0);
      EXPECT_EQ(DDSetDialogMode(0), c.off);
    }
    // This holds after a failed entry as well: a call that returns 0 must not leave the cursor
    // shown.
    EXPECT_EQ(DDCursorCount(), before);
    DDRelease();
  }
}

TEST_F(PresentTest, MessageBoxesInFullScreen) {
  ASSERT_TRUE(Start(kModes[5]));
  EXPECT_EQ(ShowMessageBox("本文", "題", plat::kBoxOk), 1);
  // Taking the boxes also empties the list, so the check for no box below sees only the second
  // call.
  auto boxes = plat::headless::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, window);
  // When dialog mode cannot be entered, no box is opened: DDMesBox returns 0 and the text and
  // caption go to the debug log instead.
  plat::fault::Arm("d3d.set_dialog_box_mode");
  EXPECT_EQ(DDMesBox("本文", "題", plat::kBoxOk), 0);
  EXPECT_TRUE(plat::headless::TakeMessageBoxes().empty());
  EXPECT_NE(DebugText().find("DDMesBox 失敗! 本文, 題\n"), std::string::npos);
}

}  // namespace
