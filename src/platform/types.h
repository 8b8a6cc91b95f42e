// Small value types shared by the platform layer and the program.
#pragma once

#include <cstdint>

namespace plat {

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Point {
  int32_t x = 0, y = 0;
};

}  // namespace plat
