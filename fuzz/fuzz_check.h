// What every fuzz target checks: a read that succeeds gives data that writes and reads back equal.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stage/stage_file.h"

// Aborts so that the fuzzer records the input as a crash. Unlike assert it stays active under
// NDEBUG, and the do/while makes it one statement, usable in an if without braces.
#define FUZZ_REQUIRE(cond)                                                  \
  do {                                                                      \
    if (!(cond)) {                                                          \
      std::fprintf(stderr, "%s:%d: requirement failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                         \
    }                                                                       \
  } while (0)

// Texts end inside their fields, a message's length is strlen + 1, every part has 12 pages.
inline void RequireSoundCells(const CellGrid& cells) {
  for (const Cell& c : cells) {
    const ItemMessage& m = c.item.message;
    if (!m.empty()) {
      // The size counts the terminator: "abc" has size 4, and nMessageLength must be 4 too. A zero
      // byte inside the text would make strlen shorter and fail here.
      FUZZ_REQUIRE(m.size() == std::strlen(m.c_str()) + 1);
      FUZZ_REQUIRE(c.item.nMessageLength == static_cast<int32_t>(m.size()));
    }
  }
}

inline void RequireSoundPalette(const PaletteSet& pal) {
  // Comes first because the cells and the three name tables are parallel, one entry for each
  // palette index.
  FUZZ_REQUIRE(pal.palette.size() == kPaletteSize);
  for (int i = 0; i < kPaletteSize; ++i) {
    FUZZ_REQUIRE(pal.blockNames[i][kNameSize - 1] == 0);
    FUZZ_REQUIRE(pal.charaNames[i][kNameSize - 1] == 0);
    FUZZ_REQUIRE(pal.itemNames[i][kNameSize - 1] == 0);
  }
  RequireSoundCells(pal.palette);
}

inline void RequireSoundStage(const StageFileData& d) {
  const StageHeader& h = d.header;
  // The mask test leaves only powers of two: 64 & 63 is 0, but 48 & 47 is 32.
  FUZZ_REQUIRE(h.nWidth >= 32 && h.nWidth <= 512 && (h.nWidth & (h.nWidth - 1)) == 0);
  FUZZ_REQUIRE(h.nHeight >= 15 && h.nHeight <= 512);
  FUZZ_REQUIRE((1 << h.nWidthShift) == h.nWidth);
  FUZZ_REQUIRE(d.grid.size() == static_cast<size_t>(h.nWidth) * h.nHeight);
  FUZZ_REQUIRE(h.szBgmFile[sizeof h.szBgmFile - 1] == 0);
  RequireSoundPalette(d.pal);
  RequireSoundCells(d.grid);
}

inline std::vector<uint8_t> StageBytes(const StageFileData& d) {
  // The log pointer is null when there is no log; a log that is present but has no words is still
  // passed on.
  return SerializeStageFile(d.header, d.grid, d.pal.palette, d.pal.blockNames, d.pal.charaNames, d.pal.itemNames,
                            d.hasLog ? &d.inputLog : nullptr);
}
