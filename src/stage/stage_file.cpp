/*
 * Loads and saves whole stage files, with their palette section and, for replays, an input log.
 * Loading has two steps: parsing fills a StageLoadResult with data and a list of postponed
 * actions, then the commit moves the data into the targets and runs the actions. Saving builds the
 * complete byte image in memory before the disk is touched. Reader and writer share the field
 * lists for fixed-size records and must go through the sections in the same order: version,
 * palette, header, blocks, charas, items, log.
 */
#include "stage/stage_file.h"

#include <cstring>
#include <new>

#include "base/diagnostics.h"
#include "platform/fault.h"
#include "platform/file.h"
#include "stage/edit_data.h"
#include "stage/old_stage_file.h"
#include "stage/param_schema.h"
#include "stage/record_fields.h"
#include "stage/records.h"
#include "stage/stage_hooks.h"

// Names are compared over their full 32 bytes, so two names that read alike but differ behind the
// NUL count as different.
bool PaletteSet::operator==(const PaletteSet& o) const {
  return palette == o.palette && std::memcmp(blockNames, o.blockNames, sizeof blockNames) == 0 &&
         std::memcmp(charaNames, o.charaNames, sizeof charaNames) == 0 &&
         std::memcmp(itemNames, o.itemNames, sizeof itemNames) == 0;
}

// A null target is skipped. The size copied is that of the whole source array, so a target that is
// given needs room for kPaletteSize names.
void CopyPaletteNames(const PaletteSet& pal, char (*blockNames)[kNameSize], char (*charaNames)[kNameSize],
                      char (*itemNames)[kNameSize]) {
  if (blockNames) std::memcpy(blockNames, pal.blockNames, sizeof pal.blockNames);
  if (charaNames) std::memcpy(charaNames, pal.charaNames, sizeof pal.charaNames);
  if (itemNames) std::memcpy(itemNames, pal.itemNames, sizeof pal.itemNames);
}

// Aims a load at the live globals. With a null inputLog, ReadStageFile does not ask for the log at
// all.
StageTargets StageGlobals(std::vector<uint32_t>* inputLog) {
  StageTargets t;
  t.header = &g_StageHeader;
  t.grid = &g_StageGrid;
  t.palette = &g_Palette;
  t.blockNames = g_BlockNames;
  t.charaNames = g_CharaNames;
  t.itemNames = g_ItemNames;
  t.inputLog = inputLog;
  t.undoGrid = &g_UndoGrid;
  return t;
}

// ---- records, field by field ----
void WritePage(ByteWriter& w, const ActionData& a) {
  FieldWriter io(w);
  PageFields(io, a);
}

void ReadPage(ByteReader& r, ActionData& a) {
  FieldReader io(r);
  PageFields(io, a);
}

void WriteBlock(ByteWriter& w, const BlockData& b) {
  FieldWriter io(w);
  BlockFields(io, b);
}

void ReadBlock(ByteReader& r, BlockData& b) {
  FieldReader io(r);
  BlockFields(io, b);
}

namespace {

// Writes the count of filled pages, then each one behind its slot number, so gaps survive. With
// only slots 0 and 3 filled the list is 2, 0, page, 3, page: 4 + 2 * (4 + 30) = 72 bytes.
void WritePages(ByteWriter& w, const ActionData (&pages)[kActionPages]) {
  int32_t k = 0;
  for (const ActionData& a : pages) k += a.IsEmpty() ? 0 : 1;
  w.I32(k);
  for (int s = 0; s < kActionPages; ++s) {
    if (pages[s].IsEmpty()) continue;
    w.I32(s);
    WritePage(w, pages[s]);
  }
}

// A page has no padding: all its bytes are fields, so a zero page is 30 zero bytes.
static_assert(sizeof(ActionData) == kPageBytes);
bool IsZeroPage(const ActionData& a) {
  static const ActionData kZero{};
  return std::memcmp(&a, &kZero, sizeof a) == 0;
}

}  // namespace

// Pages the file does not list, and listed pages that are empty (the writer never lists them),
// take the schema defaults: on a zero page that is all zero but the key.
template <bool kZeroPageShortCut>
static void DefaultPagesWith(ActionData (&pages)[kActionPages], unsigned present, int layer, const CharaData* chara,
                             const ItemData* item) {
  // Item pages come with a null chara; class 0 stands in for it.
  int8_t key = DefaultPageKey(layer, chara ? chara->cClass : 0);
  for (int s = 0; s < kActionPages; ++s) {
    ActionData& a = pages[s];
    if ((present >> s) & 1u) {
      // A listed page with content stays exactly as read. A listed but empty one is zeroed first,
      // so that stray values in its other fields do not outlive the defaults.
      if (!a.IsEmpty()) continue;
      a = ActionData{};
    }
    // The short cut skips the walk through the schema rows for a blank page. It holds only while
    // the schema's defaults for such a page are zero in all fields but the key; a changed default
    // there has to be reflected here.
    if (kZeroPageShortCut && IsZeroPage(a)) {
      a.cKey = key;
    } else {
      SetAbsentPageDefaults(a, layer, chara, item, s + 1);
    }
  }
}

// The variant the record readers use; bit s of present says that slot s was in the file.
void DefaultPages(ActionData (&pages)[kActionPages], unsigned present, int layer, const CharaData* chara,
                  const ItemData* item) {
  DefaultPagesWith<true>(pages, present, layer, chara, item);
}

// Same contract as DefaultPages, but blank pages take the long way through the schema too, so both
// must end with equal pages.
void DefaultPagesBySchema(ActionData (&pages)[kActionPages], unsigned present, int layer, const CharaData* chara,
                          const ItemData* item) {
  DefaultPagesWith<false>(pages, present, layer, chara, item);
}

namespace {

// The listed pages, with a bit per slot read in *present.
bool ReadPages(ByteReader& r, ActionData (&pages)[kActionPages], unsigned* present) {
  *present = 0;
  return ReadPageSlots(r, kPageBytes, [&](int s) {
    ReadPage(r, pages[s]);
    *present |= 1u << s;
  });
}

}  // namespace

// Moves group numbers from before version 96 to the current numbering: 2..32 become 6..36 and
// 33..63 become 66..96. Anything else, negative numbers included, becomes 126. All results fit in
// an int8_t.
int8_t RemapOldGroup(int8_t g) {
  if (g == 0) return 0;
  if (g == 1) return 3;
  if (g >= 2 && g <= 32) return static_cast<int8_t>(g + 4);
  if (g >= 33 && g <= 63) return static_cast<int8_t>(g + 33);
  return 126;
}

void WriteCharaHead(ByteWriter& w, const CharaData& c) {
  FieldWriter io(w);
  CharaHeadFields(io, c);
}

void WriteCharaRecord(ByteWriter& w, const CharaData& c) {
  WriteCharaHead(w, c);
  WritePages(w, c.action);
}

void ReadCharaHead(ByteReader& r, CharaData& c) {
  FieldReader io(r);
  CharaHeadFields(io, c);
}

// The head has to come first: the class read there decides the key of the pages that the file
// leaves out. The group is renumbered only for old versions, since a current number would be
// shifted a second time.
bool ReadCharaRecord(ByteReader& r, CharaData& c, int version) {
  ReadCharaHead(r, c);
  if (version < 96) c.cGroup = RemapOldGroup(c.cGroup);
  unsigned present = 0;
  if (!ReadPages(r, c.action, &present)) return false;
  DefaultPages(c.action, present, kParamLayerChara, &c, nullptr);
  return true;
}

void WriteItemHead(ByteWriter& w, const ItemData& it, int32_t len) {
  FieldWriter io(w);
  ItemHeadFields(io, it, len);
}

void WriteItemRecord(ByteWriter& w, const ItemData& it) {
  // Without a text the length is 0 (a stale length used to make the writer read a null text).
  int32_t len = it.message.empty() ? 0 : static_cast<int32_t>(it.message.size());
  // The length goes out twice, once inside the head and once right behind it; ReadItemRecord goes
  // by the second.
  WriteItemHead(w, it, len);
  w.I32(len);
  if (len > 0) w.Bytes(it.message.data(), static_cast<size_t>(len));
  WritePages(w, it.action);
}

void ReadItemHead(ByteReader& r, ItemData& it) {
  FieldReader io(r);
  int32_t len = 0;  // the head's copy of the length; the record's own length after the head is the one used
  ItemHeadFields(io, it, len);
}

// The length is checked against the bytes left before the buffer is made, so a damaged length
// cannot ask for a huge allocation. Zero gives an empty text and still kOk.
ParseResult ReadItemText(ByteReader& r, int32_t len, ItemMessage* text) {
  if (len > 0 && static_cast<size_t>(len) > r.Left()) return ParseResult::kBad;
  // A text already held (a cell named twice) is released, not leaked.
  text->reset();
  if (len <= 0) return ParseResult::kOk;
  std::vector<char> bytes(static_cast<size_t>(len));
  r.Take(bytes.data(), bytes.size());
  // The text ends at its first NUL, so that length = strlen + 1 holds in memory, and a forced end
  // drops a lead byte left without its trail.
  EndTextField(bytes.data(), bytes.size());
  // Bytes behind the first NUL are dropped: a stored length of 8 holding "AB" and a NUL gives used
  // = 3.
  size_t used = std::strlen(bytes.data()) + 1;
  try {
    *text = ItemMessage::FromBytes(bytes.data(), used);
  } catch (const std::bad_alloc&) {
    // Kept apart from kBad because the file itself is fine; NoteLoadFailure answers the two
    // differently.
    return ParseResult::kNoTextMemory;
  }
  return ParseResult::kOk;
}

ParseResult ReadItemRecord(ByteReader& r, ItemData& it) {
  ReadItemHead(r, it);
  int32_t len = r.I32();
  // ReadItemText would take a negative length for "no text", so it has to be refused here.
  if (!r.Ok() || len < 0) return ParseResult::kBad;
  ParseResult res = ReadItemText(r, len, &it.message);
  // The length follows the text actually held, not the one in the file. After kNoTextMemory the
  // text is empty, so this stores 0 and the pair still agrees.
  if (res != ParseResult::kBad) it.nMessageLength = static_cast<int32_t>(it.message.size());
  if (res != ParseResult::kOk) return res;
  unsigned present = 0;
  if (!ReadPages(r, it.action, &present)) return ParseResult::kBad;
  DefaultPages(it.action, present, kParamLayerItem, nullptr, &it);
  return ParseResult::kOk;
}

// Names come first, then all blocks, all charas and all items, which is why the cells are walked
// three times.
void WritePaletteSection(ByteWriter& w, const CellGrid& palette, const char (*blockNames)[kNameSize],
                         const char (*charaNames)[kNameSize], const char (*itemNames)[kNameSize]) {
  FieldWriter io(w);
  PaletteNameFields(io, blockNames, charaNames, itemNames);
  static const Cell kEmpty;
  // A palette with fewer than kPaletteSize cells is filled up with blank ones, because the reader
  // expects the full number of records and finds no count in the file.
  auto entry = [&](int i) -> const Cell& { return static_cast<size_t>(i) < palette.size() ? palette[i] : kEmpty; };
  for (int i = 0; i < kPaletteSize; ++i) WriteBlock(w, entry(i).block);
  for (int i = 0; i < kPaletteSize; ++i) WriteCharaRecord(w, entry(i).chara);
  for (int i = 0; i < kPaletteSize; ++i) WriteItemRecord(w, entry(i).item);
}

ParseResult ReadPaletteSection(ByteReader& r, PaletteSet* out, int version) {
  FieldReader io(r);
  PaletteNameFields(io, out->blockNames, out->charaNames, out->itemNames);
  if (!r.Ok()) return ParseResult::kBad;
  // Starting from blank cells matters for the pages: those not listed in the file are not
  // overwritten by the read, only given defaults.
  out->palette.assign(kPaletteSize, Cell{});
  for (Cell& c : out->palette) ReadBlock(r, c.block);
  if (!r.Ok()) return ParseResult::kBad;
  for (Cell& c : out->palette) {
    if (!ReadCharaRecord(r, c.chara, version)) return ParseResult::kBad;
  }
  for (Cell& c : out->palette) {
    ParseResult res = ReadItemRecord(r, c.item);
    if (res != ParseResult::kOk) return res;
  }
  return ParseResult::kOk;
}

void WriteStageHeader(ByteWriter& w, const StageHeader& h) {
  FieldWriter io(w);
  StageHeaderFields(io, h);
}

// The width must be a power of two, since cells are indexed by shift and mask. 64 passes with
// shift 6 and 2048 pixels; 48 fails because 48 & 47 is 32. The upper limit is tested before 32 *
// width is worked out.
bool IsStageWidth(int32_t width, int32_t shift, int32_t widthPx) {
  if (width <= 0 || (width & (width - 1)) != 0 || width > kMaxStageWidth) return false;
  return shift == Log2Width(width) && widthPx == 32 * width;
}

// Works on a local header, so *out changes only when everything fits. An odd frame rate is
// clamped, whereas wrong sizes refuse the file.
bool ReadStageHeader(ByteReader& r, StageHeader* out) {
  StageHeader h;
  FieldReader io(r);
  StageHeaderFields(io, h);
  h.nFrameRate = ClampFrameRate(h.nFrameRate);
  if (!r.Ok()) return false;
  // Sizes that the cell index and the play map rely on.
  if (h.nWidth < kMinStageWidth || !IsStageWidth(h.nWidth, h.nWidthShift, h.nWidthPx)) return false;
  // Unlike the width, the height need not be a power of two. The range is tested first, so the
  // product is taken of a small number only.
  if (h.nHeight < kMinStageHeight || h.nHeight > kMaxStageHeight || h.nHeightPx != 32 * h.nHeight) return false;
  *out = h;
  return true;
}

ParseResult ReadInputLog(ByteReader& r, std::vector<uint32_t>* log) {
  // A file without its tail (a stage chosen as a replay) fails instead of reading past the end.
  int32_t n = r.I32();
  // Dividing the bytes left, rather than multiplying n by 4, cannot overflow: with 10 bytes left,
  // at most 2 words are accepted.
  if (!r.Ok() || n < 0 || static_cast<size_t>(n) > r.Left() / 4) return ParseResult::kBad;
  try {
    // A hit fault point takes the same path as a real failed allocation.
    if (plat::fault::Hit("stage.alloc")) throw std::bad_alloc();
    log->resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return ParseResult::kNoMemory;
  }
  for (uint32_t& word : *log) word = r.U32();
  return r.Ok() ? ParseResult::kOk : ParseResult::kBad;
}

// On failure *out may be partly filled; LoadStageData throws it away. The version is needed early
// because it decides how chara groups are read, in the palette as well as in the grid.
ParseResult ParseStageFile(const uint8_t* data, size_t size, bool wantLog, bool editor, StageFileData* out) {
  ByteReader r(data, size);
  r.Take(out->version, 4);
  if (!r.Ok()) return ParseResult::kBad;
  int version = VersionNumber(out->version);
  ParseResult res = ReadPaletteSection(r, &out->pal, version);
  if (res != ParseResult::kOk) return res;
  if (!ReadStageHeader(r, &out->header)) return ParseResult::kBad;
  const StageHeader& h = out->header;
  size_t cells = static_cast<size_t>(h.nWidth) * h.nHeight;
  // Checked before the grid is allocated, so a header with large sizes in a short file costs no
  // memory.
  if (cells * kBlockBytes > r.Left()) return ParseResult::kBad;
  try {
    if (plat::fault::Hit("stage.alloc")) throw std::bad_alloc();
    out->grid.assign(cells, Cell{});
    if (editor) out->undo.assign(cells, Cell{});
  } catch (const std::bad_alloc&) {
    return ParseResult::kNoMemory;
  }
  for (Cell& c : out->grid) ReadBlock(r, c.block);
  // Entries outside the grid go to element 0.
  res = ReadGridEntries(r, cells, h.nWidth, kCharaHeadBytes + 4, [&](size_t index) {
    Cell& c = CellAt(out->grid, static_cast<ptrdiff_t>(index));
    // A cell can be named more than once. Without the reset, pages of the earlier entry that the
    // later one does not list would stay.
    c.chara = CharaData{};
    if (!ReadCharaRecord(r, c.chara, version)) return ParseResult::kBad;
    // An entry without a graphic is no chara: the writer would drop it.
    if (c.chara.cGraphic == 0) c.chara = CharaData{};
    return ParseResult::kOk;
  });
  if (res != ParseResult::kOk) return res;
  // The smallest item record is its head, a 4-byte text length and a 4-byte page count, hence the
  // 8. Charas have no text, hence the 4 above.
  res = ReadGridEntries(r, cells, h.nWidth, kItemHeadBytes + 8, [&](size_t index) {
    Cell& c = CellAt(out->grid, static_cast<ptrdiff_t>(index));
    c.item = ItemData{};
    ParseResult one = ReadItemRecord(r, c.item);
    if (one == ParseResult::kOk && c.item.cGraphic == 0) c.item = ItemData{};
    return one;
  });
  if (res != ParseResult::kOk) return res;
  // Tells a log that was read but is empty from one that was not asked for; the commit replaces
  // the target's log only in the first case.
  out->hasLog = wantLog;
  return wantLog ? ReadInputLog(r, &out->inputLog) : ParseResult::kOk;
}

// An empty result means the stage was refused; a real image holds at least the version text. With
// a null log no tail is written, not even a count of 0.
std::vector<uint8_t> SerializeStageFile(const StageHeader& h, const CellGrid& grid, const CellGrid& palette,
                                        const char (*blockNames)[kNameSize], const char (*charaNames)[kNameSize],
                                        const char (*itemNames)[kNameSize], const std::vector<uint32_t>* log) {
  // A grid that is not W x H used to be written short and reported as saved: no reader accepts that file.
  if (!IsStageWidth(h.nWidth, h.nWidthShift, h.nWidthPx) || h.nHeight <= 0 ||
      grid.size() != static_cast<size_t>(h.nWidth) * static_cast<size_t>(h.nHeight)) {
    return {};
  }
  ByteWriter w;
  w.Reserve(8192 + grid.size() * kBlockBytes);
  w.Bytes(g_szVersion, 4);
  WritePaletteSection(w, palette, blockNames, charaNames, itemNames);
  WriteStageHeader(w, h);
  const size_t cells = grid.size();
  // Works because the width is a power of two. With width 64 and shift 6, cell 130 gives x = 130 &
  // 63 = 2 and y = 130 >> 6 = 2.
  const size_t xMask = static_cast<size_t>(h.nWidth) - 1;
  for (size_t i = 0; i < cells; ++i) WriteBlock(w, grid[i].block);
  // Writes one kind of cell part: the count has to stand before the entries, so the grid is walked
  // once to count and once to write. Both walks must use the same test.
  auto entries = [&](auto present, auto writeOne) {
    int32_t n = 0;
    for (size_t i = 0; i < cells; ++i) n += present(grid[i]) ? 1 : 0;
    w.I32(n);
    for (size_t i = 0; i < cells; ++i) {
      if (!present(grid[i])) continue;
      // The cell index of the model: x + (y << shift).
      w.U16(static_cast<uint16_t>(i & xMask));
      w.U16(static_cast<uint16_t>(i >> h.nWidthShift));
      writeOne(grid[i]);
    }
  };
  // Graphic 0 means "nothing here", the same rule by which ParseStageFile blanks such entries.
  entries([](const Cell& c) { return c.chara.cGraphic != 0; }, [&](const Cell& c) { WriteCharaRecord(w, c.chara); });
  entries([](const Cell& c) { return c.item.cGraphic != 0; }, [&](const Cell& c) { WriteItemRecord(w, c.item); });
  if (log) {
    w.I32(static_cast<int32_t>(log->size()));
    for (uint32_t word : *log) w.U32(word);
  }
  return std::move(w.Data());
}

// Returns 1 when written, 0 after an error box. The image is finished before the file is opened,
// so a refused stage or a lack of memory leaves an existing file alone.
int WriteStageFile(const StageHeader& header, const CellGrid& grid, const CellGrid& palette,
                   const char (*blockNames)[kNameSize], const char (*charaNames)[kNameSize],
                   const char (*itemNames)[kNameSize], const std::vector<uint32_t>* inputLog, const char* path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = SerializeStageFile(header, grid, palette, blockNames, charaNames, itemNames, inputLog);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    return 0;
  }
  if (bytes.empty()) {
    ShowErrorf("%s の書き込みに失敗！", path);
    return 0;
  }
  // WriteDataFile shows its own error box, so none is added here.
  return WriteDataFile(path, bytes) ? 1 : 0;
}

// Looks at the five characters behind the last dot, case-sensitively: "a.stgx_1" is old format,
// "a.stg" is not.
bool IsOldFormatPath(const char* path) {
  const char* dot = std::strrchr(path, '.');
  if (!dot) return false;
  return std::strncmp(dot + 1, "stgx_", 5) == 0 || std::strncmp(dot + 1, "rplx_", 5) == 0;
}

// Queues what the user has to be told instead of showing it at once. Lack of memory for the stage
// gives a box and then a close request; for an item text, the box alone. kBad queues nothing, so
// the caller learns of it only from result 0.
void NoteLoadFailure(ParseResult res, StageLoadResult* out) {
  if (res == ParseResult::kNoMemory) {
    out->actions.push_back({DeferredAction::kErrorBox, kLoadNoMemory});
    out->actions.push_back({DeferredAction::kCloseRequest, {}});
  } else if (res == ParseResult::kNoTextMemory) {
    out->actions.push_back({DeferredAction::kOutOfMemory, {}});
  }
}

// The result is 0 from the start, so each early return counts as a failure. A file that cannot be
// read returns without queuing an action.
void LoadStageData(const char* path, bool wantLog, bool editor, StageLoadResult* out) {
  out->result = 0;
  if (IsOldFormatPath(path)) {
    LoadOldStageData(path, wantLog, editor, out);
    return;
  }
  std::vector<uint8_t> bytes;
  try {
    if (!plat::ReadFile(path, &bytes, kMaxStageFileBytes)) return;
  } catch (const std::bad_alloc&) {
    NoteLoadFailure(ParseResult::kNoMemory, out);
    return;
  }
  ParseResult res = ParseStageFile(bytes.data(), bytes.size(), wantLog, editor, &out->data);
  if (res != ParseResult::kOk) {
    NoteLoadFailure(res, out);
    // Drops the half-read stage, so a failed load holds no data.
    out->data = StageFileData{};
    return;
  }
  out->result = 1;
}

// A failed load leaves the targets as they were, but its actions still run. Null targets are
// skipped. Commit a load only once: result stays 1 while the data has been blanked, so a second
// call would empty the targets.
void CommitStageLoad(StageLoadResult& load, const StageTargets& t) {
  if (load.result) {
    StageFileData& d = load.data;
    std::memcpy(g_FileVersion, d.version, 4);
    if (t.header) *t.header = d.header;
    if (t.grid) t.grid->swap(d.grid);
    // The undo grid is filled only for the editor; after any other load this swap leaves the
    // target empty.
    if (t.undoGrid) t.undoGrid->swap(d.undo);
    if (t.palette) t.palette->swap(d.pal.palette);
    CopyPaletteNames(d.pal, t.blockNames, t.charaNames, t.itemNames);
    if (t.inputLog && d.hasLog) t.inputLog->swap(d.inputLog);
    if (load.setsEditConfig) g_EditConfig = load.editConfig;
    // The old grids go now, on the main thread; their texts are owned and freed with them.
    load.data = StageFileData{};
  }
  // Runs after the data is in place, since some actions depend on it: the configuration is written
  // from g_EditConfig and the background is built from the new header. The queued order is kept,
  // so an error box comes before the close request.
  for (const DeferredAction& a : load.actions) {
    switch (a.kind) {
      case DeferredAction::kErrorBox: ShowErrorf("%s", a.text.c_str()); break;
      case DeferredAction::kOutOfMemory: ShowOutOfMemory(); break;
      case DeferredAction::kCloseRequest: RequestMainWindowClose(); break;
      case DeferredAction::kWriteEditConfig: WriteEditConfig(g_EditConfig, kEditConfigPath); break;
      case DeferredAction::kRebuildBackground:
        if (t.header) LoadStageBackground(*t.header);
        break;
      case DeferredAction::kClearEditPaths:
        g_CurrentFiles.szStagePath[0] = 0;
        g_CurrentFiles.szPalettePath[0] = 0;
        break;
    }
  }
  load.actions.clear();
}

// Loads and commits in one call; the log is read only if the targets have a place for it. Returns
// 1 on success, 0 on failure.
int ReadStageFile(const StageTargets& targets, const char* path, bool editorFlag) {
  StageLoadResult load;
  LoadStageData(path, targets.inputLog != nullptr, editorFlag, &load);
  int result = load.result;
  CommitStageLoad(load, targets);
  return result;
}
