// Items: what one does to the game when it is taken, given by a dying chara or carried by a shot, and
// the item zones the hero walks into.
#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/helpers.h"
#include "game/game_scene.h"
#include "game/item_sounds.h"
#include "game/objects/character.h"
#include "game/objects/item.h"
#include "game/objects/player.h"
#include "game/play_state.h"

namespace {

constexpr int8_t kUnchanged = -127;

}  // namespace

int GameScene::ApplyItem(Item* item) {
  if (!item) return 0;
  const ItemData& d = item->m_Item;
  if (d.cGraphic == 0 || d.cPickUp == 2 || !IsSwitchOn(item->m_dwSwitchMask)) return 0;
  Player& h = g_Player;

  if (d.cScore > 0) m_nPointGot += d.cScore;
  if (d.cSwitchNumber != 0) {
    // Numbers from a file outside 1..32 wrap to a bit instead of shifting out of range.
    const uint32_t bit = static_cast<uint32_t>(GetBitMask(d.cSwitchNumber - 1));
    if (d.cSwitchOp == 1) m_dwSwitch |= bit;
    else if (d.cSwitchOp == 0) m_dwSwitch &= ~bit;
    else m_dwSwitch ^= bit;
  }
  if (d.cTimeChange != 0 && m_nTime != kUntimed) {
    m_nTime += d.cTimeChange;
    if (m_nTime > 600) m_nTime = 600;
    if (m_nTime <= 0) {
      m_nTime = 0;
      return 2;
    }
  }
  // A size outside 1..10 from a file would give negative boxes or leave the map: unchanged.
  if (d.cSize != kUnchanged && d.cSize >= 1 && d.cSize <= 10) {
    h.SetScale(d.cSize, h.m_Chara.cSize);
    h.m_Chara.cSize = d.cSize;
  }
  if (d.cHPChange != 0 && h.m_Chara.byHP != 255) {
    h.ChangeHP(d.cHPChange * h.m_Chara.byHP / 100);
    if (h.m_nHP == 0) return 2;
  }
  if (d.cDamage != kUnchanged) h.m_Chara.byDamage = static_cast<uint8_t>(d.cDamage);
  if (d.cImpact != kUnchanged) h.m_Chara.cImpact = d.cImpact;
  if (d.cFlight != kUnchanged) h.ChangeFlight(d.cFlight);
  if (d.cSpeed != kUnchanged) {
    h.m_Chara.cSpeed = d.cSpeed;
    h.m_dSpeed = d.cSpeed / g_StageHeader.dSubSteps;
  }
  if (d.cInertia != kUnchanged) {
    h.m_Chara.cInertia = d.cInertia;
    if (d.cInertia == 0) h.m_dForceX = h.m_dForceY = 0;
  }
  if (d.cMaxSpeed != kUnchanged) {
    h.m_Chara.cMaxSpeed = d.cMaxSpeed;
    h.m_dMaxSpeed = ScaleToSubstep(d.cMaxSpeed);
  }
  if (d.cScrollX != kUnchanged) m_ScrollX.SetSpeed(d.cScrollX);
  if (d.cScrollY != kUnchanged) m_ScrollY.SetSpeed(d.cScrollY);
  if (d.cWarpX != -1 || d.cWarpY != -1) h.WarpByItem(&d);
  // Sound bytes outside the table play nothing.
  if (d.cSound > 0 && d.cSound < kItemSoundCount) DSPlay(&g_SoundGroups[g_ItemSounds[d.cSound]], 0);
  for (const ActionData& page : d.action) h.AddAction(page, g_Pad);
  // A stage-clear byte outside 0..9 means no goal (it used to report one with no stage to go to).
  const int clear = d.cStageClear >= 0 && d.cStageClear <= 9 ? d.cStageClear : -1;
  if (clear == 0) m_nGoalStage = g_Progress.nStage + 1;
  else if (clear > 0) m_nGoalStage = clear;
  if (d.nMessageLength > 0 && d.message.c_str()[0] != '\0') ShowText(d.message.c_str(), d.cPause);
  if (d.cPause) return 3;
  return clear != -1 ? 1 : 0;
}

int GameScene::CheckItemZones(Player& hero, std::vector<Item>& items) {
  for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(items.size()); ++i) {
    Item& item = items[static_cast<size_t>(i)];
    const int kind = item.m_Item.cPickUp;
    if (!IsSwitchOn(item.m_dwSwitchMask) || item.m_bCarried || kind == 2) continue;
    if (!hero.Overlaps(item)) {
      if (kind == 1) hero.LeaveItem(item.m_nId);
      continue;
    }
    if (kind == 1) {
      if (!hero.IsEnteringItem(item.m_nId)) continue;
      hero.m_ItemsInside.push_back(item.m_nId);
    }
    const int r = ApplyItem(&item);
    if (kind == 0) {
      items.erase(items.begin() + i);
      --i;  // the next item moved into this place
    }
    if (r != 0) return r;
  }
  return 0;
}

int GameScene::ApplyCarriedItem(Character* c) {
  Item* item = c->GetCarriedItem();
  const int r = item && item->m_Item.cPickUp != 2 ? ApplyItem(item) : 0;
  c->m_bDead = 1;
  return r;
}

int GameScene::DestroyCharacter(Character* c, CharaList&) {
  const int r = ApplyCarriedItem(c);
  if (r == 1) {
    m_nState = GAMESTATE_CLEARBONUS;
  } else if (r == 2) {
    DSPlay(&g_SoundGroups[SOUND_SCREAM], 0);
    g_Player.m_bDead = 1;
  } else if (r == 3) {
    m_nState = GAMESTATE_MESSAGE;
  }
  return r;
}
