// Drawing of the play field: the background, the two block layers, the objects in their fixed order,
// the item markers, the darkness, the status bar, the time, the popup, captions and the cycling
// colours of 8-bit DirectDraw; the scene's surfaces and the darkness overlay; texts of items.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "audio_input/sound.h"
#include "base/diagnostics.h"
#include "base/frame_timing.h"
#include "base/settings.h"
#include "game/game_scene.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/objects/item.h"
#include "game/objects/player.h"
#include "game/objects/shot.h"
#include "game/play_map.h"
#include "game/play_state.h"
#include "game/trunc_to_int.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_draw.h"
#include "gfx/dd_fade.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_surface.h"
#include "gfx/dd_text.h"
#include "gfx/font.h"
#include "platform/dd/dd.h"
#include "platform/message.h"
#include "platform/text.h"
#include "stage/records.h"
#include "stage/stage_model.h"

namespace {

SurfaceDesc* Sheet(int row) { return &g_SurfaceTable[row]; }

// Program-wide drawing counters: the marker blink, and the divider and phase of the cycling colours.
int32_t s_markerBlink = 0;
int32_t s_cycleDivider = 0;
int32_t s_cyclePhase = 0;

// What CreateDarkness made of the overlay: its fill pixel everywhere outside the hole's box. The
// spotlight then fills the view around the hole and copies only the hole keyed, where a keyed copy
// of the whole view read a large overlay that is nearly all one pixel.
struct DarknessLayout {
  const plat::dd::Surface* overlay = nullptr;
  int width = 0, height = 0;
  plat::Rect hole{};  // in overlay pixels; empty without a hole
  uint32_t fill = 0;  // the overlay's raw pixel outside the hole
};
DarknessLayout s_darkness;

// A non-negative remainder (scroll limits below -1 in a file put the camera left of the map).
int PositiveMod(int a, int m) {
  const int r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

void GameScene::DrawBackground(SurfaceDesc* target) {
  SurfaceDesc* bg = Sheet(30);
  const int wb = bg->nWidth, hb = bg->nHeight;
  // A background that failed to load has no size or no back-end half: nothing to tile.
  if (wb <= 0 || hb <= 0 || (bg->lpDT == nullptr && bg->lpDDS == nullptr)) return;
  const int ox = TruncToInt(m_ScrollX.m_dPos) - m_ScrollX.m_nMarginCells * 32;
  const int oy = TruncToInt(m_ScrollY.m_dPos) - m_ScrollY.m_nMarginCells * 32;
  const int sx0 = PositiveMod(ox, wb), sy0 = PositiveMod(oy, hb);
  DDBeginSprite(0);
  int y = 0;
  for (int row = 0; row < 1000 && y < 480; ++row) {
    const int sy = row == 0 ? sy0 : 0, h = hb - sy;
    int x = 0;
    for (int tile = 0; tile < 1000 && x < 640; ++tile) {
      const int sx = tile == 0 ? sx0 : 0, w = wb - sx;
      DDBlt(target, x, y, w, h, bg, sx, sy, 0);
      x += w;
    }
    y += h;
  }
  DDEndSprite();
}

void GameScene::DrawMapLayer(SurfaceDesc* target, int layer) {
  const int cx = TruncToInt(m_ScrollX.m_dPos), cy = TruncToInt(m_ScrollY.m_dPos);
  const int c0 = cx >> 5, r0 = cy >> 5;
  const int columns = m_ScrollX.m_nMapCells, rows = m_ScrollY.m_nMapCells;
  SurfaceDesc* tiles = Sheet(5);
  DDBeginSprite(0);
  for (int k = 0; k < 16; ++k) {
    const int r = r0 + k;
    if (r < 0 || r >= rows) continue;
    for (int j = 0; j < 21; ++j) {
      const int c = c0 + j;
      if (c < 0 || c >= columns) continue;
      const BlockData& cell = PlayMapAt(MapIndex(c, r));
      const int g = cell.cGraphic;
      if (g == 0 || cell.cDisplayType != layer || cell.cTransparent || !IsSwitchOn(cell.dwSwitchMask)) continue;
      DDBlt(target, 32 * j - (cx & 31), 32 * k - (cy & 31), 32, 32, tiles, (g / 13) * 32, (g % 13) * 32, 1);
    }
  }
  DDEndSprite();
}

void GameScene::DrawMarkers(SurfaceDesc* target, CharaList& charas, int layer) {
  s_markerBlink += 1;
  if (s_markerBlink > 63) {
    const int frame = ((s_markerBlink - 64) / 16) * 16;
    SurfaceDesc* sheet = Sheet(24);
    DDBeginSprite(0);
    for (Character& c : charas) {
      const Item& item = c.m_CarriedItem;
      const int g = item.m_nGraphic;
      // Graphic 0 is what a chara without an item carries: no marker.
      if (!c.m_bActive || (c.m_Chara.cDisplayType != 0) != (layer != 0) || c.m_bHidden || g == 0 ||
          item.m_Item.cTransparent || !IsSwitchOn(item.m_dwSwitchMask))
        continue;
      DDBlt(target, c.m_rcScreen[0] + c.m_nSpriteW / 2 - item.m_nSpriteW / 4, c.m_rcScreen[1] - item.m_nSpriteH / 2,
            16, 16, sheet, ((g / 13) + 8) * 32 + frame, (g % 13) * 16, 1);
    }
    DDEndSprite();
  }
  if (s_markerBlink >= 95) s_markerBlink = 0;
}

void GameScene::DrawStatusBar(SurfaceDesc* target) {
  SurfaceDesc* font16 = Sheet(3);
  SurfaceDesc* font10 = Sheet(4);
  SurfaceDesc* icons = Sheet(26);
  DDBltFramed(target, 1, 1, 638, 20, Sheet(27), 1, 31);
  if (g_PlayMode == PLAYMODE_NORMAL) {
    DDPrintf(target, 8, 1, 10, 10, font10, "^ﾜｰﾙﾄﾞ@ %d", g_Progress.nWorld);
    DDPrintf(target, 8, 11, 10, 10, font10, "^ｽﾃｰｼﾞ@ %d", g_Progress.nStage);
  } else {
    DDPrintf(target, 8, 3, 16, 16, font16, "^ｽﾃｰｼﾞ@ %d", g_Progress.nStage);
  }
  if (g_PlayMode == PLAYMODE_USER && !g_TestPlay) {
    DDPrintf(target, 152, 1, 10, 10, font10, "^ｽｺｱ@ %dP", g_Progress.nScore);
    DDPrintf(target, 152, 11, 10, 10, font10, "^ﾊｲｽｺｱ@ %dP", g_CurrentFiles.nBestScore);
  } else {
    DDPrintf(target, 152, 3, 16, 16, font16, "^ｽｺｱ@ %dP", g_Progress.nScore);
  }
  DDBlt(target, 296, 3, 16, 16, icons, 112, 32, 1);
  DDPrintf(target, 312, 3, 16, 16, font16, "%d/%d", m_nPointGot, m_nPointAll);
  DDPutString(target, 456, 3, 16, 16, font16, "HP");
  DDBlt(target, 488, 3, 50, 16, icons, 0, 64, 1);
  const int maxHP = g_Player.m_Chara.byHP;
  // A stage may give the hero 0 hit points: an empty gauge (the width divided by 0).
  const int width = maxHP == 0 ? 0 : g_Player.m_nHP * 50 / maxHP;
  DDBlt(target, 488, 3, width, 16, icons, 0, width > 16 ? 80 : 96, 1);
  if (maxHP != 255) DDPrintf(target, 488, 6, 10, 10, font10, "%d", g_Player.m_nHP);
  DDBlt(target, 554, 3, 16, 16, icons, g_Player.m_Chara.cFlight * 16, 32, 1);
  DDBlt(target, 586, 3, 16, 16, icons, 96, 0, 1);
  DDPrintf(target, 602, 3, 16, 16, font16, "%d", g_Progress.nLives);
}

void GameScene::DrawTime(SurfaceDesc* target, int play) {
  if (m_nTime == 601) return;
  // The digit strip lies on the keyed sheet: keyed like the other digits.
  DDDrawNumber(target, 272, 24, 32, 32, Sheet(29), 192, 288, 1, m_nTime, 3, true);
  if (m_nTime >= 1 && m_nTime <= 20 && CountEvery(2, 60) && play) DSPlay(&g_SoundGroups[SOUND_COUNT], 0);
}

void GameScene::DrawPopup(SurfaceDesc* target, const Player& hero) {
  if (m_nPopupCount >= 120) return;
  m_nPopupCount += 1;
  if (m_szPopup[0] == '\0') return;
  const int x = hero.m_rcScreen[0] + hero.m_nSpriteW / 2 - m_nPopupW / 2;
  const int y = hero.m_rcScreen[1] - m_nPopupH - 3;
  DDBltFramed(target, x, y, m_nPopupW, m_nPopupH, Sheet(27), 1, 31);
  g_Font[0].DrawText(target, x + 1, y + 1, m_szPopup, 0);
}

void GameScene::CyclePalette() {
  if (lpDTCon != nullptr || g_Bpp != 8) return;
  if (++s_cycleDivider >= 6) {
    s_cycleDivider = 0;
    s_cyclePhase = (s_cyclePhase + 1) % 8;
  }
  // Each group is the base group turned by the phase: an even eight-step cycle.
  std::memcpy(g_PalScreen + 192, g_PalBase + 192, 48 * sizeof(PALETTEENTRY));
  for (int first = 192; first < 240; first += 8) {
    DDRotatePalette(g_PalScreen, first, first + 7, s_cyclePhase, 0, g_PalScreen);
  }
  if (lpDDPalette != nullptr) lpDDPalette->SetEntries(192, 48, g_PalScreen + 192);
}

void GameScene::ShowText(const char* text, int modal) {
  char copy[2048];
  const std::string_view kept = plat::TruncateCp932(text ? text : "", sizeof copy - 1);
  size_t n = 0;
  for (char ch : kept) {
    if (ch != '\r') copy[n++] = ch;
  }
  copy[n] = '\0';
  plat::TextSize size{};
  if (g_Font[0].m_nCellWidth > 0) g_Font[0].GetFixedTextExtent(&size, copy);
  else g_Font[0].GetTextExtent(&size, copy);
  const int w = size.cx + 1, h = size.cy + 1;
  if (modal) {
    ModalMessage m{};
    std::memcpy(m.text, copy, n + 1);
    m.nWidth = w;
    m.nHeight = h;
    m.nUnused = 0;
    m_Messages.push_back(m);
  } else {
    std::memcpy(m_szPopup, copy, n + 1);
    m_nPopupW = w;
    m_nPopupH = h;
    m_nPopupCount = 0;
  }
}

namespace {

// The play state's hero: a dead one plays its death; at its end the stage restarts or the game ends.
void DrawPlayerInPlay(GameScene& scene, SurfaceDesc* target, int held) {
  Player& hero = g_Player;
  hero.UpdateScreenRect();
  if (hero.m_bDead) {
    if (!hero.DrawDying(target, held != 0)) return;
    // The death animation is over: the stage again while a life is left (always in a replay).
    scene.m_nSubState = 0;
    if (g_PlayMode == PLAYMODE_REPLAY || scene.UseLife(&g_Progress)) {
      scene.SetStage(g_StageHeader, g_StageGrid, g_CharaList, g_Items);
      scene.m_nState = GAMESTATE_INTRO;
    } else {
      scene.m_nState = GAMESTATE_GAMEOVER;
    }
    return;
  }
  hero.Draw(target, held != 0);
  hero.DrawHPBar(target);
}

// The play state's chara: 1 when its death animation has ended (the caller erases it). A chara out
// of play still steps its animation while it is awake.
int DrawCharactersInPlay(GameScene& scene, SurfaceDesc* target, Character& c, int held) {
  if (c.m_bDead) {
    c.UpdateScreenPos();
    return c.DrawDying(target, held != 0);
  }
  if (!c.m_bActive) {
    if (c.Appear(scene.m_dwAwakeGroups)) {
      c.UpdateScreenPos();
      c.m_Anim.Step();
    }
    return 0;
  }
  c.UpdateScreenPos();
  if (c.m_bHidden) {
    c.m_Anim.Step();
  } else {
    c.Draw(target, held != 0);
  }
  c.DrawHPBar(target);
  return 0;
}

void DrawCharacters(GameScene& scene, SurfaceDesc* target, Character& c, int held) {
  if (c.m_bHidden || !scene.IsSwitchOn(c.m_dwAppearMask) || !c.IsOnScreen()) return;
  c.UpdateScreenPos();
  if (c.m_bDead) {
    c.DrawDying(target, held != 0);
    return;
  }
  c.Draw(target, held != 0);
  c.DrawHPBar(target);
}

// The charas of one display layer (0, or any other type), in list order; in play a chara whose death
// animation ended is taken out of its faction's list and erased.
void DrawCharaLayer(GameScene& scene, SurfaceDesc* target, int held, bool front, bool play) {
  for (auto it = g_CharaList.begin(); it != g_CharaList.end();) {
    if ((it->m_Chara.cDisplayType != 0) != front) {
      ++it;
      continue;
    }
    if (!play) {
      DrawCharacters(scene, target, *it, held);
      ++it;
    } else if (DrawCharactersInPlay(scene, target, *it, held)) {
      it = RemoveCharacter(scene, g_CharaList, it);
    } else {
      ++it;
    }
  }
}

void DrawPlayer(SurfaceDesc* target, int held) {
  Player& hero = g_Player;
  if (hero.m_bDead) return;
  hero.UpdateScreenRect();
  hero.Draw(target, held != 0);
  hero.DrawHPBar(target);
}

// Items by the active flag (play) or by their appear switch (other states).
void DrawItems(GameScene& scene, SurfaceDesc* target, int held, bool play) {
  DDBeginSprite(0);
  for (Item& item : g_Items) {
    const bool shown = play ? item.m_bActive != 0 : scene.IsSwitchOn(item.m_dwSwitchMask) != 0;
    if (!shown || item.m_Item.cTransparent || item.m_bCarried) continue;
    item.UpdateScreenPos();
    item.Draw(target, held != 0);
  }
  DDEndSprite();
}

// The charas' shots, then the hero's: its swords only while it lives.
void DrawShots(GameScene& scene, SurfaceDesc* target, int held) {
  DDBeginSprite(0);
  for (Shot& s : scene.m_ShotList) {
    if (!s.IsOnScreen()) continue;
    s.UpdateScreenPos();
    s.Draw(target, held != 0);
  }
  DDEndSprite();
  DDBeginSprite(0);
  for (Shot& s : g_Player.m_Shots) {
    if (!s.m_bBullet && g_Player.m_bDead) continue;
    if (!s.IsOnScreen()) continue;
    s.UpdateScreenPos();
    s.Draw(target, held != 0);
  }
  DDEndSprite();
}

// A dark stage whose overlay was re-made blank by a device or surface loss gets it built again.
void RestoreDarkness() {
  if (g_Player.m_nLightKind == 0) return;
  if (!g_SurfaceTable[31].bLost && !g_SurfaceTable[32].bLost) return;
  CreateDarkness(&g_SurfaceTable[31], &g_SurfaceTable[32]);
  g_SurfaceTable[31].bLost = 0;
  g_SurfaceTable[32].bLost = 0;
}

plat::dd::Surface* DirectDrawSurface(const SurfaceDesc* sd) {
  return sd && sd->lpDDS ? sd->lpDDS->lpSurface : nullptr;
}

// One raw pixel of a surface; false when it cannot be locked.
bool ReadPixel(plat::dd::Surface* s, int x, int y, uint32_t* out) {
  plat::dd::LockInfo lock;
  if (s->Lock(&lock) != plat::dd::kOk) return false;
  const uint8_t* p = lock.pixels + ptrdiff_t(y) * lock.pitch;
  bool ok = true;
  switch (plat::pix::BytesPerPixel(lock.format)) {
    case 1: *out = p[x]; break;
    case 2: *out = reinterpret_cast<const uint16_t*>(p)[x]; break;
    case 4: *out = reinterpret_cast<const uint32_t*>(p)[x]; break;
    default: ok = false;
  }
  s->Unlock();
  return ok;
}

// The spotlight as the whole view's keyed copy would draw it, by the overlay's layout when it is
// known (DirectDraw only); false when it is not. Nothing but CreateDarkness draws into the overlay.
bool DrawSpotlightByLayout(SurfaceDesc* target) {
  const SurfaceDesc* overlay = &g_SurfaceTable[31];
  plat::dd::Surface* o = DirectDrawSurface(overlay);
  plat::dd::Surface* t = DirectDrawSurface(target);
  const DarknessLayout& l = s_darkness;
  if (lpDTCon || !o || !t || o != l.overlay || !o->HasColorKey() || overlay->nWidth != l.width ||
      overlay->nHeight != l.height || o->Width() != l.width || o->Height() != l.height || o->Format() != t->Format() ||
      t->IsPrimary() || t->Width() < 640 || t->Height() < 480 || o->IsLost() != plat::dd::kOk ||
      t->IsLost() != plat::dd::kOk)
    return false;
  // An overlay made again since (blank, or by other code) no longer has the layout's corners.
  uint32_t first = 0, last = 0;
  if (!ReadPixel(o, 0, 0, &first) || !ReadPixel(o, l.width - 1, l.height - 1, &last) || first != l.fill ||
      last != l.fill)
    return false;
  int sx, sy;
  g_Player.SpotlightSource(&sx, &sy);
  const plat::Rect view{sx, sy, sx + 640, sy + 480};
  const plat::Rect hole = plat::pix::Intersect(l.hole, view);
  if (plat::pix::IsEmpty(hole)) {
    const plat::Rect all{0, 0, 640, 480};
    t->ColorFill(&all, l.fill);
    return true;
  }
  // The hole's box in view pixels, and the bands above, below, left and right of it.
  const plat::Rect box{hole.left - sx, hole.top - sy, hole.right - sx, hole.bottom - sy};
  const plat::Rect bands[] = {{0, 0, 640, box.top},
                              {0, box.bottom, 640, 480},
                              {0, box.top, box.left, box.bottom},
                              {box.right, box.top, 640, box.bottom}};
  for (const plat::Rect& b : bands)
    if (!plat::pix::IsEmpty(b)) t->ColorFill(&b, l.fill);
  DDBlt(target, box.left, box.top, box.right - box.left, box.bottom - box.top, &g_SurfaceTable[31], hole.left,
        hole.top, 1);
  return true;
}

}  // namespace

void DrawDarkness(SurfaceDesc* target) {
  if (g_Player.m_nLightKind == 0 || !target) return;
  if (!DrawSpotlightByLayout(target)) g_Player.DrawSpotlight(target);
}

namespace {

void DrawOverlays(GameScene& scene, SurfaceDesc* target, int play) {
  RestoreDarkness();
  DrawDarkness(target);
  scene.DrawStatusBar(target);
  scene.DrawTime(target, play);
  scene.DrawPopup(target, g_Player);
}

}  // namespace

void GameScene::DrawPlay(int held, int play) {
  SurfaceDesc* target = &g_BackBuffer;
  DrawBackground(target);
  DrawMapLayer(target, 0);
  if (g_Player.m_Chara.cDisplayType == 0) DrawPlayerInPlay(*this, target, held);
  DrawItems(*this, target, held, true);
  DrawCharaLayer(*this, target, held, false, true);
  DrawMarkers(target, g_CharaList, 0);
  DrawShots(*this, target, held);
  DrawMapLayer(target, 1);
  // The hero's death may have set the stage up again: the lists below are read afresh.
  if (g_Player.m_Chara.cDisplayType != 0) DrawPlayerInPlay(*this, target, held);
  DrawCharaLayer(*this, target, held, true, true);
  DrawMarkers(target, g_CharaList, 1);
  DrawOverlays(*this, target, play);
  if (m_nCount < 50) {
    ++m_nCount;
    DDBlt(target, 288, 224, 64, 32, Sheet(29), 192, 160, 1);
  }
  if (g_PlayMode == PLAYMODE_REPLAY) DDPutString(target, 144, 456, 16, 16, Sheet(3), "^ｽﾍﾟｰｽｷｰ@ﾃﾞ^ﾀｲﾄﾙ@ｶﾞﾒﾝﾍﾓﾄﾞﾙ");
  else if (g_TestPlay) DDPutString(target, 144, 456, 16, 16, Sheet(3), "^ｽﾍﾟｰｽｷｰ@ﾃﾞ^ｴﾃﾞｨｯﾄ@ｶﾞﾒﾝﾍﾓﾄﾞﾙ");
  CyclePalette();
}

void GameScene::DrawField(int held, int play) {
  SurfaceDesc* target = &g_BackBuffer;
  DrawBackground(target);
  if (m_nState == GAMESTATE_PAUSE && g_Construction.nPauseHides) return;
  DrawMapLayer(target, 0);
  if (g_Player.m_Chara.cDisplayType == 0) DrawPlayer(target, held);
  DrawItems(*this, target, held, false);
  DrawCharaLayer(*this, target, held, false, false);
  DrawMarkers(target, g_CharaList, 0);
  DrawShots(*this, target, held);
  DrawMapLayer(target, 1);
  if (g_Player.m_Chara.cDisplayType != 0) DrawPlayer(target, held);
  DrawCharaLayer(*this, target, held, true, false);
  DrawMarkers(target, g_CharaList, 1);
  DrawOverlays(*this, target, play);
  if (g_TestPlay) DDPutString(target, 144, 456, 16, 16, Sheet(3), "^ｽﾍﾟｰｽｷｰ@ﾃﾞ^ｴﾃﾞｨｯﾄ@ｶﾞﾒﾝﾍﾓﾄﾞﾙ");
  CyclePalette();
}

bool LoadBitmaps(SurfaceDesc* table, const int* rows, int count, const void* /*settings*/) {
  for (int i = 0; i < count; ++i) {
    const int id = rows[i];
    if (id < 0 || id >= kBitmapCount) continue;
    SurfaceDesc* sd = &table[id];
    if (sd == &g_SurfaceTable[31]) s_darkness = {};
    DDReleaseSurface(sd);
    const BitmapListRow& row = g_BitmapList[id];
    if (std::strcmp(row.szFileName, "E") == 0) {
      if (!DDCreateSurface(sd, row.nWidth, row.nHeight, row.bColorKey, row.bSystemMemory, row.memType, row.bAlias,
                           0)) {
        DebugLogString("DDCreateSurface失敗！");
        return false;
      }
    } else {
      DDReportSurfaceError(DDCreateSurfaceFromFile(sd, row.szFileName, row.bColorKey, g_Bpp, row.bSystemMemory,
                                                   row.memType, row.bAlias, row.palMapFlag, row.nMirrorWidth,
                                                   row.nMirrorHeight, 0));
    }
  }
  return true;
}

namespace {

bool CreateBlank(SurfaceDesc* sd, int row, int w, int h) {
  BitmapListRow& r = g_BitmapList[row];
  r.nWidth = w;
  r.nHeight = h;
  DDReleaseSurface(sd);
  if (DDCreateSurface(sd, w, h, r.bColorKey, r.bSystemMemory, r.memType, r.bAlias, 0)) return true;
  ShowOutOfMemory();  // with its close request
  return false;
}

}  // namespace

namespace {

// Records the overlay's layout once it is made: its fill pixel read back, and the hole's box.
void NoteDarkness(const SurfaceDesc* overlay, const plat::Rect& hole) {
  plat::dd::Surface* o = DirectDrawSurface(overlay);
  uint32_t fill = 0;
  if (lpDTCon || !o || !o->HasColorKey() || o->Width() < 640 || o->Height() < 480 || !ReadPixel(o, 0, 0, &fill))
    return;
  // A fill the key would skip draws nothing: the layout does not say that.
  const uint32_t rgb = o->Format() == plat::pix::Format::X8R8G8B8 ? 0xFFFFFFu : 0xFFFFFFFFu;
  if (((fill ^ o->ColorKey()) & rgb) == 0) return;
  s_darkness = {o, overlay->nWidth, overlay->nHeight, hole, fill};
}

}  // namespace

void CreateDarkness(SurfaceDesc* overlay, SurfaceDesc* hole) {
  s_darkness = {};
  const int r = g_Player.m_nLightRadius, kind = g_Player.m_nLightKind;
  if (!CreateBlank(overlay, 31, 1280 + 2 * r, 960 + 2 * r)) return;
  DDFillSurface(overlay, 16);
  if (r == 0) {
    NoteDarkness(overlay, plat::Rect{0, 0, 0, 0});
    return;
  }
  const int cx = overlay->nWidth / 2, cy = overlay->nHeight / 2;
  if (kind == 3 || kind == 5) {
    if (!CreateBlank(hole, 32, 2 * r, 2 * r)) return;
    DDFillSurface(hole, 0);
    // Flags 0: the transparent hole replaces the overlay's pixels (a keyed copy would copy nothing).
    DDBltCircle(overlay, cx, cy, r, r, r, 1, hole, r, r, 0);
  } else {
    DDFillRect(overlay, cx - r, cy - r, 2 * r, 2 * r, 0);
  }
  NoteDarkness(overlay, plat::Rect{cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1});
}
