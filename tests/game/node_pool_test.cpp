#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "game/node_pool.h"

namespace {

// Sizes no container of the program uses, so the pools start empty.
using BigPool = NodePool<200, 8>;
using SmallPool = NodePool<40, 8>;

template <class Pool>
void ChurnKeepsNodesApartAndMemoryBounded(size_t nodeBytes, size_t align) {
  std::vector<void*> live;
  std::set<uintptr_t> blocks;
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  size_t peak = 0;
  for (int round = 0; round < 20000; ++round) {
    // Mostly appends while small, mostly removals while large, removed from anywhere.
    const bool take = live.size() < 50 || next() % 100 < (live.size() < 3000 ? 60u : 40u);
    if (take) {
      void* p = Pool::Take();
      ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
      std::fill_n(static_cast<unsigned char*>(p), nodeBytes, static_cast<unsigned char>(round));
      live.push_back(p);
      blocks.insert(reinterpret_cast<uintptr_t>(p) / (16 * 1024));
    } else {
      const size_t i = next() % live.size();
      Pool::Give(live[i]);
      live[i] = live.back();
      live.pop_back();
    }
    peak = std::max(peak, live.size());
  }
  // No two live nodes overlap.
  std::vector<uintptr_t> sorted;
  for (void* p : live) sorted.push_back(reinterpret_cast<uintptr_t>(p));
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 1; i < sorted.size(); ++i) ASSERT_GE(sorted[i] - sorted[i - 1], nodeBytes);
  // The memory stays near what was live at the peak (blocks of 16 KB, a third of room kept back).
  const size_t perBlock = 16 * 1024 / ((nodeBytes + align - 1) / align * align);
  EXPECT_LE(blocks.size(), peak * 4 / 3 / (perBlock - 1) + 3);
  for (void* p : live) Pool::Give(p);
}

TEST(NodePool, ChurnKeepsNodesApartAndMemoryBounded) {
  ChurnKeepsNodesApartAndMemoryBounded<BigPool>(200, 64);
  ChurnKeepsNodesApartAndMemoryBounded<SmallPool>(40, 8);
}

TEST(NodePool, NodesComeInAddressOrderAndAnEmptiedBlockStartsOver) {
  std::vector<char*> taken;
  for (int i = 0; i < 30; ++i) taken.push_back(static_cast<char*>(BigPool::Take()));
  auto blockOf = [](const char* p) { return reinterpret_cast<uintptr_t>(p) / (16 * 1024); };
  for (int i = 1; i < 30; ++i) {
    if (blockOf(taken[i]) != blockOf(taken[i - 1])) continue;  // a new block
    EXPECT_EQ(taken[i] - taken[i - 1], 256);
  }
  // Freed slots in the middle are not handed out again while the block still has fresh room.
  char* const first = taken[0];
  BigPool::Give(taken[1]);
  char* const again = static_cast<char*>(BigPool::Take());
  EXPECT_NE(again, taken[1]);
  taken[1] = again;
  for (char* p : taken) BigPool::Give(p);
  // Everything given back: the next node is again the first slot of a block already made.
  char* const restart = static_cast<char*>(BigPool::Take());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(restart) % (16 * 1024), reinterpret_cast<uintptr_t>(first) % (16 * 1024));
  BigPool::Give(restart);
}

}  // namespace
