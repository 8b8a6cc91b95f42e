// The presenter on SDL's dummy video driver: real window, renderer and streaming texture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/host.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/message.h"
#include "platform/pixel/ops.h"
#include "platform/present/present.h"

namespace plat::present {
namespace {

intptr_t NoProc(Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

class SdlPresent : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Open();
  }
  void Open() {
    if (!InitHost(HostKind::Sdl)) GTEST_SKIP() << SDL_GetError();
    wnd = CreateMainWindow("Game", 640, 480, NoProc);
    ASSERT_NE(wnd, nullptr);
  }
  void Close() {
    if (MainWindow()) DestroyWindow(wnd);
    Msg m;
    while (PeekMessage(&m, true)) {
    }
    ShutdownHost();
  }
  void TearDown() override { Close(); }
  // What the renderer holds now, as ARGB8888.
  std::vector<uint32_t> ReadBack() {
    std::vector<uint32_t> px(640 * 480);
    EXPECT_EQ(SDL_RenderReadPixels(sdl::SdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 640 * 4), 0)
        << SDL_GetError();
    return px;
  }
  // Something else drawn in the window: blue all over.
  static void Scribble() {
    SDL_Renderer* r = sdl::SdlRenderer();
    SDL_SetRenderDrawColor(r, 0, 0, 255, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
  }
  Window* wnd = nullptr;
};

pix::Buffer Pattern(pix::Format f) {
  pix::Buffer b;
  b.Allocate(640, 480, f);
  pix::Fill(b, Rect{0, 0, 320, 480}, pix::FromArgb(f, 0xFFFF0000u));
  pix::Fill(b, Rect{320, 0, 640, 240}, pix::FromArgb(f, 0xFF00FF00u));
  return b;
}

TEST_F(SdlPresent, TheWindowShowsThePresentedPictureAndTheBackdropRedrawsIt) {
  PresentFrame(Pattern(pix::Format::R5G6B5), nullptr);
  SDL_SetRenderDrawColor(sdl::SdlRenderer(), 0, 0, 0, 255);
  SDL_RenderClear(sdl::SdlRenderer());
  sdl::PaintBackdrop();  // what a modal dialog draws behind itself
  const std::vector<uint32_t> shown = ReadBack();
  EXPECT_EQ(shown[0], 0xFFFF0000u);
  EXPECT_EQ(shown[400], 0xFF00FF00u);
  EXPECT_EQ(shown[479 * 640 + 639], 0xFF000000u);
  int px = -1, py = -1;
  EXPECT_TRUE(WindowToPicture(100, 200, &px, &py));
  EXPECT_EQ(px, 100);
  EXPECT_EQ(py, 200);
}

TEST_F(SdlPresent, ANewHostGetsANewTexture) {
  PresentFrame(Pattern(pix::Format::X8R8G8B8), nullptr);
  Close();
  Open();
  // The old texture went with the old renderer; presenting again must not touch it.
  PresentFrame(Pattern(pix::Format::X8R8G8B8), nullptr);
  SDL_RenderClear(sdl::SdlRenderer());
  sdl::PaintBackdrop();
  EXPECT_EQ(ReadBack()[0], 0xFFFF0000u);
}

// A still frame is not converted and shown again unless the window needs it: that work kept an
// idle window at over 10% of a core.
TEST_F(SdlPresent, AStillFrameIsShownAgainOnlyWhenTheWindowNeedsIt) {
  const pix::Buffer picture = Pattern(pix::Format::X8R8G8B8);
  PresentFrame(picture, nullptr);
  Scribble();
  PresentFrame(picture, nullptr);
  EXPECT_EQ(ReadBack()[0], 0xFF0000FFu) << "still: left alone";
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(sdl::SdlWindow());
  SDL_PushEvent(&exposed);
  Msg m;
  while (PeekMessage(&m, true)) {
  }
  PresentFrame(picture, nullptr);
  EXPECT_EQ(ReadBack()[0], 0xFFFF0000u) << "exposed: shown again";
  Scribble();
  pix::Buffer moved = Pattern(pix::Format::X8R8G8B8);
  pix::Fill(moved, Rect{0, 0, 1, 1}, pix::FromArgb(pix::Format::X8R8G8B8, 0xFF00FF00u));
  PresentFrame(moved, nullptr);
  EXPECT_EQ(ReadBack()[0], 0xFF00FF00u) << "changed: shown";
}

// Still or not is told by the picture as shown: an 8-bit frame whose palette alone changed is
// shown; a 32-bit frame whose unused top byte alone changed is the same picture.
TEST_F(SdlPresent, AFrameIsStillWhenItShowsTheSamePixels) {
  pix::Buffer indexed;
  ASSERT_TRUE(indexed.Allocate(640, 480, pix::Format::Index8));
  std::vector<pix::PaletteEntry> pal(256);
  pal[0] = {255, 0, 0, 0};
  PresentFrame(indexed, pal.data());
  Scribble();
  pal[0] = {0, 255, 0, 0};
  PresentFrame(indexed, pal.data());
  EXPECT_EQ(ReadBack()[0], 0xFF00FF00u) << "a new palette: shown";

  pix::Buffer rgb = Pattern(pix::Format::X8R8G8B8);
  PresentFrame(rgb, nullptr);
  Scribble();
  uint32_t* row = reinterpret_cast<uint32_t*>(rgb.Row(0));
  for (int x = 0; x < 640; ++x) row[x] |= 0xAB000000u;
  PresentFrame(rgb, nullptr);
  EXPECT_EQ(ReadBack()[0], 0xFF0000FFu) << "the same colours: left alone";
  // A palette refresh after a 32-bit frame has no 8-bit picture to show again.
  RefreshPalette(pal.data());
  EXPECT_EQ(ReadBack()[0], 0xFF0000FFu);
}

}  // namespace
}  // namespace plat::present
