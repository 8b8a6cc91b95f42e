// The SDL host's side of the input readers.
#pragma once

#include "platform/input.h"

namespace plat::input_internal {

bool SdlKeyHeld(int vk);
bool SdlReadMouse(MouseReading* out, PictureMapper mapper);
int SdlTakeWheel();
bool SdlPollJoystick(unsigned id, JoyReading* out);
// Picture point for a window point when the 640 x 480 picture is letterboxed into w x h.
void LetterboxToPicture(int winX, int winY, int winW, int winH, int* picX, int* picY);

}  // namespace plat::input_internal
