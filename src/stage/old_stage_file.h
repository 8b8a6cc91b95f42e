// Stages and replays of the old format ("*.stgx_NNN", "*.rplx_NNN"): read and converted, never written.
#pragma once

#include <cstdint>
#include <vector>

#include "stage/edit_data.h"
#include "stage/stage_file.h"

constexpr int kOldStageRows = 21;
constexpr size_t kOldCharaHeadBytes = 21;
constexpr size_t kOldItemHeadBytes = 26;
constexpr size_t kOldPageBytes = 24;

struct OldStageHeader {
  int32_t nBackground = 0;
  int32_t nWidthPx = 0;
  int32_t nWidth = 0;
  int32_t nWidthShift = 0;
  int32_t nTimeLimit = 0;
  uint32_t dwSwitch = 0;
  int32_t nAutoScrollX = 0;
  char szBgmFile[260] = {};
  int32_t nFrameRate = 0;
};

struct OldCell {
  BlockData block;
  uint8_t charaHead[kOldCharaHeadBytes] = {};
  uint8_t charaPages[kActionPages][kOldPageBytes] = {};
  uint8_t itemHead[kOldItemHeadBytes] = {};
  ItemMessage itemText;
  uint8_t itemPages[kActionPages][kOldPageBytes] = {};
};

struct OldStageData {
  char version[4] = {};
  OldStageHeader header;
  std::vector<OldCell> grid;  // width x 21
  std::vector<OldCell> palette;  // 65
  char blockNames[kPaletteSize][kNameSize] = {};
  char charaNames[kPaletteSize][kNameSize] = {};
  char itemNames[kPaletteSize][kNameSize] = {};
  bool hasLog = false;
  std::vector<uint32_t> inputLog;
};

ParseResult ParseOldStageFile(const uint8_t* data, size_t size, bool wantLog, OldStageData* out);

void ConvertOldHeader(StageHeader& header, const OldStageHeader& old);
void ConvertOldAction(ActionData& action, const uint8_t (&old)[kOldPageBytes]);
void ConvertOldCell(Cell& cell, const OldCell& old);
void UpgradeOldCell(Cell& cell);

// The conversion into a current stage, with the edit-data start-up's reads (file I/O only);
// the start-up's config write, palette message and background are left to the main thread.
ParseResult ConvertOldStage(const OldStageData& old, bool editor, EditDataPrep& prep, StageLoadResult* out);

// ReadStageFile's hand-over for old paths.
void LoadOldStageData(const char* path, bool wantLog, bool editor, StageLoadResult* out);
