// Candidates for rectangle tests: the entries whose rectangles overlap a query rectangle, found
// through a grid of cells instead of a walk over every entry; the same set the plain overlap test picks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/trunc_to_int.h"

// Candidates for rectangle tests on a map, in groups (the factions): the entries sit in the cells of a
// coarse grid their rectangles cover (a box outside the grid in its border cells), so a query looks only
// at the cells its own rectangle covers and only at the groups it asks for. Rebuilt in one pass without
// sorting: a cell holds its entries in the order they were added, which is by group when the groups
// are added in ascending order.
class BoxGrid {
 public:
  // The map, [0, width) x [0, height) in pixels; drops every entry. The cells divide the area the
  // entries take (objects can leave the map), kept within one map size around it.
  void Reset(double width, double height);
  // Staged until Finish; a rectangle with a NaN edge overlaps nothing and is left out.
  void Add(const double rect[4], uint32_t tag, uint32_t group);
  // The cells: no more than about cellsPerEntry for each entry (fewer cells make a cheaper rebuild,
  // more make cheaper queries).
  void Finish(int cellsPerEntry = 16);
  // After Finish: an entry every later query tests (until the next Reset).
  void AddLate(const double rect[4], uint32_t tag, uint32_t group);
  // f(tag) once for each entry of a group in [lo, hi) other than `skip` whose rectangle overlaps the
  // query (edges inclusive), cell by cell.
  template <class F>
  void Visit(const double q[4], uint32_t lo, uint32_t hi, uint32_t skip, F f) const {
    Search(q, lo, hi, skip, [&f](uint32_t tag) {
      f(tag);
      return false;
    });
  }
  // Whether Visit would give any entry (the search stops at the first).
  bool Any(const double q[4], uint32_t lo, uint32_t hi, uint32_t skip) const {
    return Search(q, lo, hi, skip, [](uint32_t) { return true; });
  }
  // After Finish: f(tagA, tagB) once for each two entries of different groups whose rectangles
  // overlap (edges inclusive), the one added first as A.
  template <class F>
  void VisitPairs(F f) const;
  size_t size() const { return staged_.size() + wide_.size(); }

 private:
  struct Entry {
    double l, t, r, b;
    uint32_t tag, group;
    int32_t x0, y0, x1, y1;  // the cells it covers
  };
  static bool Overlaps(const Entry& e, const double q[4]) {
    return e.l <= q[2] && q[0] <= e.r && e.t <= q[3] && q[1] <= e.b;
  }
  // The cells [x0, x1] x [y0, y1] a rectangle covers, edges in either order (a NaN edge gives some
  // cell: nothing overlaps such a rectangle anyway).
  void CellsOf(const double r[4], int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
    x0 = Index(std::min(r[0], r[2]) - ox_, cols_);
    x1 = Index(std::max(r[0], r[2]) - ox_, cols_);
    y0 = Index(std::min(r[1], r[3]) - oy_, rows_);
    y1 = Index(std::max(r[1], r[3]) - oy_, rows_);
  }
  // Visit's walk; f gives true to stop it, and then it returns true.
  template <class F>
  bool Search(const double q[4], uint32_t lo, uint32_t hi, uint32_t skip, F f) const;
  int32_t Index(double v, int32_t n) const {
    const double c = v * inv_;
    if (!(c >= 1)) return 0;
    return c >= n ? n - 1 : static_cast<int32_t>(c);
  }

  double width_ = 0, height_ = 0;  // the map
  double ox_ = 0, oy_ = 0;          // where the cells start: the entries' extent, within reach of the map
  double inv_ = 1.0 / 64;
  int32_t cols_ = 1, rows_ = 1;
  bool byGroup_ = true;        // every cell's entries in ascending group order
  uint32_t lastGroup_ = 0;     // the largest group added
  std::vector<Entry> staged_;  // in the order added
  std::vector<Entry> wide_;    // too many cells to list in each: always tested
  std::vector<uint32_t> start_;  // per cell, where its entries begin in cells_
  std::vector<Entry> cells_;
};

template <class F>
void BoxGrid::VisitPairs(F f) const {
  auto overlap = [](const Entry& a, const Entry& b) {
    const double q[4] = {b.l, b.t, b.r, b.b};
    return Overlaps(a, q);
  };
  // The wide entries against every other: staged_ keeps the ones in cells in the order added.
  for (size_t k = 0; k < wide_.size(); ++k) {
    const Entry& w = wide_[k];
    for (size_t n = k + 1; n < wide_.size(); ++n)
      if (w.group != wide_[n].group && overlap(w, wide_[n])) f(w.tag, wide_[n].tag);
    for (const Entry& e : staged_) {
      if (w.group == e.group || !overlap(w, e)) continue;
      if (w.tag < e.tag) f(w.tag, e.tag);
      else f(e.tag, w.tag);
    }
  }
  if (cells_.empty()) return;
  const size_t cells = static_cast<size_t>(cols_) * rows_;
  for (size_t c = 0; c < cells; ++c) {
    const Entry* begin = cells_.data() + start_[c];
    const Entry* end = cells_.data() + start_[c + 1];
    if (end - begin < 2) continue;
    const int32_t x = static_cast<int32_t>(c % cols_), y = static_cast<int32_t>(c / cols_);
    // Each cell holds its entries in the order added; two entries sharing several cells are paired
    // in the first of them only.
    for (const Entry* a = begin; a != end; ++a) {
      for (const Entry* b = a + 1; b != end; ++b) {
        if (a->group == b->group || std::max(a->x0, b->x0) != x || std::max(a->y0, b->y0) != y) continue;
        if (overlap(*a, *b)) f(a->tag, b->tag);
      }
    }
  }
}

template <class F>
bool BoxGrid::Search(const double q[4], uint32_t lo, uint32_t hi, uint32_t skip, F f) const {
  auto wanted = [&](uint32_t g) { return g >= lo && g < hi && g != skip; };
  for (const Entry& e : wide_)
    if (wanted(e.group) && Overlaps(e, q) && f(e.tag)) return true;
  if (cells_.empty()) return false;
  int32_t x0, y0, x1, y1;
  CellsOf(q, x0, y0, x1, y1);
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      const size_t cell = static_cast<size_t>(y) * cols_ + x;
      const Entry* e = cells_.data() + start_[cell];
      const Entry* end = cells_.data() + start_[cell + 1];
      if (e == end) continue;
      if (byGroup_) {
        // The cell's entries run by group: the unwanted runs are stepped over whole.
        auto byGroup = [](const Entry& a, uint32_t g) { return a.group < g; };
        if (e->group < lo) e = std::lower_bound(e, end, lo, byGroup);
        if (hi <= lastGroup_) end = std::lower_bound(e, end, hi, byGroup);
      }
      for (; e != end; ++e) {
        if (!wanted(e->group)) {
          if (byGroup_) e = std::lower_bound(e, end, e->group + 1, [](const Entry& a, uint32_t g) { return a.group < g; }) - 1;
          continue;
        }
        // An entry covering several of the query's cells is met in the first of them only.
        if ((e->x0 == x || x == x0) && (e->y0 == y || y == y0) && Overlaps(*e, q) && f(e->tag)) return true;
      }
    }
  }
  return false;
}

class Actor;
class GameObject;
class Shot;
class ObjectGrid;

// Where an object is filed in an ObjectGrid: a shot under its map cells, a body under the cells of
// its body and hurt rectangles. A copy of the object is filed nowhere; an object assigned to stays
// filed, under its new cells; an object that goes leaves its grid.
struct CellMark {
  CellMark() = default;
  CellMark(const CellMark&) {}
  CellMark& operator=(const CellMark&);
  ~CellMark();
  // What a move that may change the cells reads first: the cells, then the grid cells.
  ObjectGrid* grid = nullptr;
  int32_t cells[4] = {};  // the map cells (left, top, right, bottom) it is filed under
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the grid cells it is filed in
  GameObject* self = nullptr;
  uint64_t rank = 0;  // ascending in the order of the object's list
  uint32_t list = 0;  // the attack or body list
  bool clash = false;
  bool body = false;      // a body: filed under its rectangles' cells
  bool hero = false;      // the hero's side: in no cell (it moves during the check), only ranked
  bool wide = false;      // covers too many cells: met by every query
  uint32_t at = 0;        // its place in the wide (or heroes') list
  uint32_t clashAt = 0;   // its place in the clash list
  // Its place in each of them: by the cell's row and column mod 4 while it covers at most 4 x 4
  // cells (so a cell it stays in keeps its entry as it moves), else row by row.
  uint32_t pos[16] = {};
};

// The map cells a body's rectangles cover (the span of both, edges in either order).
void BodyCellsOf(const Actor& a, int32_t cells[4]);
// Called when a filed body's rectangles may have left the cells it is filed under.
void BodyCellsChanged(Actor& a);

// Objects of the faction lists (the attack lists' shots, the body lists' charas), kept across
// sub-steps in a grid of cells of the play map: an object is filed when it joins its list, moved when
// its cells change and dropped when it goes, so a query costs the cells it covers and nothing is
// rebuilt. A query meets the objects whose cells share a cell with its rectangle's (a superset of
// those overlapping it), in no particular order: the rank gives the list order.
class ObjectGrid {
 public:
  // A cell's objects with what a query tests, and what the pair walks hand on, before anything looks
  // at the object itself.
  struct Slot {
    CellMark* mark;
    GameObject* self;
    uint64_t rank;
    uint32_t list;
    uint8_t k;       // which of its object's places (pos) is this slot's
    bool left, top;  // the cell is in the first column, the first row of the object's cells
  };

  ObjectGrid() = default;
  ObjectGrid(const ObjectGrid&) = delete;
  ObjectGrid& operator=(const ObjectGrid&) = delete;
  ~ObjectGrid() { Clear(); }

  // Files a shot under its map cells (left, top, right, bottom) as the last of its list (after Shape).
  void File(CellMark& m, Shot& s, uint32_t list, bool clash, const int32_t cells[4]);
  // Files a body under its rectangles' cells as the last of its list (after Shape).
  void FileBody(CellMark& m, Actor& a, uint32_t list);
  // Ranks one of the hero's side as the last of its list, in no cell.
  void FileHero(CellMark& m, Actor& a, uint32_t list);
  void Refile(CellMark& m, const int32_t cells[4]);
  // Files the object again under the cells it covers now.
  void Refresh(CellMark& m);
  void Unfile(CellMark& m);
  // Drops every object (the lists were made anew).
  void Clear();
  // The grid covers the play map [0, width) x [0, height), where the objects are kept (beyond it the
  // border cells take them); a new size files every object again.
  void Shape(double width, double height);
  size_t size() const { return filed_; }
  const std::vector<CellMark*>& Clashing() const { return clash_; }
  const std::vector<CellMark*>& Wide() const { return wide_; }
  const std::vector<CellMark*>& Heroes() const { return heroes_; }

  // f(mark) once for each object filed in a cell the rectangle's map cells cover other than those of
  // list `skip` (a NaN edge gives some cell: nothing overlaps such a rectangle anyway).
  template <class F>
  void Visit(const double q[4], uint32_t skip, F f) const;
  // The same for map cells (left, top, right, bottom).
  template <class F>
  void VisitCells(const int32_t cells[4], uint32_t skip, F f) const;
  // f(mine, theirs) (slots) once for each object of this grid and one of `other` (shaped alike) of
  // another list that share a cell, neither wide, in the first cell they share.
  template <class F>
  void VisitCommon(const ObjectGrid& other, F f) const;
  // f(a, b) (slots) once for each two objects of different lists that share a cell, a wide one and
  // one that shares a cell with its own, and two wide ones.
  template <class F>
  void VisitPairs(F f) const;

 private:
  void Place(CellMark& m, const int32_t cells[4]);
  void Take(CellMark& m);
  // One cell of the object's, whose grid cells are already set (Place) or not yet changed (Take).
  void PlaceCell(CellMark& m, int32_t x, int32_t y);
  void TakeCell(CellMark& m, int32_t x, int32_t y);
  static bool Small(const CellMark& m) { return m.x1 - m.x0 < 4 && m.y1 - m.y0 < 4; }
  static uint32_t Key(const CellMark& m, int32_t x, int32_t y) {
    if (Small(m)) return static_cast<uint32_t>((y & 3) * 4 + (x & 3));
    return static_cast<uint32_t>((y - m.y0) * (m.x1 - m.x0 + 1) + (x - m.x0));
  }
  void Enter(CellMark& m, GameObject& o, uint32_t list);
  int32_t Column(int32_t mapCell) const { return std::clamp(mapCell >> shift_, 0, cols_ - 1); }
  int32_t Row(int32_t mapCell) const { return std::clamp(mapCell >> shift_, 0, rows_ - 1); }
  static int32_t MapCell(double v) { return TruncToInt(v) >> 5; }
  template <class F>
  void VisitGridCells(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t skip, F f) const;

  double width_ = -1, height_ = -1;
  int32_t shift_ = 0;  // a grid cell is 32 << shift_ pixels square
  int32_t cols_ = 1, rows_ = 1;
  uint64_t nextRank_ = 0;
  size_t filed_ = 0;
  // A cell's slots are a block of slots_: blocks hold 4 << k slots and are used again once their cell
  // empties or outgrows them, so moving objects about takes no allocation once the grid has warmed up.
  struct Cell {
    uint32_t at = 0, size = 0, cap = 0;
  };
  static constexpr int kBlockKinds = 32;
  const Slot* SlotsOf(const Cell& c) const { return slots_.data() + c.at; }
  Slot* SlotsOf(const Cell& c) { return slots_.data() + c.at; }
  void Grow(Cell& c);
  void Release(Cell& c);
  void ClearSlots();
  std::vector<CellMark*> FiledMarks() const;  // every filed object once
  std::vector<Cell> cells_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeBlocks_[kBlockKinds];  // by kind, where unused blocks begin
  std::vector<uint64_t> used_;  // a bit for each cell holding an object: most hold none
  std::vector<CellMark*> wide_;
  std::vector<CellMark*> clash_;
  std::vector<CellMark*> heroes_;
  static constexpr uint32_t kCrowd = 24;  // a cell holding this many is paired list by list
  mutable std::vector<const Slot*> crowd_;  // VisitPairs's crowded cell by list
};

// The hit check's grid of the attack lists' shots.
using ShotGrid = ObjectGrid;

template <class F>
void ObjectGrid::VisitGridCells(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t skip, F f) const {
  for (CellMark* m : wide_)
    if (m->list != skip) f(*m);
  if (cells_.empty()) return;
  for (int32_t y = y0; y <= y1; ++y) {
    const size_t row = static_cast<size_t>(y) * cols_;
    for (int32_t x = x0; x <= x1; ++x) {
      const size_t cell = row + x;
      if (!(used_[cell >> 6] >> (cell & 63) & 1)) continue;
      const Slot* slot = SlotsOf(cells_[cell]);
      for (const Slot* end = slot + cells_[cell].size; slot != end; ++slot) {
        const Slot& m = *slot;
        // An object filed in several of the query's cells is met in the first of them only.
        if (m.list != skip && (m.left || x == x0) && (m.top || y == y0)) f(*m.mark);
      }
    }
  }
}

template <class F>
void ObjectGrid::Visit(const double q[4], uint32_t skip, F f) const {
  const int32_t x0 = Column(MapCell(std::min(q[0], q[2]))), x1 = Column(MapCell(std::max(q[0], q[2])));
  const int32_t y0 = Row(MapCell(std::min(q[1], q[3]))), y1 = Row(MapCell(std::max(q[1], q[3])));
  VisitGridCells(x0, y0, x1, y1, skip, f);
}

template <class F>
void ObjectGrid::VisitCells(const int32_t c[4], uint32_t skip, F f) const {
  const int32_t x0 = Column(std::min(c[0], c[2])), x1 = Column(std::max(c[0], c[2]));
  const int32_t y0 = Row(std::min(c[1], c[3])), y1 = Row(std::max(c[1], c[3]));
  VisitGridCells(x0, y0, x1, y1, skip, f);
}

template <class F>
void ObjectGrid::VisitCommon(const ObjectGrid& other, F f) const {
  if (cells_.empty() || other.cells_.size() != cells_.size()) return;
  for (size_t w = 0; w < used_.size(); ++w) {
    for (uint64_t bits = used_[w] & other.used_[w]; bits != 0; bits &= bits - 1) {
      const size_t cell = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      const Slot* mine = SlotsOf(cells_[cell]);
      const Slot* mineEnd = mine + cells_[cell].size;
      const Slot* theirs = other.SlotsOf(other.cells_[cell]);
      const Slot* theirsEnd = theirs + other.cells_[cell].size;
      for (const Slot* a = mine; a != mineEnd; ++a) {
        for (const Slot* b = theirs; b != theirsEnd; ++b) {
          // Two objects sharing several cells meet in the first of them only (the first column and
          // the first row of either).
          if (a->list != b->list && (a->left || b->left) && (a->top || b->top)) f(*a, *b);
        }
      }
    }
  }
}

template <class F>
void ObjectGrid::VisitPairs(F f) const {
  // A wide object meets the others through a query of its cells; two wide ones once, from the
  // earlier ranked.
  auto slot = [](CellMark& m) { return Slot{&m, m.self, m.rank, m.list, 0, true, true}; };
  for (CellMark* w : wide_) {
    VisitCells(w->cells, w->list, [&](CellMark& m) {
      if (!m.wide || m.rank > w->rank) f(slot(*w), slot(m));
    });
  }
  std::vector<const Slot*>& byList = crowd_;
  for (size_t w = 0; w < used_.size(); ++w) {
    for (uint64_t bits = used_[w]; bits != 0; bits &= bits - 1) {
      const size_t cell = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      const uint32_t n = cells_[cell].size;
      if (n < 2) continue;
      const Slot* begin = SlotsOf(cells_[cell]);
      const Slot* end = begin + n;
      auto pair = [&](const Slot& a, const Slot& b) {
        if ((a.left || b.left) && (a.top || b.top)) f(a, b);
      };
      if (n < kCrowd) {
        for (const Slot* a = begin; a != end; ++a)
          for (const Slot* b = a + 1; b != end; ++b)
            if (a->list != b->list) pair(*a, *b);
        continue;
      }
      // A crowded cell (objects piled up) is taken list by list: the slots of one list never pair.
      byList.clear();
      for (const Slot* a = begin; a != end; ++a) byList.push_back(a);
      std::sort(byList.begin(), byList.end(), [](const Slot* a, const Slot* b) { return a->list < b->list; });
      size_t later = 0;  // the first slot of a list after the present one
      for (size_t i = 0; i < byList.size(); ++i) {
        if (later <= i)
          for (later = i + 1; later < byList.size() && byList[later]->list == byList[i]->list;) ++later;
        for (size_t k = later; k < byList.size(); ++k) pair(*byList[i], *byList[k]);
      }
    }
  }
}
