// Fixed-seed random runs of map editing through the mouse and keys, the stage compared after every step
// against a plain model of the grid: pen strokes, fills and undos on the block layer; then every layer
// with the one-hero rule, facing flips, area copies and their stamps, clipboard pastes, double right
// clicks and scrolling.
#include <algorithm>
#include <optional>
#include <random>
#include <string>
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

// ---- Every layer ----

// A plain statement of map editing on a stage of W x H cells: what each user action does to the grid,
// the brush, the clipboards of stage cells and the one-step undo.
struct MapModel {
  int W = 0, H = 0;
  std::vector<Cell> grid, undo;
  bool hasUndo = false;
  int layer = 0;  // 0 blocks, 1 charas, 2 items
  int scrollX = 0, scrollY = 0;
  int anchorX = -1, anchorY = -1;
  int brushW = 1, brushH = 1;
  BlockData brushBlock[15][20] = {};
  CharaData brushChara[300] = {};
  ItemData brushItem[300] = {};
  std::optional<BlockData> clipBlockA, clipBlockB;
  std::optional<CharaData> clipCharaA, clipCharaB;
  std::optional<ItemData> clipItemA, clipItemB;
  std::optional<ActionData> clipActionA;
  int clipOwnerA = 0;

  Cell& At(int x, int y) { return grid[static_cast<size_t>(y) * W + x]; }

  // A palette entry's chara as the editor hands it out: entry 1 is the hero facing right.
  static CharaData PaletteChara(int n) {
    CharaData c = g_Palette[static_cast<size_t>(n)].chara;
    c.cClass = n == 1 ? CHARA_HERO : CHARA_OTHER;
    c.cFacing = n == 1 ? 1 : 0;
    return c;
  }
  void Snapshot() {
    undo = grid;
    hasUndo = true;
  }
  bool Undo() {
    if (!hasUndo) return false;
    grid = undo;
    hasUndo = false;
    return true;
  }
  void Scroll(int dx, int dy) {
    scrollX = std::clamp(scrollX + dx, 0, W - 20);
    scrollY = std::clamp(scrollY + dy, 0, H - 15);
  }
  // An arrow key without Ctrl: one cell when the view can move.
  void ScrollKey(int dx, int dy) {
    if (dx < 0 && scrollX > 0) --scrollX;
    if (dx > 0 && scrollX < W - 1) scrollX = std::min(scrollX + 1, W - 20);
    if (dy < 0 && scrollY > 0) --scrollY;
    if (dy > 0 && scrollY < H - 1) scrollY = std::min(scrollY + 1, H - 15);
  }
  void Pick(int n) {
    const Cell& e = g_Palette[static_cast<size_t>(n)];
    if (layer == 0) brushBlock[0][0] = e.block;
    if (layer == 1) brushChara[0] = PaletteChara(n);
    if (layer == 2) brushItem[0] = e.item;
    brushW = brushH = 1;
  }
  // One hero on the stage, whatever is written where.
  void Place(int x, int y, const CharaData& src) {
    const size_t here = static_cast<size_t>(y) * W + x;
    const bool cellHero = grid[here].chara.cClass == CHARA_HERO, srcHero = src.cClass == CHARA_HERO;
    if (cellHero && !srcHero) {
      size_t to = grid.size();
      for (size_t i = 0; i < grid.size() && to == grid.size(); ++i)
        if (i != here && grid[i].chara.cClass == CHARA_NONE) to = i;
      if (to == grid.size()) {
        if (here == 0) return;  // nowhere else to go: the hero stays
        to = 0;
      }
      grid[to].chara = PaletteChara(1);
    } else if (srcHero && !cellHero) {
      for (Cell& c : grid)
        if (c.chara.cClass == CHARA_HERO) {
          c.chara = PaletteChara(0);
          c.chara.cGraphic = 0;
          break;
        }
    }
    grid[here].chara = src;
  }
  void Stamp(int X, int Y, bool shift, bool ctrl) {
    for (int i = 0; i < brushH && Y + i < H; ++i)
      for (int j = 0; j < brushW; ++j) {
        if (X + j >= W) continue;
        const bool b = shift ? false : (ctrl || layer == 0);
        const bool c = shift || ctrl || layer == 1;
        const bool it = shift || ctrl || layer == 2;
        if (b) At(X + j, Y + i).block = brushBlock[i][j];
        if (c) Place(X + j, Y + i, brushChara[i * 20 + j]);
        if (it) At(X + j, Y + i).item = brushItem[i * 20 + j];
      }
  }
  void Fill(int X, int Y) {
    Snapshot();
    const BlockData target = At(X, Y).block;
    std::vector<char> seen(grid.size(), 0);
    std::vector<std::pair<int, int>> todo{{X, Y}};
    seen[static_cast<size_t>(Y) * W + X] = 1;
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      const int bx = ((x - X) % brushW + brushW) % brushW, by = ((y - Y) % brushH + brushH) % brushH;
      At(x, y).block = brushBlock[by][bx];
      const std::pair<int, int> next[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& [nx, ny] : next) {
        if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
        const size_t i = static_cast<size_t>(ny) * W + nx;
        if (seen[i] || !(grid[i].block == target)) continue;
        seen[i] = 1;
        todo.push_back({nx, ny});
      }
    }
  }
  // The right release on stage cell (X, Y): the rectangle from the anchor, at most 20 x 15 cells that
  // begin or end at the anchor.
  void CopyArea(int X, int Y, bool shift, bool ctrl) {
    int w = std::abs(X - anchorX) + 1, h = std::abs(Y - anchorY) + 1;
    const int x0 = w <= 20 ? std::min(X, anchorX) : (anchorX > X ? anchorX - 19 : anchorX);
    const int y0 = h <= 15 ? std::min(Y, anchorY) : (anchorY > Y ? anchorY - 14 : anchorY);
    w = std::min(w, 20);
    h = std::min(h, 15);
    brushW = w;
    brushH = h;
    for (int i = 0; i < h && y0 + i < H; ++i)
      for (int j = 0; j < w; ++j) {
        if (x0 + j >= W) continue;
        const Cell& src = At(x0 + j, y0 + i);
        if (shift || ctrl || layer == 1) brushChara[i * 20 + j] = src.chara;
        if (shift || ctrl || layer == 2) brushItem[i * 20 + j] = src.item;
        if (!shift && (ctrl || layer == 0)) brushBlock[i][j] = src.block;
      }
  }
  bool Present(int x, int y) {
    const Cell& c = At(x, y);
    return (layer == 0 ? c.block.cGraphic : layer == 1 ? c.chara.cGraphic : c.item.cGraphic) != 0;
  }
  // Clipboard A takes the part, or on an action page (1..12) that page with its owner's class.
  void CopyA(int x, int y, int page) {
    const Cell& c = At(x, y);
    if (layer == 0) clipBlockA = c.block;
    if (layer == 1 && page == 0) clipCharaA = c.chara;
    if (layer == 2 && page == 0) clipItemA = c.item;
    if (layer != 0 && page != 0) {
      clipActionA = layer == 1 ? c.chara.action[page - 1] : c.item.action[page - 1];
      clipOwnerA = layer == 1 ? c.chara.cClass : 1;
    }
  }
  void CopyB(int x, int y) {
    const Cell& c = At(x, y);
    if (layer == 0) clipBlockB = c.block;
    if (layer == 1) clipCharaB = c.chara;
    if (layer == 2) clipItemB = c.item;
  }
  // False when refused.
  bool PasteA(int x, int y, int page) {
    Cell& c = At(x, y);
    if (layer == 0) {
      if (!clipBlockA) return false;
      c.block = *clipBlockA;
    } else if (page != 0) {
      const int owner = layer == 1 ? c.chara.cClass : 1;
      if (!clipActionA || clipOwnerA != owner) return false;
      (layer == 1 ? c.chara.action[page - 1] : c.item.action[page - 1]) = *clipActionA;
    } else if (layer == 1) {
      if (!clipCharaA || clipCharaA->cClass != c.chara.cClass) return false;
      CharaData pasted = *clipCharaA;
      std::copy(std::begin(c.chara.action), std::end(c.chara.action), pasted.action);
      c.chara = pasted;
    } else {
      if (!clipItemA) return false;
      ItemData pasted = *clipItemA;
      std::copy(std::begin(c.item.action), std::end(c.item.action), pasted.action);
      c.item = pasted;
    }
    return true;
  }
  bool PasteB(int x, int y) {
    Cell& c = At(x, y);
    if (layer == 0 && clipBlockB) c.block = *clipBlockB;
    else if (layer == 1 && clipCharaB && clipCharaB->cClass == c.chara.cClass) c.chara = *clipCharaB;
    else if (layer == 2 && clipItemB) c.item = *clipItemB;
    else return false;
    return true;
  }
};

class EditModelAllLayersTest : public EditorTest {
 protected:
  // The mouse on view cell (column, row) for one frame.
  void AtCell(int column, int row, bool left, bool right = false) {
    plat::headless::SetMouse(32 + 16 * column + 7, 112 + 16 * row + 9, left, right);
    Frame();
  }
  void AtEntry(int n, bool left) {
    plat::headless::SetMouse(448 + 32 * (n / 13) + 11, 64 + 32 * (n % 13) + 13, left, false);
    Frame();
  }
  static std::string Differences(MapModel& m) {
    std::string out;
    for (int y = 0; y < m.H && out.size() < 300; ++y)
      for (int x = 0; x < m.W && out.size() < 300; ++x) {
        const Cell& got = CellAt(g_StageGrid, g_StageHeader, x, y);
        const Cell& want = m.At(x, y);
        const char* layers[3] = {got.block == want.block ? "" : " block", got.chara == want.chara ? "" : " chara",
                                 got.item == want.item ? "" : " item"};
        for (const char* l : layers)
          if (*l) out += " (" + std::to_string(x) + "," + std::to_string(y) + ")" + l;
      }
    return out;
  }
  static std::string BrushDifferences(const MapModel& m) {
    const EditWork& w = g_EditWork;
    std::string out;
    if (w.nBrushW != m.brushW || w.nBrushH != m.brushH) out += " size";
    for (int k = 0; k < 300; ++k) {
      if (!(w.BrushBlock[k / 20][k % 20] == m.brushBlock[k / 20][k % 20])) out += " block " + std::to_string(k);
      if (!(w.BrushChara[k] == m.brushChara[k])) out += " chara " + std::to_string(k);
      if (!(w.BrushItem[k] == m.brushItem[k])) out += " item " + std::to_string(k);
      if (out.size() > 300) break;
    }
    return out;
  }
};

TEST_F(EditModelAllLayersTest, RandomEditsOnEveryLayerMatchAPlainModel) {
  // A 64 x 32 stage with charas, items with texts and look-alike blocks scattered over it, and palette
  // entries whose items carry texts.
  ASSERT_TRUE(ResizeStageWidth(g_StageHeader, g_StageGrid, 64, &g_UndoGrid));
  ASSERT_TRUE(ResizeStageHeight(g_StageHeader, g_StageGrid, 32, &g_UndoGrid));
  const int W = g_StageHeader.nWidth, H = g_StageHeader.nHeight;
  std::mt19937 rng(25110719);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int k = 0; k < 300; ++k) {
    Cell& c = CellAt(g_StageGrid, g_StageHeader, pick(W), pick(H));
    switch (pick(4)) {
      case 0:
        if (c.chara.cClass == CHARA_HERO) break;
        c.chara = CellAt(g_Palette, 2 + pick(60)).chara;
        c.chara.cClass = CHARA_OTHER;
        c.chara.cFacing = static_cast<int8_t>(pick(2));
        c.chara.action[pick(12)].cKind = static_cast<int8_t>(1 + pick(3));
        break;
      case 1:
        c.item = CellAt(g_Palette, 2 + pick(60)).item;
        c.item.message = ItemMessage::FromString(k % 2 ? "ひみつ" : "note");
        c.item.nMessageLength = static_cast<int32_t>(c.item.message.size());
        c.item.action[pick(12)].cKind = static_cast<int8_t>(1 + pick(3));
        break;
      case 2:
        c.block.cGraphic = static_cast<int8_t>(1 + pick(3));
        c.block.cSwitch = static_cast<int8_t>(pick(2));
        break;
      default:
        c.item.cGraphic = static_cast<int8_t>(1 + pick(40));
        break;
    }
  }
  // Entry 0's chara has a graphic of its own, so a removed hero shows that it gets graphic 0.
  CellAt(g_Palette, 0).chara.cGraphic = 7;
  for (int n : {3, 17, 40}) {
    CellAt(g_Palette, n).item.message = ItemMessage::FromString("palette text");
    CellAt(g_Palette, n).item.nMessageLength = 13;
  }
  BumpEditCounter();
  EnterLayer(EDITMODE_BLOCK);

  MapModel m;
  m.W = W;
  m.H = H;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) m.grid.push_back(CellAt(g_StageGrid, g_StageHeader, x, y));
  m.anchorX = g_EditWork.nAnchorX;
  m.anchorY = g_EditWork.nAnchorY;
  plat::headless::SetTimeMs(1000000);
  std::vector<std::string> done;
  auto modifiers = [&](int k) {
    plat::headless::SetKey(plat::kVkShift, k & 1);
    plat::headless::SetKey(plat::kVkControl, (k & 2) != 0);
  };
  // The pen tool and, through the layer button, layer l.
  auto penOn = [&](int l) {
    Click(15);
    while (m.layer != l) {
      Click(13);
      m.layer = (m.layer + 1) % 3;
    }
  };
  // A cell opened with the parameter tool on page p: its stage cell, or nothing when its part is absent.
  auto open = [&](int col, int row, int page) -> std::optional<std::pair<int, int>> {
    AtCell(col, row, true);
    AtCell(col, row, false);
    const int x = m.scrollX + col, y = m.scrollY + row;
    m.anchorX = m.anchorY = -1;
    if (!m.Present(x, y)) return std::nullopt;
    m.anchorX = x;
    m.anchorY = y;
    // The pages wrap: the shorter way round.
    for (int i = 0; i < std::min(page, 13 - page); ++i) Click(page <= 6 ? 22 : 21);
    return std::make_pair(x, y);
  };

  // Palette entries, the hero and the eraser more often than the rest.
  auto entry = [&] {
    const int k = pick(10);
    return k < 3 ? 1 : k < 4 ? 0 : pick(65);
  };
  // The hero's view cell, when the view shows it.
  auto heroCell = [&](int* col, int* row) {
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 20; ++x)
        if (m.At(m.scrollX + x, m.scrollY + y).chara.cClass == CHARA_HERO) {
          *col = x;
          *row = y;
          return true;
        }
    return false;
  };
  // A view cell, most often one whose part on the current layer is present.
  auto presentCell = [&](int* col, int* row) {
    for (int tries = pick(4) ? 200 : 0; tries > 0; --tries) {
      *col = pick(20);
      *row = pick(15);
      if (m.Present(m.scrollX + *col, m.scrollY + *row)) return;
    }
    *col = pick(20);
    *row = pick(15);
  };

  for (int step = 0; step < 400; ++step) {
    const int what = pick(24);
    int col = pick(20), row = pick(15);
    std::string did;
    if (what < 2) {
      // A palette entry into the brush on a layer.
      const int l = pick(3), n = entry();
      penOn(l);
      AtEntry(n, true);
      AtEntry(n, false);
      m.Pick(n);
      did = "pick " + std::to_string(n) + " on layer " + std::to_string(l);
    } else if (what < 7) {
      // A pen stroke over a few cells, plain, with Shift, Ctrl or both.
      const int keys = pick(4), frames = pick(4);
      if (pick(3) == 0) heroCell(&col, &row);
      Click(15);
      modifiers(keys);
      AtCell(col, row, true);
      m.Snapshot();
      int c = col, r = row;
      for (int f = 0; f < frames; ++f) {
        c = std::clamp(c + pick(3) - 1, 0, 19);
        r = std::clamp(r + pick(3) - 1, 0, 14);
        AtCell(c, r, true);
        m.Stamp(m.scrollX + c, m.scrollY + r, keys & 1, keys == 2);
      }
      AtCell(c, r, false);
      modifiers(0);
      did = "stroke keys " + std::to_string(keys) + " frames " + std::to_string(frames);
    } else if (what < 8) {
      // A palette entry picked by the press and dragged straight into the view: the snapshot comes
      // with the first stamp.
      const int n = entry();
      Click(15);
      AtEntry(n, true);
      m.Pick(n);
      AtCell(col, row, true);
      m.Snapshot();
      m.Stamp(m.scrollX + col, m.scrollY + row, false, false);
      AtCell(col, row, false);
      did = "dragged in " + std::to_string(n);
    } else if (what < 10) {
      Click(16);  // the fill, on blocks
      m.layer = 0;
      AtCell(col, row, true);
      AtCell(col, row, false);
      m.Fill(m.scrollX + col, m.scrollY + row);
      did = "fill";
    } else if (what < 12) {
      Click(17);  // the facing tool, on charas
      m.layer = 1;
      presentCell(&col, &row);
      AtCell(col, row, true);
      AtCell(col, row, false);
      m.At(m.scrollX + col, m.scrollY + row).chara.cFacing ^= 1;
      did = "facing";
    } else if (what < 15) {
      // A right drag with the pen or the fill, the view scrolled by arrow keys on the way, released
      // with Shift, Ctrl or both; now and then pressed outside the view, so the old anchor holds.
      const bool fill = pick(2), outside = pick(6) == 0;
      const int keys = pick(4);
      Click(fill ? 16 : 15);
      if (fill) m.layer = 0;
      plat::headless::AdvanceMs(1000);  // a single click, not a double one
      if (outside) {
        plat::headless::SetMouse(400, 200, false, true);
        Frame();
      } else {
        AtCell(col, row, false, true);
        m.anchorX = m.scrollX + col;
        m.anchorY = m.scrollY + row;
      }
      for (int n = pick(4); n > 0; --n) {
        const int dir = pick(4), dx = dir == 0 ? -1 : dir == 1 ? 1 : 0, dy = dir == 2 ? -1 : dir == 3 ? 1 : 0;
        const bool page = pick(2);
        const int vk[4] = {plat::kVkLeft, plat::kVkRight, plat::kVkUp, plat::kVkDown};
        modifiers(page ? 2 : 0);
        Tap(vk[dir]);
        modifiers(0);
        if (page) m.Scroll(20 * dx, 15 * dy);
        else m.ScrollKey(dx, dy);
      }
      const int c = pick(20), r = pick(15);
      AtCell(c, r, false, true);
      modifiers(keys);
      AtCell(c, r, false, false);
      modifiers(0);
      if (m.anchorX != -1 && m.anchorY != -1) m.CopyArea(m.scrollX + c, m.scrollY + r, keys & 1, keys == 2);
      did = std::string("area copy keys ") + std::to_string(keys) + (outside ? " from outside" : "");
    } else if (what < 19) {
      // A stage cell's part (or one of its action pages) into clipboard A or B and pasted on another.
      const int l = (pick(5) + 1) / 2, page = l == 0 || pick(3) ? 0 : 1 + pick(12);
      const bool viaB = pick(2);
      penOn(l);
      Click(18);
      m.anchorX = m.anchorY = -1;
      presentCell(&col, &row);
      if (const auto from = open(col, row, page)) {
        Click(viaB ? 27 : 25);
        if (viaB) m.CopyB(from->first, from->second);
        else m.CopyA(from->first, from->second, page);
      }
      int c = 0, r = 0;
      presentCell(&c, &r);
      const int toPage = pick(3) ? page : (l == 0 ? 0 : pick(13));
      if (const auto to = open(c, r, toPage)) {
        TakeSounds();
        Click(viaB ? 28 : 26);
        const bool pasted = viaB ? m.PasteB(to->first, to->second) : m.PasteA(to->first, to->second, toPage);
        const std::vector<int> sounds = TakeSounds();
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back(), pasted ? SOUND_DECIDE : SOUND_ERROR) << "step " << step;
      }
      did = std::string("paste ") + (viaB ? "B" : "A") + " layer " + std::to_string(l) + " pages " +
            std::to_string(page) + "," + std::to_string(toPage);
    } else if (what < 20) {
      const int n = pick(8);
      const int dx[8] = {-20, -1, 1, 20, 0, 0, 0, 0}, dy[8] = {0, 0, 0, 0, -15, -1, 1, 15};
      Click(n);
      m.Scroll(dx[n], dy[n]);
      did = "scroll button " + std::to_string(n);
    } else if (what == 23) {
      // A double right click with the pen or the fill: its first click copies the cell into the brush, the
      // second opens the cell when its part is present; then a left click on another cell, which only
      // closes that panel, else is the tool's.
      const bool fill = pick(2);
      Click(fill ? 16 : 15);
      if (fill) m.layer = 0;
      if (pick(2)) presentCell(&col, &row);
      plat::headless::AdvanceMs(1000);
      AtCell(col, row, false, true);
      AtCell(col, row, false, false);
      m.anchorX = m.scrollX + col;
      m.anchorY = m.scrollY + row;
      m.CopyArea(m.anchorX, m.anchorY, false, false);
      AtCell(col, row, false, true);
      AtCell(col, row, false, false);
      const bool opened = m.Present(m.anchorX, m.anchorY);
      if (!opened) m.anchorX = m.anchorY = -1;
      EXPECT_EQ(Editor()->m_nPanel, opened ? 1 : 0) << "step " << step;
      EXPECT_EQ(Editor()->m_bPenParamIn, opened ? 1 : 0) << "step " << step;
      const int c = pick(20), r = pick(15);
      AtCell(c, r, true);
      AtCell(c, r, false);
      if (opened) {
        m.anchorX = m.anchorY = -1;
      } else if (fill) {
        m.Fill(m.scrollX + c, m.scrollY + r);
      } else {
        m.Snapshot();
      }
      EXPECT_EQ(Editor()->m_nPanel, 0) << "step " << step;
      EXPECT_EQ(Editor()->m_bPenParamIn, 0) << "step " << step;
      did = std::string("double click ") + (opened ? "opened" : "on nothing");
    } else {
      TakeSounds();
      Click(11);
      const bool undone = m.Undo();
      EXPECT_EQ(TakeSounds(), std::vector<int>{undone ? SOUND_DECIDE : SOUND_ERROR}) << "step " << step;
      did = "undo";
    }
    done.push_back(did);
    const std::string diff = Differences(m), brush = BrushDifferences(m);
    if (!diff.empty() || !brush.empty() || Editor()->m_nScrollX != m.scrollX || Editor()->m_nScrollY != m.scrollY ||
        (Editor()->m_nUndoLayer != 0) != m.hasUndo || g_EditWork.nAnchorX != m.anchorX ||
        g_EditWork.nAnchorY != m.anchorY) {
      std::string last;
      for (size_t i = done.size() > 6 ? done.size() - 6 : 0; i < done.size(); ++i) last += "\n  " + done[i];
      FAIL() << "step " << step << " after:" << last << "\ncells:" << diff << "\nbrush:" << brush << "\nscroll "
             << Editor()->m_nScrollX << "," << Editor()->m_nScrollY << " model " << m.scrollX << "," << m.scrollY
             << "; undo " << Editor()->m_nUndoLayer << " model " << m.hasUndo << "; anchor " << g_EditWork.nAnchorX
             << "," << g_EditWork.nAnchorY << " model " << m.anchorX << "," << m.anchorY;
    }
    int heroes = 0;
    for (const Cell& c : m.grid) heroes += c.chara.cClass == CHARA_HERO;
    ASSERT_EQ(heroes, 1) << "step " << step;
  }
}

}  // namespace
