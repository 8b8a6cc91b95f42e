/*
 * Holds the current stage as a header plus cell grids stored row by row, and builds, clears and
 * resizes them. The header's sizes drive the grid code: a new stage fills the header first and
 * sizes its cells from it, while a resize works on copies under the old header and updates the
 * sizes last. Fresh heroes and walls come from entry 1 of the shared palette when it has one. A
 * resize that runs out of memory leaves header and grids as they were, and a background that
 * cannot be built asks the main window to close.
 */
#include "stage/stage_model.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/diagnostics.h"
#include "base/guarded_access.h"
#include "platform/fault.h"
#include "platform/sysinfo.h"
#include "stage/stage_hooks.h"

StageHeader g_StageHeader;
CellGrid g_StageGrid;
CellGrid g_UndoGrid;
CellGrid g_Palette;
char g_BlockNames[kPaletteSize][kNameSize];
char g_CharaNames[kPaletteSize][kNameSize];
char g_ItemNames[kPaletteSize][kNameSize];

// The last byte is overwritten with NUL, so size must already count the terminator. Size 0 gives a
// message without text, and a failed allocation throws std::bad_alloc.
ItemMessage ItemMessage::FromBytes(const char* data, size_t size) {
  ItemMessage m;
  if (size == 0) return m;
  if (plat::fault::Hit("stage.alloc")) throw std::bad_alloc();
  std::shared_ptr<char[]> text(new char[size]);
  std::memcpy(text.get(), data, size);
  text[size - 1] = 0;
  m.m_text = std::move(text);
  m.m_size = size;
  return m;
}

ItemMessage ItemMessage::FromString(const char* text) { return FromBytes(text, std::strlen(text) + 1); }

bool ItemMessage::operator==(const ItemMessage& o) const {
  if (m_size != o.m_size) return false;
  return m_size == 0 || std::memcmp(m_text.get(), o.m_text.get(), m_size) == 0;
}

// Doubles are compared by their bits: 0.0 and -0.0 differ, while two NaNs with the same bits are
// equal. The file name is compared over its whole buffer, so bytes after the NUL count too.
bool StageHeader::operator==(const StageHeader& o) const {
  auto bits = [](double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
  };
  return nBackground == o.nBackground && nWidthPx == o.nWidthPx && nWidth == o.nWidth &&
         nWidthShift == o.nWidthShift && nHeightPx == o.nHeightPx && nHeight == o.nHeight &&
         nTimeLimit == o.nTimeLimit && dwSwitch == o.dwSwitch && nAutoScrollX == o.nAutoScrollX &&
         nAutoScrollY == o.nAutoScrollY && std::memcmp(szBgmFile, o.szBgmFile, sizeof szBgmFile) == 0 &&
         std::memcmp(byReserved300, o.byReserved300, 4) == 0 && bits(dGravity) == bits(o.dGravity) &&
         nFrameRate == o.nFrameRate && nHitLevel == o.nHitLevel && nSubSteps == o.nSubSteps &&
         std::memcmp(byReserved324, o.byReserved324, 4) == 0 && bits(dSubSteps) == bits(o.dSubSteps) &&
         bits(dSubSteps2) == bits(o.dSubSteps2) && bits(dSpeedLimit) == bits(o.dSpeedLimit) &&
         bits(dGravityStep) == bits(o.dGravityStep) && bits(dSpeedLimitStep) == bits(o.dSpeedLimitStep) &&
         nSubSteps6 == o.nSubSteps6 && nSubSteps30 == o.nSubSteps30 && nScrollMinX == o.nScrollMinX &&
         nScrollMaxX == o.nScrollMaxX && nScrollMinY == o.nScrollMinY && nScrollMaxY == o.nScrollMaxY &&
         std::memcmp(byReserved392, o.byReserved392, sizeof byReserved392) == 0;
}

// The shift that replaces a multiplication by the width, 5 for 32. Widths that are not a power of
// two give 0, the same as width 1.
int Log2Width(int w) {
  if (w <= 0 || (w & (w - 1)) != 0) return 0;
  int s = 0;
  while ((1 << s) < w) ++s;
  return s;
}

namespace {

// Puts a hero in cell 0. Without a palette entry 1 the cell keeps its other chara fields and only
// the class is set; a negative facing leaves the facing alone.
void PlaceFreshHero(CellGrid& grid, int facingFromPalette) {
  Cell& c0 = CellAt(grid, 0);
  if (g_Palette.size() > 1) c0.chara = g_Palette[1].chara;
  c0.chara.cClass = CHARA_HERO;
  if (facingFromPalette >= 0) c0.chara.cFacing = static_cast<int8_t>(facingFromPalette);
}

// Moves the hero to cell 0 when the new size leaves its start cell out.
void KeepHeroInside(const StageHeader& h, CellGrid& grid, bool columns, int limit) {
  StartCell s = FindStartCell(h, grid);
  if (!s.found) return;
  if ((columns ? s.x : s.y) < limit) return;
  CellAt(grid, h, s.x, s.y).chara = CharaData{};
  PlaceFreshHero(grid, -1);
  CellAt(grid, 0).chara.cGraphic = 1;
}

void ZeroCells(CellGrid& grid, size_t count) {
  // Clearing first makes resize build each cell anew; resize alone would keep the old contents.
  grid.clear();
  grid.resize(count);
}

// Changes the row length in either direction: extra columns are dropped, new ones stay default.
// From width 32 to 64, cell (3, 2) moves from index 67 to 131. The cells are moved out of grid, so
// callers pass a copy.
void WidenRows(CellGrid& grid, int oldW, int newW, int h) {
  CellGrid out(static_cast<size_t>(newW) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < std::min(oldW, newW); ++x) {
      size_t from = static_cast<size_t>(y) * oldW + x;
      if (from < grid.size()) out[static_cast<size_t>(y) * newW + x] = std::move(grid[from]);
    }
  }
  grid.swap(out);
}

}  // namespace

Cell& CellAt(CellGrid& grid, ptrdiff_t i) { return GuardedAt(grid, i); }

// The const is cast away only to share the other overload; the caller gets a const reference
// again.
const Cell& CellAt(const CellGrid& grid, ptrdiff_t i) { return CellAt(const_cast<CellGrid&>(grid), i); }

void FreeItemMessage(ItemData& item) { item.message.reset(); }

void FreeItemMessages(CellGrid& grid, bool truncate) {
  for (Cell& c : grid) FreeItemMessage(c.item);
  if (truncate) grid.clear();
}

// 0 means the default of 60, not the lower bound; 10 becomes 30 and 200 becomes 120.
int ClampFrameRate(int fps) {
  if (fps == 0) return 60;
  return std::clamp(fps, 30, 120);
}

// Levels 1 to 10 use that many substeps with a limit of 6 per substep; 11 to 19 use level - 10
// substeps with the limit fixed at 60. Level 3 gives 3 substeps, limit 18 and step 6; level 13
// gives 3 substeps, limit 60 and step 20. The gravity step is derived from dGravity, so run this
// again whenever the gravity changes.
void SetHitCheckLevel(StageHeader& h, int level) {
  int a = std::clamp(level, 1, 19);
  bool fine = a >= 11;
  int b = fine ? a - 10 : a;
  h.nHitLevel = a;
  h.nSubSteps = b;
  h.dSubSteps = b;
  h.dSubSteps2 = static_cast<double>(b) * b;
  h.dSpeedLimit = fine ? 60.0 : 6.0 * b;
  h.dSpeedLimitStep = h.dSpeedLimit / b;
  h.nSubSteps6 = 6 * b;
  h.nSubSteps30 = 30 * b;
  h.dGravityStep = h.dGravity / (static_cast<double>(b) * b);
}

void ClearStageToDefault(StageHeader& h, CellGrid& grid) {
  ZeroCells(grid, static_cast<size_t>(h.nWidth) * h.nHeight);
  if (grid.empty()) return;
  // The hero stands one row above the floor, next to the left wall: (1, 13) in a 32 x 15 stage.
  // The wall loops below write only the block part of a cell, so they cannot erase a chara.
  Cell& hero = CellAt(grid, h, 1, h.nHeight - 2);
  if (g_Palette.size() > 1) hero.chara = g_Palette[1].chara;
  hero.chara.cClass = CHARA_HERO;
  hero.chara.cFacing = 1;
  BlockData wall = g_Palette.size() > 1 ? g_Palette[1].block : BlockData{};
  for (int x = 0; x < h.nWidth; ++x) CellAt(grid, h, x, h.nHeight - 1).block = wall;
  for (int y = 0; y < h.nHeight; ++y) {
    CellAt(grid, h, 0, y).block = wall;
    CellAt(grid, h, h.nWidth - 1, y).block = wall;
  }
}

void ClearStage(StageHeader& h, CellGrid& grid) {
  ZeroCells(grid, static_cast<size_t>(h.nWidth) * h.nHeight);
  if (grid.empty()) return;
  PlaceFreshHero(grid, 1);
}

void MakeNewStageHeader(StageHeader& h) {
  h = StageHeader{};
  h.nBackground = 0;
  h.nWidth = 32;
  h.nWidthPx = 1024;
  h.nWidthShift = 5;
  h.nHeight = 15;
  h.nHeightPx = 480;
  h.nTimeLimit = 601;
  h.nScrollMinX = h.nScrollMaxX = h.nScrollMinY = h.nScrollMaxY = -1;
  h.nFrameRate = 60;
  h.dGravity = 0.4;
  // Must come after dGravity is set: level 10 gives 10 substeps and a gravity step of 0.4 / 100 =
  // 0.004.
  SetHitCheckLevel(h, 10);
}

void NewStage(StageHeader& h, CellGrid& grid, CellGrid* undo) {
  FreeItemMessages(grid, true);
  if (undo) FreeItemMessages(*undo, true);
  MakeNewStageHeader(h);
  // The size must match the width and height MakeNewStageHeader sets.
  if (undo) ZeroCells(*undo, 32 * 15);
  ClearStageToDefault(h, grid);
}

// The break leaves only the current row, so with several heroes the lowest row that has one wins,
// and its leftmost hero is returned. Cells past the end of a short grid are skipped.
StartCell FindStartCell(const StageHeader& h, const CellGrid& grid) {
  StartCell s;
  for (int y = 0; y < h.nHeight; ++y) {
    for (int x = 0; x < h.nWidth; ++x) {
      size_t i = static_cast<size_t>(x) + (static_cast<size_t>(y) << h.nWidthShift);
      if (i >= grid.size()) break;
      if (grid[i].chara.cClass == CHARA_HERO) {
        s = {x, y, true};
        break;
      }
    }
  }
  return s;
}

// Growth is charged twice and the whole new size one and a half times. From 32 x 15 to 64 x 15
// that is 480 * 2 + 960 * 1.5 = 2400 cell charges; the reverse comes out negative and counts as 0.
uint64_t StageMemoryNeed(const StageHeader& h, int newWidth, int newHeight) {
  double oldCells = static_cast<double>(h.nWidth) * h.nHeight;
  double newCells = static_cast<double>(newWidth) * newHeight;
  double need = (newCells - oldCells) * (2.0 * kCellChargeBytes) + newCells * kCellChargeBytes * 1.5;
  return need <= 0 ? 0 : static_cast<uint64_t>(need);
}

bool CheckStageMemory(const StageHeader& h, int newWidth, int newHeight) {
  return plat::AvailablePhysicalMemory() >= StageMemoryNeed(h, newWidth, newHeight);
}

namespace {
const char kResizeNoMemory[] = "メモリ不足により、サイズの変更に失敗しました！";
}

bool ResizeStageWidth(StageHeader& h, CellGrid& grid, int w, CellGrid* undo) {
  if (w <= 0) return false;
  int oldW = h.nWidth;
  if (w > oldW && !CheckStageMemory(h, w, h.nHeight)) {
    ShowErrorf("%s", kResizeNoMemory);
    return false;
  }
  // The memory check is only an estimate, so an allocation can still fail here; SetStageWidth
  // itself lets std::bad_alloc through.
  try {
    SetStageWidth(h, grid, w, undo);
  } catch (const std::bad_alloc&) {
    ShowErrorf("%s", kResizeNoMemory);
    return false;
  }
  return true;
}

void SetStageWidth(StageHeader& h, CellGrid& grid, int w, CellGrid* undo) {
  int oldW = h.nWidth;
  // Build the new grids before touching anything, so a failed allocation changes nothing.
  CellGrid g = grid;
  // The hero is moved while h still describes the copy's layout, since the search uses the old
  // width and shift; after WidenRows a hero in a cut column would be lost.
  KeepHeroInside(h, g, true, w);
  WidenRows(g, oldW, w, h.nHeight);
  // An undo grid in use keeps the stage's size; an empty one stays empty.
  bool withUndo = undo && !undo->empty();
  CellGrid u;
  if (withUndo) {
    u = *undo;
    WidenRows(u, oldW, w, h.nHeight);
  }
  grid.swap(g);
  if (withUndo) undo->swap(u);
  h.nWidth = w;
  h.nWidthPx = 32 * w;
  h.nWidthShift = Log2Width(w);
  // The bounds are only ever lowered: at width 32 a bound of 30 becomes 12, while -1 stays -1.
  h.nScrollMinX = std::min(h.nScrollMinX, w - 20);
  h.nScrollMaxX = std::min(h.nScrollMaxX, w - 20);
}

bool ResizeStageHeight(StageHeader& h, CellGrid& grid, int newH, CellGrid* undo) {
  if (newH <= 0) return false;
  if (newH > h.nHeight && !CheckStageMemory(h, h.nWidth, newH)) {
    ShowErrorf("%s", kResizeNoMemory);
    return false;
  }
  size_t cells = static_cast<size_t>(h.nWidth) * newH;
  try {
    CellGrid g = grid;
    KeepHeroInside(h, g, false, newH);
    // Rows lie one after another, so a new height only adds or drops cells at the end and no cell
    // changes its index.
    g.resize(cells);
    bool withUndo = undo && !undo->empty();
    CellGrid u;
    if (withUndo) {
      u = *undo;
      u.resize(cells);
    }
    grid.swap(g);
    if (withUndo) undo->swap(u);
  } catch (const std::bad_alloc&) {
    ShowErrorf("%s", kResizeNoMemory);
    return false;
  }
  h.nHeight = newH;
  h.nHeightPx = 32 * newH;
  h.nScrollMinY = std::min(h.nScrollMinY, newH - 15);
  h.nScrollMaxY = std::min(h.nScrollMaxY, newH - 15);
  return true;
}

namespace {

// Indexed by the header's background number; the second column holds the ASCII name of the same
// picture.
const char* const kBackgroundFiles[10][2] = {
    {"bmp\\背景＿草原.bmp", "bmp\\Back_Grass.bmp"},
    {"bmp\\背景＿森.bmp", "bmp\\Back_Forest.bmp"},
    {"bmp\\背景＿水中.bmp", "bmp\\Back_Underwater.bmp"},
    {"bmp\\背景＿廃墟.bmp", "bmp\\Back_Ruin.bmp"},
    {"bmp\\背景＿宇宙.bmp", "bmp\\Back_Space.bmp"},
    {"bmp\\背景＿洞窟.bmp", "bmp\\Back_Cave.bmp"},
    {"bmp\\背景＿城.bmp", "bmp\\Back_Castle.bmp"},
    {"bmp\\背景＿闇.bmp", "bmp\\Back_Dark.bmp"},
    {"bmp\\背景＿光.bmp", "bmp\\Back_Light.bmp"},
    {"bmp\\背景＿パズル.bmp", "bmp\\Back_Puzzle.bmp"},
};

BackgroundSurfaceBuilder s_backgroundBuilder = BuildBackgroundSurface;

}  // namespace

const char* BackgroundPath(int background, int which) {
  // A number from a file outside 0..9 used to index past the table.
  if (background < 0 || background > 9) background = 0;
  return kBackgroundFiles[background][which != 0 ? 1 : 0];
}

void SetBackgroundSurfaceBuilder(BackgroundSurfaceBuilder builder) {
  // Null restores the graphics library's builder, so the pointer can be called without a check.
  s_backgroundBuilder = builder ? builder : BuildBackgroundSurface;
}

// Tries the Japanese file name, then the ASCII one; only when both fail is the close requested.
bool LoadStageBackground(const StageHeader& h) {
  if (s_backgroundBuilder(BackgroundPath(h.nBackground, 0))) return true;
  if (s_backgroundBuilder(BackgroundPath(h.nBackground, 1))) return true;
  DebugLog("背景生成失敗！");
  RequestMainWindowClose();
  return false;
}
