/*
 * Loads stage files of the old layout and turns them into current stage data. LoadOldStageData
 * reads the bytes, ParseOldStageFile splits them into an OldStageData, PrepareEditData supplies
 * the configuration and default palette, and ConvertOldStage copies the fields over, fills in
 * defaults and renumbers old values. Configuration writes, error boxes and the background rebuild
 * are queued in out->actions for the main thread instead of being done here. When parsing or
 * conversion fails, the partial result is dropped.
 */
#include "stage/old_stage_file.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/fault.h"
#include "platform/file.h"
#include "stage/param_schema.h"
#include "stage/record_fields.h"
#include "stage/records.h"

namespace {

// The old stage header (308 bytes).
template <class IO, class Header>
void OldStageHeaderFields(IO& io, Header& h) {
  io.I32(h.nBackground);
  io.I32(h.nWidthPx);
  io.I32(h.nWidth);
  io.I32(h.nWidthShift);
  io.I32(h.nTimeLimit);
  io.U32(h.dwSwitch);
  io.I32(h.nAutoScrollX);
  io.Text(h.szBgmFile);
  io.I32(h.nFrameRate);
  io.Zero(12);
}

bool ReadOldPages(ByteReader& r, uint8_t (&pages)[kActionPages][kOldPageBytes]) {
  return ReadPageSlots(r, kOldPageBytes, [&](int s) { r.Take(pages[s], kOldPageBytes); });
}

bool ReadOldChara(ByteReader& r, OldCell& c) {
  r.Take(c.charaHead, kOldCharaHeadBytes);
  return ReadOldPages(r, c.charaPages);
}

ParseResult ReadOldItem(ByteReader& r, OldCell& c) {
  r.Take(c.itemHead, kOldItemHeadBytes);
  int32_t len = r.I32();
  // The length means nothing if the read ran past the end, so this is tested before the text is
  // read.
  if (!r.Ok()) return ParseResult::kBad;
  ParseResult res = ReadItemText(r, len, &c.itemText);
  if (res != ParseResult::kOk) return res;
  return ReadOldPages(r, c.itemPages) ? ParseResult::kOk : ParseResult::kBad;
}

// Entries into the grid; outside it, element 0 receives the data, as for the current format.
template <class ReadOne>
ParseResult ReadOldEntries(ByteReader& r, std::vector<OldCell>& grid, int32_t width, size_t minRecord,
                           ReadOne readOne) {
  return ReadGridEntries(r, grid.size(), width, minRecord,
                         [&](size_t index) { return readOne(grid[index < grid.size() ? index : 0]); });
}

}  // namespace

ParseResult ParseOldStageFile(const uint8_t* data, size_t size, bool wantLog, OldStageData* out) {
  ByteReader r(data, size);
  FieldReader io(r);
  io.Bytes(out->version, 4);
  PaletteNameFields(io, out->blockNames, out->charaNames, out->itemNames);
  if (!r.Ok()) return ParseResult::kBad;
  out->palette.assign(kPaletteSize, OldCell{});
  // The palette is stored by part, not by entry: the blocks of all entries, then the charas, then
  // the items. The three loops must keep this order.
  for (OldCell& c : out->palette) ReadBlock(r, c.block);
  for (OldCell& c : out->palette) {
    if (!ReadOldChara(r, c)) return ParseResult::kBad;
  }
  for (OldCell& c : out->palette) {
    ParseResult res = ReadOldItem(r, c);
    if (res != ParseResult::kOk) return res;
  }
  OldStageHeader& h = out->header;
  OldStageHeaderFields(io, h);
  h.nFrameRate = ClampFrameRate(h.nFrameRate);
  if (!r.Ok()) return ParseResult::kBad;
  if (!IsStageWidth(h.nWidth, h.nWidthShift, h.nWidthPx)) return ParseResult::kBad;
  size_t cells = static_cast<size_t>(h.nWidth) * kOldStageRows;
  // Each cell needs kBlockBytes in the file, so a damaged width is refused here, before it can ask
  // for a huge grid.
  if (cells * kBlockBytes > r.Left()) return ParseResult::kBad;
  try {
    // Throws what a real shortage would, so both take the same way out.
    if (plat::fault::Hit("stage.alloc")) throw std::bad_alloc();
    out->grid.assign(cells, OldCell{});
  } catch (const std::bad_alloc&) {
    return ParseResult::kNoMemory;
  }
  for (OldCell& c : out->grid) ReadBlock(r, c.block);
  ParseResult res = ReadOldEntries(r, out->grid, h.nWidth, kOldCharaHeadBytes + 4, [&](OldCell& c) {
    // A cell can receive more than one record, as entries outside the grid all land on element 0.
    // Clearing first keeps bytes of an earlier record from mixing with this one.
    std::memset(c.charaHead, 0, sizeof c.charaHead);
    std::memset(c.charaPages, 0, sizeof c.charaPages);
    return ReadOldChara(r, c) ? ParseResult::kOk : ParseResult::kBad;
  });
  if (res != ParseResult::kOk) return res;
  res = ReadOldEntries(r, out->grid, h.nWidth, kOldItemHeadBytes + 8, [&](OldCell& c) {
    std::memset(c.itemHead, 0, sizeof c.itemHead);
    std::memset(c.itemPages, 0, sizeof c.itemPages);
    return ReadOldItem(r, c);
  });
  if (res != ParseResult::kOk) return res;
  // Records that the log was asked for, before it is read; a failure to read it shows in the
  // result.
  out->hasLog = wantLog;
  return wantLog ? ReadInputLog(r, &out->inputLog) : ParseResult::kOk;
}

void ConvertOldHeader(StageHeader& h, const OldStageHeader& o) {
  h.nBackground = o.nBackground;
  h.nWidthPx = o.nWidthPx;
  h.nWidth = o.nWidth;
  h.nWidthShift = o.nWidthShift;
  h.nTimeLimit = o.nTimeLimit;
  h.dwSwitch = o.dwSwitch;
  h.nAutoScrollX = o.nAutoScrollX;
  // Copies the size of the new field, so the old one must be at least as long.
  std::memcpy(h.szBgmFile, o.szBgmFile, sizeof h.szBgmFile);
  h.nFrameRate = o.nFrameRate;
}

// The conversions read the old bytes through the field lists: a page through its own list, the heads
// through the leading fields of the current heads (a reader of the old head's size stops after them).
// Fields the old format has not are left as they are.
void ConvertOldAction(ActionData& a, const uint8_t (&old)[kOldPageBytes]) {
  ByteReader r(old, kOldPageBytes);
  FieldReader io(r);
  OldPageFields(io, a);
}

void ConvertOldCell(Cell& cell, const OldCell& old) {
  // Assigning the whole block would replace dwReserved too, so the value already in the cell is
  // saved and put back.
  uint32_t reserved = cell.block.dwReserved;
  cell.block = old.block;
  cell.block.dwReserved = reserved;

  ByteReader cr(old.charaHead, kOldCharaHeadBytes);
  FieldReader chara(cr);
  CharaHeadFields(chara, cell.chara);
  for (int s = 0; s < kActionPages; ++s) ConvertOldAction(cell.chara.action[s], old.charaPages[s]);

  ItemData& it = cell.item;
  ByteReader ir(old.itemHead, kOldItemHeadBytes);
  FieldReader item(ir);
  int32_t len = 0;  // the old head's own length could disagree with its text: the text decides
  ItemHeadFields(item, it, len);
  // An empty old text leaves the message the cell already has, such as a default; the length below
  // follows whichever text was kept.
  if (!old.itemText.empty()) it.message = old.itemText;
  it.nMessageLength = static_cast<int32_t>(it.message.size());
  for (int s = 0; s < kActionPages; ++s) ConvertOldAction(it.action[s], old.itemPages[s]);
}

namespace {

// Old files have no class: graphic 0 is no chara, 1 the hero, any other an other chara.
int8_t OldGraphicClass(int8_t graphic) {
  return graphic == 0 ? CHARA_NONE : graphic == 1 ? CHARA_HERO : CHARA_OTHER;
}

void UpgradePage(ActionData& a) {
  int k = a.cKind;
  // Makes room for kinds 4 and 7 in the new numbering: 0 to 3 stay, 4 becomes 5, 5 becomes 6, and
  // 6 becomes 8.
  if (k >= 4) {
    k += 1;
    if (k >= 7) k += 1;
  }
  a.cKind = static_cast<int8_t>(k);
  // Tests the new number, so the kind exempt from the limit of 10 is the one that was 4 in the
  // file.
  if (a.cKind != 5 && a.cImpact > 10) a.cImpact = 10;
  a.cFaction = -1;
}

}  // namespace

// Must run exactly once per cell: a second pass would shift the kinds and groups again, for
// example kind 4 to 5 and then to 6.
void UpgradeOldCell(Cell& cell) {
  int8_t& exempt = cell.block.cExemptFaction;
  // 0 becomes -1, 2 becomes 0 and 1 stays. The else matters: a 2 just turned into 0 must not go on
  // to -1.
  if (exempt == 0) exempt = -1;
  else if (exempt == 2) exempt = 0;

  CharaData& c = cell.chara;
  c.cClass = OldGraphicClass(c.cGraphic);
  c.cFaction = c.cClass == CHARA_OTHER ? 1 : 0;
  int g = c.cGroup;
  // Groups 1 to 20 become 7 to 64 in steps of 3 (5 gives 19), 32 becomes 126, and 0, 21 to 31 and
  // anything above 32 become 1.
  if (g == 0) g = 1;
  else if (g == 32) g = 126;
  else if (g >= 21) g = 1;
  else g = 3 * g + 4;
  c.cGroup = static_cast<int8_t>(static_cast<uint8_t>(g & 0xFF));
  for (ActionData& a : c.action) UpgradePage(a);
  for (ActionData& a : cell.item.action) UpgradePage(a);
}

ParseResult ConvertOldStage(const OldStageData& old, bool editor, EditDataPrep& prep, StageLoadResult* out) {
  StageFileData& d = out->data;
  std::memcpy(d.version, old.version, 4);
  // The edit-data start-up: the default palette and its names replace the ones read.
  d.pal = std::move(prep.pal);
  // Fills the header first, so that fields the old one lacks keep a new stage's values.
  MakeNewStageHeader(d.header);
  ConvertOldHeader(d.header, old.header);
  d.header.nHeight = kOldStageRows;
  d.header.nHeightPx = 32 * kOldStageRows;
  size_t cells = old.grid.size();
  try {
    if (plat::fault::Hit("stage.alloc")) throw std::bad_alloc();
    d.grid.assign(cells, Cell{});
    // This first pass is there for the graphics: the classes on the next line are worked out from
    // them, ahead of the defaults.
    for (size_t i = 0; i < cells; ++i) ConvertOldCell(d.grid[i], old.grid[i]);
    for (Cell& c : d.grid) c.chara.cClass = OldGraphicClass(c.chara.cGraphic);
    FillParamDefaults(d.grid, true);
    FillParamDefaults(d.pal.palette, true);
    // Convert again so that the old values win and the defaults remain only where the old format has none.
    for (size_t i = 0; i < cells; ++i) ConvertOldCell(d.grid[i], old.grid[i]);
    for (int i = 0; i < kPaletteSize; ++i) ConvertOldCell(d.pal.palette[i], old.palette[i]);
    if (editor) d.undo.assign(cells, Cell{});
    // Comes after the last conversion, which would otherwise bring the old numbers back.
    for (Cell& c : d.grid) UpgradeOldCell(c);
    for (Cell& c : d.pal.palette) UpgradeOldCell(c);
    // Widening follows the upgrade, so the cells it adds are not renumbered as if they came from
    // the old file.
    if (d.header.nWidth < 32) SetStageWidth(d.header, d.grid, 32, editor ? &d.undo : nullptr);
  } catch (const std::bad_alloc&) {
    return ParseResult::kNoMemory;
  }
  d.header.nScrollMinX = 0;
  // A width of 32 gives a maximum of 12.
  d.header.nScrollMaxX = d.header.nWidth - 20;
  d.header.nScrollMinY = 3;
  d.header.nScrollMaxY = 3;
  d.hasLog = old.hasLog;
  d.inputLog = old.inputLog;

  // What the edit-data start-up shows and writes, for the main thread, in its order.
  out->setsEditConfig = true;
  out->editConfig = prep.config;
  out->actions.push_back({DeferredAction::kClearEditPaths, {}});
  if (prep.configMissing) out->actions.push_back({DeferredAction::kWriteEditConfig, {}});
  if (prep.paletteMissing) {
    char text[512];
    std::snprintf(text, sizeof text, MissingPaletteFormat(), prep.config.szDefaultPalette);
    out->actions.push_back({DeferredAction::kErrorBox, text});
  }
  out->actions.push_back({DeferredAction::kRebuildBackground, {}});
  return ParseResult::kOk;
}

void LoadOldStageData(const char* path, bool wantLog, bool editor, StageLoadResult* out) {
  // Set first because an unreadable file returns straight away, without a noted failure.
  out->result = 0;
  std::vector<uint8_t> bytes;
  OldStageData old;
  ParseResult res = ParseResult::kBad;
  try {
    if (!plat::ReadFile(path, &bytes, kMaxStageFileBytes)) return;
    res = ParseOldStageFile(bytes.data(), bytes.size(), wantLog, &old);
    if (res == ParseResult::kOk) {
      // Only a file that read whole starts the edit data (no config write or box for a bad one).
      EditDataPrep prep;
      PrepareEditData(&prep);
      res = ConvertOldStage(old, editor, prep, out);
    }
  } catch (const std::bad_alloc&) {
    res = ParseResult::kNoMemory;
  }
  if (res == ParseResult::kOk) {
    out->result = 1;
    return;
  }
  // The conversion fills `out` as it goes, so half-made data and queued actions are cleared before
  // the failure is noted.
  out->data = StageFileData{};
  out->actions.clear();
  NoteLoadFailure(res, out);
}
