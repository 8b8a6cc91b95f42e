// The hero's actions: RunActions and the handlers of the fourteen kinds.
#include <cstdint>

#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "game/formations.h"
#include "game/objects/player.h"

namespace {

using Handler = int (*)(Player& hero, ActionState& s, PadState* pad);

// The hero's list button bit of a lowered key 1..4.
bool ButtonHeld(const ActionState& s, const PadState* pad) {
  return s.adData.cKey >= 1 && s.adData.cKey <= 4 && (pad->wButton & (1u << (s.adData.cKey - 1)));
}

// In the sub-steps of an activation where the firing period comes round (the first one included).
bool Fires(const ActionState& s) { return s.nPeriod > 0 && s.nActive % s.nPeriod == 0; }

int ActNone(Player&, ActionState&, PadState*) { return 0; }

// The list's mark keeps attacks of other lists from starting until RunActions sees the animation
// end. Clearing m_bWalkAnim keeps StopMotion from cutting the attack animation short.
void StartAttack(Player& hero, const ActionState& s, int sequence) {
  hero.m_Anim.Start(sequence);
  hero.m_bAttacking[s.nList] = 1;
  hero.m_bWalkAnim = 0;
}

int ActShot(Player& hero, ActionState& s, PadState*) {
  if (s.nActive <= 0) return 0;
  // A duration of 30 with a period of 10 fires at 30, 20 and 10, three volleys in all.
  if (Fires(s)) {
    StartAttack(hero, s, 3);
    PlayActionSound(s.adData.cGraphic);
    EmitShots(hero.m_Shots, hero, s, nullptr);
  }
  s.nActive -= 1;
  return 0;
}

int ActSummonChara(Player& hero, ActionState& s, PadState*) {
  if (s.nActive <= 0) return 0;
  if (Fires(s)) {
    StartAttack(hero, s, 3);
    PlayActionSound(0);
    EmitCharas(hero, s, nullptr);
  }
  s.nActive -= 1;
  return 0;
}

int ActSummonItem(Player& hero, ActionState& s, PadState*) {
  if (s.nActive <= 0) return 0;
  if (Fires(s)) {
    StartAttack(hero, s, 3);
    PlayActionSound(0);
    EmitItems(hero, s, nullptr);
  }
  s.nActive -= 1;
  return 0;
}

void EndJumpHold(Player& hero) {
  hero.m_nJumpHold = 0;
  hero.m_bJumpAllowed = 1;
  hero.m_bJumpLock = 0;
}

int ActJump(Player& hero, ActionState& s, PadState* pad) {
  // A jump isn't counted down: it stays active until the hero is on the ground, not rising, with
  // the button up (Auto needs no release). m_bJumpHandled lets one jump action act per RunActions
  // call.
  if (hero.m_bFlying || hero.m_bJumpHandled || s.nActive < 1) return 0;
  const double v = s.dValue;
  const int apex = CalcApexTime(v);
  const int b = g_StageHeader.nSubSteps;
  const bool held = s.nList == 4 || ButtonHeld(s, pad);
  if (held && !hero.m_bNoJumpGround) {
    const int n = ++hero.m_nJumpHold;
    if (n >= apex && (!hero.m_bJumpEnded || hero.m_bRiding) && hero.m_bJumpAllowed && !hero.m_bJumpLock &&
        (hero.m_dVY < 0 || hero.m_bRiding)) {
      // Once held as far as the apex, the jump counts as ended, so letting go later no longer cuts
      // the speed.
      hero.m_bJumpAllowed = 0;
      hero.m_bJumpEnded = 1;
    } else if (!hero.m_bFalling && n <= b && (!hero.m_bJumpEnded || hero.m_bRiding) && hero.m_bJumpAllowed &&
               !hero.m_bJumpLock && !hero.m_bKnocked) {
      // During the first b held sub-steps the speed is set afresh; a riding hero waits for the
      // frame's last sub-step and leaves 2 percent faster.
      hero.m_bJumping = 1;
      const bool lastSubStep = g_GameScene->m_nSubStep == b;
      if (!hero.m_bRiding) {
        hero.m_dVY = v;
      } else if (lastSubStep) {
        hero.m_bRiding = 0;
        hero.m_dVY = v * 1.0199999809265137;
      }
      if (lastSubStep) DSPlay(&g_SoundGroups[SOUND_JUMP], 0);
    }
  } else {
    if (hero.m_nJumpHold > 0 && hero.m_nJumpHold < apex && !hero.m_bJumpEnded && !hero.m_bJumpLock &&
        !hero.m_bNoJumpGround && !hero.m_bKnocked) {
      hero.m_bRiding = 0;
      // Letting go early shortens the jump: an upward speed of -5 becomes -1.5. Setting
      // m_bJumpEnded keeps the cut from repeating.
      if (hero.m_dVY < 0) hero.m_dVY *= 0.3;
      hero.m_bJumpEnded = 1;
    }
    EndJumpHold(hero);
  }
  if (hero.IsOnGround()) {
    if (s.nList == 4) {
      EndJumpHold(hero);
      hero.m_bKnocked = 0;
    }
    if (hero.m_dVY >= 0) {
      if (s.nList == 4 || !ButtonHeld(s, pad)) {
        EndJumpHold(hero);
        hero.m_bKnocked = 0;
        s.nActive = 0;
      }
    }
  }
  hero.m_bJumpHandled = 1;
  return 0;
}

bool Vertical(const ActionState& s) { return s.adData.cDirection == DIR_UP || s.adData.cDirection == DIR_DOWN; }

int ActMove(Player& hero, ActionState& s, PadState*) {
  // A hero who isn't flying can't be pushed up or down, so the activation is dropped.
  if (!hero.m_bFlying && Vertical(s)) {
    s.nActive = 0;
    return 0;
  }
  if (s.nActive <= 0) return 0;
  hero.ApplyPush(s);
  s.nActive -= 1;
  return 0;
}

int ActAccelMove(Player& hero, ActionState& s, PadState*) {
  if (!hero.m_bFlying && Vertical(s)) {
    s.nActive = 0;
    return 0;
  }
  if (s.nActive <= 0) return 0;
  hero.ApplyAccel(s);
  s.nActive -= 1;
  return 0;
}

int ActWarp(Player& hero, ActionState& s, PadState*) {
  if (s.nActive < 1) return 0;
  if (hero.MoveWith(s, hero)) DSPlay(&g_SoundGroups[SOUND_VANISH], 0);
  else PlayRateLimited(&g_SoundGroups[SOUND_ERROR], &hero.m_nBuzzerCount);
  s.nActive = 0;
  return 0;
}

int ActTransparent(Player& hero, ActionState& s, PadState*) {
  // On the first sub-step nActive still equals the duration, so the sound plays once. The flag
  // below is set anew because RunActions clears it at the start of a call.
  if (s.nActive == s.nDurationTime && s.nActive > 0) DSPlay(&g_SoundGroups[SOUND_VANISH], 0);
  if (s.nActive <= 0) return 0;
  hero.m_bTransparent = 1;
  s.nActive -= 1;
  return 0;
}

int ActTurn(Player& hero, ActionState& s, PadState*) {
  if (s.nActive <= 0) return 0;
  if (Fires(s)) {
    hero.m_nFacing ^= 1;
    // Without this, a later move lock would bring back the old facing through RestoreFacing.
    hero.SaveFacing();
  }
  s.nActive -= 1;
  return 0;
}

int ActSword(Player& hero, ActionState& s, PadState*) {
  if (s.nActive <= 0) return 0;
  // One sword per activation: RunActions clears bOnce when it starts the next.
  if (!s.bOnce) {
    s.bOnce = 1;
    StartAttack(hero, s, 2);
    DSPlay(&g_SoundGroups[SOUND_SWORD], 0);
    // Every sword is drawn with graphic 1 and passes through blocks; the page keeps the change.
    s.adData.cGraphic = 1;
    s.adData.cPierce = 1;
    Shot sword;
    sword.Setup(g_GameScene->m_nShotId, hero, ACTION_SWORD, s.adData, 0, 0, 0, 0);
    PushShot(hero.m_Shots, sword);
    g_GameScene->m_nShotId += 1;
  }
  s.nActive -= 1;
  return 0;
}

int ActLockMoveKeys(Player& hero, ActionState& s, PadState* pad) {
  if (s.nActive <= 0) return 0;
  hero.m_bMoveKeysOff = 1;
  if (!s.bOnce) {
    s.bOnce = 1;
    hero.StopMotion();
    hero.RestoreFacing();
    ClearPadDirection(pad);
  }
  s.nActive -= 1;
  return 0;
}

int ActLockActionKeys(Player& hero, ActionState& s, PadState* pad) {
  if (s.nActive <= 0) return 0;
  hero.m_bActionKeysOff = 1;
  // Locks run in the first pass, so the button actions of the second pass read the pad after this
  // call.
  ClearPadButtons(pad);
  s.nActive -= 1;
  return 0;
}

constexpr Handler kHandlers[14] = {ActNone,        ActShot,     ActJump,        ActSummonChara, ActSummonItem,
                                   ActMove,        ActMove,     ActAccelMove,   ActWarp,        ActTransparent,
                                   ActTurn,        ActSword,    ActLockMoveKeys, ActLockActionKeys};

bool IsLock(int kind) { return kind == ACTION_LOCK_MOVE_KEYS || kind == ACTION_LOCK_ACTION_KEYS; }

// Item summons also mark their list as attacking but aren't held back by other lists' attacks.
bool IsAttack(int kind) { return kind == ACTION_SHOT || kind == ACTION_SUMMON_CHARA || kind == ACTION_SWORD; }

}  // namespace

// Goes through lists A to D and Auto twice, locks first, so that they act before the other kinds
// look at the pad. An idle action is started here by setting its counters, and its handler works
// nActive down over later calls. The handler is called even while the delay runs.
int Player::RunActions(PadState* pad) {
  m_bTransparent = m_bMoveKeysOff = m_bActionKeysOff = m_bJumpHandled = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int list = 0; list < 5; ++list) {
      for (ActionState& s : m_Actions[list]) {
        const int kind = s.adData.cKind;
        if (IsLock(kind) != (pass == 0)) continue;
        if (s.nDelay != -9999 && CountDown(&s.nDelay)) s.nDelay = -9999;
        const bool pending = s.nDelay != -9999;
        if (!pending && s.nActive <= 0) {
          if (list < 4) {
            const bool held = ButtonHeld(s, pad);
            // A button held since Setup counts only after it has been let go once.
            if (s.bWaitRelease) {
              if (held) continue;
              s.bWaitRelease = 0;
            }
            if (!held) continue;
          }
          if (IsAttack(kind)) {
            bool other = false;
            for (int l = 0; l < 5; ++l) other = other || (l != list && m_bAttacking[l]);
            if (other) continue;
          }
          // The cost must leave some HP over: with 3 HP, a cost of 2 starts the action and a cost
          // of 3 doesn't. A byHP of 255 skips this test.
          if (m_Chara.byHP == 255 || m_nHP > s.adData.byHPCost) {
            ChangeHP(-s.adData.byHPCost);
            s.nActive = s.nDurationTime;
            // Delay and duration start together: with duration 30, an interval of 50 restarts a
            // held button's shot after 50 calls, while an interval of 10 still waits the 30 calls
            // out.
            s.nDelay = s.nIntervalTime;
            s.bOnce = 0;
          } else if (list < 4) {
            PlayRateLimited(&g_SoundGroups[SOUND_ERROR], &m_nBuzzerCount);
          }
        }
        // A kind outside the table does nothing.
        const Handler h = kind >= 0 && kind <= 13 ? kHandlers[kind] : ActNone;
        h(*this, s, pad);
      }
    }
  }
  m_nBuzzerCount += 1;
  if (!m_bJumpHandled) {
    m_nJumpHold = 0;
    m_bJumpAllowed = 1;
    m_bJumpLock = 0;
  }
  // The attack animation has run out: the hero stands again and other lists may attack.
  if (m_Anim.PeekNext() == -3) {
    m_Anim.Start(0);
    for (int32_t& a : m_bAttacking) a = 0;
  }
  return 0;
}
