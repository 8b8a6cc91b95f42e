// A synthetic game frame drawn through the graphics library in each of the seven display modes:
// an opaque tiled background, two layers of 21 x 16 keyed 32 x 32 tiles, 100 keyed sprites (20 of
// them stretched twice), and a keyed full-screen overlay. The same blits through SDL_BlitSurface
// (colour-keyed ARGB8888, and with RLE) and a plain memcpy of the frame are measured in the same
// run. Prints frames per second and the ratios as "name: value unit" lines.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gfx/dd_batch.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_present.h"
#include "gfx/dd_surface.h"
#include "platform/fault.h"
#include "platform/file.h"
#include "platform/image/bmp_write.h"
#include "platform/message.h"

namespace {

struct Mode {
  const char* name;
  int d3d, windowed, bpp;
};
constexpr Mode kModes[] = {
    {"DD8", 0, 0, 8},   {"DD16", 0, 0, 16},  {"DD32", 0, 0, 32},    {"DD16Win", 0, 1, 16},
    {"D3D16", 1, 0, 16}, {"D3D32", 1, 0, 32}, {"D3D16Win", 1, 1, 16},
};

constexpr int kW = 640, kH = 480;

std::vector<plat::bmp::Rgb> Palette() {
  std::vector<plat::bmp::Rgb> p(256);
  p[0] = {255, 0, 255};
  for (int i = 1; i < 256; ++i) p[i] = {uint8_t(i * 53 + 7), uint8_t(i * 101 + 13), uint8_t(i * 29 + 77)};
  return p;
}

template <class F>
void WritePicture(const std::string& dir, const char* name, int w, int h, F pixel) {
  std::vector<uint8_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = uint8_t(pixel(x, y));
  plat::bmp::SaveFile(dir + "/bmp/" + name, plat::bmp::Encode8(w, h, px.data(), Palette()));
}

// Keyed pictures have about a third of their pixels transparent.
int Keyed(int x, int y) { return (x * 7 + y * 3) % 3 == 0 ? 0 : 1 + (x + y * 5) % 250; }

std::string MakeGameDir() {
  std::string dir = (std::filesystem::temp_directory_path() / "ostrelle-bench-gfx").string();
  std::filesystem::create_directories(dir + "/bmp");
  WritePicture(dir, "Palette.bmp", 16, 24, [](int x, int y) { return y >= 8 ? (y - 8) * 16 + x : 0; });
  WritePicture(dir, "Back.bmp", 64, 48, [](int x, int y) { return 1 + (x + y) % 250; });
  WritePicture(dir, "Tiles.bmp", 128, 128, Keyed);
  WritePicture(dir, "Sprites.bmp", 128, 64, Keyed);
  WritePicture(dir, "Overlay.bmp", kW, kH, [](int x, int y) { return (x / 8 + y / 8) % 2 ? 0 : 17; });
  return dir;
}

intptr_t Proc(plat::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

struct Scene {
  SurfaceDesc back, tiles, sprites, overlay;
};

bool Load(Scene* s) {
  auto load = [](SurfaceDesc* sd, const char* file, int key) {
    return DDCreateSurfaceFromFile(sd, file, key, g_Bpp, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0) == 0;
  };
  return load(&s->back, "bmp\\Back.bmp", 0) && load(&s->tiles, "bmp\\Tiles.bmp", 1) &&
         load(&s->sprites, "bmp\\Sprites.bmp", 1) && load(&s->overlay, "bmp\\Overlay.bmp", 1);
}

// One frame as the game draws it.
void DrawFrame(Scene& s, int frame) {
  for (int y = 0; y < kH; y += 48)
    for (int x = 0; x < kW; x += 64) DDBlt(&g_BackBuffer, x, y, 64, 48, &s.back, 0, 0, 0);
  for (int layer = 0; layer < 2; ++layer) {
    DDBeginSprite(0);
    for (int ty = 0; ty < 16; ++ty)
      for (int tx = 0; tx < 21; ++tx)
        DDBlt(&g_BackBuffer, tx * 32 - (frame + layer * 7) % 32, ty * 32, 32, 32, &s.tiles, ((tx + ty) % 4) * 32,
              layer * 32, 1);
    DDEndSprite();
  }
  DDBeginSprite(0);
  for (int i = 0; i < 100; ++i) {
    const int x = (i * 37 + frame) % 600, y = (i * 53) % 440, sx = (i % 4) * 32;
    if (i < 20) DDBltEx(&g_BackBuffer, x, y, 64, 64, &s.sprites, sx, 0, 32, 32, 1);
    else DDBlt(&g_BackBuffer, x, y, 32, 32, &s.sprites, sx, 32, 1);
  }
  DDEndSprite();
  DDBlt(&g_BackBuffer, 0, 0, kW, kH, &s.overlay, 0, 0, 1);
}

void BM_GameFrame(benchmark::State& state, Mode m) {
  // Windowed modes run at the desktop's depth.
  if (m.windowed) plat::fault::ArmValue("gdi.desktop_bpp", m.bpp);
  else plat::fault::Disarm("gdi.desktop_bpp");
  plat::Window* wnd = plat::CreateMainWindow("Game", kW, kH, &Proc);
  const bool ok = DDInit(m.d3d, wnd, kW, kH, m.bpp, 0, m.windowed, 1, 60, 0, g_SurfaceTable, g_BitmapList, kBitmapCount);
  Scene s;
  if (ok && m.d3d) LinkSurfaceAliases();
  if (!ok || !DDLoadPaletteFromFile(g_PalBase, "bmp\\Palette.bmp", 0) ||
      !DDSetTransmit("bmp\\Palette.bmp") || !Load(&s)) {
    state.SkipWithError("start-up failed");
  } else {
    int frame = 0;
    for (auto _ : state) {
      DrawFrame(s, frame++);
      // The frame is finished by the device's end of scene (not its present).
      DDEndScene();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  }
  for (SurfaceDesc* sd : {&s.back, &s.tiles, &s.sprites, &s.overlay}) DDReleaseSurface(sd);
  DDRelease();
  plat::DestroyWindow(wnd);
}

// The same blits through SDL on ARGB8888 surfaces, keyed by colour (optionally RLE-accelerated).
void BM_SdlFrame(benchmark::State& state, bool rle) {
  auto make = [](int w, int h, auto pixel) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    const auto pal = Palette();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const plat::bmp::Rgb c = pal[pixel(x, y)];
        static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = 0xFF000000u | c.r << 16 | c.g << 8 | c.b;
      }
    return s;
  };
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* back = make(64, 48, [](int x, int y) { return 1 + (x + y) % 250; });
  SDL_Surface* tiles = make(128, 128, Keyed);
  SDL_Surface* sprites = make(128, 64, Keyed);
  SDL_Surface* overlay = make(kW, kH, [](int x, int y) { return (x / 8 + y / 8) % 2 ? 0 : 17; });
  for (SDL_Surface* k : {tiles, sprites, overlay}) {
    SDL_SetColorKey(k, SDL_TRUE, 0xFFFF00FFu);
    if (rle) SDL_SetSurfaceRLE(k, 1);
  }
  auto blit = [&](SDL_Surface* src, int sx, int sy, int w, int h, int dx, int dy, int dw, int dh) {
    SDL_Rect from{sx, sy, w, h}, to{dx, dy, dw, dh};
    if (dw == w) SDL_BlitSurface(src, &from, screen, &to);
    else SDL_BlitScaled(src, &from, screen, &to);
  };
  int frame = 0;
  for (auto _ : state) {
    for (int y = 0; y < kH; y += 48)
      for (int x = 0; x < kW; x += 64) blit(back, 0, 0, 64, 48, x, y, 64, 48);
    for (int layer = 0; layer < 2; ++layer)
      for (int ty = 0; ty < 16; ++ty)
        for (int tx = 0; tx < 21; ++tx)
          blit(tiles, ((tx + ty) % 4) * 32, layer * 32, 32, 32, tx * 32 - (frame + layer * 7) % 32, ty * 32, 32, 32);
    for (int i = 0; i < 100; ++i) {
      const int x = (i * 37 + frame) % 600, y = (i * 53) % 440, sx = (i % 4) * 32;
      if (i < 20) blit(sprites, sx, 0, 32, 32, x, y, 64, 64);
      else blit(sprites, sx, 32, 32, 32, x, y, 32, 32);
    }
    blit(overlay, 0, 0, kW, kH, 0, 0, kW, kH);
    ++frame;
    benchmark::DoNotOptimize(screen->pixels);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  for (SDL_Surface* s : {screen, back, tiles, sprites, overlay}) SDL_FreeSurface(s);
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint32_t> a(kW * kH, 1), b(kW * kH);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

class FpsReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      auto it = r.counters.find("fps");
      if (it == r.counters.end()) continue;
      std::string name = r.benchmark_name().substr(3);
      for (char& c : name)
        if (c == '/') c = '_';
      fps_[name] = it->second.value;
      std::printf("gfx_frame_%s: %.0f fps\n", name.c_str(), it->second.value);
    }
  }
  bool ReportContext(const Context&) override { return true; }
  void Finalize() override {
    const double sdl = fps_["SdlFrame_keyed"], sdlRle = fps_["SdlFrame_rle"];
    for (const Mode& m : kModes) {
      const std::string n = std::string("GameFrame_") + m.name;
      if (!fps_.count(n)) continue;
      if (sdl > 0) std::printf("gfx_frame_%s_vs_sdl_keyed: %.2f x\n", m.name, fps_[n] / sdl);
      if (sdlRle > 0) std::printf("gfx_frame_%s_vs_sdl_rle: %.2f x\n", m.name, fps_[n] / sdlRle);
      if (fps_["Memcpy"] > 0) std::printf("gfx_frame_%s_vs_memcpy: %.4f x\n", m.name, fps_[n] / fps_["Memcpy"]);
    }
  }

 private:
  std::map<std::string, double> fps_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = MakeGameDir();
  plat::SetBaseDir(dir);
  for (const Mode& m : kModes) benchmark::RegisterBenchmark((std::string("BM_GameFrame/") + m.name).c_str(), BM_GameFrame, m)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_SdlFrame/keyed", BM_SdlFrame, false)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_SdlFrame/rle", BM_SdlFrame, true)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  FpsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
