/*
 * Copies the stage's blocks into the middle of one flat array, whose rows are twice the stage's
 * width; the generation rises even when the allocation fails.
 */
#include "game/play_map.h"

#include <new>

#include "base/helpers.h"
#include "platform/fault.h"

std::vector<BlockData> g_PlayMap;
uint32_t g_PlayMapGeneration = 0;

bool BuildPlayMap(const StageHeader& h, const CellGrid& grid) {
  // The doubled row needs one more bit of shift: at width 32 (shift 5), stage cell (0, 0) lands at
  // 16 + (10 << 6) = 656.
  const int w = h.nWidth, m = h.nWidth / 2, shift = h.nWidthShift + 1;
  ++g_PlayMapGeneration;
  try {
    if (plat::fault::Hit("play.alloc")) throw std::bad_alloc();
    g_PlayMap.assign(static_cast<size_t>(h.nHeight + 20) * (2 * static_cast<size_t>(w)), BlockData{});
  } catch (const std::bad_alloc&) {
    std::vector<BlockData>().swap(g_PlayMap);
    return false;
  }
  for (int y = 0; y < h.nHeight; ++y) {
    for (int x = 0; x < w; ++x) {
      BlockData& cell = PlayMapAt(static_cast<ptrdiff_t>(x + m) + (static_cast<ptrdiff_t>(y + 10) << shift));
      cell = CellAt(grid, static_cast<ptrdiff_t>(x) + (static_cast<ptrdiff_t>(y) << h.nWidthShift)).block;
      // A switch number above 32 from a file wraps its shift instead of shifting out of range.
      cell.dwSwitchMask = cell.cSwitch > 0 ? static_cast<uint32_t>(GetBitMask(cell.cSwitch - 1)) : 0;
    }
  }
  return true;
}
