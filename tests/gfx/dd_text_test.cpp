#include "gfx/dd_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx_mode_fixture.h"

namespace {

std::vector<PutStringCell> Layout(const std::string& text, int x = 0, int y = 0, int cellW = 16, int cellH = 16,
                                  int wrap = 640) {
  std::vector<PutStringCell> cells;
  PutStringLayout layout(text.c_str(), x, y, cellW, cellH, wrap);
  PutStringCell c;
  while (layout.Next(&c)) cells.push_back(c);
  return cells;
}

struct CellCase {
  std::string text;
  int column, row;
};

TEST(PutStringLayout, MapsKanaCodesToTheirSheetCells) {
  const CellCase cases[] = {
      {"\xB6", 6, 1},      // か in hiragana mode (the start)
      {"^\xB6", 6, 11},    // ｶ
      {"^@\xB6", 6, 1},    // back to hiragana
      {"\xA1", 1, 10},     // ｡ in both modes
      {"^\xA1", 1, 10},
      {"\xA6", 6, 0},      // を
      {"\xBF", 15, 1},     // そ
      {"\xC0", 0, 8},      // た
      {"\xDD", 13, 9},     // ん
      {"\xDE", 14, 13},    // ﾞ is its own cell in both modes
      {"^\xDF", 15, 13},
      {"A", 1, 4},
      {"7", 7, 3},
      {"\x82", 2, 8},      // a lead byte is just a byte: its natural cell
  };
  for (const CellCase& c : cases) {
    const std::vector<PutStringCell> cells = Layout(c.text);
    ASSERT_EQ(cells.size(), 1u) << c.text;
    EXPECT_EQ(cells[0].column, c.column) << c.text;
    EXPECT_EQ(cells[0].row, c.row) << c.text;
  }
}

TEST(PutStringLayout, LineCodesAndSkippedCharacters) {
  struct Case {
    std::string text;
    std::vector<std::pair<int, int>> positions;
  } cases[] = {
      {"AB:CD", {{10, 20}, {18, 20}, {10, 28}, {18, 28}}},
      {"AB\nCD", {{10, 20}, {18, 20}, {10, 28}, {18, 28}}},
      {"A$B", {{10, 20}, {18, 20}}},
      {"A^@B", {{10, 20}, {18, 20}}},
      {"::A", {{10, 36}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const std::vector<PutStringCell> cells = Layout(c.text, 10, 20, 8, 8);
    ASSERT_EQ(cells.size(), c.positions.size()) << c.text;
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(cells[i].x, c.positions[i].first) << c.text << " #" << i;
      EXPECT_EQ(cells[i].y, c.positions[i].second) << c.text << " #" << i;
    }
  }
}

TEST(PutStringLayout, WrapsWhenTheOffsetReachesTheScreenWidth) {
  const std::vector<PutStringCell> cells = Layout(std::string(41, 'X'), 5, 0);
  ASSERT_EQ(cells.size(), 41u);
  EXPECT_EQ(cells[39].x, 5 + 39 * 16);
  EXPECT_EQ(cells[39].y, 0);
  EXPECT_EQ(cells[40].x, 5);
  EXPECT_EQ(cells[40].y, 16);
  // No wrap width: one long line.
  EXPECT_EQ(Layout(std::string(41, 'X'), 0, 0, 16, 16, 0)[40].y, 0);
}

// A sheet of 8 x 8 cells, each filled with its own palette number (row * 16 + column), drawn through
// DDPutString: each destination cell shows which sheet cell was drawn.
class PutStringModes : public StartedModeTest {
 protected:
  void MakeSheet() {
    ASSERT_TRUE(DDCreateSurface(&sheet_, 128, 128, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    DDBeginFill();
    for (int n = 1; n < 256; ++n) DDFillRect(&sheet_, (n % 16) * 8, (n / 16) * 8, 8, 8, n);
    DDEndFill();
  }
  void TearDown() override {
    DDReleaseSurface(&sheet_);
    StartedModeTest::TearDown();
  }
  SurfaceDesc sheet_;
};

TEST_P(PutStringModes, DrawsTheCellsOfTheMarkUp) {
  MakeSheet();
  std::vector<uint32_t> numbers(256);
  for (int n = 0; n < 256; ++n) numbers[n] = NumberPixel(n);
  Clear(3);
  // か, ｶ, ｡ (katakana mode), then a new line: ｡ (hiragana mode), A
  DDPutString(&g_BackBuffer, 16, 24, 8, 8, &sheet_, "\xB6^\xB6\xA1:@\xA1$A");
  const struct {
    int x, y, number;
  } expected[] = {
      {16, 24, 1 * 16 + 6}, {24, 24, 11 * 16 + 6}, {32, 24, 10 * 16 + 1}, {16, 32, 10 * 16 + 1}, {24, 32, 0x41},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(Pixel(&g_BackBuffer, e.x, e.y), numbers[e.number]) << e.x << "," << e.y;
    EXPECT_EQ(Pixel(&g_BackBuffer, e.x + 7, e.y + 7), numbers[e.number]) << e.x << "," << e.y;
  }
  EXPECT_EQ(Pixel(&g_BackBuffer, 40, 24), numbers[3]) << "nothing after the third cell";
  EXPECT_EQ(Pixel(&g_BackBuffer, 32, 32), numbers[3]) << "'$' takes no cell";
}

TEST_P(PutStringModes, PrintfCutsLongTextsAt255Characters) {
  MakeSheet();
  const uint32_t a = NumberPixel(0x41);
  Clear(3);
  const std::string tail(300, 'A');
  DDPrintf(&g_BackBuffer, 0, 0, 8, 8, &sheet_, "%s", tail.c_str());
  // 255 cells at 8 pixels wrap every 80 cells: rows 0..3, the fourth holding 15.
  EXPECT_EQ(Pixel(&g_BackBuffer, 14 * 8, 24), a);
  EXPECT_NE(Pixel(&g_BackBuffer, 15 * 8, 24), a);
}

INSTANTIATE_TEST_SUITE_P(Modes, PutStringModes, ::testing::ValuesIn(kModes), ModeName);

}  // namespace
