#include "platform/host/sdl/present_sdl.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/host/sdl/sdl_host.h"
#include "platform/present/present.h"

namespace plat::sdl {
namespace {

SDL_Texture* s_texture = nullptr;
SDL_Renderer* s_owner = nullptr;  // the renderer s_texture belongs to
Uint32 s_ownerWindow = 0;         // and its window's id (ids are never reused, addresses may be)
int s_texW = 0, s_texH = 0;
bool s_repaint = true;  // the window does not show the texture as it stands
int s_windowedW = 0, s_windowedH = 0;  // the window's size before full screen

bool SameOwner(SDL_Renderer* r) {
  SDL_Window* w = SdlWindow();
  return s_owner == r && w && SDL_GetWindowID(w) == s_ownerWindow;
}

// The texture for w x h on the current renderer (re-made when either changed).
SDL_Texture* TextureFor(SDL_Renderer* r, int w, int h) {
  if (!SameOwner(r)) {
    s_texture = nullptr;  // the old renderer took its textures with it
    s_owner = r;
    s_ownerWindow = SdlWindow() ? SDL_GetWindowID(SdlWindow()) : 0;
  }
  if (s_texture && (s_texW != w || s_texH != h)) {
    SDL_DestroyTexture(s_texture);
    s_texture = nullptr;
  }
  if (!s_texture) {
    s_texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    s_texW = w;
    s_texH = h;
  }
  return s_texture;
}

void DrawPicture(SDL_Renderer* r) {
  if (!s_texture || !SameOwner(r)) return;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(r, &ow, &oh);
  const Rect pr = present::PictureRect(ow, oh, s_texW, s_texH);
  const SDL_Rect dst{pr.left, pr.top, pr.right - pr.left, pr.bottom - pr.top};
  SDL_RenderCopy(r, s_texture, nullptr, &dst);
}

void Backdrop() {
  if (SDL_Renderer* r = SdlRenderer()) DrawPicture(r);
}

}  // namespace

void RepaintPicture() { s_repaint = true; }

void ShowFrame(const uint32_t* argb, int w, int h, bool changed) {
  SDL_Renderer* r = SdlRenderer();
  if (!r) return;
  SetBackdropPainter(&Backdrop);
  const bool fresh = s_texture && SameOwner(r) && s_texW == w && s_texH == h;
  if (!changed && fresh && !s_repaint) return;
  SDL_Texture* t = TextureFor(r, w, h);
  if (!t) return;
  if (changed || !fresh) SDL_UpdateTexture(t, nullptr, argb, w * 4);
  s_repaint = false;
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  DrawPicture(r);
  SDL_RenderPresent(r);
}

void WaitForVerticalBlank() {
  using Clock = std::chrono::steady_clock;
  // Blanks fall on a fixed 60 Hz grid from the first wait on.
  static const Clock::time_point origin = Clock::now();
  const auto period = std::chrono::nanoseconds(1000000000 / 60);
  const auto next = origin + ((Clock::now() - origin) / period + 1) * period;
  std::this_thread::sleep_until(next);
}

void SetFullScreen(bool on) {
  s_repaint = true;
  SDL_Window* w = SdlWindow();
  if (!w) return;
  const bool was = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (on && !was) {
    SDL_GetWindowSize(w, &s_windowedW, &s_windowedH);
    // Without a window manager the full-screen request alone leaves the window at its old size
    // while the renderer draws for the desktop's: the picture and the mouse then disagree. The
    // window is grown over the desktop first, so it really has the size everything is scaled for.
    const Rect d = HostDesktopRect();
    SDL_SetWindowPosition(w, d.left, d.top);
    SDL_SetWindowSize(w, d.right - d.left, d.bottom - d.top);
  }
  SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!on && was && s_windowedW > 0 && s_windowedH > 0) {
    SDL_SetWindowSize(w, s_windowedW, s_windowedH);
    SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
}

void WindowSize(int* w, int* h) {
  *w = 640;
  *h = 480;
  if (SDL_Window* win = SdlWindow()) SDL_GetWindowSize(win, w, h);
}

}  // namespace plat::sdl
