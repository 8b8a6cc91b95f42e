// The record table of the built-in worlds and hell stages, per-stage records of user stages,
// the current file names, and the copies of cell parts into the editor's buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "stage/stage_model.h"

constexpr int kRecordEntries = 100;

struct RecordTable {
  int32_t nWorldBest[kRecordEntries] = {};
  int32_t nHellBest[kRecordEntries] = {};  // best clear percentages
  int32_t nWorldsOpen = 1;
  int32_t nHellOpen = 1;
  int32_t nWorldCleared[kRecordEntries] = {};
  int32_t nHellCleared[kRecordEntries] = {};
  bool operator==(const RecordTable&) const = default;
};
extern RecordTable g_RecordTable;

constexpr const char* kRecordFilePath = "user_data\\Record.rec";
constexpr size_t kRecordFileSize = 4 + 402 * 4;

// Open counts are kept to 1..100 wherever they come from (they index the 100-entry tables).
int32_t ClampOpenCount(int32_t n);

// "user_data\Record.rec". Read: 1 read whole; 0 when missing (table kept) or short (the values the file
// holds whole, the defaults for the rest).
int ReadRecordFile(RecordTable& table);
// 1 written; 0 after an error box (the old file is left as it was). A short file it replaces is kept
// as "Record.rec.bak".
int WriteRecordFile(const RecordTable& table);
std::vector<uint8_t> SerializeRecordTable(const RecordTable& table);
// Reads the fields the bytes hold whole into *out (the others are left as they were) and clamps the
// open counts; true when every field was there.
bool ParseRecordTable(const uint8_t* data, size_t size, RecordTable* out, char version[4]);

struct CurrentFiles {
  char szStagePath[260] = {};    // the editor's save target, empty = none
  char szPalettePath[260] = {};  // palette last loaded or saved
  char szRecordName[260] = {};   // user stage being played, cut after a dot
  int32_t nBestScore = 0;
  int32_t bSeries = 0;  // the stage is the first of a numbered series
};
extern CurrentFiles g_CurrentFiles;

// Turns the stage path held in szRecordName into the record name and sets the series flag.
// Only the file name is scanned (a folder named "x-1" made a wrong series and record file).
void SetStageRecordName(CurrentFiles& files);
// The record file of the current record name: the name + "erc".
void StageRecordPath(const CurrentFiles& files, char out[260]);
int ReadStageRecord(CurrentFiles& files);
int WriteStageRecord(const CurrentFiles& files);

// Copies into the editor's buffer slots; an item copy gets its own message text.
// False (after the out-of-memory box) when a copy cannot be made; the slot then holds none.
bool CopyBlockToBuffer(std::unique_ptr<BlockData>& slot, const BlockData& block);
bool CopyCharaToBuffer(std::unique_ptr<CharaData>& slot, const CharaData& chara);
bool CopyItemToBuffer(std::unique_ptr<ItemData>& slot, const ItemData& item);
bool CopyActionToBuffer(std::unique_ptr<ActionData>& slot, const ActionData& action);
bool CopyItemData(ItemData& target, const ItemData& source);

// Writes a whole file through the atomic writer; on failure shows "%s の書き込みに失敗！".
bool WriteDataFile(const char* path, const std::vector<uint8_t>& bytes);
// WriteDataFile for a file of one record of wholeSize bytes: a shorter file it replaces (one that read
// only in part) is first kept beside it as "<path>.bak" (one copy, replaced the next time).
bool WriteRecordDataFile(const char* path, const std::vector<uint8_t>& bytes, size_t wholeSize);

// The version text of the last stage, replay, palette, configuration or record file read.
extern char g_FileVersion[4];
extern const char g_szVersion[4];  // "411"
// The leading decimal digits of a 4-byte version text, as atoi would read them, without reading past it.
int VersionNumber(const char version[4]);
