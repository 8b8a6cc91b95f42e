/*
 * Constant lookup table, indexed directly by an item's sound byte.
 */
#include "game/item_sounds.h"

#include "audio_input/sound.h"

// Order is the mapping: byte 2 gives SOUND_GEM; omitted trailing entries would silently become 0.
const int32_t g_ItemSounds[kItemSoundCount] = {
    SOUND_CURSOR, SOUND_CLEAR,   SOUND_GEM,   SOUND_GEM2,  SOUND_SWITCH, SOUND_UP,
    SOUND_UP2,    SOUND_DOWN,    SOUND_DOWN2, SOUND_HEAL,  SOUND_DAMAGE, SOUND_SCROLL,
    SOUND_MESSAGE, SOUND_EQUIP,  SOUND_EQUIP2, SOUND_ROAR, SOUND_ERROR,
};
