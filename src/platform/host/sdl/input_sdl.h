// The SDL host's input readers.
#pragma once

#include "platform/input.h"

namespace plat::input_internal {

bool SdlKeyHeld(int vk);
bool SdlReadMouse(MouseReading* out);
int SdlTakeWheel();
bool SdlPollJoystick(unsigned id, JoyReading* out);

}  // namespace plat::input_internal
