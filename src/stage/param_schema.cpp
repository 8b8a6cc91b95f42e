/*
 * Describes the editable parameters of a stage cell: for a row on a layer and page it gives the
 * name, range and default, the byte that holds the value, and the display name of particular
 * values. GetParamDesc copies a base row and overlays it according to the block action, movement
 * type, inertia, action kind, formation or key already stored in the cell. The default fillers
 * write those descriptors back through the row-to-field switches, going up by row so that a
 * selecting row is set before the rows that depend on it. Base tables, switches and name lists
 * share the same row numbers, so they must change together.
 */
#include "stage/param_schema.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Override cells: an empty name keeps the base name, 127 keeps the base value.
constexpr int8_t K = 127;
// Overlaying this changes nothing, which lets a table spell out the cases that follow the base
// row.
constexpr ParamDesc KEEP = {"", K, K, K};
// As an overlay this zeroes range and default but keeps the base row's name, because its own name
// is empty. Assigned outright, it gives a nameless row fixed at 0.
constexpr ParamDesc OFF = {"", 0, 0, 0};
// Changes the default alone. DEF(127) would have no effect, since 127 means keep.
constexpr ParamDesc DEF(int8_t d) { return {"", K, K, d}; }

// ---- Block rows (layer 2, page 0) ----
const ParamDesc kBlockBase[kBlockRows] = {
    {"^ｸﾞﾗﾌｨｯｸ@", 1, 51, 0},
    {"ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", 0, 32, 0},
    {"^ﾀｲﾌﾟ@", 0, 2, 2},
    {"ﾑｺｳｾｲﾘｮｸ", -1, 7, -1},
    {"ﾄｳﾒｲ", 0, 1, 0},
    {"ﾋｮｳｼﾞ^ﾀｲﾌﾟ@", 0, 1, 0},
    {"^ｱｸｼｮﾝ@", 0, 6, 0},
    {"^ｱｸｼｮﾝ@ﾁ", 0, 0, 0},
};

// Row 7 (action value) by the block action 0..6.
const ParamDesc kBlockActionValue[7] = {
    {"", 0, 0, 0},
    {"^ｼﾞｬﾝﾌﾟ@ﾘｮｸ", 1, 20, 7},
    {"", 0, 0, 0},
    {"^ｽﾋﾟｰﾄﾞ@X", 2, 5, 2},
    {"^ｽﾋﾟｰﾄﾞ@/", 2, 5, 2},
    {"^ｽﾋﾟｰﾄﾞ@", 1, 20, 3},
    {"^ｽﾋﾟｰﾄﾞ@", 1, 20, 3},
};

// ---- Chara rows (layer 3, page 0): [row][0 hero, 1 other chara] ----
const ParamDesc kCharaBase[kCharaRows][2] = {
    {{"ｾｲﾘｮｸ", 0, 7, 1}, {"ｾｲﾘｮｸ", 0, 7, 2}},
    {{"^ｸﾞﾗﾌｨｯｸ@", 1, 51, 1}, {"^ｸﾞﾗﾌｨｯｸ@", 2, 51, 2}},
    {{"ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", 0, 0, 0}, {"ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", 0, 32, 0}},
    {{"^ｸﾞﾙｰﾌﾟ@", 0, 0, 0}, {"^ｸﾞﾙｰﾌﾟ@", 0, 126, 0}},
    {{"^ﾌﾞﾛｯｸ@ｶ", 0, 0, 0}, {"^ﾌﾞﾛｯｸ@ｶ", 0, 1, 0}},
    {{"ｷｮﾀﾞｲｶ", 1, 10, 1}, {"ｷｮﾀﾞｲｶ", 1, 10, 1}},
    {{"ﾄｳﾒｲ", 0, 1, 0}, {"ﾄｳﾒｲ", 0, 2, 0}},
    {{"ﾋｮｳｼﾞ^ﾀｲﾌﾟ@", 0, 1, 0}, {"ﾋｮｳｼﾞ^ﾀｲﾌﾟ@", 0, 1, 0}},
    {{"HP", 1, -1, 10}, {"HP", 1, -1, 10}},
    {{"^ﾀﾞﾒｰｼﾞ@", 0, -1, 0}, {"^ﾀﾞﾒｰｼﾞ@", 0, -1, 4}},
    {{"ｼｮｳｹﾞｷ", 0, 10, 0}, {"ｼｮｳｹﾞｷ", 0, 10, 0}},
    {{"ﾅﾜﾊﾞﾘ", 0, 42, 0}, {"ﾅﾜﾊﾞﾘ", -2, 42, 0}},
    {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", 0, 0, 0}, {"ｲﾄﾞｳ^ﾀｲﾌﾟ@", 0, 11, 0}},
    {{"ﾋｺｳ", 0, 3, 0}, {"ﾋｺｳ", 0, 4, 0}},
    {{"^ｽﾋﾟｰﾄﾞ@", 0, 20, 4}, {"^ｽﾋﾟｰﾄﾞ@", -20, 20, 1}},
    {{"^ｻﾌﾞｽﾋﾟｰﾄﾞ@", 0, 0, 0}, {"^ｻﾌﾞｽﾋﾟｰﾄﾞ@", -20, 20, 0}},
    {{"ｲﾄﾞｳﾊﾝｲ", 0, 0, 0}, {"ｲﾄﾞｳﾊﾝｲ", 0, 10, 2}},
    {{"ﾌﾞﾝｼﾝｽｳ", 0, 0, 0}, {"ﾌﾞﾝｼﾝｽｳ", 0, 20, 0}},
    {{"ﾌﾞﾝｼﾝｿｸﾄﾞ", 0, 0, 0}, {"ﾌﾞﾝｼﾝｿｸﾄﾞ", -20, 20, 1}},
    {{"ﾌﾞﾝｼﾝﾊﾝｲ", 0, 0, 0}, {"ﾌﾞﾝｼﾝﾊﾝｲ", 0, 10, 0}},
    {{"ｶﾝｾｲ^ﾀｲﾌﾟ@", 0, 2, 0}, {"ｶﾝｾｲ^ﾀｲﾌﾟ", 0, 0, 0}},
    {{"ﾏｻﾂ", 0, 34, 3}, {"ﾏｻﾂ", 0, 34, 3}},
    {{"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, 4}, {"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 0, 0}},
};

// Chara rows 13..19 of class 2 by movement type 0..11.
const ParamDesc kMovementOverride[7][12] = {
    /*13*/ {KEEP, OFF, KEEP, KEEP, KEEP, {"", 1, K, 1}, {"", 1, K, 1}, {"", 1, K, 1}, {"", 1, K, 1}, KEEP, KEEP, KEEP},
    /*14*/ {OFF, KEEP, KEEP, KEEP, {"", -1, 1, 1}, KEEP, KEEP, {"", -1, 1, 1}, KEEP, KEEP, KEEP, KEEP},
    /*15*/ {OFF, OFF, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, OFF, OFF, DEF(1)},
    /*16*/ {OFF, OFF, OFF, {"", -1, K, 3}, KEEP, OFF, {"", -1, K, 3}, KEEP, KEEP, OFF, OFF, DEF(4)},
    /*17*/ {OFF, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP},
    /*18*/ {OFF, KEEP, KEEP, KEEP, OFF, KEEP, KEEP, OFF, KEEP, KEEP, KEEP, KEEP},
    /*19*/ {OFF, OFF, OFF, KEEP, DEF(1), OFF, KEEP, DEF(1), KEEP, OFF, OFF, KEEP},
};

// The hero's row 22 (maximum speed) by inertia 0..2.
const ParamDesc kInertiaOverride[3] = {OFF, KEEP, KEEP};

// ---- Item rows (layer 4, page 0) ----
const ParamDesc kItemBase[kItemRows] = {
    {"^ｸﾞﾗﾌｨｯｸ@", 1, 51, 0},
    {"ｼｭﾂｹﾞﾝ^ﾌﾗｸﾞ@", 0, 32, 0},
    {"ｼｭﾄｸ", 0, 2, 0},
    {"ﾄｳﾒｲ", 0, 1, 0},
    {"^ｽﾃｰｼﾞｸﾘｱ@", -1, 9, -1},
    {"^ｽｺｱ@", 0, 10, 0},
    {"^ﾌﾗｸﾞ@ﾉｿｳｻﾎｳ", 0, 2, 0},
    {"ｿｳｻｽﾙ^ﾌﾗｸﾞ@", 0, 32, 0},
    {"^ﾀｲﾑ@ﾍﾝｶ", -100, 100, 0},
    {"^ﾜｰﾌﾟ@ｻﾞﾋｮｳX", -1, 127, -1},
    {"^ﾜｰﾌﾟ@ｻﾞﾋｮｳY", -1, 127, -1},
    {"ｷｮﾀﾞｲｶ", 1, 10, -127},
    {"HPﾍﾝｶ(%)", -100, 100, 0},
    {"^ﾀﾞﾒｰｼﾞ@", 0, 127, -127},
    {"ｼｮｳｹﾞｷ", 0, 10, -127},
    {"ﾋｺｳ", 0, 3, -127},
    {"^ｽﾋﾟｰﾄﾞ@", 0, 20, -127},
    {"ｶﾝｾｲ^ﾀｲﾌﾟ@", 0, 2, -127},
    {"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, -127},
    {"ﾖｺ^ｽｸﾛｰﾙ@", -120, 121, -127},
    {"ﾀﾃ^ｽｸﾛｰﾙ@", -120, 121, -127},
    {"^ﾒｯｾｰｼﾞ@", -126, -126, 0},
    {"ｺｳｶｵﾝ", 0, 16, 0},
};

// ---- Action rows (pages 1..12): [row][0 hero and item pages, 1 other charas' pages] ----
const ParamDesc kActionBase[kActionRows][2] = {
    {{"ﾅﾜﾊﾞﾘ", 0, 0, 0}, {"ﾅﾜﾊﾞﾘ", -2, 42, 0}},
    {{"^ﾀｲﾐﾝｸﾞ@", 0, 120, 0}, {"^ﾀｲﾐﾝｸﾞ@", 0, 120, 0}},
    {{"ｼﾖｳｶﾝｶｸ", 0, 120, 6}, {"ｼﾖｳｶﾝｶｸ", 0, 120, 20}},
    {{"ｼﾖｳｼﾞｶﾝ", 1, 120, 1}, {"ｼﾖｳｼﾞｶﾝ", 1, 120, 1}},
    {{"ｼｮｳﾋHP", 0, -1, 0}, {"ｼｮｳﾋHP", 0, -1, 0}},
    {{"ｾｲﾘｮｸ", -1, 7, -1}, {"ｾｲﾘｮｸ", -1, 7, -1}},
    {{"^ｸﾞﾗﾌｨｯｸ@", 0, 26, 0}, {"^ｸﾞﾗﾌｨｯｸ@", 0, 26, 0}},
    {{"ｷｮﾀﾞｲｶ", 1, 10, 1}, {"ｷｮﾀﾞｲｶ", 1, 10, 1}},
    {{"^ﾀﾞﾒｰｼﾞ@", 0, -1, 3}, {"^ﾀﾞﾒｰｼﾞ@", 0, -1, 3}},
    {{"ｼｮｳｹﾞｷ", 0, 10, 0}, {"ｼｮｳｹﾞｷ", 0, 10, 0}},
    {{"ｼｭﾄｸ^ｱｲﾃﾑ@", 0, 64, 0}, {"ｼｭﾄｸ^ｱｲﾃﾑ@", 0, 64, 0}},
    {{"ｲﾄﾞｳ^ﾀｲﾌﾟ@", 0, 4, 0}, {"ｲﾄﾞｳ^ﾀｲﾌﾟ@", 0, 4, 0}},
    {{"ｶﾝﾂｳ", 0, 3, 0}, {"ｶﾝﾂｳ", 0, 3, 0}},
    {{"^ｷｬﾗ@ｶﾝﾂｳ", 0, 1, 0}, {"^ｷｬﾗ@ｶﾝﾂｳ", 0, 1, 0}},
    {{"^ｽﾋﾟｰﾄﾞ@", -20, 20, 8}, {"^ｽﾋﾟｰﾄﾞ@", -20, 20, 3}},
    {{"ﾋｷｮﾘ", 0, 80, 0}, {"ﾋｷｮﾘ", 0, 80, 0}},
    {{"ｶｽﾞ", 1, 127, 1}, {"ｶｽﾞ", 1, 127, 1}},
    {{"^ﾌｫｰﾒｰｼｮﾝ@", 0, 5, 0}, {"^ﾌｫｰﾒｰｼｮﾝ@", 0, 5, 0}},
    {{"Fｼﾞｮｳﾎｳ", 0, 0, 0}, {"Fｼﾞｮｳﾎｳ", 0, 0, 0}},
    {{"ﾑｷ", 0, 5, 0}, {"ﾑｷ", 0, 5, 0}},
    {{"ﾌﾞﾝｼﾝｽｳ", 0, 20, 0}, {"ﾌﾞﾝｼﾝｽｳ", 0, 20, 0}},
    {{"ﾌﾞﾝｼﾝｿｸﾄﾞ", 1, 20, 1}, {"ﾌﾞﾝｼﾝｿｸﾄﾞ", 1, 20, 1}},
    {{"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, 20}, {"^ﾏｯｸｽｽﾋﾟｰﾄﾞ@", 0, 20, 20}},
    {{"^ｱｸｼｮﾝ@", 0, 13, 0}, {"^ｱｸｼｮﾝ@", 0, 10, 0}},
    {{"ｼﾖｳ^ｷｰ@", -2, 8, 0}, {"ｼﾖｳ^ｷｰ@", -1, -1, -1}},
};

// Action rows 0..22 by the page's kind 0..13.
#define O OFF
#define P KEEP
// The column is the page's cKind, the line is the row. Kind 0 switches off rows 0..22 entirely, so
// a page without an action has 0 as the default for each of them. A cell such as {"", 4, 4, 4} in
// row 3, kind 11, pins the value, because minimum and maximum are equal.
const ParamDesc kKindOverride[23][14] = {
    /* 0*/ {O, P, P, P, P, P, P, P, P, P, P, P, P, P},
    /* 1*/ {O, P, P, P, P, P, P, P, P, DEF(30), P, P, P, P},
    /* 2*/ {O, P, DEF(0), P, P, P, P, P, P, DEF(60), P, DEF(6), DEF(0), DEF(0)},
    /* 3*/ {O, P, {"^ｼﾞｬﾝﾌﾟ@ﾘｮｸ", 1, 20, 7}, P, P, P, P, P, {"ｲﾄﾞｳﾘｮｳ", K, K, K}, DEF(30), P, {"", 4, 4, 4},
            DEF(1), DEF(1)},
    /* 4*/ {O, P, P, P, P, P, P, P, P, P, P, P, P, P},
    /* 5*/ {O, {"", -1, 7, K}, O, O, O, O, O, O, O, O, O, {"", -1, 7, K}, O, O},
    /* 6*/ {O, P, O, {"ｼｮｳｶﾝ^ｷｬﾗ@", 2, 64, 2}, {"ｼｮｳｶﾝ^ｱｲﾃﾑ@", 1, 64, 1}, O, O, O, O, O, O, O, O, O},
    /* 7*/ {O, P, O, O, O, O, O, O, O, O, O, P, O, O},
    /* 8*/ {O, P, O, O, O, O, O, O, O, O, O, DEF(10), O, O},
    /* 9*/ {O, P, O, O, O, {"ｲﾄﾞｳﾘｮｳ", 1, 20, 2}, O, O, O, O, O, P, O, O},
    /*10*/ {O, P, O, O, O, O, O, O, O, O, O, P, O, O},
    /*11*/ {O, P, O, O, O, O, O, O, O, O, O, O, O, O},
    /*12*/ {O, P, O, O, O, O, O, O, O, O, O, O, O, O},
    /*13*/ {O, P, O, O, O, O, O, O, O, O, O, O, O, O},
    /*14*/ {O, P, O, O, O, O, {"", 0, 20, 8}, {"", 0, 20, 4}, O, O, O, O, O, O},
    /*15*/ {O, P, O, O, O, O, O, O, O, O, O, O, O, O},
    /*16*/ {O, P, O, P, P, O, O, O, O, O, O, O, O, O},
    /*17*/ {O, P, O, P, P, O, O, O, O, O, O, O, O, O},
    /*18*/ {O, P, O, P, P, O, O, O, O, O, O, O, O, O},
    /*19*/ {O, P, O, P, P, P, P, P, {"", K, 11, K}, O, O, O, O, O},
    /*20*/ {O, P, O, O, O, O, O, O, O, O, O, O, O, O},
    /*21*/ {O, P, O, O, O, O, O, O, O, O, O, O, O, O},
    /*22*/ {O, O, O, O, O, O, O, P, O, O, O, O, O, O},
};
#undef O
#undef P

// Action rows 18 and 19 by formation 0..5 (kinds 1, 3 and 4 only).
const ParamDesc kFormationOverride[2][6] = {
    {{"ｶﾝｶｸ", 0, 20, 0}, {"ｶﾝｶｸ", 0, 20, 0}, {"ｶｸﾄﾞ", 0, 120, 30}, {"ﾚﾂﾉｶｽﾞ", 1, 7, 1}, OFF, {"ｷｮﾘ", 0, 20, 10}},
    {KEEP, KEEP, KEEP, KEEP, KEEP, KEEP},
};

// Replaces row 1 on hero and item pages whose key is 0..8: the timing is off.
const ParamDesc kTimingRow = {"^ﾀｲﾐﾝｸﾞ@", 0, 0, 0};

// Replaces the parts of a descriptor that the override really sets. DEF(30) over {0, 120, 0} gives
// {0, 120, 30} with the name untouched. An override can never set a part to 127, so such a limit
// has to stand in the base row. Names are read at index 0 and must not be null.
void Overlay(ParamDesc* out, const ParamDesc& o) {
  if (o.name[0] != 0) out->name = o.name;
  if (o.min != K) out->min = o.min;
  if (o.max != K) out->max = o.max;
  if (o.def != K) out->def = o.def;
}

// The other-chara column only for class 2; the hero column otherwise (all-zero parts stay zero).
int Column(const CharaData* chara) { return chara && chara->cClass == CHARA_OTHER ? 1 : 0; }

// Builds an action row in layers, later ones winning: base row, kind, formation, then the timing
// rule for keys. The page's own fields select the layers, so the result changes when kind,
// formation or key is edited.
void ActionDesc(ParamDesc* out, int row, int column, const ActionData* a) {
  if (row < 0 || row >= kActionRows) {
    *out = OFF;
    return;
  }
  *out = kActionBase[row][column];
  // Without a page there is no kind, formation or key to go by, so the bare base row is the
  // answer.
  if (!a) return;
  int kind = a->cKind;
  // kKindOverride ends at row 22. Rows 23 and 24, the kind and the key themselves, keep their base
  // range, so a page of kind 0 can still be given a kind.
  if (row <= 22 && kind >= 0 && kind <= 13) Overlay(out, kKindOverride[row][kind]);
  // These rows mean something different for each formation. For kind 1 with formation 2, row 18
  // goes from 0..0 to 0..120 with default 30 and takes a new name; formation 4 leaves it at 0..0
  // under the base name. The bounds on cFormation keep the table index valid.
  if ((kind == 1 || kind == 3 || kind == 4) && (row == 18 || row == 19) && a->cFormation >= 0 &&
      a->cFormation <= 5) {
    Overlay(out, kFormationOverride[row - 18][a->cFormation]);
  }
  // Comes last and replaces the whole row, so it also beats the kind's default. Kind 9 gives row 1
  // a default of 30, but with key 3 in the hero column it becomes 0..0 with default 0; with key -1
  // or -2 the 30 stays.
  if (column == 0 && row == 1 && a->cKey >= 0 && a->cKey <= 8) *out = kTimingRow;
}

}  // namespace

// Page 0 selects the basic rows and any other page the action rows; the page number is not used
// beyond that, so the caller must pass the matching action. Null block, chara or action pointers
// are allowed and just skip the overlays that need them. An unknown layer or a row out of range
// yields the nameless 0..0 descriptor set at the start.
void GetParamDesc(ParamDesc* out, int row, int page, int layer, const BlockData* block, const CharaData* chara,
                  const ItemData* /*item: its basic rows have no overlay*/, const ActionData* action) {
  *out = OFF;
  if (layer == kParamLayerBlock) {
    if (row < 0 || row >= kBlockRows) return;
    *out = kBlockBase[row];
    // The meaning of row 7 depends on row 6. Action 1 makes it 1..20 with default 7; actions 0 and
    // 2 leave it at 0..0. An action outside 0..6 has no table entry and keeps the base row.
    if (row == 7 && block && block->cAction >= 0 && block->cAction <= 6) {
      Overlay(out, kBlockActionValue[block->cAction]);
    }
  } else if (layer == kParamLayerChara) {
    int column = Column(chara);
    if (page == 0) {
      if (row < 0 || row >= kCharaRows) return;
      *out = kCharaBase[row][column];
      if (!chara) return;
      // Movement type narrows or retunes rows 13..19, and the table is indexed from row 13. Type
      // 11 on row 16 keeps the range 0..10 but raises the default from 2 to 4; type 0 turns the
      // same row off.
      if (column == 1 && row >= 13 && row <= 19 && chara->cMoveType >= 0 && chara->cMoveType <= 11) {
        Overlay(out, kMovementOverride[row - 13][chara->cMoveType]);
      }
      // Tests the class itself rather than column 0, because other classes than the hero also land
      // in that column. With inertia 0 the maximum speed is fixed at 0; with 1 or 2 it stays 0..20
      // with default 4.
      if (chara->cClass == CHARA_HERO && row == 22 && chara->cInertia >= 0 && chara->cInertia <= 2) {
        Overlay(out, kInertiaOverride[chara->cInertia]);
      }
    } else {
      ActionDesc(out, row, column, action);
    }
  } else if (layer == kParamLayerItem) {
    if (page == 0) {
      if (row < 0 || row >= kItemRows) return;
      *out = kItemBase[row];
    } else {
      // Item pages use the hero column, so the rule that turns timing off for keys 0..8 applies to
      // them as well.
      ActionDesc(out, row, 0, action);
    }
  }
}

// ---- Row to field ----
namespace {

// Gives a signed byte pointer to a field whatever its declared type. The field must be one byte
// wide, since only one byte is read or written through the result.
template <class T>
int8_t* B(T& field) {
  return reinterpret_cast<int8_t*>(&field);
}

// Case numbers follow the order of kCharaBase. FillCellDefaults writes through the result without
// a null check, so each row below kCharaRows needs a case here. The class is not a row, which is
// why filling defaults leaves it alone.
int8_t* CharaRowField(CharaData& c, int row) {
  switch (row) {
    case 0: return B(c.cFaction);
    case 1: return B(c.cGraphic);
    case 2: return B(c.cAppearSwitch);
    case 3: return B(c.cGroup);
    case 4: return B(c.cSolid);
    case 5: return B(c.cSize);
    case 6: return B(c.cTransparent);
    case 7: return B(c.cDisplayType);
    case 8: return B(c.byHP);
    case 9: return B(c.byDamage);
    case 10: return B(c.cImpact);
    case 11: return B(c.cTerritory);
    case 12: return B(c.cMoveType);
    case 13: return B(c.cFlight);
    case 14: return B(c.cSpeed);
    case 15: return B(c.cSubSpeed);
    case 16: return B(c.cMoveRange);
    case 17: return B(c.cCloneCount);
    case 18: return B(c.cCloneSpeed);
    case 19: return B(c.cCloneRange);
    case 20: return B(c.cInertia);
    case 21: return B(c.cFriction);
    case 22: return B(c.cMaxSpeed);
    default: return nullptr;
  }
}

// Row 21 is left out because it is the message text, not a byte. Callers that loop over item rows
// have to step around it.
int8_t* ItemRowField(ItemData& i, int row) {
  switch (row) {
    case 0: return B(i.cGraphic);
    case 1: return B(i.cAppearSwitch);
    case 2: return B(i.cPickUp);
    case 3: return B(i.cTransparent);
    case 4: return B(i.cStageClear);
    case 5: return B(i.cScore);
    case 6: return B(i.cSwitchOp);
    case 7: return B(i.cSwitchNumber);
    case 8: return B(i.cTimeChange);
    case 9: return B(i.cWarpX);
    case 10: return B(i.cWarpY);
    case 11: return B(i.cSize);
    case 12: return B(i.cHPChange);
    case 13: return B(i.cDamage);
    case 14: return B(i.cImpact);
    case 15: return B(i.cFlight);
    case 16: return B(i.cSpeed);
    case 17: return B(i.cInertia);
    case 18: return B(i.cMaxSpeed);
    case 19: return B(i.cScrollX);
    case 20: return B(i.cScrollY);
    case 22: return B(i.cSound);
    default: return nullptr;
  }
}

// Case numbers follow kActionBase. ResetPage and SetAbsentPageDefaults write through the result
// unchecked, so a new action row needs its case here as well as its table line.
int8_t* ActionRowField(ActionData& a, int row) {
  switch (row) {
    case 0: return B(a.cTerritory);
    case 1: return B(a.cTiming);
    case 2: return B(a.cInterval);
    case 3: return B(a.cDuration);
    case 4: return B(a.byHPCost);
    case 5: return B(a.cFaction);
    case 6: return B(a.cGraphic);
    case 7: return B(a.cSize);
    case 8: return B(a.byDamage);
    case 9: return B(a.cImpact);
    case 10: return B(a.cItem);
    case 11: return B(a.cShotMove);
    case 12: return B(a.cPierce);
    case 13: return B(a.cCharaPierce);
    case 14: return B(a.cSpeed);
    case 15: return B(a.cDistance);
    case 16: return B(a.cCount);
    case 17: return B(a.cFormation);
    case 18: return B(a.cFormationValue);
    case 19: return B(a.cDirection);
    case 20: return B(a.cCloneCount);
    case 21: return B(a.cCloneSpeed);
    case 22: return B(a.cMaxSpeed);
    case 23: return B(a.cKind);
    case 24: return B(a.cKey);
    default: return nullptr;
  }
}

int8_t* BlockRowField(BlockData& b, int row) {
  switch (row) {
    case 0: return B(b.cGraphic);
    case 1: return B(b.cSwitch);
    case 2: return B(b.cHitType);
    case 3: return B(b.cExemptFaction);
    case 4: return B(b.cTransparent);
    case 5: return B(b.cDisplayType);
    case 6: return B(b.cAction);
    case 7: return B(b.cActionValue);
    default: return nullptr;
  }
}

}  // namespace

// Returns the kind of field, or 0 for an unknown row, in which case out is untouched. The pointer
// handed out leads into the caller's block and is good only while that block stays where it is.
int GetBlockParamField(ParamField* out, BlockData* block, int row) {
  int8_t* f = BlockRowField(*block, row);
  if (!f) return 0;
  out->value = f;
  return kParamSigned;
}

int GetCharaParamField(ParamField* out, CharaData* chara, int row) {
  int8_t* f = CharaRowField(*chara, row);
  if (!f) return 0;
  out->value = f;
  // HP and damage use the full byte. Their table maximum of -1 is the bit pattern of 255, so it
  // has to be read as unsigned too; taken as signed, the range 1..-1 would be empty.
  return row == 8 || row == 9 ? kParamUnsigned : kParamSigned;
}

int GetItemParamField(ParamField* out, ItemData* item, int row) {
  // The text row sets only out->text. out->value is not assigned here, so the returned kind must
  // be checked before value is used.
  if (row == 21) {
    out->text = &item->message;
    return kParamText;
  }
  int8_t* f = ItemRowField(*item, row);
  if (!f) return 0;
  out->value = f;
  return kParamSigned;
}

int GetActionParamField(ParamField* out, ActionData* action, int row) {
  int8_t* f = ActionRowField(*action, row);
  if (!f) return 0;
  out->value = f;
  // HP cost and damage are the unsigned action rows; their maximum of -1 likewise stands for 255.
  return row == 4 || row == 8 ? kParamUnsigned : kParamSigned;
}

// Stores the byte as given, with no check against the descriptor's range. An unsigned 200 arrives
// as -56 and reads back as 200. Returns 1 when something was stored and 0 for text or a missing
// field.
int StoreParamValue(const ParamField& field, int8_t value, int kind) {
  if (kind == kParamText || !field.value) return 0;
  *field.value = value;
  return 1;
}

// ---- Defaults ----

int8_t DefaultPageKey(int layer, int charaClass) {
  // Repeats the defaults of action row 24 in kActionBase, 0 in the hero column and -1 in the
  // other. ResetPage takes the key from here rather than from the table, so the two must agree.
  return layer == kParamLayerChara && charaClass == CHARA_OTHER ? -1 : 0;
}

// Writes the default of each action row into the page while the page itself selects the overlays.
// The kind found on entry governs rows 0..22, because row 23 resets it only near the end. page1
// must not be 0, or the basic rows would be looked up instead.
void SetAbsentPageDefaults(ActionData& page, int layer, const CharaData* chara, const ItemData* item, int page1) {
  for (int row = 0; row < kActionRows; ++row) {
    ParamDesc d;
    // The half-filled page is passed on purpose: formation, row 17, already has its default when
    // row 18 is looked up.
    GetParamDesc(&d, row, page1, layer, nullptr, chara, item, &page);
    *ActionRowField(page, row) = d.def;
  }
}

namespace {

// A page reset: kind and rows 0..22 to 0, the key to its default; unnamed bytes stay.
void ResetPage(ActionData& a, int8_t key) {
  // Zero is the right default for rows 0..22 only because row 23, the kind, becomes 0 too and kind
  // 0 turns those rows off.
  for (int row = 0; row <= 23; ++row) *ActionRowField(a, row) = 0;
  a.cKey = key;
}

}  // namespace

// Puts a cell back to its defaults. With onlyPresent, a chara or item whose graphic is 0 counts as
// absent and is left untouched; the block is filled either way.
void FillCellDefaults(Cell& cell, bool onlyPresent) {
  ParamDesc d;
  // Row 6 is set to action 0 before row 7 is looked up, so the action value gets the default for
  // action 0 and not that of the old action.
  for (int row = 0; row < kBlockRows; ++row) {
    GetParamDesc(&d, row, 0, kParamLayerBlock, &cell.block, nullptr, nullptr, nullptr);
    *BlockRowField(cell.block, row) = d.def;
  }
  CharaData& c = cell.chara;
  if (!onlyPresent || c.cGraphic != 0) {
    // Rising order matters here. Movement type (row 12) becomes 0 before rows 13..19 are looked
    // up, and inertia (row 20) becomes 0 before row 22, so a hero ends with maximum speed 0
    // although the base default is 4. Run in reverse, stale selectors would pick the defaults.
    for (int row = 0; row < kCharaRows; ++row) {
      GetParamDesc(&d, row, 0, kParamLayerChara, nullptr, &c, nullptr, nullptr);
      *CharaRowField(c, row) = d.def;
    }
    for (ActionData& a : c.action) ResetPage(a, DefaultPageKey(kParamLayerChara, c.cClass));
  }
  ItemData& it = cell.item;
  // Tested once, before the loop, since row 0 then sets the item's graphic to 0. Afterwards the
  // item itself counts as absent.
  if (!onlyPresent || it.cGraphic != 0) {
    for (int row = 0; row < kItemRows; ++row) {
      // ItemRowField returns null for the message row, and the write below does not check for it.
      // The text therefore keeps its content.
      if (row == 21) continue;
      GetParamDesc(&d, row, 0, kParamLayerItem, nullptr, nullptr, &it, nullptr);
      *ItemRowField(it, row) = d.def;
    }
    for (ActionData& a : it.action) ResetPage(a, 0);
  }
}

void FillParamDefaults(CellGrid& grid, bool onlyPresent) {
  // Starts at 1, so cell 0 keeps what it holds. An empty grid or one with a single cell is left
  // unchanged.
  for (size_t i = 1; i < grid.size(); ++i) FillCellDefaults(grid[i], onlyPresent);
}

// ---- Value names ----
namespace {

struct ValueName {
  int value;
  const char* text;
};
// A view of a name table that owns nothing. The default state, null with count 0, means that no
// value of the row has a name.
struct NameList {
  const ValueName* names = nullptr;
  int count = 0;
};
// Takes the count from the array type, so a table can grow without a separate length to maintain.
template <size_t N>
constexpr NameList L(const ValueName (&a)[N]) {
  return {a, static_cast<int>(N)};
}

// Shared by rows where 0 is the one value with a name; other values of those rows find no match.
const ValueName kNone0[] = {{0, "ﾅｼ"}};
const ValueName kOnOff[] = {{0, "OFF"}, {1, "ON"}};
const ValueName kDisplay[] = {{0, "^ｷｬﾗ@ﾉｼﾀ"}, {1, "^ｷｬﾗ@ﾉｳｴ"}};
// Size n is named by its area, n times n: 4 reads as 16 times, 10 as 100 times.
const ValueName kSize[] = {{1, "ｼﾅｲ"},   {2, "4ﾊﾞｲ"},  {3, "9ﾊﾞｲ"},  {4, "16ﾊﾞｲ"}, {5, "25ﾊﾞｲ"},
                           {6, "36ﾊﾞｲ"}, {7, "49ﾊﾞｲ"}, {8, "64ﾊﾞｲ"}, {9, "81ﾊﾞｲ"}, {10, "100ﾊﾞｲ"}};
const ValueName kInertia[] = {{0, "ｶﾝｾｲﾅｼ"}, {1, "ｶﾝｾｲA"}, {2, "ｶﾝｾｲB"}};

const ValueName kBlockHit[] = {{0, "ｱﾀﾗﾅｲ"}, {1, "ｿｸｼ"}, {2, "ｱﾀﾙ"}};
const ValueName kBlockExempt[] = {{-1, "ﾅｼ"}};
// Values match the index of kBlockActionValue, so a new action needs an entry in both.
const ValueName kBlockAction[] = {{0, "ﾅｼ"},    {1, "^ｼﾞｬﾝﾌﾟ@"},  {2, "^ｼﾞｬﾝﾌﾟ@ｷﾝｼ"}, {3, "ｶｿｸ"},
                                  {4, "ｹﾞﾝｿｸ"}, {5, "ﾋﾀﾞﾘｲﾄﾞｳ"}, {6, "ﾐｷﾞｲﾄﾞｳ"}};

const ValueName kCharaTransparent[] = {{0, "OFF"}, {1, "ON"}, {2, "ﾅﾜﾊﾞﾘｶﾞｲON"}};
// -1 is the signed form of the HP byte 255, the top of the unsigned range.
const ValueName kCharaHP[] = {{-1, "ﾑﾃｷ"}};
// Values are the column numbers of kMovementOverride; reordering one without the other would
// attach ranges to the wrong movement.
const ValueName kCharaMove[] = {{0, "ｾｲｼ"},         {1, "ﾁｼﾞｮｳｵﾘｶｴｼ"},  {2, "ｻﾕｳﾁｮｸｼﾝ"},     {3, "ｻﾕｳｵｳﾌｸA"},
                                {4, "ｻﾕｳｵｳﾌｸB"},   {5, "ｼﾞｮｳｹﾞﾁｮｸｼﾝ"}, {6, "ｼﾞｮｳｹﾞｵｳﾌｸA"}, {7, "ｼﾞｮｳｹﾞｵｳﾌｸB"},
                                {8, "ｴﾝｲﾄﾞｳ"},     {9, "ﾄﾂｹﾞｷ"},       {10, "ﾕｳﾄﾞｳ"},        {11, "^ﾎﾞｽ@"}};
const ValueName kCharaFlight[] = {{0, "ｼﾅｲ"}, {1, "ｽﾘﾇｹ"}, {2, "^ﾌﾞﾛｯｸ@ﾆｱﾀﾙ"}, {3, "^ﾌﾞﾛｯｸ@ﾃﾞｿｸｼ"}, {4, "ﾅﾜﾊﾞﾘｶﾞｲON"}};
// -1 is within range only for movement types 3 and 6, whose override lowers the minimum of row 16
// from 0 to -1.
const ValueName kCharaRange[] = {{-1, "^ﾌﾞﾛｯｸ@ﾏﾃﾞ"}, {0, "0^ﾌﾞﾛｯｸ@"}, {1, "1^ﾌﾞﾛｯｸ@"}, {2, "2^ﾌﾞﾛｯｸ@"},
                                 {3, "3^ﾌﾞﾛｯｸ@"},   {4, "4^ﾌﾞﾛｯｸ@"}, {5, "5^ﾌﾞﾛｯｸ@"}, {6, "6^ﾌﾞﾛｯｸ@"},
                                 {7, "7^ﾌﾞﾛｯｸ@"},   {8, "8^ﾌﾞﾛｯｸ@"}, {9, "9^ﾌﾞﾛｯｸ@"}, {10, "10^ﾌﾞﾛｯｸ@"}};

const ValueName kItemPickUp[] = {{0, "ﾃﾞｷﾙ"}, {1, "ﾑｹﾞﾝ"}, {2, "ﾃﾞｷﾅｲ"}};
const ValueName kItemClear[] = {{-1, "ｼﾅｲ"},         {0, "ﾂｷﾞﾉ^ｽﾃｰｼﾞ@ﾍ"}, {1, "^ｽﾃｰｼﾞ@1ﾍ"}, {2, "^ｽﾃｰｼﾞ@2ﾍ"},
                                {3, "^ｽﾃｰｼﾞ@3ﾍ"},   {4, "^ｽﾃｰｼﾞ@4ﾍ"},    {5, "^ｽﾃｰｼﾞ@5ﾍ"}, {6, "^ｽﾃｰｼﾞ@6ﾍ"},
                                {7, "^ｽﾃｰｼﾞ@7ﾍ"},   {8, "^ｽﾃｰｼﾞ@8ﾍ"},    {9, "^ｽﾃｰｼﾞ@9ﾍ"}};
const ValueName kItemSwitchOp[] = {{0, "OFFﾆｽﾙ"}, {1, "ONﾆｽﾙ"}, {2, "ﾊﾝﾃﾝｽﾙ"}};
const ValueName kItemWarp[] = {{-1, "^ﾜｰﾌﾟ@ｼﾅｲ"}};
const ValueName kItemSize[] = {{-127, "ｿﾉﾏﾏ"}, {1, "ｼﾅｲ"},   {2, "4ﾊﾞｲ"},  {3, "9ﾊﾞｲ"},  {4, "16ﾊﾞｲ"}, {5, "25ﾊﾞｲ"},
                               {6, "36ﾊﾞｲ"},   {7, "49ﾊﾞｲ"}, {8, "64ﾊﾞｲ"}, {9, "81ﾊﾞｲ"}, {10, "100ﾊﾞｲ"}};
// -127 is the default of these item rows although it lies below their minimum of 0. Clamping a
// stored value to the range would turn "unchanged" into a real setting.
const ValueName kItemUnchanged[] = {{-127, "ｿﾉﾏﾏ"}};
const ValueName kItemFlight[] = {{-127, "ｿﾉﾏﾏ"}, {0, "ｼﾅｲ"}, {1, "ｽﾘﾇｹ"}, {2, "^ﾌﾞﾛｯｸ@ﾆｱﾀﾙ"}, {3, "^ﾌﾞﾛｯｸ@ﾃﾞｿｸｼ"}};
const ValueName kItemInertia[] = {{-127, "ｿﾉﾏﾏ"}, {0, "ｶﾝｾｲﾅｼ"}, {1, "ｶﾝｾｲA"}, {2, "ｶﾝｾｲB"}};
// 121 is one past the largest scroll speed of 120 and stands for a fixed screen, which is why the
// maximum of both rows is 121.
const ValueName kItemScroll[] = {{-127, "ｿﾉﾏﾏ"}, {121, "ｺﾃｲ"}};
const ValueName kItemSound[] = {{0, "ﾅｼ"},          {1, "^ｸﾘｱ@"},    {2, "^ｼﾞｪﾑ@"},  {3, "^ｼﾞｪﾑ@2"}, {4, "^ｽｲｯﾁ@"},
                                {5, "^ｱｯﾌﾟ@"},      {6, "^ｱｯﾌﾟ@2"},  {7, "^ﾀﾞｳﾝ@"},  {8, "^ﾀﾞｳﾝ@2"}, {9, "ｶｲﾌｸ"},
                                {10, "^ﾀﾞﾒｰｼﾞ@"},   {11, "^ｽｸﾛｰﾙ@"}, {12, "^ﾒｯｾｰｼﾞ@"}, {13, "ｿｳﾋﾞ"},  {14, "ｿｳﾋﾞ2"},
                                {15, "ｵﾀｹﾋﾞ"},      {16, "^ｴﾗｰ@"}};

const ValueName kActionFaction[] = {{-1, "^ｷｬﾗ@ﾄｵﾅｼﾞ"}};
const ValueName kActionShotMove[] = {{0, "ﾁｮｸｼﾝ"}, {1, "ｼｭｼﾞﾝｺｳｦﾈﾗｳ"}, {2, "^ｳｪｰﾌﾞ@(ｳｴ)"}, {3, "^ｳｪｰﾌﾞ@(ｼﾀ)"}, {4, "ﾗｯｶ"}};
const ValueName kActionPierce[] = {{0, "OFF"}, {1, "ON"}, {2, "OFF(ｼｮｳﾒﾂ)"}, {3, "ON(ｼｮｳﾒﾂ)"}};
const ValueName kActionDistance[] = {{0, "ｾｯﾃｲｼﾅｲ"}};
const ValueName kActionFormation[] = {{0, "ﾁｮｸｼﾝA"}, {1, "ﾁｮｸｼﾝB"}, {2, "ｶｸｻﾝ"}, {3, "ﾗｸﾗｲ"}, {4, "ﾊﾞｸﾊﾂ"}, {5, "ﾎｳｲ"}};
const ValueName kActionDirection[] = {{0, "ﾏｴ"},          {1, "ｳｼﾛ"},          {2, "ﾋﾀﾞﾘ"},          {3, "ﾐｷﾞ"},
                                      {4, "ｳｴ"},          {5, "ｼﾀ"},           {6, "ｼｭｼﾞﾝｺｳﾉﾏｴ"},   {7, "ｼｭｼﾞﾝｺｳﾉｳｼﾛ"},
                                      {8, "ｼｭｼﾞﾝｺｳﾉﾋﾀﾞﾘ"}, {9, "ｼｭｼﾞﾝｺｳﾉﾐｷﾞ"}, {10, "ｼｭｼﾞﾝｺｳﾉｳｴ"}, {11, "ｼｭｼﾞﾝｺｳﾉｼﾀ"}};
// Values are the column numbers of kKindOverride, and 1, 3 and 4 are also the kinds that use the
// formation overlay.
const ValueName kActionKind[] = {{0, "ﾅｼ"},          {1, "^ｼｮｯﾄ@"},      {2, "^ｼﾞｬﾝﾌﾟ@"},      {3, "^ｷｬﾗ@ｼｮｳｶﾝ"},
                                 {4, "^ｱｲﾃﾑ@ｼｮｳｶﾝ"}, {5, "^ﾑｰﾌﾞ@A"},     {6, "^ﾑｰﾌﾞ@B"},       {7, "ｶｿｸ^ﾑｰﾌﾞ@"},
                                 {8, "^ﾜｰﾌﾟ@"},       {9, "ﾄｳﾒｲｶ"},       {10, "ﾑｷﾊﾝﾃﾝ"},       {11, "^ｿｰﾄﾞ@"},
                                 {12, "ｲﾄﾞｳ^ｷｰ@ﾑｺｳ"}, {13, "^ｱｸｼｮﾝｷｰ@ﾑｺｳ"}};
// Charas in the second column of kActionBase are limited to -1; the hero and items can use the
// whole list.
const ValueName kActionKey[] = {{-2, "^ｵｰﾄ@(ﾍﾝｺｳ)"},     {-1, "^ｵｰﾄ@(ﾂｲｶ)"},     {0, "ﾅｼ"},
                                {1, "^ｱｸｼｮﾝ@A(ﾍﾝｺｳ)"}, {2, "^ｱｸｼｮﾝ@B(ﾍﾝｺｳ)"}, {3, "^ｱｸｼｮﾝ@C(ﾍﾝｺｳ)"},
                                {4, "^ｱｸｼｮﾝ@D(ﾍﾝｺｳ)"}, {5, "^ｱｸｼｮﾝ@A(ﾂｲｶ)"},  {6, "^ｱｸｼｮﾝ@B(ﾂｲｶ)"},
                                {7, "^ｱｸｼｮﾝ@C(ﾂｲｶ)"},  {8, "^ｱｸｼｮﾝ@D(ﾂｲｶ)"}};

// Lists made by rule: groups (G), territories (T) and action territories (T').
struct RuleLists {
  // The strings own the text that the ValueName lists below point into. Changing a string vector
  // once the lists are built, or copying the struct, could leave those pointers tied to the wrong
  // storage.
  std::vector<std::string> groupText, territoryText, actionTerritoryText;
  std::vector<ValueName> group, territory, actionTerritory;
  RuleLists() {
    const char* endA[3] = {"-ｶﾞﾒﾝﾅｲA", "-XｶﾞﾒﾝﾅｲA", "-YｶﾞﾒﾝﾅｲA"};
    const char* endB[3] = {"-ｶﾞﾒﾝﾅｲB", "-XｶﾞﾒﾝﾅｲB", "-YｶﾞﾒﾝﾅｲB"};
    for (int v = 0; v <= 126; ++v) {
      std::string t;
      // Each number takes three consecutive values, one per ending, with 1..20 in the A series at
      // 6..65 and again in the B series at 66..125. For v = 10, (10 - 6) / 3 + 1 = 2 and (10 - 6)
      // % 3 = 1, so the name is 2 with the second A ending.
      if (v < 3) t = std::string("ﾅｼ") + endA[v];
      else if (v < 6) t = std::string("ﾅｼ") + endB[v - 3];
      else if (v < 66) t = std::to_string((v - 6) / 3 + 1) + endA[(v - 6) % 3];
      else if (v < 126) t = std::to_string((v - 66) / 3 + 1) + endB[(v - 66) % 3];
      else t = "ﾅｼ-^ｵｰﾙ@";
      groupText.push_back(t);
    }
    // Both passes produce the same 45 names except for the word after the number in the forward
    // ranges, which is shorter for action pages.
    for (int pass = 0; pass < 2; ++pass) {
      const char* far = pass == 0 ? "^ﾌﾞﾛｯｸ@" : "^ﾌﾞﾛ@";
      std::vector<std::string>& out = pass == 0 ? territoryText : actionTerritoryText;
      // Values 1..11 are distances 0..10 in series A and 12..22 the same in B; 23..32 are forward
      // distances 1..10 in A and 33..42 in B. So 15 gives distance 3 in B, and 25 gives forward 3
      // in A.
      for (int v = -2; v <= 42; ++v) {
        std::string t;
        if (v == -2) t = "ﾉｯﾀﾄｷB";
        else if (v == -1) t = "ﾉｯﾀﾄｷA";
        else if (v == 0) t = "ﾅｼ";
        else if (v <= 11) t = std::to_string(v - 1) + "^ﾌﾞﾛｯｸ@A";
        else if (v <= 22) t = std::to_string(v - 12) + "^ﾌﾞﾛｯｸ@B";
        else if (v <= 32) t = "ﾏｴ" + std::to_string(v - 22) + far + "A";
        else t = "ﾏｴ" + std::to_string(v - 32) + far + "B";
        out.push_back(t);
      }
    }
    // Runs only after the string vectors are complete, because a push_back that reallocates them
    // would invalidate the c_str pointers taken here.
    for (int v = 0; v <= 126; ++v) group.push_back({v, groupText[v].c_str()});
    for (int v = -2; v <= 42; ++v) {
      // The lists start at -2, so value v sits at index v + 2.
      territory.push_back({v, territoryText[v + 2].c_str()});
      actionTerritory.push_back({v, actionTerritoryText[v + 2].c_str()});
    }
  }
};

const RuleLists& Rules() {
  // Built on the first call and kept until the program ends, so name pointers taken from it stay
  // usable. C++ guarantees a single construction even if threads arrive together.
  static const RuleLists rules;
  return rules;
}

NameList V(const std::vector<ValueName>& v) { return {v.data(), static_cast<int>(v.size())}; }

// Chooses the name table for a row, using the row numbers of the descriptor tables. Chara and
// action rows with the same number are unrelated, hence the separate set argument.
NameList ListFor(ParamRowSet set, int row) {
  switch (set) {
    case kRowsBlock:
      switch (row) {
        case 1: return L(kNone0);
        case 2: return L(kBlockHit);
        case 3: return L(kBlockExempt);
        case 4: return L(kOnOff);
        case 5: return L(kDisplay);
        case 6: return L(kBlockAction);
      }
      break;
    case kRowsChara:
      switch (row) {
        case 2: return L(kNone0);
        case 3: return V(Rules().group);
        case 4: return L(kOnOff);
        case 5: return L(kSize);
        case 6: return L(kCharaTransparent);
        case 7: return L(kDisplay);
        case 8: return L(kCharaHP);
        case 11: return V(Rules().territory);
        case 12: return L(kCharaMove);
        case 13: return L(kCharaFlight);
        case 16: return L(kCharaRange);
        case 20: return L(kInertia);
      }
      break;
    case kRowsItem:
      switch (row) {
        case 1: return L(kNone0);
        case 2: return L(kItemPickUp);
        case 3: return L(kOnOff);
        case 4: return L(kItemClear);
        case 6: return L(kItemSwitchOp);
        case 7: return L(kNone0);
        case 9: case 10: return L(kItemWarp);
        case 11: return L(kItemSize);
        case 13: case 14: case 16: case 18: return L(kItemUnchanged);
        case 15: return L(kItemFlight);
        case 17: return L(kItemInertia);
        case 19: case 20: return L(kItemScroll);
        case 21: return L(kNone0);
        case 22: return L(kItemSound);
      }
      break;
    case kRowsAction:
      switch (row) {
        case 0: return V(Rules().actionTerritory);
        case 5: return L(kActionFaction);
        case 7: return L(kSize);
        case 10: return L(kNone0);
        case 11: return L(kActionShotMove);
        case 12: return L(kActionPierce);
        case 13: return L(kOnOff);
        case 15: return L(kActionDistance);
        case 17: return L(kActionFormation);
        case 19: return L(kActionDirection);
        case 23: return L(kActionKind);
        case 24: return L(kActionKey);
      }
      break;
  }
  // Reached by rows without named values as well as by unknown rows; the empty list makes the
  // lookup find nothing.
  return {};
}

}  // namespace

// Returns null when the value has no name of its own, so callers need a fallback such as the
// number. The text belongs to static tables and must not be freed.
const char* GetParamValueName(ParamRowSet set, int row, int value) {
  // Narrowing to a signed byte lets a value read as unsigned match its table entry: chara HP 255
  // becomes -1 and finds its name.
  int v = static_cast<int8_t>(value);
  NameList list = ListFor(set, row);
  for (int i = 0; i < list.count; ++i) {
    if (list.names[i].value == v) return list.names[i].text;
  }
  return nullptr;
}
