// Palettes, palette files and the edit-data start-up.
#pragma once

#include <cstdint>
#include <vector>

#include "stage/edit_config.h"
#include "stage/stage_file.h"

// 1 read (palette exactly 65 entries); 0 when missing or damaged (nothing changed).
int LoadPaletteFile(CellGrid& palette, char (*blockNames)[kNameSize], char (*charaNames)[kNameSize],
                    char (*itemNames)[kNameSize], const char* path);
// 1 written; 0 after an error box.
int SavePaletteFile(const CellGrid& palette, const char (*blockNames)[kNameSize], const char (*charaNames)[kNameSize],
                    const char (*itemNames)[kNameSize], const char* path);
std::vector<uint8_t> SerializePaletteFile(const PaletteSet& pal);
ParseResult ParsePaletteFile(const uint8_t* data, size_t size, PaletteSet* out, char version[4]);

// The built-in palette: entry 0 empty, 1 the hero, 2..64 other charas, graphics i (at most 51).
void CreateDefaultPalette(CellGrid& palette, char (*blockNames)[kNameSize], char (*charaNames)[kNameSize],
                          char (*itemNames)[kNameSize]);
void CreateDefaultPalette(PaletteSet* pal);

// What the edit-data start-up reads (file I/O only, any thread).
struct EditDataPrep {
  EditConfig config;
  bool configMissing = false;  // the default path was set and must be written
  PaletteSet pal;
  bool paletteMissing = false;  // the built-in palette stands in
};
void PrepareEditData(EditDataPrep* prep);
const char* MissingPaletteFormat();  // "デフォルトパレット「%s」が見つかりませんでした！"

// Fresh edit data on the stage globals: config, default palette, a new stage, the background.
void InitEditData();
