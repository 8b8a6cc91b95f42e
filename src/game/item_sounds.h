// The sound effect of each value of an item's sound byte.
#pragma once

#include <cstdint>

// Values 0..16 of an item's sound byte; pick-up plays nothing for 0, the editor's preview plays entry 0 too.
constexpr int kItemSoundCount = 17;
extern const int32_t g_ItemSounds[kItemSoundCount];
