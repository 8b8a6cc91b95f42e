#pragma once
#include <cstdint>

// Object ids and the frame count wrap instead of overflowing (a long play passes 2^31 shot ids).
inline void AdvanceId(int32_t& counter) { counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u); }
