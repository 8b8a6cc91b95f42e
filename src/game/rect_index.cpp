/*
 * Fills and maintains two grids that narrow rectangle tests to near neighbours. BoxGrid is rebuilt
 * each time: Reset, Add, then Finish, which packs the staged entries into one array by counting
 * sort. ObjectGrid persists: each object carries a CellMark knowing its grid, its cells and its
 * slot in each, and moves, assignments and destruction come back through that mark as Refile,
 * Refresh and Unfile. Both keep whatever covers more than 16 cells in a separate list.
 */
#include "game/rect_index.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "game/objects/actor.h"
#include "game/objects/shot.h"

namespace {

constexpr double kCellPixels = 32;
constexpr int64_t kMinCells = 256;
constexpr int64_t kMaxCells = 1 << 16;
constexpr int64_t kMaxEntryCells = 16;  // wider entries are tested by every query

int32_t CellCount(double pixels, double inv) {
  const double n = std::ceil(pixels * inv);
  return n >= 1 ? static_cast<int32_t>(n) : 1;
}

}  // namespace

void BoxGrid::Reset(double width, double height) {
  width_ = width >= 0 ? width : 0;
  height_ = height >= 0 ? height : 0;
  byGroup_ = true;
  lastGroup_ = 0;
  staged_.clear();
  wide_.clear();
  cells_.clear();
}

void BoxGrid::Add(const double rect[4], uint32_t tag, uint32_t group) {
  if (std::isnan(rect[0]) || std::isnan(rect[1]) || std::isnan(rect[2]) || std::isnan(rect[3])) return;
  if (!staged_.empty() && group < staged_.back().group) byGroup_ = false;
  lastGroup_ = std::max(lastGroup_, group);
  staged_.push_back({rect[0], rect[1], rect[2], rect[3], tag, group, 0, 0, 0, 0});
}

void BoxGrid::AddLate(const double rect[4], uint32_t tag, uint32_t group) {
  if (std::isnan(rect[0]) || std::isnan(rect[1]) || std::isnan(rect[2]) || std::isnan(rect[3])) return;
  // The cells are already packed, so the entry joins the list every query tests. Finish clears
  // that list, so an entry added before it would be lost.
  wide_.push_back({rect[0], rect[1], rect[2], rect[3], tag, group, 0, 0, 0, 0});
}

void BoxGrid::Finish(int cellsPerEntry) {
  // At most the cells asked for an entry (a sparse grid costs its table on every rebuild), no
  // smaller than the cell size and no more than the cap.
  const int64_t most =
      std::clamp(static_cast<int64_t>(cellsPerEntry) * static_cast<int64_t>(staged_.size()), kMinCells, kMaxCells);
  // Boxes off the map would crowd its border cells: the cells cover the entries' extent instead.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  for (const Entry& e : staged_) {
    const double l = std::min(e.l, e.r), r = std::max(e.l, e.r), t = std::min(e.t, e.b), b = std::max(e.t, e.b);
    x0 = any ? std::min(x0, l) : l;
    x1 = any ? std::max(x1, r) : r;
    y0 = any ? std::min(y0, t) : t;
    y1 = any ? std::max(y1, b) : b;
    any = true;
  }
  const double mw = std::max(width_, 1.0), mh = std::max(height_, 1.0);
  // Far or infinite edges must not stretch the grid: on a map 640 wide, columns start no further
  // left than -640 and end no further right than 1280.
  x0 = std::clamp(x0, -mw, 2 * mw);
  x1 = std::clamp(x1, x0, 2 * mw);
  y0 = std::clamp(y0, -mh, 2 * mh);
  y1 = std::clamp(y1, y0, 2 * mh);
  ox_ = x0;
  oy_ = y0;
  const double width = x1 - x0, height = y1 - y0;
  // The first size that fits is taken: 100 entries at 16 cells each allow 1600, and an extent of
  // 3200 x 1600 needs 100 x 50 = 5000 cells at 32 pixels, then 50 x 25 = 1250 at 64.
  double size = kCellPixels;
  while (static_cast<int64_t>(CellCount(width, 1 / size)) * CellCount(height, 1 / size) > most) size *= 2;
  inv_ = 1 / size;
  cols_ = CellCount(width, inv_);
  rows_ = CellCount(height, inv_);

  const size_t cells = static_cast<size_t>(cols_) * rows_;
  start_.assign(cells + 1, 0);
  wide_.clear();
  size_t total = 0, kept = 0;
  for (Entry e : staged_) {
    const double r[4] = {e.l, e.t, e.r, e.b};
    CellsOf(r, e.x0, e.y0, e.x1, e.y1);
    const size_t covered = static_cast<size_t>(e.x1 - e.x0 + 1) * (e.y1 - e.y0 + 1);
    if (covered > static_cast<size_t>(kMaxEntryCells)) {
      wide_.push_back(e);
      continue;
    }
    for (int32_t y = e.y0; y <= e.y1; ++y)
      for (int32_t x = e.x0; x <= e.x1; ++x) ++start_[static_cast<size_t>(y) * cols_ + x];
    total += covered;
    // Compacting in place keeps the order added, which the cells and VisitPairs rely on; kept
    // never passes the entry being read.
    staged_[kept++] = e;
  }
  staged_.resize(kept);
  // Each cell's count becomes its end; filling from the last entry back leaves each at its start
  // with the entries in the order added.
  for (size_t c = 1; c < cells; ++c) start_[c] += start_[c - 1];
  // Cells holding 2 and 1 entries have ends 2 and 3; the fill counts these down to starts 0 and 2,
  // and this extra value, 3, stays as the last cell's end.
  start_[cells] = static_cast<uint32_t>(total);
  cells_.resize(total);
  for (size_t k = staged_.size(); k-- > 0;) {
    const Entry& e = staged_[k];
    for (int32_t y = e.y1; y >= e.y0; --y)
      for (int32_t x = e.x1; x >= e.x0; --x) cells_[--start_[static_cast<size_t>(y) * cols_ + x]] = e;
  }
}

namespace {

constexpr int64_t kMaxGridCells = 1 << 18;
constexpr int64_t kMaxShotCells = 16;  // an object covering more is met by every query
static_assert(kMaxShotCells == sizeof(CellMark::pos) / sizeof(uint32_t));

void MapCellsOf(const Shot& s, int32_t cells[4]) {
  cells[0] = s.m_nCellL;
  cells[1] = s.m_nCellT;
  cells[2] = s.m_nCellR;
  cells[3] = s.m_nCellB;
}

// The cells the object covers now.
void CellsNow(const CellMark& m, int32_t cells[4]) {
  if (m.body) BodyCellsOf(static_cast<const Actor&>(*m.self), cells);
  else MapCellsOf(static_cast<const Shot&>(*m.self), cells);
}

}  // namespace

CellMark::~CellMark() {
  if (grid) grid->Unfile(*this);
}

// The source's filing is not copied. Refresh reads the object's cells at this moment, so they must
// hold their new values before the mark is assigned.
CellMark& CellMark::operator=(const CellMark&) {
  // The object took another's position: its cells follow.
  if (grid) grid->Refresh(*this);
  return *this;
}

void CellsChanged(GameObject& o) {
  // Only shots filed in a grid are watched.
  Shot& s = static_cast<Shot&>(o);
  if (!s.m_Cells.grid) return;
  int32_t cells[4];
  MapCellsOf(s, cells);
  s.m_Cells.grid->Refile(s.m_Cells, cells);
}

void BodyCellsOf(const Actor& a, int32_t cells[4]) {
  const double* b = a.m_rcBody;
  const double* h = a.m_rcHurt;
  // Shifting by 5 divides by 32 and rounds down below zero too: pixel 70 is in cell 2, pixel -40
  // in cell -2.
  cells[0] = TruncToInt(std::min({b[0], b[2], h[0], h[2]})) >> 5;
  cells[1] = TruncToInt(std::min({b[1], b[3], h[1], h[3]})) >> 5;
  cells[2] = TruncToInt(std::max({b[0], b[2], h[0], h[2]})) >> 5;
  cells[3] = TruncToInt(std::max({b[1], b[3], h[1], h[3]})) >> 5;
}

void BodyCellsChanged(Actor& a) {
  if (!a.m_Cells.grid || a.m_Cells.hero) return;
  int32_t cells[4];
  BodyCellsOf(a, cells);
  a.m_Cells.grid->Refile(a.m_Cells, cells);
}

void ObjectGrid::Shape(double width, double height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // Collected first, since finding the marks reads the cells about to be replaced. The clash and
  // hero lists stay; the wide list is emptied because Place fills it again.
  std::vector<CellMark*> marks = FiledMarks();
  wide_.clear();
  const double cw = std::ceil(std::max(width, 1.0) / 32), ch = std::ceil(std::max(height, 1.0) / 32);
  shift_ = 0;
  while (std::ceil(cw / (1 << shift_)) * std::ceil(ch / (1 << shift_)) > kMaxGridCells) ++shift_;
  cols_ = static_cast<int32_t>(std::ceil(cw / (1 << shift_)));
  rows_ = static_cast<int32_t>(std::ceil(ch / (1 << shift_)));
  cells_.assign(static_cast<size_t>(cols_) * rows_, {});
  ClearSlots();
  used_.assign((cells_.size() + 63) / 64, 0);
  for (CellMark* m : marks) {
    if (m->hero) continue;
    int32_t cells[4];
    CellsNow(*m, cells);
    Place(*m, cells);
  }
}

void ObjectGrid::Enter(CellMark& m, GameObject& o, uint32_t list) {
  if (m.grid) m.grid->Unfile(m);
  m.grid = this;
  m.self = &o;
  // Clear does not restart the ranks, so an object filed again always ranks after those filed
  // before it.
  m.rank = nextRank_++;
  m.list = list;
  m.clash = m.body = m.hero = false;
  ++filed_;
}

void ObjectGrid::File(CellMark& m, Shot& s, uint32_t list, bool clash, const int32_t cells[4]) {
  Enter(m, s, list);
  m.clash = clash;
  if (clash) {
    m.clashAt = static_cast<uint32_t>(clash_.size());
    clash_.push_back(&m);
  }
  s.m_CellWatch.on = true;
  Place(m, cells);
}

void ObjectGrid::FileBody(CellMark& m, Actor& a, uint32_t list) {
  Enter(m, a, list);
  m.body = true;
  int32_t cells[4];
  BodyCellsOf(a, cells);
  Place(m, cells);
}

void ObjectGrid::FileHero(CellMark& m, Actor& a, uint32_t list) {
  Enter(m, a, list);
  m.body = m.hero = true;
  m.at = static_cast<uint32_t>(heroes_.size());
  heroes_.push_back(&m);
}

void ObjectGrid::Refile(CellMark& m, const int32_t cells[4]) {
  if (m.hero) return;
  const int32_t x0 = Column(std::min(cells[0], cells[2])), x1 = Column(std::max(cells[0], cells[2]));
  const int32_t y0 = Row(std::min(cells[1], cells[3])), y1 = Row(std::max(cells[1], cells[3]));
  if (x0 == m.x0 && x1 == m.x1 && y0 == m.y0 && y1 == m.y1) {
    // The map cells can change within the same grid cells; VisitPairs queries a wide object by
    // them, so they are kept current.
    std::copy_n(cells, 4, m.cells);
    return;
  }
  // Moving cell by cell needs the mod 4 keys before and after; any other shape, even a 1 x 16
  // strip that is not wide, is taken out and placed afresh.
  if (m.wide || !Small(m) || x1 - x0 >= 4 || y1 - y0 >= 4) {
    Take(m);
    Place(m, cells);
    return;
  }
  // Both at most 4 x 4: the object leaves the cells it no longer covers and joins the new ones; of
  // the cells it stays in, only the first column's and the first row's edge flags may change.
  std::copy_n(cells, 4, m.cells);
  const int32_t ox0 = m.x0, ox1 = m.x1, oy0 = m.y0, oy1 = m.y1;
  auto take = [&](int32_t y, int32_t from, int32_t to) {
    for (int32_t x = from; x <= to; ++x) TakeCell(m, x, y);
  };
  // Leaving comes before joining because a new cell can reuse a key given up: going from columns
  // 2-5 to 3-6, column 6 takes the key column 2 had (6 & 3 = 2), while 3, 4 and 5 keep theirs.
  for (int32_t y = oy0; y <= oy1; ++y) {
    if (y < y0 || y > y1) {
      take(y, ox0, ox1);
    } else {
      take(y, ox0, std::min(ox1, x0 - 1));
      take(y, std::max(ox0, x1 + 1), ox1);
    }
  }
  m.x0 = x0;
  m.x1 = x1;
  m.y0 = y0;
  m.y1 = y1;
  const int32_t ix0 = std::max(x0, ox0), ix1 = std::min(x1, ox1), iy0 = std::max(y0, oy0), iy1 = std::min(y1, oy1);
  // Queries use these flags to report an object once, so a stale one would repeat or miss it.
  // Going from columns 2-4 to 1-3 clears left in column 2; going to 3-5 sets it in column 3.
  auto flag = [&](int32_t x, int32_t y) {
    Slot& slot = SlotsOf(cells_[static_cast<size_t>(y) * cols_ + x])[m.pos[Key(m, x, y)]];
    slot.left = x == x0;
    slot.top = y == y0;
  };
  if (ix0 <= ix1 && iy0 <= iy1) {
    if (x0 != ox0)
      for (int32_t y = iy0; y <= iy1; ++y) flag(ix0, y);
    if (y0 != oy0)
      for (int32_t x = ix0; x <= ix1; ++x) flag(x, iy0);
  }
  auto place = [&](int32_t y, int32_t from, int32_t to) {
    for (int32_t x = from; x <= to; ++x) PlaceCell(m, x, y);
  };
  for (int32_t y = y0; y <= y1; ++y) {
    if (y < oy0 || y > oy1) {
      place(y, x0, x1);
    } else {
      place(y, x0, std::min(x1, ox0 - 1));
      place(y, std::max(x0, ox1 + 1), x1);
    }
  }
}

void ObjectGrid::Refresh(CellMark& m) {
  int32_t cells[4];
  CellsNow(m, cells);
  Refile(m, cells);
}

void ObjectGrid::Unfile(CellMark& m) {
  if (m.grid != this) return;
  if (m.hero) {
    // The last mark fills the gap and learns its new index, so removal needs no search; this also
    // holds when m is itself the last.
    CellMark* last = heroes_.back();
    heroes_[m.at] = last;
    last->at = m.at;
    heroes_.pop_back();
  } else {
    Take(m);
  }
  if (m.clash) {
    CellMark* last = clash_.back();
    clash_[m.clashAt] = last;
    last->clashAt = m.clashAt;
    clash_.pop_back();
  }
  m.self->m_CellWatch.on = false;
  m.grid = nullptr;
  --filed_;
}

// Each filed mark forgets the grid, so one destroyed after the grid does not call back into it.
// The cell table keeps its size, so filing can go on without another Shape.
void ObjectGrid::Clear() {
  for (CellMark* m : FiledMarks()) {
    m->self->m_CellWatch.on = false;
    m->grid = nullptr;
  }
  std::fill(cells_.begin(), cells_.end(), Cell{});
  ClearSlots();
  std::fill(used_.begin(), used_.end(), 0);
  wide_.clear();
  clash_.clear();
  heroes_.clear();
  filed_ = 0;
}

void ObjectGrid::Place(CellMark& m, const int32_t cells[4]) {
  std::copy_n(cells, 4, m.cells);
  m.x0 = Column(std::min(cells[0], cells[2]));
  m.x1 = Column(std::max(cells[0], cells[2]));
  m.y0 = Row(std::min(cells[1], cells[3]));
  m.y1 = Row(std::max(cells[1], cells[3]));
  // The number of cells decides, not the shape: 5 x 3 = 15 are filed cell by cell, 6 x 3 = 18 go
  // to the wide list.
  m.wide = static_cast<int64_t>(m.x1 - m.x0 + 1) * (m.y1 - m.y0 + 1) > kMaxShotCells;
  if (m.wide) {
    m.at = static_cast<uint32_t>(wide_.size());
    wide_.push_back(&m);
    return;
  }
  for (int32_t y = m.y0; y <= m.y1; ++y)
    for (int32_t x = m.x0; x <= m.x1; ++x) PlaceCell(m, x, y);
}

void ObjectGrid::PlaceCell(CellMark& m, int32_t x, int32_t y) {
  const size_t cell = static_cast<size_t>(y) * cols_ + x;
  Cell& c = cells_[cell];
  // Grow can move the whole slot array, so no pointer into it may be taken before this.
  if (c.size == c.cap) Grow(c);
  const uint32_t k = Key(m, x, y);
  m.pos[k] = c.size;
  SlotsOf(c)[c.size++] = {&m, m.self, m.rank, m.list, static_cast<uint8_t>(k), x == m.x0, y == m.y0};
  used_[cell >> 6] |= uint64_t{1} << (cell & 63);
}

void ObjectGrid::Take(CellMark& m) {
  if (m.wide) {
    CellMark* last = wide_.back();
    wide_[m.at] = last;
    last->at = m.at;
    wide_.pop_back();
    return;
  }
  for (int32_t y = m.y0; y <= m.y1; ++y)
    for (int32_t x = m.x0; x <= m.x1; ++x) TakeCell(m, x, y);
}

void ObjectGrid::TakeCell(CellMark& m, int32_t x, int32_t y) {
  const size_t at = static_cast<size_t>(y) * cols_ + x;
  Cell& cell = cells_[at];
  // The last slot of the cell takes the place given up, and its object learns where it now is (the
  // slot knows which of the object's places it is: the object itself is only written).
  const uint32_t place = m.pos[Key(m, x, y)];
  Slot* slots = SlotsOf(cell);
  const Slot last = slots[--cell.size];
  // An object has one slot in a cell, so if the last slot is its own, that is the one being
  // removed and nothing moves.
  if (last.mark != &m) {
    slots[place] = last;
    last.mark->pos[last.k] = place;
  }
  if (cell.size == 0) {
    Release(cell);
    used_[at >> 6] &= ~(uint64_t{1} << (at & 63));
  }
}

// The result is a separate vector, so Shape and Clear can empty the lists while working through
// it. An object in several cells is taken from its top left one, the single slot with both flags
// set.
std::vector<CellMark*> ObjectGrid::FiledMarks() const {
  std::vector<CellMark*> marks(wide_);
  marks.insert(marks.end(), heroes_.begin(), heroes_.end());
  for (size_t i = 0; i < cells_.size(); ++i) {
    const Slot* slot = SlotsOf(cells_[i]);
    for (const Slot* end = slot + cells_[i].size; slot != end; ++slot)
      if (slot->left && slot->top) marks.push_back(slot->mark);
  }
  return marks;
}

void ObjectGrid::Grow(Cell& c) {
  const uint32_t cap = c.cap ? c.cap * 2 : 4;
  const int kind = std::countr_zero(cap >> 2);
  std::vector<uint32_t>& spare = freeBlocks_[kind];
  uint32_t at;
  if (!spare.empty()) {
    at = spare.back();
    spare.pop_back();
  } else {
    at = static_cast<uint32_t>(slots_.size());
    slots_.resize(slots_.size() + cap);
  }
  // The copy needs the old at, which Release zeroes. Release leaves size alone, so the cell keeps
  // its count in the new block.
  std::copy_n(SlotsOf(c), c.size, slots_.data() + at);
  Release(c);
  c.at = at;
  c.cap = cap;
}

void ObjectGrid::Release(Cell& c) {
  if (c.cap) freeBlocks_[std::countr_zero(c.cap >> 2)].push_back(c.at);
  c.at = c.cap = 0;
}

// Spare blocks are offsets into slots_, so both go together; the callers reset cells_ too, or its
// cells would refer to blocks no longer there.
void ObjectGrid::ClearSlots() {
  slots_.clear();
  for (std::vector<uint32_t>& spare : freeBlocks_) spare.clear();
}
