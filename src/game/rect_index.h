// Candidates for rectangle tests: the entries (numbered in list order) whose rectangles overlap a query
// rectangle, found through a sort by left edge instead of a walk over every entry. The answer is the
// same set the plain walk's overlap test would pick, in list order.
#pragma once

#include <cstdint>
#include <vector>

class RectIndex {
 public:
  void Clear();
  // Entries added before Sort are searched by their left edge; later ones are walked.
  void Add(double l, double t, double r, double b, uint32_t order);
  void Sort();
  // The orders of the entries overlapping [l, r] x [t, b] (edges inclusive), ascending.
  void Query(double l, double t, double r, double b, std::vector<uint32_t>& out) const;
  // f(order) for each of them, in no particular order.
  template <class F>
  void Visit(double l, double t, double r, double b, F f) const;
  bool empty() const { return sorted_.empty() && late_.empty(); }

 private:
  struct Entry {
    double l, t, r, b;
    uint32_t order;
  };
  std::vector<Entry> sorted_;
  std::vector<Entry> late_;  // added after the sort, or with edges no sort can place (NaN)
  double maxWidth_ = 0;
  bool isSorted_ = false;

  std::vector<Entry>::const_iterator FirstReaching(double l) const;
};

template <class F>
void RectIndex::Visit(double l, double t, double r, double b, F f) const {
  auto overlaps = [&](const Entry& e) { return e.l <= r && e.r >= l && e.t <= b && e.b >= t; };
  for (auto it = FirstReaching(l); it != sorted_.end() && !(it->l > r); ++it)
    if (overlaps(*it)) f(it->order);
  for (const Entry& e : late_)
    if (overlaps(e)) f(e.order);
}
