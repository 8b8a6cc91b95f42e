// The editor configuration: read -> write -> read must come back equal.
#include "fuzz/fuzz_check.h"
#include "stage/edit_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EditConfig first;
  char version[4];
  // A refused input is a normal end of the run; only what the parser accepts has to survive the
  // round trip.
  if (!ParseEditConfig(data, size, &first, version)) return 0;
  FUZZ_REQUIRE(first.szDefaultPalette[sizeof first.szDefaultPalette - 1] == 0);
  std::vector<uint8_t> written = SerializeEditConfig(first);
  // The written size is fixed, whatever the length of the input was.
  FUZZ_REQUIRE(written.size() == kEditConfigFileSize);
  EditConfig second;
  FUZZ_REQUIRE(ParseEditConfig(written.data(), written.size(), &second, version));
  FUZZ_REQUIRE(second == first);
  return 0;
}
