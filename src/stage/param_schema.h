// The parameter schema: a row for every editable field of blocks, charas, items and action pages,
// with its name, range, default and value names.
#pragma once

#include <cstdint>

#include "stage/stage_model.h"

// One row. Names are CP932 with the ^ and @ switching codes of the bitmap-font printer.
// Unsigned rows: a maximum of -1 stands for 255. min == max == 0: the row is switched off.
// A default of -127: the row also takes -127 ("unchanged"). The item message row has -126..-126.
struct ParamDesc {
  const char* name = "";
  int8_t min = 0;
  int8_t max = 0;
  int8_t def = 0;
};

enum ParamLayer { kParamLayerBlock = 2, kParamLayerChara = 3, kParamLayerItem = 4 };
enum ParamRowSet { kRowsBlock, kRowsChara, kRowsItem, kRowsAction };
enum ParamKind { kParamSigned = 0, kParamUnsigned = 1, kParamText = 6 };

constexpr int kBlockRows = 8, kCharaRows = 23, kItemRows = 23, kActionRows = 25;

// Fills out with the row as it applies to the part: page 0 is the layer's basic rows,
// pages 1..12 edit action page - 1. Only the parts of the given layer (and page) are read.
void GetParamDesc(ParamDesc* out, int row, int page, int layer, const BlockData* block, const CharaData* chara,
                  const ItemData* item, const ActionData* action);

// Where a row's field lies; value is set for kinds 0 and 1, text for kind 6.
struct ParamField {
  int8_t* value = nullptr;
  ItemMessage* text = nullptr;
};
// Each returns the row's kind; a row outside the table stores nothing and returns 0.
int GetBlockParamField(ParamField* out, BlockData* block, int row);
int GetCharaParamField(ParamField* out, CharaData* chara, int row);
int GetItemParamField(ParamField* out, ItemData* item, int row);
int GetActionParamField(ParamField* out, ActionData* action, int row);
// Stores value into the field; 1 for kinds 0 and 1, 0 (nothing stored) for a text.
int StoreParamValue(const ParamField& field, int8_t value, int kind);

// The name of a value of a row (looked up as a signed 8-bit number), or null.
const char* GetParamValueName(ParamRowSet set, int row, int value);

// Defaults into every cell but element 0; with onlyPresent, charas and items of graphic 0 are left.
void FillParamDefaults(CellGrid& grid, bool onlyPresent);
void FillCellDefaults(Cell& cell, bool onlyPresent);

// Defaults of an action page that a file does not list (rows 0..24 in order, the general rule).
void SetAbsentPageDefaults(ActionData& page, int layer, const CharaData* chara, const ItemData* item, int page1);
// The key an empty page gets: 0 on hero and item pages, -1 on other charas' pages.
int8_t DefaultPageKey(int layer, int charaClass);
