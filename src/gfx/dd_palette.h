// The base palette, the palette shown, the transparent colour and palette-index maps.
#pragma once

#include <cstdint>

#include "gfx/dd_types.h"

extern PALETTEENTRY g_PalBase[256];
extern PALETTEENTRY g_PalScreen[256];

bool DDLoadPaletteFromFile(PALETTEENTRY* out, const char* file, int unused);
bool DDSetTransmit(const char* file);
void DDSetTransmit(uint8_t cbRed, uint8_t cbGreen, uint8_t cbBlue);
bool DDBuildPalIndexMap(uint8_t** map, SurfaceDesc* sd);

// Reads the 16 x 16 palette block (rows 8-23) of a surface's pixels into out.
int DDSetPalette_UnPal(PALETTEENTRY* out, SurfaceDesc* sd);
// DirectDraw at 8 bits: hardware palette entries first..first + count - 1 set again from g_PalBase.
void DDResetPaletteFromBase(int first, int count);
// A base-palette entry packed as a pixel of the DirectDraw format (entries hold field values).
uint16_t DDPalToRGB16(const PALETTEENTRY* entry);
