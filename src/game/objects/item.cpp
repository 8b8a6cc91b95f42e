/*
 * Sets up a cell's item from its stage data, places it on the map grid and draws its blinking
 * sprite.
 */
#include "game/objects/item.h"

#include "base/helpers.h"
#include "game/game_scene.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_surface.h"

std::vector<Item> g_Items;

namespace {
constexpr AnimRow kBlink[] = {{0, 15, 0}, {1, 15, 0}, {-2, 0, 0}};
}  // namespace

const AnimRow* const g_ItemAnimTable[1] = {kBlink};

void Item::Setup(int id, ItemData& data, int carried) {
  // The 1 is written back into the caller's data before m_Item takes it over.
  if (data.cSize == 0) data.cSize = 1;
  m_Item = data;
  Init(1, id, 0, data.cGraphic, g_ItemAnimTable, 0, 7, 8, 18, 24, 32, 32, 0, 1, 1);
  // A switch byte outside 1..32 from a file wraps its shift instead of shifting out of range.
  m_dwSwitchMask = data.cAppearSwitch != 0 ? static_cast<uint32_t>(GetBitMask(data.cAppearSwitch - 1)) : 0;
  m_bCarried = carried;
}

void Item::PlaceAtCell(int column, int row) {
  m_dX = (column + g_GameScene->m_ScrollX.m_nMarginCells) * 32 + m_nBaseDrawOffX;
  ClampX(2);
  m_dY = (row + 10) * 32 + m_nBaseDrawOffY;
  ClampY(2);
}

void Item::Draw(SurfaceDesc* target, bool frozen) {
  if (m_Item.cTransparent) return;
  const int f = frozen ? m_Anim.GetValue() : m_Anim.Step();
  const int g = m_nGraphic;
  // Sheet 24 holds 13 graphics per column pair: graphic 15 on frame 1 is cut at x = (1 + 2) * 32 =
  // 96, y = 2 * 32 = 64.
  DDBlt(target, m_rcScreen[0], m_rcScreen[1], 32, 32, &g_SurfaceTable[24], (f + (g / 13) * 2) * 32, (g % 13) * 32, 1);
}
