// A synthetic game frame drawn through the graphics library in each of the seven display modes:
// an opaque tiled background, two layers of 21 x 16 keyed 32 x 32 tiles, 100 keyed sprites (20 of
// them stretched twice), and a keyed full-screen overlay.
//
// Figures ("name: value unit", frames per second: higher is faster):
// - GameFrame_<mode>: the whole frame, finished by the end of scene (no present).
// - PresentedFrame_<windowed mode>: the same plus the present: the presenter's conversion to the
//   window's pixels and the upload to the window (what a player gets, without the frame pacing).
// - ComparedFrame_DD32 / _D3D32 and SdlFrame_keyed / _rle: the frame without the 20 stretched
//   sprites (SDL stretches with its own sampling and, on RLE surfaces, un-encodes the sheet for every
//   stretched blit, so they are left out of the comparison) through the library and through
//   SDL_BlitSurface on ARGB8888 surfaces with SDL_BLENDMODE_NONE and the colour key, plain and with
//   SDL_RLEACCEL. The pixels of all four are compared once before timing; the run stops when they
//   differ.
// - Limit: memcpy of as many bytes as the game frame writes at 32 bits (every destination pixel of
//   every blit, clipped to the screen), in screen-size copies: the frame at memory speed.
// - Rounds_*: the compared frames of both SDL surfaces and both 32-bit modes, the game frames of
//   both 32-bit modes and the limit, timed in turn (32 frames each, after 4 untimed) round after
//   round, so that the swings of a shared machine hit every side alike; each figure is the median
//   over the rounds.
// Ratios against SDL and the limit are printed for the 32-bit modes only, where the work is alike;
// with the rounds run they are the medians of the rounds' own ratios, else the separate figures'.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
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
#include "platform/d3d/d3d.h"
#include "platform/fault.h"
#include "platform/file.h"
#include "platform/host.h"
#include "platform/image/bmp_write.h"
#include "platform/message.h"
#include "platform/present/present.h"

namespace {

struct Mode {
  const char* name;
  int d3d, windowed, bpp;
};
constexpr Mode kModes[] = {
    {"DD8", 0, 0, 8},   {"DD16", 0, 0, 16},  {"DD32", 0, 0, 32},    {"DD16Win", 0, 1, 16},
    {"D3D16", 1, 0, 16}, {"D3D32", 1, 0, 32}, {"D3D16Win", 1, 1, 16},
};
constexpr Mode kDD32 = kModes[2], kD3D32 = kModes[5];

constexpr int kW = 640, kH = 480;

std::vector<plat::bmp::Rgb> Palette() {
  std::vector<plat::bmp::Rgb> p(256);
  p[0] = {255, 0, 255};
  for (int i = 1; i < 256; ++i) p[i] = {uint8_t(i * 53 + 7), uint8_t(i * 101 + 13), uint8_t(i * 29 + 77)};
  return p;
}

// The pictures, as palette indices.
enum Picture { kBack, kTiles, kSprites, kOverlay, kPictureCount };
struct PictureDesc {
  const char* file;
  int w, h;
  bool keyed;
  int (*pixel)(int x, int y);
};
// Keyed pictures have about a third of their pixels transparent.
int Keyed(int x, int y) { return (x * 7 + y * 3) % 3 == 0 ? 0 : 1 + (x + y * 5) % 250; }
constexpr PictureDesc kPictures[kPictureCount] = {
    {"Back", 64, 48, false, [](int x, int y) { return 1 + (x + y) % 250; }},
    {"Tiles", 128, 128, true, Keyed},
    {"Sprites", 128, 64, true, Keyed},
    {"Overlay", kW, kH, true, [](int x, int y) { return (x / 8 + y / 8) % 2 ? 0 : 17; }},
};

std::string MakeGameDir() {
  std::string dir = (std::filesystem::temp_directory_path() / "ostrelle-bench-gfx").string();
  std::filesystem::create_directories(dir + "/bmp");
  auto write = [&](const std::string& name, int w, int h, auto pixel) {
    std::vector<uint8_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = uint8_t(pixel(x, y));
    plat::bmp::SaveFile(dir + "/bmp/" + name, plat::bmp::Encode8(w, h, px.data(), Palette()));
  };
  write("Palette.bmp", 16, 24, [](int x, int y) { return y >= 8 ? (y - 8) * 16 + x : 0; });
  for (const PictureDesc& p : kPictures) write(std::string(p.file) + ".bmp", p.w, p.h, p.pixel);
  return dir;
}

// One blit of the frame; blits with the same nonzero batch number are drawn inside one quad batch.
struct Blit {
  Picture src;
  int sx, sy, sw, sh, dx, dy, dw, dh;
  int keyed, batch;
};

// The frame as the game draws it; `stretched` false leaves out the 20 stretched sprites.
std::vector<Blit> FrameBlits(int frame, bool stretched) {
  std::vector<Blit> b;
  // The game tiles its background inside one batch, as it does each map layer and the sprites.
  for (int y = 0; y < kH; y += 48)
    for (int x = 0; x < kW; x += 64) b.push_back({kBack, 0, 0, 64, 48, x, y, 64, 48, 0, 1});
  for (int layer = 0; layer < 2; ++layer)
    for (int ty = 0; ty < 16; ++ty)
      for (int tx = 0; tx < 21; ++tx)
        b.push_back({kTiles, ((tx + ty) % 4) * 32, layer * 32, 32, 32, tx * 32 - (frame + layer * 7) % 32, ty * 32,
                     32, 32, 1, 2 + layer});
  for (int i = 0; i < 100; ++i) {
    const int x = (i * 37 + frame) % 600, y = (i * 53) % 440, sx = (i % 4) * 32;
    if (i >= 20) b.push_back({kSprites, sx, 32, 32, 32, x, y, 32, 32, 1, 4});
    else if (stretched) b.push_back({kSprites, sx, 0, 32, 32, x, y, 64, 64, 1, 4});
  }
  b.push_back({kOverlay, 0, 0, kW, kH, 0, 0, kW, kH, 1, 0});
  return b;
}

// Destination pixels the frame's blits cover, clipped to the screen.
int64_t FramePixels(const std::vector<Blit>& blits) {
  int64_t n = 0;
  for (const Blit& b : blits) {
    const int w = std::min(b.dx + b.dw, kW) - std::max(b.dx, 0), h = std::min(b.dy + b.dh, kH) - std::max(b.dy, 0);
    if (w > 0 && h > 0) n += int64_t(w) * h;
  }
  return n;
}

intptr_t Proc(plat::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

// The library started in one mode with the frame's pictures loaded.
class Library {
 public:
  explicit Library(const Mode& m) {
    // Windowed modes run at the desktop's depth.
    if (m.windowed) plat::fault::ArmValue("gdi.desktop_bpp", m.bpp);
    else plat::fault::Disarm("gdi.desktop_bpp");
    wnd_ = plat::CreateMainWindow("Game", kW, kH, &Proc);
    ok_ = DDInit(m.d3d, wnd_, kW, kH, m.bpp, 0, m.windowed, 1, 60, 0, g_SurfaceTable, g_BitmapList, kBitmapCount);
    if (ok_ && m.d3d) LinkSurfaceAliases();
    ok_ = ok_ && DDLoadPaletteFromFile(g_PalBase, "bmp\\Palette.bmp", 0) && DDSetTransmit("bmp\\Palette.bmp");
    for (int i = 0; i < kPictureCount && ok_; ++i)
      ok_ = DDCreateSurfaceFromFile(&sd_[i], (std::string("bmp\\") + kPictures[i].file + ".bmp").c_str(),
                                    kPictures[i].keyed, g_Bpp, 0, DTMEMORYTYPE_VIDEO_RT, 0, nullptr, 0, 0, 0) == 0;
  }
  ~Library() {
    for (SurfaceDesc& sd : sd_) DDReleaseSurface(&sd);
    DDRelease();
    plat::DestroyWindow(wnd_);
  }
  bool Ok() const { return ok_; }

  void Draw(const std::vector<Blit>& blits) {
    int open = 0;
    for (const Blit& b : blits) {
      if (b.batch != open) {
        if (open) DDEndSprite();
        if (b.batch) DDBeginSprite(0);
        open = b.batch;
      }
      if (b.dw == b.sw && b.dh == b.sh) DDBlt(&g_BackBuffer, b.dx, b.dy, b.dw, b.dh, &sd_[b.src], b.sx, b.sy, b.keyed);
      else DDBltEx(&g_BackBuffer, b.dx, b.dy, b.dw, b.dh, &sd_[b.src], b.sx, b.sy, b.sw, b.sh, b.keyed);
    }
    if (open) DDEndSprite();
  }
  // Ends the frame and shows it (no pacing, no vertical-blank wait).
  static void Present() {
    if (lpDTCon) {
      DDEndScene();
      lpDevice->Present();
    } else {
      DDPresentDD(0, 1000);
    }
  }

 private:
  plat::Window* wnd_ = nullptr;
  bool ok_ = false;
  SurfaceDesc sd_[kPictureCount];
};

// The SDL side: ARGB8888 surfaces that copy (no blending) and leave out the colour key.
class SdlFrame {
 public:
  explicit SdlFrame(bool rle) {
    screen_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    const auto pal = Palette();
    for (int i = 0; i < kPictureCount; ++i) {
      const PictureDesc& p = kPictures[i];
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, SDL_PIXELFORMAT_ARGB8888);
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
          const plat::bmp::Rgb c = pal[size_t(p.pixel(x, y))];
          static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = 0xFF000000u | c.r << 16 | c.g << 8 | c.b;
        }
      // ARGB8888 surfaces are made with SDL_BLENDMODE_BLEND, which blends every pixel.
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      if (p.keyed) {
        SDL_SetColorKey(s, SDL_TRUE, 0xFFFF00FFu);
        if (rle) SDL_SetSurfaceRLE(s, 1);
      }
      pic_[i] = s;
    }
  }
  ~SdlFrame() {
    SDL_FreeSurface(screen_);
    for (SDL_Surface* s : pic_) SDL_FreeSurface(s);
  }
  void Draw(const std::vector<Blit>& blits) {
    for (const Blit& b : blits) {
      SDL_Rect from{b.sx, b.sy, b.sw, b.sh}, to{b.dx, b.dy, b.dw, b.dh};
      SDL_BlitSurface(pic_[b.src], &from, screen_, &to);
    }
  }
  SDL_Surface* Screen() const { return screen_; }

 private:
  SDL_Surface* screen_;
  SDL_Surface* pic_[kPictureCount];
};

// FNV-1a over the RGB bits of ARGB rows.
uint64_t HashRgb(const uint32_t* px, int w, int h, int pitchPixels) {
  uint64_t hash = 14695981039346656037ull;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      hash ^= px[size_t(y) * size_t(pitchPixels) + size_t(x)] & 0xFFFFFFu;
      hash *= 1099511628211ull;
    }
  return hash;
}

// The compared frame through the library in one mode, hashed from the presented picture (0 when
// the library did not start).
uint64_t LibraryHash(const Mode& m) {
  Library lib(m);
  if (!lib.Ok()) return 0;
  lib.Draw(FrameBlits(0, false));
  Library::Present();
  const std::vector<uint32_t>& shown = plat::present::LastFrame();
  if (plat::present::LastWidth() != kW || plat::present::LastHeight() != kH) return 0;
  return HashRgb(shown.data(), kW, kH, kW);
}

uint64_t SdlHash(bool rle) {
  SdlFrame sdl(rle);
  sdl.Draw(FrameBlits(0, false));
  SDL_Surface* s = sdl.Screen();
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const uint64_t h = HashRgb(static_cast<const uint32_t*>(s->pixels), kW, kH, s->pitch / 4);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return h;
}

// The library's and SDL's compared frames must give the same pixels, or the ratios mean nothing.
bool SamePixels() {
  const uint64_t dd = LibraryHash(kDD32), d3d = LibraryHash(kD3D32), keyed = SdlHash(false), rle = SdlHash(true);
  if (dd != 0 && dd == d3d && dd == keyed && dd == rle) {
    std::printf("gfx_frame_pixel_check: same pixels (DD32, D3D32, SDL keyed, SDL RLE)\n");
    return true;
  }
  std::printf("gfx_frame_pixel_check: DIFFERENT pixels (DD32 %016llx, D3D32 %016llx, SDL keyed %016llx, "
              "SDL RLE %016llx); no figures\n",
              (unsigned long long)dd, (unsigned long long)d3d, (unsigned long long)keyed, (unsigned long long)rle);
  return false;
}

void SetFps(benchmark::State& state) {
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LibraryFrame(benchmark::State& state, Mode m, bool stretched, bool present) {
  // The present figure goes through the window host: conversion, upload and the renderer's present.
  if (present && !plat::InitHost(plat::HostKind::Sdl)) {
    state.SkipWithError("no window host");
    return;
  }
  {
    Library lib(m);
    if (!lib.Ok()) {
      state.SkipWithError("start-up failed");
    } else {
      std::vector<std::vector<Blit>> frames;
      for (int f = 0; f < 32; ++f) frames.push_back(FrameBlits(f, stretched));
      size_t frame = 0;
      for (auto _ : state) {
        lib.Draw(frames[frame++ % frames.size()]);
        // Without the present the frame is finished by the device's end of scene.
        if (present) Library::Present();
        else DDEndScene();
      }
      SetFps(state);
    }
  }
  if (present) plat::InitHost(plat::HostKind::Headless);
}

void BM_SdlFrame(benchmark::State& state, bool rle) {
  SdlFrame sdl(rle);
  std::vector<std::vector<Blit>> frames;
  for (int f = 0; f < 32; ++f) frames.push_back(FrameBlits(f, false));
  size_t frame = 0;
  for (auto _ : state) {
    sdl.Draw(frames[frame++ % frames.size()]);
    benchmark::DoNotOptimize(sdl.Screen()->pixels);
  }
  SetFps(state);
}

void BM_Limit(benchmark::State& state) {
  const size_t screen = size_t(kW) * kH * 4, total = size_t(FramePixels(FrameBlits(0, true))) * 4;
  std::vector<uint8_t> a(screen, 1), b(screen);
  for (auto _ : state) {
    for (size_t done = 0; done < total; done += screen) std::memcpy(b.data(), a.data(), std::min(screen, total - done));
    benchmark::DoNotOptimize(b.data());
  }
  SetFps(state);
}

// Frames per second of this thread's processor time over `frames` calls of draw(frame).
template <class Draw>
double TimedFps(int frames, Draw draw) {
  auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  };
  const double t0 = now();
  for (int f = 0; f < frames; ++f) draw(f);
  const double t = now() - t0;
  return t > 0 ? frames / t : 0;
}

// The interleaved rounds: each figure's fps in each round, by name. Each side first draws a few
// frames untimed, and the library's sides take turns at going first.
constexpr int kRounds = 15, kRoundFrames = 32, kWarmFrames = 4;
std::map<std::string, std::vector<double>> g_rounds;

void BM_Rounds(benchmark::State& state) {
  std::vector<std::vector<Blit>> compared, game;
  for (int f = 0; f < kRoundFrames; ++f) {
    compared.push_back(FrameBlits(f, false));
    game.push_back(FrameBlits(f, true));
  }
  SdlFrame keyed(false), rle(true);
  const size_t screen = size_t(kW) * kH * 4, total = size_t(FramePixels(FrameBlits(0, true))) * 4;
  std::vector<uint8_t> a(screen, 1), b(screen);
  g_rounds.clear();
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      for (SdlFrame* sdl : {&keyed, &rle}) {
        for (int f = 0; f < kWarmFrames; ++f) sdl->Draw(compared[size_t(f)]);
        g_rounds[sdl == &keyed ? "SdlFrame_keyed" : "SdlFrame_rle"].push_back(TimedFps(kRoundFrames, [&](int f) {
          sdl->Draw(compared[size_t(f)]);
          benchmark::DoNotOptimize(sdl->Screen()->pixels);
        }));
      }
      const bool swap = round % 2 != 0;
      for (const Mode& m : {swap ? kD3D32 : kDD32, swap ? kDD32 : kD3D32}) {
        Library lib(m);
        if (!lib.Ok()) {
          state.SkipWithError("start-up failed");
          return;
        }
        for (auto* frames : {swap ? &game : &compared, swap ? &compared : &game}) {
          for (int f = 0; f < kWarmFrames; ++f) {
            lib.Draw((*frames)[size_t(f)]);
            DDEndScene();
          }
          const double fps = TimedFps(kRoundFrames, [&](int f) {
            lib.Draw((*frames)[size_t(f)]);
            DDEndScene();
          });
          g_rounds[std::string(frames == &compared ? "ComparedFrame_" : "GameFrame_") + m.name].push_back(fps);
        }
      }
      for (int f = 0; f < kWarmFrames; ++f) std::memcpy(b.data(), a.data(), screen);
      g_rounds["Limit"].push_back(TimedFps(kRoundFrames, [&](int) {
        for (size_t done = 0; done < total; done += screen)
          std::memcpy(b.data(), a.data(), std::min(screen, total - done));
        benchmark::DoNotOptimize(b.data());
      }));
    }
  }
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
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
      if (name == "Rounds") continue;
      fps_[name] = it->second.value;
      std::printf("gfx_frame_%s: %.0f fps\n", name.c_str(), it->second.value);
    }
  }
  bool ReportContext(const Context&) override { return true; }
  void Finalize() override {
    std::printf("gfx_frame_written: %.2f MB/frame\n", double(FramePixels(FrameBlits(0, true))) * 4 / 1e6);
    const bool rounds = !g_rounds.empty();
    if (rounds) {
      std::printf("gfx_frame_rounds: %d rounds of %d frames per figure, interleaved\n", kRounds, kRoundFrames);
      for (const auto& [name, fps] : g_rounds) std::printf("gfx_frame_Rounds_%s: %.0f fps\n", name.c_str(), Median(fps));
    }
    const char* how = rounds ? "median of the rounds; " : "";
    for (const Mode& m : {kDD32, kD3D32}) {
      const std::string compared = std::string("ComparedFrame_") + m.name, game = std::string("GameFrame_") + m.name;
      const double vsKeyed = Ratio(compared, "SdlFrame_keyed"), vsRle = Ratio(compared, "SdlFrame_rle");
      const double limit = Ratio("Limit", game);
      if (vsKeyed > 0) std::printf("gfx_frame_%s_vs_sdl_keyed: %.2f x (%shigher is faster)\n", m.name, vsKeyed, how);
      if (vsRle > 0) std::printf("gfx_frame_%s_vs_sdl_rle: %.2f x (%shigher is faster)\n", m.name, vsRle, how);
      if (limit > 0)
        std::printf("gfx_frame_%s_limit_ratio: %.2f x (limit fps / game frame fps; %slower is better)\n", m.name,
                    limit, how);
    }
  }

 private:
  // a / b: from the rounds (the median of each round's ratio) when they ran, else from the figures.
  double Ratio(const std::string& a, const std::string& b) {
    if (!g_rounds.empty()) {
      const std::vector<double>&x = g_rounds[a], &y = g_rounds[b];
      std::vector<double> r;
      for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (x[i] > 0 && y[i] > 0) r.push_back(x[i] / y[i]);
      return Median(r);
    }
    const double x = fps_[a], y = fps_[b];
    return x > 0 && y > 0 ? x / y : 0;
  }
  std::map<std::string, double> fps_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = MakeGameDir();
  plat::SetBaseDir(dir);
  benchmark::Initialize(&argc, argv);
  int rc = 1;
  if (SamePixels()) {
    for (const Mode& m : kModes)
      benchmark::RegisterBenchmark((std::string("BM_GameFrame/") + m.name).c_str(), BM_LibraryFrame, m, true, false)
          ->Unit(benchmark::kMicrosecond);
    for (const Mode& m : kModes)
      if (m.windowed)
        benchmark::RegisterBenchmark((std::string("BM_PresentedFrame/") + m.name).c_str(), BM_LibraryFrame, m, true,
                                     true)
            ->Unit(benchmark::kMicrosecond);
    for (const Mode& m : {kDD32, kD3D32})
      benchmark::RegisterBenchmark((std::string("BM_ComparedFrame/") + m.name).c_str(), BM_LibraryFrame, m, false,
                                   false)
          ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SdlFrame/keyed", BM_SdlFrame, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SdlFrame/rle", BM_SdlFrame, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Limit", BM_Limit)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Rounds", BM_Rounds)->Iterations(1)->Unit(benchmark::kMillisecond);
    FpsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    rc = 0;
  }
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
