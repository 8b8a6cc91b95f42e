// A writer of the old stage format, for test fixtures only (the program never writes it).
#pragma once

#include <cstring>
#include <vector>

#include "stage/old_stage_file.h"

// Writes a count, then the slot number and bytes of each page that has a nonzero byte. The count
// comes first in the file, so the slots are collected before anything is written. With only slot 1
// filled, the output is 1, 1 and the page.
inline void WriteOldPages(ByteWriter& w, const uint8_t (&pages)[kActionPages][kOldPageBytes]) {
  std::vector<int> listed;
  for (int s = 0; s < kActionPages; ++s) {
    for (uint8_t b : pages[s]) {
      if (b != 0) {
        listed.push_back(s);
        break;
      }
    }
  }
  w.I32(static_cast<int32_t>(listed.size()));
  for (int s : listed) {
    w.I32(s);
    w.Bytes(pages[s], kOldPageBytes);
  }
}

inline void WriteOldChara(ByteWriter& w, const OldCell& c) {
  w.Bytes(c.charaHead, kOldCharaHeadBytes);
  WriteOldPages(w, c.charaPages);
}

inline void WriteOldItem(ByteWriter& w, const OldCell& c) {
  uint8_t head[kOldItemHeadBytes];
  // Works on a copy because the text length is patched in at byte 16, over whatever the caller had
  // there. The same length is written again after the head, and an empty text adds no bytes.
  std::memcpy(head, c.itemHead, sizeof head);
  int32_t len = static_cast<int32_t>(c.itemText.size());
  std::memcpy(head + 16, &len, 4);
  w.Bytes(head, sizeof head);
  w.I32(len);
  if (len > 0) w.Bytes(c.itemText.data(), static_cast<size_t>(len));
  WriteOldPages(w, c.itemPages);
}

inline void WriteOldBlock(ByteWriter& w, const BlockData& b) {
  w.I8(b.cGraphic);
  w.I8(b.cSwitch);
  w.I8(b.cHitType);
  w.I8(b.cExemptFaction);
  w.I8(b.cTransparent);
  w.I8(b.cDisplayType);
  w.I8(b.cAction);
  w.I8(b.cActionValue);
  w.U32(b.dwSwitchMask);
  w.U32(b.dwReserved);
}

// Entries for cells whose chara graphic (head byte 1) or item graphic (head byte 0) is set.
inline std::vector<uint8_t> WriteOldStage(const OldStageData& d) {
  ByteWriter w;
  w.Bytes(d.version, 4);
  w.Bytes(d.blockNames, sizeof d.blockNames);
  w.Bytes(d.charaNames, sizeof d.charaNames);
  w.Bytes(d.itemNames, sizeof d.itemNames);
  // Three passes, one per layer, and empty entries are written as well.
  for (const OldCell& c : d.palette) WriteOldBlock(w, c.block);
  for (const OldCell& c : d.palette) WriteOldChara(w, c);
  for (const OldCell& c : d.palette) WriteOldItem(w, c);
  const OldStageHeader& h = d.header;
  w.I32(h.nBackground);
  w.I32(h.nWidthPx);
  w.I32(h.nWidth);
  w.I32(h.nWidthShift);
  w.I32(h.nTimeLimit);
  w.U32(h.dwSwitch);
  w.I32(h.nAutoScrollX);
  w.Bytes(h.szBgmFile, sizeof h.szBgmFile);
  w.I32(h.nFrameRate);
  // No field of h is written here. The bytes are nonzero, so they would show if a reader took them
  // for a value.
  for (int i = 0; i < 12; ++i) w.U8(0xEE);
  for (const OldCell& c : d.grid) WriteOldBlock(w, c.block);
  // Writes the number of present cells, then each one with its position. In a 16-column stage
  // index 90 gives x = 90 % 16 = 10 and y = 90 / 16 = 5.
  auto entries = [&](auto present, auto writeOne) {
    int32_t n = 0;
    for (const OldCell& c : d.grid) n += present(c);
    w.I32(n);
    for (size_t i = 0; i < d.grid.size(); ++i) {
      if (!present(d.grid[i])) continue;
      w.U16(static_cast<uint16_t>(i % h.nWidth));
      w.U16(static_cast<uint16_t>(i / h.nWidth));
      writeOne(d.grid[i]);
    }
  };
  entries([](const OldCell& c) { return c.charaHead[1] != 0; }, [&](const OldCell& c) { WriteOldChara(w, c); });
  entries([](const OldCell& c) { return c.itemHead[0] != 0; }, [&](const OldCell& c) { WriteOldItem(w, c); });
  // Without a log the file ends after the items, with no zero count.
  if (d.hasLog) {
    w.I32(static_cast<int32_t>(d.inputLog.size()));
    for (uint32_t word : d.inputLog) w.U32(word);
  }
  return std::move(w.Data());
}

// An empty old stage of the given width (21 rows).
inline OldStageData OldStage(int width) {
  OldStageData d;
  std::memcpy(d.version, "250", 4);
  d.palette.assign(kPaletteSize, OldCell{});
  d.header.nWidth = width;
  d.header.nWidthPx = 32 * width;
  // The smallest shift whose power of two reaches the width: 16 gives 4, 1 gives 0.
  int shift = 0;
  while ((1 << shift) < width) ++shift;
  d.header.nWidthShift = shift;
  d.header.nTimeLimit = 200;
  d.header.nFrameRate = 0;
  d.grid.assign(static_cast<size_t>(width) * kOldStageRows, OldCell{});
  return d;
}
