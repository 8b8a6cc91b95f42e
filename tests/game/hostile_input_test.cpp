// Stage bytes that index tables, shift, divide or feed a square root, from files the editor did not
// write: play goes on with defined values and every position stays finite and inside the map.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "base/frame_timing.h"
#include "game/play_map.h"
#include "game_fixture.h"

namespace {

using HostileInputTest = GameTest;

// Finite speeds are asked for separately, since a bad speed may not have reached the position yet.
// The right and bottom edges must stay strictly below the world size, while 0 is allowed at the
// left and top.
bool InsideTheMap(const GameObject& o, const GameScene& g) {
  return std::isfinite(o.m_dX) && std::isfinite(o.m_dY) && std::isfinite(o.m_dVX) && std::isfinite(o.m_dVY) &&
         o.m_dX >= 0 && o.m_dRight < g.m_ScrollX.m_nWorldSize && o.m_dY >= 0 && o.m_dBottom < g.m_ScrollY.m_nWorldSize;
}

// One hostile value or pair of values, applied through whichever hook is set. The others stay
// empty and must be tested before the call, because calling an empty std::function throws.
struct HostileCase {
  const char* name;
  std::function<void(ActionData&)> page;
  std::function<void(CharaData&)> chara;
  std::function<void(Cell&)> cell;
  bool outOfRange;  // the guarded access catches an index
};

TEST_F(HostileInputTest, HostilePagesAndCellsPlayOnWithDefinedValues) {
  const HostileCase cases[] = {
      {"shot movement 5", [](ActionData& a) { a.cShotMove = 5; }, {}, {}, false},
      {"shot movement -1", [](ActionData& a) { a.cShotMove = -1; }, {}, {}, false},
      {"shot movement 127", [](ActionData& a) { a.cShotMove = 127; }, {}, {}, false},
      {"action graphic -1", [](ActionData& a) { a.cGraphic = -1; }, {}, {}, false},
      {"action graphic 127", [](ActionData& a) { a.cGraphic = 127; }, {}, {}, false},
      {"shot size -1", [](ActionData& a) { a.cSize = -1; }, {}, {}, false},
      {"shot size 127", [](ActionData& a) { a.cSize = 127; }, {}, {}, false},
      {"range -80 with speed", [](ActionData& a) { a.cDistance = -80; }, {}, {}, false},
      {"range 127 with speed -128", [](ActionData& a) { a.cDistance = 127; a.cSpeed = -128; }, {}, {}, false},
      {"range 127 without speed", [](ActionData& a) { a.cDistance = 127; a.cSpeed = 0; }, {}, {}, false},
      {"range 3 at speed 127", [](ActionData& a) { a.cDistance = 3; a.cSpeed = 127; }, {}, {}, false},
      {"pierce 7", [](ActionData& a) { a.cPierce = 7; }, {}, {}, false},
      {"shot faction 9", [](ActionData& a) { a.cFaction = 9; }, {}, {}, true},
      {"shot faction -2", [](ActionData& a) { a.cFaction = -2; }, {}, {}, true},
      {"chara size 0", {}, [](CharaData& c) { c.cSize = 0; }, {}, false},
      {"chara size -1", {}, [](CharaData& c) { c.cSize = -1; }, {}, false},
      {"chara size 127", {}, [](CharaData& c) { c.cSize = 127; }, {}, false},
      {"chara faction 127", {}, [](CharaData& c) { c.cFaction = 127; }, {}, true},
      {"chara HP 0", {}, [](CharaData& c) { c.byHP = 0; }, {}, false},
      {"chara friction -128", {}, [](CharaData& c) { c.cFriction = -128; }, {}, false},
      {"block switch 127", {}, {}, [](Cell& c) { c.block.cSwitch = 127; }, false},
      {"block switch -128", {}, {}, [](Cell& c) { c.block.cSwitch = -128; }, false},
      {"block switch 33", {}, {}, [](Cell& c) { c.block.cSwitch = 33; }, false},
      {"block hit type 5", {}, {}, [](Cell& c) { c.block.cHitType = 5; }, false},
      {"block hit type -3", {}, {}, [](Cell& c) { c.block.cHitType = -3; }, false},
      {"item switch -128", {}, {}, [](Cell& c) { c.item.cAppearSwitch = -128; c.item.cGraphic = 3; }, false},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is checked as a whole at the end of each case, so the file and the started flag are
    // reset; a line left by the case before would count for this one.
    std::filesystem::remove(dir_ / "debug.txt");
    SetLogFile(1, "debug.txt");
    g_LogStarted = 0;
    {
      PlayHarness p;
      std::map<char, Cell> t = DefaultTemplates();
      // Starts as a copy of the solid block, so cases without a cell hook play on an ordinary map.
      t['h'] = t['#'];
      if (c.cell) c.cell(t['h']);
      p.Build({"................", "....h...........", "..........h.....", "................", "################"},
              {.hitLevel = 3, .frameRate = 120}, t);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 16; ++x) {
          const Cell& cell = CellAt(g_StageGrid, g_StageHeader, x, y);
          // A nonzero graphic marks a cell that holds an item, which is why the item case sets
          // graphic 3 beside its switch.
          if (cell.item.cGraphic) p.AddItem(cell.item, x, y);
        }
      CharaData cd = TestChara();
      if (c.chara) c.chara(cd);
      TestActor& hero = p.AddActor(cd, MapX(2), MapY(0), 1);
      TestActor& chara = p.AddActor(cd, MapX(12), MapY(0), 2);
      // The result is 1 when the loss uses up the last HP. Starting from 0 counts the same as
      // starting from 1.
      EXPECT_EQ(hero.ChangeHP(-1), cd.byHP <= 1 ? 1 : 0);
      ActionState st;
      ActionData jump;
      jump.cKind = ACTION_JUMP;
      jump.cDuration = -128;
      hero.CalcActionTimes(st, jump);
      // A square root of a negative number would give NaN, which isfinite refuses. The value then
      // becomes the hero's speed, so the frames below play on with it.
      EXPECT_TRUE(std::isfinite(st.dValue));
      hero.m_dVY = st.dValue;
      ActionData moveA;
      moveA.cKind = ACTION_MOVE_A;
      moveA.cImpact = 20;
      hero.CalcActionTimes(st, moveA);
      // The state is reused from the jump, so Move A has to write its own 0 over the old value.
      EXPECT_EQ(st.dValue, 0);
      for (int i = 0; i < 12; ++i) {
        ActionData page = ShotPage(SHOTMOVE_WAVE_UP, 6, 0, 2);
        // Cycles through movements 0 to 4 before the case's hook runs, so a hook that sets the
        // movement overrides it in all twelve shots.
        page.cShotMove = int8_t(i % 5);
        if (c.page) c.page(page);
        PlayActionSound(page.cGraphic);
        // Odd shots come from the hero and even ones from the other chara, with directions that
        // vary too: shot 0 flies at (-1, -0.5), shot 5 at (1, 0.5).
        p.Fire(i % 2 ? hero : chara, page, (i % 2 ? hero : chara).m_dX, MapY(1) + i, i % 3 - 1.0, i % 2 - 0.5);
      }
      p.Run(100);
      for (const TestActor& a : p.actors) EXPECT_TRUE(InsideTheMap(a, p.scene));
      for (const ShotList* list : {&p.heroShots, &p.scene.m_ShotList})
        for (const Shot& s : *list) EXPECT_TRUE(InsideTheMap(s, p.scene)) << s.m_dX << " " << s.m_dY;
      for (const Item& item : g_Items) EXPECT_TRUE(InsideTheMap(item, p.scene));
    }
    // Compared both ways: faction 9 must leave an out-of-range line, and shot movement 5 must not.
    // The harness is already gone here, so anything logged while it was torn down counts as well.
    EXPECT_EQ(HasOutOfRangeLine(DebugText()), c.outOfRange);
  }
}

}  // namespace
