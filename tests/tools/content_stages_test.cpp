// The built-in stages and the game composition as generated, and the design check that guards them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "base/settings.h"
#include "content_support.h"
#include "platform/host/headless/headless.h"
#include "platform/message.h"
#include "platform/text.h"
#include "stage/edit_data.h"
#include "stage/stage_hooks.h"
#include "stage/stage_loader.h"
#include "stage_design.h"
#include "support/temp_dir.h"

using namespace content_test;

namespace {

// The composition as the program reads it, and as it would be without the file.
TEST(ContentStages, TheCompositionHoldsTheProgramDefaults) {
  std::vector<uint8_t> b;
  ASSERT_TRUE(ReadAll(GamePath("user_data/Construction.cnstxk"), &b));
  ASSERT_EQ(b.size(), 104u);
  // The tag is four bytes with its closing NUL, so a fixed length is compared rather than a
  // string.
  EXPECT_EQ(std::memcmp(b.data(), "411\0", 4), 0);
  const std::string old = plat::BaseDir();
  plat::SetBaseDir(OSTRELLE_GAME_DIR);
  Construction read, def;
  // Filled with a pattern so that a field the reader leaves unwritten differs from the default
  // instead of matching by luck.
  std::memset(&read, 0x55, sizeof read);
  const bool ok = ReadConstruction(kConstructionPath, &read);
  // Restored before the assertion, which would leave the test at once and keep the changed base
  // directory for later tests.
  plat::SetBaseDir(old);
  ASSERT_TRUE(ok);
  SetDefaultConstruction(&def);
  EXPECT_EQ(std::memcmp(&read, &def, sizeof read), 0);
  EXPECT_EQ(read.nWorldCount, gen::kBuiltinWorlds);
  EXPECT_EQ(read.nHellCount, gen::kBuiltinHellStages);
}

// Stages per world, from the files on disk (UTF-8 names).
std::vector<int> StagesPerWorld() {
  std::vector<int> n(gen::kBuiltinWorlds + 1, 0);
  // Counts from 1 to the first gap: with 1-1, 1-2 and 1-4 on disk world 1 has 2 stages, and the
  // extra file shows up in the comparison of names below. Index 0 stays unused.
  for (int w = 1; w <= gen::kBuiltinWorlds; ++w)
    while (std::filesystem::exists(GamePath(Utf8(u8"data/通常") + std::to_string(w) + "-" +
                                            std::to_string(n[w] + 1) + ".stgxk411")))
      ++n[w];
  return n;
}

TEST(ContentStages, DataHoldsExactlyTheStagesTheCompositionImplies) {
  const std::vector<int> perWorld = StagesPerWorld();
  std::set<std::string> expected;
  for (int w = 1; w <= gen::kBuiltinWorlds; ++w) {
    EXPECT_GE(perWorld[w], 4) << "world " << w;
    EXPECT_LE(perWorld[w], 6) << "world " << w;
    for (int s = 1; s <= perWorld[w]; ++s)
      expected.insert(Utf8(u8"通常") + std::to_string(w) + "-" + std::to_string(s) + ".stgxk411");
  }
  for (int n = 1; n <= gen::kBuiltinHellStages; ++n) expected.insert(Utf8(u8"地獄") + std::to_string(n) + ".stgxk411");
  std::set<std::string> found;
  // Every entry counts, folders too, so set equality catches a stray file as well as a missing
  // stage.
  for (const auto& e : std::filesystem::directory_iterator(GamePath("data"))) found.insert(e.path().filename().string());
  EXPECT_EQ(found, expected);
}

// Loads built-in stages headless, by the names the select scene and the next stage build.
class BuiltinStage : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::Reset();
    oldBase_ = plat::BaseDir();
    plat::SetBaseDir(OSTRELLE_GAME_DIR);
    // Reports success without building a surface, so loading here does not depend on background
    // drawing.
    SetBackgroundSurfaceBuilder([](const char*) { return true; });
    window_ = plat::CreateMainWindow("content test", 640, 480, [](plat::Window*, uint32_t, uintptr_t, intptr_t) {
      return intptr_t{0};
    });
    // Stands in for the program's message loop during a load: no messages are seen and a quit is
    // ignored, but requests to the main thread are still served.
    StageLoaderPump pump;
    pump.peek = [](plat::Msg*) { return false; };
    pump.dispatch = [](const plat::Msg&) {};
    pump.postQuit = [](int) {};
    pump.serve = plat::ServeMainThreadRequests;
    // The program's own clock: a millisecond per look at the worker timed a busy machine's load out.
    pump.clock = DefaultStageLoaderPump().clock;
    pump.idle = [] { std::this_thread::yield(); };
    SetStageLoaderPump(pump);
    StageLoaderScreen screen;
    screen.drawLoading = [] {};
    screen.present = [] {};
    SetStageLoaderScreen(screen);
    // Loaded copies these globals, so they start from the defaults and not from what an earlier
    // test left.
    CreateDefaultPalette(g_Palette, g_BlockNames, g_CharaNames, g_ItemNames);
  }
  void TearDown() override {
    // The worker stops first; the pump, grid and window below must not go while it can still use
    // them.
    g_StageLoader.m_Thread.Stop();
    SetStageLoaderPump(DefaultStageLoaderPump());
    SetStageLoaderScreen(DefaultStageLoaderScreen());
    SetBackgroundSurfaceBuilder(nullptr);
    FreeItemMessages(g_StageGrid, true);
    plat::DestroyWindow(window_);
    plat::SetBaseDir(oldBase_);
  }
  // baseName is CP932, as the program builds it.
  bool Load(const std::string& baseName) { return LoadNewestStageFile(baseName.c_str()) == 1; }
  // Copies the loader's globals into the form the generator checks, so stage files are judged by
  // the same rules as designs about to be written. Call it only after a Load that succeeded.
  gen::StageDesign Loaded(const std::string& file) {
    gen::StageDesign d;
    d.file = file;
    d.header = g_StageHeader;
    d.grid = g_StageGrid;
    d.pal.palette = g_Palette;
    std::memcpy(d.pal.blockNames, g_BlockNames, sizeof g_BlockNames);
    std::memcpy(d.pal.charaNames, g_CharaNames, sizeof g_CharaNames);
    std::memcpy(d.pal.itemNames, g_ItemNames, sizeof g_ItemNames);
    return d;
  }
  // Stage clear values of the stage's goals (free and carried items alike), and its points.
  void Goals(std::vector<int>* clears, int* points) {
    *points = 0;
    // clears is added to, not emptied, so the caller passes an empty vector; points is reset.
    for (const Cell& c : g_StageGrid) {
      if (c.item.cGraphic == 0) continue;
      // 0 is a goal too, leading to the next stage, so only a negative value means no goal.
      if (c.item.cStageClear >= 0) clears->push_back(c.item.cStageClear);
      if (c.item.cScore > 0) *points += c.item.cScore;
    }
  }

  std::string oldBase_;
  plat::Window* window_ = nullptr;
};

TEST_F(BuiltinStage, EveryStageLoadsPassesTheDesignCheckAndLeadsForward) {
  const std::vector<int> perWorld = StagesPerWorld();
  // Background and music of each world's first stage; a pair may open just one world.
  std::set<std::pair<int, std::string>> firstLooks;
  for (int w = 1; w <= gen::kBuiltinWorlds; ++w) {
    for (int s = 1; s <= perWorld[w]; ++s) {
      SCOPED_TRACE("world " + std::to_string(w) + " stage " + std::to_string(s));
      // The select scene asks for stage 1, the next stage for the others: the same form of name.
      ASSERT_TRUE(Load("data\\通常" + std::to_string(w) + "-" + std::to_string(s) + ".stgxk"));
      std::string err;
      EXPECT_TRUE(gen::CheckDesign(Loaded("world stage"), OSTRELLE_GAME_DIR, &err)) << err;
      std::vector<int> clears;
      int points = 0;
      Goals(&clears, &points);
      EXPECT_GT(points, 0);
      ASSERT_FALSE(clears.empty());
      for (int k : clears) {
        // 0 means the stage after this one, another value names the stage itself. In a world of 5,
        // stage 3 with 0 gives 4 and passes; stage 5 with 0 gives 6, past the end.
        const int next = k == 0 ? s + 1 : k;
        EXPECT_GT(next, s) << "a goal leads back to stage " << k;
        // Every goal but the last stage's leads to a stage that exists; the last stage's past the end.
        if (s < perWorld[w]) EXPECT_LE(next, perWorld[w]);
        else EXPECT_GT(next, perWorld[w]);
      }
      if (s == 1) {
        const std::string music(g_StageHeader.szBgmFile);
        EXPECT_TRUE(firstLooks.insert({g_StageHeader.nBackground, music}).second)
            << "background " << g_StageHeader.nBackground << " with " << music << " opens another world too";
      }
    }
  }
  for (int n = 1; n <= gen::kBuiltinHellStages; ++n) {
    SCOPED_TRACE("hell stage " + std::to_string(n));
    ASSERT_TRUE(Load("data\\地獄" + std::to_string(n) + ".stgxk"));
    std::string err;
    EXPECT_TRUE(gen::CheckDesign(Loaded("hell stage"), OSTRELLE_GAME_DIR, &err)) << err;
    std::vector<int> clears;
    int points = 0;
    // Hell stages must have points and a goal, but where the goals lead is not checked.
    Goals(&clears, &points);
    EXPECT_GT(points, 0);
    EXPECT_FALSE(clears.empty());
  }
}

// A small stage that passes the check; each case breaks one thing.
gen::Blueprint ValidStage() {
  gen::Blueprint b;
  b.name = "test";
  b.music = "Stage01";
  // Columns and rows count from 0, and the expected messages rely on these places: H is (1, 12), o
  // (3, 12) and w (5, 12). Moving one means changing those texts.
  b.rows = {"", "", "", "", "", "", "", "", "", "", "", "", " H o w  G", "#########"};
  Cell hero, ground, coin, walker, goal;
  hero.chara = gen::Hero();
  ground.block = gen::Block(1);
  coin.item = gen::Item(1, 1);
  walker.chara = gen::Chara(2, 1, 1);
  goal.item = gen::Goal(17);
  b.legend['H'].cell = hero;
  b.legend['#'].cell = ground;
  b.legend['o'].cell = coin;
  b.legend['w'].cell = walker;
  b.legend['G'].cell = goal;
  // Given as escapes because a narrow literal here is CP932 while this message is UTF-8.
  b.legend['o'].message = "\xE3\x82\xB3\xE3\x82\xA4\xE3\x83\xB3";  // UTF-8 "コイン"
  return b;
}

// breakIt edits a fresh ValidStage; lambdas without captures convert to this plain pointer.
// message is the error text without its leading program and file name.
struct BrokenCase {
  const char* what;
  void (*breakIt)(gen::Blueprint& b);
  const char* message;
};

const BrokenCase kBroken[] = {
    {"no hero", [](gen::Blueprint& b) { b.rows[12] = "   o w  G"; }, "0 heroes (exactly one is needed)"},
    {"two heroes", [](gen::Blueprint& b) { b.rows[11] = "       H"; }, "2 heroes (exactly one is needed)"},
    {"no goal", [](gen::Blueprint& b) { b.rows[12] = " H o w"; }, "no goal (an item with stage clear 0..9)"},
    {"a chara speed one past its row's maximum", [](gen::Blueprint& b) { b.legend['w'].cell.chara.cSpeed = 21; },
     "cell (5, 12) chara row 14 (speed) is 21, outside -20..20"},
    {"a switched-off row that is not 0",
     [](gen::Blueprint& b) {
       // With 0 as the second argument the speed range shrinks to 0..0, where the walker's 1
       // allows -20..20, so the speed of 1 set next is refused.
       b.legend['w'].cell.chara = gen::Chara(2, 0);
       b.legend['w'].cell.chara.cSpeed = 1;
     },
     "cell (5, 12) chara row 14 (speed) is 1, outside 0..0"},
    {"a chara size byte 0", [](gen::Blueprint& b) { b.legend['w'].cell.chara.cSize = 0; },
     "cell (5, 12) chara row 5 (size) is 0, outside 1..10"},
    {"an item size byte 0", [](gen::Blueprint& b) { b.legend['o'].cell.item.cSize = 0; },
     "cell (3, 12) item row 11 (size) is 0, outside 1..10"},
    {"a hero jump page with a timing", [](gen::Blueprint& b) { b.legend['H'].cell.chara.action[0].cTiming = 5; },
     "cell (1, 12) chara page 1 row 1 (timing) is 5, outside 0..0"},
    {"width 48", [](gen::Blueprint& b) { b.width = 48; }, "header width 48 is not a stage width (32, 64, 128, 256, 512)"},
    {"height 14", [](gen::Blueprint& b) { b.height = 14; }, "header height 14 is outside 15..512"},
    {"a music file that does not exist", [](gen::Blueprint& b) { b.music = "Stage09"; },
     "header music midi\\Stage09.mid is no file under midi/"},
    {"an item message with no CP932 form",
     [](gen::Blueprint& b) { b.legend['o'].message = "\xF0\x9F\x98\x80"; },  // an emoji
     "cell (3, 12) item message has no CP932 form"},
    {"a character without a legend entry", [](gen::Blueprint& b) { b.rows[12][7] = 'q'; },
     "cell (7, 12) has no legend entry for 'q'"},
};

TEST(DesignCheck, RefusesBrokenDesignsNamingTheCellAndRowAndWritesNothing) {
  TempDir game;
  // Four bytes are enough, as the check needs the music file to be there. Without it the valid
  // stage would fail too.
  game.Write("midi/Stage01.mid", "MThd");
  std::string err;
  // Shows that the base design passes and that writing works, so the failures below come from the
  // broken part.
  ASSERT_TRUE(gen::WriteStages(game.path(), {ValidStage()}, &err)) << err;
  ASSERT_TRUE(std::filesystem::exists(game / "data/test.stgxk411"));
  for (const BrokenCase& c : kBroken) {
    SCOPED_TRACE(c.what);
    // Clears the output of the successful write above, or the last check would find an old folder.
    std::filesystem::remove_all(game / "data");
    gen::Blueprint broken = ValidStage();
    c.breakIt(broken);
    gen::Blueprint good = ValidStage();
    good.name = "good";
    err.clear();
    // The good stage comes first: nothing is written until every design has passed.
    EXPECT_FALSE(gen::WriteStages(game.path(), {good, broken}, &err));
    // Comparing the whole text also proves that the broken design was refused and not the good one
    // before it.
    EXPECT_EQ(err, std::string("gen_content: data/test.stgxk411: ") + c.message);
    // The folder itself must be absent, so it too may be created only after the checks.
    EXPECT_FALSE(std::filesystem::exists(game / "data"));
  }
}

}  // namespace
