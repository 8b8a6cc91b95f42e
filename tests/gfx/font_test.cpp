/*
 * Measures and draws text with one Font in each mode and compares the pixels with the known shapes
 * of the built-in face. MakeFont or MakeAtlasFont arms the font fault, creates font_ from a
 * changed copy of the first configuration, and the test then draws and reads pixels back.
 * FontModes covers text without glyph atlases, device loss and release; AtlasModes adds the table
 * of one-byte codes and the growing atlas of two-byte characters. The font has to be released
 * before the mode it was created in, which TearDown sees to.
 */
#include "gfx/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "gfx/dd_present.h"
#include "gfx_mode_fixture.h"
#include "platform/d3d/d3d.h"
#include "platform/dd/dd.h"
#include "platform/fault.h"

namespace {

// Counts overlapping matches too, since the search goes on one character after each match.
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
    // Armed before the font is created, because the face is chosen during creation.
    if (!systemFace) plat::fault::Arm("text.font", -1);
    // Works on a copy, so the program's own configuration stays unchanged for later tests.
    config_ = g_FontConfig[0];
    config_.nCellWidth = cellW;
    config_.nAtlasMode = GetParam().d3d ? 0 : 1;
    DDCreateFonts(&font_, &config_, 1);
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on with
    // an unusable font.
    ASSERT_TRUE(font_.Usable());
  }
  void TearDown() override {
    // The font goes while its mode is still up. Tests that have already released it may come
    // through here again, since Release can be repeated.
    font_.Release();
    StartedModeTest::TearDown();
  }

  // Pixels of the block that differ from the background number, and whether all of them are the font colour.
  int ChangedPixels(SurfaceDesc* sd, int x, int y, int w, int h, uint32_t background, uint32_t ink, bool* allInk) {
    int n = 0;
    *allInk = true;
    // With no changed pixel at all, allInk stays true, so callers must check the count as well.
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
    // The text takes 16 x 32 pixels. The block leaves 10 free on the left and above, 14 on the
    // right and 8 below, so stray ink near the text makes the count too high.
    EXPECT_EQ(ChangedPixels(sd, x - 10, y - 10, 40, 50, background, ink, &allInk), 43 + 43 + 44);
    EXPECT_TRUE(allInk);
    // Cells are 8 wide and 16 high: B starts at x + 8 and C at y + 16. C is alone on its line, so
    // the place under B stays background.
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
  // The width is that of the longest line and every newline adds 16, even at the end of the text.
  // An empty text still has one line. Two-byte characters take 16, and a lead byte alone counts as
  // one narrow character of 8.
  for (const auto& c : cases) {
    plat::TextSize size;
    font_.GetTextExtent(&size, c.text);
    EXPECT_EQ(size.cx, c.cx) << c.text;
    EXPECT_EQ(size.cy, c.cy) << c.text;
  }
  font_.m_nCellWidth = 16;
  plat::TextSize fixed;
  font_.GetFixedTextExtent(&fixed, "日本A\nAB");
  // In fixed cells the narrow A takes a full 16 as well: three characters give 48, where the
  // proportional width would be 40.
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
  // This surface may keep its pixels in another format than the back buffer, so both the ink and
  // the background value are taken from it.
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
  // The shapes of the system face are not known here, so the test asks for a fair amount of ink,
  // not an exact number.
  EXPECT_GT(inside, 100);
  EXPECT_TRUE(allInk);
  // The larger block reaches 20 pixels further left and up and contains the first one. Equal
  // counts mean that all the ink lies inside the measured extent.
  EXPECT_EQ(ChangedPixels(&g_BackBuffer, 180, 80, 90, 60, background, ink, &allInk), inside)
      << "no ink outside the text's extent";
}

TEST_P(FontModes, KeepsDrawingAfterADeviceLoss) {
  MakeFont();
  const uint32_t ink = NumberPixel(255);
  // The same font object is used after the loss without being created again, so the restore has to
  // renew whatever it draws with.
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
  // MakeFont leaves the cell width at 0 and asks for atlases under DirectDraw only. There the
  // missing width is logged once; in neither case is an atlas made.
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
  // The list holds plain pointers to the fonts, so a released font must leave it, or a later
  // restore could reach an object that is gone.
  ASSERT_EQ(g_FontList.size(), 1u);
  EXPECT_EQ(g_FontList[0], &font_);
  font_.Release();
  EXPECT_TRUE(g_FontList.empty());
  EXPECT_FALSE(font_.Usable());
  // Drawing with a released font returns 0 and does not fail.
  EXPECT_EQ(font_.DrawText(&g_BackBuffer, 0, 0, "A", 0), 0);
  font_.Release();
  EXPECT_TRUE(g_FontList.empty());
}

TEST_P(FontModes, DestroyedAgainOnceTheBackEndIsGone) {
  // Held by pointer so that the test decides when the destructor runs: after DDRelease, as for a
  // static object at exit. TearDown then meets a font_ that was never created and a back end
  // already released.
  auto font = std::make_unique<Font>();
  plat::fault::Arm("text.font", -1);
  DDCreateFonts(font.get(), &g_FontConfig[0], 1);
  ASSERT_TRUE(font->Usable());
  font->Release();
  DDRelease();
  font.reset();  // the static object's destruction at exit
  EXPECT_TRUE(g_FontList.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, FontModes, ::testing::ValuesIn(kModes), ModeName);

}  // namespace

namespace {

// Fixed cells of 16 x 16 with both glyph atlases, in the built-in face.
class AtlasModes : public FontModes {
 protected:
  void MakeAtlasFont() {
    plat::fault::Arm("text.font", -1);
    config_ = g_FontConfig[0];
    config_.nCellWidth = 16;
    config_.nAtlasMode = 1;
    DDCreateFonts(&font_, &config_, 1);
    // Both atlases need the cell width of 16 as well as the atlas mode; the tests below use these
    // pointers without checking them again.
    ASSERT_NE(font_.m_lpFastFont_Half, nullptr);
    ASSERT_NE(font_.m_lpFastFont_FullAdd, nullptr);
  }
  // Which pixels of a 16 x 16 cell differ from its top-right pixel (never ink in the built-in face).
  std::vector<bool> InkOf(SurfaceDesc* sd, int x, int y) {
    const std::vector<uint32_t> px = Block(sd, x, y, 16, 16);
    std::vector<bool> ink;
    // Ink is judged against the cell's own corner and not a fixed colour, so a cell in an atlas
    // compares equal to its copy on the back buffer even where the pixel values differ. Index row
    // * 16 + column finds a pixel.
    for (uint32_t p : px) ink.push_back(p != px[15]);
    return ink;
  }
  int Count(const std::vector<bool>& ink) { return static_cast<int>(std::count(ink.begin(), ink.end(), true)); }
  int CountGlyph(const char* ch) {
    int n = 0;
    // Compares both bytes of the code, so it is meant for two-byte characters only.
    for (const FastFont::Glyph& g : font_.m_lpFastFont_FullAdd->m_Glyphs)
      n += g.code[0] == static_cast<unsigned char>(ch[0]) && g.code[1] == static_cast<unsigned char>(ch[1]);
    return n;
  }
};

TEST_P(AtlasModes, PreloadsTwoHundredFiftySixCharacters) {
  MakeAtlasFont();
  const FastFont* full = font_.m_lpFastFont_FullAdd;
  EXPECT_EQ(full->m_nCount, 256);
  EXPECT_EQ(full->m_nColumns, 32);
  // Rows of 16 pixels: 32 make a surface 512 high, 30 make one 480 high.
  EXPECT_EQ(full->m_nRows, GetParam().d3d ? 32 : 30);
  // A character that stands twice in the preloaded set keeps two cells. The absent one is what a
  // later test adds.
  EXPECT_EQ(CountGlyph("ト"), 2);
  EXPECT_EQ(CountGlyph("ド"), 0);
  EXPECT_EQ(CountGlyph("０"), 1);
  // Glyph n lies in cell n: "０" is the first, "：" the last.
  EXPECT_EQ(full->m_Glyphs.front().x, 0);
  // Glyph 255 in 32 columns: 255 % 32 = 31 across and 255 / 32 = 7 down.
  EXPECT_EQ(full->m_Glyphs[255].x, 31 * 16);
  EXPECT_EQ(full->m_Glyphs[255].y, 7 * 16);
  // The cast is there because InkOf takes a surface it could change; it only reads here.
  EXPECT_GT(Count(InkOf(const_cast<SurfaceDesc*>(&full->m_Surface), 31 * 16, 7 * 16)), 40);
}

TEST_P(AtlasModes, HalfTableCellHoldsItsCode) {
  MakeAtlasFont();
  SurfaceDesc* table = &font_.m_lpFastFont_Half->m_Surface;
  // 0xB6: row 11, column 6; the built-in glyph sits at (cell width / 8, line height / 16 - 1).
  const std::vector<bool> ink = InkOf(table, 6 * 16, 11 * 16);
  EXPECT_TRUE(ink[0 * 16 + 2]);
  EXPECT_TRUE(ink[15 * 16 + 2]);
  // The face draws the code's bits as pixels, with bit n at column 2 + 1 + n of this row. 0xB6 is
  // 10110110 in binary, so bit 1 is ink and bit 0 is not.
  EXPECT_TRUE(ink[2 * 16 + 2 + 1 + 1]) << "bit 1 of 0xB6";
  EXPECT_FALSE(ink[2 * 16 + 2 + 1 + 0]) << "bit 0 of 0xB6";
  EXPECT_FALSE(ink[0 * 16 + 9]);
  EXPECT_EQ(Count(InkOf(table, 0, 0)), 0) << "row 0 (control codes) stays empty";

  const uint32_t background = NumberPixel(3);
  Clear(3);
  font_.DrawText(&g_BackBuffer, 64, 64, "\xB6", 0);
  EXPECT_EQ(InkOf(&g_BackBuffer, 64, 64), ink) << "drawn from the table";
  EXPECT_NE(Pixel(&g_BackBuffer, 66, 64), background);
}

TEST_P(AtlasModes, NewCharactersJoinTheAtlasOnceAndSurviveALoss) {
  MakeAtlasFont();
  FastFont* full = font_.m_lpFastFont_FullAdd;
  Clear(3);
  font_.DrawText(&g_BackBuffer, 100, 100, "ド", 0);
  EXPECT_EQ(full->m_nCount, 257);
  ASSERT_EQ(CountGlyph("ド"), 1);
  // A copy, not a reference: the glyph list may move when it grows, and the old position is needed
  // after the loss.
  const FastFont::Glyph added = full->m_Glyphs.back();
  EXPECT_EQ(added.index, 256);
  const std::vector<bool> cell = InkOf(&full->m_Surface, added.x, added.y);
  // The built-in two-byte glyph: the outline of columns 0..14, rows 0..15, at the cell's corner.
  EXPECT_TRUE(cell[0] && cell[14] && cell[15 * 16]);
  EXPECT_FALSE(cell[15]);
  // The outline of a box 15 wide and 16 high has 2 * 15 + 2 * 14 = 58 pixels; marks inside it may
  // add more.
  EXPECT_GE(Count(cell), 58);
  EXPECT_EQ(InkOf(&g_BackBuffer, 100, 100), cell);

  font_.DrawText(&g_BackBuffer, 200, 100, "ド", 0);
  EXPECT_EQ(full->m_nCount, 257) << "the second use draws from the atlas";
  EXPECT_EQ(InkOf(&g_BackBuffer, 200, 100), cell);

  if (GetParam().d3d) {
    lpDevice->LoseDevice();
    ASSERT_EQ(DDRestoreSurface(), 1);
  } else {
    lpDD->LoseSurfaces();
    ASSERT_TRUE(DDRestore());
  }
  // The restore must not add glyphs again or hand out new cells: the list keeps its order, and
  // each character is drawn back where it was.
  EXPECT_EQ(full->m_nCount, 257);
  EXPECT_EQ(full->m_Glyphs.back().index, 256);
  EXPECT_EQ(InkOf(&full->m_Surface, added.x, added.y), cell) << "rendered again into the same cell";
  EXPECT_TRUE(InkOf(&font_.m_lpFastFont_Half->m_Surface, 6 * 16, 11 * 16)[2]) << "the table is rendered again too";
}

TEST_P(AtlasModes, AFullAtlasDrawsNewCharactersDirectly) {
  MakeAtlasFont();
  FastFont* full = font_.m_lpFastFont_FullAdd;
  // Makes the atlas full without drawing hundreds of characters. A new one must then still appear
  // on the screen, but without a cell or an entry in the list.
  full->m_nCapacity = full->m_nCount;
  const uint32_t background = NumberPixel(3);
  Clear(3);
  font_.DrawText(&g_BackBuffer, 300, 200, "ゑ", 0);
  EXPECT_EQ(full->m_nCount, 256);
  EXPECT_EQ(CountGlyph("ゑ"), 0);
  EXPECT_NE(Pixel(&g_BackBuffer, 300, 200), background);
  const std::vector<bool> ink = InkOf(&g_BackBuffer, 300, 200);
  EXPECT_TRUE(ink[0] && ink[14] && ink[15 * 16]);
  EXPECT_GE(Count(ink), 58);
}

TEST_P(AtlasModes, LowercaseLettersBecomeIcons) {
  plat::fault::Arm("text.font", -1);
  SurfaceDesc icons;
  // One icon cell for each letter from a to z. Only the first two are filled, with 9 and 10, so
  // the colour tells which column was taken.
  ASSERT_TRUE(DDCreateSurface(&icons, 26 * 16, 16, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDFillRect(&icons, 0, 0, 16, 16, 9);
  DDFillRect(&icons, 16, 0, 16, 16, 10);
  // Created directly and not through the configuration, since the icon surface is passed here.
  font_.Create("", 0, 16, 16, 16, 255, nullptr, 1, 255, &icons, 0);
  const uint32_t ink = NumberPixel(255), background = NumberPixel(3);
  Clear(3);
  font_.DrawText(&g_BackBuffer, 100, 100, "XabY", 0);
  // Four cells start at 100, 116, 132 and 148. Letters begin two pixels into their cell, at 102
  // and 150, while icons fill theirs from the first column to the last, 116 to 131 for a.
  EXPECT_EQ(Pixel(&g_BackBuffer, 102, 100), ink) << "X in the first cell";
  EXPECT_EQ(Pixel(&g_BackBuffer, 116, 100), NumberPixel(9)) << "a: icon column 0";
  EXPECT_EQ(Pixel(&g_BackBuffer, 131, 115), NumberPixel(9));
  EXPECT_EQ(Pixel(&g_BackBuffer, 132, 100), NumberPixel(10)) << "b: icon column 1";
  EXPECT_EQ(Pixel(&g_BackBuffer, 150, 100), ink) << "Y in the fourth cell";
  EXPECT_EQ(Pixel(&g_BackBuffer, 148, 100), background);
  // Released before the icon surface that it draws from.
  font_.Release();
  DDReleaseSurface(&icons);
}

// Runs only the tests written for AtlasModes; those of FontModes are not repeated through
// inheritance.
INSTANTIATE_TEST_SUITE_P(Modes, AtlasModes, ::testing::ValuesIn(kModes), ModeName);

}  // namespace
