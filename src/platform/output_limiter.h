// The last stage of the mix: keeps the sum of the effects and the music under full scale. Below
// the threshold the mix passes sample for sample as it is; a louder sample sets the envelope and
// the output is scaled down to the threshold, and the scale eases back over about 100 ms.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plat {

class OutputLimiter {
 public:
  // Just under full scale, and above the loudest shipped effect (30,976), which so plays untouched.
  static constexpr float kThreshold = 32000.0f;

  int16_t Next(float x) {
    env_ = std::max(std::fabs(x), env_ * kRelease);
    if (env_ <= kThreshold) {
      env_ = 0.0f;  // nothing to hold: no scale, and no envelope creeping towards denormals
    } else {
      x *= kThreshold / env_;
    }
    return static_cast<int16_t>(std::clamp(std::lround(x), -32768L, 32767L));
  }
  void Reset() { env_ = 0.0f; }

 private:
  static constexpr float kRelease = 0.99955f;  // per sample at 22,050 Hz: falls by half in 70 ms
  float env_ = 0.0f;
};

}  // namespace plat
