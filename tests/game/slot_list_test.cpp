#include "game/slot_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <list>
#include <random>
#include <vector>

namespace {

struct Entry {
  int value = 0;
  uint32_t place = 0;
  char pad[40] = {};  // a node of its own size class
};
struct EntrySlot {
  uint32_t& operator()(Entry& e) const { return e.place; }
};
using List = SlotList<Entry, EntrySlot>;

std::vector<int> Values(const List& l) {
  std::vector<int> v;
  for (const Entry& e : l) v.push_back(e.value);
  return v;
}

void Push(List& l, int v) {
  Entry e;
  e.value = v;
  l.push_back(e);
}

// Every element's place gives back its own iterator, and size() counts what a walk sees.
void ExpectConsistent(List& l) {
  size_t n = 0;
  for (auto it = l.begin(); it != l.end(); ++it, ++n) {
    ASSERT_EQ(&*l.IteratorTo(*it), &*it);
  }
  EXPECT_EQ(n, l.size());
  EXPECT_EQ(l.empty(), n == 0);
}

}  // namespace

// Random pushes, removals, walks that remove and push as they go, and compactions, against a std::list
// doing the same: the same order every time, and an element stays where it is while it lives.
TEST(SlotList, BehavesLikeAStdListThroughRemovalsPushesInWalksAndCompaction) {
  std::mt19937 rng(7);
  List list;
  std::list<int> model;
  std::vector<const Entry*> addressOf(100000, nullptr);
  int next = 0, extra = 50000;
  auto pushBoth = [&] {
    Push(list, next);
    addressOf[next] = &list.back();
    model.push_back(next++);
  };
  for (int round = 0; round < 300; ++round) {
    const int op = int(rng() % 4);
    if (op == 0) {
      for (int k = int(rng() % 40); k > 0; --k) pushBoth();
    } else if (op == 1 && !model.empty()) {
      // Remove one element found by position.
      const size_t at = rng() % model.size();
      auto it = std::next(list.begin(), ptrdiff_t(at));
      auto mit = std::next(model.begin(), ptrdiff_t(at));
      ASSERT_EQ(it->value, *mit);
      list.erase(it);
      model.erase(mit);
    } else if (op == 2) {
      // A walk that drops some elements and appends others; the appended ones are visited too.
      const uint32_t seed = rng();
      std::vector<int> seen, seenModel;
      int pushes = 0;
      std::minstd_rand a(seed);
      for (auto it = list.begin(); it != list.end();) {
        seen.push_back(it->value);
        const uint32_t r = a();
        if (r % 5 == 0 && pushes < 20) {
          const int v = extra + pushes++;
          Push(list, v);
          addressOf[v] = &list.back();
        }
        it = r % 3 == 0 ? list.erase(it) : std::next(it);
      }
      pushes = 0;
      std::minstd_rand b(seed);
      for (auto it = model.begin(); it != model.end();) {
        seenModel.push_back(*it);
        const uint32_t r = b();
        if (r % 5 == 0 && pushes < 20) model.push_back(extra + pushes++);
        it = r % 3 == 0 ? model.erase(it) : std::next(it);
      }
      extra += pushes;
      ASSERT_EQ(seen, seenModel);
    } else {
      list.Compact();
    }
    ASSERT_EQ(Values(list), std::vector<int>(model.begin(), model.end())) << "round " << round;
    for (const Entry& e : list) ASSERT_EQ(&e, addressOf[e.value]);
    ExpectConsistent(list);
    if (!model.empty()) {
      EXPECT_EQ(list.front().value, model.front());
      EXPECT_EQ(list.back().value, model.back());
    }
  }
  // A copy holds copies in the same order.
  List copy = list;
  EXPECT_EQ(Values(copy), Values(list));
  ExpectConsistent(copy);
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
}

// The end stays the end when elements are pushed (as a std::list's does), so a walk that removed the
// last element stops; the last element is reached back from the end across holes.
TEST(SlotList, TheEndStaysTheEndAndTheLastIsFoundAcrossHoles) {
  List list;
  for (int v = 0; v < 5; ++v) Push(list, v);
  auto it = list.erase(std::prev(list.end()));
  EXPECT_EQ(it, list.end());
  Push(list, 9);
  EXPECT_EQ(it, list.end());
  EXPECT_EQ(list.back().value, 9);
  list.erase(std::prev(list.end()));
  list.erase(std::prev(list.end()));
  list.erase(list.begin());
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(std::prev(list.end())->value, 2);
  EXPECT_EQ(list.Ahead(list.begin(), 1)->value, 2);
  EXPECT_EQ(list.Ahead(list.begin(), 2), nullptr);  // a hole
  EXPECT_EQ(list.Ahead(list.begin(), 100), nullptr);
  // Mostly holes now: compaction closes them, and the places follow.
  list.Compact();
  EXPECT_EQ(list.Ahead(list.begin(), 1)->value, 2);
  EXPECT_EQ(list.Ahead(list.begin(), 2), nullptr);
  ExpectConsistent(list);
  list.pop_back();
  list.pop_back();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
}

namespace {

// Elements whose kinds are the low two bits of their value.
struct KindSlot {
  static constexpr int kKinds = 2;
  uint32_t& operator()(Entry& e) const { return e.place; }
  static uint8_t KindsOf(const Entry& e) { return uint8_t(e.value & 3); }
  static uint8_t& Counted(Entry& e) { return reinterpret_cast<uint8_t&>(e.pad[0]); }
};
using KindList = SlotList<Entry, KindSlot>;

}  // namespace

// Random pushes, removals (of counted and not yet counted elements), compactions, counts and
// clears: the counts are always those of the elements present at the last count that still live.
TEST(SlotList, CountsByKindTheElementsPresentAtTheLastCountThatStillLive) {
  std::mt19937 rng(11);
  KindList list;
  std::list<int> model;
  std::vector<int> counted;  // the values counted and not removed since
  int next = 0;
  for (int round = 0; round < 2000; ++round) {
    const int op = int(rng() % 10);
    if (op < 4) {
      for (int k = int(rng() % 30); k > 0; --k) {
        Entry e;
        e.value = next++;
        KindSlot::Counted(e) = uint8_t(rng() % 4);  // a copy brings the byte of its original
        list.push_back(e);
        model.push_back(e.value);
      }
    } else if (op < 7) {
      // Enough removals that compaction has holes to close, before and after a count.
      for (int k = int(rng() % 25); k > 0 && !model.empty(); --k) {
        const size_t at = rng() % model.size();
        auto it = std::next(list.begin(), ptrdiff_t(at));
        auto mit = std::next(model.begin(), ptrdiff_t(at));
        ASSERT_EQ(it->value, *mit);
        auto c = std::find(counted.begin(), counted.end(), *mit);
        if (c != counted.end()) counted.erase(c);
        list.erase(it);
        model.erase(mit);
      }
    } else if (op == 7) {
      list.Compact();
    } else if (op == 8) {
      list.CountNew();
      counted.assign(model.begin(), model.end());
    } else if (rng() % 20 == 0) {
      list.clear();
      model.clear();
      counted.clear();
    }
    for (int k = 0; k < 2; ++k) {
      const auto n = std::count_if(counted.begin(), counted.end(), [k](int v) { return (v >> k) & 1; });
      ASSERT_EQ(list.CountOf(k), uint32_t(n)) << "round " << round << " kind " << k;
    }
  }
}
