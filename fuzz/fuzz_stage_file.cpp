// Stage and replay files: read -> write -> read must come back equal.
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The same input is tried without and with the log; a refusal in one pass must not skip the
  // other, hence continue below.
  for (bool wantLog : {false, true}) {
    StageFileData first;
    if (ParseStageFile(data, size, wantLog, true, &first) != ParseResult::kOk) continue;
    RequireSoundStage(first);
    // The undo grid is checked only here: the second read passes false in its fourth argument and
    // its undo is not compared.
    FUZZ_REQUIRE(first.undo.size() == first.grid.size());
    std::vector<uint8_t> written = StageBytes(first);
    StageFileData second;
    FUZZ_REQUIRE(ParseStageFile(written.data(), written.size(), wantLog, false, &second) == ParseResult::kOk);
    FUZZ_REQUIRE(second.header == first.header);
    FUZZ_REQUIRE(second.pal == first.pal);
    FUZZ_REQUIRE(second.grid == first.grid);
    FUZZ_REQUIRE(second.inputLog == first.inputLog);
    FUZZ_REQUIRE(StageBytes(second) == written);
  }
  return 0;
}
