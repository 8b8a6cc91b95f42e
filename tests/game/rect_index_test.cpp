// The grid of boxes against the plain overlap test over every entry: the same entries, each once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "game/rect_index.h"

namespace {

// The edges are left, top, right, bottom, and the boxes made below have groups from 0 to 7.
struct Box {
  double r[4];
  uint32_t group;
};

// Edges are inclusive, so boxes that merely touch overlap. Any comparison with NaN is false, so a
// box with a NaN edge overlaps nothing.
bool Overlap(const double a[4], const double q[4]) { return a[0] <= q[2] && q[0] <= a[2] && a[1] <= q[3] && q[1] <= a[3]; }

// A small deterministic generator, so that a failure names its case.
struct Lcg {
  uint64_t s;
  // The state wraps modulo 2^64. Its top 53 bits divided by 2^53 give a fraction from 0 up to but
  // not including 1, scaled to the range.
  double Next(double lo, double hi) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * static_cast<double>(s >> 11) / 9007199254740992.0;
  }
};

// Boxes of every kind a stage can give: small ones in the map, on cell edges, outside it on every
// side, wide ones, upside-down ones, NaN and infinite edges.
std::vector<Box> Boxes(uint64_t seed, size_t n, bool groupsInOrder) {
  Lcg g{seed};
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  std::vector<Box> out;
  for (size_t k = 0; k < n; ++k) {
    const double x = g.Next(-300, 2400), y = g.Next(-300, 900);
    double w = g.Next(0, 40), h = g.Next(0, 40);
    if (k % 23 == 0) w = g.Next(200, 3000);
    // In order, the groups rise with the index: of 300 boxes, 0 to 37 are group 0 and 38 starts
    // group 1. Otherwise they run 0, 5, 2, 7, 4, 1, 6, 3.
    Box b{{x, y, x + w, y + h}, groupsInOrder ? static_cast<uint32_t>(k * 8 / n) : static_cast<uint32_t>(k * 5 % 8)};
    if (k % 17 == 0) b.r[0] = b.r[2] = std::floor(x / 32) * 32;  // on a cell edge, zero width
    if (k % 31 == 0) std::swap(b.r[1], b.r[3]);
    // The NaN edge varies with k: 37 spoils the top, 74 the right, 111 the bottom. Later lines
    // overwrite earlier ones, so box 0 ends with a NaN left, an infinite right and a top of minus
    // infinity.
    if (k % 37 == 0) b.r[k % 4] = nan;
    if (k % 41 == 0) b.r[2] = inf;
    if (k % 43 == 0) b.r[1] = -inf;
    out.push_back(b);
  }
  return out;
}

TEST(BoxGridTest, FindsWhatThePlainTestFindsOnceEachInTheGroupsAskedFor) {
  // The maps include one of no size, one far smaller than the spread of boxes and a huge one; the
  // last case has late entries only.
  const struct {
    double width, height;
    size_t entries;
    bool groupsInOrder;
    size_t late = 0;  // entries added after Finish
  } cases[] = {{2048, 640, 300, true},     {2048, 640, 300, false}, {2048, 640, 3, true},
               {0, 0, 50, true},           {64, 32, 200, true},     {1 << 20, 1 << 16, 400, true},
               {2048, 640, 300, true, 40}, {2048, 640, 0, true, 30}};
  int at = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(at++);
    std::vector<Box> boxes = Boxes(7 + at, c.entries, c.groupsInOrder);
    BoxGrid grid;
    grid.Reset(c.width, c.height);
    for (uint32_t n = 0; n < boxes.size(); ++n) grid.Add(boxes[n].r, n, boxes[n].group);
    grid.Finish();
    for (const Box& b : Boxes(50 + at, c.late, false)) {
      // The tag is the size before the push, so every tag stays the index of its box.
      grid.AddLate(b.r, static_cast<uint32_t>(boxes.size()), b.group);
      boxes.push_back(b);
    }
    const std::vector<Box> queries = Boxes(99 + at, 200, true);
    // The upper end is excluded. Skipping 8 leaves out nothing, {0, 5, 0} asks for groups 1 to 4,
    // and {7, 8, 7} must find nothing.
    const struct {
      uint32_t lo, hi, skip;
    } ranges[] = {{0, 8, 8}, {0, 8, 3}, {3, 8, 8}, {0, 5, 0}, {2, 6, 4}, {7, 8, 7}};
    for (const Box& q : queries) {
      for (const auto& range : ranges) {
        // Multisets keep duplicates, so an entry reported twice, say from two cells, fails the
        // comparison.
        std::multiset<uint32_t> expected, got;
        for (uint32_t n = 0; n < boxes.size(); ++n) {
          const uint32_t g = boxes[n].group;
          if (g >= range.lo && g < range.hi && g != range.skip && Overlap(boxes[n].r, q.r)) expected.insert(n);
        }
        grid.Visit(q.r, range.lo, range.hi, range.skip, [&](uint32_t tag) { got.insert(tag); });
        ASSERT_EQ(expected, got) << "query " << q.r[0] << "," << q.r[1] << "," << q.r[2] << "," << q.r[3] << " groups "
                                 << range.lo << ".." << range.hi << " but " << range.skip;
        ASSERT_EQ(!expected.empty(), grid.Any(q.r, range.lo, range.hi, range.skip));
      }
    }
  }
}

TEST(BoxGridTest, PairsAreTheOverlappingOnesOfDifferentGroupsEachOnceTheEarlierFirst) {
  const struct {
    double width, height;
    size_t entries;
    // Passed to Finish; the pairs found must be the same whatever its value.
    int cellsPerEntry;
  } cases[] = {{2048, 640, 300, 16}, {2048, 640, 300, 4}, {2048, 640, 2, 4}, {0, 0, 50, 4}, {64, 32, 200, 1},
               {1 << 20, 1 << 16, 400, 16}};
  int at = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(at++);
    const std::vector<Box> boxes = Boxes(31 + at, c.entries, true);
    BoxGrid grid;
    grid.Reset(c.width, c.height);
    for (uint32_t n = 0; n < boxes.size(); ++n) grid.Add(boxes[n].r, n, boxes[n].group);
    grid.Finish(c.cellsPerEntry);
    std::multiset<std::pair<uint32_t, uint32_t>> expected, got;
    for (uint32_t a = 0; a < boxes.size(); ++a)
      for (uint32_t b = a + 1; b < boxes.size(); ++b)
        if (boxes[a].group != boxes[b].group && Overlap(boxes[a].r, boxes[b].r)) expected.insert({a, b});
    grid.VisitPairs([&](uint32_t a, uint32_t b) { got.insert({a, b}); });
    // Two empty sets would compare equal, so the larger cases must prove that there were pairs to
    // find.
    if (c.entries > 100) {
      EXPECT_GT(expected.size(), 10u) << "the boxes do overlap";
    }
    EXPECT_EQ(expected, got);
  }
}

TEST(BoxGridTest, ARebuildForgetsTheEntriesBefore) {
  BoxGrid grid;
  grid.Reset(640, 480);
  const double a[4] = {10, 10, 20, 20}, b[4] = {300, 300, 310, 310};
  grid.Add(a, 1, 0);
  grid.Finish();
  grid.Reset(640, 480);
  grid.Add(b, 2, 0);
  grid.Finish();
  std::vector<uint32_t> got;
  // This query covers both boxes, so the first would be reported if the second Reset had kept it.
  const double all[4] = {0, 0, 640, 480};
  grid.Visit(all, 0, 8, 8, [&](uint32_t tag) { got.push_back(tag); });
  EXPECT_EQ(got, std::vector<uint32_t>{2});
}

}  // namespace
