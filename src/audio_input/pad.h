// The player's pad: keyboard and joysticks read once a frame, the key assignment, menu key
// repeat and button edges, the input history of play, the menu cursors and the editor's mouse.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input.h"
#include "platform/types.h"

enum : uint16_t { PAD_LEFT = 1, PAD_RIGHT = 2, PAD_UP = 4, PAD_DOWN = 8 };

struct InputHistoryEntry {
  uint16_t value;
  int32_t count;
};

struct PadState {
  uint16_t wDir;
  uint16_t wButton;
  uint16_t wDirRecent;
  InputHistoryEntry history[2][32];
  int32_t nHistoryIndex[2];
  int32_t nDirNumber;
  int32_t nRepeatH, nRepeatV;
  int32_t bButtonLatch;
  uint16_t wJoyMask[4];
  int32_t bJoyPresent;
  int32_t nJoyRetry;
};

enum : int32_t { KEY_DEVICE_KEYBOARD = 8 };
enum : uint16_t { AXIS_LEFT = 256, AXIS_RIGHT = 512, AXIS_UP = 1024, AXIS_DOWN = 2048 };

struct KeyEntry {
  int32_t nDevice;  // 0..7 a joystick, 8 the keyboard
  uint16_t wCode;   // virtual key, joystick button mask or axis code
  uint16_t wUnused;
};

struct KeyConfig {
  KeyEntry entry[8];  // left, right, up, down, buttons 1..4
  int32_t nCount;
  int32_t nJoysticks;
  int32_t bCustom;
};

struct MenuCursor {
  int32_t nCol, nRow, nX, nY;
  int32_t nSaveCol, nSaveRow, nSaveX, nSaveY;
};

struct MouseState {
  plat::Point pt;
  int32_t bHeldL, bHeldR;
  int32_t bPressedL, bPressedR;
  int32_t bReleasedL, bReleasedR;
};

constexpr int kCustomKeySize = 76;

extern PadState g_Pad;
extern KeyConfig g_KeyConfig;
extern MenuCursor g_MenuCursor;

bool ReadCustomKey(const char* path, KeyConfig* out);
// The CustomKey.dat record of a config (kCustomKeySize bytes).
std::vector<uint8_t> SerializeCustomKey(const KeyConfig& config);
void SetDefaultKeys(KeyConfig* config);
void SetDefaultPadButtons(uint16_t masks[4]);

bool ReadPadDefault(PadState* pad, unsigned joystick, int what);
bool ReadPadCustom(PadState* pads, int count);
bool IsAxisCodeActive(const plat::JoyReading* reading, int code);
int GetDirectionNumber(const PadState* pad);

void RecordInputHistory(PadState* pad);
uint16_t GetInputHistory(const PadState* pad, int channel, int framesAgo);
void ClearPadDirection(PadState* pad);
void ClearPadButtons(PadState* pad);

void ApplyKeyRepeat(PadState* pad);
void ApplyButtonEdge(PadState* pad, int mask);

void MoveGridCursor(const PadState* pad, MenuCursor* cursor, int cellW, int cellH, int originX, int originY,
                    int lastCol, int lastRow);
void MoveListCursor(const PadState* pad, MenuCursor* cursor, int* pos, int* top, int rowStep, int origin, int fixed,
                    unsigned pageRows, int total, int pageJump);
void ClearCursor(MenuCursor* cursor);
void SaveCursor(MenuCursor* cursor);
void RestoreCursor(MenuCursor* cursor);

// what: 1 held, 2 press edges, 4 release edges. The position is always in picture pixels, so
// windowRelative changes nothing.
bool ReadMouseState(MouseState* mouse, int what, int windowRelative);
// Forgets the previous call's buttons and the press latches, and the custom reader's joysticks.
void ResetInputReaders();
