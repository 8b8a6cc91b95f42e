/*
 * Checks the schema that describes each editable parameter: its name, range and default, the names
 * of its values, and the record field it edits. GetParamDesc is asked through the Get helper, with
 * small records from Chara and Page that set just the fields the answer depends on. Further tests
 * walk the tables for characters the bitmap font cannot show, and check that the default palette
 * and FillParamDefaults store the defaults the schema gives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "stage/edit_data.h"
#include "stage/param_schema.h"

namespace {

// The parts of a ParamDesc the tests compare, with the name copied into a string. The two
// operators below let EXPECT_EQ compare and print it.
struct Desc {
  std::string name;
  int min, max, def;
};
bool operator==(const Desc& a, const Desc& b) {
  return a.name == b.name && a.min == b.min && a.max == b.max && a.def == b.def;
}
std::ostream& operator<<(std::ostream& os, const Desc& d) {
  return os << "{" << d.name << ", " << d.min << ".." << d.max << ", " << d.def << "}";
}

// Layer 2 goes with a block, 3 with a chara and 4 with an item; the pointers of the other layers
// are null. Page 0 asks for a row of the record itself, pages from 1 for a row of an action page,
// which is passed in a.
Desc Get(int row, int page, int layer, const BlockData* b, const CharaData* c, const ItemData* i,
         const ActionData* a) {
  ParamDesc d;
  GetParamDesc(&d, row, page, layer, b, c, i, a);
  return {d.name, d.min, d.max, d.def};
}

// Class 1 is the hero and 2 another chara. Movement matters only for the second, inertia changes
// the maximum speed row of the first.
CharaData Chara(int8_t cls, int8_t move = 0, int8_t inertia = 0) {
  CharaData c;
  c.cClass = cls;
  c.cMoveType = move;
  c.cInertia = inertia;
  return c;
}

// The key defaults to 0, which switches the timing row off for a hero, so cases that are not about
// the key pass -1.
ActionData Page(int8_t kind, int8_t key = 0, int8_t formation = 0) {
  ActionData a;
  a.cKind = kind;
  a.cKey = key;
  a.cFormation = formation;
  return a;
}

TEST(ParamSchema, OverridesFollowTheFieldsTheyDependOn) {
  BlockData jump;
  jump.cAction = 1;
  BlockData noJump;
  noJump.cAction = 2;
  // Same class, three movement types: 0 switches the speed row off, 3 gives the range row -1..10,
  // and 4 limits speed to -1..1.
  CharaData still = Chara(2, 0), roam = Chara(2, 3), bounce = Chara(2, 4);
  CharaData heroNoInertia = Chara(1, 0, 0), heroInertia = Chara(1, 0, 1);
  CharaData other = Chara(2);
  ItemData item;
  // A row that is switched off reads 0, 0, 0 but keeps a name. A maximum of -1 stands for 255, the
  // same byte seen as signed, as in the HP row 1..-1. Item rows use -127 as the default for
  // "unchanged".
  struct Case {
    const char* what;
    Desc got, want;
  } cases[] = {
      {"block action 1 row 7", Get(7, 0, 2, &jump, nullptr, nullptr, nullptr), {"^ｼﾞｬﾝﾌﾟ@ﾘｮｸ", 1, 20, 7}},
      {"block action 2 row 7", Get(7, 0, 2, &noJump, nullptr, nullptr, nullptr), {"^ｱｸｼｮﾝ@ﾁ", 0, 0, 0}},
      {"movement 0 speed off", Get(14, 0, 3, nullptr, &still, nullptr, nullptr), {"^ｽﾋﾟｰﾄﾞ@", 0, 0, 0}},
      {"movement 0 flight kept", Get(13, 0, 3, nullptr, &still, nullptr, nullptr), {"ﾋｺｳ", 0, 4, 0}},
      {"movement 3 range", Get(16, 0, 3, nullptr, &roam, nullptr, nullptr), {"ｲﾄﾞｳﾊﾝｲ", -1, 10, 3}},
      {"movement 4 speed", Get(14, 0, 3, nullptr, &bounce, nullptr, nullptr), {"^ｽﾋﾟｰﾄﾞ@", -1, 1, 1}},
      {"movement 4 clone range", Get(19, 0, 3, nullptr, &bounce, nullptr, nullptr), {"ﾌﾞﾝｼﾝﾊﾝｲ", 0, 10, 1}},
      {"hero ignores movement", Get(14, 0, 3, nullptr, &heroNoInertia, nullptr, nullptr), {"^ｽﾋﾟｰﾄﾞ@", 0, 20, 4}},
      {"hero inertia 0 max speed off", Get(22, 0, 3, nullptr, &heroNoInertia, nullptr, nullptr),
       {"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 0, 0}},
      {"hero inertia 1 max speed", Get(22, 0, 3, nullptr, &heroInertia, nullptr, nullptr),
       {"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, 4}},
      {"other chara inertia name", Get(20, 0, 3, nullptr, &other, nullptr, nullptr), {"ｶﾝｾｲ^ﾀｲﾌﾟ", 0, 0, 0}},
      {"HP unsigned to 255", Get(8, 0, 3, nullptr, &other, nullptr, nullptr), {"HP", 1, -1, 10}},
      {"item size unchanged", Get(11, 0, 4, nullptr, nullptr, &item, nullptr), {"ｷｮﾀﾞｲｶ", 1, 10, -127}},
      {"item message", Get(21, 0, 4, nullptr, nullptr, &item, nullptr), {"^ﾒｯｾｰｼﾞ@", -126, -126, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ParamSchema, ActionPagesFollowKindFormationAndTiming) {
  CharaData hero = Chara(1), other = Chara(2);
  ItemData item;
  // Formation 2 gives row 18 an angle of 0..120 only with kind 1. The same formation on kind 2
  // leaves the row off.
  ActionData warp = Page(9, -1), sword = Page(11, -1), summon = Page(3, -1), spread = Page(1, -1, 2);
  // Key -2 is the automatic one: a hero's timing row is open with it and off with key 0. Another
  // chara keeps the timing row whatever its key is.
  ActionData jumpSpread = Page(2, -1, 2), burst = Page(4, -1, 4), noKey = Page(1, 0), autoKey = Page(1, -2);
  ActionData keyFive = Page(1, 5), move = Page(5, -1), warpMove = Page(8, -1);
  // The speed case passes a null page, which is allowed: the row then keeps its plain range
  // -20..20 and default 3. Where minimum and maximum are equal, as in 4, 4, 4 for kind 11, the
  // value is fixed.
  struct Case {
    const char* what;
    Desc got, want;
  } cases[] = {
      {"kind 9 timing", Get(1, 1, 3, nullptr, &other, nullptr, &warp), {"^ﾀｲﾐﾝｸﾞ@", 0, 120, 30}},
      {"kind 9 interval", Get(2, 1, 3, nullptr, &other, nullptr, &warp), {"ｼﾖｳｶﾝｶｸ", 0, 120, 60}},
      {"kind 9 duration", Get(3, 1, 3, nullptr, &other, nullptr, &warp), {"ｼﾖｳｼﾞｶﾝ", 1, 120, 30}},
      {"kind 11 duration", Get(3, 2, 3, nullptr, &hero, nullptr, &sword), {"ｼﾖｳｼﾞｶﾝ", 4, 4, 4}},
      {"kind 11 damage", Get(8, 2, 3, nullptr, &hero, nullptr, &sword), {"^ﾀﾞﾒｰｼﾞ@", 0, -1, 10}},
      {"kind 3 graphic", Get(6, 3, 3, nullptr, &other, nullptr, &summon), {"ｼｮｳｶﾝ^ｷｬﾗ@", 2, 64, 2}},
      {"formation 2 row 18", Get(18, 1, 3, nullptr, &other, nullptr, &spread), {"ｶｸﾄﾞ", 0, 120, 30}},
      {"formation only for shots", Get(18, 1, 3, nullptr, &other, nullptr, &jumpSpread), {"Fｼﾞｮｳﾎｳ", 0, 0, 0}},
      {"formation 4 switches off", Get(18, 1, 4, nullptr, nullptr, &item, &burst), {"Fｼﾞｮｳﾎｳ", 0, 0, 0}},
      {"kind 0 all off", Get(14, 1, 3, nullptr, &other, nullptr, nullptr), {"^ｽﾋﾟｰﾄﾞ@", -20, 20, 3}},
      {"hero key 0: timing off", Get(1, 1, 3, nullptr, &hero, nullptr, &noKey), {"^ﾀｲﾐﾝｸﾞ@", 0, 0, 0}},
      {"hero automatic: timing", Get(1, 1, 3, nullptr, &hero, nullptr, &autoKey), {"^ﾀｲﾐﾝｸﾞ@", 0, 120, 0}},
      {"item key 5: timing off", Get(1, 1, 4, nullptr, nullptr, &item, &keyFive), {"^ﾀｲﾐﾝｸﾞ@", 0, 0, 0}},
      {"other chara keeps timing", Get(1, 1, 3, nullptr, &other, nullptr, &noKey), {"^ﾀｲﾐﾝｸﾞ@", 0, 120, 0}},
      {"kind 5 impact is the move", Get(9, 1, 3, nullptr, &other, nullptr, &move), {"ｲﾄﾞｳﾘｮｳ", 1, 20, 2}},
      {"kind 5 faction off", Get(5, 1, 3, nullptr, &other, nullptr, &move), {"ｾｲﾘｮｸ", 0, 0, 0}},
      {"kind 8 direction to 11", Get(19, 1, 3, nullptr, &other, nullptr, &warpMove), {"ﾑｷ", 0, 11, 0}},
      {"kind 8 duration name", Get(3, 1, 3, nullptr, &other, nullptr, &warpMove), {"ｲﾄﾞｳﾘｮｳ", 1, 120, 1}},
      {"hero kinds to 13", Get(23, 1, 3, nullptr, &hero, nullptr, &noKey), {"^ｱｸｼｮﾝ@", 0, 13, 0}},
      {"other chara key", Get(24, 1, 3, nullptr, &other, nullptr, &move), {"ｼﾖｳ^ｷｰ@", -1, -1, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ParamSchema, ValueNamesByListAndByRule) {
  // Some names come from a list and some are built from the value. For chara row 3 the numbered
  // groups take three values each: 65 = 6 + 3 * 19 + 2 is the Y form of number 20, and the B
  // series starts again at 66. A byte may be passed signed or unsigned: 255 and -1 give the same
  // HP name, and 129 is the item's -127.
  struct Case {
    ParamRowSet set;
    int row, value;
    const char* want;
  } cases[] = {
      {kRowsChara, 3, 0, "ﾅｼ-ｶﾞﾒﾝﾅｲA"},     {kRowsChara, 3, 5, "ﾅｼ-YｶﾞﾒﾝﾅｲB"},
      {kRowsChara, 3, 7, "1-XｶﾞﾒﾝﾅｲA"},     {kRowsChara, 3, 65, "20-YｶﾞﾒﾝﾅｲA"},
      {kRowsChara, 3, 66, "1-ｶﾞﾒﾝﾅｲB"},     {kRowsChara, 3, 126, "ﾅｼ-^ｵｰﾙ@"},
      {kRowsChara, 11, -2, "ﾉｯﾀﾄｷB"},        {kRowsChara, 11, 1, "0^ﾌﾞﾛｯｸ@A"},
      {kRowsChara, 11, 22, "10^ﾌﾞﾛｯｸ@B"},   {kRowsChara, 11, 23, "ﾏｴ1^ﾌﾞﾛｯｸ@A"},
      {kRowsChara, 11, 42, "ﾏｴ10^ﾌﾞﾛｯｸ@B"}, {kRowsAction, 0, 11, "10^ﾌﾞﾛｯｸ@A"},
      {kRowsAction, 0, 23, "ﾏｴ1^ﾌﾞﾛ@A"},    {kRowsAction, 0, 42, "ﾏｴ10^ﾌﾞﾛ@B"},
      {kRowsChara, 8, 255, "ﾑﾃｷ"},           {kRowsChara, 8, -1, "ﾑﾃｷ"},
      {kRowsItem, 11, 129, "ｿﾉﾏﾏ"},          {kRowsItem, 4, 0, "ﾂｷﾞﾉ^ｽﾃｰｼﾞ@ﾍ"},
      {kRowsAction, 24, -2, "^ｵｰﾄ@(ﾍﾝｺｳ)"},  {kRowsAction, 23, 13, "^ｱｸｼｮﾝｷｰ@ﾑｺｳ"},
      {kRowsBlock, 6, 6, "ﾐｷﾞｲﾄﾞｳ"},         {kRowsItem, 22, 16, "^ｴﾗｰ@"},
  };
  for (const Case& c : cases) {
    const char* got = GetParamValueName(c.set, c.row, c.value);
    ASSERT_NE(got, nullptr) << c.want;
    EXPECT_STREQ(got, c.want);
  }
  // Null marks a value past the last name, as 127 and 43 are, and also a row whose values have no
  // names, such as 14.
  EXPECT_EQ(GetParamValueName(kRowsChara, 3, 127), nullptr);
  EXPECT_EQ(GetParamValueName(kRowsChara, 14, 0), nullptr);
  EXPECT_EQ(GetParamValueName(kRowsAction, 0, 43), nullptr);
}

// Every text of the schema is ASCII or half-width katakana (CP932 0xA1..0xDF): a full-width
// character slipped into a table would show as garbage in the bitmap font.
TEST(ParamSchema, EveryTextIsAsciiOrHalfWidthKatakana) {
  auto check = [](const char* text, const std::string& where) {
    // Read as unsigned char, since bytes from 0xA1 up would be negative in a signed char and fail
    // both ranges.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
      EXPECT_TRUE((*p >= 0x20 && *p < 0x7F) || (*p >= 0xA1 && *p <= 0xDF)) << where << ": " << text;
    }
  };
  // Runs over the enum from the block rows to the action rows, with the whole signed byte as
  // value. Rows and values without a name return null and are skipped, so asking each set for
  // kActionRows rows is fine.
  for (int set = kRowsBlock; set <= kRowsAction; ++set) {
    for (int row = 0; row < kActionRows; ++row) {
      for (int v = -128; v < 128; ++v) {
        if (const char* t = GetParamValueName(static_cast<ParamRowSet>(set), row, v)) check(t, "value name");
      }
    }
  }
  // Chosen to reach the override branches: a hero without and with inertia, and other charas with
  // movement 0, 5 and 11. Each is combined with kinds 0 to 13 and formations 0 to 5. A new kind,
  // formation or movement type has to be added here to be covered.
  CharaData charas[] = {Chara(1, 0, 0), Chara(1, 0, 1), Chara(2, 0), Chara(2, 5), Chara(2, 11)};
  for (const CharaData& c : charas) {
    for (int row = 0; row < kCharaRows; ++row) check(Get(row, 0, 3, nullptr, &c, nullptr, nullptr).name.c_str(), "chara");
    for (int kind = 0; kind < 14; ++kind) {
      for (int f = 0; f < 6; ++f) {
        ActionData a = Page(static_cast<int8_t>(kind), -1, static_cast<int8_t>(f));
        for (int row = 0; row < kActionRows; ++row) {
          check(Get(row, 1, 3, nullptr, &c, nullptr, &a).name.c_str(), "action");
        }
      }
    }
  }
  for (int action = 0; action < 7; ++action) {
    BlockData b;
    b.cAction = static_cast<int8_t>(action);
    for (int row = 0; row < kBlockRows; ++row) check(Get(row, 0, 2, &b, nullptr, nullptr, nullptr).name.c_str(), "block");
  }
  ItemData item;
  for (int row = 0; row < kItemRows; ++row) check(Get(row, 0, 4, nullptr, nullptr, &item, nullptr).name.c_str(), "item");
}

TEST(ParamSchema, FieldsAndTheirKinds) {
  CharaData c;
  ItemData it;
  ActionData a;
  BlockData b;
  // Each getter points f at a member of the record passed in and returns the kind of value found
  // there, so the record must outlive f.
  ParamField f;
  EXPECT_EQ(GetCharaParamField(&f, &c, 8), kParamUnsigned);
  // byHP is unsigned while value points to a signed byte, so the two addresses are compared as
  // void pointers.
  EXPECT_EQ(reinterpret_cast<void*>(f.value), reinterpret_cast<void*>(&c.byHP));
  EXPECT_EQ(GetCharaParamField(&f, &c, 0), kParamSigned);
  EXPECT_EQ(f.value, &c.cFaction);
  EXPECT_EQ(GetCharaParamField(&f, &c, 10), kParamSigned);
  EXPECT_EQ(f.value, &c.cImpact);
  EXPECT_EQ(GetItemParamField(&f, &it, 13), kParamSigned);
  EXPECT_EQ(f.value, &it.cDamage);
  EXPECT_EQ(GetItemParamField(&f, &it, 22), kParamSigned);
  EXPECT_EQ(f.value, &it.cSound);
  ParamField text;
  EXPECT_EQ(GetItemParamField(&text, &it, 21), kParamText);
  EXPECT_EQ(text.text, &it.message);
  // A text row has no number to store, so the call is refused with 0.
  EXPECT_EQ(StoreParamValue(text, 5, kParamText), 0);
  EXPECT_EQ(GetActionParamField(&f, &a, 4), kParamUnsigned);
  EXPECT_EQ(GetActionParamField(&f, &a, 15), kParamSigned);
  EXPECT_EQ(f.value, &a.cDistance);
  // Stores through the pointer, which is why a.cDistance itself changes.
  EXPECT_EQ(StoreParamValue(f, -3, kParamSigned), 1);
  EXPECT_EQ(a.cDistance, -3);
  EXPECT_EQ(GetBlockParamField(&f, &b, 3), kParamSigned);
  EXPECT_EQ(f.value, &b.cExemptFaction);
  // For a row that does not exist the getter returns 0 and leaves the field alone, so value is
  // still null.
  ParamField untouched;
  EXPECT_EQ(GetCharaParamField(&untouched, &c, 23), 0);
  EXPECT_EQ(GetActionParamField(&untouched, &a, -1), 0);
  EXPECT_EQ(untouched.value, nullptr);
}

TEST(ParamSchema, DefaultPaletteEntriesHoldTheSchemaDefaults) {
  CellGrid pal;
  char bn[kPaletteSize][kNameSize], cn[kPaletteSize][kNameSize], in[kPaletteSize][kNameSize];
  CreateDefaultPalette(pal, bn, cn, in);
  ASSERT_EQ(pal.size(), 65u);
  // Entry 0 is the empty cell.
  EXPECT_TRUE(pal[0] == Cell{});

  BlockData block;
  block.cGraphic = 1;
  block.cHitType = 2;
  block.cExemptFaction = -1;
  EXPECT_TRUE(pal[1].block == block);

  // Only members whose default differs from a fresh CharaData are set here. Entry 1 is the one
  // hero checked; entries 2 and 60 are other charas.
  CharaData hero;
  hero.cClass = 1;
  hero.cGraphic = 1;
  hero.cFaction = 1;
  hero.cSize = 1;
  hero.byHP = 10;
  hero.cSpeed = 4;
  hero.cFriction = 3;
  EXPECT_TRUE(pal[1].chara == hero);

  CharaData other;
  other.cClass = 2;
  other.cGraphic = 2;
  other.cFaction = 2;
  other.cSize = 1;
  other.byHP = 10;
  other.byDamage = 4;
  other.cFriction = 3;
  // Pages of another chara start with key -1, while the hero's pages keep the 0 of a fresh record.
  for (ActionData& a : other.action) a.cKey = -1;
  EXPECT_TRUE(pal[2].chara == other);

  ItemData item;
  item.cGraphic = 51;
  item.cStageClear = item.cWarpX = item.cWarpY = -1;
  item.cSize = item.cDamage = item.cImpact = item.cFlight = item.cSpeed = -127;
  item.cInertia = item.cMaxSpeed = item.cScrollX = item.cScrollY = -127;
  // The graphic follows the entry number up to 51 and stays there: entry 50 has 50, entry 51 has
  // 51 and entry 60 has 51 again.
  EXPECT_TRUE(pal[60].item == item);
  EXPECT_EQ(pal[60].block.cGraphic, 51);
  EXPECT_EQ(pal[60].chara.cGraphic, 51);
  EXPECT_EQ(pal[60].chara.cClass, 2);
  EXPECT_EQ(pal[51].chara.cGraphic, 51);
  EXPECT_EQ(pal[50].item.cGraphic, 50);
}

TEST(ParamSchema, FillingDefaultsKeepsElementZeroAndBytesOfNoRow) {
  CellGrid grid(3);
  // Fills fields that have a row with values other than their defaults, and bytes without a row
  // with patterns. After the call the first kind must have changed and the second must not.
  for (Cell& c : grid) {
    c.block.dwSwitchMask = 0xA5A5A5A5;
    c.block.dwReserved = 0x5A5A5A5A;
    c.chara.cClass = 2;
    c.chara.cGraphic = 5;
    c.chara.cFacing = 1;
    c.chara.byReserved17 = c.chara.byReserved25 = 0x77;
    std::memset(c.chara.byReserved27, 0x66, 6);
    std::memset(c.item.byReserved31, 0x55, 3);
    for (ActionData& a : c.chara.action) {
      a.cKind = 4;
      a.cSpeed = 9;
      std::memset(a.byReserved7, 0x44, 3);
      std::memset(a.byReserved23, 0x33, 2);
    }
    // Graphic 0 means no item is present, so with onlyPresent the score of 7 has to survive.
    c.item.cGraphic = 0;
    c.item.cScore = 7;
  }
  // Copied before the call, because element 0 must come back unchanged although its chara has a
  // graphic.
  Cell zero = grid[0];
  // Makes the chara of cell 2 absent, while cell 1 keeps graphic 5 and gets filled.
  grid[2].chara.cGraphic = 0;
  FillParamDefaults(grid, true);
  EXPECT_TRUE(grid[0] == zero);
  const Cell& c = grid[1];
  EXPECT_EQ(c.block.cHitType, 2);
  EXPECT_EQ(c.block.dwSwitchMask, 0xA5A5A5A5u);
  EXPECT_EQ(c.block.dwReserved, 0x5A5A5A5Au);
  // Class and facing are kept. The class has to be, since it decides which defaults apply: class 2
  // gives damage 4 and graphic 2.
  EXPECT_EQ(c.chara.cClass, 2);
  EXPECT_EQ(c.chara.cFacing, 1);
  EXPECT_EQ(c.chara.byDamage, 4);
  EXPECT_EQ(c.chara.cGraphic, 2);
  EXPECT_EQ(c.chara.byReserved17, 0x77);
  EXPECT_EQ(c.chara.byReserved27[5], 0x66);
  // Kind 4 becomes 0, and a page of kind 0 has its speed at 0, not the 3 that the row gives when
  // no page is passed. The key becomes -1 because this is not a hero.
  for (const ActionData& a : c.chara.action) {
    EXPECT_EQ(a.cKind, 0);
    EXPECT_EQ(a.cSpeed, 0);
    EXPECT_EQ(a.cKey, -1);
    EXPECT_EQ(a.byReserved7[2], 0x44);
    EXPECT_EQ(a.byReserved23[1], 0x33);
  }
  // With onlyPresent, the item of graphic 0 stays as it was; so does the chara of cell 2.
  EXPECT_EQ(c.item.cScore, 7);
  EXPECT_EQ(grid[2].chara.action[0].cKind, 4);
  EXPECT_EQ(grid[2].chara.byDamage, 0);
  EXPECT_EQ(grid[2].block.cExemptFaction, -1);  // blocks are always filled
}

}  // namespace
