// Host services the presenter and the devices call, declared weak until the host lands:
// a missing one counts as "headless, nothing to show".
#pragma once

#include <cstdint>
#include <vector>

#include "platform/message.h"
#include "platform/types.h"

struct SDL_Window;
struct SDL_Renderer;

namespace plat {
bool IsHeadless() __attribute__((weak));
Rect GetClientRectOnScreen(Window* wnd) __attribute__((weak));
bool ReadFile(const char* programPath, std::vector<uint8_t>* out, size_t maxBytes) __attribute__((weak));
namespace headless {
void OnPresent() __attribute__((weak));
}
namespace sdl {
SDL_Window* SdlWindow() __attribute__((weak));
SDL_Renderer* SdlRenderer() __attribute__((weak));
void SetBackdropPainter(void (*painter)()) __attribute__((weak));
}  // namespace sdl
}  // namespace plat
