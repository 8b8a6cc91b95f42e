/*
 * Reads and writes the editor configuration and palette files, and sets up fresh edit data. Files
 * are parsed into local or caller-owned structures first, and the version text reaches the shared
 * g_FileVersion after a whole read. PrepareEditData gathers the start-up's input without changing
 * the stage globals; InitEditData then applies it, writes the configuration if needed and reports
 * a missing palette.
 */
#include "stage/edit_data.h"

#include <algorithm>
#include <cstring>

#include "base/diagnostics.h"
#include "base/field_list.h"
#include "platform/file.h"
#include "stage/param_schema.h"
#include "stage/records.h"

EditConfig g_EditConfig;

namespace {

// EditConfig.edtxk: the version text, the default palette's path and reserved bytes.
template <class IO, class Config, class Version>
void EditConfigFields(IO& io, Config& c, Version& version) {
  // Writing and reading both run through this list, so its order is the file's layout. The sizes
  // 4, 260 and 32 add up to kEditConfigFileSize.
  io.Bytes(version, 4);
  io.Text(c.szDefaultPalette);
  io.Bytes(c.byReserved);
}

}  // namespace

std::vector<uint8_t> SerializeEditConfig(const EditConfig& c) {
  ByteWriter w;
  FieldWriter io(w);
  EditConfigFields(io, c, g_szVersion);
  return std::move(w.Data());
}

bool ParseEditConfig(const uint8_t* data, size_t size, EditConfig* out, char version[4]) {
  ByteReader r(data, size);
  FieldReader io(r);
  EditConfigFields(io, *out, version);
  return io.Ok();
}

void SetDefaultEditConfig(EditConfig* out) {
  *out = EditConfig{};
  std::strcpy(out->szDefaultPalette, kDefaultPalettePath);
}

namespace {

// The file readers without the shared version text, for the loader's worker.
bool ReadEditConfigFile(EditConfig& config, const char* path, char version[4]) {
  std::vector<uint8_t> bytes;
  // An unreadable file returns before `config` is touched. A short one also ends in false, but by
  // then `config` has been replaced.
  if (!plat::ReadFile(path, &bytes, 1 << 16)) return false;
  // A short file gives the fields it holds whole; the others keep the defaults.
  EditConfig read;
  // Must come before parsing, which leaves the fields it cannot read whole as they were.
  SetDefaultEditConfig(&read);
  bool whole = ParseEditConfig(bytes.data(), bytes.size(), &read, version);
  config = read;
  return whole;
}

ParseResult ReadPaletteFile(PaletteSet* pal, const char* path, char version[4]) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadFile(path, &bytes, 64u << 20)) return ParseResult::kBad;
  return ParsePaletteFile(bytes.data(), bytes.size(), pal, version);
}

}  // namespace

int ReadEditConfig(EditConfig& config, const char* path) {
  // A local buffer keeps the version of a short file out of g_FileVersion.
  char version[4];
  if (!ReadEditConfigFile(config, path, version)) return 0;
  std::memcpy(g_FileVersion, version, 4);
  return 1;
}

int WriteEditConfig(const EditConfig& config, const char* path) {
  return WriteRecordDataFile(path, SerializeEditConfig(config), kEditConfigFileSize) ? 1 : 0;
}

namespace {

// Takes the grid and the name tables separately, so that a PaletteSet and a caller's loose arrays
// are written in the same layout.
std::vector<uint8_t> PaletteFileBytes(const CellGrid& palette, const char (*blockNames)[kNameSize],
                                      const char (*charaNames)[kNameSize], const char (*itemNames)[kNameSize]) {
  ByteWriter w;
  w.Bytes(g_szVersion, 4);
  WritePaletteSection(w, palette, blockNames, charaNames, itemNames);
  return std::move(w.Data());
}

}  // namespace

std::vector<uint8_t> SerializePaletteFile(const PaletteSet& pal) {
  return PaletteFileBytes(pal.palette, pal.blockNames, pal.charaNames, pal.itemNames);
}

ParseResult ParsePaletteFile(const uint8_t* data, size_t size, PaletteSet* out, char version[4]) {
  ByteReader r(data, size);
  // The version comes first because the section's reader is given its number.
  r.Take(version, 4);
  if (!r.Ok()) return ParseResult::kBad;
  return ReadPaletteSection(r, out, VersionNumber(version));
}

int LoadPaletteFile(CellGrid& palette, char (*blockNames)[kNameSize], char (*charaNames)[kNameSize],
                    char (*itemNames)[kNameSize], const char* path) {
  // Reading into a temporary set leaves the caller's palette and names unchanged on failure.
  PaletteSet pal;
  char version[4];
  ParseResult res = ReadPaletteFile(&pal, path, version);
  if (res == ParseResult::kNoTextMemory) ShowOutOfMemory();
  if (res != ParseResult::kOk) return 0;
  std::memcpy(g_FileVersion, version, 4);
  // The old entries move into `pal` and are released with it.
  palette.swap(pal.palette);
  CopyPaletteNames(pal, blockNames, charaNames, itemNames);
  return 1;
}

int SavePaletteFile(const CellGrid& palette, const char (*blockNames)[kNameSize], const char (*charaNames)[kNameSize],
                    const char (*itemNames)[kNameSize], const char* path) {
  return WriteDataFile(path, PaletteFileBytes(palette, blockNames, charaNames, itemNames)) ? 1 : 0;
}

void CreateDefaultPalette(CellGrid& palette, char (*blockNames)[kNameSize], char (*charaNames)[kNameSize],
                          char (*itemNames)[kNameSize]) {
  for (int i = 0; i < kPaletteSize; ++i) blockNames[i][0] = charaNames[i][0] = itemNames[i][0] = 0;
  palette.assign(kPaletteSize, Cell{});
  for (int i = 0; i < kPaletteSize; ++i) palette[i].chara.cClass = static_cast<int8_t>(i == 0 ? 0 : i == 1 ? 1 : 2);
  FillParamDefaults(palette, false);
  // Graphics are set after FillParamDefaults, so these values stand whatever it filled in. Entry
  // 10 gets graphic 10; entries 51 to 64 share graphic 51.
  for (int i = 0; i < kPaletteSize; ++i) {
    int8_t g = static_cast<int8_t>(std::min(i, 51));
    palette[i].block.cGraphic = palette[i].chara.cGraphic = palette[i].item.cGraphic = g;
  }
}

void CreateDefaultPalette(PaletteSet* pal) {
  CreateDefaultPalette(pal->palette, pal->blockNames, pal->charaNames, pal->itemNames);
}

const char* MissingPaletteFormat() { return "デフォルトパレット「%s」が見つかりませんでした！"; }

void PrepareEditData(EditDataPrep* prep) {
  char version[4];
  // A missing file, or a short one, is written whole again (the short one kept as its ".bak").
  SetDefaultEditConfig(&prep->config);
  // True for a short file too. In that case prep->config already holds the fields that could be
  // read, so writing it back keeps them.
  prep->configMissing = !ReadEditConfigFile(prep->config, kEditConfigPath, version);
  // The palette's path comes from the configuration, so that has to be read first.
  prep->paletteMissing = ReadPaletteFile(&prep->pal, prep->config.szDefaultPalette, version) != ParseResult::kOk;
  if (prep->paletteMissing) {
    // A read that failed partway may have left entries behind, so the set is emptied before the
    // built-in palette is made.
    prep->pal = PaletteSet{};
    CreateDefaultPalette(&prep->pal);
  }
}

void InitEditData() {
  // Messages of the old cells are freed before the grids and the palette are replaced below.
  FreeItemMessages(g_Palette, false);
  FreeItemMessages(g_StageGrid, true);
  FreeItemMessages(g_UndoGrid, true);
  g_CurrentFiles.szStagePath[0] = 0;
  g_CurrentFiles.szPalettePath[0] = 0;
  EditDataPrep prep;
  PrepareEditData(&prep);
  // Set before the write and the error box, since both take their values from the global.
  g_EditConfig = prep.config;
  if (prep.configMissing) WriteEditConfig(g_EditConfig, kEditConfigPath);
  // A missing palette is reported but not written; the built-in one is used in memory.
  if (prep.paletteMissing) ShowErrorf(MissingPaletteFormat(), g_EditConfig.szDefaultPalette);
  g_Palette.swap(prep.pal.palette);
  CopyPaletteNames(prep.pal, g_BlockNames, g_CharaNames, g_ItemNames);
  g_StageHeader.szBgmFile[0] = 0;
  NewStage(g_StageHeader, g_StageGrid, &g_UndoGrid);
  LoadStageBackground(g_StageHeader);
}
