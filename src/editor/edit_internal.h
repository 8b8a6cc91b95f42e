// What the editor's own files share: the surface rows, the colours and the small drawing helpers.
#pragma once

#include <cstdint>

#include "audio_input/sound.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_draw.h"
#include "gfx/dd_surface.h"
#include "stage/stage_model.h"

namespace edit {

enum : int {
  kFont32Row = 2, kFont16Row = 3, kFont10Row = 4, kBlockRow = 5, kItemRow = 25, kAccessoryRow = 26,
  kWindowRow = 27, kFontSpRow = 29, kBackgroundRow = 30,
};
enum : uint32_t {
  kColourScreen = 16, kColourFrame = 31, kColourCursor = 39, kColourFlagHover = 64, kColourBrushLayer = 76,
  kColourPalette = 114,
};

inline SurfaceDesc* Row(int row) { return &g_SurfaceTable[row]; }
inline void PlaySound(int group) { DSPlay(&g_SoundGroups[group], 0); }

// A framed box with its text in 32 x 32 cells.
inline void DrawBox32(int x, int y, int w, int h, const char* text) {
  DDDrawFramedText(&g_BackBuffer, x, y, w, h, Row(kWindowRow), 1, kColourFrame, Row(kFont32Row), 32, 32, text, 0);
}
// The 32 x 32 menu cursor of the setting modes.
inline void DrawCursor32(int x, int y) { DDBlt(&g_BackBuffer, x, y, 32, 32, Row(kAccessoryRow), 0, 0, 1); }

// Pictures exist for the graphics of the schema's range only: a byte from a file outside it would pick
// a surface row beyond the table.
inline bool HasPicture(int g) { return g >= 0 && g <= 51; }

// The chara sheet of a graphic: row 6 + 2 * (g / 13), its mirror the next row.
inline int CharaRow(int g) { return 6 + 2 * (g / 13); }

// A block's 32 x 32 palette picture.
inline void BlitBlock32(SurfaceDesc* dst, int x, int y, const BlockData& b) {
  const int g = b.cGraphic;
  if (HasPicture(g)) DDBlt(dst, x, y, 32, 32, Row(kBlockRow), (4 + g / 13) * 32, (g % 13) * 32, 1);
}

// A chara's 32 x 32 picture, from the mirrored sheet when facing is 1.
inline void BlitChara32(SurfaceDesc* dst, int x, int y, const CharaData& c, int facing = 0) {
  const int g = c.cGraphic;
  if (!HasPicture(g)) return;
  const int sx = 256 * (c.cSolid & 1) + (c.byHP == 255 ? 128 : 0);
  DDBlt(dst, x, y, 32, 32, Row(CharaRow(g) + (facing & 1)), sx, (g % 13) * 32, 1);
}

// A chara's 16 x 16 chip as the map shows it, facing included.
inline void BlitChara16(SurfaceDesc* dst, int x, int y, const CharaData& c) {
  const int g = c.cGraphic;
  if (!HasPicture(g)) return;
  const int facing = c.cFacing & 1;
  const int sx = c.byHP == 255 ? 528 - 16 * facing : 512 + 16 * facing;
  const int sy = (2 * (g % 13) + (c.cSolid & 1)) * 16;
  DDBlt(dst, x, y, 16, 16, Row(CharaRow(g) + facing), sx, sy, 1);
}

inline void BlitItem32(SurfaceDesc* dst, int x, int y, const ItemData& it) {
  const int g = it.cGraphic;
  if (HasPicture(g)) DDBlt(dst, x, y, 32, 32, Row(kItemRow), (g / 13) * 64, (g % 13) * 32, 1);
}

}  // namespace edit
