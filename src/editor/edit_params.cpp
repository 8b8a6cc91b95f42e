// The parameter panel: the rows of the schema for the edited block, chara or item and its action pages,
// stepped by the rows' minus and plus buttons, and drawn in place of the palette window.
#include <cstdio>
#include <string>

#include "editor/edit_internal.h"
#include "editor/edit_scene.h"
#include "game/item_sounds.h"
#include "gfx/dd_text.h"
#include "gfx/font.h"
#include "platform/text.h"

using namespace edit;

namespace {

// Edits and draws the parameter panel from one row schema. For each row PartField finds the
// storage and its kind, and GetParamDesc gives the name, limits and default, so clicking and
// drawing agree on what a row means. A click picks the row from the mouse height, steps the value,
// resets the rows that depend on it, then plays a sound and marks the stage changed. The m_lpEdit
// pointers lead into the stage grid or the palette, so steps take effect at once; m_nPage 0 is the
// basic page and other pages show an action.
constexpr int kShotRow = 14;
// Kept in the same int8_t as ordinary values; a row takes part when its default is this number.
constexpr int kUnchanged = -127;  // "leave the value as it is"
// Not a value but a mark: a row with it as minimum or maximum shows text.
constexpr int kMessageMark = -126;

// Rows 0..22 at 112 + 16 * row, the action pages' rows 23 and 24 above them (their buttons' y + 3).
int RowY(int row) { return row < 23 ? 112 + 16 * row : (row == 23 ? 80 : 96); }

// Steps with "unchanged" in the cycle: after the maximum on rows whose minimum is not negative, between
// -1 and 0 on the others.
void StepWithUnchanged(int8_t* field, int step, const ParamDesc& d) {
  // low and high are the neighbours of "unchanged" in the cycle. Limits 0 to 10 give 0 and 10, so
  // 10 steps up to unchanged and then to 0. Limits -5 to 10 give 0 and -1, so -1 steps up to
  // unchanged and then to 0, while 10 still wraps to -5.
  const int low = d.min > 0 ? d.min : 0;
  const int high = d.min >= 0 ? d.max : -1;
  const int v = *field;
  if (step < 0) {
    if (v == low) {
      *field = kUnchanged;
    } else if (v == kUnchanged) {
      *field = static_cast<int8_t>(high);
    } else if (v > low) {
      StepParamS8(field, step, d.min, d.max);
      // A step of ten must not jump over "unchanged": with limits -5 to 10, 5 - 10 gives -5, which
      // is below 0 and so stops at unchanged.
      if (*field < low) *field = kUnchanged;
    } else {
      StepParamS8(field, step, d.min, d.max);
    }
  } else {
    if (v == high) {
      *field = kUnchanged;
    } else if (v == kUnchanged) {
      *field = static_cast<int8_t>(low);
    } else if (v < high) {
      StepParamS8(field, step, d.min, d.max);
      // The same stop on the way up: -3 + 10 gives 7, past -1, and becomes unchanged.
      if (*field > high) *field = kUnchanged;
    } else {
      StepParamS8(field, step, d.min, d.max);
    }
  }
}

// The field of a row of the part on the page (page 0 the basic rows); the kind, and out left empty
// when the row has none.
int PartField(ParamField* out, int layer, int page, BlockData* block, CharaData* chara, ItemData* item,
              ActionData* action, int row) {
  // An action page without an action has no rows; it does not fall back to the basic ones. Blocks
  // have no action pages, so their page number is ignored.
  if (page != 0 && layer != kParamLayerBlock) return action ? GetActionParamField(out, action, row) : 0;
  if (layer == kParamLayerBlock) return block ? GetBlockParamField(out, block, row) : 0;
  if (layer == kParamLayerChara) return chara ? GetCharaParamField(out, chara, row) : 0;
  return item ? GetItemParamField(out, item, row) : 0;
}

// The start of a message as the panel shows it: at most 16 bytes, before the first line break, whole
// characters only (texts carry CR LF).
std::string PanelPreview(const char* text) {
  std::string line;
  // Searching byte by byte is enough, since the second byte of a CP932 character is never CR or
  // LF.
  for (const char* p = text; *p && *p != '\r' && *p != '\n'; ++p) line += *p;
  return std::string(plat::TruncateCp932(line, 16));
}

// The 16 x 16 marker of a palette entry's item (sword and summoned-item previews).
void BlitItemMarker(SurfaceDesc* dst, int x, int y, int entry) {
  if (entry < 0 || entry >= kPaletteSize) return;
  const int i = CellAt(g_Palette, entry).item.cGraphic;
  // The 16 x 16 markers start at x = 256 of the item sheet, 13 to a column: graphic 14 is at (288,
  // 16).
  if (HasPicture(i)) DDBlt(dst, x, y, 16, 16, Row(kItemRow), (i / 13 + 8) * 32, (i % 13) * 16, 1);
}

}  // namespace

std::string MessagePreview(const ItemMessage& text) { return text.empty() ? std::string() : PanelPreview(text.c_str()); }

// Wraps only from the limit itself and otherwise stops at it. With limits 0 to 99, 95 + 10 gives
// 99, and the next step up gives 0.
void StepParamS8(int8_t* field, int step, int min, int max) {
  const int v = *field;
  if (v == min && step < 0) {
    *field = static_cast<int8_t>(max);
    return;
  }
  if (v == max && step > 0) {
    *field = static_cast<int8_t>(min);
    return;
  }
  const int sum = v + step;
  int r = static_cast<int8_t>(sum);  // the 8-bit sum
  // The sum's sign is lost in 8 bits: 120 + 10 becomes -126, which the clamp alone would take for
  // a low value and turn into the minimum or keep. The test on the full sum gives the maximum
  // instead.
  if (step > 0 && v > 0 && sum > 127) r = max;
  else if (step < 0 && v < 0 && sum < -128) r = min;
  else r = r < min ? min : (r > max ? max : r);
  *field = static_cast<int8_t>(r);
}

ActionData* EditScene::EditedPage() const {
  // Null stands for "no action page", both on the basic page and for an index outside the action
  // array.
  if (m_nPage == 0 || m_nAction < 0 || m_nAction >= kActionPages) return nullptr;
  if (m_nMode == EDITMODE_CHARA && m_lpEditChara) return &m_lpEditChara->action[m_nAction];
  if (m_nMode == EDITMODE_ITEM && m_lpEditItem) return &m_lpEditItem->action[m_nAction];
  return nullptr;
}

// Built anew on each call from the part being edited, so do not keep a descriptor across a change
// of value.
ParamDesc EditScene::RowDesc(int row) const {
  ParamDesc d;
  GetParamDesc(&d, row, m_nPage, m_nMode, m_lpEditBlock, m_lpEditChara, m_lpEditItem, EditedPage());
  return d;
}

void EditScene::StepParamU8(int8_t* field, int step, int row) {
  const ParamDesc d = RowDesc(row);
  const int min = static_cast<uint8_t>(d.min), max = static_cast<uint8_t>(d.max);  // a maximum of -1 is 255
  const int u = static_cast<uint8_t>(*field);
  int r;
  if (u == min && step < 0) r = max;
  else if (u == max && step > 0) r = min;
  else {
    // Unlike the signed step, this wraps at 256 before it clamps: with limits 0 to 255, 250 + 10
    // gives 4. The added 256 is for steps down, where the remainder of 5 - 10 is -5 and becomes
    // 251.
    r = ((u + step) % 256 + 256) % 256;
    r = r < min ? min : (r > max ? max : r);
  }
  *field = static_cast<int8_t>(static_cast<uint8_t>(r));
}

void EditScene::StepParam(int8_t* field, int step, int row, int kind) {
  // Rows without a numeric field, such as text, come here with null and are left alone.
  if (!field) return;
  if (kind == kParamSigned) {
    const ParamDesc d = RowDesc(row);
    if (d.def == kUnchanged) StepWithUnchanged(field, step, d);
    else StepParamS8(field, step, d.min, d.max);
  } else if (kind == kParamUnsigned) {
    StepParamU8(field, step, row);
  }
}

void EditScene::ClickParamRow() {
  const MouseState& m = g_EditWork.Mouse;
  // A row's click band starts 3 pixels above its text: y 109 to 124 is row 0, 125 to 140 row 1.
  // Above y 77 the previous row stays selected.
  if (m.pt.y >= 109) m_nParamRow = (m.pt.y - 109) / 16;
  else if (m.pt.y >= 93) m_nParamRow = 24;
  else if (m.pt.y >= 77) m_nParamRow = 23;
  // The minus button covers x 484 to 499; from 500 on the step is positive.
  const int sign = (m.pt.x - 484) / 16 == 0 ? -1 : 1;
  int step;
  // The left button steps by one, the right by ten.
  if (m.bPressedL) step = sign;
  else if (m.bPressedR) step = 10 * sign;
  else return;
  m_bClickUsed = 1;
  const int row = m_nParamRow;
  ActionData* page = EditedPage();
  // Fields are looked up on every call, so the resets below work on the part as it is after the
  // step.
  auto field = [&](int r, ParamField* out) {
    return PartField(out, m_nMode, m_nPage, m_lpEditBlock, m_lpEditChara, m_lpEditItem, page, r);
  };
  ParamField f;
  const int kind = field(row, &f);
  StepParam(f.value, step, row, kind);

  // Rows that depend on the stepped one take their defaults for the values as they now stand.
  auto reset = [&](int first, int last) {
    // Rows are reset in ascending order, each descriptor read just before its store, so a later
    // row's default can follow an earlier row's new value.
    for (int r = first; r <= last; ++r) {
      ParamField g;
      const int k = field(r, &g);
      StoreParamValue(g, RowDesc(r).def, k);
    }
  };
  if (m_nMode == EDITMODE_BLOCK) {
    if (row == 6) reset(7, 7);
  } else if (m_nPage == 0) {
    if (m_nMode == EDITMODE_CHARA && row == 12) reset(13, 19);
    if (m_nMode == EDITMODE_CHARA && row == 20) reset(22, 22);
  } else {
    const bool hero = m_lpEditChara && m_lpEditChara->cClass == CHARA_HERO;
    // Row 23 governs the whole action, so all of rows 0 to 22 go back to their defaults.
    if (row == 23) reset(0, 22);
    if (row == 24 && (m_nMode == EDITMODE_ITEM || hero)) reset(1, 1);
    if (row == 17) reset(18, 19);
  }

  const bool itemBasic = m_nMode == EDITMODE_ITEM && m_nPage == 0 && m_lpEditItem;
  if (itemBasic && row == 22) {
    // Stepping the sound row plays the chosen sound in place of the usual click; a value outside
    // the table is silent.
    const int v = m_lpEditItem->cSound;
    if (v >= 0 && v < kItemSoundCount) PlaySound(g_ItemSounds[v]);
  } else {
    PlaySound(SOUND_DECIDE);
  }
  // The message row has no number to step, so either button opens the dialog.
  if (itemBasic && row == 21) EditMessage(m_lpEditItem);
  // Panel 1 edits a stage cell and panel 2 a palette entry; the edit counter follows stage cells
  // only, the changed mark below both.
  if (m_nPanel == 1) BumpEditCounter();
  MarkStageChanged();
}

// ---- Drawing ----

namespace {

// Borrowed pointers to the part being drawn; layer tells which one is set, and the others are
// null.
struct PanelPart {
  int layer;
  BlockData* block;
  CharaData* chara;
  ItemData* item;
};

void DrawRows(SurfaceDesc* dst, const PanelPart& p, int page, ActionData* action, int rows) {
  SurfaceDesc* font = Row(kFont10Row);
  // The page is tested before the layer, because chara and item actions share one set of value
  // names.
  const ParamRowSet set = page != 0 ? kRowsAction
                          : p.layer == kParamLayerBlock ? kRowsBlock
                          : p.layer == kParamLayerChara ? kRowsChara
                                                        : kRowsItem;
  for (int row = 0; row < rows; ++row) {
    const int y = RowY(row);
    ParamDesc d;
    GetParamDesc(&d, row, page, p.layer, p.block, p.chara, p.item, action);
    DDPutString(dst, 384, y, 10, 10, font, d.name);
    ParamField f;
    const int kind = PartField(&f, p.layer, page, p.block, p.chara, p.item, action, row);
    // A row with neither a value nor text shows its name alone.
    if (!f.value && (!f.text || f.text->empty())) continue;
    // Limits of 0 and 0 mean the row has no use for the present values, so dashes stand in for the
    // number.
    if (d.min == 0 && d.max == 0) {
      DDPutString(dst, 524, y, 10, 10, font, "----");
    } else if (d.min == kMessageMark || d.max == kMessageMark) {
      // This font is drawn 3 pixels higher than the row's own text.
      if (f.text) g_Font[0].DrawText(dst, 524, y - 3, PanelPreview(f.text->c_str()).c_str(), 0);
    } else if (!f.value) {
      continue;
    } else if (const char* name = GetParamValueName(set, row, *f.value)) {
      DDPutString(dst, 524, y, 10, 10, font, name);
    } else if (kind == kParamUnsigned) {
      // The byte is read as unsigned, so a stored -1 shows as 255.
      DDPrintf(dst, 524, y, 10, 10, font, "%2u", static_cast<unsigned>(static_cast<uint8_t>(*f.value)));
    } else {
      DDPrintf(dst, 524, y, 10, 10, font, "%2d", static_cast<int>(*f.value));
    }
  }
}

void DrawPanelFrame(SurfaceDesc* dst) {
  // The fill comes first, or it would cover the frame.
  DDFillRect(dst, 384, 58, 256, 420, kColourPalette);
  DDDrawFrame(dst, 384, 58, 256, 420, 1, kColourFrame);
}

void DrawName(SurfaceDesc* dst, const char (*names)[kNameSize], int g) {
  // A graphic outside the name table gets no name instead of a read past its end.
  if (g >= 0 && g < kPaletteSize) g_Font[0].DrawText(dst, 424, 92, names[g], 0);
}

}  // namespace

// Shows what an action's numbers refer to, to the right of their values: y 205 belongs to row 6
// and y 269 to row 10, each 3 pixels above the row's text. What cGraphic indexes depends on the
// kind: a shot picture for kind 1, a palette chara for 3, a palette item for 4.
void EditScene::DrawActionPreviews(SurfaceDesc* dst, const ActionData& a) {
  const int kind = a.cKind;
  if (kind == 1 && a.cGraphic >= 0 && a.cGraphic <= 26)
    DDBlt(dst, 584, 205, 16, 16, Row(kShotRow), 0, (a.cGraphic + 3) * 16, 1);
  if (kind == 1 || kind == 11) BlitItemMarker(dst, 584, 269, a.cItem);
  if (kind == 3 && a.cGraphic >= 0 && a.cGraphic < kPaletteSize)
    BlitChara16(dst, 584, 205, CellAt(g_Palette, a.cGraphic).chara);
  if (kind == 4) BlitItemMarker(dst, 584, 205, a.cGraphic);
}

void EditScene::DrawBlockParams(SurfaceDesc* dst, BlockData* block) {
  if (!block) return;
  DrawPanelFrame(dst);
  DDPutString(dst, 384, 58, 16, 16, Row(kFont16Row), "^ﾌﾞﾛｯｸﾍﾟｰｼﾞ@");
  // Only a palette entry has a number to show; a stage cell does not.
  if (m_nPanel == 2) DDPrintf(dst, 550, 77, 10, 10, Row(kFont10Row), "No.%d", m_nEntry);
  BlitBlock32(dst, 388, 76, *block);
  DrawName(dst, g_BlockNames, block->cGraphic);
  DrawRows(dst, {kParamLayerBlock, block, nullptr, nullptr}, 0, nullptr, kBlockRows);
}

void EditScene::DrawCharaParams(SurfaceDesc* dst, CharaData* chara) {
  if (chara) DrawPagedParams(dst, kParamLayerChara, chara, nullptr);
}

void EditScene::DrawItemParams(SurfaceDesc* dst, ItemData* item) {
  if (item) DrawPagedParams(dst, kParamLayerItem, nullptr, item);
}

// The chara and item panels: the basic page with picture and name, or an action page with its previews.
void EditScene::DrawPagedParams(SurfaceDesc* dst, int layer, CharaData* chara, ItemData* item) {
  const bool isChara = layer == kParamLayerChara;
  DrawPanelFrame(dst);
  SurfaceDesc* font = Row(kFont10Row);
  DDPutString(dst, 510, 61, 10, 10, font, "^ﾍﾟｰｼﾞ@ｷﾘｶｴ");
  const PanelPart part{layer, nullptr, chara, item};
  // The reverse of the test in EditedPage, so the page drawn is the one that clicks change. It
  // also keeps m_nAction within the action array below.
  if (m_nPage == 0 || m_nAction < 0 || m_nAction >= kActionPages) {
    DDPutString(dst, 384, 61, 10, 10, font, isChara ? "^ｷｬﾗﾍﾟｰｼﾞ@" : "^ｱｲﾃﾑﾍﾟｰｼﾞ@");
    if (m_nPanel == 2) DDPrintf(dst, 550, 77, 10, 10, font, "No.%d", m_nEntry);
    if (isChara) {
      BlitChara32(dst, 388, 76, *chara, chara->cFacing);
      DrawName(dst, g_CharaNames, chara->cGraphic);
    } else {
      BlitItem32(dst, 388, 76, *item);
      DrawName(dst, g_ItemNames, item->cGraphic);
    }
    DrawRows(dst, part, 0, nullptr, isChara ? kCharaRows : kItemRows);
    return;
  }
  DDPrintf(dst, 384, 61, 10, 10, font, isChara ? "^ｱｸｼｮﾝﾍﾟｰｼﾞ%d@" : "^ｱｸｼｮﾝﾍﾟｰｼﾞ@%d", m_nPage);
  ActionData& a = isChara ? chara->action[m_nAction] : item->action[m_nAction];
  DrawRows(dst, part, m_nPage, &a, kActionRows);
  DrawActionPreviews(dst, a);
}
