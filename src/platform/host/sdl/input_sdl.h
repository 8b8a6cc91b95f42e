// The SDL host's input readers.
#pragma once

#include "platform/input.h"

namespace plat::input_internal {

// Starts watching the host's events (wheel steps, the press latches); with each StartSdl.
void StartInput();
void ClearLatches();
bool SdlKeyHeld(int vk);
bool SdlReadMouse(MouseReading* out);
int SdlTakeWheel();
bool SdlPollJoystick(unsigned id, JoyReading* out);

}  // namespace plat::input_internal
