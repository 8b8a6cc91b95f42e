// Who hurts whom once a sub-step: shots against bodies, bodies against bodies, shots against shots,
// each over the eight faction lists in index order and each list front to back.
#include <algorithm>

#include "audio_input/sound.h"
#include "game/game_scene.h"
#include "game/objects/actor.h"
#include "game/objects/item.h"
#include "game/objects/shot.h"
#include "game/rect_index.h"
#include "stage/stage_model.h"

namespace {

// A block no shot can hurt: solid byte 1 with the unlimited hit points.
bool IsInvulnerableBlock(const Actor& a) { return a.m_Chara.cSolid == 1 && a.m_Chara.byHP == 255; }
bool IsSolidChara(const Actor& a) { return a.m_nKind == 2 && a.m_Chara.cSolid == 1; }

bool HasHit(const Shot& s, int32_t id) {
  const std::vector<int32_t>& ids = s.m_pHitList.Items();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool HasContact(const Actor& a, int32_t id) {
  for (const Contact& c : a.m_pContacts.Items())
    if (c.nId == id) return true;
  return false;
}

// Folds an item or kill result into the check: 1 and 2 end it, 3 waits for the end.
bool EndsCheck(int r, int& message) {
  if (r == 1 || r == 2) return true;
  if (r == 3) message = 3;
  return false;
}

}  // namespace

int GameScene::KillBody(Actor& body) {
  if (body.m_nKind == 1) return 2;
  if (body.m_bDead) return 0;
  const int r = ApplyItem(body.GetCarriedItem());
  body.m_bDead = 1;
  return r;
}

namespace {

// Lists this long or longer are searched through an index; shorter ones are walked.
constexpr size_t kIndexFrom = 16;

// One faction's bodies for the check: in list order, the hero's place, and the charas' hurt and body
// rectangles indexed (the hero is left out: items can move it during the check, so it is always a
// candidate). Charas do not move during the check.
struct BodyIndex {
  std::vector<Actor*> bodies;
  std::vector<uint32_t> heroes;  // places of the hero's side
  RectIndex hurt, body;
  bool indexed = false;

  void Build(const BodyList& list, bool useIndex) {
    bodies.assign(list.begin(), list.end());
    heroes.clear();
    hurt.Clear();
    body.Clear();
    indexed = useIndex && bodies.size() >= kIndexFrom;
    for (size_t n = 0; n < bodies.size(); ++n) {
      const Actor& a = *bodies[n];
      if (a.m_nKind == 1) {
        heroes.push_back(static_cast<uint32_t>(n));
        continue;
      }
      if (!indexed) continue;
      hurt.Add(a.m_rcHurt[0], a.m_rcHurt[1], a.m_rcHurt[2], a.m_rcHurt[3], static_cast<uint32_t>(n));
      body.Add(a.m_rcBody[0], a.m_rcBody[1], a.m_rcBody[2], a.m_rcBody[3], static_cast<uint32_t>(n));
    }
    hurt.Sort();
    body.Sort();
  }
  // The bodies whose rectangle of the kind overlaps the box, and the hero, in list order.
  void Candidates(const RectIndex& rects, double l, double t, double r, double b, std::vector<uint32_t>& out) const {
    if (!indexed) {
      out.resize(bodies.size());
      for (size_t n = 0; n < bodies.size(); ++n) out[n] = static_cast<uint32_t>(n);
      return;
    }
    rects.Query(l, t, r, b, out);
    if (heroes.empty()) return;
    out.insert(out.end(), heroes.begin(), heroes.end());
    std::sort(out.begin(), out.end());
  }
};

// One faction's shots for the clash pass: in list order, every shot's box and the clash shots' boxes
// indexed, and which of them a clash took out.
struct ShotIndex {
  std::vector<Shot*> shots;
  std::vector<char> removed;
  RectIndex all, clash;
  bool indexed = false;
  size_t clashes = 0;  // shots with the clash flag

  void Build(const AttackList& list, bool useIndex) {
    shots.assign(list.begin(), list.end());
    removed.assign(shots.size(), 0);
    all.Clear();
    clash.Clear();
    clashes = 0;
    for (const Shot* u : shots) clashes += u->m_bClash ? 1 : 0;
    indexed = useIndex && shots.size() >= kIndexFrom;
    if (!indexed) return;
    for (size_t n = 0; n < shots.size(); ++n) {
      const Shot& u = *shots[n];
      all.Add(u.m_dX, u.m_dY, u.m_dRight, u.m_dBottom, static_cast<uint32_t>(n));
      if (u.m_bClash) clash.Add(u.m_dX, u.m_dY, u.m_dRight, u.m_dBottom, static_cast<uint32_t>(n));
    }
    all.Sort();
    clash.Sort();
  }
  // The shots that can clash with s, in list order: every overlapping one when s has the flag, else
  // the overlapping flagged ones.
  void Candidates(const Shot& s, std::vector<uint32_t>& out) const {
    if (!indexed) {
      out.resize(shots.size());
      for (size_t n = 0; n < shots.size(); ++n) out[n] = static_cast<uint32_t>(n);
      return;
    }
    (s.m_bClash ? all : clash).Query(s.m_dX, s.m_dY, s.m_dRight, s.m_dBottom, out);
  }
};

BodyIndex s_bodies[kFactions];
ShotIndex s_shots[kFactions];
std::vector<uint32_t> s_found;

// Which body lists each shot of an attack list can reach at all: one search over every indexed
// body's hurt rectangle (tagged with its faction) instead of one a list. The hero's lists and the
// lists too short for an index are always reachable.
RectIndex s_allHurt;
uint32_t s_alwaysReached = 0;
std::vector<Shot*> s_attackers;
std::vector<uint8_t> s_reaches;

void IndexAllHurt() {
  s_allHurt.Clear();
  s_alwaysReached = 0;
  for (uint32_t j = 0; j < kFactions; ++j) {
    const BodyIndex& l = s_bodies[j];
    if (!l.indexed || !l.heroes.empty()) s_alwaysReached |= 1u << j;
    if (!l.indexed) continue;
    for (size_t n = 0; n < l.bodies.size(); ++n) {
      const Actor& a = *l.bodies[n];
      if (a.m_nKind != 1) s_allHurt.Add(a.m_rcHurt[0], a.m_rcHurt[1], a.m_rcHurt[2], a.m_rcHurt[3], j);
    }
  }
  s_allHurt.Sort();
}

void FindReaches(const AttackList& shots) {
  s_attackers.assign(shots.begin(), shots.end());
  s_reaches.resize(s_attackers.size());
  for (size_t n = 0; n < s_attackers.size(); ++n) {
    const Shot& s = *s_attackers[n];
    uint32_t mask = s_alwaysReached;
    s_allHurt.Visit(s.m_dX, s.m_dY, s.m_dRight, s.m_dBottom, [&mask](uint32_t j) { mask |= 1u << j; });
    s_reaches[n] = static_cast<uint8_t>(mask);
  }
}

}  // namespace

int GameScene::CheckFactionHits() {
  if (m_FactionBodies.size() != kFactions || m_FactionShots.size() != kFactions) return 0;
  int message = 0;
  const bool useIndex = !m_bPlainLoops;
  for (int j = 0; j < kFactions; ++j) s_bodies[j].Build(m_FactionBodies[j], useIndex);
  if (useIndex) IndexAllHurt();

  // Shots against the bodies of the other factions.
  for (int i = 0; i < kFactions; ++i) {
    AttackList& shots = m_FactionShots[i];
    if (shots.empty()) continue;
    if (useIndex) FindReaches(shots);
    for (int j = 0; j < kFactions; ++j) {
      if (j == i || m_FactionBodies[j].empty()) continue;
      const BodyIndex& bodies = s_bodies[j];
      size_t at = 0;  // the shot's place among the attackers (the list only loses shots meanwhile)
      for (auto it = shots.begin(); it != shots.end();) {
        Shot& s = **it;
        ++it;  // the shot may be taken out below
        if (!s.m_bActive) continue;
        if (useIndex) {
          while (s_attackers[at] != &s) ++at;
          if (!(s_reaches[at] & (1u << j))) continue;  // no body of list j anywhere near it
        }
        bool spent = false;
        bodies.Candidates(bodies.hurt, s.m_dX, s.m_dY, s.m_dRight, s.m_dBottom, s_found);
        // A spent bullet still meets the rest of this list in this sub-step; it leaves after it.
        for (uint32_t n : s_found) {
          Actor& b = *bodies.bodies[n];
          if (!b.m_bActive || b.m_bDead) continue;
          const bool invulnerable = IsInvulnerableBlock(b);
          if (invulnerable && s.m_bPierceBlocks) continue;
          if (!s.OverlapsRect(b.m_rcHurt[0], b.m_rcHurt[1], b.m_rcHurt[2], b.m_rcHurt[3]) || HasHit(s, b.m_nId)) continue;
          if (b.ChangeHP(-static_cast<int>(s.m_Act.byDamage))) {
            if (b.m_nKind == 2) DSPlay(&g_SoundGroups[SOUND_DEATH], 0);
            const int r = KillBody(b);
            if (EndsCheck(r, message)) return r;
          } else if (!invulnerable && (s.m_Act.byDamage != 0 || s.m_Act.cImpact != 0)) {
            DSPlay(&g_SoundGroups[SOUND_DAMAGE], 0);
          }
          if (!invulnerable) b.KnockbackFromShot(s);
          if (!s.m_bBullet) {
            s.m_pHitList.Add(b.m_nId);  // a sword hurts each body once a swing
          } else if (s.m_Act.cCharaPierce) {
            s.m_pHitList.Add(b.m_nId);
            if (IsSolidChara(b) && !s.m_bPierceBlocks) spent = true;
          } else {
            spent = true;
          }
          if (s.m_Act.cItem != 0) {
            Item onHit;
            onHit.Setup(0, CellAt(g_Palette, s.m_Act.cItem).item, 0);
            const int r = ApplyItem(&onHit);
            if (EndsCheck(r, message)) return r;
          }
        }
        if (spent) RemoveShot(s);
      }
    }
  }

  // Bodies against the bodies of the later factions. A t that dies here still meets the remaining a's.
  for (int g = 0; g < kFactions; ++g) {
    if (m_FactionBodies[g].empty()) continue;
    for (int h = g + 1; h < kFactions; ++h) {
      if (m_FactionBodies[h].empty()) continue;
      const BodyIndex& others = s_bodies[h];
      for (Actor* tp : s_bodies[g].bodies) {
        Actor& t = *tp;
        if (!t.m_bActive || IsSolidChara(t) || t.m_bDead) continue;
        // The hero can be moved by an item while it is t: then every a is tested where it is then.
        if (t.m_nKind == 1 && others.indexed) {
          s_found.resize(others.bodies.size());
          for (size_t n = 0; n < s_found.size(); ++n) s_found[n] = static_cast<uint32_t>(n);
        } else {
          others.Candidates(others.body, t.m_rcBody[0], t.m_rcBody[1], t.m_rcBody[2], t.m_rcBody[3], s_found);
        }
        for (uint32_t n : s_found) {
          Actor& a = *others.bodies[n];
          if (!a.m_bActive || IsSolidChara(a) || a.m_bDead) continue;
          if (!RectsOverlap(t.m_rcBody, a.m_rcBody) || HasContact(t, a.m_nId)) continue;
          const int tDied = t.ChangeHP(-static_cast<int>(a.m_Chara.byDamage));
          const int aDied = a.ChangeHP(-static_cast<int>(t.m_Chara.byDamage));
          t.KnockbackFromBody(a);
          a.KnockbackFromBody(t);
          if (t.m_Chara.byDamage != 0 || a.m_Chara.byDamage != 0 || t.m_Chara.cImpact != 0 || a.m_Chara.cImpact != 0)
            DSPlay(&g_SoundGroups[SOUND_DAMAGE], 0);
          if (tDied) {
            const int r = KillBody(t);
            if (EndsCheck(r, message)) return r;
          } else {
            t.m_pContacts.Add({a.m_nId, g_StageHeader.nSubSteps30});
          }
          if (aDied) {
            const int r = KillBody(a);
            if (EndsCheck(r, message)) return r;
          } else {
            a.m_pContacts.Add({t.m_nId, g_StageHeader.nSubSteps30});
          }
        }
      }
    }
  }

  // Shots against the shots of the later factions: only a shot with the clash flag is destroyed.
  size_t clashes = 0;
  for (int k = 0; k < kFactions; ++k) {
    s_shots[k].Build(m_FactionShots[k], useIndex && k > 0);
    clashes += s_shots[k].clashes;
  }
  // Without a clash flag anywhere no pair does anything.
  for (int j = 0; j < kFactions && clashes != 0; ++j) {
    if (m_FactionShots[j].empty()) continue;
    for (int k = j + 1; k < kFactions; ++k) {
      ShotIndex& others = s_shots[k];
      if (m_FactionShots[k].empty()) continue;
      for (auto sit = m_FactionShots[j].begin(); sit != m_FactionShots[j].end();) {
        Shot& s = **sit;
        ++sit;
        bool flagged = false;
        if (!s.m_bClash && others.clashes == 0) continue;  // no pair with list k can clash
        others.Candidates(s, s_found);
        for (uint32_t n : s_found) {
          if (others.removed[n]) continue;
          Shot& u = *others.shots[n];
          if (!(s.m_bClash || u.m_bClash) || !s.Overlaps(u)) continue;
          if (s.m_bClash) flagged = true;
          if (u.m_bClash) {
            others.removed[n] = 1;
            RemoveShot(u);
          }
        }
        if (flagged) RemoveShot(s);
      }
    }
  }
  return message;
}
