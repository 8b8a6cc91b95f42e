/*
 * Forwards input queries to the current host's input functions; key and joystick numbers out of
 * range are answered false here and do not reach the host.
 */
#include "platform/input.h"

#include "platform/host/host_api.h"

namespace plat {

bool KeyHeld(int vk) {
  if (vk <= 0 || vk >= kVkCount) return false;
  return host::Current().input.keyHeld(vk);
}

bool ReadMouse(MouseReading* out) { return host::Current().input.readMouse(out); }

int TakeMouseWheel() { return host::Current().input.takeWheel(); }

bool PollJoystick(unsigned id, JoyReading* out) {
  if (id >= kMaxJoysticks) return false;
  return host::Current().input.pollJoystick(id, out);
}

}  // namespace plat
