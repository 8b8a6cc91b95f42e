// The headless host's input: whatever the test's script says.
#include <utility>

#include "platform/host/headless/headless_internal.h"
#include "platform/input.h"

namespace plat::headless {
namespace {

struct Script {
  bool keys[kVkCount] = {};
  // As on the real host: a key or button that went down and up again with no read in between is
  // latched until its next read; the key query and the mouse reading each keep their own.
  unsigned keyReads = 0, mouseReads = 0;
  // The value of keyReads when the key went down. KeyHeld raises that counter for whichever key it
  // is asked about, so a query for another key also counts as a read.
  unsigned keyDownAt[kVkCount] = {};
  bool keyLatch[kVkCount] = {};
  unsigned buttonDownAt[2] = {}, mouseDownAt[2] = {};
  bool buttonLatchL = false, buttonLatchR = false;
  bool mouseLatchL = false, mouseLatchR = false;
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

bool Take(bool& latch) { return std::exchange(latch, false); }

}  // namespace

// Clears keys, latches, counters, wheel and joysticks together. Reset does not do this, so a test
// calls it separately.
void ResetInput() { Sc() = Script{}; }
void SetKey(int vk, bool held) {
  if (vk <= 0 || vk >= kVkCount) return;
  Script& s = Sc();
  if (held && !s.keys[vk]) s.keyDownAt[vk] = s.keyReads;
  // Pressed at keyReads 7 and released still at 7: nothing was read, so the latch is set and the
  // next KeyHeld for this key returns true once. Released at 8, the press could already be seen
  // and no latch is needed.
  if (!held && s.keys[vk] && s.keyDownAt[vk] == s.keyReads) s.keyLatch[vk] = true;
  s.keys[vk] = held;
}
void SetMouse(int x, int y, bool left, bool right) {
  Script& s = Sc();
  // Compares the old button state with the new, so it must run before s.mouse is overwritten
  // below. KeyHeld and ReadMouse have separate counters and latches, so one quick click can be
  // reported once by each.
  auto edge = [&](bool was, bool now, int i, bool& buttonLatch, bool& mouseLatch) {
    if (now && !was) s.buttonDownAt[i] = s.keyReads, s.mouseDownAt[i] = s.mouseReads;
    if (!now && was && s.buttonDownAt[i] == s.keyReads) buttonLatch = true;
    if (!now && was && s.mouseDownAt[i] == s.mouseReads) mouseLatch = true;
  };
  edge(s.mouse.left, left, 0, s.buttonLatchL, s.mouseLatchL);
  edge(s.mouse.right, right, 1, s.buttonLatchR, s.mouseLatchR);
  MouseReading& m = s.mouse;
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
  ++s.keyReads;
  // Take stands first so the latch is used up even while the button is held; otherwise it would
  // report a second press after the release.
  if (vk == kVkLButton) return Take(s.buttonLatchL) || s.mouse.left;
  if (vk == kVkRButton) return Take(s.buttonLatchR) || s.mouse.right;
  auto either = [&](int a, int b, int c) {
    // Every latch is taken, not only the first one found.
    const bool la = Take(s.keyLatch[a]), lb = Take(s.keyLatch[b]), lc = Take(s.keyLatch[c]);
    const bool latched = la || lb || lc;
    return latched || s.keys[a] || s.keys[b] || s.keys[c];
  };
  if (vk == kVkShift) return either(kVkShift, kVkLShift, kVkRShift);
  if (vk == kVkControl) return either(kVkControl, kVkLControl, kVkRControl);
  return Take(s.keyLatch[vk]) || s.keys[vk];
}

bool ReadMouse(MouseReading* out) {
  Script& s = Sc();
  ++s.mouseReads;
  *out = s.mouse;
  // The copy holds just the current state, so the latches are merged in here; s.mouse itself stays
  // as scripted.
  out->left = Take(s.mouseLatchL) || s.mouse.left;
  out->right = Take(s.mouseLatchR) || s.mouse.right;
  return true;
}

int TakeWheel() {
  int w = Sc().wheel;
  Sc().wheel = 0;
  return w;
}

bool PollJoystick(unsigned id, JoyReading* out) {
  Script::Joy& j = Sc().joys[id];
  // Polls of a detached joystick count too, and they leave out untouched.
  ++j.polls;
  if (!j.attached) return false;
  *out = j.reading;
  return true;
}

}  // namespace internal
}  // namespace plat::headless
