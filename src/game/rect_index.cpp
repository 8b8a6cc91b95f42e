#include "game/rect_index.h"

#include <algorithm>
#include <cmath>

namespace {

bool Placeable(double l, double r) { return std::isfinite(l) && std::isfinite(r) && r >= l; }

}  // namespace

void RectIndex::Clear() {
  sorted_.clear();
  late_.clear();
  maxWidth_ = 0;
  isSorted_ = false;
}

void RectIndex::Add(double l, double t, double r, double b, uint32_t order) {
  const Entry e{l, t, r, b, order};
  if (isSorted_ || !Placeable(l, r)) {
    late_.push_back(e);
    return;
  }
  sorted_.push_back(e);
  maxWidth_ = std::max(maxWidth_, r - l);
}

void RectIndex::Sort() {
  std::sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) { return a.l < b.l; });
  isSorted_ = true;
}

std::vector<RectIndex::Entry>::const_iterator RectIndex::FirstReaching(double l) const {
  // An entry reaching the query starts at most the widest entry's width left of it.
  const double from = l - maxWidth_;
  if (std::isnan(from)) return sorted_.begin();
  return std::lower_bound(sorted_.begin(), sorted_.end(), from, [](const Entry& e, double x) { return e.l < x; });
}

void RectIndex::Query(double l, double t, double r, double b, std::vector<uint32_t>& out) const {
  out.clear();
  Visit(l, t, r, b, [&out](uint32_t order) { out.push_back(order); });
  std::sort(out.begin(), out.end());
}
