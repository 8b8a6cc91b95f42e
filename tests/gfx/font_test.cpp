#include "gfx/font.h"

#include <gtest/gtest.h>

#include <string>

#include "app/diagnostics.h"
#include "gfx/dd_present.h"
#include "gfx_mode_fixture.h"
#include "platform/d3d/d3d.h"
#include "platform/dd/dd.h"
#include "platform/fault.h"

namespace {

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The program's one font in each mode. Unless a test wants the system face, the built-in face stands in
// (its glyphs are known: see platform/text_engine.h).
class FontModes : public StartedModeTest {
 protected:
  void MakeFont(bool systemFace = false, int cellW = 0) {
    if (!systemFace) plat::fault::Arm("text.font", -1);
    config_ = g_FontConfig[0];
    config_.nCellWidth = cellW;
    config_.nAtlasMode = GetParam().d3d ? 0 : 1;
    DDCreateFonts(&font_, &config_, 1);
    ASSERT_TRUE(font_.Usable());
  }
  void TearDown() override {
    font_.Release();
    StartedModeTest::TearDown();
  }

  // Pixels of the block that differ from the background number, and whether all of them are the font colour.
  int ChangedPixels(SurfaceDesc* sd, int x, int y, int w, int h, uint32_t background, uint32_t ink, bool* allInk) {
    int n = 0;
    *allInk = true;
    for (uint32_t p : Block(sd, x, y, w, h)) {
      if (p == background) continue;
      ++n;
      if (p != ink) *allInk = false;
    }
    return n;
  }

  // "AB\nC" of the built-in face drawn at (x, y): A and B side by side, C one line lower, 43 + 43 + 44 ink
  // pixels in the font colour and nothing else changed around them.
  void ExpectBuiltinText(SurfaceDesc* sd, int x, int y, uint32_t background, uint32_t ink) {
    bool allInk = false;
    EXPECT_EQ(ChangedPixels(sd, x - 10, y - 10, 40, 50, background, ink, &allInk), 43 + 43 + 44);
    EXPECT_TRUE(allInk);
    EXPECT_EQ(Pixel(sd, x, y), ink);
    EXPECT_EQ(Pixel(sd, x + 8, y), ink);
    EXPECT_EQ(Pixel(sd, x + 7, y), background) << "the cell's last column stays";
    EXPECT_EQ(Pixel(sd, x, y + 16), ink);
    EXPECT_EQ(Pixel(sd, x + 8, y + 16), background);
  }

  FontConfig config_;
  Font font_;
};

TEST_P(FontModes, ExtentsCountEveryLine) {
  MakeFont();
  const struct {
    const char* text;
    int cx, cy;
  } cases[] = {
      {"AB\nC", 16, 32}, {"AB\n", 16, 32}, {"", 0, 16}, {"A\n\nBBB", 24, 48}, {"日本", 32, 16}, {"\x82", 8, 16},
  };
  for (const auto& c : cases) {
    plat::TextSize size;
    font_.GetTextExtent(&size, c.text);
    EXPECT_EQ(size.cx, c.cx) << c.text;
    EXPECT_EQ(size.cy, c.cy) << c.text;
  }
  font_.m_nCellWidth = 16;
  plat::TextSize fixed;
  font_.GetFixedTextExtent(&fixed, "日本A\nAB");
  EXPECT_EQ(fixed.cx, 48);
  EXPECT_EQ(fixed.cy, 32);
}

TEST_P(FontModes, DrawsProportionalTextAtItsPositionInTheFontColour) {
  MakeFont();
  const uint32_t ink = NumberPixel(255), background = NumberPixel(3);
  Clear(3);
  font_.DrawText(&g_BackBuffer, 100, 50, "AB\nC", 0);
  ExpectBuiltinText(&g_BackBuffer, 100, 50, background, ink);
}

TEST_P(FontModes, DrawsIntoASystemMemorySurfaceThroughTheWorkSurface) {
  MakeFont();
  SurfaceDesc sys;
  ASSERT_TRUE(DDCreateSurface(&sys, 64, 48, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
  const uint32_t ink = NumberPixel(255, &sys);
  DDFillRect(&sys, 0, 0, 64, 48, 3);
  const uint32_t background = Pixel(&sys, 0, 0);
  font_.DrawText(&sys, 20, 10, "AB\nC", 0);
  ExpectBuiltinText(&sys, 20, 10, background, ink);
  DDReleaseSurface(&sys);
}

TEST_P(FontModes, JapaneseInTheSystemFaceIsDrawnAndMeasured) {
  MakeFont(true);
  plat::TextSize size;
  font_.GetTextExtent(&size, "日本語");
  EXPECT_EQ(size.cx, 48);
  EXPECT_EQ(size.cy, 16);
  const uint32_t ink = NumberPixel(255), background = NumberPixel(3);
  Clear(3);
  font_.DrawText(&g_BackBuffer, 200, 100, "日本語", 0);
  bool allInk = false;
  const int inside = ChangedPixels(&g_BackBuffer, 200, 100, 48, 16, background, ink, &allInk);
  EXPECT_GT(inside, 100);
  EXPECT_TRUE(allInk);
  EXPECT_EQ(ChangedPixels(&g_BackBuffer, 180, 80, 90, 60, background, ink, &allInk), inside)
      << "no ink outside the text's extent";
}

TEST_P(FontModes, KeepsDrawingAfterADeviceLoss) {
  MakeFont();
  const uint32_t ink = NumberPixel(255);
  if (GetParam().d3d) {
    lpDevice->LoseDevice();
    EXPECT_EQ(DDRestoreSurface(), 1);
  } else {
    lpDD->LoseSurfaces();
    EXPECT_TRUE(DDRestore());
  }
  const uint32_t background = NumberPixel(3);
  Clear(3);
  font_.DrawText(&g_BackBuffer, 100, 50, "AB\nC", 0);
  ExpectBuiltinText(&g_BackBuffer, 100, 50, background, ink);
}

TEST_P(FontModes, TheProgramsConfigurationLogsTheMissingCellWidthUnderDirectDrawOnly) {
  MakeFont();
  EXPECT_EQ(Occurrences(DebugText(), "※フォントクラスで文字間が未設定！"), GetParam().d3d ? 0 : 1);
  EXPECT_EQ(font_.m_lpFastFont_Half, nullptr);
  EXPECT_EQ(font_.m_lpFastFont_FullAdd, nullptr);
}

TEST_P(FontModes, AMissingFaceIsReportedAndTheBuiltInFaceDraws) {
  MakeFont();
  EXPECT_EQ(Occurrences(Reported(), "フォントが見つかりません"), 1);
  Clear(3);
  font_.DrawText(&g_BackBuffer, 10, 10, "A", 0);
  EXPECT_EQ(Pixel(&g_BackBuffer, 10, 10), NumberPixel(255));
}

TEST_P(FontModes, ReleaseIsIdempotentAndUnlistsTheFont) {
  MakeFont();
  ASSERT_EQ(g_FontList.size(), 1u);
  EXPECT_EQ(g_FontList[0], &font_);
  font_.Release();
  EXPECT_TRUE(g_FontList.empty());
  EXPECT_FALSE(font_.Usable());
  EXPECT_EQ(font_.DrawText(&g_BackBuffer, 0, 0, "A", 0), 0);
  font_.Release();
  EXPECT_TRUE(g_FontList.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, FontModes, ::testing::ValuesIn(kModes), ModeName);

}  // namespace
