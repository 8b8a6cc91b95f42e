// Pixel core, rasteriser and presenter costs. Prints "name: value unit" lines:
// Mpix/s for blits, fills and blends; microseconds per frame for the presenter, beside a plain
// memcpy of the frame measured in the same run (and the ratio).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/d3d/raster.h"
#include "platform/pixel/ops.h"

namespace {

using plat::Rect;
using plat::pix::Buffer;
using plat::pix::Format;

constexpr int kW = 640, kH = 480;
constexpr Format kFormats[] = {Format::Index8, Format::R5G6B5, Format::X8R8G8B8};

// Fills a grey ramp broken up by zeros: a pixel is 0 where (7x + 13y) % 5 is 0, which is every
// fifth pixel of a row. In row 0, x = 0, 5 and 10 give 0, while x = 1 gives 0x10101. The zeros are
// what the keyed copies below match against, so changing the pattern changes how much work those
// benchmarks do.
Buffer Make(int w, int h, Format f) {
  Buffer b;
  b.Allocate(w, h, f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Set(x, y, uint32_t((x * 7 + y * 13) % 5 == 0 ? 0 : 0x10101 * (x + y)));
  return b;
}

// One iteration covers the frame with 20 x 15 = 300 tiles. 32 divides both 640 and 480, so no tile
// crosses the frame's edge.
void KeyedTiles(benchmark::State& st, Format f) {
  Buffer dst = Make(kW, kH, f), tile = Make(32, 32, f);
  const plat::pix::CopyKey key{true, 0};
  for (auto _ : st) {
    for (int y = 0; y < kH; y += 32)
      for (int x = 0; x < kW; x += 32) plat::pix::Copy(dst, x, y, tile, tile.Bounds(), key);
    // Makes the buffer's address visible to the optimiser as used, so the writes can't be dropped
    // as dead.
    benchmark::DoNotOptimize(dst.Data());
  }
  // Counts destination pixels, including those the key leaves alone. Setting an item count is also
  // what makes LineReporter print Mpix/s instead of microseconds.
  st.SetItemsProcessed(st.iterations() * kW * kH);
}

void Stretch(benchmark::State& st, Format f, int num, int den) {
  Buffer dst = Make(kW, kH, f), src = Make(kW, kH, f);
  // Scales the source rectangle by den / num and caps it at the frame, so both rectangles fit
  // their buffers. For 2/1 the source is 320 x 240 and the target 640 x 480; for 1/2 the source
  // would be 1280 x 960, is capped to 640 x 480, and the target is 320 x 240.
  const Rect from{0, 0, kW * den / num > kW ? kW : kW * den / num, kH * den / num > kH ? kH : kH * den / num};
  const Rect to{0, 0, (from.right * num) / den, (from.bottom * num) / den};
  for (auto _ : st) {
    plat::pix::Stretch(dst, to, src, from, {true, 0});
    benchmark::DoNotOptimize(dst.Data());
  }
  // The rate is per pixel written, not read: 307,200 an iteration for 2/1 but 76,800 for 1/2.
  st.SetItemsProcessed(st.iterations() * int64_t(to.right) * to.bottom);
}

void FillScreen(benchmark::State& st, Format f) {
  Buffer dst = Make(kW, kH, f);
  for (auto _ : st) {
    plat::pix::Fill(dst, dst.Bounds(), 0x1234);
    benchmark::DoNotOptimize(dst.Data());
  }
  st.SetItemsProcessed(st.iterations() * kW * kH);
}

void BlendScreen(benchmark::State& st, Format f) {
  Buffer dst = Make(kW, kH, f);
  for (auto _ : st) {
    // The same colour value as FadeQuad's vertices carry, so the two figures set the direct blend
    // beside the quad path. The target isn't refilled between iterations; each blend works on the
    // last one's result.
    plat::pix::BlendFill(dst, dst.Bounds(), 0x80000000u);
    benchmark::DoNotOptimize(dst.Data());
  }
  st.SetItemsProcessed(st.iterations() * kW * kH);
}

// The device path: an alpha-tested textured 32 x 32 quad per tile, and a full-screen fade quad.
void QuadTiles(benchmark::State& st, Format target) {
  Buffer dst = Make(kW, kH, target), tex = Make(32, 32, Format::A8R8G8B8);
  // The job keeps pointers to dst and tex, so both must outlive the draws. It is set up once,
  // outside the timed loop.
  plat::d3d::raster::QuadJob job;
  job.target = &dst;
  job.viewport = dst.Bounds();
  job.texture = &tex;
  job.blend = true;
  for (auto _ : st) {
    for (int y = 0; y < kH; y += 32)
      for (int x = 0; x < kW; x += 32) {
        // Direct3D's pre-10 convention puts pixel centres on whole coordinates, so the half-pixel
        // shift makes the edges fall between pixels. The tile at x = 32 spans 31.5 to 63.5 and
        // covers columns 32 to 63, one texel to a pixel.
        const float x0 = float(x) - 0.5f, y0 = float(y) - 0.5f;
        // Corners go top left, bottom left, top right, bottom right; FadeQuad keeps the same
        // order.
        const plat::d3d::Vertex v[4] = {{x0, y0, 0, 1, 0xFFFFFFFF, 0, 0},
                                        {x0, y0 + 32, 0, 1, 0xFFFFFFFF, 0, 1},
                                        {x0 + 32, y0, 0, 1, 0xFFFFFFFF, 1, 0},
                                        {x0 + 32, y0 + 32, 0, 1, 0xFFFFFFFF, 1, 1}};
        plat::d3d::raster::DrawQuad(job, v);
      }
    benchmark::DoNotOptimize(dst.Data());
  }
  st.SetItemsProcessed(st.iterations() * kW * kH);
}

void FadeQuad(benchmark::State& st, Format target) {
  Buffer dst = Make(kW, kH, target);
  plat::d3d::raster::QuadJob job;
  job.target = &dst;
  job.viewport = dst.Bounds();
  job.blend = true;
  // Both triples select their second argument, the diffuse colour, so the quad needs no texture
  // and job.texture stays unset.
  job.ops = {plat::d3d::kTopSelectArg2, plat::d3d::kTaTexture, plat::d3d::kTaDiffuse,
             plat::d3d::kTopSelectArg2, plat::d3d::kTaTexture, plat::d3d::kTaDiffuse};
  const plat::d3d::Vertex v[4] = {{-0.5f, -0.5f, 0, 1, 0x80000000, 0, 0},
                                  {-0.5f, kH - 0.5f, 0, 1, 0x80000000, 0, 0},
                                  {kW - 0.5f, -0.5f, 0, 1, 0x80000000, 0, 0},
                                  {kW - 0.5f, kH - 0.5f, 0, 1, 0x80000000, 0, 0}};
  for (auto _ : st) {
    plat::d3d::raster::DrawQuad(job, v);
    benchmark::DoNotOptimize(dst.Data());
  }
  st.SetItemsProcessed(st.iterations() * kW * kH);
}

// Presenter: the frame converted to ARGB8888 (8-bit through a palette, 16-bit by R1).
void PresentConvert(benchmark::State& st, Format f) {
  Buffer frame = Make(kW, kH, f);
  std::vector<plat::pix::PaletteEntry> pal(256);
  for (int i = 0; i < 256; ++i) pal[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
  // Sized like FrameMemcpy's buffers, 640 x 480 x 4 = 1,228,800 bytes, so the ratio compares equal
  // output. No item count is set here, which sends the result down LineReporter's microsecond
  // branch.
  std::vector<uint32_t> out(size_t(kW) * kH);
  for (auto _ : st) {
    plat::pix::ToArgbFrame(frame, pal.data(), out.data(), kW * 4);
    benchmark::DoNotOptimize(out.data());
  }
}

// The yardstick for the other per-frame figures. It must not set an item count, or LineReporter
// wouldn't store its time for Finalize.
void FrameMemcpy(benchmark::State& st) {
  std::vector<uint32_t> a(size_t(kW) * kH, 1), b(size_t(kW) * kH);
  for (auto _ : st) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
  }
}

// The upload to a streaming texture on SDL's software renderer (dummy video driver).
void PresentUpload(benchmark::State& st) {
  // Each step runs only if the one before succeeded, so a null t stands for a failure at any of
  // the three.
  SDL_Window* w = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_Texture* t = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kW, kH) : nullptr;
  if (!t) {
    st.SkipWithError("no SDL renderer");
  } else {
    std::vector<uint32_t> frame(size_t(kW) * kH, 0xFF336699u);
    for (auto _ : st) {
      SDL_UpdateTexture(t, nullptr, frame.data(), kW * 4);
      SDL_RenderCopy(r, t, nullptr, nullptr);
      SDL_RenderPresent(r);
    }
  }
  // Released in reverse order of creation: destroying the renderer first would free its textures
  // and leave t dangling.
  if (t) SDL_DestroyTexture(t);
  if (r) SDL_DestroyRenderer(r);
  if (w) SDL_DestroyWindow(w);
}

// Prints "name: value unit": Mpix/s where items were counted, else microseconds per iteration.
class LineReporter : public benchmark::BenchmarkReporter {
 public:
  // Returning true lets the run go on; printing nothing keeps the library's machine description
  // out of the output.
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // A skipped benchmark has no usable time, so it is neither printed nor stored for the
      // ratios.
      if (run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) {
        std::printf("%s: %.1f Mpix/s\n", name.c_str(), it->second.value / 1e6);
      } else {
        // The adjusted time is per iteration in the run's own unit; dividing by the multiplier
        // gives seconds. 250,000 ns becomes 250,000 x 1e6 / 1e9 = 250 us.
        const double us = run.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        perFrame_[name] = us;
        std::printf("%s: %.1f us/frame\n", name.c_str(), us);
      }
    }
  }
  void Finalize() override {
    // The name must match the one main registers. The entry is missing when a filter leaves the
    // reference out, and then no ratios are printed; the zero check guards the division.
    const auto ref = perFrame_.find("present_memcpy_reference");
    if (ref == perFrame_.end() || ref->second <= 0) return;
    for (const auto& [name, us] : perFrame_)
      if (name != ref->first) std::printf("%s_vs_memcpy: %.1f x\n", name.c_str(), us / ref->second);
  }

 private:
  // Microseconds by benchmark name, holding only benchmarks without an item count. Kept until
  // Finalize because the reference may be reported after others.
  std::map<std::string, double> perFrame_;
};

}  // namespace

int main(int argc, char** argv) {
  for (Format f : kFormats) {
    const std::string n = plat::pix::FormatName(f);
    benchmark::RegisterBenchmark(("blit_keyed_32x32_" + n).c_str(), KeyedTiles, f);
    benchmark::RegisterBenchmark(("stretch_x2_" + n).c_str(), Stretch, f, 2, 1);
    benchmark::RegisterBenchmark(("stretch_half_" + n).c_str(), Stretch, f, 1, 2);
    benchmark::RegisterBenchmark(("fill_screen_" + n).c_str(), FillScreen, f);
  }
  // Index8 is left out here: its pixels are palette indices, not colours to mix.
  for (Format f : {Format::R5G6B5, Format::X8R8G8B8}) {
    const std::string n = plat::pix::FormatName(f);
    benchmark::RegisterBenchmark(("blend_screen_" + n).c_str(), BlendScreen, f);
    benchmark::RegisterBenchmark(("quad_tiles_32x32_" + n).c_str(), QuadTiles, f);
    benchmark::RegisterBenchmark(("quad_fade_screen_" + n).c_str(), FadeQuad, f);
  }
  benchmark::RegisterBenchmark("present_memcpy_reference", FrameMemcpy);
  benchmark::RegisterBenchmark("present_convert_8bit", PresentConvert, Format::Index8);
  benchmark::RegisterBenchmark("present_convert_16bit", PresentConvert, Format::R5G6B5);
  benchmark::RegisterBenchmark("present_convert_32bit", PresentConvert, Format::X8R8G8B8);
  // Video is started before the benchmarks run, since PresentUpload creates a window, and is shut
  // down only after they finish.
  SDL_Init(SDL_INIT_VIDEO);
  benchmark::RegisterBenchmark("present_upload_sdl", PresentUpload);
  benchmark::Initialize(&argc, argv);
  LineReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
