// Who hurts whom once a sub-step: shots against bodies, bodies against bodies, shots against shots,
// each over the eight faction lists in index order and each list front to back.
#include <algorithm>
#include <tuple>
#include <unordered_set>
#include <array>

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

// The candidates of the check's passes, from the grids of the shots and of the bodies (charas by the
// cells of their rectangles, the hero's side only ranked): (shot, chara) meetings, (chara, chara)
// pairs, and the hero's side of each list by rank. The hero's side is in no cell: items on hit and
// carried items can move or resize it during the check, so it is a candidate of every test of its
// list at its place in the list order and is tested where it is then. Charas and shots do not move
// during the check, and an inactive or dead chara stays so.
struct HitIndex {
  struct Ranked {
    uint64_t rank;
    Actor* body;
  };
  // A (chara, chara) pair of lists g < h whose body rectangles overlap, both taking part.
  struct Pair {
    uint64_t first, second;  // ranks in lists g and h
    Actor* t;
    Actor* a;
  };
  // An active shot of an attack list overlapping the hurt rectangle of a chara of a body list.
  struct Meeting {
    uint64_t rank;  // the shot's, in its list's order
    uint64_t body;  // the chara's, in its list's order
    Actor* chara;
    Shot* shot;
  };
  struct RankedShot {
    uint64_t rank;
    Shot* shot;
  };
  struct Clash {
    uint32_t j, k;
    uint64_t s, u;  // ranks in lists j and k
    Shot* first;
    Shot* second;
  };
  std::vector<Ranked> heroes[kFactions];  // the hero's side by rank
  std::vector<Meeting> meetings[kFactions * kFactions];  // by attack list * kFactions + body list
  std::vector<Pair> pairs[kFactions * kFactions];
  std::vector<Ranked> merged;
  std::vector<Ranked> nearT;  // charas of the outer list near the hero's side of the inner one
  std::vector<Ranked> nearA;  // charas of the inner list near an outer one of the hero's side
  std::vector<RankedShot> heroShots;
  std::vector<std::array<double, 8>> heroRects;  // hurt and body rectangles of every hero's side
  std::unordered_set<const Shot*> gone;  // shots the check took out
  std::vector<Clash> clashes;

  static bool TakesPart(const Actor& a) { return a.m_bActive && !a.m_bDead; }

  void Meet(const ObjectGrid::Slot& b, const ObjectGrid::Slot& m) {
    Actor& a = static_cast<Actor&>(*b.self);
    Shot& s = static_cast<Shot&>(*m.self);
    const double* r = a.m_rcHurt;
    // A meeting that can do nothing is left out: a block the shot passes, or a chara the shot already
    // hit (hit lists only grow during the check, so it would still be in the list at its turn).
    if (TakesPart(a) && s.m_bActive && s.OverlapsRect(r[0], r[1], r[2], r[3]) &&
        !(IsInvulnerableBlock(a) && s.m_bPierceBlocks) && !HasHit(s, a.m_nId))
      meetings[m.list * kFactions + b.list].push_back({m.rank, b.rank, &a, &s});
  }
  static ObjectGrid::Slot SlotOf(const CellMark& m) { return {nullptr, m.self, m.rank, m.list, 0, true, true}; }

  void Build(const ObjectGrid& bodies, const ObjectGrid& shots) {
    for (std::vector<Ranked>& h : heroes) h.clear();
    for (const CellMark* m : bodies.Heroes()) heroes[m->list].push_back({m->rank, static_cast<Actor*>(m->self)});
    for (std::vector<Ranked>& h : heroes)
      std::sort(h.begin(), h.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
    SaveHeroes();
    for (std::vector<Meeting>& m : meetings) m.clear();
    // Each (shot, chara) candidate once: both in cells in their first common cell, a wide shot
    // against the charas in cells, a wide chara against every shot.
    bodies.VisitCommon(shots, [&](const ObjectGrid::Slot& b, const ObjectGrid::Slot& m) { Meet(b, m); });
    for (const CellMark* w : shots.Wide())
      bodies.VisitCells(w->cells, w->list, [&](const CellMark& b) {
        if (!b.wide) Meet(SlotOf(b), SlotOf(*w));
      });
    for (const CellMark* b : bodies.Wide())
      shots.VisitCells(b->cells, b->list, [&](const CellMark& m) { Meet(SlotOf(*b), SlotOf(m)); });
    for (std::vector<Meeting>& m : meetings) {
      if (m.size() > 1)
        std::sort(m.begin(), m.end(), [](const Meeting& a, const Meeting& b) {
          return a.rank != b.rank ? a.rank < b.rank : a.body < b.body;
        });
    }
  }

  // The (chara, chara) pairs of the body pass, from the grid after the shot pass.
  void BuildPairs(const ObjectGrid& bodies) {
    for (std::vector<Pair>& p : pairs) p.clear();
    bodies.VisitPairs([&](const ObjectGrid::Slot& p, const ObjectGrid::Slot& q) {
      const ObjectGrid::Slot& first = p.list < q.list ? p : q;
      const ObjectGrid::Slot& second = p.list < q.list ? q : p;
      Actor& t = static_cast<Actor&>(*first.self);
      Actor& a = static_cast<Actor&>(*second.self);
      if (!TakesPart(t) || !TakesPart(a) || IsSolidChara(t) || IsSolidChara(a)) return;
      // A pair still in contact does nothing (contact lists only grow during the check).
      if (RectsOverlap(t.m_rcBody, a.m_rcBody) && !HasContact(t, a.m_nId))
        pairs[first.list * kFactions + second.list].push_back({first.rank, second.rank, &t, &a});
    });
    for (std::vector<Pair>& p : pairs) {
      if (p.size() > 1)
        std::sort(p.begin(), p.end(), [](const Pair& a, const Pair& b) {
          return a.first != b.first ? a.first < b.first : a.second < b.second;
        });
    }
  }

  void SaveHeroes() {
    heroRects.clear();
    for (const std::vector<Ranked>& list : heroes) {
      for (const Ranked& h : list) {
        const double* r = h.body->m_rcHurt;
        const double* b = h.body->m_rcBody;
        heroRects.push_back({r[0], r[1], r[2], r[3], b[0], b[1], b[2], b[3]});
      }
    }
  }

  // Whether one of the hero's side moved or changed size since SaveHeroes.
  bool HeroesMoved() const {
    size_t k = 0;
    for (const std::vector<Ranked>& list : heroes) {
      for (const Ranked& h : list) {
        const double* r = h.body->m_rcHurt;
        const double* b = h.body->m_rcBody;
        const std::array<double, 8>& was = heroRects[k++];
        if (!(r[0] == was[0] && r[1] == was[1] && r[2] == was[2] && r[3] == was[3] && b[0] == was[4] &&
              b[1] == was[5] && b[2] == was[6] && b[3] == was[7]))
          return true;
      }
    }
    return false;
  }

  // The active shots of list i after rank `after` that overlap the hurt rectangle of one of the
  // hero's side in list j as it is now (without it meeting the body does nothing), by rank.
  void FindHeroShots(const ObjectGrid& shots, uint32_t i, uint32_t j, uint64_t after, bool all) {
    heroShots.clear();
    SaveHeroes();
    for (const Ranked& h : heroes[j]) {
      const double* r = h.body->m_rcHurt;
      shots.Visit(r, kFactions, [&](const CellMark& c) {
        const Shot& s = static_cast<const Shot&>(*c.self);
        if (c.list == i && (all || c.rank > after) && s.m_bActive && s.OverlapsRect(r[0], r[1], r[2], r[3]))
          heroShots.push_back({c.rank, static_cast<Shot*>(c.self)});
      });
    }
    std::sort(heroShots.begin(), heroShots.end(), [](const RankedShot& a, const RankedShot& b) { return a.rank < b.rank; });
    heroShots.erase(std::unique(heroShots.begin(), heroShots.end(),
                                [](const RankedShot& a, const RankedShot& b) { return a.rank == b.rank; }),
                    heroShots.end());
  }

  // The charas of list `list` from rank `from` on whose body rectangles overlap that of one of the
  // hero's side of list `of` (or of the one given) as it is now, by rank.
  void FindNear(std::vector<Ranked>& out, const ObjectGrid& bodies, uint32_t list, uint32_t of, const Actor* one,
                uint64_t from) {
    out.clear();
    SaveHeroes();
    auto find = [&](const Actor& h) {
      const double* r = h.m_rcBody;
      bodies.Visit(r, kFactions, [&](const CellMark& c) {
        const Actor& a = static_cast<const Actor&>(*c.self);
        if (c.list == list && c.rank >= from && RectsOverlap(r, a.m_rcBody))
          out.push_back({c.rank, static_cast<Actor*>(c.self)});
      });
    };
    if (one) find(*one);
    else
      for (const Ranked& h : heroes[of]) find(*h.body);
    std::sort(out.begin(), out.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
    out.erase(std::unique(out.begin(), out.end(), [](const Ranked& a, const Ranked& b) { return a.rank == b.rank; }),
              out.end());
  }

  // The candidates a of list h for t of the body pass: t's pairs (a chara) or the charas near it (the
  // hero's side), merged in rank order with the hero's side of h from rank `from` on.
  void MergeCandidates(const std::vector<Pair>& p, size_t at, size_t end, const std::vector<Ranked>& close,
                       uint32_t h, uint64_t from) {
    merged.clear();
    const std::vector<Ranked>& side = heroes[h];
    size_t k = 0, n = 0;
    while (k < side.size() && side[k].rank < from) ++k;
    for (;;) {
      const uint64_t pr = at < end ? p[at].second : UINT64_MAX;
      const uint64_t cr = n < close.size() ? close[n].rank : UINT64_MAX;
      const uint64_t hr = k < side.size() ? side[k].rank : UINT64_MAX;
      if (pr == UINT64_MAX && cr == UINT64_MAX && hr == UINT64_MAX) break;
      if (pr <= cr && pr <= hr) merged.push_back({pr, p[at++].a});
      else if (cr <= hr) merged.push_back(close[n++]);
      else merged.push_back(side[k++]);
    }
  }
};

HitIndex s_index;

bool IsHero(const Actor& a) { return a.m_nKind == 1; }

// Shot s against body b of another faction; a result that ends the check (1, 2) is given back.
int ShotMeetsBody(GameScene& scene, Shot& s, Actor& b, bool& spent, int& message) {
  if (!b.m_bActive || b.m_bDead) return 0;
  const bool invulnerable = IsInvulnerableBlock(b);
  if (invulnerable && s.m_bPierceBlocks) return 0;
  if (!s.OverlapsRect(b.m_rcHurt[0], b.m_rcHurt[1], b.m_rcHurt[2], b.m_rcHurt[3]) || HasHit(s, b.m_nId)) return 0;
  if (b.ChangeHP(-static_cast<int>(s.m_Act.byDamage))) {
    if (b.m_nKind == 2) DSPlay(&g_SoundGroups[SOUND_DEATH], 0);
    const int r = scene.KillBody(b);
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
    const int r = scene.ApplyItem(&onHit);
    if (EndsCheck(r, message)) return r;
  }
  return 0;
}

// Body t against body a of a later faction (t already tested: active, not solid, alive).
int BodyMeetsBody(GameScene& scene, Actor& t, Actor& a, int& message) {
  if (!a.m_bActive || IsSolidChara(a) || a.m_bDead) return 0;
  if (!RectsOverlap(t.m_rcBody, a.m_rcBody) || HasContact(t, a.m_nId)) return 0;
  const int tDied = t.ChangeHP(-static_cast<int>(a.m_Chara.byDamage));
  const int aDied = a.ChangeHP(-static_cast<int>(t.m_Chara.byDamage));
  t.KnockbackFromBody(a);
  a.KnockbackFromBody(t);
  if (t.m_Chara.byDamage != 0 || a.m_Chara.byDamage != 0 || t.m_Chara.cImpact != 0 || a.m_Chara.cImpact != 0)
    DSPlay(&g_SoundGroups[SOUND_DAMAGE], 0);
  if (tDied) {
    const int r = scene.KillBody(t);
    if (EndsCheck(r, message)) return r;
  } else {
    t.m_pContacts.Add({a.m_nId, g_StageHeader.nSubSteps30});
  }
  if (aDied) {
    const int r = scene.KillBody(a);
    if (EndsCheck(r, message)) return r;
  } else {
    a.m_pContacts.Add({t.m_nId, g_StageHeader.nSubSteps30});
  }
  return 0;
}

// A clash between shot s of an earlier list and u of a later one: u goes at once when flagged, s
// (when flagged) after the last u of the list. Gives whether s goes.
bool Clashes(Shot& s, Shot& u, bool& uGone) {
  if (!(s.m_bClash || u.m_bClash) || !s.Overlaps(u)) return false;
  if (u.m_bClash) {
    uGone = true;
    RemoveShot(u);
  }
  return s.m_bClash;
}

// The plain walks over every pair, in the order the indexed check keeps.
int CheckFactionHitsPlain(GameScene& scene, std::vector<BodyList>& bodyLists, std::vector<AttackList>& shotLists) {
  int message = 0;
  // Shots against the bodies of the other factions. A spent bullet still meets the rest of list j in
  // this sub-step; it leaves after it.
  for (int i = 0; i < kFactions; ++i) {
    AttackList& shots = shotLists[i];
    for (int j = 0; j < kFactions; ++j) {
      if (j == i) continue;
      const std::vector<Actor*> bodies(bodyLists[j].begin(), bodyLists[j].end());
      for (auto it = shots.begin(); it != shots.end();) {
        Shot& s = **it;
        ++it;  // the shot may be taken out below
        if (!s.m_bActive) continue;
        bool spent = false;
        for (Actor* b : bodies)
          if (const int r = ShotMeetsBody(scene, s, *b, spent, message)) return r;
        if (spent) RemoveShot(s);
      }
    }
  }
  // Bodies against the bodies of the later factions. A t that dies here still meets the remaining a's.
  for (int g = 0; g < kFactions; ++g) {
    const std::vector<Actor*> ts(bodyLists[g].begin(), bodyLists[g].end());
    for (int h = g + 1; h < kFactions; ++h) {
      const std::vector<Actor*> as(bodyLists[h].begin(), bodyLists[h].end());
      for (Actor* t : ts) {
        if (!t->m_bActive || IsSolidChara(*t) || t->m_bDead) continue;
        for (Actor* a : as)
          if (const int r = BodyMeetsBody(scene, *t, *a, message)) return r;
      }
    }
  }
  // Shots against the shots of the later factions: only a shot with the clash flag is destroyed.
  for (int j = 0; j < kFactions; ++j) {
    for (int k = j + 1; k < kFactions; ++k) {
      std::vector<Shot*> us(shotLists[k].begin(), shotLists[k].end());
      std::vector<char> gone(us.size(), 0);
      for (auto sit = shotLists[j].begin(); sit != shotLists[j].end();) {
        Shot& s = **sit;
        ++sit;
        bool flagged = false;
        for (size_t n = 0; n < us.size(); ++n) {
          if (gone[n]) continue;
          bool uGone = false;
          flagged |= Clashes(s, *us[n], uGone);
          gone[n] = uGone;
        }
        if (flagged) RemoveShot(s);
      }
    }
  }
  return message;
}

}  // namespace

int GameScene::CheckFactionHits() {
  if (m_FactionBodies.size() != kFactions || m_FactionShots.size() != kFactions) return 0;
  if (m_bPlainLoops) return CheckFactionHitsPlain(*this, m_FactionBodies, m_FactionShots);
  HitIndex& x = s_index;
  m_ShotGrid.Shape(m_ScrollX.m_nWorldSize, m_ScrollY.m_nWorldSize);
  m_BodyGrid.Shape(m_ScrollX.m_nWorldSize, m_ScrollY.m_nWorldSize);
  x.Build(m_BodyGrid, m_ShotGrid);
  x.gone.clear();
  int message = 0;

  // Shots against the bodies of the other factions, in the order of the loops: list i's shots by
  // rank, each shot's bodies of list j in list order. A shot meets list j when the grids paired it
  // with a chara there or it reaches the hero's side where that is when the shot comes up.
  for (uint32_t i = 0; i < kFactions; ++i) {
    for (uint32_t j = 0; j < kFactions; ++j) {
      if (j == i || m_FactionBodies[j].empty()) continue;
      const std::vector<HitIndex::Meeting>& meets = x.meetings[i * kFactions + j];
      const std::vector<HitIndex::Ranked>& heroes = x.heroes[j];
      const bool hero = !heroes.empty();
      if (meets.empty() && !hero) continue;
      if (hero) x.FindHeroShots(m_ShotGrid, i, j, 0, true);
      size_t at = 0, h = 0;
      while (at < meets.size() || h < x.heroShots.size()) {
        const bool fromMeets = at < meets.size() && (h >= x.heroShots.size() || meets[at].rank <= x.heroShots[h].rank);
        const uint64_t rank = fromMeets ? meets[at].rank : x.heroShots[h].rank;
        Shot& s = fromMeets ? *meets[at].shot : *x.heroShots[h].shot;
        x.merged.clear();
        size_t k = 0;
        for (; at < meets.size() && meets[at].rank == rank; ++at) {
          for (; k < heroes.size() && heroes[k].rank < meets[at].body; ++k) x.merged.push_back(heroes[k]);
          x.merged.push_back({meets[at].body, meets[at].chara});
        }
        for (; k < heroes.size(); ++k) x.merged.push_back(heroes[k]);
        while (h < x.heroShots.size() && x.heroShots[h].rank <= rank) ++h;
        if (x.gone.count(&s)) continue;
        bool spent = false;
        for (const HitIndex::Ranked& m : x.merged) {
          if (const int r = ShotMeetsBody(*this, s, *m.body, spent, message)) return r;
          if (hero && x.HeroesMoved()) {
            x.FindHeroShots(m_ShotGrid, i, j, rank, false);
            h = 0;
          }
        }
        if (spent) {
          x.gone.insert(&s);
          RemoveShot(s);
        }
      }
    }
  }

  // Bodies against the bodies of the later factions. A t that dies here still meets the remaining a's.
  // The t's of list g in rank order: those paired with a chara of list h, the hero's side of g and
  // the charas near the hero's side of h (found again whenever one of the hero's side moves).
  x.BuildPairs(m_BodyGrid);
  for (uint32_t g = 0; g < kFactions; ++g) {
    if (m_FactionBodies[g].empty()) continue;
    for (uint32_t h = g + 1; h < kFactions; ++h) {
      if (m_FactionBodies[h].empty()) continue;
      const std::vector<HitIndex::Pair>& pairs = x.pairs[g * kFactions + h];
      const std::vector<HitIndex::Ranked>& sideG = x.heroes[g];
      const bool sideH = !x.heroes[h].empty();
      if (pairs.empty() && sideG.empty() && !sideH) continue;
      x.nearT.clear();
      if (sideH) x.FindNear(x.nearT, m_BodyGrid, g, h, nullptr, 0);
      size_t at = 0, kg = 0, kn = 0;
      for (;;) {
        uint64_t r = UINT64_MAX;
        Actor* t = nullptr;
        if (at < pairs.size()) {
          r = pairs[at].first;
          t = pairs[at].t;
        }
        if (kg < sideG.size() && sideG[kg].rank < r) {
          r = sideG[kg].rank;
          t = sideG[kg].body;
        }
        if (kn < x.nearT.size() && x.nearT[kn].rank < r) {
          r = x.nearT[kn].rank;
          t = x.nearT[kn].body;
        }
        if (!t) break;
        size_t end = at;
        while (end < pairs.size() && pairs[end].first == r) ++end;
        if (t->m_bActive && !IsSolidChara(*t) && !t->m_bDead) {
          const bool heroT = IsHero(*t);
          x.nearA.clear();
          if (heroT) x.FindNear(x.nearA, m_BodyGrid, h, h, t, 0);
          x.MergeCandidates(pairs, at, heroT ? at : end, x.nearA, h, 0);
          for (size_t m = 0; m < x.merged.size(); ++m) {
            const uint64_t done = x.merged[m].rank;
            if (const int res = BodyMeetsBody(*this, *t, *x.merged[m].body, message)) return res;
            if (x.HeroesMoved()) {
              // What is near the hero's side changed: the later t's and (for one of the hero's side)
              // this t's later a's are found again where they are now.
              if (sideH) x.FindNear(x.nearT, m_BodyGrid, g, h, nullptr, r + 1);
              kn = 0;
              if (heroT) {
                x.FindNear(x.nearA, m_BodyGrid, h, h, t, done + 1);
                x.MergeCandidates(pairs, at, at, x.nearA, h, done + 1);
                m = static_cast<size_t>(-1);
              }
            }
          }
        }
        at = end;
        while (kg < sideG.size() && sideG[kg].rank <= r) ++kg;
        while (kn < x.nearT.size() && x.nearT[kn].rank <= r) ++kn;
      }
    }
  }

  // Shots against the shots of the later factions: only a shot with the clash flag is destroyed, so
  // every pair that does anything holds a clash shot, and the clash shots find their pairs in the
  // grid (two clash shots are paired from the earlier list's side).
  const std::vector<CellMark*>& clashing = m_ShotGrid.Clashing();
  if (clashing.empty()) return message;
  x.clashes.clear();
  for (const CellMark* c : clashing) {
    Shot& s = static_cast<Shot&>(*c->self);
    const uint32_t k = c->list;
    const double box[4] = {s.m_dX, s.m_dY, s.m_dRight, s.m_dBottom};
    m_ShotGrid.Visit(box, k, [&](const CellMark& m) {
      Shot& u = static_cast<Shot&>(*m.self);
      if ((m.clash && m.list < k) || !s.Overlaps(u)) return;
      if (k < m.list) x.clashes.push_back({k, m.list, c->rank, m.rank, &s, &u});
      else x.clashes.push_back({m.list, k, m.rank, c->rank, &u, &s});
    });
  }
  std::sort(x.clashes.begin(), x.clashes.end(), [](const HitIndex::Clash& a, const HitIndex::Clash& b) {
    return std::tie(a.j, a.k, a.s, a.u) < std::tie(b.j, b.k, b.s, b.u);
  });
  for (size_t p = 0; p < x.clashes.size();) {
    const HitIndex::Clash first = x.clashes[p];
    bool flagged = false;
    for (; p < x.clashes.size() && x.clashes[p].j == first.j && x.clashes[p].k == first.k &&
           x.clashes[p].s == first.s;
         ++p) {
      const HitIndex::Clash& c = x.clashes[p];
      if (x.gone.count(c.first) || x.gone.count(c.second)) continue;
      bool uGone = false;
      flagged |= Clashes(*c.first, *c.second, uGone);
      if (uGone) x.gone.insert(c.second);
    }
    if (flagged && !x.gone.count(first.first)) {
      x.gone.insert(first.first);
      RemoveShot(*first.first);
    }
  }
  return message;
}
