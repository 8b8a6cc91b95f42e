/*
 * Checks what setting up an item derives from its data: the switch mask, a size of 0 corrected to
 * 1, and the box and position it gets in a stage.
 */
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace {

using ItemTest = GameTest;

TEST_F(ItemTest, SetupMasksAndPlacement) {
  play.Build({"....", "...."});
  const struct {
    int8_t sw;
    uint32_t mask;
  } switches[] = {{0, 0}, {1, 1}, {32, 1u << 31}, {33, 1}, {-1, 1u << 30}, {127, 1u << 30}};
  for (const auto& c : switches) {
    ItemData d;
    d.cGraphic = 4;
    d.cAppearSwitch = c.sw;
    Item item;
    item.Setup(3, d, 0);
    EXPECT_EQ(item.m_dwSwitchMask, c.mask) << int(c.sw);
    EXPECT_EQ(d.cSize, 1) << "size 0 is written back into the data";
  }
  ItemData d;
  d.cGraphic = 4;
  d.cSize = 3;
  SetMessage(d, "メッセージ");
  Item& item = play.AddItem(d, 2, 1);
  EXPECT_EQ(item.m_nId, 0);
  EXPECT_EQ(item.m_nKind, 1);
  EXPECT_EQ(item.m_nFaction, 0);
  EXPECT_EQ(item.m_bFlying, 1);
  EXPECT_EQ(item.m_byWallMode, 0);
  EXPECT_EQ(item.m_nFacing, 0);
  EXPECT_EQ(item.m_nHitW, 18);
  EXPECT_EQ(item.m_nHitH, 24);
  EXPECT_EQ(item.m_Item.cSize, 3);
  // (32 - 18) / 2 is 7, so the box is centred across its cell, and 32 - 24 is 8, so it rests on
  // the cell's lower edge.
  EXPECT_EQ(item.m_dX, (2 + 16) * 32 + 7);
  EXPECT_EQ(item.m_dY, (1 + 10) * 32 + 8);
  EXPECT_EQ(item.m_dRight, item.m_dX + 17);
  const Item copy = item;
  EXPECT_EQ(copy.m_Item.message.data(), d.message.data()) << "copies share the stage's text";
}

}  // namespace
