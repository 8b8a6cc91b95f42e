// The parameter panel: stepping every row kind through the row buttons, the rows that take their
// defaults, the sounds, the values drawn, and the message dialog behind an item's message row.
#include <cstring>
#include <functional>
#include <string>

#include "editor_fixture.h"
#include "game/item_sounds.h"
#include "platform/present/present.h"

namespace {

using plat::headless::ModalAction;

// Drives the real panel over palette entry 5: a test opens it with OpenPanel, writes the entry's
// fields directly through the references below, clicks, then reads the same fields back.
class EditParamsTest : public EditorTest {
 protected:
  // Palette entry 5 of the layer opened in the panel, on the given page.
  void OpenPanel(int mode, int page = 0) {
    // The layer comes first, then the entry, and the page is set last by writing the editor's
    // fields, so no page buttons are clicked. Page 0 is the main page and gives action index -1;
    // page 3 gives index 2 and so edits action[2].
    EnterLayer(mode);
    OpenEntry(5);
    Editor()->m_nPage = page;
    Editor()->m_nAction = page - 1;
  }
  // A press on row r's minus or plus button with the left (1) or right (10) button.
  void ClickRow(int row, bool plus, bool right = false) { Click(33 + 2 * row + (plus ? 1 : 0), right); }
  // A reference into g_Palette itself, not a copy, so what a test writes here is what the panel
  // shows and steps.
  static Cell& Entry() { return CellAt(g_Palette, 5); }
  // The action behind page 1; tests that use it open the panel with page 1.
  static ActionData& CharaPage() { return Entry().chara.action[0]; }
};

// Each case opens its page, writes a start value through the field the row resolves to, then
// clicks and reads the named member. This checks the row's mapping to its member as well as the
// arithmetic.
TEST_F(EditParamsTest, RowsStepWithinTheirLimitsWrapPastThemAndCycleThroughUnchanged) {
  // Steps chain: expect is the value after this click, and the next click starts from it.
  struct Step {
    bool plus, right;
    int expect;
  };
  struct Case {
    const char* name;
    int mode, page, row;
    std::function<void()> setup;
    // Reads through the member's own type, which matters for bytes above 127: HP must come back as
    // 255, not -1.
    std::function<int()> read;
    int start;
    std::vector<Step> steps;
  };
  auto item = [] { return &Entry().item; };
  auto chara = [] { return &Entry().chara; };
  // A step past a limit first stops at the limit, and only a step from the limit wraps: time
  // change goes -95, -100, 100 by tens. The value -127 is a stop of its own in the cycle: size
  // goes 10, -127, 1, while horizontal scroll meets it between -1 and 0. HP differs: its tens run
  // modulo 256, so 5 - 10 gives 251, while a single step up from 255 skips 0 and gives 1.
  const Case cases[] = {
      {"item size upward", EDITMODE_ITEM, 0, 11, [] {}, [=] { return int{item()->cSize}; }, 9,
       {{true, false, 10}, {true, false, -127}, {true, false, 1}}},
      {"item size downward", EDITMODE_ITEM, 0, 11, [] {}, [=] { return int{item()->cSize}; }, 2,
       {{false, false, 1}, {false, false, -127}, {false, false, 10}}},
      {"item size by ten", EDITMODE_ITEM, 0, 11, [] {}, [=] { return int{item()->cSize}; }, 5,
       {{true, true, 10}, {true, true, -127}, {false, true, 10}, {false, true, 1}, {false, true, -127}}},
      {"item horizontal scroll upward", EDITMODE_ITEM, 0, 19, [] {}, [=] { return int{item()->cScrollX}; }, -2,
       {{true, false, -1}, {true, false, -127}, {true, false, 0}, {true, false, 1}}},
      {"item horizontal scroll downward", EDITMODE_ITEM, 0, 19, [] {}, [=] { return int{item()->cScrollX}; }, 1,
       {{false, false, 0}, {false, false, -127}, {false, false, -1}, {false, true, -11}}},
      {"item horizontal scroll wraps", EDITMODE_ITEM, 0, 19, [] {}, [=] { return int{item()->cScrollX}; }, 121,
       {{true, false, -120}, {false, false, 121}}},
      {"item warp overflows to its maximum", EDITMODE_ITEM, 0, 9, [] {}, [=] { return int{item()->cWarpX}; }, 120,
       {{true, true, 127}, {true, false, -1}, {false, false, 127}}},
      {"item time change by ten stops at the limits", EDITMODE_ITEM, 0, 8, [] {},
       [=] { return int{item()->cTimeChange}; }, -95, {{false, true, -100}, {false, true, 100}, {true, true, -100}}},
      {"chara speed of movement type 1", EDITMODE_CHARA, 0, 14,
       [=] {
         // The speed row depends on the movement type: type 0 switches it off, while type 1 lets
         // it run from -20 to 20.
         chara()->cClass = CHARA_OTHER;
         chara()->cMoveType = 1;
       },
       [=] { return int{chara()->cSpeed}; }, 15, {{true, true, 20}, {true, true, -20}, {false, false, 20}}},
      {"chara HP steps modulo 256", EDITMODE_CHARA, 0, 8, [] {}, [=] { return int{chara()->byHP}; }, 5,
       {{false, true, 251}, {true, true, 5}, {false, false, 4}}},
      {"chara HP wraps at its limits", EDITMODE_CHARA, 0, 8, [] {}, [=] { return int{chara()->byHP}; }, 255,
       {{true, false, 1}, {false, false, 255}, {false, true, 245}}},
      {"a row switched off stays", EDITMODE_CHARA, 0, 15, [=] { chara()->cClass = CHARA_HERO; },
       [=] { return int{chara()->cSubSpeed}; }, 0, {{true, false, 0}, {false, true, 0}}},
      {"action speed", EDITMODE_CHARA, 1, 14,
       [=] {
         // The page needs a kind whose speed row is on; kind 3, for one, switches it off.
         chara()->cClass = CHARA_HERO;
         CharaPage().cKind = 1;
       },
       [] { return int{CharaPage().cSpeed}; }, -15, {{false, true, -20}, {false, true, 20}, {true, false, -20}}},
      {"action HP cost is unsigned", EDITMODE_CHARA, 1, 4, [] { CharaPage().cKind = 1; },
       [] { return int{CharaPage().byHPCost}; }, 255, {{true, false, 0}, {false, false, 255}, {false, true, 245}}},
      {"block action value", EDITMODE_BLOCK, 0, 7, [] { Entry().block.cAction = 1; },
       [] { return int{Entry().block.cActionValue}; }, 18, {{true, true, 20}, {true, false, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The loop does not restore the entry between cases, so a case whose row depends on the class,
    // movement type or kind has to write it in its setup. The setup runs before the field is
    // looked up, because those members decide how the row behaves.
    OpenPanel(c.mode, c.page);
    c.setup();
    ParamField f;
    // The item branch ignores the page, which fits the item cases here as they use page 0; an item
    // action page would need GetActionParamField instead.
    if (c.mode == EDITMODE_ITEM) GetItemParamField(&f, item(), c.row);
    else if (c.mode == EDITMODE_BLOCK) GetBlockParamField(&f, &Entry().block, c.row);
    else if (c.page == 0) GetCharaParamField(&f, chara(), c.row);
    else GetActionParamField(&f, &CharaPage(), c.row);
    // A row that is switched off still yields a pointer: the hero's row 15 passes here although
    // its clicks change nothing.
    ASSERT_NE(f.value, nullptr);
    *f.value = static_cast<int8_t>(c.start);
    for (const Step& s : c.steps) {
      ClickRow(c.row, s.plus, s.right);
      EXPECT_EQ(c.read(), s.expect) << (s.plus ? "+" : "-") << (s.right ? 10 : 1);
    }
    // The row clicked last stays the current one, whichever of its two buttons was used.
    EXPECT_EQ(Editor()->m_nParamRow, c.row);
    EXPECT_EQ(Editor()->m_nPanel, 2) << "the click was the panel's";
    Tap(kVkX);  // back to the menu for the next case
  }
}

// Holds the button down by hand, since ClickRow would release it too early to show that a held
// button does not repeat.
TEST_F(EditParamsTest, OnlyThePressFrameSteps) {
  OpenPanel(EDITMODE_ITEM);
  Entry().item.cScore = 3;
  // Row 5's plus button: 33 + 2 * 5 is its minus button, 43, and the plus button follows at 44.
  const ButtonRect& r = g_EditButtons[34 + 2 * 5];
  plat::headless::SetMouse(r.x + 4, r.y + 4, true, false);
  Frame(5);
  plat::headless::SetMouse(r.x + 4, r.y + 4, false, false);
  Frame(2);
  // Five held frames and the release add one in total, 3 to 4, and the single sound below agrees.
  EXPECT_EQ(Entry().item.cScore, 4);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
}

// A click on one row may rewrite others. The setups fill the dependent members with values that
// differ from the expected defaults, so a row left untouched fails the check.
TEST_F(EditParamsTest, DependentRowsTakeTheirDefaults) {
  struct Case {
    const char* name;
    int mode, page, row;
    bool plus;
    std::function<void()> setup;
    std::function<void()> check;
  };
  // These references are taken once and used by the cases after several OpenPanel calls, so they
  // rely on g_Palette's storage staying where it is.
  auto& c = Entry().chara;
  auto& page = CharaPage();
  auto& ipage = Entry().item.action[0];
  const Case cases[] = {
      {"block action sets the action value", EDITMODE_BLOCK, 0, 6, true,
       [] {
         // The click takes the action from 0 to 1, and the value must follow from 0 to 7.
         Entry().block.cAction = 0;
         Entry().block.cActionValue = 0;
       },
       [] { EXPECT_EQ(Entry().block.cActionValue, 7); }},
      {"movement type 3 sets the range", EDITMODE_CHARA, 0, 12, true,
       [&] {
         // The click takes the type from 2 to 3; the two nines must give way to a range of 3 and a
         // clone speed of 1.
         c.cClass = CHARA_OTHER;
         c.cMoveType = 2;
         c.cMoveRange = 9;
         c.cCloneSpeed = 9;
       },
       [&] {
         EXPECT_EQ(c.cMoveType, 3);
         EXPECT_EQ(c.cMoveRange, 3);
         EXPECT_EQ(c.cCloneSpeed, 1);
       }},
      {"inertia sets the hero's maximum speed", EDITMODE_CHARA, 0, 20, true,
       [&] {
         // Inertia goes from 0 to 1 here, which must raise the maximum speed from 0 to 4.
         c.cClass = CHARA_HERO;
         c.cInertia = 0;
         c.cMaxSpeed = 0;
       },
       [&] { EXPECT_EQ(c.cMaxSpeed, 4); }},
      {"kind 1 to 2 resets the page's rows", EDITMODE_CHARA, 1, 23, true,
       [&] {
         // The page is cleared first so that nothing an earlier case wrote to it takes part; only
         // the members set below can be reset or kept.
         c.cClass = CHARA_OTHER;
         page = ActionData{};
         page.cKind = 1;
         page.cGraphic = 9;
         page.cInterval = 99;
         page.cKey = 3;
       },
       [&] {
         EXPECT_EQ(page.cKind, 2);
         EXPECT_EQ(page.cInterval, 0) << "kind 2's own default";
         EXPECT_EQ(page.cGraphic, 0);
         EXPECT_EQ(page.cKey, 3) << "the key is not one of the rows";
       }},
      {"kind 2 to 3: the graphic row becomes the summoned entry", EDITMODE_CHARA, 1, 23, true,
       [&] {
         // The same graphic member changes its meaning with the kind: under kind 3 it holds a
         // palette entry number, so the old 9 cannot stay and becomes 2.
         c.cClass = CHARA_OTHER;
         page = ActionData{};
         page.cKind = 2;
         page.cGraphic = 9;
         page.cInterval = 99;
         page.cSpeed = 11;
       },
       [&] {
         EXPECT_EQ(page.cKind, 3);
         EXPECT_EQ(page.cGraphic, 2);
         EXPECT_EQ(page.cInterval, 20) << "the other charas' default";
         EXPECT_EQ(page.cSpeed, 0) << "off for a summon";
       }},
      {"the key on a hero page resets the timing", EDITMODE_CHARA, 1, 24, true,
       [&] {
         // The class decides whether the key row touches the timing: the hero's page loses its 50,
         // while the same row on another chara's page keeps it in the next case.
         c.cClass = CHARA_HERO;
         page = ActionData{};
         page.cKind = 1;
         page.cTiming = 50;
       },
       [&] {
         EXPECT_EQ(page.cKey, 1);
         EXPECT_EQ(page.cTiming, 0);
       }},
      {"the key on another chara's page keeps the timing", EDITMODE_CHARA, 1, 24, false,
       [&] {
         c.cClass = CHARA_OTHER;
         page = ActionData{};
         page.cKind = 1;
         page.cKey = -1;
         page.cTiming = 50;
       },
       [&] { EXPECT_EQ(page.cTiming, 50); }},
      {"the key on an item page resets the timing", EDITMODE_ITEM, 1, 24, true,
       [&] {
         // An item page behaves like the hero's page here.
         ipage = ActionData{};
         ipage.cKind = 1;
         ipage.cTiming = 50;
       },
       [&] { EXPECT_EQ(ipage.cTiming, 0); }},
      {"the formation resets rows 18 and 19", EDITMODE_CHARA, 1, 17, true,
       [&] {
         // No class is set, so this case runs with whatever class the entry already has.
         page = ActionData{};
         page.cKind = 1;
         page.cFormation = 1;
         page.cFormationValue = 5;
         page.cDirection = 3;
       },
       [&] {
         EXPECT_EQ(page.cFormation, 2);
         EXPECT_EQ(page.cFormationValue, 30);
         EXPECT_EQ(page.cDirection, 0);
       }},
  };
  // The checks come before the key tap that leaves the panel, so they see the state straight after
  // the click.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    OpenPanel(k.mode, k.page);
    k.setup();
    ClickRow(k.row, k.plus);
    k.check();
    Tap(kVkX);
  }
}

// Steps through the whole cycle of sounds. The effect played belongs to the value just reached,
// not to the one left.
TEST_F(EditParamsTest, TheSoundRowPlaysEachValuesEffectAndOtherRowsTheDecideSound) {
  OpenPanel(EDITMODE_ITEM);
  Entry().item.cSound = 0;
  std::vector<int> want, got;
  // Counting from 1 makes click i land on value i; the last click wraps to 0, which the modulo
  // maps to the first sound in the table.
  for (int i = 1; i <= kItemSoundCount; ++i) {
    ClickRow(22, true);
    want.push_back(g_ItemSounds[i % kItemSoundCount]);
  }
  EXPECT_EQ(Entry().item.cSound, 0);
  // Taking the sounds also empties the list, so the check at the end sees only the clicks on rows
  // 5 and 12.
  EXPECT_EQ(TakeSounds(), want);
  EXPECT_EQ(want.back(), SOUND_CURSOR);
  ClickRow(5, true);
  ClickRow(12, false, true);
  EXPECT_EQ(TakeSounds(), (std::vector<int>{SOUND_DECIDE, SOUND_DECIDE}));
}

// The chosen values tell similar outcomes apart: 200 would read -56 if drawn signed, and 255 HP
// must appear as a word rather than a number.
TEST_F(EditParamsTest, ThePanelDrawsNamesValuesAndPicturesInRange) {
  OpenPanel(EDITMODE_CHARA);
  CharaData& c = Entry().chara;
  c.cClass = CHARA_OTHER;
  c.cGraphic = 14;
  c.cFacing = 1;
  c.cSolid = 1;
  c.byHP = 255;
  c.byDamage = 200;
  c.cMoveType = 0;
  c.cImpact = 7;
  c.cFriction = -5;
  std::strcpy(g_CharaNames[14], "Name");
  // Pixels of the name's place that differ from the panel's colour.
  auto nameInk = [] {
    // The panel's colour is sampled at pixel (630, 100) of the 640-wide frame, so this point has
    // to stay free of text and pictures.
    const std::vector<uint32_t>& frame = plat::present::LastFrame();
    const uint32_t fill = frame[static_cast<size_t>(100) * 640 + 630];
    int n = 0;
    for (int y = 92; y < 108; ++y)
      for (int x = 424; x < 540; ++x) n += frame[static_cast<size_t>(y) * 640 + x] != fill;
    return n;
  };
  {
    BlitLog log;
    Frame();
    EXPECT_TRUE(log.DrewText("^ｷｬﾗﾍﾟｰｼﾞ@", 384, 61, 10, 4));
    EXPECT_TRUE(log.DrewText("^ﾍﾟｰｼﾞ@ｷﾘｶｴ", 510, 61, 10, 4));
    EXPECT_TRUE(log.DrewText("No.5", 550, 77, 10, 4));
    // Row r is drawn at y = 112 + 16 * r, with its name at x 384 and its value at x 524; row 8 is
    // therefore at y 240.
    EXPECT_TRUE(log.DrewText("HP", 384, 112 + 16 * 8, 10, 4));
    EXPECT_TRUE(log.DrewText("ﾑﾃｷ", 524, 112 + 16 * 8, 10, 4));
    EXPECT_TRUE(log.DrewText("200", 524, 112 + 16 * 9, 10, 4)) << "unsigned";
    EXPECT_TRUE(log.DrewText("-5", 524, 112 + 16 * 21, 10, 4)) << "signed";
    EXPECT_TRUE(log.DrewText(" 7", 524, 112 + 16 * 10, 10, 4)) << "two places";
    EXPECT_TRUE(log.DrewText("----", 524, 112 + 16 * 14, 10, 4)) << "speed is off for movement type 0";
    EXPECT_TRUE(log.DrewText("ｾｲｼ", 524, 112 + 16 * 12, 10, 4));
    // The mirrored sheet of graphic 14, the solid look of an invincible chara.
    bool picture = false;
    for (const BlitRecord& b : log.From(6 + 2 + 1))
      picture |= b.dx == 388 && b.dy == 76 && b.sx == 256 + 128 && b.sy == 32 && b.dw == 32;
    EXPECT_TRUE(picture);
    EXPECT_GT(nameInk(), 0);
  }
  // None of the three graphics may draw a picture, but only -1 and 70 must also leave the name's
  // place blank; 52 is exempt from that check.
  for (int g : {-1, 52, 70}) {
    SCOPED_TRACE(g);
    c.cGraphic = static_cast<int8_t>(g);
    c.cFacing = 2;
    BlitLog log;
    Frame();
    // Searches sources 0 to 32 rather than just the one used above, so a picture taken from a
    // wrong source is noticed too.
    for (int row = 0; row < 33; ++row)
      for (const BlitRecord& b : log.From(row)) EXPECT_FALSE(b.dx == 388 && b.dy == 76) << row;
    if (g != 52) {
      EXPECT_EQ(nameInk(), 0) << "no name outside the table";
    }
  }
}

// Page 3 edits action[2]. Previews follow references: the action's item and, for kind 3, its
// graphic are palette entry numbers, so entry 7 is prepared with pictures of its own.
TEST_F(EditParamsTest, ActionPagesDrawTheirRowsAndPreviews) {
  OpenPanel(EDITMODE_CHARA, 3);
  ActionData& a = Entry().chara.action[2];
  a = ActionData{};
  a.cKind = 1;
  a.cGraphic = 4;
  a.cItem = 7;
  Cell& seventh = CellAt(g_Palette, 7);
  seventh.item.cGraphic = 15;
  {
    BlitLog log;
    Frame();
    EXPECT_TRUE(log.DrewText("^ｱｸｼｮﾝﾍﾟｰｼﾞ3@", 384, 61, 10, 4));
    EXPECT_TRUE(log.DrewText("^ｱｸｼｮﾝ@", 384, 80, 10, 4));
    const auto shots = log.From(14);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].dx, 584);
    EXPECT_EQ(shots[0].dy, 205);
    // Graphic 4 gives sy 112, three rows further down than the number alone would.
    EXPECT_EQ(shots[0].sy, (4 + 3) * 16);
    EXPECT_EQ(shots[0].flags, 1);
    bool sword = false;
    // The picture is that of entry 7's item, not graphic 7: with graphic 15 it lies at sx (1 + 8)
    // * 32 = 288 and sy 2 * 16 = 32.
    for (const BlitRecord& b : log.From(25))
      sword |= b.dx == 584 && b.dy == 269 && b.sx == (15 / 13 + 8) * 32 && b.sy == (15 % 13) * 16;
    EXPECT_TRUE(sword);
  }
  // A summoned chara is drawn as the map draws it; an entry or graphic out of range draws nothing.
  a.cKind = 3;
  // Now read as palette entry 7 and no longer as a shot's graphic, so the chip must show that
  // entry's chara.
  a.cGraphic = 7;
  seventh.chara.cGraphic = 20;
  seventh.chara.cFacing = 1;
  seventh.chara.byHP = 255;
  {
    BlitLog log;
    Frame();
    bool chip = false;
    for (const BlitRecord& b : log.From(6 + 2 + 1))
      chip |= b.dx == 584 && b.dy == 205 && b.sx == 528 - 16 && b.sy == (2 * 7) * 16 && b.dw == 16;
    EXPECT_TRUE(chip);
  }
  for (int e : {-1, 65, 120}) {
    a.cGraphic = static_cast<int8_t>(e);
    BlitLog log;
    Frame();
    // Sources 6 to 13 include source 9, which the summoned chip came from. The item preview shares
    // x 584 but comes from source 25, so it stays outside the search and cannot fail it.
    for (int row = 6; row < 14; ++row)
      for (const BlitRecord& b : log.From(row)) EXPECT_FALSE(b.dx == 584) << e;
  }
}

// The preview ends at the first CR or LF or after 16 bytes, whichever comes first. A two-byte
// character counts whole: 15 digits and letters plus 日 would make 17, so the preview stops at 15,
// while eight such characters fill it exactly.
TEST_F(EditParamsTest, TheMessagePreviewStopsAtTheLineAndAtWholeCharacters) {
  const struct {
    const char* text;
    const char* preview;
  } cases[] = {
      {"short", "short"},
      {"0123456789abcdefXYZ", "0123456789abcdef"},
      {"line one\r\nline two", "line one"},
      {"lf\nonly", "lf"},
      {"0123456789abcde日本", "0123456789abcde"},
      {"日本語のメッセージです", "日本語のメッセー"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessagePreview(ItemMessage::FromString(c.text)), c.preview) << c.text;
  EXPECT_EQ(MessagePreview(ItemMessage{}), "");
}

// ---- The message row and dialog 112 ----

class MessageRowTest : public EditParamsTest {
 protected:
  // The base fixture is set up before the panel can open, and dialogs recorded so far are dropped,
  // so a test's first modal is its own.
  void SetUp() override {
    EditParamsTest::SetUp();
    OpenPanel(EDITMODE_ITEM);
    plat::headless::TakeModals();
  }
  ItemData& Item() { return Entry().item; }
  // Stores a text without the dialog and therefore without its limits, which lets tests plant long
  // or malformed texts. The length counts the closing zero byte, as size() does.
  void SetText(const std::string& text) {
    Item().message = ItemMessage::FromString(text.c_str());
    Item().nMessageLength = static_cast<int32_t>(Item().message.size());
  }
  std::string Text() { return Item().message.empty() ? "<none>" : Item().message.c_str(); }
};

TEST_F(MessageRowTest, OkStoresTheTextWithCrLfBreaksCutLinesAndThePauseByte) {
  struct Case {
    const char* name;
    bool right;
    std::string typed, stored;
  };
  const Case cases[] = {
      {"two lines by a left press", false, "1行目\n2行目", "1行目\r\n2行目"},
      {"a long line by a right press", true, std::string(100, 'a') + "\n" + std::string(10, 'b'),
       std::string(80, 'a') + "\r\n" + std::string(10, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared again in each case, so the 1 checked later comes from this dialog's check box.
    Item().cPause = 0;
    // The script has to be queued before the click, because the dialog opens and ends within it.
    plat::headless::ScriptModal({{ModalAction::Type, "メッセージ", c.typed},
                                 {ModalAction::Check, "一時停止する"},
                                 {ModalAction::Press, "OK"}});
    ClickRow(21, true, c.right);
    const auto modals = plat::headless::TakeModals();
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ(modals[0].titleCp932, "メッセージ入力");
    ASSERT_FALSE(modals[0].shown.empty());
    EXPECT_EQ(modals[0].shown[0], "メッセージ入力\n\n・1行40字まで\n・未入力ならアイテム画像が表示されます");
    EXPECT_EQ(modals[0].result, 1);
    EXPECT_EQ(Text(), c.stored);
    // One more than the visible bytes, for the closing zero.
    EXPECT_EQ(Item().nMessageLength, static_cast<int32_t>(c.stored.size() + 1));
    EXPECT_EQ(Item().cPause, 1);
    EXPECT_EQ(Editor()->m_nPanel, 2);
  }
  EXPECT_EQ(TakeSounds(), (std::vector<int>{SOUND_DECIDE, SOUND_DECIDE}));
}

// The script edits the text and unticks the box before leaving, so the test shows that both edits
// are dropped, not merely that nothing was edited.
TEST_F(MessageRowTest, CancelAndEscapeChangeNothing) {
  SetText("old\r\ntext");
  Item().cPause = 1;
  for (auto way : {ModalAction{ModalAction::Press, "ｷｬﾝｾﾙ"}, ModalAction{ModalAction::Cancel}}) {
    plat::headless::ScriptModal(
        {{ModalAction::Type, "メッセージ", "new"}, {ModalAction::Uncheck, "一時停止する"}, way});
    ClickRow(21, false, true);
    EXPECT_EQ(Text(), "old\r\ntext");
    EXPECT_EQ(Item().cPause, 1);
    EXPECT_EQ(plat::headless::TakeModals().at(0).result, 0);
  }
  // Escape inside the dialog must not reach the editor as a wish to close.
  EXPECT_EQ(TakeCloseRequests(), 0);
}

TEST_F(MessageRowTest, AConfirmedEmptyTextIsATextOfLengthOne) {
  SetText("something");
  plat::headless::ScriptModal({{ModalAction::Type, "メッセージ", ""}, {ModalAction::Accept}});
  ClickRow(21, true);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Item().message.size(), 1u);
  EXPECT_EQ(Item().nMessageLength, 1);
}

// The head is 186 lines of 11 bytes, 2046 in all, so 日 covers bytes 2047 and 2048 and straddles
// the 2047-byte limit. Its lines are far below 80 bytes, which keeps the line cut out of the
// result.
TEST_F(MessageRowTest, ALongTextFromAFileOpensCutAndCancelKeepsItWhole) {
  std::string head;
  for (int i = 0; i < 186; ++i) head += "abcdefghi\r\n";
  ASSERT_EQ(head.size(), 2046u);
  std::string long3000 = head + "日本";
  while (long3000.size() < 3000) long3000 += "\r\nmore";
  SetText(long3000);
  plat::headless::ScriptModal({{ModalAction::Cancel}});
  ClickRow(21, true);
  // Opening the dialog shortens only what the box shows; the stored text must stay whole until OK.
  EXPECT_EQ(Text(), long3000);
  // Accepted as it opened: 2047 bytes at most, the split character left out.
  plat::headless::ScriptModal({{ModalAction::Accept}});
  ClickRow(21, true);
  EXPECT_EQ(Text(), head) << "the character at byte 2047 left out whole";
  // The 2046 bytes that remain plus the closing zero.
  EXPECT_EQ(Item().nMessageLength, 2047);
}

TEST_F(MessageRowTest, TheBoxCountsBreaksAsTwoBytesAndOffersOnlyDecodableText) {
  // A text of breaks alone: 2047 bytes hold 1023 CR LF pairs, never a lone CR.
  plat::headless::ScriptModal({{ModalAction::Type, "メッセージ", std::string(1500, '\n')}, {ModalAction::Accept}});
  ClickRow(21, true);
  std::string want;
  // 1500 breaks would need 3000 bytes; 1023 pairs take 2046, and the one byte left over must not
  // become half a pair.
  for (int i = 0; i < 1023; ++i) want += "\r\n";
  EXPECT_EQ(Text(), want);
  // Lone LFs become breaks; bytes without a meaning are left out.
  SetText("ab\xA0" "c\nd\x81");
  plat::headless::ScriptModal({{ModalAction::Accept}});
  ClickRow(21, true);
  EXPECT_EQ(Text(), "abc\r\nd");
}

TEST_F(MessageRowTest, AnAllocationFailureLeavesNoText) {
  SetText("old");
  // Armed only after the old text is stored, so that there is something to lose when the new one
  // fails.
  plat::fault::Arm("stage.alloc");
  plat::headless::ScriptModal({{ModalAction::Type, "メッセージ", "new"}, {ModalAction::Accept}});
  ClickRow(21, true);
  // The old text is not kept on failure: message and length are emptied together, then the user is
  // told and one close is requested.
  EXPECT_TRUE(Item().message.empty());
  EXPECT_EQ(Item().nMessageLength, 0);
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"メモリが不足しています！"});
  EXPECT_EQ(TakeCloseRequests(), 1);
}

// Counts pixels that differ from the panel's colour in the value column beside row 21, whose text
// line starts at y 448.
TEST_F(MessageRowTest, TheRowShowsThePreviewOnlyForAText) {
  auto ink = [] {
    const std::vector<uint32_t>& frame = plat::present::LastFrame();
    const uint32_t fill = frame[static_cast<size_t>(100) * 640 + 630];
    int n = 0;
    for (int y = 445; y < 461; ++y)
      for (int x = 524; x < 600; ++x) n += frame[static_cast<size_t>(y) * 640 + x] != fill;
    return n;
  };
  Item().message.reset();
  Frame();
  EXPECT_EQ(ink(), 0);
  SetText("Hello\r\nWorld");
  Frame();
  EXPECT_GT(ink(), 0);
}

// ---- LimitLineLength ----

TEST(LimitLineLengthTest, EachLineKeepsItsFirst80BytesInWholeCharacters) {
  const std::string a80(80, 'a'), a79(79, 'a');
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"100 bytes then a short line", std::string(100, 'a') + "\r\n" + std::string(10, 'b'),
       a80 + "\r\n" + std::string(10, 'b')},
      {"a line of exactly 80", a80 + "\r\n" + a80, a80 + "\r\n" + a80},
      {"a CR at the very end", std::string(90, 'a') + "\r", a80 + "\r"},
      {"a two-byte character over byte 80 goes whole", a79 + "日" + "\r\nz", a79 + "\r\nz"},
      {"a two-byte character ending at byte 80 stays", std::string(78, 'a') + "日本", std::string(78, 'a') + "日"},
      {"a lead byte at the end counts one", a79 + "\x81", a79 + "\x81"},
      {"short lines are left", "one\r\ntwo\r\n\r\nthree", "one\r\ntwo\r\n\r\nthree"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    std::string buf = c.in;
    // LimitLineLength works in place on zero-terminated text, so the zero is made part of the
    // buffer it may write to.
    buf.push_back('\0');
    LimitLineLength(buf.data());
    // The buffer keeps its old size after a cut, so the comparison goes through c_str() and stops
    // at the new closing zero.
    EXPECT_EQ(std::string(buf.c_str()), c.out) << c.name;
  }
}

// Only the first line is too long and loses 220 of its 300 bytes. The 30 lines after it have 46
// bytes, 40 letters and three two-byte characters, and must move up unchanged.
TEST(LimitLineLengthTest, ALongTextLosesNothingButTheCutBytes) {
  std::string rest;
  for (int i = 0; i < 30; ++i) rest += "\r\n" + std::string(40, static_cast<char>('a' + i % 26)) + "日本語";
  std::string buf = std::string(300, 'z') + rest;
  // Confirms that the input is really long: 300 + 30 * 48 makes 1740 bytes.
  ASSERT_GT(buf.size(), 1024u);
  buf.push_back('\0');
  LimitLineLength(buf.data());
  EXPECT_EQ(std::string(buf.c_str()), std::string(80, 'z') + rest);
}

}  // namespace
