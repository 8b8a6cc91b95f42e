// The clickable rectangles of the map-editing screen and which of them are shown now.
#include "editor/edit_scene.h"

// x, y, w, h, picture x, picture y in the UI sheet. 29..32 stay zero; 33..82 are filled at construction.
ButtonRect g_EditButtons[kEditButtons] = {
    {0, 232, 32, 120, 128, 0},     // 0 view 20 columns left
    {0, 112, 32, 120, 160, 0},     // 1 view 1 column left
    {352, 112, 32, 120, 192, 0},   // 2 view 1 column right
    {352, 232, 32, 120, 224, 0},   // 3 view 20 columns right
    {192, 80, 160, 32, 96, 128},   // 4 view 15 rows up
    {32, 80, 160, 32, 96, 160},    // 5 view 1 row up
    {32, 352, 160, 32, 96, 192},   // 6 view 1 row down
    {192, 352, 160, 32, 96, 224},  // 7 view 15 rows down
    {8, 440, 64, 32, 256, 0},      // 8 main menu
    {80, 404, 64, 32, 256, 32},    // 9 test play
    {80, 440, 64, 32, 256, 64},    // 10 save the stage
    {152, 404, 64, 32, 256, 96},   // 11 undo
    {152, 440, 64, 32, 256, 128},  // 12 grid
    {304, 406, 64, 64, 256, 160},  // 13 next layer
    {224, 440, 0, 0, 256, 192},    // 14 never hit, draws nothing
    {228, 404, 32, 32, 320, 0},    // 15 pen
    {260, 404, 32, 32, 352, 0},    // 16 fill
    {228, 436, 32, 32, 320, 32},   // 17 facing
    {260, 436, 32, 32, 352, 32},   // 18 parameters
    {394, 128, 48, 32, 320, 64},   // 19 save the palette
    {438, 75, 64, 16, 320, 96},    // 20 rename
    {604, 60, 16, 16, 384, 0},     // 21 previous page
    {620, 60, 16, 16, 384, 16},    // 22 next page
    {604, 78, 16, 16, 384, 0},     // 23 previous palette entry
    {620, 78, 16, 16, 384, 16},    // 24 next palette entry
    {604, 120, 32, 16, 384, 32},   // 25 copy to clipboard A
    {604, 140, 32, 16, 384, 48},   // 26 paste clipboard A
    {604, 170, 32, 16, 384, 64},   // 27 copy to clipboard B
    {604, 190, 32, 16, 384, 80},   // 28 paste clipboard B
};

void FillParamRowButtons(ButtonRect* buttons) {
  for (int p = 0; p < 25; ++p) {
    // Rows 23 and 24 (the action pages' extra rows) stand above row 0.
    const int y = p < 23 ? 109 + 16 * p : (p == 23 ? 77 : 93);
    buttons[33 + 2 * p] = {484, y, 16, 16, 384, 0};
    buttons[34 + 2 * p] = {500, y, 16, 16, 384, 16};
  }
}

bool EditScene::IsButtonActive(int n) const {
  const bool block = m_nMode == EDITMODE_BLOCK;
  const bool panelShows = m_nPanel != 0 && (m_lpEditBlock || m_lpEditChara || m_lpEditItem);
  if (!panelShows && ((n >= 20 && n <= 28) || (n >= 33 && n <= 82))) return false;
  if (block && n > 48) return false;
  if (!block && m_nPage == 0 && n > 78) return false;
  if (!block && m_nPage != 0 && n == 20) return false;
  if (m_nPanel != 2 && (n == 23 || n == 24)) return false;
  if (m_nPanel == 0 && (n == 20 || n == 21 || n == 22)) return false;
  if (m_nPanel != 0 && n == 19) return false;
  if (m_nPanel != 0 && block && (n == 21 || n == 22)) return false;
  return n >= 0 && n < kEditButtons;
}
