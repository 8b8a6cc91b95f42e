// What the editor's own files share: the surface rows, the colours and the small drawing helpers.
#pragma once

#include <cstdint>

#include "audio_input/sound.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_draw.h"
#include "gfx/dd_surface.h"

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

}  // namespace edit
