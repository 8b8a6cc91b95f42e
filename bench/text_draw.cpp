// Text engine: drawing a line whose glyphs are cached against drawing it with every glyph made
// afresh, in each surface format. Prints "name: value unit" lines, and the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/text_engine.h"

namespace {

// "アイテムを手に入れた！ Press Z" in CP932: a typical popup line.
const std::string kLine =
    "\x83\x41\x83\x43\x83\x65\x83\x80\x82\xf0\x8e\xe8\x82\xc9\x93\xfc\x82\xea\x82\xbd\x81\x49 Press Z";

// Runs in step with kFormatNames: the benchmark argument indexes both. A new format needs an entry
// in each array and a wider DenseRange, which now covers 0 to 4.
const plat::TextFormat kFormats[] = {plat::TextFormat::Index8, plat::TextFormat::R5G6B5, plat::TextFormat::A1R5G5B5,
                                     plat::TextFormat::X8R8G8B8, plat::TextFormat::A8R8G8B8};
const char* const kFormatNames[] = {"Index8", "R5G6B5", "A1R5G5B5", "X8R8G8B8", "A8R8G8B8"};

// Nanoseconds per line, keyed by the run's label. DrawLine adds the key, LineReporter stores the
// time and main looks it up by the same name.
std::map<std::string, double> s_nsPerLine;

std::unique_ptr<plat::TextFace> OpenFace() {
  std::string error;
  std::unique_ptr<plat::TextFace> face = plat::TextFace::Open("", 16, 0, &error);
  if (!face) std::fprintf(stderr, "no system face (%s): built-in face used\n", error.c_str());
  return face ? std::move(face) : plat::TextFace::OpenBuiltin(16);
}

void DrawLine(benchmark::State& state, bool cached) {
  const int f = static_cast<int>(state.range(0));
  const plat::TextFormat format = kFormats[f];
  std::unique_ptr<plat::TextFace> face = OpenFace();
  // Bytes per row, not pixels: at 4 bytes per pixel the pitch is 2560 and the 32 rows take 81920
  // bytes.
  const int pitch = 640 * plat::TextBytesPerPixel(format);
  std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * 32);
  const plat::TextTarget target{pixels.data(), pitch, 640, 32, format};
  // Drawn once before timing, so that the cached case doesn't count the first making of its
  // glyphs.
  face->DrawLine(target, 4, 4, kLine, 0xFF);
  for (auto _ : state) {
    // Inside the timed loop, so the cost of emptying the cache is part of the rasterise figure.
    if (!cached) face->ClearCache();
    benchmark::DoNotOptimize(face->DrawLine(target, 4, 4, kLine, 0xFF));
    benchmark::ClobberMemory();
  }
  const std::string name = std::string(cached ? "text_draw_cached_" : "text_draw_rasterise_") + kFormatNames[f];
  // The label is the only link to the reporter. Its prefix and format name must match the strings
  // main builds, or main reads 0.
  state.SetLabel(name);
  s_nsPerLine[name] = 0;
}

void BM_TextDrawCached(benchmark::State& state) { DrawLine(state, true); }
void BM_TextDrawRasterise(benchmark::State& state) { DrawLine(state, false); }

BENCHMARK(BM_TextDrawCached)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextDrawRasterise)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// Collects each run's time per line and prints the figures and the ratios at the end.
class LineReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // The adjusted time comes in the unit the benchmark was registered with, microseconds here,
      // so 2.5 becomes 2500 ns. Another Unit() above would need another factor.
      if (r.iterations > 0) s_nsPerLine[r.report_label] = r.GetAdjustedRealTime() * 1e3;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  LineReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* format : kFormatNames) {
    const double cached = s_nsPerLine[std::string("text_draw_cached_") + format];
    const double made = s_nsPerLine[std::string("text_draw_rasterise_") + format];
    std::printf("text_draw_cached_%s: %.2f us/line\n", format, cached / 1e3);
    std::printf("text_draw_rasterise_%s: %.2f us/line\n", format, made / 1e3);
    // A benchmark left out by a filter has the time 0, as operator[] creates the entry; the test
    // avoids dividing by it. With 2000 ns cached and 30000 ns made, the gain is 15.0.
    if (cached > 0) std::printf("text_draw_cache_gain_%s: %.1f x\n", format, made / cached);
  }
  benchmark::Shutdown();
  return 0;
}
