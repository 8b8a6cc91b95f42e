#include <gtest/gtest.h>

#include "audio_input/sound.h"
#include "game/item_sounds.h"
#include "stage/param_schema.h"

namespace {

// The table covers exactly the values the item's sound row can take, and each is a loaded sound group.
TEST(ItemSoundsTest, CoversTheSoundRowRange) {
  ItemData item;
  ParamDesc d;
  GetParamDesc(&d, 22, 0, kParamLayerItem, nullptr, nullptr, &item, nullptr);
  EXPECT_EQ(d.min, 0);
  EXPECT_EQ(d.max, kItemSoundCount - 1);
  for (int v = 0; v < kItemSoundCount; ++v) {
    EXPECT_GE(g_ItemSounds[v], 0) << v;
    EXPECT_LT(g_ItemSounds[v], kSoundGroups) << v;
    EXPECT_NE(GetParamValueName(kRowsItem, 22, v), nullptr) << v;
  }
  EXPECT_EQ(g_ItemSounds[0], SOUND_CURSOR);
  EXPECT_EQ(g_ItemSounds[16], SOUND_ERROR);
}

}  // namespace
