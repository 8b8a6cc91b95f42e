// "Record.rec": read -> write -> read must come back equal, open counts in 1..100.
#include "fuzz/fuzz_check.h"
#include "stage/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RecordTable first;
  char version[4];
  if (!ParseRecordTable(data, size, &first, version)) return 0;
  // Checked on the first read, before anything is written, so the parser itself has to refuse or
  // correct a count such as 0 or 101.
  FUZZ_REQUIRE(first.nWorldsOpen >= 1 && first.nWorldsOpen <= 100);
  FUZZ_REQUIRE(first.nHellOpen >= 1 && first.nHellOpen <= 100);
  std::vector<uint8_t> written = SerializeRecordTable(first);
  FUZZ_REQUIRE(written.size() == kRecordFileSize);
  RecordTable second;
  // The second read must succeed: the writer may not produce a table its own parser refuses.
  FUZZ_REQUIRE(ParseRecordTable(written.data(), written.size(), &second, version));
  FUZZ_REQUIRE(second == first);
  return 0;
}
