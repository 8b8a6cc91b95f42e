// Solid charas (solid byte 1) as moving blocks: standing and riding on them, head bumps, side pushes
// and crushing between two of them. Every test walks the chara list in list order.
#include <algorithm>

#include "game/game_scene.h"
#include "game/objects/character.h"
#include "game/objects/player.h"
#include "stage/stage_model.h"

namespace {

struct Widths {
  double x, y;
};

// Overlap widths of a rectangle against a chara's box: from the chara's left (top) edge when it lies
// inside the rectangle's span, else from the rectangle's left (top) edge.
Widths OverlapWidths(double x, double y, double right, double bottom, const GameObject& c) {
  Widths w;
  w.x = x < c.m_dX && c.m_dX <= right ? right - c.m_dX + 1 : c.m_dRight - x + 1;
  w.y = y < c.m_dY && c.m_dY <= bottom ? bottom - c.m_dY + 1 : c.m_dBottom - y + 1;
  return w;
}

bool OverlapsBox(const GameObject& o, const double r[4]) { return o.OverlapsRect(r[0], r[1], r[2], r[3]); }

// A push-out limit with the chara that gave it.
struct Limit {
  bool set = false;
  double value = 0;
  double v = 0;  // the chara's velocity on the axis of the limit
  int32_t id = 0;
};

// Larger (or smaller) values replace; ties keep the first chara.
void Raise(Limit& l, double value, const Character& c, double v) {
  if (l.set && !(value > l.value)) return;
  l = {true, value, v, c.m_nId};
}
void Lower(Limit& l, double value, const Character& c, double v) {
  if (l.set && !(value < l.value)) return;
  l = {true, value, v, c.m_nId};
}

// A copy of the actor moved whole to a new top, its bottom edge and cells following, for the block
// and chara tests (only the top replaced, the block test would read the present cells and let an
// actor be carried up into a ceiling).
GameObject MovedTo(const Actor& a, double top) {
  GameObject probe;
  probe.CopyRoot(a);
  probe.m_dY = top;
  probe.m_dBottom = top + a.m_nHitH - 1;
  probe.UpdateCellsY();
  return probe;
}

inline void BackOutOfWalls(Actor& a) {
  if (a.m_bTouchL || a.m_bTouchR || a.m_bTouchT || a.m_bTouchB) BackOutOfWallsTouched(a);
}

}  // namespace

void BackOutOfWallsTouched(Actor& a) {
  for (int i = 0; i < 15 && a.m_bTouchL && a.IsInBlock(); ++i) {
    a.m_dX -= 0.1;
    a.SettleX();
  }
  for (int i = 0; i < 15 && a.m_bTouchR && a.IsInBlock(); ++i) {
    a.m_dX += 0.1;
    a.SettleX();
  }
  for (int i = 0; i < 15 && a.m_bTouchT && a.IsInBlock(); ++i) {
    a.m_dY -= 0.1;
    a.SettleY();
  }
  for (int i = 0; i < 15 && a.m_bTouchB && a.IsInBlock(); ++i) {
    a.m_dY += 0.1;
    a.SettleY();
  }
}

bool GameScene::IsSolidFor(const GameObject& a, const Character& c) const {
  return c.m_Chara.cSolid == 1 && !c.m_bDead && IsSwitchOn(c.m_dwAppearMask) && c.m_nId != a.m_nId;
}

uint32_t g_IndexedCharasGone = 0;

void NoteIndexedCharaGone() { ++g_IndexedCharasGone; }

void GameScene::IndexSolids(bool anySolid) {
  const CharaList& list = g_CharaList;
  m_SolidIndex.Reset(g_StageHeader.nWidthPx, g_StageHeader.nHeightPx);
  // The solid charas found before stand where they were in the list as long as none of them went
  // and the list kept its places: only the places added since are looked at.
  const bool known = anySolid && m_pSolidsOf == &list && m_nSolidsEpoch == list.Epoch() &&
                     m_nSolidsStamp == g_IndexedCharasGone && m_nSolidsPlaces <= list.Places();
  if (!known) {
    m_Solids.clear();
    m_SolidIds.clear();
  }
  bool added = false;
  for (size_t p = known ? m_nSolidsPlaces : 0, n = anySolid ? list.Places() : 0; p < n; ++p) {
    Character* c = list.AtPlace(p);
    // Skipped: holes, charas that are not solid, solid ones a spawner already added.
    if (!c || c->m_Chara.cSolid != 1 || (known && c->m_SolidMark.indexed)) continue;
    m_SolidIds.push_back({c->m_nId, static_cast<uint32_t>(m_Solids.size())});
    m_Solids.push_back(c);
    c->m_SolidMark.indexed = true;
    added = true;
  }
  if (added && known) {
    // A solid chara added by a spawner may come before one found now in the list.
    auto byPlace = [](const Character* a, const Character* b) { return a->m_nListPlace < b->m_nListPlace; };
    if (!std::is_sorted(m_Solids.begin(), m_Solids.end(), byPlace)) {
      std::sort(m_Solids.begin(), m_Solids.end(), byPlace);
      m_SolidIds.clear();
      for (uint32_t k = 0; k < m_Solids.size(); ++k) m_SolidIds.push_back({m_Solids[k]->m_nId, k});
    }
  }
  for (uint32_t k = 0; k < m_Solids.size(); ++k) {
    const Character& c = *m_Solids[k];
    const double box[4] = {c.m_dX, c.m_dY, c.m_dRight, c.m_dBottom};
    m_SolidIndex.Add(box, k, 0);
  }
  // By id, ties in list order: the first solid chara of an id comes first.
  if (!std::is_sorted(m_SolidIds.begin(), m_SolidIds.end())) std::sort(m_SolidIds.begin(), m_SolidIds.end());
  m_SolidIndex.Finish();
  m_pSolidsOf = anySolid ? &list : nullptr;  // told there is none: looked at again in full
  m_nSolidsEpoch = list.Epoch();
  m_nSolidsPlaces = anySolid ? list.Places() : 0;
  m_nSolidsStamp = g_IndexedCharasGone;
  m_bSolidsIndexed = true;
  m_nIndexStamp = g_IndexedCharasGone;
}

void GameScene::DropSolidIndex() { m_bSolidsIndexed = false; }

void GameScene::IndexSpawnedSolid(const CharaList& list, Character& c) {
  if (!SolidsIndexed() || &list != &g_CharaList || c.m_Chara.cSolid != 1) return;
  c.m_SolidMark.indexed = true;
  const double box[4] = {c.m_dX, c.m_dY, c.m_dRight, c.m_dBottom};
  m_SolidIndex.AddLate(box, static_cast<uint32_t>(m_Solids.size()), 0);
  const std::pair<int32_t, uint32_t> id{c.m_nId, static_cast<uint32_t>(m_Solids.size())};
  m_Solids.push_back(&c);
  m_SolidIds.insert(std::upper_bound(m_SolidIds.begin(), m_SolidIds.end(), id), id);
}

// Every chara of the list in list order (f tests it and gives true to stop); with the index, only
// the solid charas whose boxes overlap the rectangle, which are the only ones the tests can pick.
template <class F>
void GameScene::ForSolidsNear(const CharaList& list, const double rect[4], F f) const {
  if (!SolidsIndexed() || m_bPlainLoops || &list != &g_CharaList) {
    for (const Character& c : list)
      if (f(c)) return;
    return;
  }
  std::vector<uint32_t> found;
  found.swap(m_Candidates);  // a nested search gets a list of its own
  found.clear();
  m_SolidIndex.Visit(rect, 0, 1, 1, [&found](uint32_t i) { found.push_back(i); });
  std::sort(found.begin(), found.end());
  for (uint32_t i : found)
    if (f(*m_Solids[i])) break;
  found.swap(m_Candidates);
}

int GameScene::OverlapsSolid(const GameObject& o, const CharaList& list) const {
  return OverlapsOtherSolid(o, list, o.m_nId);
}

int GameScene::OverlapsSolid(const GameObject& o) const { return OverlapsSolid(o, g_CharaList); }

int GameScene::OverlapsOtherSolid(const GameObject& o, const CharaList& list, int32_t excludedId) const {
  if (PassesThrough(o)) return 0;
  int found = 0;
  const double box[4] = {o.m_dX, o.m_dY, o.m_dRight, o.m_dBottom};
  ForSolidsNear(list, box, [&](const Character& c) {
    found = c.m_nId != excludedId && IsSolidFor(o, c) && o.Overlaps(c);
    return found != 0;
  });
  return found;
}

// The carrier of a riding link: the first solid chara with the id, only while it is solid for the
// actor (alive, switched on).
const Character* GameScene::FindCarrier(const Actor& a) const {
  const Character* c = nullptr;
  if (SolidsIndexed() && !m_bPlainLoops) {
    // The first entry of the id or above, halving without branches (the ids' order cannot be guessed).
    const int32_t id = a.m_nCarrierId;
    if (size_t n = m_SolidIds.size()) {
      const std::pair<int32_t, uint32_t>* at = m_SolidIds.data();
      for (; n > 1; n -= n / 2) at = at[n / 2].first < id ? at + n / 2 : at;
      at += at->first < id;
      if (at != m_SolidIds.data() + m_SolidIds.size() && at->first == id) c = m_Solids[at->second];
    }
  } else {
    for (const Character& o : g_CharaList) {
      if (o.m_nId == a.m_nCarrierId && o.m_Chara.cSolid == 1) {
        c = &o;
        break;
      }
    }
  }
  return c && IsSolidFor(a, *c) ? c : nullptr;
}

int GameScene::IsOnCarrier(const Actor& a) const {
  const Character* c = FindCarrier(a);
  return c && c->OverlapsRect(a.m_dX, a.m_dBottom, a.m_dRight, a.m_dBottom + 5) ? 1 : 0;
}

int GameScene::IsOnAnySolid(const Actor& a) const {
  const double strip[4] = {a.m_dX, a.m_dBottom, a.m_dRight, a.m_dBottom + 5};
  int found = 0;
  ForSolidsNear(g_CharaList, strip, [&](const Character& c) {
    found = IsSolidFor(a, c) && c.OverlapsRect(strip[0], strip[1], strip[2], strip[3]);
    return found != 0;
  });
  return found;
}

int GameScene::FollowCarrier(Actor& a) {
  if (a.m_bFlying) return 0;
  // A carrier gone (erased, dead or switched off) moves nobody.
  const Character* c = FindCarrier(a);
  if (!c) return 0;
  a.m_dVX += c->m_dX - a.m_rcCarrier[0];
  a.m_dVY = c->m_dY - a.m_rcCarrier[1];
  return 0;
}

int GameScene::CornersInSolids(const Actor& a, const double entry[4]) const {
  if (PassesThrough(a)) return 0;
  const double now[4] = {a.m_dX, a.m_dY, a.m_dRight, a.m_dBottom};
  bool covered[4] = {};
  // Every corner point lies inside the span of the two boxes.
  const double span[4] = {std::min(now[0], entry[0]), std::min(now[1], entry[1]), std::max(now[2], entry[2]),
                          std::max(now[3], entry[3])};
  ForSolidsNear(g_CharaList, span, [&](const Character& c) {
    if (!IsSolidFor(a, c)) return false;
    for (const double* box : {now, entry}) {
      const double px[4] = {box[0], box[2], box[0], box[2]};
      const double py[4] = {box[1], box[1], box[3] - 1, box[3] - 1};
      for (int k = 0; k < 4; ++k)
        if (!covered[k] && c.OverlapsRect(px[k], py[k], px[k], py[k])) covered[k] = true;
    }
    return covered[0] && covered[1] && covered[2] && covered[3];
  });
  return covered[0] && covered[1] && covered[2] && covered[3] ? 1 : 0;
}

int GameScene::CollideSolids(Actor& a) { return CollideSolids(a, g_CharaList); }

int GameScene::CollideSolids(Actor& a, CharaList& list) {
  if (PassesThrough(a)) return 0;
  bool still;
  return &list == &g_CharaList ? CollideSolidsStill(a, &still) : CollideSolidsNear(a, list);
}

int GameScene::CollideSolidsNear(Actor& a, CharaList& list) {
  // The actor's fields below lie on several cache lines: asked for at once, their misses overlap
  // instead of coming one after another between the index searches.
  __builtin_prefetch(&a.m_rcSaved[0]);
  __builtin_prefetch(&a.m_rcSaved[3]);
  __builtin_prefetch(&a.m_dKnockVY);
  __builtin_prefetch(&a.m_bRiding);
  Limit L, R, T, B;

  const double box[4] = {a.m_dX, a.m_dY, a.m_dRight, a.m_dBottom};
  if (a.m_bFlying) {
    ForSolidsNear(list, box, [&](const Character& c) {
      if (!IsSolidFor(a, c) || !a.Overlaps(c)) return false;
      const Widths w = OverlapWidths(a.m_dX, a.m_dY, a.m_dRight, a.m_dBottom, c);
      if (w.x <= w.y) {
        if (c.OverlapsRect(a.m_dX, a.m_dY + 1, a.m_dX, a.m_dBottom - 1)) {
          a.m_bTouchL = 1;
          Raise(L, c.m_dRight + 1, c, c.m_dVX);
        }
        if (c.OverlapsRect(a.m_dRight, a.m_dY + 1, a.m_dRight, a.m_dBottom - 1)) {
          a.m_bTouchR = 1;
          Lower(R, c.m_dX - a.m_nHitW, c, c.m_dVX);
        }
      } else {
        if (c.OverlapsRect(a.m_dX + 1, a.m_dY, a.m_dRight - 1, a.m_dY)) {
          a.m_bTouchT = 1;
          Raise(T, c.m_dBottom + 1, c, c.m_dVY);
        }
        if (c.OverlapsRect(a.m_dX + 1, a.m_dBottom, a.m_dRight - 1, a.m_dBottom)) {
          a.m_bTouchB = 1;
          Lower(B, c.m_dY - a.m_nHitH, c, c.m_dVY);
        }
      }
      return false;
    });
    if (a.m_byWallMode == 2) return L.set || R.set || T.set || B.set ? 2 : 0;
    // A chara moving away from an actor that does not follow it leaves the actor where it is.
    if (L.set) {
      a.m_dForceX = 0;
      if (L.v < 0 && !(a.m_dVX < 0)) {
        a.m_bTouchL = 0;
      } else {
        a.m_dX = L.value;
        a.m_bPushed = 1;
        a.SettleX();
      }
    }
    if (R.set) {
      a.m_dForceX = 0;
      if (R.v > 0 && !(a.m_dVX > 0)) {
        a.m_bTouchR = 0;
      } else {
        a.m_dX = R.value;
        a.m_bPushed = 1;
        a.SettleX();
      }
    }
    if (T.set) {
      a.m_dForceY = 0;
      if (T.v < 0 && !(a.m_dVY < 0)) {
        a.m_bTouchT = 0;
      } else {
        a.m_dY = T.value;
        a.SettleY();
      }
    }
    if (B.set) {
      a.m_dForceY = 0;
      if (B.v > 0 && !(a.m_dVY > 0)) {
        a.m_bTouchB = 0;
      } else {
        a.m_dY = B.value;
        a.SettleY();
      }
    }
    return 0;
  }

  // The walking path.
  const double E[4] = {a.m_rcSaved[0], a.m_rcSaved[1], a.m_rcSaved[2], a.m_rcSaved[3]};
  // The candidates of the corner test as well: with none (nothing then moves the actor) it is skipped.
  const double span[4] = {std::min(box[0], E[0]), std::min(box[1], E[1]), std::max(box[2], E[2]),
                          std::max(box[3], E[3])};
  bool near = false;
  bool landed = false;
  // With no solid chara in the index near the span, no test below fires (a chara of the plain walk
  // outside the span overlaps neither it nor the box): only the actor's own flags decide.
  if (!SolidsIndexed() || m_bPlainLoops || &list != &g_CharaList || m_SolidIndex.Any(span, 0, 1, 1)) {
    const double db = g_StageHeader.dSubSteps;
    const int h = a.m_nHitH, half = h / 2, third = h / 3;
    const double U[4] = {a.m_dX, a.m_dY, a.m_dRight, a.m_dY + half};
    const double Q[4] = {a.m_dX + 1, a.m_dBottom - third, a.m_dRight - 1, a.m_dBottom};
    const double P[4] = {a.m_rcSaved[0], a.m_dY, a.m_rcSaved[2], a.m_dBottom};
    auto land = [&](const Character& c) {
      if (c.m_dVY < 0) a.m_bTouchB = 1;
      const double top = c.m_dY - h;
      if (!B.set || top < B.value) {
        B = {true, top, c.m_dVY, c.m_nId};
        a.m_nCarrierId = c.m_nId;
        a.m_rcCarrier[0] = c.m_dX;
        a.m_rcCarrier[1] = c.m_dY;
        a.m_rcCarrier[2] = c.m_dRight;
        a.m_rcCarrier[3] = c.m_dBottom;
      }
    };
    auto pushFromLeft = [&](const Character& c) {
      a.m_bTouchL = 1;
      Raise(L, c.m_dRight + 1.5, c, c.m_dVX);
    };
    auto pushFromRight = [&](const Character& c) {
      a.m_bTouchR = 1;
      Lower(R, c.m_dX - a.m_nHitW - 0.5, c, c.m_dVX);
    };

    ForSolidsNear(list, span, [&](const Character& c) {
      if (!IsSolidFor(a, c)) return false;
      near = near || c.OverlapsRect(span[0], span[1], span[2], span[3]);
      if (!a.Overlaps(c)) return false;
      const double* saved = c.m_rcSaved;
      if (c.OverlapsRect(U[0], U[1], U[2], U[3])) {
        const Widths dU = OverlapWidths(U[0], U[1], U[2], U[3], c);
        const bool pAbove = RectsOverlap(P, saved);
        if (a.m_dVY > 2 / db && pAbove && a.m_rcSaved[1] < saved[1]) {
          land(c);
        } else if ((dU.x - dU.y > 0.4 / db && a.m_dBottom > c.m_dBottom) ||
                   (pAbove && a.m_rcSaved[1] > saved[1] && !OverlapsBox(c, a.m_rcSaved))) {
          // A head bump alone stops nothing: a solid chara is a platform one jumps through from below.
          if (c.m_dVY > 0) a.m_bTouchT = 1;
          if (!T.set || c.m_dBottom + 1 > T.value) T = {true, c.m_dBottom + 1, c.m_dVY, c.m_nId};
          if (a.m_bRiding && a.m_dVY < 0) a.m_bTouchB = 1;
        } else {
          const bool left = c.OverlapsRect(a.m_dX, a.m_dY, a.m_dX, a.m_dY + half);
          const bool right = c.OverlapsRect(a.m_dRight, a.m_dY, a.m_dRight, a.m_dY + half);
          if (a.m_dVX < 0) {
            if (left) pushFromLeft(c);
            else if (right) pushFromRight(c);
          } else {
            if (right) pushFromRight(c);
            else if (left) pushFromLeft(c);
          }
        }
      } else {
        const Widths dF = OverlapWidths(a.m_dX, a.m_dY, a.m_dRight, a.m_dBottom, c);
        if (dF.y > dF.x) {
          if (c.OverlapsRect(a.m_dRight, a.m_dY, a.m_dRight, a.m_dBottom)) pushFromRight(c);
          if (c.OverlapsRect(a.m_dX, a.m_dY, a.m_dX, a.m_dBottom)) pushFromLeft(c);
        } else if (c.OverlapsRect(Q[0], Q[1], Q[2], Q[3])) {
          land(c);  // stepping onto a low platform lands without the fall's conditions
        }
      }
      return false;
    });

    bool squeezed = false, followed = false;
    if (T.set && B.set) {
      // Between a chara above and one below: the actor follows the upper one, upward only into room.
      bool follow = true;
      if (T.v < 0) {
        const GameObject probe = MovedTo(a, T.value);
        follow = !probe.IsInBlock() && !OverlapsOtherSolid(probe, list, T.id);
      }
      if (follow) {
        a.m_bJumping = a.m_bJumpEnded = a.m_bJumpLock = 1;
        a.m_dVY = T.v;
        a.m_dY = T.value;
        a.m_dForceY = 0;
        a.SettleY();
        RecheckMapY(a);
        followed = true;
      }
    }
    if (!followed) {
      if (L.set && R.set && !B.set) {
        const Character* under = nullptr;
        ForSolidsNear(list, U, [&](const Character& c) {
          if (IsSolidFor(a, c) && c.OverlapsRect(U[0], U[1], U[2], U[3])) under = &c;
          return under != nullptr;
        });
        if (under) {
          a.m_dForceY = 0;
          a.m_bJumping = a.m_bJumpEnded = a.m_bJumpLock = 1;
          a.m_dVY = under->m_dVY;
          a.m_dY = under->m_dBottom + 1;
          a.SettleY();
        }
        a.m_bTouchL = a.m_bTouchR = 0;
        squeezed = true;
      } else if (B.set && !(L.set && R.set)) {
        if (B.v > 0 && MovedTo(a, B.value).IsInBlock()) {
          a.m_bRiding = 0;
        } else {
          a.m_dForceY = 0;
          a.m_bRiding = 1;
          a.m_dY = B.value;
          a.SettleY();
          a.m_dVY = 0;
          a.m_nAirTime = 0;
          a.m_bJumping = a.m_bJumpEnded = a.m_bFalling = a.m_bKnocked = 0;
          if (a.m_nKind != 1) a.m_bJumpLock = 0;
          else if (&a == &g_Player) g_Player.m_bNoJumpGround = 0;
          landed = true;
        }
      }
    }
    if (!squeezed) {
      if (L.set) {
        a.m_dForceX = 0;
        if (!(L.id == a.m_nCarrierId && a.m_bRiding)) a.m_bPushed = 1;
        a.m_dX = L.value;
        a.SettleX();
      }
      if (R.set) {
        a.m_dForceX = 0;
        if (!(R.id == a.m_nCarrierId && a.m_bRiding)) a.m_bPushed = 1;
        a.m_dX = R.value;
        a.SettleX();
      }
    }
  }

  if ((a.m_bTouchL && a.m_bTouchR) || (a.m_bTouchT && a.m_bTouchB) || (near && CornersInSolids(a, E))) return 2;

  BackOutOfWalls(a);

  if (a.m_bRiding && !landed) {
    if (a.m_dKnockVY < 0) {
      a.AfterLanding(1);
    } else if (const Character* c = FindCarrier(a);
               c && c->OverlapsRect(a.m_dX, a.m_dBottom, a.m_dRight, a.m_dBottom + 5)) {
      // Still on the carrier (what IsOnCarrier tests, the carrier found once).
      a.m_rcCarrier[0] = c->m_dX;
      a.m_rcCarrier[1] = c->m_dY;
      a.m_rcCarrier[2] = c->m_dRight;
      a.m_rcCarrier[3] = c->m_dBottom;
      a.m_nCarrierId = c->m_nId;
      a.m_nAirTime = 0;
      a.m_bKnocked = 0;
    } else if (IsOnAnySolid(a)) {
      a.AfterLanding(0);
    } else {
      a.AfterLanding(1);
    }
  }
  return 0;
}
