#include "platform/host/sdl/present_sdl.h"

#include <SDL.h>

#include "platform/host/sdl/sdl_host.h"
#include "platform/present/present.h"

namespace plat::sdl {
namespace {

SDL_Texture* g_texture = nullptr;
SDL_Renderer* g_owner = nullptr;  // the renderer g_texture belongs to
Uint32 g_ownerWindow = 0;         // and its window's id (ids are never reused, addresses may be)
int g_texW = 0, g_texH = 0;

bool SameOwner(SDL_Renderer* r) {
  SDL_Window* w = SdlWindow();
  return g_owner == r && w && SDL_GetWindowID(w) == g_ownerWindow;
}

// The texture for w x h on the current renderer (re-made when either changed).
SDL_Texture* TextureFor(SDL_Renderer* r, int w, int h) {
  if (!SameOwner(r)) {
    g_texture = nullptr;  // the old renderer took its textures with it
    g_owner = r;
    g_ownerWindow = SdlWindow() ? SDL_GetWindowID(SdlWindow()) : 0;
  }
  if (g_texture && (g_texW != w || g_texH != h)) {
    SDL_DestroyTexture(g_texture);
    g_texture = nullptr;
  }
  if (!g_texture) {
    g_texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    g_texW = w;
    g_texH = h;
  }
  return g_texture;
}

void DrawPicture(SDL_Renderer* r) {
  if (!g_texture || !SameOwner(r)) return;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(r, &ow, &oh);
  const Rect pr = present::PictureRect(ow, oh, g_texW, g_texH);
  const SDL_Rect dst{pr.left, pr.top, pr.right - pr.left, pr.bottom - pr.top};
  SDL_RenderCopy(r, g_texture, nullptr, &dst);
}

void Backdrop() {
  if (SDL_Renderer* r = SdlRenderer()) DrawPicture(r);
}

}  // namespace

void ShowFrame(const uint32_t* argb, int w, int h) {
  SDL_Renderer* r = SdlRenderer();
  if (!r) return;
  SetBackdropPainter(&Backdrop);
  SDL_Texture* t = TextureFor(r, w, h);
  if (!t) return;
  SDL_UpdateTexture(t, nullptr, argb, w * 4);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  DrawPicture(r);
  SDL_RenderPresent(r);
}

void SetFullScreen(bool on) {
  if (SDL_Window* w = SdlWindow()) SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void WindowSize(int* w, int* h) {
  *w = 640;
  *h = 480;
  if (SDL_Window* win = SdlWindow()) SDL_GetWindowSize(win, w, h);
}

}  // namespace plat::sdl
