// Stage and replay files of the current format ("*.stgxk411", "*.rplxk411") and the palette section
// that palette files share. Readers parse into new storage; nothing in memory changes on a failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "stage/edit_config.h"
#include "stage/stage_model.h"

struct PaletteSet {
  CellGrid palette;  // kPaletteSize entries
  char blockNames[kPaletteSize][kNameSize] = {};
  char charaNames[kPaletteSize][kNameSize] = {};
  char itemNames[kPaletteSize][kNameSize] = {};
  bool operator==(const PaletteSet& o) const;
};
// Copies the set's names into the name tables given (a null table is left out).
void CopyPaletteNames(const PaletteSet& pal, char (*blockNames)[kNameSize], char (*charaNames)[kNameSize],
                      char (*itemNames)[kNameSize]);

// Everything a stage or replay file holds.
struct StageFileData {
  char version[4] = {};
  PaletteSet pal;
  StageHeader header;
  CellGrid grid;
  CellGrid undo;  // sized (all zero) with the editor flag
  bool hasLog = false;
  std::vector<uint32_t> inputLog;
};

// Where a read goes; null members are not filled.
struct StageTargets {
  StageHeader* header = nullptr;
  CellGrid* grid = nullptr;
  CellGrid* palette = nullptr;
  char (*blockNames)[kNameSize] = nullptr;
  char (*charaNames)[kNameSize] = nullptr;
  char (*itemNames)[kNameSize] = nullptr;
  std::vector<uint32_t>* inputLog = nullptr;  // none for stages
  CellGrid* undoGrid = nullptr;
};
// The stage globals (g_StageHeader, g_StageGrid, g_Palette, the names, g_UndoGrid), with a log or none.
StageTargets StageGlobals(std::vector<uint32_t>* inputLog);

enum class ParseResult { kOk, kBad, kNoMemory, kNoTextMemory };

// Something a read leaves for the main thread to do once the worker has ended, in order.
struct DeferredAction {
  enum Kind { kErrorBox, kOutOfMemory, kCloseRequest, kWriteEditConfig, kRebuildBackground, kClearEditPaths };
  Kind kind;
  std::string text;
};

// The result of reading a file, ready to be committed on the main thread.
struct StageLoadResult {
  int result = 0;
  StageFileData data;
  std::vector<DeferredAction> actions;
  bool setsEditConfig = false;  // the old-format conversion ran the edit-data start-up
  EditConfig editConfig;
};

constexpr const char* kLoadNoMemory = "メモリ不足により、ファイルの読み込みに失敗しました！";

// ---- codec ----
constexpr size_t kPageBytes = 30;
constexpr size_t kCharaHeadBytes = 33;
constexpr size_t kItemHeadBytes = 34;
constexpr size_t kHeaderBytes = 456;
constexpr size_t kBlockBytes = 16;

void WritePage(ByteWriter& w, const ActionData& a);
void ReadPage(ByteReader& r, ActionData& a);
void WriteBlock(ByteWriter& w, const BlockData& b);
void ReadBlock(ByteReader& r, BlockData& b);
void WriteCharaHead(ByteWriter& w, const CharaData& c);
void ReadCharaHead(ByteReader& r, CharaData& c);
// The head with `len` as its text length and 0 where the text reference was; the text is not read.
void WriteItemHead(ByteWriter& w, const ItemData& it, int32_t len);
void ReadItemHead(ByteReader& r, ItemData& it);
void WriteCharaRecord(ByteWriter& w, const CharaData& c);
void WriteItemRecord(ByteWriter& w, const ItemData& item);
void WritePaletteSection(ByteWriter& w, const CellGrid& palette, const char (*blockNames)[kNameSize],
                         const char (*charaNames)[kNameSize], const char (*itemNames)[kNameSize]);
void WriteStageHeader(ByteWriter& w, const StageHeader& h);
// The file's bytes; none (an empty vector) when the grid is not W x H or the width is not a stage width,
// which no reader would accept.
std::vector<uint8_t> SerializeStageFile(const StageHeader& header, const CellGrid& grid, const CellGrid& palette,
                                        const char (*blockNames)[kNameSize], const char (*charaNames)[kNameSize],
                                        const char (*itemNames)[kNameSize], const std::vector<uint32_t>* inputLog);

// Absent pages get their schema defaults; version decides the group remap.
bool ReadCharaRecord(ByteReader& r, CharaData& c, int version);
ParseResult ReadItemRecord(ByteReader& r, ItemData& item);
ParseResult ReadPaletteSection(ByteReader& r, PaletteSet* out, int version);
bool ReadStageHeader(ByteReader& r, StageHeader* h);
ParseResult ParseStageFile(const uint8_t* data, size_t size, bool wantLog, bool editor, StageFileData* out);

// ---- pieces the old format's reader shares ----
// k slots of (int32 slot, page of pageBytes); readSlot(s) reads the page of slot s.
// False on a count or slot outside its range or a short read.
template <class ReadSlot>
bool ReadPageSlots(ByteReader& r, size_t pageBytes, ReadSlot readSlot) {
  int32_t k = r.I32();
  if (!r.Ok() || k < 0 || k > kActionPages || static_cast<size_t>(k) * (4 + pageBytes) > r.Left()) return false;
  for (int32_t i = 0; i < k; ++i) {
    int32_t s = r.I32();
    if (s < 0 || s >= kActionPages) return false;
    readSlot(s);
  }
  return r.Ok();
}

// N entries (at most `cells`) of (uint16 x, uint16 y, record of minRecord bytes or more);
// readOne(x + y * width) reads the record, whose index may lie outside the grid.
template <class ReadOne>
ParseResult ReadGridEntries(ByteReader& r, size_t cells, int32_t width, size_t minRecord, ReadOne readOne) {
  int32_t n = r.I32();
  if (!r.Ok() || n < 0 || static_cast<size_t>(n) > cells || static_cast<size_t>(n) * (4 + minRecord) > r.Left()) {
    return ParseResult::kBad;
  }
  for (int32_t i = 0; i < n; ++i) {
    uint32_t xy = r.U32();
    if (!r.Ok()) return ParseResult::kBad;
    ParseResult res = readOne((xy & 0xFFFF) + static_cast<size_t>(xy >> 16) * width);
    if (res != ParseResult::kOk) return res;
  }
  return ParseResult::kOk;
}

// An item text of len bytes (none when len is 0 or less), cut after its first NUL.
ParseResult ReadItemText(ByteReader& r, int32_t len, ItemMessage* text);
// The replay tail: a count and that many input words.
ParseResult ReadInputLog(ByteReader& r, std::vector<uint32_t>* log);
// A power of two up to kMaxStageWidth, with its shift and its width in pixels.
bool IsStageWidth(int32_t width, int32_t shift, int32_t widthPx);
// Largest file a reader accepts: a 512 x 512 stage full of charas and items with pages.
constexpr size_t kMaxStageFileBytes = size_t{1} << 30;
// The boxes and the close request a failed read leaves for the main thread.
void NoteLoadFailure(ParseResult res, StageLoadResult* out);

// The group byte of files older than version 96.
int8_t RemapOldGroup(int8_t g);
// Pages the record does not list (bit s of `present` clear) and listed empty pages take the schema
// defaults. DefaultPages takes a short cut for zero pages; DefaultPagesBySchema always runs the schema
// rule and is the reference the short cut is checked and timed against.
void DefaultPages(ActionData (&pages)[kActionPages], unsigned present, int layer, const CharaData* chara,
                  const ItemData* item);
void DefaultPagesBySchema(ActionData (&pages)[kActionPages], unsigned present, int layer, const CharaData* chara,
                          const ItemData* item);

// ---- files ----
// 1 written; 0 after an error box (no close request, the old file kept).
int WriteStageFile(const StageHeader& header, const CellGrid& grid, const CellGrid& palette,
                   const char (*blockNames)[kNameSize], const char (*charaNames)[kNameSize],
                   const char (*itemNames)[kNameSize], const std::vector<uint32_t>* inputLog, const char* path);

// Reads a stage, replay or old-format file into new storage and notes what the main thread must do.
// Does file I/O and parsing only, so it can run on the loader's worker.
void LoadStageData(const char* path, bool wantLog, bool editor, StageLoadResult* out);
// Main thread: on success swaps the data into the targets; then runs the deferred actions in order.
void CommitStageLoad(StageLoadResult& load, const StageTargets& targets);

// Reads a file now, on the calling (main) thread: 1 read, 0 failed with memory unchanged.
int ReadStageFile(const StageTargets& targets, const char* path, bool editorFlag);

// True when the extension (after the last dot) starts with the old tags stgx_ or rplx_.
bool IsOldFormatPath(const char* path);
