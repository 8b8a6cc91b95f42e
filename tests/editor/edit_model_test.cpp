// A fixed-seed random run of pen strokes, fills and undos on the block layer through the mouse, with the
// stage's blocks compared after every step against a plain model of the grid.
#include <algorithm>
#include <random>
#include <vector>

#include "editor_fixture.h"

namespace {

class EditModelTest : public EditorTest {
 protected:
  using Blocks = std::vector<BlockData>;
  static Blocks StageBlocks() {
    Blocks out;
    for (const Cell& c : g_StageGrid) out.push_back(c.block);
    return out;
  }
  // The mouse on view cell (x, y), held for the given frames, then released.
  void PressCell(int x, int y, int heldFrames) {
    const int px = 32 + 16 * x + 8, py = 112 + 16 * y + 8;
    plat::headless::SetMouse(px, py, true, false);
    Frame(heldFrames);
    plat::headless::SetMouse(px, py, false, false);
    Frame();
  }
};

TEST_F(EditModelTest, RandomPenFillAndUndoMatchAPlainModel) {
  EnterLayer(EDITMODE_BLOCK);
  const int W = g_StageHeader.nWidth, H = g_StageHeader.nHeight;
  ASSERT_EQ(Editor()->m_nScrollX, 0);
  ASSERT_EQ(Editor()->m_nScrollY, 0);
  Blocks model = StageBlocks(), undo;
  bool hasUndo = false;
  std::mt19937 rng(20261219);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    const int what = pick(10);
    const int x = pick(std::min(W, 20)), y = pick(std::min(H, 15));
    if (what < 2) {
      // A palette entry into the brush.
      Click(15);  // the pen
      const int e = 1 + pick(12);
      const int px = 448 + 32 * (e / 13) + 5, py = 64 + 32 * (e % 13) + 5;
      plat::headless::SetMouse(px, py, true, false);
      Frame();
      plat::headless::SetMouse(px, py, false, false);
      Frame();
    } else if (what < 6) {
      // A pen press and a few held frames: the snapshot on the press, a stamp on each held frame.
      Click(15);
      const int frames = 1 + pick(3);
      PressCell(x, y, frames);
      undo = model;
      hasUndo = true;
      if (frames > 1) model[static_cast<size_t>(y) * W + x] = g_EditWork.BrushBlock[0][0];
    } else if (what < 8) {
      Click(16);  // the fill
      PressCell(x, y, 1);
      {
        undo = model;
        hasUndo = true;
        const BlockData target = model[static_cast<size_t>(y) * W + x];
        std::vector<std::pair<int, int>> todo{{x, y}};
        std::vector<bool> seen(model.size());
        seen[static_cast<size_t>(y) * W + x] = true;
        while (!todo.empty()) {
          auto [cx, cy] = todo.back();
          todo.pop_back();
          model[static_cast<size_t>(cy) * W + cx] = g_EditWork.BrushBlock[0][0];
          const int nx[4] = {cx - 1, cx + 1, cx, cx}, ny[4] = {cy, cy, cy - 1, cy + 1};
          for (int k = 0; k < 4; ++k) {
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= W || ny[k] >= H) continue;
            const size_t i = static_cast<size_t>(ny[k]) * W + nx[k];
            if (seen[i] || !(model[i] == target)) continue;
            seen[i] = true;
            todo.push_back({nx[k], ny[k]});
          }
        }
      }
    } else {
      Click(11);  // undo: the snapshot back, once
      if (hasUndo) model = undo;
      hasUndo = false;
    }
    const Blocks got = StageBlocks();
    ASSERT_EQ(got.size(), model.size());
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_TRUE(got[i] == model[i]) << "cell " << i % W << "," << i / W << " after kind " << what;
  }
}

}  // namespace
