// Writes the seed corpora of the fuzz targets, made by our own writers: seeds/<target>/<name>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "stage/old_stage_writer.h"
#include "stage/records.h"
#include "stage/stage_samples.h"

namespace {

void Put(const std::filesystem::path& dir, const char* name, const std::vector<uint8_t>& bytes) {
  // Succeeds when the folder already exists, so several seeds can go to one target. Binary mode
  // below keeps every byte as given, and an existing file is replaced.
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
    return 2;
  }
  std::filesystem::path root = argv[1];
  StageSnapshot fresh;
  CreateDefaultPalette(&fresh.pal);
  // NewStage is given no palette, so the global one gets the same cells as fresh.pal before the
  // call.
  g_Palette = fresh.pal.palette;
  NewStage(fresh.header, fresh.grid, nullptr);
  StageSnapshot rich = RichStage();
  // Words at the edges of the range: zero, one, a value with both 16-bit halves in use, and all
  // bits set.
  std::vector<uint32_t> log = {0, 1, 0x00030002u, 0xFFFFFFFFu};
  Put(root / "stage", "new.stgxk411", fresh.Bytes());
  Put(root / "stage", "rich.stgxk411", rich.Bytes());
  Put(root / "stage", "rich.rplxk411", rich.Bytes(&log));

  OldStageData old = OldStage(16);
  // The index is column + row * 16, so this is column 3 of row 19, cell 307. The factor must stay
  // equal to the width passed to OldStage.
  old.grid[3 + 19 * 16].charaHead[1] = 1;
  old.grid[5 + 10 * 16].charaHead[1] = 7;
  old.grid[5 + 10 * 16].charaPages[2][0] = 6;
  old.grid[9 + 18 * 16].itemHead[0] = 4;
  old.grid[9 + 18 * 16].itemText = ItemMessage::FromString("old text");
  Put(root / "old", "old.stgx_250", WriteOldStage(old));
  // Set after the plain file is written, so the same stage gives one seed without a log and one
  // with it.
  old.hasLog = true;
  old.inputLog = {5, 6, 7};
  Put(root / "old", "old.rplx_250", WriteOldStage(old));

  Put(root / "palette", "default.pltxk", SerializePaletteFile(fresh.pal));
  Put(root / "palette", "rich.pltxk", SerializePaletteFile(rich.pal));
  EditConfig config;
  std::snprintf(config.szDefaultPalette, sizeof config.szDefaultPalette, "%s", kDefaultPalettePath);
  Put(root / "config", "EditConfig.edtxk", SerializeEditConfig(config));
  RecordTable records;
  records.nWorldBest[0] = 1234;
  records.nWorldsOpen = 3;
  Put(root / "record", "Record.rec", SerializeRecordTable(records));

  const std::string ini = "Direct3D=2\r\nWindow=1\r\nBpp=0\r\nVSync=2\r\nReserved=0\r\nFPS=0\r\nGame=0\r\n";
  Put(root / "settings", "System.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
  Put(root / "settings", "Boot.dat", {1, 0, 0, 0, 1, 0, 0, 0});
  // A 4-byte lead and 25 fields of 4 bytes, 104 bytes in all. Field n starts at 4 + n * 4, so
  // field 13 is at byte 56. Setting the lowest byte is enough for little-endian values below 256.
  std::vector<uint8_t> construction(4 + 25 * 4, 0);
  construction[4 + 4 * 4] = 4;   // worlds
  construction[4 + 5 * 4] = 8;   // hell stages
  construction[4 + 13 * 4] = 60; // frame rate
  Put(root / "settings", "Construction.cnstxk", construction);
  return 0;
}
