// Writing and reading a 512 x 512 stage with a quarter of its cells holding charas (4 pages each) and
// some items with messages; and the reader's zero-page fast path against the general schema rule.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <time.h>

#include <algorithm>
#include <cstdio>

#include <stdlib.h>

#include <string>

#include "platform/file.h"
#include "stage/edit_data.h"
#include "stage/param_schema.h"
#include "stage/stage_file.h"
#include "stage/stage_loader.h"

namespace {

// Everything SerializeStageFile needs for one stage. Bytes() serialises afresh on each call, so it
// can serve as the timed work.
struct Big {
  StageHeader header;
  CellGrid grid;
  PaletteSet pal;
  std::vector<uint8_t> Bytes() const {
    return SerializeStageFile(header, grid, pal.palette, pal.blockNames, pal.charaNames, pal.itemNames, nullptr);
  }
};

// pages < 0: charas in every cell and no pages (the fast path's case).
Big MakeBig(int pages) {
  Big b;
  CreateDefaultPalette(&b.pal);
  MakeNewStageHeader(b.header);
  b.header.nWidth = 512;
  // Width, pixel width and shift must agree: 512 x 32 = 16,384 pixels and 1 << 9 = 512. A new size
  // means changing these, the height fields and the grid's length together.
  b.header.nWidthPx = 512 * 32;
  b.header.nWidthShift = 9;
  b.header.nHeight = 512;
  b.header.nHeightPx = 512 * 32;
  b.grid.assign(512 * 512, Cell{});
  std::string text(99, 'm');
  for (size_t i = 0; i < b.grid.size(); ++i) {
    Cell& c = b.grid[i];
    // Cycles through palette entries 1 to 60, and the charas below through 2 to 61, so
    // neighbouring cells differ.
    c.block = b.pal.palette[1 + i % 60].block;
    if (pages < 0 || i % 4 == 0) {
      c.chara = b.pal.palette[2 + i % 60].chara;
      // The pages go to slots 0, 3, 6 and 9 with kinds 1 to 4, leaving gaps between used slots. A
      // negative count runs no pass.
      for (int p = 0; p < std::max(pages, 0); ++p) {
        c.chara.action[p * 3].cKind = static_cast<int8_t>(1 + p);
        c.chara.action[p * 3].cSpeed = 4;
      }
    }
    // These cells (1, 21, 41 and so on) never coincide with the every-fourth chara cells, as i %
    // 20 == 1 implies i % 4 == 1.
    if (pages >= 0 && i % 20 == 1) {
      c.item = b.pal.palette[5].item;
      c.item.message = ItemMessage::FromString(text.c_str());
      // One more than the 99 letters of text; keep the two in step.
      c.item.nMessageLength = 100;
    }
  }
  return b;
}

// Built on first call and then shared. The benchmarks call it before their loops, so building
// isn't timed.
const Big& Stage() {
  static const Big big = MakeBig(4);
  return big;
}

void BM_StageWrite(benchmark::State& state) {
  const Big& b = Stage();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out = b.Bytes();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_StageWrite)->Unit(benchmark::kMillisecond);

void BM_StageRead(benchmark::State& state) {
  std::vector<uint8_t> file = Stage().Bytes();
  bool editor = state.range(0) != 0;
  for (auto _ : state) {
    // A fresh result for each pass, so its allocation and release are part of the measured time.
    StageFileData d;
    if (ParseStageFile(file.data(), file.size(), false, editor, &d) != ParseResult::kOk) {
      state.SkipWithError("read failed");
      return;
    }
    benchmark::DoNotOptimize(d.grid.data());
  }
}
// The argument becomes the editor flag: 0 reads with it off, 1 with it on.
BENCHMARK(BM_StageRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A stage name none of whose 1,300 candidates exists, in a folder of 200 other files.
void BM_NewestFileNotFound(benchmark::State& state) {
  // mkdtemp writes the generated name into this array and returns a pointer to it, so the array
  // must be writable and outlive dir.
  char tmpl[] = "/tmp/ostrelle-bench-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) {
    state.SkipWithError("no temporary folder");
    return;
  }
  plat::SetBaseDir(dir);
  plat::MakeDirectory("data");
  for (int i = 0; i < 200; ++i) {
    std::string name = "data\\other" + std::to_string(i) + ".stgxk411";
    plat::WriteFileAtomic(name.c_str(), "x", 1);
  }
  for (auto _ : state) benchmark::DoNotOptimize(LoadNewestStageFile("data\\missing1-1.stgxk411"));
  // Runs after the timed loop. The library may call this function several times while choosing an
  // iteration count, and each call makes and removes its own folder.
  std::string cleanup = std::string("rm -rf ") + dir;
  if (std::system(cleanup.c_str()) != 0) state.SkipWithError("cleanup failed");
}
BENCHMARK(BM_NewestFileNotFound)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // 262,144 chara records without pages: every page takes its defaults, by the reader's short cut and by
  // the schema rule alone.
  std::vector<CharaData> fast, general;
  // The loop's range keeps the whole temporary stage alive until the loop ends.
  for (const Cell& c : MakeBig(-1).grid) {
    fast.push_back(c.chara);
    // Clears any pages that came with the palette's chara, so every record starts blank.
    std::fill(std::begin(fast.back().action), std::end(fast.back().action), ActionData{});
  }
  // Copied before either pass, since both change their records in place and must start from equal
  // input.
  general = fast;
  auto secondsOf = [](std::vector<CharaData>& charas, auto defaults) {
    timespec a{}, b{};
    clock_gettime(CLOCK_MONOTONIC, &a);
    for (CharaData& c : charas) defaults(c.action, 0u, kParamLayerChara, &c, nullptr);
    clock_gettime(CLOCK_MONOTONIC, &b);
    // Subtracting the parts separately copes with a nanosecond borrow: 1.9 s to 2.1 s gives 1 -
    // 0.8 = 0.2.
    return static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_nsec - a.tv_nsec) * 1e-9;
  };
  double tFast = secondsOf(fast, DefaultPages);
  double tGeneral = secondsOf(general, DefaultPagesBySchema);
  bool same = fast == general;
  std::printf("stage_files_pages_fast_path: %.1f ms\n", tFast * 1000);
  std::printf("stage_files_pages_general_path: %.1f ms\n", tGeneral * 1000);
  std::printf("stage_files_pages_fast_path_ratio: %.1f x\n", tGeneral / tFast);
  std::printf("stage_files_pages_identical: %d bool\n", same ? 1 : 0);
  std::printf("stage_files_file_size: %.1f MB\n", Stage().Bytes().size() / 1e6);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports this in kilobytes. It is the peak of the whole process, including the benchmarks
  // run above.
  std::printf("stage_files_peak_rss: %.1f MB\n", usage.ru_maxrss / 1024.0);
  // The exit status fails if the two paths gave different records, so the run also checks that
  // they agree.
  return same ? 0 : 1;
}
