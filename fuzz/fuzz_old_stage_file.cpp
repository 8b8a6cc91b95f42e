// Old-format stages: a file that reads is converted, and the current file written from it reads back
// and writes the same bytes again.
#include "fuzz/fuzz_check.h"
#include "stage/old_stage_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static EditDataPrep builtIn = [] {
    EditDataPrep p;
    CreateDefaultPalette(&p.pal);
    return p;
  }();
  for (bool wantLog : {false, true}) {
    OldStageData old;
    if (ParseOldStageFile(data, size, wantLog, &old) != ParseResult::kOk) continue;
    EditDataPrep prep = builtIn;
    StageLoadResult converted;
    FUZZ_REQUIRE(ConvertOldStage(old, true, prep, &converted) == ParseResult::kOk);
    RequireSoundStage(converted.data);
    FUZZ_REQUIRE(converted.data.header.nHeight == 21);
    std::vector<uint8_t> written = StageBytes(converted.data);
    StageFileData back;
    FUZZ_REQUIRE(ParseStageFile(written.data(), written.size(), wantLog, false, &back) == ParseResult::kOk);
    FUZZ_REQUIRE(back.inputLog == old.inputLog);
    FUZZ_REQUIRE(StageBytes(back) == written);
  }
  return 0;
}
