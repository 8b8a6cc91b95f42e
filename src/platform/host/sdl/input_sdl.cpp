#include <SDL.h>

#include <atomic>

#include "platform/host/sdl/input_sdl.h"
#include "platform/host/sdl/keys_sdl.h"
#include "platform/present/present.h"

namespace plat::input_internal {
namespace {

// Virtual key -> up to two scancodes, built once from the host key table.
struct VkTable {
  int sc[kVkCount][2];
  int n[kVkCount];
  VkTable() {
    for (int vk = 0; vk < kVkCount; ++vk) n[vk] = ScancodesFromVk(static_cast<uint16_t>(vk), sc[vk]);
  }
};

const VkTable& Table() {
  static VkTable t;
  return t;
}

std::atomic<int> s_wheel{0};

int WheelWatch(void*, SDL_Event* e) {
  if (e->type == SDL_MOUSEWHEEL) {
    int y = e->wheel.y;
    if (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
    s_wheel += y;
  }
  return 1;
}

void WatchWheel() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SDL_AddEventWatch(WheelWatch, nullptr);
}

// A letter or digit is the key that types it on the current layout.
SDL_Scancode LayoutScancode(int vk) {
  if (vk >= kVkA && vk <= kVkA + 25) return SDL_GetScancodeFromKey(SDLK_a + (vk - kVkA));
  if (vk >= kVk0 && vk <= kVk0 + 9) return SDL_GetScancodeFromKey(SDLK_0 + (vk - kVk0));
  return SDL_SCANCODE_UNKNOWN;
}

struct Joy {
  SDL_Joystick* handle = nullptr;
};
Joy s_joys[kMaxJoysticks];
int s_joyInit = 0;  // 0 not tried, 1 ready, -1 failed

}  // namespace

bool SdlKeyHeld(int vk) {
  WatchWheel();
  if (vk == kVkLButton || vk == kVkRButton || vk == kVkMButton) {
    Uint32 b = SDL_GetMouseState(nullptr, nullptr);
    if (vk == kVkLButton) return b & SDL_BUTTON_LMASK;
    if (vk == kVkRButton) return b & SDL_BUTTON_RMASK;
    return b & SDL_BUTTON_MMASK;
  }
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  SDL_Scancode layout = LayoutScancode(vk);
  if (layout != SDL_SCANCODE_UNKNOWN) return layout < count && state[layout];
  const VkTable& t = Table();
  for (int i = 0; i < t.n[vk]; ++i)
    if (t.sc[vk][i] < count && state[t.sc[vk][i]]) return true;
  return false;
}

bool SdlReadMouse(MouseReading* out) {
  WatchWheel();
  static bool have = false;
  static MouseReading last;
  SDL_Window* w = SDL_GetMouseFocus();
  if (!w) w = SDL_GetKeyboardFocus();
  if (!w) {
    // The pointer is outside every window: the last position stands, the buttons are up.
    last.left = last.right = last.middle = false;
    *out = last;
    return have;
  }
  int x = 0, y = 0;
  Uint32 b = SDL_GetMouseState(&x, &y);
  present::WindowToPicture(x, y, &last.x, &last.y);
  last.left = b & SDL_BUTTON_LMASK;
  last.right = b & SDL_BUTTON_RMASK;
  last.middle = b & SDL_BUTTON_MMASK;
  have = true;
  *out = last;
  return true;
}

int SdlTakeWheel() {
  WatchWheel();
  return s_wheel.exchange(0);
}

bool SdlPollJoystick(unsigned id, JoyReading* out) {
  if (s_joyInit == 0) s_joyInit = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0 ? 1 : -1;
  if (s_joyInit < 0) return false;
  Joy& j = s_joys[id];
  // Joystick n is the n-th attached one; a different device at that place is opened afresh.
  if (int(id) >= SDL_NumJoysticks()) {
    if (j.handle) SDL_JoystickClose(j.handle);
    j.handle = nullptr;
    return false;
  }
  SDL_JoystickID want = SDL_JoystickGetDeviceInstanceID(int(id));
  if (j.handle && (SDL_JoystickInstanceID(j.handle) != want || !SDL_JoystickGetAttached(j.handle))) {
    SDL_JoystickClose(j.handle);
    j.handle = nullptr;
  }
  if (!j.handle) j.handle = SDL_JoystickOpen(int(id));
  if (!j.handle) return false;
  JoyReading r;
  if (SDL_JoystickNumAxes(j.handle) >= 2) {
    r.x = uint32_t(SDL_JoystickGetAxis(j.handle, 0) + 32768);
    r.y = uint32_t(SDL_JoystickGetAxis(j.handle, 1) + 32768);
  }
  int nb = SDL_JoystickNumButtons(j.handle);
  for (int i = 0; i < nb && i < 32; ++i)
    if (SDL_JoystickGetButton(j.handle, i)) r.buttons |= 1u << i;
  // A d-pad reported as a hat steers while the stick rests in the centre.
  bool centred = r.x > 10000 && r.x < 55535 && r.y > 10000 && r.y < 55535;
  if (centred && SDL_JoystickNumHats(j.handle) > 0) {
    Uint8 h = SDL_JoystickGetHat(j.handle, 0);
    if (h & SDL_HAT_LEFT) r.x = 0;
    if (h & SDL_HAT_RIGHT) r.x = 65535;
    if (h & SDL_HAT_UP) r.y = 0;
    if (h & SDL_HAT_DOWN) r.y = 65535;
  }
  *out = r;
  return true;
}

}  // namespace plat::input_internal
