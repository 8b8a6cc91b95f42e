// gen_content OUTDIR: writes the complete game directory (pictures, effects, tunes, stages, settings).
#include <cstdio>
#include <string>

#include "gen.h"
#include "stage_design.h"

// Returns 2 for a wrong argument count, 1 if a directory cannot be made or a writer fails, and 0
// otherwise. A failed writer does not stop the run, so the later ones still get their turn.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_content OUTDIR\n");
    return 2;
  }
  const std::string out = argv[1];
  const std::string bmp = out + "/bmp", wave = out + "/wave", midi = out + "/midi";
  // The root comes before its three subdirectories, and the first failure ends the program before
  // any writer is called.
  for (const std::string& d : {out, bmp, wave, midi})
    if (!gen::MakeDirs(d)) {
      std::fprintf(stderr, "gen_content: cannot make %s\n", d.c_str());
      return 1;
    }
  std::string err;
  struct Step {
    const char* what;
    bool ok;
  };
  // The writers run while this array is initialised. Braced initialisers are evaluated in order,
  // so they run from top to bottom, before the loop below reports anything.
  const Step steps[] = {
      {"Palette.bmp", gen::WritePalette(bmp)},
      {"font sheets", gen::WriteFontSheets(bmp, &err)},
      {"Block.bmp", gen::WriteBlocks(bmp)},
      {"Character*.bmp", gen::WriteCharas(bmp)},
      {"Item.bmp", gen::WriteItems(bmp)},
      {"Shot.bmp", gen::WriteShots(bmp)},
      {"Accessory.bmp", gen::WriteAccessory(bmp)},
      {"Window.bmp", gen::WriteWindow(bmp)},
      {"Title.bmp", gen::WriteTitle(bmp)},
      {"FontSP.bmp", gen::WriteFontSP(bmp)},
      {"backgrounds", gen::WriteBackgrounds(bmp)},
      {"wave files", gen::WriteWaves(wave)},
      {"midi files", gen::WriteTunes(midi)},
      {"settings", gen::WriteSettings(out)},
      {"default palette", gen::WriteDefaultPalette(out)},
      {"game composition", gen::WriteConstruction(out)},
  };
  int failed = 0;
  for (const Step& s : steps)
    if (!s.ok) {
      std::fprintf(stderr, "gen_content: %s failed%s%s\n", s.what, err.empty() ? "" : ": ", err.c_str());
      ++failed;
    }
  // The stages last: their check looks for the tunes they name.
  std::string stageErr;
  if (!gen::WriteStages(out, gen::BuiltinStages(), &stageErr)) {
    std::fprintf(stderr, "%s\n", stageErr.c_str());
    ++failed;
  }
  return failed ? 1 : 0;
}
