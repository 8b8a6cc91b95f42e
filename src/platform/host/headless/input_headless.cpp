// The headless host's input: whatever the test's script says.
#include "platform/host/headless/headless_internal.h"
#include "platform/input.h"

namespace plat::headless {
namespace {

struct Script {
  bool keys[kVkCount] = {};
  MouseReading mouse;
  int wheel = 0;
  struct Joy {
    bool attached = false;
    JoyReading reading;
    int polls = 0;
  } joys[kMaxJoysticks];
};

Script& Sc() {
  static Script s;
  return s;
}

}  // namespace

void ResetInput() { Sc() = Script{}; }
void SetKey(int vk, bool held) {
  if (vk > 0 && vk < kVkCount) Sc().keys[vk] = held;
}
void SetMouse(int x, int y, bool left, bool right) {
  MouseReading& m = Sc().mouse;
  m.x = x;
  m.y = y;
  m.left = left;
  m.right = right;
}
void AddMouseWheel(int steps) { Sc().wheel += steps; }
void SetJoystick(unsigned id, bool attached, uint32_t x, uint32_t y, uint32_t buttons) {
  if (id >= kMaxJoysticks) return;
  Script::Joy& j = Sc().joys[id];
  j.attached = attached;
  j.reading = {x, y, buttons};
}
int JoystickPollCount(unsigned id) { return id < kMaxJoysticks ? Sc().joys[id].polls : 0; }

namespace internal {

bool KeyHeld(int vk) {
  Script& s = Sc();
  if (vk == kVkLButton) return s.mouse.left;
  if (vk == kVkRButton) return s.mouse.right;
  if (vk == kVkShift) return s.keys[kVkShift] || s.keys[kVkLShift] || s.keys[kVkRShift];
  if (vk == kVkControl) return s.keys[kVkControl] || s.keys[kVkLControl] || s.keys[kVkRControl];
  return s.keys[vk];
}

bool ReadMouse(MouseReading* out) {
  *out = Sc().mouse;
  return true;
}

int TakeWheel() {
  int w = Sc().wheel;
  Sc().wheel = 0;
  return w;
}

bool PollJoystick(unsigned id, JoyReading* out) {
  Script::Joy& j = Sc().joys[id];
  ++j.polls;
  if (!j.attached) return false;
  *out = j.reading;
  return true;
}

}  // namespace internal
}  // namespace plat::headless
