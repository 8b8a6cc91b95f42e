/*
 * Turns rows of characters into a stage, sets up the play globals around one GameScene and steps
 * it a sub-step at a time. Control goes from the PlayHarness constructor to Build, then to the Add
 * functions and Fire, then to Frame, which calls SubStep for every sub-step and Draw once. Objects
 * come after Build, because Build replaces the grid their pages are written to and restarts the id
 * counters. Stage, hero, charas and items live in globals, so two harnesses cannot be in use at
 * once. The hash functions reduce the resulting state to one number per sub-step, so that runs can
 * be compared.
 */
#include "game_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>

#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/frame_timing.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/play_map.h"
#include "game/play_state.h"
#include "game/scroll_axis.h"
#include "gfx/dd_device.h"
#include "platform/audio.h"
#include "platform/file.h"
#include "platform/wave_fixture.h"
#include "stage/edit_data.h"

namespace {

// The stand-in actor's animation: one frame, held.
constexpr AnimRow kStill[] = {{0, 2147483647, 0}, {-2, 0, 0}};
// A table of one animation, so 0 is its only index. TableId recognises the table by this address.
const AnimRow* const kTestAnim[1] = {kStill};

// Doubles from the minimum until the columns fit: with a minimum of 32, 20 columns give 32 and 33
// give 64. It stops at the maximum even if the rows are longer.
int StageWidthFor(size_t columns) {
  int w = kMinStageWidth;
  while (w < static_cast<int>(columns) && w < kMaxStageWidth) w *= 2;
  return w;
}

}  // namespace

// Starts from palette entry 1 when there is one, else from a default block. Graphic 0 is replaced
// by 1, so the result never has graphic 0.
BlockData TemplateBlock(int8_t hitType) {
  BlockData b = g_Palette.size() > 1 ? g_Palette[1].block : BlockData{};
  if (b.cGraphic == 0) b.cGraphic = 1;
  b.cHitType = hitType;
  b.cSwitch = 0;
  b.cExemptFaction = -1;
  b.cAction = 0;
  return b;
}

// Reads g_Palette at the time of the call. As a default argument of Build it is evaluated at each
// call, so after the PlayHarness constructor has filled the palette.
std::map<char, Cell> DefaultTemplates() {
  std::map<char, Cell> t;
  t['.'] = Cell{};
  t['#'].block = TemplateBlock(BLOCKHIT_SOLID);
  t['X'].block = TemplateBlock(BLOCKHIT_DEATH);
  Cell hero;
  if (g_Palette.size() > 1) hero.chara = g_Palette[1].chara;
  hero.chara.cClass = CHARA_HERO;
  hero.chara.cFacing = 1;
  t['H'] = hero;
  return t;
}

// The header is filled first, then the grid is sized from it, then the cells are written through
// CellAt, which takes the same header.
void BuildStage(const std::vector<std::string>& rows, const StageSettings& settings, const std::map<char, Cell>& templates) {
  size_t columns = 0;
  for (const std::string& r : rows) columns = std::max(columns, r.size());
  // Done while the old cells still exist; the assign below overwrites them.
  FreeItemMessages(g_StageGrid, true);
  MakeNewStageHeader(g_StageHeader);
  StageHeader& h = g_StageHeader;
  // The width fields have to agree. 40 columns give nWidth 64 and nWidthPx 64 * 32 = 2048.
  h.nWidth = StageWidthFor(columns);
  h.nWidthShift = Log2Width(h.nWidth);
  h.nWidthPx = h.nWidth * 32;
  // Three rows still give the minimum height; the rows below them stay empty cells.
  h.nHeight = std::clamp(static_cast<int>(rows.size()), kMinStageHeight, kMaxStageHeight);
  h.nHeightPx = h.nHeight * 32;
  h.dGravity = settings.gravity;
  h.nFrameRate = settings.frameRate;
  h.nScrollMinX = settings.scrollMinX;
  h.nScrollMaxX = settings.scrollMaxX;
  h.nScrollMinY = settings.scrollMinY;
  h.nScrollMaxY = settings.scrollMaxY;
  h.nAutoScrollX = settings.autoScrollX;
  h.nAutoScrollY = settings.autoScrollY;
  h.dwSwitch = settings.switches;
  SetHitCheckLevel(h, settings.hitLevel);
  // The cast comes before the multiplication so that the product is computed in size_t. Every cell
  // starts as an empty one, so short rows need no padding by the caller.
  g_StageGrid.assign(static_cast<size_t>(h.nWidth) * h.nHeight, Cell{});
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      auto it = templates.find(rows[y][x]);
      // A character with no template, a space included, stops the whole test program, so a typing
      // error in a stage cannot pass as an empty cell.
      if (it == templates.end()) {
        std::fprintf(stderr, "no cell template for '%c'\n", rows[y][x]);
        std::abort();
      }
      CellAt(g_StageGrid, h, static_cast<int>(x), static_cast<int>(y)) = it->second;
    }
  }
}

// memcpy is the defined way to read the bits; reading through a cast pointer would break the
// aliasing rules.
uint64_t DoubleBits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// Gives 66 values: six fixed ones first, then six bounds with five offsets for two edges. Bounds
// that coincide give duplicates, which are kept.
std::vector<double> PositionsAroundBounds(const ScrollAxis& a, int size, double mid) {
  std::vector<double> ps = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 0.0, -0.0, mid};
  // The second position puts the box's last pixel on the bound: for b = 320 and size 16 it is 305,
  // and 305 + 15 = 320. The half steps test rounding on both sides.
  for (int b : {0, a.m_nStageStart, a.m_nMin, a.m_nStageEnd, a.m_nMax, a.m_nWorldSize})
    for (double d : {-1.0, -0.5, 0.0, 0.5, 1.0}) ps.insert(ps.end(), {b + d, b - (size - 1) + d});
  return ps;
}

// The stage starts half its width into the map: at width 32, column 0 is at (0 + 16) * 32 = 512.
// It reads g_StageHeader, so the stage has to be built first.
double MapX(int column) { return (column + g_StageHeader.nWidth / 2) * 32.0; }
// The rows have a fixed offset of 10, whatever the stage's height: row 0 is at 320.
double MapY(int row) { return (row + 10) * 32.0; }

CharaData TestChara(int8_t size, int8_t faction, int8_t flight) {
  CharaData cd;
  cd.cClass = CHARA_OTHER;
  cd.cGraphic = 2;
  cd.cSize = size;
  cd.cFaction = faction;
  cd.cFlight = flight;
  cd.byHP = 10;
  return cd;
}

CharaData HeroChara(int8_t size, int8_t flight, int8_t inertia) {
  CharaData cd;
  cd.cClass = CHARA_HERO;
  cd.cGraphic = 1;
  cd.cFacing = 1;
  cd.cSize = size;
  cd.cFlight = flight;
  cd.byHP = 10;
  cd.cSpeed = 4;
  cd.cInertia = inertia;
  cd.cMaxSpeed = 4;
  cd.cFriction = 2;
  return cd;
}

ItemData NeutralItem(int8_t graphic) {
  ItemData d;
  d.cGraphic = graphic;
  d.cStageClear = -1;
  d.cWarpX = d.cWarpY = -1;
  // A field that marks "unchanged" with -127 has to be in this list, or the item would no longer
  // be neutral.
  for (int8_t* v : {&d.cSize, &d.cFlight, &d.cSpeed, &d.cScrollX, &d.cScrollY, &d.cDamage, &d.cImpact, &d.cInertia,
                    &d.cMaxSpeed})
    *v = -127;
  return d;
}

ActionData ActionPage(int8_t kind, int8_t key, int8_t duration, int8_t interval) {
  ActionData ad;
  ad.cKind = kind;
  ad.cKey = key;
  ad.cDuration = duration;
  ad.cInterval = interval;
  return ad;
}

// Key 1, faction -1 and damage 1 are fixed here; a test that needs others changes the returned
// copy.
ActionData ShotPage(int8_t move, int8_t speed, int8_t range, int8_t size, int8_t pierce, int8_t graphic) {
  ActionData ad;
  ad.cKind = ACTION_SHOT;
  ad.cKey = 1;
  ad.cShotMove = move;
  ad.cSpeed = speed;
  ad.cDistance = range;
  ad.cSize = size;
  ad.cPierce = pierce;
  ad.cGraphic = graphic;
  ad.cFaction = -1;
  ad.byDamage = 1;
  return ad;
}

// SetParams runs first because the rest reads m_Chara, not cd: the size there may differ from the
// one passed in.
void TestActor::Setup(int kind, int id, const CharaData& cd, double x, double y) {
  SetParams(&cd);
  Init(kind, id, m_Chara.cFaction, m_Chara.cGraphic, kTestAnim, 0, 8, 8, 16, 24, 32, 32, m_Chara.cFacing != 0,
       m_Chara.cFlight, m_Chara.cSize);
  const int32_t body[4] = {0, 2, 16, 12}, hurt[4] = {7, 6, 2, 4};
  for (int i = 0; i < 4; ++i) {
    m_BodyBoxBase[i] = body[i];
    m_HurtBoxBase[i] = hurt[i];
    // Size 2 turns the body box into 0, 4, 32, 24 and the hurt box into 14, 12, 4, 8. The body's
    // first entry is left unscaled.
    m_BodyBox[i] = body[i] * (i == 0 ? 1 : m_Chara.cSize);
    m_HurtBox[i] = hurt[i] * m_Chara.cSize;
  }
  CreateContactList();
  m_dX = x;
  m_dY = y;
  // The settles come last, since they work from the position and the boxes set above. With
  // clampInSettle on they may move the actor from (x, y).
  SettleX();
  SettleY();
}

// The hit rectangles are updated after the clamp, so that they follow the final position. Mode -1
// leaves the position as it is.
int TestActor::SettleX() {
  const int code = ClampX(clampInSettle ? 2 : -1);
  UpdateHitRectsX();
  return code;
}

int TestActor::SettleY() {
  const int code = ClampY(clampInSettle ? 2 : -1);
  UpdateHitRectsY();
  return code;
}

// Always steps in mode 2; clampInSettle has no effect on moves.
int TestActor::MoveX() {
  const int code = StepX(2);
  UpdateHitRectsX();
  return code;
}

int TestActor::MoveY() {
  const int code = StepY(2);
  UpdateHitRectsY();
  return code;
}

// Each byte is XORed in before the multiplication, so the order of the bytes counts. Lengths are
// not mixed in, which is why the list hashes add a count themselves. Add passes the raw bytes of a
// value, so a type with padding must not go through it whole.
void StateHash::Bytes(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) {
    h ^= b[i];
    h *= 1099511628211ull;
  }
}

namespace {

// A table pointer hashed as which table it is, never as an address.
int TableId(const AnimRow* const* t) {
  if (t == g_ShotAnimTable) return 1;
  if (t == g_ItemAnimTable) return 2;
  if (t == kTestAnim) return 3;
  if (t == g_CharaAnimTable) return 5;
  return t ? 4 : 0;
}

// The map cell a pointer names, or -1.
int64_t MapIndexOf(const BlockData* p) {
  if (!p || g_PlayMap.empty() || p < g_PlayMap.data() || p >= g_PlayMap.data() + g_PlayMap.size()) return -1;
  return p - g_PlayMap.data();
}

// Goes field by field because the message is held through an object whose own bytes would differ
// from run to run. The length goes in before the text.
void HashItemData(StateHash& s, const ItemData& d) {
  for (int8_t v : {d.cGraphic, d.cAppearSwitch, d.cPickUp, d.cTransparent, d.cStageClear, d.cScore, d.cSwitchOp,
                   d.cSwitchNumber, d.cTimeChange, d.cWarpX, d.cWarpY, d.cSize, d.cHPChange, d.cFlight, d.cSpeed,
                   d.cScrollX, d.cPause, d.cSound, d.cDamage, d.cImpact, d.cInertia, d.cMaxSpeed, d.cScrollY})
    s.Add(v);
  s.Add(d.byReserved31);
  s.Add(d.nMessageLength);
  s.Bytes(d.message.c_str(), std::strlen(d.message.c_str()));  // the text, not where it lives
  s.Add(d.action);
}

}  // namespace

// A field added to an object must be added to its hash: these sizes catch it.
static_assert(sizeof(GameObject) == 232, "hash the new GameObject field");
// The walkers' line of the actor starts on a cache line: 4 bytes of alignment, and the objects
// round up to whole lines. 76 bytes of the actor are a chara's fields, hashed with the chara.
constexpr size_t LinesOf(size_t n) { return (n + 63) / 64 * 64; }
// The expected size is rounded up to whole 64-byte lines as the type is: LinesOf(1000) is 1024.
static_assert(sizeof(Actor) == LinesOf(992 + 76 + 4 + sizeof(CellMark) + sizeof(ClearCells)),
              "hash the new Actor field");  // m_Body, m_SolidMark, m_Cells and m_ClearCells are no state
static_assert(sizeof(Shot) == 480, "hash the new Shot field");  // m_Cells and the clear cells are no state
static_assert(sizeof(ScrollAxis) == 72, "hash the new ScrollAxis field");
static_assert(sizeof(Player) == LinesOf(1304 + 76 + 4 + sizeof(CellMark) + sizeof(ClearCells)), "hash the new Player field");  // its shot list's pending activation and epoch are no state
static_assert(sizeof(Character) == LinesOf(1784 + 4 + sizeof(CellMark)), "hash the new Character field");  // its place in the list is no state

void HashObject(StateHash& s, const GameObject& o) {
  s.Add(o.m_nKind);
  s.Add(o.m_nFaction);
  s.Add(o.m_nId);
  s.Add(o.m_dX);
  s.Add(o.m_dY);
  s.Add(o.m_dRight);
  s.Add(o.m_dBottom);
  s.Add(o.m_nCellL);
  s.Add(o.m_nCellT);
  s.Add(o.m_nCellR);
  s.Add(o.m_nCellB);
  s.Add(o.m_nGraphic);
  s.Add(TableId(o.m_Anim.m_lpTable));
  s.Add(o.m_Anim.m_nId);
  s.Add(o.m_Anim.m_nRow);
  s.Add(o.m_Anim.m_nTick);
  s.Add(o.m_rcScreen);
  s.Add(o.m_nDrawOffX);
  s.Add(o.m_nDrawOffY);
  s.Add(o.m_nSpriteW);
  s.Add(o.m_nSpriteH);
  s.Add(o.m_nBaseDrawOffX);
  s.Add(o.m_nBaseDrawOffY);
  s.Add(o.m_nBaseSpriteW);
  s.Add(o.m_nBaseSpriteH);
  s.Add(o.m_dVX);
  s.Add(o.m_dVY);
  s.Add(o.m_dForceX);
  s.Add(o.m_dForceY);
  s.Add(o.m_dFriction);
  s.Add(o.m_dMaxSpeed);
  s.Add(o.m_nHitW);
  s.Add(o.m_nHitH);
  s.Add(o.m_nBaseHitW);
  s.Add(o.m_nBaseHitH);
  s.Add(o.m_nFacing);
  s.Add(o.m_bFlying);
  s.Add(o.m_byWallMode);
  s.Add(o.m_bActive);
  s.Add(o.m_nWavePhase);
}

void HashActor(StateHash& s, const Actor& a) {
  HashObject(s, a);
  s.Add(a.m_dKnockVX);
  s.Add(a.m_dKnockVY);
  s.Add(a.m_bKnocked);
  s.Add(a.m_dLastKnockVY);
  s.Add(a.m_bFalling);
  s.Add(a.m_bJumpEnded);
  s.Add(a.m_bJumping);
  s.Add(a.m_bJumpLock);
  s.Add(a.m_nAirTime);
  // An index is the same from run to run, while the address of the map's storage is not. Null and
  // pointers outside the map both give -1.
  s.Add(MapIndexOf(a.m_pGround));
  s.Add(a.m_bDead);
  s.Add(a.m_nDeathCount);
  s.Add(a.m_bTouchL);
  s.Add(a.m_bTouchR);
  s.Add(a.m_bTouchT);
  s.Add(a.m_bTouchB);
  s.Add(a.m_bPushed);
  s.Add(a.m_bRiding);
  s.Add(a.m_nCarrierId);
  s.Add(a.m_rcCarrier);
  s.Add(a.m_rcSaved);
  s.Add(a.m_Chara);  // bytes only, no padding
  s.Add(a.m_nHP);
  s.Add(a.m_nHPBarTime);
  s.Add(a.m_dHPBarChange);
  s.Add(a.m_dHPBarStep);
  s.Add(a.m_nHPBarLen);
  // Entries go in by list order, so the same contacts in another order give another hash.
  for (const Contact& c : a.m_pContacts.Items()) {
    s.Add(c.nId);
    s.Add(c.nTimer);
  }
  s.Add(a.m_pContacts.Items().size());
  s.Add(a.m_bHidden);
  s.Add(a.m_bTransparent);
  s.Add(a.m_rcBody);
  s.Add(a.m_BodyBox);
  s.Add(a.m_BodyBoxBase);
  s.Add(a.m_rcHurt);
  s.Add(a.m_HurtBox);
  s.Add(a.m_HurtBoxBase);
}

void HashShot(StateHash& s, const Shot& o) {
  HashObject(s, o);
  s.Add(o.m_bBullet);
  s.Add(o.m_nLife);
  s.Add(o.m_bPierceBlocks);
  s.Add(o.m_bClash);
  s.Add(o.m_nScreenMargin);
  s.Add(o.m_bMoveStarted);
  for (int32_t id : o.m_pHitList.Items()) s.Add(id);
  s.Add(o.m_pHitList.Items().size());
  s.Add(o.m_Act);  // bytes only
}

void HashItem(StateHash& s, const Item& o) {
  HashObject(s, o);
  s.Add(o.m_dwSwitchMask);
  s.Add(o.m_bCarried);
  HashItemData(s, o.m_Item);
}

void HashAxis(StateHash& s, const ScrollAxis& a) {
  s.Add(a.m_dPos);
  s.Add(a.m_bClamped);
  s.Add(a.m_nAxis);
  s.Add(a.m_nScreenSize);
  s.Add(a.m_nMin);
  s.Add(a.m_nMax);
  s.Add(a.m_nStageStart);
  s.Add(a.m_nStageEnd);
  s.Add(a.m_nMarginCells);
  s.Add(a.m_nWorldSize);
  s.Add(a.m_nMapCells);
  s.Add(a.m_nRowShift);
  s.Add(a.m_dSpeed);
  s.Add(a.m_bLocked);
}

// Takes in the hero's own shots, so PlayHarness::Hash does not add them again.
void HashPlayer(StateHash& s, const Player& p) {
  HashActor(s, p);
  for (const Shot& o : p.m_Shots) HashShot(s, o);
  s.Add(p.m_Shots.size());
  s.Add(p.m_nLightRadius);
  s.Add(p.m_nLightKind);
  s.Add(p.m_bWalkAnim);
  s.Add(p.m_nJumpHold);
  s.Add(p.m_bJumpAllowed);
  s.Add(p.m_bNoJumpGround);
  s.Add(p.m_dSpeed);
  s.Add(p.m_bJumpHandled);
  s.Add(p.m_bMoveKeysOff);
  s.Add(p.m_bActionKeysOff);
  s.Add(p.m_nSavedFacing);
  s.Add(p.m_bAttacking);
  for (int32_t id : p.m_ItemsInside) s.Add(id);
  s.Add(p.m_ItemsInside.size());
  for (const std::vector<ActionState>& list : p.m_Actions) HashActions(s, list);
  s.Add(p.m_nGroundAction);
  s.Add(p.m_dGroundValue);
  s.Add(p.m_nGroundTimer);
  s.Add(p.m_nBuzzerCount);
}

// Covers the running timers and latches beside the page itself, so equal pages at different points
// of their run hash apart.
void HashActions(StateHash& s, const std::vector<ActionState>& list) {
  for (const ActionState& a : list) {
    s.Add(a.adData);
    for (int32_t v : {a.nList, a.bReady, a.nIntervalTime, a.nDelay, a.nDurationTime, a.nPeriod, a.nActive,
                      a.nBonusTime, a.bTriggered, a.bTriggerLatch, a.nTriggerRange, a.nTriggerKind, a.bOnce,
                      a.bWaitRelease})
      s.Add(v);
    s.Add(a.dValue);
    s.Add(a.dMaxSpeed);
    s.Add(a.dDistance);
  }
  s.Add(list.size());
}

// The carried item is hashed for every chara, whether it carries one or not.
void HashCharacter(StateHash& s, const Character& c) {
  HashActor(s, c);
  s.Add(c.m_nPatternFlag);
  HashItem(s, c.m_CarriedItem);
  s.Add(c.m_dwAppearMask);
  s.Add(c.m_dwGroupMask);
  s.Add(c.m_nGroup);
  s.Add(c.m_bSkipX);
  s.Add(c.m_bSkipY);
  s.Add(c.m_bInView);
  s.Add(c.m_dMoveSpeed);
  s.Add(c.m_dSubSpeed);
  s.Add(c.m_nPhase);
  s.Add(c.m_bAreaLatch);
  s.Add(c.m_nAreaRange);
  s.Add(c.m_nAreaKind);
  s.Add(c.m_nPeriod);
  s.Add(c.m_nSignX);
  s.Add(c.m_nSignY);
  s.Add(c.m_dChargeVX);
  s.Add(c.m_dChargeVY);
  s.Add(c.m_bAppeared);
  s.Add(c.m_bJumped);
  HashActions(s, c.m_pActions.Items());
}

PlayHarness::PlayHarness() {
  g_Player = Player();  // nothing of an earlier hero carries over
  g_InputLog = InputLog{};
  g_PlayMode = PLAYMODE_NORMAL;  // the play frame records the scripted words
  // A palette that is already full is left alone. ownsPalette_ remembers who filled it, so the
  // destructor frees the messages of its own palette only.
  if (g_Palette.size() < kPaletteSize) {
    CreateDefaultPalette(g_Palette, g_BlockNames, g_CharaNames, g_ItemNames);
    ownsPalette_ = true;
  }
  // The global points into this very object, so a harness must stay where it is; copying is
  // deleted in the class.
  g_GameScene = &scene;
}

// Empties the globals that outlive the harness, the lists first and the scene pointer after them.
// The target rate goes back to 60 because Build may have changed it.
PlayHarness::~PlayHarness() {
  g_CharaList.clear();
  heroShots.clear();
  g_Player.m_Shots.clear();
  scene.m_ShotList.clear();
  g_Items.clear();
  // Swapping with an empty vector gives the memory back; clear would keep the capacity.
  std::vector<BlockData>().swap(g_PlayMap);
  g_GameScene = nullptr;
  g_InputLog = InputLog{};
  g_TargetFps = 60;
  if (ownsPalette_) FreeItemMessages(g_Palette, true);
}

// The axes and the play map are derived from the header and grid, so BuildStage comes first. The
// object lists are not emptied here, only the faction lists are reset, so a second Build does not
// remove earlier objects.
void PlayHarness::Build(const std::vector<std::string>& rows, const StageSettings& settings,
                        const std::map<char, Cell>& templates) {
  BuildStage(rows, settings, templates);
  SetHitCheckLevel(g_StageHeader, g_StageHeader.nHitLevel);
  SetupScrollAxes(scene.m_ScrollX, scene.m_ScrollY, g_StageHeader);
  scene.m_ScrollX.m_dPos = scene.m_ScrollX.m_nMin;
  scene.m_ScrollY.m_dPos = scene.m_ScrollY.m_nMin;
  if (!BuildPlayMap(g_StageHeader, g_StageGrid)) std::abort();
  scene.m_dwSwitch = g_StageHeader.dwSwitch;
  scene.ResetFactionLists();
  // Ids restart at 0, so the same set-up calls give the same ids. The ids and these counters are
  // part of the hash.
  scene.m_nCharaId = scene.m_nItemId = scene.m_nShotId = 0;
  g_TargetFps = ClampFrameRate(g_StageHeader.nFrameRate);
  scene.m_nFps = 60;
}

TestActor& PlayHarness::AddActor(const CharaData& cd, double x, double y, int kind) {
  actors.emplace_back();
  TestActor& a = actors.back();
  a.Setup(kind, scene.m_nCharaId++, cd, x, y);
  scene.RegisterBody(a);
  return a;
}

// There is one hero, g_Player; a second call replaces the first one's state. The page is written
// into the stage cell, and Setup is given the cell's copy.
Player& PlayHarness::AddHero(CharaData cd, int column, int row, const PadState& pad) {
  CellAt(g_StageGrid, g_StageHeader, column, row).chara = cd;
  g_Player = Player();  // nothing of an earlier test's hero carries over
  g_Player.Setup(scene.m_nCharaId++, &CellAt(g_StageGrid, g_StageHeader, column, row).chara, pad);
  g_Player.PlaceAtCell(column, row);
  g_Player.UpdateScreenRect();
  scene.RegisterBody(g_Player);
  hero = &g_Player;
  return g_Player;
}

// An explicit list wins. Otherwise an owner of kind 1 fires into the hero's list, or heroShots
// without a hero, and other kinds into the scene's list.
Shot* PlayHarness::Fire(const Actor& owner, ActionData page, double x, double y, double vx, double vy, int kind,
                        ShotList* list) {
  Shot s;
  s.Setup(scene.m_nShotId, owner, kind, page, x, y, vx, vy);
  ShotList& sideOne = hero ? hero->m_Shots : heroShots;
  Shot* stored = PushShot(list ? *list : owner.m_nKind == 1 ? sideOne : scene.m_ShotList, s);
  // The id moves on whatever PushShot returned.
  scene.m_nShotId += 1;
  return stored;
}

Item& PlayHarness::AddItem(ItemData data, int column, int row) {
  Item item;
  item.Setup(scene.m_nItemId++, data, 0);
  item.PlaceAtCell(column, row);
  g_Items.push_back(item);
  return g_Items.back();
}

// Setup and placing work on a local chara; the rest is done on the copy in g_CharaList, because
// the faction list holds that copy's address.
Character& PlayHarness::AddChara(const CharaData& cd, int column, int row, const Item* carried) {
  CharaData& cell = CellAt(g_StageGrid, g_StageHeader, column, row).chara;
  cell = cd;
  Character c;
  c.Setup(scene.m_nCharaId++, &cell, carried);
  c.PlaceAtCell(column, row);
  g_CharaList.push_back(c);
  Character& stored = g_CharaList.back();
  stored.SetupMovement();
  stored.CreateContactList();
  stored.BuildActions();
  scene.RegisterBody(stored);
  return stored;
}

// Unregistering comes first: after the erase the faction list would hold a dangling pointer.
void PlayHarness::RemoveChara(CharaList::iterator it) {
  scene.UnregisterBody(*it);
  g_CharaList.erase(it);
}

void PlayHarness::ClearCharas() {
  for (BodyList& list : scene.m_FactionBodies)
    list.remove_if([](const Actor* a) {
      for (const Character& c : g_CharaList)
        if (a == &c) return true;
      return false;
    });
  g_CharaList.clear();
}

// Places by map pixels, such as MapX and MapY give, and writes no stage cell. Each coordinate is
// settled right after it is set.
Character& PlayHarness::AddCharaAt(CharaData cd, double x, double y) {
  Character c;
  c.Setup(scene.m_nCharaId++, &cd, nullptr);
  c.m_dX = x;
  c.SettleX();
  c.m_dY = y;
  c.SettleY();
  g_CharaList.push_back(c);
  Character& stored = g_CharaList.back();
  stored.SetupMovement();
  stored.CreateContactList();
  stored.BuildActions();
  stored.SavePosition();
  scene.RegisterBody(stored);
  return stored;
}

// Sets the pad, runs one sub-step in one of two ways, then records results. d counts from 1, and 1
// starts a new frame. A hash is pushed even when the frame has already ended, so every frame adds
// the same number of hashes.
void PlayHarness::SubStep(int d) {
  if (d == 1) frameEnded_ = false;
  // The input word: direction bits low, buttons high; the number as the live reader counts it.
  auto w = script.find({frame, d});
  // A sub-step without a scripted word runs with no keys held.
  const uint32_t word = w == script.end() ? 0 : w->second;
  g_Pad.wDir = static_cast<uint16_t>(word);
  g_Pad.wButton = static_cast<uint16_t>(word >> 16);
  // Nothing held gives 5, up 2, down 8, and right with up 5 + 1 - 3 = 3. Opposite directions
  // cancel out, so left with right is 5 again.
  g_Pad.nDirNumber = 5 - !!(g_Pad.wDir & PAD_LEFT) + !!(g_Pad.wDir & PAD_RIGHT) - 3 * !!(g_Pad.wDir & PAD_UP) +
                     3 * !!(g_Pad.wDir & PAD_DOWN);
  const int stateBefore = scene.m_nState;
  const bool heroAliveBefore = hero && !hero->m_bDead;
  if (!frameEnded_) {
    if (RunsTheRealFrame()) {
      frameEnded_ = !scene.StepWorld(d);
    } else {
      frameEnded_ = !StandInSubStep(d);
      // The activation of the shots whose pass did not run, as the play frame applies it.
      for (ShotList* list : {&g_Player.m_Shots, &heroShots, &scene.m_ShotList}) ApplyShotActivation(*list);
    }
  }
  // The change of state is turned into a result, 1 for the clear bonus and 3 for any other state.
  // The old state is then put back so that the next frame can run.
  if (RunsTheRealFrame() && scene.m_nState != stateBefore) {
    // The hits and the items ended the frame with a state: the harness stays in play.
    hitResults.push_back(scene.m_nState == GAMESTATE_CLEARBONUS ? 1 : 3);
    scene.m_nState = stateBefore;
  }
  // Compares with the state before the sub-step, so only the moment of death is recorded. Counting
  // starts at 1, as subSteps is raised just below.
  if (heroAliveBefore && hero->m_bDead) heroDiedAt = subSteps + 1;
  ++subSteps;
  if (hashing) hashes.push_back(Hash());
}

// The sub-step of a stage with stand-ins or without a hero: the play frame's own passes in its
// order, the stand-ins after the other charas, the shots aimed at the aim target.
bool PlayHarness::StandInSubStep(int d) {
  scene.m_nSubStep = d;
  if (hero) hero->TickContactTimers();
  for (TestActor& a : actors) a.TickContactTimers();
  if (hero) hero->m_bActive = 1;
  scene.m_dwAwakeGroups = 0;
  const bool solids = scene.PrepareCharas();
  // An item whose switch is off is inactive wherever it is; one that is on is active while it is
  // on the screen.
  for (Item& item : g_Items) item.m_bActive = scene.IsSwitchOn(item.m_dwSwitchMask) ? item.IsOnScreen() : 0;
  ActivateShots(g_Player.m_Shots);
  ActivateShots(heroShots);
  ActivateShots(scene.m_ShotList);
  if (hero) {
    hero->ClearContactFlags();
    hero->SavePosition();
    hero->SaveFacing();
  }
  for (TestActor& a : actors) {
    a.ClearContactFlags();
    a.SavePosition();
  }
  // The camera moves after the activation above and before any object moves.
  scene.m_ScrollX.Step();
  scene.m_ScrollY.Step();
  {
    // The two guards also clean up on the early returns below. They run in reverse order, the
    // index first. On the normal path FinishCharaPrep is called before RunActors and once more by
    // the guard, so it has to bear a second call.
    struct PrepEnd {
      GameScene& scene;
      ~PrepEnd() { scene.FinishCharaPrep(); }
    } prepEnd{scene};
    struct SolidIndex {
      GameScene& scene;
      ~SolidIndex() { scene.DropSolidIndex(); }
    } index{scene};
    const bool heroAlive = !hero || !hero->m_bDead;
    if (heroAlive) {
      if (solids && !scene.RunCharas(true)) return false;
      scene.IndexSolids();
      if (hero && !scene.RunHero()) return false;
      if (!scene.RunCharas(false)) return false;
    }
    scene.FinishCharaPrep();
    RunActors();
  }
  // Asked again rather than taken from heroAlive, because the hero may have died in his own pass.
  if (!hero || !hero->m_bDead) {
    RunShots(heroShots, true);
    if (hero) RunShots(hero->m_Shots, true);
  }
  RunShots(scene.m_ShotList, false);
  if (hits && hero && !hero->m_bDead) {
    const int r = scene.CheckFactionHits();
    if (r != 0) hitResults.push_back(r);
    if (r == 2) scene.KillHero();
    // A hero killed by the hits just above gets no item check.
    const int z = hero->m_bDead ? 0 : scene.CheckItemZones(*hero, g_Items);
    if (z != 0) hitResults.push_back(z);
  }
  return true;
}

// The stand-ins: the moves and collisions of a chara of the other pass, without its own actions.
void PlayHarness::RunActors() {
  for (TestActor& a : actors) {
    if (a.m_bDead) continue;
    if (a.m_bRiding) scene.FollowCarrier(a);
    a.MoveX();
    // A 2 from a collision means killed, and the later collisions are then skipped. The X move is
    // resolved against the map before gravity and the Y move begin.
    int killed = scene.CollideMapX(a) == 2;
    a.ApplyGravityInAir();
    a.MoveY();
    if (!killed) killed = scene.CollideMapY(a) == 2;
    if (!killed) killed = scene.CollideSolids(a, g_CharaList) == 2;
    if (!killed) {
      scene.RecheckMapX(a);
      scene.RecheckMapY(a);
      // Touching on two opposite sides means crushed. The rechecks come first because the solids
      // may have pushed the actor against the map.
      killed = (a.m_bTouchL && a.m_bTouchR) || (a.m_bTouchT && a.m_bTouchB);
    }
    if (killed) {
      a.m_bDead = 1;
      killedAt.push_back(subSteps + 1);
      continue;
    }
    a.DecayKnockX();
    a.DecayKnockY();
  }
}

void PlayHarness::RunShots(ShotList& list, bool heroList) {
  GameObject* target = aimTarget;
  if (!target && hero) target = hero;
  if (!target && !actors.empty()) target = &actors.front();
  GameObject none;
  RunShotPass(list, target ? *target : none, heroList);
}

// The frame number goes up last, so the sub-steps above look up their words under the current
// frame.
void PlayHarness::Frame() {
  for (int d = 1; d <= g_StageHeader.nSubSteps; ++d) SubStep(d);
  if (drawing) Draw();
  ++frame;
}

void PlayHarness::Draw() {
  SurfaceDesc* to = target ? target : &g_BackBuffer;
  for (Item& item : g_Items) {
    if (!item.m_bActive || item.m_Item.cTransparent || item.m_bCarried) continue;
    item.UpdateScreenPos();
    item.Draw(to, false);
  }
  if (hero) {
    hero->UpdateScreenRect();
    if (hero->m_bDead) {
      hero->DrawDying(to, false);
    } else {
      hero->Draw(to, false);
      hero->DrawHPBar(to);
    }
  }
  std::vector<ShotList*> lists{&scene.m_ShotList, &heroShots};
  if (hero) lists.push_back(&hero->m_Shots);
  for (ShotList* list : lists) {
    for (Shot& s : *list) {
      if (!s.IsOnScreen()) continue;
      s.UpdateScreenPos();
      s.Draw(to, false);
    }
  }
  for (TestActor& a : actors) {
    a.UpdateScreenPos();
    a.DrawHPBar(to);
  }
  DrawCharas(to);
}

// The charas as the play state draws them: the dying until their animation ends (then erased), the
// asleep outside the view only stepping their animation.
void PlayHarness::DrawCharas(SurfaceDesc* to) {
  for (auto it = g_CharaList.begin(); it != g_CharaList.end();) {
    Character& c = *it;
    c.UpdateScreenPos();
    if (c.m_bDead) {
      if (c.DrawDying(to, false)) {
        // The next position is taken before the erase, which invalidates it. The continue skips
        // the increment at the end of the loop.
        auto next = std::next(it);
        RemoveChara(it);
        it = next;
        continue;
      }
    } else if (!c.m_bActive) {
      if (c.Appear(scene.m_dwAwakeGroups)) c.m_Anim.Step();
    } else if (c.m_bHidden) {
      c.m_Anim.Step();
      c.DrawHPBar(to);
    } else {
      c.Draw(to, false);
      c.DrawHPBar(to);
    }
    ++it;
  }
}

// Reads the play state only; the script, the pad and the harness's own counters stay out.
uint64_t PlayHarness::Hash() const {
  StateHash s;
  if (hero) HashPlayer(s, *hero);
  for (const TestActor& a : actors) HashActor(s, a);
  for (const Character& c : g_CharaList) HashCharacter(s, c);
  s.Add(g_CharaList.size());
  for (const Shot& o : heroShots) HashShot(s, o);
  for (const Shot& o : scene.m_ShotList) HashShot(s, o);
  for (const Item& o : g_Items) HashItem(s, o);
  HashAxis(s, scene.m_ScrollX);
  HashAxis(s, scene.m_ScrollY);
  s.Add(scene.m_dwSwitch);
  s.Add(scene.m_nCharaId);
  s.Add(scene.m_nItemId);
  s.Add(scene.m_nShotId);
  return s.h;
}

// Finds the group by comparing buffer addresses, since the log knows buffers only. A group played
// twice appears twice, and a play of a buffer outside the groups is left out.
std::vector<int> PlayedGroups() {
  std::vector<int> out;
  for (const plat::headless::AudioOp& op : plat::headless::AudioLog()) {
    if (op.kind != plat::headless::AudioOp::Play) continue;
    for (int g = 0; g < kSoundGroups; ++g) {
      const SoundGroup& group = g_SoundGroups[g];
      for (int i = 0; i < group.nBuffers; ++i)
        if (group.lpBuffers && group.lpBuffers[i] == op.buffer) out.push_back(g);
    }
  }
  return out;
}

// The files have to exist before the groups are created from them. The level differs by group, 100
// for the first and 200 for the second.
SoundCapture::SoundCapture() {
  for (int i = 0; i < kSoundGroups; ++i) {
    const std::filesystem::path host = plat::HostPath(g_WaveTable[i].lpszFile);
    std::filesystem::create_directories(host.parent_path());
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement.
    std::ofstream(host, std::ios::binary) << wavefix::Mono16Constant(int16_t(100 * (i + 1)), 50);
  }
  // The groups are only created if the device started; a test should check ok before relying on
  // sounds.
  ok = DS_Init(nullptr, 22050, 8, 1) && DSCreateBufferGroup(g_SoundGroups, g_WaveTable);
  plat::headless::ClearAudioLog();
}

// The groups are blanked after the release, so that no stale buffer address is left for
// PlayedGroups to match.
SoundCapture::~SoundCapture() {
  DS_Release();
  for (SoundGroup& g : g_SoundGroups) g = SoundGroup{};
}
