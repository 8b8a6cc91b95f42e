/*
 * Builds the default palette in memory, serialises it and writes it into a folder created
 * beforehand.
 */
#include "gen.h"
#include "stage/edit_data.h"

namespace gen {

bool WriteDefaultPalette(const std::string& gameDir) {
  const std::string dir = gameDir + "/user_data/pltx";
  if (!MakeDirs(dir)) return false;
  PaletteSet pal;
  CreateDefaultPalette(&pal);
  return SaveBytes(dir + "/default.pltxk", SerializePaletteFile(pal));
}

}  // namespace gen
