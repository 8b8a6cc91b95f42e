// Virtual-key numbers the program uses (the values its key assignment files store).
#pragma once

#include <cstdint>

namespace plat {

enum : uint16_t {
  kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12,
  kVkPause = 0x13, kVkEscape = 0x1B, kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23,
  kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVk0 = 0x30,  // '0'..'9' are 0x30..0x39
  kVkA = 0x41,  // 'A'..'Z' are 0x41..0x5A
  kVkNumpad0 = 0x60,  // numpad 0..9 are 0x60..0x69
  kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D, kVkDecimal = 0x6E, kVkDivide = 0x6F,
  kVkF1 = 0x70,  // F1..F12 are 0x70..0x7B
  kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2, kVkRControl = 0xA3, kVkLMenu = 0xA4, kVkRMenu = 0xA5,
  kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE,
  kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB, kVkOem5 = 0xDC, kVkOem6 = 0xDD, kVkOem7 = 0xDE,
  kVkCount = 256,
};

}  // namespace plat
