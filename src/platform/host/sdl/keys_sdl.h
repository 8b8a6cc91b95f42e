// SDL scancodes mapped onto the program's virtual-key numbers.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace plat {

// Virtual key for an SDL scancode (letters and digits by position, as on a US layout); 0 when none.
uint16_t VkFromScancode(int sdlScancode);
// The SDL scancodes that make up a virtual key (Shift and Control: both sides). Returns the count (<= 2).
int ScancodesFromVk(uint16_t vk, int out[2]);

}  // namespace plat
