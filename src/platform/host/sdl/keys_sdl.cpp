/*
 * Converts between SDL's physical key numbers and virtual keys. The forward direction computes
 * letters, digits and function keys by offset and looks the rest up in a table. The reverse has no
 * table of its own: it puts scancodes through the forward function, so a mapping added there works
 * both ways. Shift, Control and Alt without a side exist only in the reverse direction.
 */
#include <SDL.h>

#include "platform/host/sdl/keys_sdl.h"

namespace plat {
namespace {

struct KeyPair {
  SDL_Scancode sc;
  uint16_t vk;
};

// Both Enter keys share one virtual key, so the reverse search finds two scancodes for it. A third
// scancode for the same key would never be reported, as that search stops at two.
constexpr KeyPair kTable[] = {
    {SDL_SCANCODE_BACKSPACE, kVkBack},   {SDL_SCANCODE_TAB, kVkTab},
    {SDL_SCANCODE_RETURN, kVkReturn},    {SDL_SCANCODE_KP_ENTER, kVkReturn},
    {SDL_SCANCODE_PAUSE, kVkPause},      {SDL_SCANCODE_ESCAPE, kVkEscape},
    {SDL_SCANCODE_SPACE, kVkSpace},      {SDL_SCANCODE_PAGEUP, kVkPrior},
    {SDL_SCANCODE_PAGEDOWN, kVkNext},    {SDL_SCANCODE_END, kVkEnd},
    {SDL_SCANCODE_HOME, kVkHome},        {SDL_SCANCODE_LEFT, kVkLeft},
    {SDL_SCANCODE_UP, kVkUp},            {SDL_SCANCODE_RIGHT, kVkRight},
    {SDL_SCANCODE_DOWN, kVkDown},        {SDL_SCANCODE_INSERT, kVkInsert},
    {SDL_SCANCODE_DELETE, kVkDelete},    {SDL_SCANCODE_KP_MULTIPLY, kVkMultiply},
    {SDL_SCANCODE_KP_PLUS, kVkAdd},      {SDL_SCANCODE_KP_MINUS, kVkSubtract},
    {SDL_SCANCODE_KP_PERIOD, kVkDecimal}, {SDL_SCANCODE_KP_DIVIDE, kVkDivide},
    {SDL_SCANCODE_LSHIFT, kVkLShift},    {SDL_SCANCODE_RSHIFT, kVkRShift},
    {SDL_SCANCODE_LCTRL, kVkLControl},   {SDL_SCANCODE_RCTRL, kVkRControl},
    {SDL_SCANCODE_LALT, kVkLMenu},       {SDL_SCANCODE_RALT, kVkRMenu},
    {SDL_SCANCODE_SEMICOLON, kVkOem1},   {SDL_SCANCODE_EQUALS, kVkOemPlus},
    {SDL_SCANCODE_COMMA, kVkOemComma},   {SDL_SCANCODE_MINUS, kVkOemMinus},
    {SDL_SCANCODE_PERIOD, kVkOemPeriod}, {SDL_SCANCODE_SLASH, kVkOem2},
    {SDL_SCANCODE_GRAVE, kVkOem3},       {SDL_SCANCODE_LEFTBRACKET, kVkOem4},
    {SDL_SCANCODE_BACKSLASH, kVkOem5},   {SDL_SCANCODE_RIGHTBRACKET, kVkOem6},
    {SDL_SCANCODE_APOSTROPHE, kVkOem7},
};

}  // namespace

uint16_t VkFromScancode(int sdlScancode) {
  if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z)
    return static_cast<uint16_t>(kVkA + (sdlScancode - SDL_SCANCODE_A));
  // SDL numbers 0 after 9 but kVk0 comes before 1, so zero has its own test: SDL_SCANCODE_4 gives
  // kVk0 + 1 + 3. The keypad digits work the same way.
  if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_9)
    return static_cast<uint16_t>(kVk0 + 1 + (sdlScancode - SDL_SCANCODE_1));
  if (sdlScancode == SDL_SCANCODE_0) return kVk0;
  if (sdlScancode >= SDL_SCANCODE_KP_1 && sdlScancode <= SDL_SCANCODE_KP_9)
    return static_cast<uint16_t>(kVkNumpad0 + 1 + (sdlScancode - SDL_SCANCODE_KP_1));
  if (sdlScancode == SDL_SCANCODE_KP_0) return kVkNumpad0;
  if (sdlScancode >= SDL_SCANCODE_F1 && sdlScancode <= SDL_SCANCODE_F12)
    return static_cast<uint16_t>(kVkF1 + (sdlScancode - SDL_SCANCODE_F1));
  for (const KeyPair& k : kTable)
    if (k.sc == sdlScancode) return k.vk;
  return 0;
}

int ScancodesFromVk(uint16_t vk, int out[2]) {
  if (vk == kVkShift) {
    out[0] = SDL_SCANCODE_LSHIFT;
    out[1] = SDL_SCANCODE_RSHIFT;
    return 2;
  }
  if (vk == kVkControl) {
    out[0] = SDL_SCANCODE_LCTRL;
    out[1] = SDL_SCANCODE_RCTRL;
    return 2;
  }
  if (vk == kVkMenu) {
    out[0] = SDL_SCANCODE_LALT;
    out[1] = SDL_SCANCODE_RALT;
    return 2;
  }
  // Sided and ordinary keys: kVkLShift yields one scancode, an unmapped key none, with out left
  // untouched. The n < 2 test keeps the writes inside out.
  int n = 0;
  for (int sc = 0; sc < SDL_NUM_SCANCODES && n < 2; ++sc)
    if (VkFromScancode(sc) == vk) out[n++] = sc;
  return n;
}

}  // namespace plat
