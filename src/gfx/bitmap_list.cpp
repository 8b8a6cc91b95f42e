// The program's 33-row bitmap list, its surface table and the Direct3D alias links.
#include "gfx/dd_surface.h"

#include <cstdio>

#include "gfx/dd_device.h"

// Copies a constant table of bitmap files and flags into the global list, and ties alias surfaces
// to the entry they share. A static object at the end runs BuildBitmapList during static
// initialisation, while LinkSurfaceAliases is a separate step that has to be called before lpAlias
// is relied on. Both arrays use the same row numbers, so a row that moves in kRows needs its pairs
// in kAliasLinks changed too.
BitmapListRow g_BitmapList[kBitmapCount];
SurfaceDesc g_SurfaceTable[kBitmapCount];

BitmapListRow& BitmapListRow::Set(const char* file, int32_t colorKey, int32_t systemMemory,
                                  DTMEMORYTYPE type, int32_t alias, const void* mapFlag,
                                  int32_t optional, int32_t mirrorWidth, int32_t mirrorHeight,
                                  int32_t width, int32_t height) {
  // A name longer than szFileName is cut to fit and still ends in a zero.
  std::snprintf(szFileName, sizeof szFileName, "%s", file);
  bColorKey = colorKey;
  bSystemMemory = systemMemory;
  memType = type;
  bAlias = alias;
  palMapFlag = mapFlag;
  bOptional = optional;
  nMirrorWidth = mirrorWidth;
  nMirrorHeight = mirrorHeight;
  nWidth = width;
  nHeight = height;
  return *this;
}

namespace {

struct ListRow {
  const char* file;
  int32_t key, sys, type, alias, mirror;
};

// id: file, key, system memory, memory type, alias (Direct3D), mirror width.
constexpr ListRow kRows[kBitmapCount] = {
    {"bmp\\Palette.bmp", 0, 0, 0, 0, 0},     // 0
    {"bmp\\Debug.bmp", 1, 0, 0, 0, 0},       // 1
    {"bmp\\Font32.bmp", 1, 0, 0, 0, 0},      // 2
    {"bmp\\Font16.bmp", 1, 0, 0, 0, 0},      // 3
    {"bmp\\Font10.bmp", 1, 0, 0, 0, 0},      // 4
    {"bmp\\Block.bmp", 1, 0, 0, 0, 0},       // 5
    {"bmp\\Character1.bmp", 1, 0, 0, 0, 0},  // 6
    {"bmp\\Character1.bmp", 1, 0, 0, 1, 32}, // 7
    {"bmp\\Character2.bmp", 1, 0, 0, 0, 0},  // 8
    {"bmp\\Character2.bmp", 1, 0, 0, 1, 32}, // 9
    {"bmp\\Character3.bmp", 1, 0, 0, 0, 0},  // 10
    {"bmp\\Character3.bmp", 1, 0, 0, 1, 32}, // 11
    {"bmp\\Character4.bmp", 1, 0, 0, 0, 0},  // 12
    {"bmp\\Character4.bmp", 1, 0, 0, 1, 32}, // 13
    {"bmp\\Shot.bmp", 1, 0, 0, 0, 0},        // 14
    {"bmp\\Character1.bmp", 1, 1, 0, 1, 0},  // 15
    {"bmp\\Character1.bmp", 1, 1, 0, 1, 32}, // 16
    {"bmp\\Character2.bmp", 1, 1, 0, 1, 0},  // 17
    {"bmp\\Character2.bmp", 1, 1, 0, 1, 32}, // 18
    {"bmp\\Character3.bmp", 1, 1, 0, 1, 0},  // 19
    {"bmp\\Character3.bmp", 1, 1, 0, 1, 32}, // 20
    {"bmp\\Character4.bmp", 1, 1, 0, 1, 0},  // 21
    {"bmp\\Character4.bmp", 1, 1, 0, 1, 32}, // 22
    {"bmp\\Shot.bmp", 1, 1, 0, 1, 0},        // 23
    {"bmp\\Item.bmp", 1, 0, 0, 0, 0},        // 24
    {"bmp\\Item.bmp", 1, 1, 0, 1, 0},        // 25
    {"bmp\\Accessory.bmp", 1, 0, 0, 0, 0},   // 26
    {"bmp\\Window.bmp", 0, 0, 0, 0, 0},      // 27
    {"bmp\\Title.bmp", 0, 0, 0, 0, 0},       // 28
    {"bmp\\FontSP.bmp", 1, 0, 0, 0, 0},      // 29
    {"bmp\\Back_Way.bmp", 0, 1, 0, 0, 0},    // 30
    {"E", 1, 0, 2, 0, 0},                    // 31
    {"E", 1, 0, 2, 0, 0},                    // 32
};

// Alias rows and the row whose texture they share.
constexpr int kAliasLinks[][2] = {
    {7, 6},  {15, 6},  {16, 6},  {9, 8},   {17, 8},  {18, 8},  {11, 10}, {19, 10},
    {20, 10}, {13, 12}, {21, 12}, {22, 12}, {23, 14}, {25, 24},
};

}  // namespace

void BuildBitmapList() {
  for (int i = 0; i < kBitmapCount; ++i) {
    const ListRow& r = kRows[i];
    // Rows 6 and 7 both name Character1.bmp, but row 7 passes a mirror width of 32 and the alias
    // flag. The mirror height stays 0 for every row.
    g_BitmapList[i].Set(r.file, r.key, r.sys, DTMEMORYTYPE(r.type), r.alias, nullptr, 0, r.mirror, 0, 0, 0);
  }
}

void LinkSurfaceAliases() {
  // Pair {7, 6} makes entry 7 point at entry 6. No target in the pairs is itself an alias, so one
  // step reaches the end. Only addresses are stored, so entry 6 need not be filled yet.
  for (const auto& link : kAliasLinks) g_SurfaceTable[link[0]].lpAlias = &g_SurfaceTable[link[1]];
}

namespace {
// The list exists before the program's entry runs.
struct BitmapListInit {
  // Has to stay below g_BitmapList, because objects of one source file are initialised in the
  // order they are defined.
  BitmapListInit() { BuildBitmapList(); }
} s_bitmapListInit;
}  // namespace
