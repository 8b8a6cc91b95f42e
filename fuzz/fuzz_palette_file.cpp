// Palette files: read -> write -> read must come back equal.
#include "fuzz/fuzz_check.h"
#include "stage/edit_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PaletteSet first;
  char version[4];
  if (ParsePaletteFile(data, size, &first, version) != ParseResult::kOk) return 0;
  RequireSoundPalette(first);
  std::vector<uint8_t> written = SerializePaletteFile(first);
  PaletteSet second;
  FUZZ_REQUIRE(ParsePaletteFile(written.data(), written.size(), &second, version) == ParseResult::kOk);
  FUZZ_REQUIRE(second == first);
  // The comparison is with the first written bytes, not with the input, which may hold bytes the
  // parser doesn't keep. It also covers written data that the equality above might not compare.
  FUZZ_REQUIRE(SerializePaletteFile(second) == written);
  return 0;
}
