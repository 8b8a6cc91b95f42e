// Keyboard, mouse and joysticks as the program reads them each frame. Real host: the state the
// window system keeps from its events; headless host: whatever the test's script says.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace plat {

enum : uint16_t { kVkLButton = 0x01, kVkRButton = 0x02, kVkMButton = 0x04 };

// True while the key with virtual-key number vk is held (mouse buttons included). Letters and
// digits follow the current layout; codes with no key, or above 255, are never held.
bool KeyHeld(int vk);

struct MouseReading {
  int x = 0, y = 0;  // picture pixels, as the presenter scales the picture into the window
  bool left = false, right = false, middle = false;
};
// False when there is no mouse position to read (no window).
bool ReadMouse(MouseReading* out);
// Wheel steps since the last call (up positive).
int TakeMouseWheel();

// Joysticks 0..7 the way the multimedia joystick interface reports them.
constexpr int kMaxJoysticks = 8;
struct JoyReading {
  uint32_t x = 32768, y = 32768;  // 0..65535, centre 32768
  uint32_t buttons = 0;           // bit n = button n + 1
};
// False when joystick id is not attached (the poll fails).
bool PollJoystick(unsigned id, JoyReading* out);

namespace headless {

// The script's state stays until changed; ResetInput clears keys, mouse and joysticks.
void ResetInput();
void SetKey(int vk, bool held);
void SetMouse(int x, int y, bool left, bool right);
void AddMouseWheel(int steps);
void SetJoystick(unsigned id, bool attached, uint32_t x = 32768, uint32_t y = 32768, uint32_t buttons = 0);
// Polls of joystick id since the last reset, answered or not.
int JoystickPollCount(unsigned id);

}  // namespace headless
}  // namespace plat
