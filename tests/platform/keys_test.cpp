/*
 * Checks that the scancodes found for a virtual key lead back to that key, or to one of its sides
 * for Shift and Control.
 */
#include <gtest/gtest.h>

#include "platform/host/sdl/keys_sdl.h"

TEST(VirtualKeys, EveryMappedScancodeMapsBack) {
  // Shift and Control stand for both sides; every other key round-trips through its scancodes.
  const uint16_t keys[] = {plat::kVkEscape, plat::kVkSpace, plat::kVkLeft, plat::kVkDown,
                           plat::kVkA,      plat::kVkA + 25, plat::kVk0,  plat::kVk0 + 9,
                           plat::kVkF1,     plat::kVkF1 + 1, plat::kVkShift, plat::kVkControl};
  for (uint16_t vk : keys) {
    // Room for two scancodes, as a key with a left and a right side needs; n says how many were
    // filled in.
    int sc[2] = {0, 0};
    int n = plat::ScancodesFromVk(vk, sc);
    ASSERT_GE(n, 1) << vk;
    for (int i = 0; i < n; ++i) {
      uint16_t back = plat::VkFromScancode(sc[i]);
      if (vk == plat::kVkShift) EXPECT_TRUE(back == plat::kVkLShift || back == plat::kVkRShift);
      else if (vk == plat::kVkControl) EXPECT_TRUE(back == plat::kVkLControl || back == plat::kVkRControl);
      else EXPECT_EQ(back, vk);
    }
  }
  EXPECT_EQ(plat::VkFromScancode(0), 0);
}
