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

// How far ahead of its use an object is fetched while the lists are read.
constexpr size_t kAhead = 8;

void Prefetch(const Actor& a) {
  __builtin_prefetch(&a.m_dX);
  __builtin_prefetch(&a.m_nKind);
  __builtin_prefetch(&a.m_bDead);
  __builtin_prefetch(&a.m_Chara.cSolid);
  __builtin_prefetch(&a.m_rcBody[0]);
  __builtin_prefetch(&a.m_rcHurt[3]);
}

// The bodies of the check's lists by place, the grid of the charas' body rectangles (tagged by place
// in list order over the lists in index order), and the (shot, chara) pairs the shot grid gives. The
// hero's side is in neither: items on hit and carried items can move or resize it during the check,
// so it is a candidate of every test of its list at its place in the list order and is tested where
// it is then. Charas and shots do not move during the check, and an inactive or dead chara stays so.
struct HitIndex {
  struct Tag {
    uint32_t list, place;
  };
  struct Pair {
    uint32_t first, second;  // places in the two lists, ascending by first then second
  };
  // An active shot of an attack list overlapping the hurt rectangle of a chara of a body list.
  struct Meeting {
    uint64_t rank;  // the shot's, in its list's order
    uint32_t place;  // the chara's in its list
    Shot* shot;
  };
  struct Ranked {
    uint64_t rank;
    Shot* shot;
  };
  struct Clash {
    uint32_t j, k;
    uint64_t s, u;  // ranks in lists j and k
    Shot* first;
    Shot* second;
  };
  std::vector<Actor*> bodies[kFactions];
  std::vector<uint32_t> heroes[kFactions];  // places of the hero's side
  std::vector<Tag> tags;
  BoxGrid body;
  std::vector<Meeting> meetings[kFactions * kFactions];  // by attack list * kFactions + body list
  std::vector<Pair> pairs[kFactions * kFactions];
  std::vector<uint32_t> merged;
  std::vector<Ranked> heroShots;
  std::vector<std::array<double, 4>> heroRects;
  std::unordered_set<const Shot*> gone;  // shots the check took out
  std::vector<Clash> clashes;

  void Build(std::vector<BodyList>& lists, const ShotGrid& shots) {
    body.Reset(g_StageHeader.nWidthPx, g_StageHeader.nHeightPx);
    tags.clear();
    for (std::vector<Meeting>& m : meetings) m.clear();
    for (uint32_t j = 0; j < kFactions; ++j) {
      bodies[j].assign(lists[j].begin(), lists[j].end());
      heroes[j].clear();
      const std::vector<Actor*>& list = bodies[j];
      for (uint32_t n = 0; n < list.size(); ++n) {
        if (n + kAhead < list.size()) Prefetch(*list[n + kAhead]);
        const Actor& a = *list[n];
        if (a.m_nKind == 1) {
          heroes[j].push_back(n);
          continue;
        }
        if (!a.m_bActive || a.m_bDead) continue;
        const double* r = a.m_rcHurt;
        shots.Visit(r, j, [&](const CellMark& m) {
          const Shot& s = *m.self;
          if (s.m_bActive && s.OverlapsRect(r[0], r[1], r[2], r[3]))
            meetings[m.list * kFactions + j].push_back({m.rank, n, m.self});
        });
        if (IsSolidChara(a)) continue;
        const uint32_t tag = static_cast<uint32_t>(tags.size());
        tags.push_back({j, n});
        body.Add(a.m_rcBody, tag, j);
      }
    }
    body.Finish(4);  // rebuilt every sub-step and met by one query a chara
    for (std::vector<Meeting>& m : meetings) {
      if (m.size() > 1)
        std::sort(m.begin(), m.end(), [](const Meeting& a, const Meeting& b) {
          return a.rank != b.rank ? a.rank < b.rank : a.place < b.place;
        });
    }
  }

  // The active shots of list i after rank `after` that overlap the hurt rectangle of one of the
  // hero's side in list j as it is now (without it meeting the body does nothing), by rank; the
  // rectangles are kept to see whether they change.
  void FindHeroShots(const ShotGrid& shots, uint32_t i, uint32_t j, uint64_t after, bool all) {
    heroShots.clear();
    heroRects.clear();
    for (uint32_t m : heroes[j]) {
      const double* r = bodies[j][m]->m_rcHurt;
      heroRects.push_back({r[0], r[1], r[2], r[3]});
      shots.Visit(r, kFactions, [&](const CellMark& c) {
        const Shot& s = *c.self;
        if (c.list == i && (all || c.rank > after) && s.m_bActive && s.OverlapsRect(r[0], r[1], r[2], r[3]))
          heroShots.push_back({c.rank, c.self});
      });
    }
    std::sort(heroShots.begin(), heroShots.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
    heroShots.erase(std::unique(heroShots.begin(), heroShots.end(),
                                [](const Ranked& a, const Ranked& b) { return a.rank == b.rank; }),
                    heroShots.end());
  }

  bool HeroMoved(uint32_t j) const {
    for (size_t k = 0; k < heroes[j].size(); ++k) {
      const double* r = bodies[j][heroes[j][k]]->m_rcHurt;
      const std::array<double, 4>& was = heroRects[k];
      if (!(r[0] == was[0] && r[1] == was[1] && r[2] == was[2] && r[3] == was[3])) return true;
    }
    return false;
  }

  // The candidates of place n of the outer list in list `to`: the grid's pairs from `at` on, merged
  // in list order with the hero's places (every place of `to` for the hero itself when `all`).
  const std::vector<uint32_t>& Merge(const std::vector<Pair>& p, size_t& at, uint32_t n, uint32_t to, bool all) {
    merged.clear();
    if (all) {
      while (at < p.size() && p[at].first == n) ++at;
      for (uint32_t m = 0; m < bodies[to].size(); ++m) merged.push_back(m);
      return merged;
    }
    const std::vector<uint32_t>& h = heroes[to];
    size_t k = 0;
    for (; at < p.size() && p[at].first == n; ++at) {
      for (; k < h.size() && h[k] < p[at].second; ++k) merged.push_back(h[k]);
      merged.push_back(p[at].second);
    }
    for (; k < h.size(); ++k) merged.push_back(h[k]);
    return merged;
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
  x.Build(m_FactionBodies, m_ShotGrid);
  x.gone.clear();
  int message = 0;

  // Shots against the bodies of the other factions, in the order of the loops: list i's shots by
  // rank, each shot's bodies of list j in list order. A shot meets list j when the grid paired it
  // with a chara there or it reaches the hero's side where that is when the shot comes up.
  for (uint32_t i = 0; i < kFactions; ++i) {
    for (uint32_t j = 0; j < kFactions; ++j) {
      if (j == i || x.bodies[j].empty()) continue;
      const std::vector<HitIndex::Meeting>& meets = x.meetings[i * kFactions + j];
      const bool hero = !x.heroes[j].empty();
      if (meets.empty() && !hero) continue;
      if (hero) x.FindHeroShots(m_ShotGrid, i, j, 0, true);
      size_t at = 0, h = 0;
      while (at < meets.size() || h < x.heroShots.size()) {
        const bool fromMeets = at < meets.size() && (h >= x.heroShots.size() || meets[at].rank <= x.heroShots[h].rank);
        const uint64_t rank = fromMeets ? meets[at].rank : x.heroShots[h].rank;
        Shot& s = fromMeets ? *meets[at].shot : *x.heroShots[h].shot;
        x.merged.clear();
        size_t k = 0;
        const std::vector<uint32_t>& heroes = x.heroes[j];
        for (; at < meets.size() && meets[at].rank == rank; ++at) {
          for (; k < heroes.size() && heroes[k] < meets[at].place; ++k) x.merged.push_back(heroes[k]);
          x.merged.push_back(meets[at].place);
        }
        for (; k < heroes.size(); ++k) x.merged.push_back(heroes[k]);
        while (h < x.heroShots.size() && x.heroShots[h].rank <= rank) ++h;
        if (x.gone.count(&s)) continue;
        bool spent = false;
        for (uint32_t m : x.merged) {
          if (const int r = ShotMeetsBody(*this, s, *x.bodies[j][m], spent, message)) return r;
          if (hero && x.HeroMoved(j)) {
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
  for (uint32_t g = 0; g < kFactions; ++g)
    for (uint32_t h = g + 1; h < kFactions; ++h) x.pairs[g * kFactions + h].clear();
  // Tags follow the list order over the lists in index order: the first of a pair is in the earlier list.
  x.body.VisitPairs([&](uint32_t first, uint32_t second) {
    const HitIndex::Tag t = x.tags[first], a = x.tags[second];
    x.pairs[t.list * kFactions + a.list].push_back({t.place, a.place});
  });
  for (uint32_t g = 0; g < kFactions; ++g) {
    for (uint32_t h = g + 1; h < kFactions; ++h) {
      std::vector<HitIndex::Pair>& p = x.pairs[g * kFactions + h];
      std::sort(p.begin(), p.end(), [](const HitIndex::Pair& a, const HitIndex::Pair& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
      });
    }
  }
  for (uint32_t g = 0; g < kFactions; ++g) {
    if (x.bodies[g].empty()) continue;
    for (uint32_t h = g + 1; h < kFactions; ++h) {
      if (x.bodies[h].empty()) continue;
      const std::vector<HitIndex::Pair>& pairs = x.pairs[g * kFactions + h];
      // With a hero on either side every t is walked: the hero meets every a, and every t the hero.
      const bool dense = !x.heroes[g].empty() || !x.heroes[h].empty();
      size_t at = 0;
      for (uint32_t n = dense ? 0 : (pairs.empty() ? 0 : pairs[0].first); n < x.bodies[g].size();) {
        Actor& t = *x.bodies[g][n];
        if (t.m_bActive && !IsSolidChara(t) && !t.m_bDead) {
          for (uint32_t m : x.Merge(pairs, at, n, h, IsHero(t)))
            if (const int r = BodyMeetsBody(*this, t, *x.bodies[h][m], message)) return r;
        }
        while (at < pairs.size() && pairs[at].first == n) ++at;
        if (dense) ++n;
        else if (at < pairs.size()) n = pairs[at].first;
        else break;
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
    Shot& s = *c->self;
    const uint32_t k = c->list;
    const double box[4] = {s.m_dX, s.m_dY, s.m_dRight, s.m_dBottom};
    m_ShotGrid.Visit(box, k, [&](const CellMark& m) {
      if ((m.clash && m.list < k) || !s.Overlaps(*m.self)) return;
      if (k < m.list) x.clashes.push_back({k, m.list, c->rank, m.rank, &s, m.self});
      else x.clashes.push_back({m.list, k, m.rank, c->rank, m.self, &s});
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
