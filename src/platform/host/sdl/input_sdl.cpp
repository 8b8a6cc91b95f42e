#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>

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

// A key or button that went down and up again with no read in between is latched: it counts as
// held at the next read of it. The key query and the mouse reading each keep their own reads and
// latches, so that one does not take the other's press. Main thread only (events are pumped there).
struct Latches {
  unsigned reads = 0;
  unsigned downAt[SDL_NUM_SCANCODES] = {};
  bool key[SDL_NUM_SCANCODES] = {};
  unsigned buttonDownAt[8] = {};
  Uint32 buttons = 0;
  void Down(int sc) { downAt[sc] = reads; }
  void Up(int sc) {
    if (downAt[sc] == reads) key[sc] = true;
  }
  void ButtonDown(int b) { buttonDownAt[b & 7] = reads; }
  void ButtonUp(int b) {
    if (buttonDownAt[b & 7] == reads) buttons |= SDL_BUTTON(b);
  }
};
Latches s_keys;   // KeyHeld, the mouse buttons included
Latches s_mouse;  // ReadMouse

int InputWatch(void*, SDL_Event* e) {
  switch (e->type) {
    case SDL_MOUSEWHEEL: {
      int y = e->wheel.y;
      if (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      s_wheel += y;
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int sc = e->key.keysym.scancode;
      if (sc <= 0 || sc >= SDL_NUM_SCANCODES || e->key.repeat) break;
      if (e->type == SDL_KEYDOWN) s_keys.Down(sc);
      else s_keys.Up(sc);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      s_keys.ButtonDown(e->button.button);
      s_mouse.ButtonDown(e->button.button);
      break;
    case SDL_MOUSEBUTTONUP:
      s_keys.ButtonUp(e->button.button);
      s_mouse.ButtonUp(e->button.button);
      break;
    default: break;
  }
  return 1;
}

bool TakeKeyLatch(int sc) {
  if (sc < 0 || sc >= SDL_NUM_SCANCODES) return false;
  return std::exchange(s_keys.key[sc], false);
}

bool TakeLatch(Latches& l, Uint32 mask) {
  bool was = l.buttons & mask;
  l.buttons &= ~mask;
  return was;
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

void StartInput() {
  ClearLatches();
  s_wheel = 0;
  SDL_AddEventWatch(InputWatch, nullptr);  // SDL_Quit drops the watches
}

void ClearLatches() {
  s_keys = Latches{};
  s_mouse = Latches{};
}

// A tap between two reads (down and up in one pump) counts as held once; it was lost.
bool SdlKeyHeld(int vk) {
  ++s_keys.reads;
  if (vk == kVkLButton || vk == kVkRButton || vk == kVkMButton) {
    const Uint32 mask =
        vk == kVkLButton ? SDL_BUTTON_LMASK : vk == kVkRButton ? SDL_BUTTON_RMASK : SDL_BUTTON_MMASK;
    const bool latched = TakeLatch(s_keys, mask);
    return latched || (SDL_GetMouseState(nullptr, nullptr) & mask);
  }
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  SDL_Scancode layout = LayoutScancode(vk);
  if (layout != SDL_SCANCODE_UNKNOWN) return TakeKeyLatch(layout) || (layout < count && state[layout]);
  const VkTable& t = Table();
  bool held = false;
  for (int i = 0; i < t.n[vk]; ++i) {
    if (TakeKeyLatch(t.sc[vk][i])) held = true;
    if (t.sc[vk][i] < count && state[t.sc[vk][i]]) held = true;
  }
  return held;
}

bool SdlReadMouse(MouseReading* out) {
  ++s_mouse.reads;
  static bool have = false;
  static MouseReading last;
  SDL_Window* w = SDL_GetMouseFocus();
  if (!w) w = SDL_GetKeyboardFocus();
  if (!w) {
    // The pointer is outside every window: the last position stands, the buttons are up.
    last.left = TakeLatch(s_mouse, SDL_BUTTON_LMASK);
    last.right = TakeLatch(s_mouse, SDL_BUTTON_RMASK);
    last.middle = TakeLatch(s_mouse, SDL_BUTTON_MMASK);
    *out = last;
    return have;
  }
  int x = 0, y = 0;
  Uint32 b = SDL_GetMouseState(&x, &y);
  present::WindowToPicture(x, y, &last.x, &last.y);
  last.left = TakeLatch(s_mouse, SDL_BUTTON_LMASK) || (b & SDL_BUTTON_LMASK);
  last.right = TakeLatch(s_mouse, SDL_BUTTON_RMASK) || (b & SDL_BUTTON_RMASK);
  last.middle = TakeLatch(s_mouse, SDL_BUTTON_MMASK) || (b & SDL_BUTTON_MMASK);
  have = true;
  *out = last;
  return true;
}

int SdlTakeWheel() {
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
